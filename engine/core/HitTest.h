#pragma once

#include "engine/core/Affine.h"
#include "engine/swf/Font.h"
#include "engine/swf/MorphShape.h"
#include "engine/swf/Shape.h"

#include <array>
#include <cstdint>
#include <optional>

namespace vdn::core {

class DisplayObject;
class ButtonObject;
class MovieClip;

// Whether a shape covers a point, fills and strokes alike. The drawing side
// knows the shapes' geometry and answers for the core. Points are in the
// shape's own twips.
class ShapeHitTest {
public:
    virtual ~ShapeHitTest() = default;
    // The point is in the shape's own twips, and so is `pixel`, one pixel of
    // the stage there: the player draws no line thinner than that (a
    // hairline, width 0, or a thin line scaled down), so none covers less.
    virtual bool shapeCovers(const swf::Shape& shape, double x, double y, double pixel) = 0;
    virtual bool morphCovers(const swf::MorphShape& morph, std::uint16_t ratio, double x, double y, double pixel) = 0;
    // A script's drawing, which changes between calls.
    virtual bool drawingCovers(const swf::Shape& drawing, double x, double y, double pixel) = 0;
    // A font's glyph, the point in the font's units.
    virtual bool glyphCovers(const swf::Font& font, std::size_t index, double x, double y) = 0;
};

// The pointer skips what is hidden; MovieClip.hitTest sees hidden objects.
enum class HiddenObjects { Skip, Count };

// Whether what `object` draws covers the point (x, y) in its parent's
// twips: its shapes, with masks cutting what they mask, for a button its
// hit state; for a static text its glyphs, for a text field its box.
// Without `shapes` a shape or a glyph counts as its bounding box.
[[nodiscard]] bool coversPoint(const DisplayObject& object, double x, double y, ShapeHitTest* shapes,
                               HiddenObjects hidden);

// The same for a point in the main timeline's twips (MovieClip.hitTest's
// coordinates, whatever scale the main timeline has).
[[nodiscard]] bool coversRootPoint(const DisplayObject& object, double x, double y, ShapeHitTest* shapes,
                                   HiddenObjects hidden);

// The same for a button's hit state alone, the point in the button's parent's twips.
[[nodiscard]] bool hitStateCovers(const ButtonObject& button, double x, double y, ShapeHitTest* shapes);

// The innermost clip whose own shapes are under the point (in the main
// timeline's twips), leaving out `excluded` and what is inside it: where a
// dragged clip would be dropped. Null when only the main timeline is there.
[[nodiscard]] const MovieClip* clipUnder(const MovieClip& root, double x, double y, const DisplayObject* excluded,
                                         ShapeHitTest* shapes);

// The box around a button's hit state, in the main timeline's pixels:
// xMin, xMax, yMin, yMax. None when the hit state has no shapes.
[[nodiscard]] std::optional<std::array<double, 4>> hitStateBounds(const ButtonObject& button);

} // namespace vdn::core
