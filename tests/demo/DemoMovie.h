#pragma once

#include "engine/swf/Header.h"

#include <cstdint>
#include <vector>

namespace vdn::demo {

// The demo movie: a 550x400 stage at 12 frames per second, 120 frames (ten
// seconds) in four labelled sections, so a player's frame counter and its
// label handling can be watched.
[[nodiscard]] std::vector<std::uint8_t> demoMovie(swf::Compression compression);

} // namespace vdn::demo
