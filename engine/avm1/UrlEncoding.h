#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vdn::avm1 {

// escape(): letters and digits stay, every other byte of the UTF-8 text
// becomes %XX.
[[nodiscard]] std::string urlEscape(std::string_view text);
// unescape(): each %XX becomes its byte and "+" a space.
[[nodiscard]] std::string urlUnescape(std::string_view text);

// "a=1&b=two%20words": the pairs in order, unescaped. A pair without '='
// has an empty value; empty pairs go.
[[nodiscard]] std::vector<std::pair<std::string, std::string>> decodeVariables(std::string_view text);

} // namespace vdn::avm1
