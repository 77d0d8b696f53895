#include "engine/core/TimelineState.h"

#include <variant>

namespace vdn::core {

namespace {

void place(TimelineState& state, const swf::PlaceObject& tag, std::int32_t frameIndex, const PlaceConflict& onConflict)
{
    const auto existing = state.find(tag.depth);
    if (!tag.isMove) {
        if (!tag.characterId)
            return; // nothing to place
        if (existing != state.end()) {
            if (onConflict)
                onConflict(tag.depth);
            return;
        }
        Placement placement;
        placement.characterId = *tag.characterId;
        placement.placedFrame = frameIndex;
        applyPlaceObject(placement, tag);
        state.emplace(tag.depth, std::move(placement));
        return;
    }
    if (existing == state.end())
        return; // a move of nothing changes nothing
    Placement& placement = existing->second;
    if (tag.characterId && *tag.characterId != placement.characterId) {
        // The new character takes over the depth and the old one's
        // properties, as a new object.
        placement.characterId = *tag.characterId;
        placement.placedFrame = frameIndex;
    }
    applyPlaceObject(placement, tag);
}

} // namespace

void applyFrame(TimelineState& state, const swf::Frame& frame, std::int32_t frameIndex, const PlaceConflict& onConflict)
{
    for (const swf::ControlTag& tag : frame.tags) {
        if (const auto* placeObject = std::get_if<swf::PlaceObject>(&tag))
            place(state, *placeObject, frameIndex, onConflict);
        else if (const auto* removeObject = std::get_if<swf::RemoveObject>(&tag))
            state.erase(removeObject->depth);
    }
}

} // namespace vdn::core
