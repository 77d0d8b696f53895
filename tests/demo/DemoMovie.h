#pragma once

#include "engine/swf/Header.h"

#include <cstdint>
#include <vector>

namespace vdn::demo {

// The demo movie: a 550x400 stage at 12 frames per second, 120 frames (ten
// seconds) in four labelled sections, so a player's frame counter and its
// label handling can be watched. On the stage, all moving every frame: a
// linear-gradient band, a pulsing radial-gradient disc, a rotating square
// filled with a lossless bitmap, a sprite circling with a spinning sprite
// inside it, a morph from a red square to a blue disc and back, and striped
// bars sliding under a round mask.
[[nodiscard]] std::vector<std::uint8_t> demoMovie(swf::Compression compression);

} // namespace vdn::demo
