#pragma once

#include "engine/core/Placement.h"
#include "engine/swf/ControlTags.h"

#include <cstdint>
#include <functional>
#include <map>

namespace vdn::core {

// The objects a timeline shows at a frame, by depth, as its tags leave them.
using TimelineState = std::map<std::uint16_t, Placement>;

// Called for a PlaceObject that asks for an occupied depth; Flash Player
// keeps the object already there and warns.
using PlaceConflict = std::function<void(std::uint16_t depth)>;

// Applies the display tags of `frame` (PlaceObject, RemoveObject) to `state`.
// frameIndex is the frame's number from 0, recorded in new placements.
void applyFrame(TimelineState& state, const swf::Frame& frame, std::int32_t frameIndex,
                const PlaceConflict& onConflict);

} // namespace vdn::core
