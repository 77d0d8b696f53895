#pragma once

#include <cstdint>

namespace vdn::avm1 {

// Flash Player's letter case table, which String's toLowerCase and
// toUpperCase go by: one character to one, in the Basic Multilingual Plane
// only. It follows the simple mappings of early Unicode, with the player's
// own turns: dotted capital I lowers to a plain i, Georgian capitals
// (U+10A0..U+10C5) lower to the letters at U+10D0, final sigma raises to
// U+03A2 (the code next to Sigma, as the other Greek small letters are
// 32 above their capitals), and the Greek letters with a subscript iota
// raise to the ones with a capital iota beside them. Every other
// character, outside the Plane too, stays as it is.
[[nodiscard]] std::uint32_t lowerCaseOf(std::uint32_t character);
[[nodiscard]] std::uint32_t upperCaseOf(std::uint32_t character);

} // namespace vdn::avm1
