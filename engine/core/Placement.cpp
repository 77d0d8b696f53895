#include "engine/core/Placement.h"

#include "engine/swf/Movie.h"

namespace vdn::core {

void applyPlaceObject(Placement& placement, const swf::PlaceObject& tag)
{
    if (tag.matrix)
        placement.matrix = *tag.matrix;
    if (tag.colorTransform)
        placement.colorTransform = *tag.colorTransform;
    if (tag.ratio)
        placement.ratio = *tag.ratio;
    if (tag.name)
        placement.name = *tag.name;
    if (tag.clipDepth)
        placement.clipDepth = *tag.clipDepth;
    if (tag.blendMode)
        placement.blendMode = *tag.blendMode;
    if (tag.cacheAsBitmap)
        placement.cacheAsBitmap = *tag.cacheAsBitmap;
    if (tag.extras && tag.extras->filters)
        placement.filters.assign(tag.extras->filters->begin(), tag.extras->filters->end());
    if (tag.extras && tag.extras->backgroundColor)
        placement.opaqueBackground = *tag.extras->backgroundColor;
    if (tag.visible)
        placement.visible = *tag.visible;
}

std::optional<ScrollRect> scalingGridOf(const swf::MovieDefinition& movie, std::uint16_t spriteId)
{
    const auto found = movie.scalingGrids.find(spriteId);
    if (found == movie.scalingGrids.end())
        return std::nullopt;
    const swf::Rect& grid = found->second;
    return ScrollRect{grid.xMin.pixels(), grid.yMin.pixels(), grid.xMax.pixels() - grid.xMin.pixels(),
                      grid.yMax.pixels() - grid.yMin.pixels()};
}

} // namespace vdn::core
