#include "engine/avm1/IntervalTimers.h"

#include "engine/avm1/Heap.h"

#include <algorithm>

namespace vdn::avm1 {

namespace {

// A zero or negative interval would fire without end within one update.
constexpr double MinimumIntervalMs = 1;

} // namespace

std::int32_t IntervalTimers::add(Timer timer, double nowMs)
{
    timer.id = m_nextId++;
    timer.intervalMs = std::max(timer.intervalMs, MinimumIntervalMs);
    timer.dueMs = nowMs + timer.intervalMs;
    m_timers.push_back(std::move(timer));
    return m_timers.back().id;
}

bool IntervalTimers::remove(std::int32_t id)
{
    auto it = std::find_if(m_timers.begin(), m_timers.end(), [id](const Timer& t) { return t.id == id; });
    if (it == m_timers.end())
        return false;
    m_timers.erase(it);
    return true;
}

std::optional<IntervalTimers::Timer> IntervalTimers::takeDue(double nowMs)
{
    auto due = m_timers.end();
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it)
        if (it->dueMs <= nowMs && (due == m_timers.end() || it->dueMs < due->dueMs))
            due = it;
    if (due == m_timers.end())
        return std::nullopt;
    Timer fired = *due;
    if (due->repeating)
        due->dueMs += due->intervalMs;
    else
        m_timers.erase(due);
    return fired;
}

void IntervalTimers::trace(Tracer& tracer) const
{
    for (const Timer& timer : m_timers) {
        tracer.mark(timer.callee);
        for (const Value& argument : timer.arguments)
            tracer.mark(argument);
    }
}

} // namespace vdn::avm1
