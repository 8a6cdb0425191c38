// The block transfer: the payload goes to the unit as 32 framed blocks, one request
// each, and the first block the unit does not accept ends it.
#include "http/CHttp.h"
#include "image/CZELUpdaterDoc.h"
#include "image/DocumentView.h"
#include "image/PayloadDigest.h"
#include "image/TransferBlock.h"
#include "image/TransferObserver.h"
#include "platform/MessageBox.h"
#include "platform/Texts.h"

#include <optional>
#include <utility>
#include <vector>

namespace {
using platform::Text;
using platform::Tr;
constexpr const char* kUpdatePath = "update";

// The statuses by which the unit takes a block.
bool Accepts(std::uint32_t status) {
    return status == 200 || status == 204;
}
} // namespace

void CZELUpdaterDoc::SendImage(std::uint32_t address) {
    http::HttpHooks hooks;
    // A block that hangs holds a request for up to four watchdogs: the view stays live
    // meanwhile as it does between blocks, so the window keeps painting and answering.
    hooks.whileWaiting.call = [this] { WhileRequestWaits(); };
    CHttp http(m_httpTiming, std::move(hooks));
    SendImage(address, http);
}

void CZELUpdaterDoc::SendImage(std::uint32_t address, http::HttpClient& http) {
    const TransferOutcome outcome = TransferBlocks(address, http);
    if (outcome.success) {
        platform::ShowMessageBox(OutcomeText(outcome), Tr(Text::UpdateDoneCaption),
                                 platform::MB_OK);
    } else {
        platform::ShowMessageBox(OutcomeText(outcome), Tr(Text::UpdateFailedCaption),
                                 platform::MB_ICONWARNING, OutcomeAdvice(outcome));
    }
    UpdateAllViews();
}

QString CZELUpdaterDoc::OutcomeText(const TransferOutcome& outcome,
                                    const std::function<QString(platform::Text)>& tr) {
    if (outcome.success) {
        return tr(Text::UpdateDone);
    }
    if (outcome.imageDamaged) {
        return tr(Text::ImageDamaged);
    }
    return tr(Text::UpdateFailed) + outcome.errorText +
           QStringLiteral("\r\nStatus = %1").arg(outcome.status);
}

QString CZELUpdaterDoc::OutcomeAdvice(const TransferOutcome& outcome,
                                      const std::function<QString(platform::Text)>& tr) {
    if (outcome.success || outcome.imageDamaged) {
        return {};
    }
    // Only what the unit's answer tells: a status it gave that is no acceptance, or no
    // whole answer at all (none, a cut one, or one the client could not take).
    const bool refused = outcome.status != 0 && !Accepts(outcome.status);
    return tr(refused ? Text::BlockRefused : Text::BlockNotAnswered)
               .arg(outcome.acceptedBlocks + 1)
               .arg(UpdateImage::kBlockCount) +
           u'\n' + tr(Text::FailureNextStep);
}

TransferOutcome CZELUpdaterDoc::TransferBlocks(std::uint32_t address, http::HttpClient& http) {
    if (const std::optional<TransferOutcome> damaged = CheckImage()) {
        m_nSentBytes = 0;
        for (TransferObserver* observer : m_transferObservers) {
            observer->TransferEnded(address, *damaged);
        }
        return *damaged;
    }
    // One frame for the whole transfer; nothing is allocated per block.
    std::vector<std::uint8_t> frame(TransferBlock::kFrameSize);
    std::uint32_t length = TransferBlock::kFrameSize;
    m_nSentBytes = 0;
    s_bTransferBusy = true;
    for (TransferObserver* observer : m_transferObservers) {
        observer->TransferStarted(address);
    }
    std::uint16_t block = 0;
    TransferOutcome outcome;
    outcome.success = true;
    while (m_nSentBytes < UpdateImage::kPayloadSize) {
        TransferBlock::Build(std::span<std::uint8_t, TransferBlock::kFrameSize>(frame), m_pImage,
                             m_nSentBytes, block);
        http.Request(http::kModeSend, address, kUpdatePath, frame.data(), &length, &outcome.status,
                     &outcome.result);
        // An error text counts even with status 200.
        outcome.success = Accepts(outcome.status) && outcome.result == http::kDone &&
                          http.GetErrorText()[0] == '\0';
        if (!outcome.success) {
            outcome.errorText = QString::fromUtf8(http.GetErrorText());
            break;
        }
        // Still the offset of the block just accepted: the bar shows the bytes before it.
        RefreshProgress();
        m_nSentBytes += UpdateImage::kBlockPayloadSize;
        ++block;
    }
    outcome.acceptedBlocks = block;
    s_bTransferBusy = false;
    for (TransferObserver* observer : m_transferObservers) {
        observer->TransferEnded(address, outcome);
    }
    if (outcome.success) {
        RefreshProgress();
    }
    return outcome;
}

std::optional<TransferOutcome> CZELUpdaterDoc::CheckImage() const {
    // The block checksums are computed from the bytes as they are: only the digest that
    // the build took tells a damaged payload.
    const QByteArray digest = PayloadDigest::Of(m_pImage);
    if (digest == PayloadDigest::BuiltIn()) {
        return std::nullopt;
    }
    TransferOutcome damaged;
    damaged.imageDamaged = true;
    damaged.errorText = QStringLiteral("payload sha256 %1, built in %2")
                            .arg(QString::fromLatin1(digest.toHex()),
                                 QString::fromLatin1(PayloadDigest::BuiltIn().toHex()));
    return damaged;
}

void CZELUpdaterDoc::WhileRequestWaits() {
    if (m_pProgressView != nullptr) {
        m_pProgressView->WhileRequestWaits();
    }
}

void CZELUpdaterDoc::RefreshProgress() {
    // Without a view there is no bar to move; the transfer itself is the same.
    if (m_pProgressView != nullptr) {
        m_pProgressView->RefreshProgress();
    }
}
