#pragma once

#include <cstddef>

namespace vdn::swf {

// What a movie may take in memory once read. The cap on the uncompressed
// file bounds the input, but records grow when read: a 10-bit edge becomes
// a record of several dozen bytes, a 2-byte tag a timeline entry of a few
// hundred, a small zlib stream a bitmap's pixels. Without a budget a 1 MB
// file could ask for tens of gigabytes. Readers take from the budget before
// they allocate (counting the records' own sizes, not the heap's overhead).
class MemoryBudget {
public:
    explicit MemoryBudget(std::size_t limit)
        : m_limit(limit)
        , m_left(limit)
    {
    }

    // Takes count * bytesEach from the budget; false, taking nothing, when
    // that is more than is left.
    [[nodiscard]] bool take(std::size_t count, std::size_t bytesEach)
    {
        if (bytesEach != 0 && count > m_left / bytesEach)
            return false;
        m_left -= count * bytesEach;
        return true;
    }

    [[nodiscard]] std::size_t limit() const { return m_limit; }

private:
    std::size_t m_limit;
    std::size_t m_left;
};

// The budget of one movie. Large real movies take a few hundred megabytes
// once read, mostly bitmaps; 1 GiB leaves room for them and keeps a hostile
// file from taking a desktop's memory.
inline constexpr std::size_t defaultMemoryLimit = std::size_t{1} << 30;

} // namespace vdn::swf
