/*
 * Sets the document up around one image and keeps the lists of those who follow it. The
 * constructor reads the version from the image header once and builds the text from it, so later
 * calls just return stored values. Views, observers and the progress view are raw pointers the
 * document does not own: each must be removed before it is destroyed. Adding one twice has no
 * effect.
 */
#include "image/CZELUpdaterDoc.h"

#include "image/DocumentView.h"
#include "image/TransferObserver.h"
#include "image/UpdateImage.h"
#include "platform/Texts.h"

#include <algorithm>

CZELUpdaterDoc::CZELUpdaterDoc(const std::uint8_t* image)
    : m_pImage(image != nullptr ? image : UpdateImage::Embedded().data()) {
    s_bTransferBusy = false;
    m_wVersion = UpdateImage::ReadVersion(m_pImage);
    m_strVersionText = platform::Tr(platform::Text::ModelName);
    m_strVersionText += FormatVersionText(m_wVersion);
}

CZELUpdaterDoc::~CZELUpdaterDoc() = default;

bool CZELUpdaterDoc::IsTransferBusy() {
    return s_bTransferBusy;
}

// Takes each hex digit as a decimal one: 0x0123 gives "Ver.1.23" and 0x1205 gives "Ver.12.05".
QString CZELUpdaterDoc::FormatVersionText(std::uint16_t version) {
    const unsigned d3 = version >> 12;
    const unsigned d2 = (version >> 8) & 0xF;
    const unsigned d1 = (version >> 4) & 0xF;
    const unsigned d0 = version & 0xF;
    return QString::asprintf("Ver.%u.%02u", 10 * d3 + d2, 10 * d1 + d0);
}

void CZELUpdaterDoc::AddView(DocumentView* view) {
    if (std::ranges::find(m_views, view) == m_views.end()) {
        m_views.push_back(view);
    }
}

void CZELUpdaterDoc::RemoveView(DocumentView* view) {
    std::erase(m_views, view);
    if (m_pProgressView == view) {
        m_pProgressView = nullptr;
    }
}

void CZELUpdaterDoc::UpdateAllViews() {
    for (DocumentView* view : m_views) {
        view->OnUpdate();
    }
}

void CZELUpdaterDoc::AddTransferObserver(TransferObserver* observer) {
    if (std::ranges::find(m_transferObservers, observer) == m_transferObservers.end()) {
        m_transferObservers.push_back(observer);
    }
}

void CZELUpdaterDoc::RemoveTransferObserver(TransferObserver* observer) {
    std::erase(m_transferObservers, observer);
}
