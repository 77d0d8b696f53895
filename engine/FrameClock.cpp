#include "engine/FrameClock.h"

#include <algorithm>
#include <cmath>

namespace vdn {

FrameClock::FrameClock(QObject* parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &FrameClock::onTimeout);
}

void FrameClock::start(double framesPerSecond)
{
    m_intervalNs = 1e9 / framesPerSecond;
    m_nextBeat = 1;
    m_running = true;
    m_elapsed.start();
    scheduleNext();
}

void FrameClock::stop()
{
    m_running = false;
    m_timer.stop();
}

void FrameClock::scheduleNext()
{
    const double dueNs = static_cast<double>(m_nextBeat) * m_intervalNs;
    const double waitMs = (dueNs - static_cast<double>(m_elapsed.nsecsElapsed())) / 1e6;
    m_timer.start(static_cast<int>(std::max(0.0, std::ceil(waitMs))));
}

void FrameClock::onTimeout()
{
    const double nowNs = static_cast<double>(m_elapsed.nsecsElapsed());
    if (nowNs + 5e5 < static_cast<double>(m_nextBeat) * m_intervalNs) {
        // Woken early (timers round to milliseconds): wait for the rest.
        scheduleNext();
        return;
    }
    const auto beatsDue = static_cast<std::int64_t>(nowNs / m_intervalNs);
    m_nextBeat = std::max(m_nextBeat, beatsDue) + 1;
    emit beat();
    // A listener may have stopped or restarted the clock.
    if (m_running && !m_timer.isActive())
        scheduleNext();
}

} // namespace vdn
