#pragma once

#include "engine/core/Filter.h"
#include "engine/swf/ColorTransform.h"
#include "engine/swf/Matrix.h"
#include "engine/swf/PlaceObject.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vdn::swf {
struct MovieDefinition;
}

namespace vdn::core {

// A rectangle in a clip's own pixels. As a scrollRect, what it shows of the
// clip: its content is moved up and left by x and y and cut to width by height.
struct ScrollRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const ScrollRect&) const = default;
};

// What the timeline says about the object at one depth: the character and
// the properties the PlaceObject tags gave it. placedFrame is the frame
// (from 0) of the tag that put this character there; two placements of the
// same character at different frames are different objects, which is what
// lets a goto backwards keep the objects that stay and renew the rest.
struct Placement {
    std::uint16_t characterId = 0;
    std::int32_t placedFrame = 0;
    swf::Matrix matrix;
    swf::ColorTransform colorTransform;
    std::uint16_t ratio = 0;
    std::string name;
    std::uint16_t clipDepth = 0; // 0: not a mask
    swf::BlendMode blendMode = swf::BlendMode::Normal;
    // Drawn in this order over the object's picture; scripts' filters
    // (MovieClip.filters) go here too.
    std::vector<Filter> filters;
    // The object is drawn through a bitmap of its own, whole pixels apart.
    bool cacheAsBitmap = false;
    // Filled behind the object's bounds; implies a cached bitmap.
    std::optional<swf::Rgba> opaqueBackground;
    // Only scripts set it; the timeline leaves it as it is.
    std::optional<ScrollRect> scrollRect;
    // A clip's 9-slice grid, in its own pixels: its sprite's DefineScalingGrid
    // when it is made, then what scripts set (MovieClip.scale9Grid).
    std::optional<ScrollRect> scale9Grid;
    bool visible = true;

    bool operator==(const Placement&) const = default;
};

// The grid `movie` gives its sprite `spriteId` (DefineScalingGrid), in pixels.
[[nodiscard]] std::optional<ScrollRect> scalingGridOf(const swf::MovieDefinition& movie, std::uint16_t spriteId);

// Takes the fields a PlaceObject tag gives and leaves the others.
void applyPlaceObject(Placement& placement, const swf::PlaceObject& tag);

} // namespace vdn::core
