// MovieClip: the methods a script calls on a clip, over StageObject.
#include "engine/avm1/BitmapDataObject.h"
#include "engine/avm1/Builtins.h"
#include "engine/avm1/ClassRegistry.h"
#include "engine/avm1/ClipConstruction.h"
#include "engine/avm1/ClipObject.h"
#include "engine/avm1/DisplayBounds.h"
#include "engine/avm1/FunctionObject.h"
#include "engine/avm1/KeyboardFocus.h"
#include "engine/avm1/MovieLoad.h"
#include "engine/avm1/NetStreamObject.h"
#include "engine/avm1/StageObject.h"
#include "engine/avm1/Variables.h"
#include "engine/avm1/Vm.h"
#include "engine/core/HitTest.h"
#include "engine/core/MovieContext.h"
#include "engine/core/MovieClip.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace vdn::avm1 {

namespace {

StageObject* clipOf(Object* self)
{
    auto* clip = dynamic_cast<StageObject*>(self);
    return clip && clip->isOnStage() ? clip : nullptr;
}

Value movieClipConstruct(Vm&, Object* self, std::span<const Value>)
{
    return Value(self);
}

template <bool AndPlay>
Value gotoFrame(Vm& vm, Object* self, std::span<const Value> args)
{
    if (StageObject* clip = clipOf(self); clip && !args.empty())
        clip->gotoFrameValue(vm, args[0], AndPlay);
    return {};
}

// attachAudio(netStream): the stream's sound is heard through this clip,
// at the clip's sound transform (a Sound made for the clip sets it). A
// Microphone is never had: Microphone.get() finds none.
Value attachAudio(Vm& vm, Object* self, std::span<const Value> args)
{
    auto* clip = dynamic_cast<ClipObject*>(self);
    auto* stream = dynamic_cast<NetStreamObject*>(argument(args, 0).objectOrNull());
    core::MovieContext* stage = vm.host().stage();
    if (clip && clip->clip() && stream && stage)
        stage->sounds().setStreamSoundOwner(stream->sound(), clip->clip());
    return {};
}

Value play(Vm&, Object* self, std::span<const Value>)
{
    if (StageObject* clip = clipOf(self))
        clip->play();
    return {};
}

Value stop(Vm&, Object* self, std::span<const Value>)
{
    if (StageObject* clip = clipOf(self))
        clip->stop();
    return {};
}

Value nextFrame(Vm&, Object* self, std::span<const Value>)
{
    if (StageObject* clip = clipOf(self))
        clip->nextFrame();
    return {};
}

Value prevFrame(Vm&, Object* self, std::span<const Value>)
{
    if (StageObject* clip = clipOf(self))
        clip->previousFrame();
    return {};
}

Value getDepth(Vm&, Object* self, std::span<const Value>)
{
    StageObject* clip = clipOf(self);
    return clip ? Value(clip->depth()) : Value();
}

Value placed(StageObject* clip)
{
    return clip ? Value(clip) : Value();
}

// The new clip is built before the call returns (ClipConstruction.h).
Value built(Vm& vm, StageObject* made, FunctionObject* linkedClass, const Value& initObject)
{
    auto* clip = dynamic_cast<ClipObject*>(made);
    if (!clip)
        return placed(made);
    constructClip(vm, clip->scripts(), *clip, linkedClass, initObject);
    return placed(made);
}

// A symbol attached by a linkage name linked to a class becomes an instance
// of it; the links of the calling code's kind decide.
Value attachMovie(Vm& vm, Object* self, std::span<const Value> args)
{
    StageObject* clip = clipOf(self);
    if (!clip || args.size() < 3)
        return {};
    const std::string exportName = vm.toString(args[0]);
    const std::string name = vm.toString(args[1]);
    StageObject* made = clip->attachClip(exportName, name, vm.toInt32(args[2]));
    if (!made)
        return {};
    return built(vm, made, linkedClass(vm, exportName, vm.caseSensitive()), argument(args, 3));
}

Value createEmptyMovieClip(Vm& vm, Object* self, std::span<const Value> args)
{
    StageObject* clip = clipOf(self);
    if (!clip || args.size() < 2)
        return {};
    const std::string name = vm.toString(args[0]);
    return built(vm, clip->attachClip(std::nullopt, name, vm.toInt32(args[1])), nullptr, {});
}

// The duplicate is another instance of the original's symbol, with its
// onClipEvent handlers.
Value duplicateMovieClip(Vm& vm, Object* self, std::span<const Value> args)
{
    StageObject* clip = clipOf(self);
    if (!clip || args.size() < 2)
        return {};
    // The name converts before the depth, as a script sees from their valueOf and toString.
    const std::string name = vm.toString(args[0]);
    auto* made = dynamic_cast<ClipObject*>(clip->duplicate(name, vm.toInt32(args[1])));
    if (!made || !made->clip())
        return {};
    return built(vm, made, classOfPlacedSymbol(vm, *made->clip()), argument(args, 2));
}

Value removeMovieClip(Vm&, Object* self, std::span<const Value>)
{
    if (StageObject* clip = clipOf(self))
        clip->removeFromStage();
    return {};
}

// swapDepths(depth) or swapDepths(clip), the clip beside this one.
Value swapDepths(Vm& vm, Object* self, std::span<const Value> args)
{
    StageObject* clip = clipOf(self);
    if (!clip || args.empty())
        return {};
    if (auto* other = dynamic_cast<StageObject*>(args[0].objectOrNull())) {
        if (other->isOnStage() && other->parentObject() == clip->parentObject())
            clip->swapDepths(other->depth());
        return {};
    }
    const double depth = vm.toNumber(args[0]);
    if (std::isfinite(depth))
        clip->swapDepths(vm.toInt32(args[0]));
    return {};
}

Value getNextHighestDepth(Vm&, Object* self, std::span<const Value>)
{
    StageObject* clip = clipOf(self);
    return clip ? Value(clip->nextHighestDepth()) : Value();
}

Value getInstanceAtDepth(Vm& vm, Object* self, std::span<const Value> args)
{
    StageObject* clip = clipOf(self);
    if (!clip || args.empty())
        return {};
    return placed(clip->instanceAtDepth(vm.toInt32(args[0])));
}

Value startDrag(Vm& vm, Object* self, std::span<const Value> args)
{
    StageObject* clip = clipOf(self);
    if (!clip)
        return {};
    std::optional<std::array<double, 4>> bounds;
    if (args.size() >= 5)
        bounds = std::array<double, 4>{vm.toNumber(args[1]), vm.toNumber(args[2]), vm.toNumber(args[3]),
                                       vm.toNumber(args[4])};
    clip->startDrag(vm.toBoolean(argument(args, 0)), bounds);
    return {};
}

Value stopDrag(Vm&, Object* self, std::span<const Value>)
{
    if (StageObject* clip = clipOf(self))
        clip->stopDrag();
    return {};
}

// getBounds(space) and getRect(space): in the pixels of the clip, or of the
// display object given (see displayObjectFrom); undefined when the value
// given names none.
template <bool WithStrokes>
Value getBounds(Vm& vm, Object* self, std::span<const Value> args)
{
    StageObject* clip = clipOf(self);
    if (!clip)
        return {};
    StageObject* space = nullptr;
    if (!args.empty() && !(space = displayObjectFrom(vm, clip, args[0])))
        return {};
    const auto box = clip->measuredBox(space, WithStrokes, vm.swfVersion());
    Object* out = vm.newObject();
    out->set(vm, "xMin", Value(box[0]));
    out->set(vm, "xMax", Value(box[1]));
    out->set(vm, "yMin", Value(box[2]));
    out->set(vm, "yMax", Value(box[3]));
    return Value(out);
}

core::MovieClip* drawnClip(Object* self);

// localToGlobal(point) and globalToLocal(point) move the point's x and y
// between the clip's pixels and the stage's, through every matrix from the
// clip up to the main timeline's own. The point changes in place and only
// when both are numbers: strings and other values are not converted. The
// player works in whole twips, so the point is taken to them on the way in
// and the answer comes back in them; the way back from the stage has its
// offset in them too (invertedOnWholeTwips).
enum class Direction { ToStage, FromStage };

template <Direction Way>
Value mapPoint(Vm& vm, Object* self, std::span<const Value> args)
{
    StageObject* clip = clipOf(self);
    Object* point = argument(args, 0).objectOrNull();
    core::DisplayObject* object = clip ? clip->displayObject() : nullptr;
    if (!object || !point)
        return {};
    const Value x = point->get(vm, "x");
    const Value y = point->get(vm, "y");
    if (!x.isNumber() || !y.isNumber())
        return {};
    const core::Affine toStageMap = toStage(*object);
    const core::Affine map = Way == Direction::ToStage ? toStageMap : invertedOnWholeTwips(toStageMap);
    const auto twips = [](double pixels) { return std::round(pixels * swf::Twips::perPixel); };
    const double inX = twips(x.asNumber());
    const double inY = twips(y.asNumber());
    point->set(vm, "x", Value(std::round(map.mapX(inX, inY)) / swf::Twips::perPixel));
    point->set(vm, "y", Value(std::round(map.mapY(inX, inY)) / swf::Twips::perPixel));
    return {};
}

// hitTest(x, y[, shapeFlag]) or hitTest(target). The point is in the
// main timeline's pixels. Without the shape flag it is taken to the stage,
// through the main timeline's own move, scale and rotation, and tested
// against the box round the clip as the stage shows it; with the flag,
// against what the clip draws there, hidden parts and the clipping layers
// inside it included. Two clips hit when
// their boxes on the stage overlap; the target is named as displayObjectFrom
// reads it.
Value hitTest(Vm& vm, Object* self, std::span<const Value> args)
{
    StageObject* clip = clipOf(self);
    if (!clip)
        return {};
    const auto box = clip->stageBounds();
    if (args.size() >= 2) {
        const double x = vm.toNumber(args[0]) * swf::Twips::perPixel;
        const double y = vm.toNumber(args[1]) * swf::Twips::perPixel;
        core::MovieClip* shapes = drawnClip(self);
        if (args.size() >= 3 && vm.toBoolean(args[2])) {
            // A mask a script gave the clip cuts what it covers; those of
            // the clips inside do not, nor does a clipping layer over it.
            if (!shapes)
                return Value(false);
            core::ShapeHitTest* tester = shapes->context().shapeHitTest();
            const core::DisplayObject* mask = shapes->mask();
            return Value(core::coversRootPoint(*shapes, x, y, tester, core::HiddenObjects::Count)
                         && (!mask || core::coversRootPoint(*mask, x, y, tester, core::HiddenObjects::Count)));
        }
        if (!box || !shapes)
            return Value(false);
        const core::MovieClip* root = shapes;
        while (root->parent())
            root = root->parent();
        const core::Affine rootToStage = core::affineOf(root->placement().matrix);
        const double stageX = rootToStage.mapX(x, y) / swf::Twips::perPixel;
        const double stageY = rootToStage.mapY(x, y) / swf::Twips::perPixel;
        return Value(stageX >= (*box)[0] && stageX <= (*box)[1] && stageY >= (*box)[2] && stageY <= (*box)[3]);
    }
    StageObject* other = displayObjectFrom(vm, clip, argument(args, 0));
    const auto otherBox = other && other->isOnStage() ? other->stageBounds() : std::nullopt;
    if (!box || !otherBox)
        return Value(false);
    return Value((*box)[0] <= (*otherBox)[1] && (*otherBox)[0] <= (*box)[1] && (*box)[2] <= (*otherBox)[3]
                 && (*otherBox)[2] <= (*box)[3]);
}

// setMask(mask): the clip shows only where `mask` covers it. The mask is a
// display object or, as a string, the path of one from the clip's parent
// (its siblings by name); anything else (null, undefined) takes the mask away.
Value setMask(Vm& vm, Object* self, std::span<const Value> args)
{
    StageObject* script = clipOf(self);
    core::MovieClip* clip = drawnClip(self);
    if (!script || !clip)
        return {};
    const Value& given = argument(args, 0);
    StageObject* mask = dynamic_cast<StageObject*>(given.objectOrNull());
    if (given.isString())
        if (StageObject* parent = script->parentObject())
            mask = clipAtPath(vm, parent, given.asString());
    clip->setMask(mask && mask->isOnStage() ? KeyboardFocus::displayObject(mask) : nullptr);
    return {};
}

// getSWFVersion(): the version of the movie whose timeline the clip plays;
// -1 for a clip a picture was loaded into.
Value getSwfVersion(Vm&, Object* self, std::span<const Value>)
{
    core::MovieClip* clip = clipOf(self) ? drawnClip(self) : nullptr;
    if (!clip)
        return {};
    return Value(clip->holdsLoadedPicture() ? -1 : int(clip->movie().header.version));
}

template <ByteCount count>
Value getBytes(Vm&, Object* self, std::span<const Value>)
{
    if (const auto loaded = loadedByteCount(self, count))
        return Value(*loaded);
    return clipOf(self) ? Value(1) : Value();
}

// --- The drawing API ---

core::MovieClip* drawnClip(Object* self)
{
    auto* object = dynamic_cast<ClipObject*>(self);
    return object ? object->clip() : nullptr;
}

// Twips for a script's pixels, kept where edges between any two points fit
// 32 bits; a NaN is 0.
swf::Twips twipsOf(Vm& vm, const Value& pixels)
{
    const double twips = vm.toNumber(pixels) * swf::Twips::perPixel;
    constexpr double limit = 1 << 30;
    return {std::isnan(twips) ? 0 : static_cast<std::int32_t>(std::clamp(std::round(twips), -limit, limit))};
}

swf::Point pointOf(Vm& vm, std::span<const Value> args, std::size_t first)
{
    return {twipsOf(vm, argument(args, first)), twipsOf(vm, argument(args, first + 1))};
}

// A colour from 0xRRGGBB and an alpha in percent (100 when not given). The
// percent becomes a level with its fraction cut off: 50 gives 127 of 255.
swf::Rgba colorOf(Vm& vm, const Value& rgb, const Value& alpha)
{
    const auto value = static_cast<std::uint32_t>(vm.toInt32(rgb));
    const double percent = alpha.isUndefined() ? 100 : vm.toNumber(alpha);
    const double opacity = std::isnan(percent) ? 0 : std::clamp(percent, 0.0, 100.0);
    return {static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(opacity * 255 / 100)};
}

template <typename Draw>
Value onDrawing(Object* self, Draw draw)
{
    if (core::MovieClip* clip = drawnClip(self))
        draw(clip->drawingForScript());
    return {};
}

// lineStyle(thickness, rgb, alpha): no thickness, no stroke. Thickness is
// in pixels, 0 (a hairline) to 255.
Value lineStyle(Vm& vm, Object* self, std::span<const Value> args)
{
    std::optional<swf::LineStyle> style;
    if (!argument(args, 0).isUndefined()) {
        const double pixels = vm.toNumber(args[0]);
        style.emplace();
        style->width = {static_cast<std::int32_t>(std::isnan(pixels) ? 0 : std::clamp(pixels, 0.0, 255.0) * 20)};
        style->fill = swf::SolidFill{colorOf(vm, argument(args, 1), argument(args, 2))};
    }
    return onDrawing(self, [&](core::Drawing& drawing) { drawing.setLineStyle(std::move(style)); });
}

// beginFill(rgb, alpha): without a colour it only ends the fill.
Value beginFill(Vm& vm, Object* self, std::span<const Value> args)
{
    const bool hasColor = !argument(args, 0).isUndefined();
    const swf::Rgba color = colorOf(vm, argument(args, 0), argument(args, 1));
    return onDrawing(self, [&](core::Drawing& drawing) {
        if (hasColor)
            drawing.beginFill(swf::SolidFill{color});
        else
            drawing.endFill();
    });
}

Value endFill(Vm&, Object* self, std::span<const Value>)
{
    return onDrawing(self, [](core::Drawing& drawing) { drawing.endFill(); });
}

Value moveTo(Vm& vm, Object* self, std::span<const Value> args)
{
    if (args.size() < 2)
        return {};
    const swf::Point to = pointOf(vm, args, 0);
    return onDrawing(self, [&](core::Drawing& drawing) { drawing.moveTo(to); });
}

Value lineTo(Vm& vm, Object* self, std::span<const Value> args)
{
    if (args.size() < 2)
        return {};
    const swf::Point to = pointOf(vm, args, 0);
    return onDrawing(self, [&](core::Drawing& drawing) { drawing.lineTo(to); });
}

Value curveTo(Vm& vm, Object* self, std::span<const Value> args)
{
    if (args.size() < 4)
        return {};
    const swf::Point control = pointOf(vm, args, 0);
    const swf::Point anchor = pointOf(vm, args, 2);
    return onDrawing(self, [&](core::Drawing& drawing) { drawing.curveTo(control, anchor); });
}

// The gradient's matrix as a script gives it: {matrixType: "box", x, y, w,
// h, r}, flash.geom.Matrix's {a, b, c, d, tx, ty}, or the 3x3 form {a, b,
// d, e, g, h}; pixels throughout, to the shape's twips.
swf::Matrix gradientMatrixOf(Vm& vm, Object* given)
{
    swf::Matrix matrix;
    if (!given)
        return matrix;
    const auto number = [&](std::string_view name) {
        const double value = vm.toNumber(given->get(vm, name));
        return std::isfinite(value) ? value : 0.0;
    };
    const auto twips = [](double pixels) {
        constexpr double limit = 1 << 30;
        return swf::Twips{static_cast<std::int32_t>(std::clamp(std::round(pixels * 20), -limit, limit))};
    };
    // The gradient square is 1638.4 pixels wide.
    constexpr double square = 32768.0 / swf::Twips::perPixel;
    if (vm.toString(given->get(vm, "matrixType")) == "box") {
        const double w = number("w"), h = number("h"), r = number("r");
        matrix.scaleX = std::cos(r) * w / square;
        matrix.rotateSkew0 = std::sin(r) * h / square;
        matrix.rotateSkew1 = -std::sin(r) * w / square;
        matrix.scaleY = std::cos(r) * h / square;
        matrix.translateX = twips(number("x") + w / 2);
        matrix.translateY = twips(number("y") + h / 2);
    } else if (given->has(vm, "tx")) {
        matrix.rotateSkew0 = number("b");
        matrix.rotateSkew1 = number("c");
        matrix.scaleY = number("d");
        matrix.scaleX = number("a");
        matrix.translateX = twips(number("tx"));
        matrix.translateY = twips(number("ty"));
    } else {
        // Scales here are in pixels per gradient pixel, the square 1638.4
        // wide as in the format.
        matrix.scaleX = number("a") / square;
        matrix.rotateSkew0 = number("b") / square;
        matrix.rotateSkew1 = number("d") / square;
        matrix.scaleY = number("e") / square;
        matrix.translateX = twips(number("g"));
        matrix.translateY = twips(number("h"));
    }
    return matrix;
}

// beginGradientFill(type, colors, alphas, ratios, matrix[, spreadMethod,
// interpolationMethod, focalPointRatio]).
// The gradient beginGradientFill and lineGradientStyle take. There is none
// (as the suite's pictures show) when the type is not "linear" or "radial"
// as written, a list or the matrix is missing, a colour lacks its alpha or
// its ratio (further alphas and ratios are not used), a ratio cut to a
// whole number falls outside 0..255 (not a number counts as 0), or more
// than eight arguments are given.
std::optional<swf::GradientFill> gradientFillOf(Vm& vm, std::span<const Value> args)
{
    constexpr std::size_t mostArguments = 8;
    const std::string type = vm.toString(argument(args, 0));
    Object* colors = argument(args, 1).objectOrNull();
    Object* alphas = argument(args, 2).objectOrNull();
    Object* ratios = argument(args, 3).objectOrNull();
    Object* matrix = argument(args, 4).objectOrNull();
    if ((type != "linear" && type != "radial") || !colors || !alphas || !ratios || !matrix ||
        args.size() > mostArguments)
        return std::nullopt;
    const auto lengthOf = [&](Object* array) { return std::max(vm.toInt32(array->get(vm, "length")), 0); };
    const int count = lengthOf(colors);
    if (lengthOf(alphas) < count || lengthOf(ratios) < count)
        return std::nullopt;
    swf::GradientFill fill;
    fill.kind = type == "linear" ? swf::GradientKind::Linear : swf::GradientKind::Radial;
    fill.matrix = gradientMatrixOf(vm, matrix);
    // The format holds 15 stops (SWF 8 one more); further ones are dropped.
    for (int i = 0; i < std::min(count, 15); ++i) {
        const std::string index = std::to_string(i);
        const double ratio = std::trunc(vm.toNumber(ratios->get(vm, index)));
        if (ratio < 0 || ratio > 255)
            return std::nullopt;
        swf::GradientRecord record;
        record.ratio = static_cast<std::uint8_t>(std::isnan(ratio) ? 0 : ratio);
        record.color = colorOf(vm, colors->get(vm, index), alphas->get(vm, index));
        fill.gradient.records.push_back(record);
    }
    const std::string spread = vm.toString(argument(args, 5));
    fill.gradient.spread = spread == "reflect"  ? swf::SpreadMode::Reflect
                           : spread == "repeat" ? swf::SpreadMode::Repeat
                                                : swf::SpreadMode::Pad;
    if (vm.toString(argument(args, 6)) == "linearRGB")
        fill.gradient.interpolation = swf::InterpolationMode::LinearRgb;
    // The focal point is kept as the format holds it, in 8.8 fixed point,
    // its fraction cut towards zero: 0.98 is 250/256.
    if (fill.kind == swf::GradientKind::Radial && args.size() > 7) {
        const double focal = vm.toNumber(args[7]);
        fill.kind = swf::GradientKind::Focal;
        fill.focalPoint = std::isnan(focal) ? 0 : std::trunc(std::clamp(focal, -1.0, 1.0) * 256) / 256;
    }
    return fill;
}

// A call whose type is null changes nothing: the fill begun before goes on
// (where undefined or any other wrong type ends it), as the suite's
// pictures show.
Value beginGradientFill(Vm& vm, Object* self, std::span<const Value> args)
{
    if (argument(args, 0).isNull())
        return {};
    std::optional<swf::GradientFill> fill = gradientFillOf(vm, args);
    if (!fill)
        return onDrawing(self, [](core::Drawing& drawing) { drawing.endFill(); });
    return onDrawing(self, [&](core::Drawing& drawing) { drawing.beginFill(std::move(*fill)); });
}

// beginBitmapFill(bitmap[, matrix, repeat, smoothing]): a fill of a
// BitmapData's pixels, a pixel to a pixel of the clip through the
// flash.geom.Matrix given ({a, b, c, d, tx, ty}); tiled unless repeat is
// false (then its edge pixels reach on), smoothed only when asked. Without
// a BitmapData that holds pixels there is no fill.
Value beginBitmapFill(Vm& vm, Object* self, std::span<const Value> args)
{
    BitmapDataObject* bitmap = bitmapDataOf(argument(args, 0));
    if (!bitmap || !bitmap->buffer())
        return onDrawing(self, [](core::Drawing& drawing) { drawing.endFill(); });
    constexpr double perPixel = swf::Twips::perPixel;
    swf::Matrix matrix;
    matrix.scaleX = matrix.scaleY = perPixel;
    if (Object* given = argument(args, 1).objectOrNull()) {
        const auto number = [&](std::string_view name) {
            const double value = vm.toNumber(given->get(vm, name));
            return std::isfinite(value) ? value : 0.0;
        };
        const auto twips = [](double pixels) {
            constexpr double limit = 1 << 30;
            return swf::Twips{static_cast<std::int32_t>(std::clamp(std::round(pixels * perPixel), -limit, limit))};
        };
        matrix.scaleX = number("a") * perPixel;
        matrix.rotateSkew0 = number("b") * perPixel;
        matrix.rotateSkew1 = number("c") * perPixel;
        matrix.scaleY = number("d") * perPixel;
        matrix.translateX = twips(number("tx"));
        matrix.translateY = twips(number("ty"));
    }
    const bool repeating = args.size() < 3 || vm.toBoolean(args[2]);
    const bool smoothed = args.size() > 3 && vm.toBoolean(args[3]);
    return onDrawing(self, [&](core::Drawing& drawing) {
        drawing.beginBitmapFill(bitmap->buffer(), matrix, repeating, smoothed);
    });
}

// lineGradientStyle(type, colors, alphas, ratios, matrix, ...): the stroke
// set by lineStyle draws with the gradient.
Value lineGradientStyle(Vm& vm, Object* self, std::span<const Value> args)
{
    std::optional<swf::GradientFill> fill = gradientFillOf(vm, args);
    if (!fill)
        return {};
    return onDrawing(self, [&](core::Drawing& drawing) { drawing.setLineFill(std::move(*fill)); });
}

Value clear(Vm&, Object* self, std::span<const Value>)
{
    return onDrawing(self, [](core::Drawing& drawing) { drawing.clear(); });
}

} // namespace

void installMovieClipClass(Vm& vm)
{
    Object* prototype = vm.newObject();
    vm.prototypes().movieClip = prototype;
    vm.defineClass("MovieClip", prototype, &movieClipConstruct);
    // What a clip acting as a button reads until a script sets its own, as
    // Button.prototype holds them for buttons.
    prototype->defineValue("enabled", Value(true), PropertyFlag::DontEnum);
    prototype->defineValue("useHandCursor", Value(true), PropertyFlag::DontEnum);
    vm.defineMethod(prototype, "gotoAndPlay", &gotoFrame<true>);
    vm.defineMethod(prototype, "gotoAndStop", &gotoFrame<false>);
    vm.defineMethod(prototype, "play", &play);
    vm.defineMethod(prototype, "attachAudio", &attachAudio);
    vm.defineMethod(prototype, "stop", &stop);
    vm.defineMethod(prototype, "nextFrame", &nextFrame);
    vm.defineMethod(prototype, "prevFrame", &prevFrame);
    vm.defineMethod(prototype, "getDepth", &getDepth);
    vm.defineMethod(prototype, "attachMovie", &attachMovie);
    vm.defineMethod(prototype, "createEmptyMovieClip", &createEmptyMovieClip);
    vm.defineMethod(prototype, "duplicateMovieClip", &duplicateMovieClip);
    vm.defineMethod(prototype, "removeMovieClip", &removeMovieClip);
    vm.defineMethod(prototype, "swapDepths", &swapDepths);
    vm.defineMethod(prototype, "getNextHighestDepth", &getNextHighestDepth);
    vm.defineMethod(prototype, "getInstanceAtDepth", &getInstanceAtDepth);
    vm.defineMethod(prototype, "startDrag", &startDrag);
    vm.defineMethod(prototype, "stopDrag", &stopDrag);
    vm.defineMethod(prototype, "getBounds", &getBounds<true>);
    vm.defineMethod(prototype, "getRect", &getBounds<false>, PropertyFlag::Hidden | PropertyFlag::Version8);
    vm.defineMethod(prototype, "lineStyle", &lineStyle);
    vm.defineMethod(prototype, "beginFill", &beginFill);
    vm.defineMethod(prototype, "beginGradientFill", &beginGradientFill);
    vm.defineMethod(prototype, "beginBitmapFill", &beginBitmapFill);
    vm.defineMethod(prototype, "lineGradientStyle", &lineGradientStyle);
    vm.defineMethod(prototype, "endFill", &endFill);
    vm.defineMethod(prototype, "moveTo", &moveTo);
    vm.defineMethod(prototype, "lineTo", &lineTo);
    vm.defineMethod(prototype, "curveTo", &curveTo);
    vm.defineMethod(prototype, "clear", &clear);
    vm.defineMethod(prototype, "hitTest", &hitTest);
    vm.defineMethod(prototype, "localToGlobal", &mapPoint<Direction::ToStage>);
    vm.defineMethod(prototype, "globalToLocal", &mapPoint<Direction::FromStage>);
    vm.defineMethod(prototype, "setMask", &setMask);
    vm.defineMethod(prototype, "getBytesLoaded", &getBytes<ByteCount::Come>);
    vm.defineMethod(prototype, "getSWFVersion", &getSwfVersion, PropertyFlag::Hidden | PropertyFlag::Version7);
    vm.defineMethod(prototype, "getBytesTotal", &getBytes<ByteCount::Total>);
}

} // namespace vdn::avm1
