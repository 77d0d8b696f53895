#pragma once

#include "engine/avm1/Value.h"

#include <array>
#include <cstddef>
#include <span>
#include <vector>

namespace vdn::avm1 {

// A fixed count of values, kept in place when there are few: the arguments
// of a call and the registers of a run are nearly always few, and then a
// call allocates nothing for them.
class ValueBuffer {
public:
    // `count` undefined values.
    explicit ValueBuffer(std::size_t count) : m_count(count)
    {
        if (count > InlineCount)
            m_spilled.resize(count);
    }

    [[nodiscard]] std::size_t size() const { return m_count; }
    [[nodiscard]] bool empty() const { return m_count == 0; }
    [[nodiscard]] Value* data() { return m_count > InlineCount ? m_spilled.data() : m_inline.data(); }
    [[nodiscard]] const Value* data() const { return m_count > InlineCount ? m_spilled.data() : m_inline.data(); }
    [[nodiscard]] Value& operator[](std::size_t index) { return data()[index]; }
    [[nodiscard]] const Value& operator[](std::size_t index) const { return data()[index]; }
    [[nodiscard]] Value* begin() { return data(); }
    [[nodiscard]] Value* end() { return data() + m_count; }
    [[nodiscard]] const Value* begin() const { return data(); }
    [[nodiscard]] const Value* end() const { return data() + m_count; }
    operator std::span<const Value>() const { return {data(), m_count}; }
    operator std::span<Value>() { return {data(), m_count}; }

private:
    static constexpr std::size_t InlineCount = 8;

    std::array<Value, InlineCount> m_inline;
    std::vector<Value> m_spilled;
    std::size_t m_count;
};

} // namespace vdn::avm1
