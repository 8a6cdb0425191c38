/*
 * Gathers the changed parts of a moving bar into one rectangle and hands it to the paint callback,
 * about once per frame unless a caller forces it. Move paints at once or arms the single-shot
 * timer. When that fires, OnFrameEnd asks the frame clock again and paints or waits on.
 */
#include "view/ProgressPacer.h"

#include "platform/widgets/ProgressPosition.h"

#include <utility>

ProgressPacer::ProgressPacer(Paint paint)
    : m_paint(std::move(paint)), m_clock(&platform::Clock::now) {
    m_frameEnd.setSingleShot(true);
    m_frameEnd.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_frameEnd, &QTimer::timeout, &m_frameEnd, [this] { OnFrameEnd(); });
}

void ProgressPacer::Move(QProgressBar& bar, int value, bool now) {
    m_heldBack |= platform::SetProgressPosition(bar, value);
    if (m_heldBack.isEmpty()) {
        return;
    }
    if (now || !m_lastPaint || m_clock() - *m_lastPaint >= kFrame) {
        PaintHeldBack();
    } else if (!m_frameEnd.isActive()) {
        OnFrameEnd();
    }
}

void ProgressPacer::Flush() {
    if (!m_heldBack.isEmpty()) {
        PaintHeldBack();
    }
}

void ProgressPacer::Painted() {
    m_lastPaint = m_clock();
}

void ProgressPacer::PaintHeldBack() {
    m_frameEnd.stop();
    // Emptied before the callback runs, so a Move made during the paint is kept for the next one.
    const QRect area = std::exchange(m_heldBack, QRect());
    m_lastPaint = m_clock();
    m_paint(area);
}

void ProgressPacer::OnFrameEnd() {
    if (m_heldBack.isEmpty()) {
        return;
    }
    // A paint 10 ms ago leaves 6 ms; 5.2 ms is rounded up to 6.
    const auto left = kFrame - (m_clock() - m_lastPaint.value_or(platform::Clock::time_point{}));
    if (left <= platform::Clock::duration::zero()) {
        PaintHeldBack();
        return;
    }
    // The frame's end by the frame clock; the timer only wakes us to look.
    m_frameEnd.start(std::chrono::ceil<std::chrono::milliseconds>(left));
}
