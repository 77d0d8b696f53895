#pragma once

#include <string_view>

namespace vdn::core {

// Instance names, target path steps and frame labels match without regard
// to ASCII case, as Flash Player matches them for movies up to SWF 6.
[[nodiscard]] bool sameName(std::string_view a, std::string_view b);

} // namespace vdn::core
