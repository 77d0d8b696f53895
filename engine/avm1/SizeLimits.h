#pragma once

#include "engine/avm1/VmError.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace vdn::avm1 {

// How far one script value may grow. Flash Player states no maximum for
// these; they lie far above what movies build, and low enough that a
// runaway script (a string doubled in a loop, an object filled without
// end) is stopped with VmError(SizeLimit) long before it takes the
// player's memory. The script stops; the movie goes on.

// A string: 64 MiB of UTF-8, some 32 million characters of most scripts.
inline constexpr std::size_t MaximumStringBytes = std::size_t{1} << 26;
// The own properties of one object, an array's elements among them.
inline constexpr std::size_t MaximumOwnProperties = std::size_t{1} << 20;
// Objects and scopes alive at once, by count and by weight
// (GcCell::footprint). The collector runs only between scripts, so these
// bound what one script can make before the next collection, garbage
// included; a function call makes two or three cells. A cell with its
// property table takes some 200 bytes, a function with its prototype twice
// that, three times as much again under the address sanitizer: 2^21 cells
// hold some 400 to 800 MB, where 2^22 passed 2 GB. A cell fronting a native
// object weighs it too: a text field or a clip made by a script takes
// 1.5 to 2 KB, and 2^21 of those took 1.9 GB; the weight stops them near
// 600 MB.
inline constexpr std::size_t MaximumHeapCells = std::size_t{1} << 21;
inline constexpr std::size_t MaximumHeapBytes = std::size_t{1} << 29;

// Throws VmError(SizeLimit) when a string of `bytes` would pass the limit.
inline void checkStringSize(std::size_t bytes)
{
    if (bytes > MaximumStringBytes)
        throw VmError(VmErrorKind::SizeLimit, "a string grew past " + std::to_string(MaximumStringBytes >> 20)
                                                  + " MiB");
}

// a + b, refused past the string limit before anything is allocated.
[[nodiscard]] inline std::string joinedStrings(std::string a, std::string_view b)
{
    checkStringSize(a.size() + b.size());
    a += b;
    return a;
}

} // namespace vdn::avm1
