#include "engine/core/HitTest.h"

#include "engine/core/Affine.h"
#include "engine/core/ButtonObject.h"
#include "engine/core/MovieClip.h"
#include "engine/core/MovieContext.h"
#include "engine/core/ShapeObject.h"
#include "engine/core/StaticTextObject.h"
#include "engine/core/TextBounds.h"

#include <algorithm>
#include <cmath>

namespace vdn::core {

namespace {

// A hit state may show a sprite that shows a sprite...; the definitions are
// walked, not placed, so the depth is capped here instead of by the clips.
constexpr int maximumDefinitionNesting = 16;

bool inside(const swf::Rect& rect, double x, double y)
{
    return x >= rect.xMin.value && x <= rect.xMax.value && y >= rect.yMin.value && y <= rect.yMax.value;
}

bool shapeCovers(const swf::Shape& shape, double x, double y, double pixel, ShapeHitTest* shapes)
{
    return inside(shape.bounds, x, y) && (!shapes || shapes->shapeCovers(shape, x, y, pixel));
}

bool morphCovers(const swf::MorphShape& morph, std::uint16_t ratio, double x, double y, double pixel,
                 ShapeHitTest* shapes)
{
    if (!inside(morph.startBounds, x, y) && !inside(morph.endBounds, x, y))
        return false;
    return !shapes || shapes->morphCovers(morph, ratio, x, y, pixel);
}

// How much one of its own twips is on the stage, the turn and shear
// averaged out (the root of the map's determinant).
double scaleOf(const Affine& map)
{
    return std::sqrt(std::abs(map.a * map.d - map.b * map.c));
}

// One pixel of the stage in the object's own twips.
double stagePixelIn(const DisplayObject& object)
{
    Affine toStage = affineOf(object.placement().matrix);
    for (const MovieClip* link = object.parent(); link; link = link->parent())
        toStage = toStage.then(affineOf(link->placement().matrix));
    const double scale = scaleOf(toStage);
    return scale > 0 ? swf::Twips::perPixel / scale : swf::Twips::perPixel;
}

// A script's drawing in the clip, the point in the clip's own twips.
bool drawingCovers(const MovieClip& clip, double x, double y, ShapeHitTest* shapes)
{
    const Drawing* drawing = clip.drawing();
    return drawing && !drawing->empty() && inside(drawing->shape().bounds, x, y)
           && (!shapes || shapes->drawingCovers(drawing->shape(), x, y, stagePixelIn(clip)));
}

bool listCovers(const MovieClip::DisplayList& list, double x, double y, ShapeHitTest* shapes, HiddenObjects hidden)
{
    std::int32_t maskedUpTo = -1;
    bool maskCovers = false;
    for (const auto& [depth, child] : list) {
        if (const std::uint16_t clipDepth = child->placement().clipDepth) {
            // A mask cuts what it masks whether or not it is visible itself.
            maskedUpTo = clipDepth;
            maskCovers = coversPoint(*child, x, y, shapes, HiddenObjects::Count);
            continue;
        }
        if (depth <= maskedUpTo && !maskCovers)
            continue;
        if (coversPoint(*child, x, y, shapes, hidden))
            return true;
    }
    return false;
}

// A static text drawn by the advanced anti-aliasing renderer
// (CSMTextSettings' useFlashType) is met as a box, not by its glyphs, as
// Flash Player tests it.
bool drawnAsAdvancedText(const DisplayObject& object)
{
    if (object.kind() != DisplayObject::Kind::StaticText)
        return false;
    const auto& settings = static_cast<const StaticTextObject&>(object).text().csmSettings;
    return settings && settings->useFlashType != 0;
}

// Whether (x, y) lies in the upright box round `rect` once `map` has taken
// it: a turned text's box is the one its parent sees.
bool insideBoxAround(const swf::Rect& rect, const Affine& map, double x, double y)
{
    double left = 1e300, right = -1e300, top = 1e300, bottom = -1e300;
    for (const double cx : {double(rect.xMin.value), double(rect.xMax.value)})
        for (const double cy : {double(rect.yMin.value), double(rect.yMax.value)}) {
            left = std::min(left, map.mapX(cx, cy));
            right = std::max(right, map.mapX(cx, cy));
            top = std::min(top, map.mapY(cx, cy));
            bottom = std::max(bottom, map.mapY(cx, cy));
        }
    return x >= left && x <= right && y >= top && y <= bottom;
}

// The glyphs of a static text as the author placed them, each at its
// record's font and height; the point in the text's own twips.
bool glyphsCover(const StaticTextObject& object, double x, double y, ShapeHitTest* shapes)
{
    const swf::Text& text = object.text();
    if (!object.parent())
        return false;
    const Affine toText = affineOf(text.matrix).inverted();
    const double tx = toText.mapX(x, y);
    const double ty = toText.mapY(x, y);
    if (!shapes)
        return inside(text.bounds, tx, ty);
    // A movie loaded into a clip numbers its fonts on its own.
    const swf::MovieDefinition& movie = object.parent()->movie();
    const swf::Font* font = nullptr;
    double height = 0;
    double penX = 0;
    double penY = 0;
    for (const swf::TextRecord& record : text.records) {
        if (record.fontId) {
            const swf::Character* character = movie.character(*record.fontId);
            font = character ? std::get_if<swf::Font>(character) : nullptr;
        }
        if (record.height)
            height = record.height->value;
        if (record.xOffset)
            penX = record.xOffset->value;
        if (record.yOffset)
            penY = record.yOffset->value;
        for (const swf::GlyphEntry& glyph : record.glyphs) {
            if (font && height > 0) {
                // DefineFont3's glyphs are in twips of its EM square.
                const double scale = height / (font->version >= 3 ? 20480.0 : 1024.0);
                if (shapes->glyphCovers(*font, glyph.index, (tx - penX) / scale, (ty - penY) / scale))
                    return true;
            }
            penX += glyph.advance.value;
        }
    }
    return false;
}

// The point in the object's own twips.
bool ownCovers(const DisplayObject& object, double x, double y, ShapeHitTest* shapes, HiddenObjects hidden)
{
    switch (object.kind()) {
    case DisplayObject::Kind::Shape:
        return shapeCovers(static_cast<const ShapeObject&>(object).shape(), x, y, stagePixelIn(object), shapes);
    case DisplayObject::Kind::MorphShape:
        return morphCovers(static_cast<const MorphShapeObject&>(object).morph(),
                           static_cast<const MorphShapeObject&>(object).shownRatio(), x, y, stagePixelIn(object),
                           shapes);
    case DisplayObject::Kind::MovieClip: {
        const auto& clip = static_cast<const MovieClip&>(object);
        if (drawingCovers(clip, x, y, shapes))
            return true;
        return listCovers(clip.displayList(), x, y, shapes, hidden);
    }
    case DisplayObject::Kind::Button:
        return listCovers(static_cast<const ButtonObject&>(object).displayList(), x, y, shapes, hidden);
    case DisplayObject::Kind::StaticText:
        return glyphsCover(static_cast<const StaticTextObject&>(object), x, y, shapes);
    case DisplayObject::Kind::EditText: {
        const auto box = textBounds(object);
        return box && x >= (*box)[0] && x <= (*box)[1] && y >= (*box)[2] && y <= (*box)[3];
    }
    default:
        return false;
    }
}

// A character as a definition, not placed: the hit state of a button, or
// what a sprite in it shows on its first frame. Point in its own twips.
bool characterCovers(const swf::MovieDefinition& movie, std::uint16_t id, double x, double y, double pixel,
                     ShapeHitTest* shapes, int nesting)
{
    const swf::ResolvedCharacter resolved = movie.resolve(id);
    const swf::Character* character = resolved.character;
    if (!character || nesting > maximumDefinitionNesting)
        return false;
    if (const auto* shape = std::get_if<swf::Shape>(character))
        return shapeCovers(*shape, x, y, pixel, shapes);
    if (const auto* morph = std::get_if<swf::MorphShape>(character))
        return morphCovers(*morph, 0, x, y, pixel, shapes);
    if (const auto* text = std::get_if<swf::Text>(character)) {
        const Affine toText = affineOf(text->matrix).inverted();
        return inside(text->bounds, toText.mapX(x, y), toText.mapY(x, y));
    }
    if (const auto* field = std::get_if<swf::EditText>(character))
        return inside(field->bounds, x, y);
    if (const auto* sprite = std::get_if<swf::Sprite>(character)) {
        if (sprite->frames.empty())
            return false;
        for (const swf::ControlTag& tag : sprite->frames.front().tags) {
            const auto* place = std::get_if<swf::PlaceObject>(&tag);
            if (!place || !place->characterId || place->clipDepth)
                continue;
            const Affine matrix = affineOf(place->matrix.value_or(swf::Matrix{}));
            const Affine toChild = matrix.inverted();
            if (characterCovers(*resolved.movie, *place->characterId, toChild.mapX(x, y), toChild.mapY(x, y),
                                pixel / scaleOf(matrix), shapes, nesting + 1))
                return true;
        }
    }
    return false;
}

// The point in the clip's own twips.
const MovieClip* clipUnderIn(const MovieClip& clip, double x, double y, const DisplayObject* excluded,
                             ShapeHitTest* shapes)
{
    const auto& list = clip.displayList();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        const DisplayObject& child = *it->second;
        if (&child == excluded || child.placement().clipDepth || !child.placement().visible)
            continue;
        if (child.kind() == DisplayObject::Kind::MovieClip) {
            const Affine toChild = affineOf(child.placement().matrix).inverted();
            if (const MovieClip* found = clipUnderIn(static_cast<const MovieClip&>(child), toChild.mapX(x, y),
                                                     toChild.mapY(x, y), excluded, shapes))
                return found;
        } else if (coversPoint(child, x, y, shapes, HiddenObjects::Skip)) {
            return &clip;
        }
    }
    return drawingCovers(clip, x, y, shapes) ? &clip : nullptr;
}

} // namespace

const MovieClip* clipUnder(const MovieClip& root, double x, double y, const DisplayObject* excluded,
                           ShapeHitTest* shapes)
{
    const MovieClip* found = clipUnderIn(root, x, y, excluded, shapes);
    return found == &root ? nullptr : found;
}

bool coversPoint(const DisplayObject& object, double x, double y, ShapeHitTest* shapes, HiddenObjects hidden)
{
    if (hidden == HiddenObjects::Skip && !object.placement().visible)
        return false;
    const Affine matrix = affineOf(object.placement().matrix);
    if (drawnAsAdvancedText(object))
        return insideBoxAround(static_cast<const StaticTextObject&>(object).text().bounds, matrix, x, y);
    // Scaled to nothing, it covers nothing.
    if (matrix.a * matrix.d - matrix.b * matrix.c == 0)
        return false;
    const Affine toObject = matrix.inverted();
    return ownCovers(object, toObject.mapX(x, y), toObject.mapY(x, y), shapes, hidden);
}

bool coversRootPoint(const DisplayObject& object, double x, double y, ShapeHitTest* shapes, HiddenObjects hidden)
{
    Affine parentToRoot;
    for (const MovieClip* link = object.parent(); link && link->parent(); link = link->parent())
        parentToRoot = parentToRoot.then(affineOf(link->placement().matrix));
    const Affine toParent = parentToRoot.inverted();
    return coversPoint(object, toParent.mapX(x, y), toParent.mapY(x, y), shapes, hidden);
}

bool hitStateCovers(const ButtonObject& button, double x, double y, ShapeHitTest* shapes)
{
    const Affine toButton = affineOf(button.placement().matrix).inverted();
    const double bx = toButton.mapX(x, y);
    const double by = toButton.mapY(x, y);
    for (const swf::ButtonRecord& record : button.button().records) {
        if (!(record.states & swf::ButtonState::HitTest))
            continue;
        const Affine matrix = affineOf(record.matrix);
        const Affine toRecord = matrix.inverted();
        if (characterCovers(button.movie(), record.characterId, toRecord.mapX(bx, by), toRecord.mapY(bx, by),
                            stagePixelIn(button) / scaleOf(matrix), shapes, 0))
            return true;
    }
    return false;
}

std::optional<std::array<double, 4>> hitStateBounds(const ButtonObject& button)
{
    std::optional<std::array<double, 4>> box;
    Affine toRoot = affineOf(button.placement().matrix);
    for (const MovieClip* link = button.parent(); link && link->parent(); link = link->parent())
        toRoot = toRoot.then(affineOf(link->placement().matrix));
    for (const swf::ButtonRecord& record : button.button().records) {
        const swf::Character* character = button.movie().character(record.characterId);
        const auto* shape = character ? std::get_if<swf::Shape>(character) : nullptr;
        if (!(record.states & swf::ButtonState::HitTest) || !shape)
            continue;
        const Affine map = affineOf(record.matrix).then(toRoot);
        const swf::Rect& rect = shape->bounds;
        for (double x : {double(rect.xMin.value), double(rect.xMax.value)})
            for (double y : {double(rect.yMin.value), double(rect.yMax.value)}) {
                const double px = map.mapX(x, y) / swf::Twips::perPixel;
                const double py = map.mapY(x, y) / swf::Twips::perPixel;
                if (!box)
                    box = std::array<double, 4>{px, px, py, py};
                *box = {std::min((*box)[0], px), std::max((*box)[1], px), std::min((*box)[2], py),
                        std::max((*box)[3], py)};
            }
    }
    return box;
}

} // namespace vdn::core
