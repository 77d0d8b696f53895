#pragma once

#include "engine/swf/ControlTags.h"

#include <cstdint>
#include <vector>

namespace vdn::swf {

// DefineSprite: a movie clip's own timeline. It holds control tags only;
// definitions inside a sprite are ignored, as players ignore them.
struct Sprite {
    std::uint16_t id = 0;
    std::uint16_t frameCount = 0; // as declared; frames may hold fewer
    std::vector<Frame> frames;
    TimelineEnd end = TimelineEnd::Finished;

    bool operator==(const Sprite&) const = default;
};

} // namespace vdn::swf
