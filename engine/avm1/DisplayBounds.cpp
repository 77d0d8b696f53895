/*
 * Measures the box that a display object and its descendants cover, in any space an affine map
 * leads to. boundsThrough maps the object's own box from partBox, then uniteChildren calls it
 * again for each child of a clip or button with the child's matrix put before the map. toRoot and
 * toStage build such maps by walking up the parents. Boxes are in twips, and an empty optional
 * means that nothing is drawn, which differs from a box of no size.
 */
#include "engine/avm1/DisplayBounds.h"

#include "engine/core/BitmapObject.h"
#include "engine/core/ButtonObject.h"
#include "engine/core/Drawing.h"
#include "engine/core/MovieClip.h"
#include "engine/core/ShapeObject.h"
#include "engine/core/TextBounds.h"
#include "engine/core/VideoObject.h"
#include "engine/swf/MorphShape.h"
#include "engine/swf/Shape.h"

#include <algorithm>
#include <cmath>

namespace vdn::avm1 {

namespace {

// A missing box changes nothing; treating it as zeros would pull the origin into the result.
// Uniting {0, 10, 0, 10} with {5, 20, -3, 4} gives {0, 20, -3, 10}.
void unite(std::optional<TwipsBox>& into, const std::optional<TwipsBox>& box)
{
    if (!box)
        return;
    if (!into)
        into = box;
    else
        into = TwipsBox{std::min((*into)[0], (*box)[0]), std::max((*into)[1], (*box)[1]),
                        std::min((*into)[2], (*box)[2]), std::max((*into)[3], (*box)[3])};
}

// The order is both x sides, then both y sides; all code that indexes a TwipsBox relies on it.
TwipsBox boxOf(const swf::Rect& rect)
{
    return {double(rect.xMin.value), double(rect.xMax.value), double(rect.yMin.value), double(rect.yMax.value)};
}

void uniteChildren(std::optional<TwipsBox>& into, const core::MovieClip::DisplayList& displayList,
                   const core::Affine& map, Strokes strokes)
{
    // The child's own matrix applies first, then the map of its parent, so the child's box lands
    // directly in the space measured in.
    for (const auto& [depth, child] : displayList)
        unite(into, boundsThrough(*child, core::affineOf(child->placement().matrix).then(map), strokes));
}

// The box a part draws in its own twips; clips and buttons have none of
// their own beyond a script's drawing.
std::optional<TwipsBox> partBox(const core::DisplayObject& object, Strokes strokes)
{
    const bool edges = strokes == Strokes::Excluded;
    switch (object.kind()) {
    case core::DisplayObject::Kind::Shape: {
        const swf::Shape& shape = static_cast<const core::ShapeObject&>(object).shape();
        // The edge box is optional in a shape; without one, the full bounds serve even when
        // strokes are excluded.
        return boxOf(edges && shape.edgeBounds ? *shape.edgeBounds : shape.bounds);
    }
    case core::DisplayObject::Kind::MorphShape: {
        const auto& shape = static_cast<const core::MorphShapeObject&>(object);
        const auto& morph = shape.morph();
        // The ratio runs from 0, the start shape, to 65535, the end shape. At 13107, t is 0.2, so
        // a side that moves from 100 to 200 stands at 120.
        const double t = shape.shownRatio() / 65535.0;
        // Both edge boxes are needed; with only one, the blend would run between a box without
        // strokes and a box with them.
        const bool edgeBoxes = edges && morph.startEdgeBounds && morph.endEdgeBounds;
        const TwipsBox start = boxOf(edgeBoxes ? *morph.startEdgeBounds : morph.startBounds);
        const TwipsBox end = boxOf(edgeBoxes ? *morph.endEdgeBounds : morph.endBounds);
        return TwipsBox{start[0] + (end[0] - start[0]) * t, start[1] + (end[1] - start[1]) * t,
                        start[2] + (end[2] - start[2]) * t, start[3] + (end[3] - start[3]) * t};
    }
    case core::DisplayObject::Kind::MovieClip: {
        const core::Drawing* drawing = static_cast<const core::MovieClip&>(object).drawing();
        if (drawing && !drawing->empty())
            return boxOf(drawing->shape().bounds);
        return std::nullopt;
    }
    case core::DisplayObject::Kind::StaticText:
    case core::DisplayObject::Kind::EditText:
        return core::textBounds(object);
    case core::DisplayObject::Kind::Bitmap: {
        const auto& shown = static_cast<const core::BitmapObject&>(object);
        // Width and height are in pixels and the box starts at the object's origin; at 20 twips a
        // pixel, 100 pixels reach from 0 to 2000.
        return TwipsBox{0, shown.width() * double(swf::Twips::perPixel), 0,
                        shown.height() * double(swf::Twips::perPixel)};
    }
    case core::DisplayObject::Kind::Video: {
        const auto& shown = static_cast<const core::VideoObject&>(object);
        return TwipsBox{0, shown.width() * double(swf::Twips::perPixel), 0,
                        shown.height() * double(swf::Twips::perPixel)};
    }
    case core::DisplayObject::Kind::Button:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

std::optional<TwipsBox> boundsThrough(const core::DisplayObject& object, const core::Affine& map, Strokes strokes)
{
    // Tested at every level of the recursion: a child whose combined map is not finite drops out
    // with its descendants, while its siblings still count.
    if (!map.isFinite())
        return std::nullopt;
    // Each part's box is kept in whole twips of the space measured in.
    std::optional<TwipsBox> all;
    if (const std::optional<TwipsBox> own = partBox(object, strokes)) {
        all = transformed(*own, map);
        // Rounding comes before the union, part by part, with halves away from zero: 10.5 becomes
        // 11 and -10.5 becomes -11. The children get the unrounded map, so errors do not add up
        // with depth.
        for (double& side : *all)
            side = std::round(side);
    }
    if (object.kind() == core::DisplayObject::Kind::MovieClip)
        uniteChildren(all, static_cast<const core::MovieClip&>(object).displayList(), map, strokes);
    else if (object.kind() == core::DisplayObject::Kind::Button)
        uniteChildren(all, static_cast<const core::ButtonObject&>(object).displayList(), map, strokes);
    return all;
}

std::optional<TwipsBox> ownBounds(const core::DisplayObject& object, Strokes strokes)
{
    // The empty map leaves coordinates as they are, so the box is in the object's own space and
    // its placement is not applied.
    return boundsThrough(object, core::Affine{}, strokes);
}

// Matrices are joined from the object outwards. The topmost object's matrix is left out, so for
// that object itself the map changes nothing. A child moved by 10 in a clip moved by 100 gives
// 110.
core::Affine toRoot(const core::DisplayObject& object)
{
    core::Affine map;
    for (const core::DisplayObject* link = &object; link->parent(); link = link->parent())
        map = map.then(core::affineOf(link->placement().matrix));
    return map;
}

core::Affine toStage(const core::DisplayObject& object)
{
    const core::DisplayObject* root = &object;
    while (root->parent())
        root = root->parent();
    // Adds the one matrix that toRoot leaves out, that of the topmost object.
    return toRoot(object).then(core::affineOf(root->placement().matrix));
}

core::Affine invertedOnWholeTwips(const core::Affine& map)
{
    core::Affine inverse = map.inverted();
    // Only the offsets are rounded; the scale and skew parts stay exact. In the usual rounding
    // mode halves go to the even number, unlike std::round: doubling with an offset of 5 inverts
    // to -2.5, which becomes -2.
    inverse.tx = std::nearbyint(inverse.tx);
    inverse.ty = std::nearbyint(inverse.ty);
    return inverse;
}

// All four corners are mapped, since a turn or skew can make any of them the outermost. A quarter
// turn that sends (x, y) to (-y, x) takes {0, 10, 0, 20} to {-20, 0, 0, 10}.
TwipsBox transformed(const TwipsBox& box, const core::Affine& map)
{
    // The box starts inside out, so the first mapped corner replaces all four sides.
    TwipsBox out{1e300, -1e300, 1e300, -1e300};
    for (double x : {box[0], box[1]})
        for (double y : {box[2], box[3]}) {
            const double px = map.mapX(x, y);
            const double py = map.mapY(x, y);
            out = {std::min(out[0], px), std::max(out[1], px), std::min(out[2], py), std::max(out[3], py)};
        }
    return out;
}

} // namespace vdn::avm1
