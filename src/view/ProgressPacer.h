#pragma once

#include "platform/Clock.h"

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

#include <QRect>
#include <QTimer>

class QProgressBar;

// Moves a progress bar as often as asked, but paints it at most once per display frame:
// a bar that moves 32 times in 25 ms would otherwise cost more in paints than the work
// it shows, and the screen shows one picture per frame anyway. A move within a frame of
// the last paint is gathered and painted when that frame ends.
class ProgressPacer {
public:
    // Paints the given part of the bar at once; the part is in the bar's parent's
    // coordinates, as SetProgressPosition gives it.
    using Paint = std::function<void(const QRect&)>;

    // One frame of a 60 Hz display.
    static constexpr std::chrono::milliseconds kFrame{16};

    explicit ProgressPacer(Paint paint);

    // The frame clock (tests); platform::Clock's by default.
    void SetClock(platform::ClockReader clock) { m_clock = std::move(clock); }

    // Moves `bar` to `value` without painting it (SetProgressPosition). The part that
    // changed, with any part still held back, is painted at once when `now` is set or the
    // last paint is a frame ago; otherwise it is held back to the end of the frame. A
    // move that changes nothing paints nothing.
    void Move(QProgressBar& bar, int value, bool now);
    // Paints at once whatever is held back.
    void Flush();
    // The bar was just painted, by whatever painted it (the window's own paint before a
    // transfer, an expose): a move within a frame of it waits for the frame's end.
    void Painted();

private:
    void PaintHeldBack();
    void OnFrameEnd();

    Paint m_paint;
    platform::ClockReader m_clock;
    QRect m_heldBack;
    std::optional<platform::Clock::time_point> m_lastPaint;
    QTimer m_frameEnd;
};
