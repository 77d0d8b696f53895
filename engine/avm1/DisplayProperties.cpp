// The display properties of clips, buttons and text fields: one set of rules
// for every kind, as Flash Player keeps them on its common display object.
//
// - _x, _y: the matrix's translation, read in pixels. Written in whole
//   twips; NaN leaves it, and a value past the 32-bit twips (±Infinity
//   too) is the lowest, -107374182.4 px. A text field measures from the
//   corner of its box, and its matrix holds what is left of the range.
// - _xscale, _yscale, _rotation: each column's length and the first
//   column's angle. What a script set reads back as set (not as the matrix
//   rounds it) while the matrix stays the one it made; _rotation is kept
//   in -180..180. A scale keeps the rotation; a rotation keeps both scales
//   and drops any skew. An infinite scale or turn reads back as set (the
//   turn as NaN) but leaves the matrix, which cannot hold it.
// - _width, _height: the box of what the object draws, in its parent's
//   space, in whole twips. Written by scaling that axis, unless the
//   value is negative or not finite; a text field resizes its box instead.
//   An object measuring 0 on that axis (empty, or set to 0 before) takes a
//   matrix that is not finite: it then measures 0 by 0 and draws nothing
//   until its scale or matrix is set again.
// - _alpha: the alpha multiplier in percent (256 is 100), written as the
//   low 16 bits of the processor's integer of value × 2.56 (so ±Infinity
//   is 0, 1.5 is 3/256).
// - _visible: written as a number, any but 0 showing the object.
// - _name: written as a string (never asked for its number), renaming it.
// - Every number written: NaN leaves the property, and undefined and null
//   are NaN in every version, so they leave it too.
// - _target: the slash path; _url: where the movie or picture the object is
//   part of came from (MovieClip::movieUrl). _quality, _highquality, _focusrect
//   and _soundbuftime are the player's settings (PlayerSettingProperties).
// - _xmouse, _ymouse: the pointer in the object's own coordinates, as
//   Flash Player maps it from the screen: the object's matrix to the
//   screen (the stage's scale to the window's pixels after its own) has
//   its offset put on whole pixels of the window, its inverse has its
//   offset put on whole twips, and the pointer, in the window's twips,
//   comes out in whole twips (each rounding half to even); a matrix that
//   squashes the object flat reads the window's pixels as twips.
// - _currentframe, _totalframes, _framesloaded, _droptarget: a clip's.
#include "engine/avm1/StageObject.h"

#include "engine/avm1/DisplayBounds.h"
#include "engine/avm1/NumberFormat.h"
#include "engine/avm1/PlacementMatrix.h"
#include "engine/avm1/PlayerSettingProperties.h"
#include "engine/avm1/Vm.h"
#include "engine/core/ButtonObject.h"
#include "engine/core/EditTextObject.h"
#include "engine/core/MovieClip.h"
#include "engine/core/MovieContext.h"
#include "engine/core/VideoObject.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>

namespace vdn::avm1 {

namespace {

constexpr double degreesPerRadian = 180 / std::numbers::pi;

// Scripts reach only clips, buttons, text fields and videos, and each knows its movie.
core::MovieContext& movieOf(core::DisplayObject& object)
{
    switch (object.kind()) {
    case core::DisplayObject::Kind::MovieClip:
        return static_cast<core::MovieClip&>(object).context();
    case core::DisplayObject::Kind::Button:
        return static_cast<core::ButtonObject&>(object).context();
    case core::DisplayObject::Kind::EditText:
        return static_cast<core::EditTextObject&>(object).context();
    case core::DisplayObject::Kind::Video:
        return static_cast<core::VideoObject&>(object).context();
    default:
        break;
    }
    assert(false && "a script object over a kind that has none");
    std::abort();
}

// The size of the object's box in its parent's space, in whole twips;
// zero when it draws nothing.
double sizeInParent(const core::DisplayObject& object, Axis axis)
{
    const std::optional<TwipsBox> outer = boundsThrough(object, core::affineOf(object.placement().matrix));
    if (!outer)
        return 0;
    // The box in the parent is held in whole twips, each side rounded, and
    // the size is what lies between: a field 100 by 30 pixels turned by 20
    // degrees spans 794.79 to 2879.38 twips, so 2084 and not 2085.
    return axis == Axis::Horizontal ? std::round((*outer)[1]) - std::round((*outer)[0])
                                    : std::round((*outer)[3]) - std::round((*outer)[2]);
}

const std::string& urlOfMovieAround(const core::DisplayObject& object)
{
    const core::MovieClip* clip = object.kind() == core::DisplayObject::Kind::MovieClip
                                      ? static_cast<const core::MovieClip*>(&object)
                                      : object.parent();
    for (; clip; clip = clip->parent())
        if (!clip->movieUrl().empty() || !clip->parent())
            return clip->movieUrl();
    static const std::string none;
    return none;
}

double pixelsOf(double twips)
{
    return twips / swf::Twips::perPixel;
}

// The properties written as numbers; the rest, but _name and the
// player's settings, cannot be written.
bool isWritableNumber(DisplayProperty property)
{
    switch (property) {
    case DisplayProperty::X:
    case DisplayProperty::Y:
    case DisplayProperty::XScale:
    case DisplayProperty::YScale:
    case DisplayProperty::Rotation:
    case DisplayProperty::Width:
    case DisplayProperty::Height:
    case DisplayProperty::Alpha:
    case DisplayProperty::Visible:
        return true;
    default:
        return false;
    }
}

} // namespace

StageObject::StageObject(Object* prototype, std::string instanceName)
    : Object(prototype), m_instanceName(std::move(instanceName))
{
}

Value StageObject::displayProperty(Vm& vm, DisplayProperty property)
{
    core::DisplayObject* object = displayObject();
    if (!object)
        return {};
    const core::Placement& placement = object->placement();
    const swf::Matrix& matrix = placement.matrix;
    switch (property) {
    case DisplayProperty::X:
        return Value(pixelsOf(double(matrix.translateX.value) + positionOrigin()[0]));
    case DisplayProperty::Y:
        return Value(pixelsOf(double(matrix.translateY.value) + positionOrigin()[1]));
    case DisplayProperty::XScale:
        return Value(scriptTransform(matrix).xScale);
    case DisplayProperty::YScale:
        return Value(scriptTransform(matrix).yScale);
    case DisplayProperty::Rotation:
        return Value(scriptTransform(matrix).rotation);
    case DisplayProperty::Alpha:
        return Value(placement.colorTransform.alphaMultiply / 256.0 * 100);
    case DisplayProperty::Visible:
        return Value(placement.visible);
    case DisplayProperty::Width:
        return Value(pixelsOf(sizeInParent(*object, Axis::Horizontal)));
    case DisplayProperty::Height:
        return Value(pixelsOf(sizeInParent(*object, Axis::Vertical)));
    case DisplayProperty::Target:
        return Value(slashPath());
    case DisplayProperty::Name:
        return Value(placement.name);
    case DisplayProperty::Url:
        return Value(urlOfMovieAround(*object));
    case DisplayProperty::HighQuality:
    case DisplayProperty::FocusRect:
    case DisplayProperty::SoundBufTime:
    case DisplayProperty::Quality:
        return playerSetting(vm, property);
    case DisplayProperty::XMouse:
    case DisplayProperty::YMouse:
        return pointerProperty(vm, *object, property);
    case DisplayProperty::CurrentFrame:
    case DisplayProperty::TotalFrames:
    case DisplayProperty::FramesLoaded:
    case DisplayProperty::DropTarget:
        return timelineProperty(vm, property);
    }
    return {};
}

void StageObject::setDisplayProperty(Vm& vm, DisplayProperty property, const Value& value)
{
    core::DisplayObject* object = displayObject();
    if (!object)
        return;
    if (isPlayerSetting(property)) {
        setPlayerSetting(vm, property, value);
        return;
    }
    if (property == DisplayProperty::Name) {
        core::Placement placement = object->placement();
        placement.name = vm.toString(value);
        m_instanceName = placement.name;
        changePlacement(*object, std::move(placement));
        return;
    }
    if (!isWritableNumber(property))
        return;
    const double number = displayPropertyNumber(vm, value);
    if (std::isnan(number))
        return;
    core::Placement placement = object->placement();
    switch (property) {
    case DisplayProperty::X:
    case DisplayProperty::Y: {
        const bool horizontal = property == DisplayProperty::X;
        swf::Twips& translate = horizontal ? placement.matrix.translateX : placement.matrix.translateY;
        const std::int64_t twips = std::int64_t{positionTwips(number)} - positionOrigin()[horizontal ? 0 : 1];
        translate.value = static_cast<std::int32_t>(std::clamp<std::int64_t>(
            twips, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
        break;
    }
    case DisplayProperty::XScale:
    case DisplayProperty::YScale:
    case DisplayProperty::Rotation:
        setTransformProperty(*object, property, number);
        return;
    case DisplayProperty::Width:
    case DisplayProperty::Height:
        if (std::isfinite(number))
            setSize(property == DisplayProperty::Width ? Axis::Horizontal : Axis::Vertical, number);
        return;
    case DisplayProperty::Alpha:
        // The multiplier keeps the low 16 bits of the processor's integer.
        placement.colorTransform.alphaMultiply = static_cast<std::int16_t>(processorInt32(number * 2.56));
        break;
    case DisplayProperty::Visible:
        placement.visible = number != 0;
        changePlacement(*object, std::move(placement));
        if (!object->placement().visible)
            movieOf(*object).objectWithdrawn(*object);
        return;
    default:
        return;
    }
    changePlacement(*object, std::move(placement));
}

Value setPropertyOperand(Vm& vm, DisplayProperty property, const Value& value)
{
    switch (property) {
    case DisplayProperty::Name:
        return Value(vm.toString(value));
    case DisplayProperty::Target:
    case DisplayProperty::DropTarget:
    case DisplayProperty::Url:
        return value;
    default:
        if (isPlayerSetting(property) || value.isNullish())
            return value;
        return Value(vm.toNumber(value));
    }
}

double displayPropertyNumber(Vm& vm, const Value& value)
{
    return value.isNullish() ? std::numeric_limits<double>::quiet_NaN() : vm.toNumber(value);
}

namespace {

// The same matrix, a NaN part (after a size set on an empty clip) matching
// a NaN: what a script set on such a matrix still reads back as set.
bool sameMatrix(const swf::Matrix& one, const swf::Matrix& other)
{
    const auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    return same(one.scaleX, other.scaleX) && same(one.rotateSkew0, other.rotateSkew0)
           && same(one.rotateSkew1, other.rotateSkew1) && same(one.scaleY, other.scaleY)
           && one.translateX == other.translateX && one.translateY == other.translateY;
}

} // namespace

StageObject::ScriptTransform StageObject::scriptTransform(const swf::Matrix& matrix, Remembered remembered) const
{
    if (remembered == Remembered::Yes && m_setTransform && sameMatrix(m_setTransform->matrix, matrix))
        return m_setTransform->transform;
    return {std::atan2(matrix.rotateSkew0, matrix.scaleX) * degreesPerRadian,
            columnScale(matrix.scaleX, matrix.rotateSkew0) * 100, columnScale(matrix.rotateSkew1, matrix.scaleY) * 100};
}

void StageObject::setTransformProperty(core::DisplayObject& object, DisplayProperty property, double number)
{
    core::Placement placement = object.placement();
    swf::Matrix& matrix = placement.matrix;
    ScriptTransform made = scriptTransform(matrix);
    // The matrix is built from the finite parts; where one is not, it
    // keeps what the matrix itself has, and a matrix without a finite turn
    // (after a size set on an empty clip) is taken as not turned.
    const ScriptTransform own = scriptTransform(matrix, Remembered::No);
    const auto held = [](double value, double fallback) { return std::isfinite(value) ? value : fallback; };
    const double radians = held(made.rotation, held(own.rotation, 0)) / degreesPerRadian;
    const double xScale = held(made.xScale, own.xScale) / 100;
    const double yScale = held(made.yScale, own.yScale) / 100;
    switch (property) {
    case DisplayProperty::XScale:
        matrix.scaleX = std::cos(radians) * number / 100;
        matrix.rotateSkew0 = std::sin(radians) * number / 100;
        made.xScale = number;
        break;
    case DisplayProperty::YScale:
        matrix.rotateSkew1 = -std::sin(radians) * number / 100;
        matrix.scaleY = std::cos(radians) * number / 100;
        made.yScale = number;
        break;
    default: {
        const double turned = number / degreesPerRadian;
        matrix.scaleX = std::cos(turned) * xScale;
        matrix.rotateSkew0 = std::sin(turned) * xScale;
        matrix.rotateSkew1 = -std::sin(turned) * yScale;
        matrix.scaleY = std::cos(turned) * yScale;
        made.rotation = std::remainder(number, 360.0);
        break;
    }
    }
    if (!std::isfinite(number)) {
        // Read back as set (an infinite turn as NaN); the matrix cannot hold it.
        m_setTransform = SetTransform{object.placement().matrix, made};
        return;
    }
    m_setTransform = SetTransform{matrix, made};
    changePlacement(object, std::move(placement));
}

void StageObject::setSize(Axis axis, double pixels)
{
    core::DisplayObject* object = displayObject();
    const double current = pixelsOf(sizeInParent(*object, axis));
    if (pixels < 0)
        return;
    // Scaled by new over current, as Flash Player does without a check: an
    // object that measures nothing gets an infinite factor, and its matrix
    // (0 times infinity in the turn) a NaN that no later size undoes.
    const double factor = pixels / current;
    core::Placement placement = object->placement();
    swf::Matrix& matrix = placement.matrix;
    if (axis == Axis::Horizontal) {
        matrix.scaleX *= factor;
        matrix.rotateSkew0 *= factor;
    } else {
        matrix.rotateSkew1 *= factor;
        matrix.scaleY *= factor;
    }
    changePlacement(*object, std::move(placement));
}

Value StageObject::pointerProperty(Vm& vm, core::DisplayObject& object, DisplayProperty property)
{
    // The default rounding, to nearest, halves to even.
    const double view = vm.input().viewScale;
    core::Affine toScreen = toRoot(object);
    toScreen.a *= view;
    toScreen.b *= view;
    toScreen.c *= view;
    toScreen.d *= view;
    toScreen.tx = std::nearbyint(pixelsOf(toScreen.tx * view)) * swf::Twips::perPixel;
    toScreen.ty = std::nearbyint(pixelsOf(toScreen.ty * view)) * swf::Twips::perPixel;
    const bool flat = toScreen.a * toScreen.d - toScreen.b * toScreen.c == 0;
    const core::Affine toObject = invertedOnWholeTwips(toScreen);
    const double scale = view * (flat ? 1 : swf::Twips::perPixel);
    const double x = vm.input().mouseX * scale;
    const double y = vm.input().mouseY * scale;
    const double local = property == DisplayProperty::XMouse ? toObject.mapX(x, y) : toObject.mapY(x, y);
    return Value(pixelsOf(std::nearbyint(local)));
}

Value StageObject::timelineProperty(Vm&, DisplayProperty)
{
    return {};
}

namespace {

// Flash Player keeps bounds in whole twips.
TwipsBox pixelBox(const TwipsBox& box)
{
    const auto pixels = [](double twips) { return pixelsOf(std::round(twips)); };
    return {pixels(box[0]), pixels(box[1]), pixels(box[2]), pixels(box[3])};
}

// From `object`'s twips to those of `space`, when that is another object:
// to the main timeline's, then back through the inverse of `space`'s map
// (see invertedOnWholeTwips: a turned or sheared clip measured from its
// parent lands half a twip off otherwise).
std::optional<core::Affine> mapBetween(core::DisplayObject& object, StageObject* space)
{
    core::DisplayObject* target = space ? space->displayObject() : nullptr;
    if (!target || target == &object)
        return std::nullopt;
    return toRoot(object).then(invertedOnWholeTwips(toRoot(*target)));
}

constexpr double EmptySide = 0x7FFFFFF;

} // namespace

std::optional<std::array<double, 4>> StageObject::bounds(StageObject* space)
{
    core::DisplayObject* object = displayObject();
    if (!object)
        return std::nullopt;
    std::optional<TwipsBox> box = ownBounds(*object);
    if (!box)
        return std::nullopt;
    if (const auto map = mapBetween(*object, space))
        box = transformed(*box, *map);
    return pixelBox(*box);
}

std::optional<std::array<double, 4>> StageObject::stageBounds()
{
    core::DisplayObject* object = displayObject();
    if (!object)
        return std::nullopt;
    const std::optional<TwipsBox> box = ownBounds(*object);
    if (!box)
        return std::nullopt;
    return pixelBox(transformed(*box, toStage(*object)));
}

std::array<double, 4> StageObject::measuredBox(StageObject* space, bool withStrokes, int codeVersion)
{
    core::DisplayObject* object = displayObject();
    if (!object)
        return pixelBox({EmptySide, EmptySide, EmptySide, EmptySide});
    core::MovieContext& stage = movieOf(*object);
    if (codeVersion >= 8)
        stage.measuredAsSwf8();
    const std::optional<TwipsBox> box = ownBounds(*object, withStrokes ? Strokes::Included : Strokes::Excluded);
    const std::optional<core::Affine> map = mapBetween(*object, space);
    if (box)
        return pixelBox(map ? transformed(*box, *map) : *box);
    if (!map)
        return pixelBox({EmptySide, EmptySide, EmptySide, EmptySide});
    if (!stage.measuresAsSwf8())
        return pixelBox(transformed({EmptySide, EmptySide, EmptySide, EmptySide}, *map));
    const auto single = [](double value) { return double(float(value)); };
    const double side = single(EmptySide);
    const double x = single(map->mapX(side, side));
    const double y = single(map->mapY(side, side));
    return pixelBox({x, x, y, y});
}

ScriptColorTransform StageObject::colorTransform()
{
    core::DisplayObject* object = displayObject();
    if (!object)
        return {};
    const swf::ColorTransform& c = object->placement().colorTransform;
    return {c.redMultiply / 2.56,  double(c.redAdd),  c.greenMultiply / 2.56, double(c.greenAdd),
            c.blueMultiply / 2.56, double(c.blueAdd), c.alphaMultiply / 2.56, double(c.alphaAdd)};
}

void StageObject::setColorTransform(const ScriptColorTransform& transform)
{
    core::DisplayObject* object = displayObject();
    if (!object)
        return;
    // The player keeps each part in 16 bits, 8.8 fixed-point multipliers and
    // whole offsets, cut towards zero and wrapped, not clamped: 12800 % is
    // 32768 / 256 and so reads back as -12800 %, an offset of 65546 as 10.
    const auto fixed = [](double value) { return static_cast<std::int16_t>(toInt32(value)); };
    core::Placement placement = object->placement();
    swf::ColorTransform& c = placement.colorTransform;
    c.redMultiply = fixed(transform.redPercent * 2.56);
    c.greenMultiply = fixed(transform.greenPercent * 2.56);
    c.blueMultiply = fixed(transform.bluePercent * 2.56);
    c.alphaMultiply = fixed(transform.alphaPercent * 2.56);
    c.redAdd = fixed(transform.redOffset);
    c.greenAdd = fixed(transform.greenOffset);
    c.blueAdd = fixed(transform.blueOffset);
    c.alphaAdd = fixed(transform.alphaOffset);
    changePlacement(*object, std::move(placement));
}

void StageObject::changePlacement(core::DisplayObject& object, core::Placement placement)
{
    object.setPlacement(std::move(placement));
    movieOf(object).markChanged();
}

} // namespace vdn::avm1
