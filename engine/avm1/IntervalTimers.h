#pragma once

#include "engine/avm1/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vdn::avm1 {

class Tracer;

// The timers of setInterval and setTimeout. They run on the movie's clock:
// the host says what time it is, and a timer that fell behind fires once
// for each interval it missed, as Flash Player catches up.
class IntervalTimers {
public:
    struct Timer {
        std::int32_t id = 0;
        // Either a function, or an object and the name of its method.
        Value callee;
        std::string methodName;
        std::vector<Value> arguments;
        double intervalMs = 0;
        double dueMs = 0;
        bool repeating = true;
    };

    // Returns the id (counting from 1, as Flash Player does).
    std::int32_t add(Timer timer, double nowMs);
    bool remove(std::int32_t id);
    // Takes the timer that is due first at `nowMs`, moving a repeating one to
    // its next time (it stays registered) and dropping a one-shot one.
    std::optional<Timer> takeDue(double nowMs);
    [[nodiscard]] bool empty() const { return m_timers.empty(); }

    void trace(Tracer& tracer) const;

private:
    std::vector<Timer> m_timers;
    std::int32_t m_nextId = 1;
};

} // namespace vdn::avm1
