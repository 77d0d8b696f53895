#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vdn::avm1 {

// Script strings are held as UTF-8; the language counts UTF-16 code units,
// as Flash Player does (a character outside the Basic Multilingual Plane is
// two). A byte that does not start a valid sequence counts as one unit of
// its own, so text of old movies in a legacy encoding never breaks a count.
[[nodiscard]] std::vector<std::uint32_t> decodeUtf8(std::string_view text);
void appendUtf8(std::string& out, std::uint32_t codePoint);
// Units [begin, end) back to UTF-8: a surrogate pair becomes its character,
// a lone surrogate U+FFFD.
[[nodiscard]] std::string encodeUtf8(const std::vector<std::uint32_t>& units, std::size_t begin, std::size_t end);
[[nodiscard]] std::size_t characterCount(std::string_view text);
// Text whose characters beyond U+FFFF were written as two 3-byte halves
// (as some tools write the SWF's strings) with each pair as one character.
[[nodiscard]] std::string joinSurrogateHalves(std::string text);

} // namespace vdn::avm1
