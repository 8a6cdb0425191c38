// The block transfer: the payload goes to the unit as 32 framed blocks, one request
// each, and the first block the unit does not accept ends it.
#include "http/CHttp.h"
#include "image/CZELUpdaterDoc.h"
#include "image/DocumentView.h"
#include "image/TransferBlock.h"
#include "platform/MessageBox.h"
#include "platform/Texts.h"

#include <vector>

namespace {
using platform::Text;
using platform::Tr;
constexpr const char* kUpdatePath = "update";
} // namespace

void CZELUpdaterDoc::SendImage(std::uint32_t address) {
    CHttp http;
    SendImage(address, http);
}

void CZELUpdaterDoc::SendImage(std::uint32_t address, http::HttpClient& http) {
    // One frame for the whole transfer; nothing is allocated per block.
    std::vector<std::uint8_t> frame(TransferBlock::kFrameSize);
    std::uint32_t length = TransferBlock::kFrameSize;
    m_nSentBytes = 0;
    s_bTransferBusy = true;
    std::uint16_t block = 0;
    std::uint32_t status = 0;
    std::int32_t result = http::kDone;
    bool accepted = true;
    while (m_nSentBytes < UpdateImage::kPayloadSize) {
        TransferBlock::Build(std::span<std::uint8_t, TransferBlock::kFrameSize>(frame), m_pImage,
                             m_nSentBytes, block);
        http.Request(http::kModeSend, address, kUpdatePath, frame.data(), &length, &status,
                     &result);
        // An error text counts even with status 200.
        accepted = (status == 200 || status == 204) && result == http::kDone &&
                   http.GetErrorText()[0] == '\0';
        if (!accepted) {
            break;
        }
        // Still the offset of the block just accepted: the bar shows the bytes before it.
        RefreshProgress();
        m_nSentBytes += UpdateImage::kBlockPayloadSize;
        ++block;
    }
    s_bTransferBusy = false;
    if (accepted) {
        RefreshProgress();
        platform::ShowMessageBox(Tr(Text::UpdateDone), Tr(Text::UpdateDoneCaption),
                                 platform::MB_OK);
    } else {
        const QString text = Tr(Text::UpdateFailed) + QString::fromUtf8(http.GetErrorText()) +
                             QStringLiteral("\r\nStatus = %1").arg(status);
        platform::ShowMessageBox(text, Tr(Text::UpdateFailedCaption), platform::MB_ICONWARNING);
    }
    UpdateAllViews();
}

void CZELUpdaterDoc::RefreshProgress() {
    // Without a view there is no bar to move; the transfer itself is the same.
    if (m_pProgressView != nullptr) {
        m_pProgressView->RefreshProgress();
    }
}
