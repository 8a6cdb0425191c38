#pragma once

#include "image/DocumentView.h"
#include "image/TransferObserver.h"
#include "platform/Clock.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include <QtGlobal>

class Console;
class CZELUpdaterDoc;
class TerminalTexts;

// The terminal's view of a transfer: after each block the unit accepts, the document
// calls RefreshProgress as it does for the window's bar. On a terminal one status line is
// redrawn (bar, blocks, KiB, rate); elsewhere each accepted block gets a line of its own.
// It shows a transfer from its start to its end, as the document tells them: a transfer
// that cannot begin shows nothing.
class ProgressPrinter final : public DocumentView, private TransferObserver {
public:
    using Clock = platform::Clock;

    ProgressPrinter(CZELUpdaterDoc& doc, Console& console, const TerminalTexts& texts,
                    platform::ClockReader now = Clock::now);
    ~ProgressPrinter();
    Q_DISABLE_COPY_MOVE(ProgressPrinter)

    void RefreshProgress() override;
    void OnUpdate() override {}

private:
    // The transfer begins: the rate counts from here.
    void TransferStarted(std::uint32_t address) override;
    // It has ended: the status line stays as last drawn.
    void TransferEnded(std::uint32_t address, const TransferOutcome& outcome) override;
    void ShowBar(std::uint32_t accepted, std::optional<double> rate);

    CZELUpdaterDoc& m_doc;
    Console& m_console;
    const TerminalTexts& m_texts;
    platform::ClockReader m_now;
    Clock::time_point m_started;
    std::uint32_t m_shownBlocks = 0; // accepted blocks last shown
};
