#pragma once

#include "image/DocumentView.h"

#include <chrono>
#include <cstdint>
#include <functional>

class Console;
class CZELUpdaterDoc;
class TerminalTexts;

// The terminal's view of a transfer: after each block the unit accepts, the document
// calls RefreshProgress as it does for the window's bar. On a terminal one status line is
// redrawn (bar, blocks, KiB, rate); elsewhere each accepted block gets a line of its own.
class ProgressPrinter final : public DocumentView {
public:
    using Clock = std::chrono::steady_clock;

    ProgressPrinter(const CZELUpdaterDoc& doc, Console& console, const TerminalTexts& texts,
                    std::function<Clock::time_point()> now = Clock::now);

    // The transfer begins: the rate counts from here.
    void Start();
    // The transfer has ended: the status line stays as last drawn.
    void Finish();

    void RefreshProgress() override;
    void OnUpdate() override {}

private:
    const CZELUpdaterDoc& m_doc;
    Console& m_console;
    const TerminalTexts& m_texts;
    std::function<Clock::time_point()> m_now;
    Clock::time_point m_started;
    std::uint32_t m_shownBlocks = 0; // accepted blocks last shown
};
