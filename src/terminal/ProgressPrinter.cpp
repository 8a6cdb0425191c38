#include "terminal/ProgressPrinter.h"

#include "image/CZELUpdaterDoc.h"
#include "image/UpdateImage.h"
#include "terminal/Console.h"
#include "terminal/TerminalTexts.h"

#include <optional>
#include <utility>

ProgressPrinter::ProgressPrinter(CZELUpdaterDoc& doc, Console& console, const TerminalTexts& texts,
                                 platform::ClockReader now)
    : m_doc(doc), m_console(console), m_texts(texts), m_now(std::move(now)) {
    m_doc.AddTransferObserver(this);
}

ProgressPrinter::~ProgressPrinter() {
    m_doc.RemoveTransferObserver(this);
}

void ProgressPrinter::TransferStarted(std::uint32_t /*address*/) {
    m_started = m_now();
    m_shownBlocks = 0;
    ShowBar(0, std::nullopt);
}

void ProgressPrinter::TransferEnded(std::uint32_t /*address*/, const TransferOutcome& /*outcome*/) {
    m_console.EndStatus();
}

void ProgressPrinter::RefreshProgress() {
    // Between blocks the count still holds the offset of the block just accepted; after
    // the last one, the whole payload.
    const std::uint32_t sent = m_doc.GetSentBytes();
    const std::uint32_t accepted = sent >= UpdateImage::kPayloadSize
                                       ? UpdateImage::kBlockCount
                                       : sent / UpdateImage::kBlockPayloadSize + 1;
    if (accepted == m_shownBlocks) {
        return;
    }
    m_shownBlocks = accepted;
    if (!m_console.IsTerminal()) {
        m_console.Out(m_texts.ProgressLine(accepted, UpdateImage::kBlockCount));
        return;
    }
    const std::chrono::duration<double> took = m_now() - m_started;
    std::optional<double> rate;
    if (took.count() > 0) {
        rate = accepted * double{UpdateImage::kBlockPayloadSize} / took.count();
    }
    ShowBar(accepted, rate);
}

void ProgressPrinter::ShowBar(std::uint32_t accepted, std::optional<double> rate) {
    // Fitted to the terminal's width now, and again whenever it is resized.
    m_console.Status([texts = m_texts, accepted, rate](int columns) {
        return texts.ProgressBar(accepted, UpdateImage::kBlockCount, rate, columns);
    });
}
