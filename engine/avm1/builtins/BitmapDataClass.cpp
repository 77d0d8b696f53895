// flash.display.BitmapData: pixels scripts draw and read.
//
// Flash Player's methods answer a call they cannot make with a negative
// number instead of throwing: -1 for too few arguments or a disposed
// bitmap, and -2, -3, -4 for the first, second and third argument that is
// not what the method takes (a bitmap, a disposed source, a rectangle, a
// point). Scripts see those numbers, so these methods give them too.
#include "engine/avm1/BitmapDataObject.h"
#include "engine/avm1/Builtins.h"
#include "engine/avm1/ClipObject.h"
#include "engine/avm1/FilterObject.h"
#include "engine/avm1/FlashPackage.h"
#include "engine/avm1/FunctionObject.h"
#include "engine/avm1/GeometryValues.h"
#include "engine/avm1/Vm.h"
#include "engine/core/BitmapObject.h"
#include "engine/core/BitmapOperations.h"
#include "engine/core/BitmapPainter.h"
#include "engine/core/MovieClip.h"
#include "engine/core/PerlinNoise.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace vdn::avm1 {

namespace {

using core::BitmapBuffer;
using core::PixelPoint;
using core::PixelRect;

constexpr int Refused = -1;

Object* allocateBitmapData(Vm& vm, Object* prototype)
{
    return vm.heap().make<BitmapDataObject>(prototype);
}

BitmapBuffer* bufferOf(Object* self)
{
    auto* bitmap = nativeAs<BitmapDataObject>(self);
    return bitmap ? bitmap->buffer().get() : nullptr;
}

std::uint32_t colorArgument(Vm& vm, std::span<const Value> args, std::size_t index)
{
    return static_cast<std::uint32_t>(vm.toInt32(argument(args, index)));
}

std::int32_t intArgument(Vm& vm, std::span<const Value> args, std::size_t index)
{
    return vm.toInt32(argument(args, index));
}

bool hasAll(Vm& vm, Object* object, std::initializer_list<std::string_view> names)
{
    if (!object)
        return false;
    for (std::string_view name : names) {
        if (!object->has(vm, name))
            return false;
    }
    return true;
}

// Any object with the four fields is a rectangle, as in Flash Player.
std::optional<PixelRect> rectangleArgument(Vm& vm, const Value& value)
{
    Object* object = value.objectOrNull();
    if (!hasAll(vm, object, {"x", "y", "width", "height"}))
        return std::nullopt;
    const RectangleValue r = rectangleOf(vm, *object);
    return PixelRect{toInt32(r.x), toInt32(r.y), toInt32(r.width), toInt32(r.height)};
}

std::optional<PixelPoint> pointArgument(Vm& vm, const Value& value)
{
    Object* object = value.objectOrNull();
    if (!hasAll(vm, object, {"x", "y"}))
        return std::nullopt;
    const PointValue p = pointOf(vm, *object);
    return PixelPoint{toInt32(p.x), toInt32(p.y)};
}

// A source bitmap argument: the error number when it is none or disposed.
struct Source {
    BitmapBuffer* buffer = nullptr;
    int error = 0;
};

Source sourceArgument(const Value& value, int notBitmap, int disposed)
{
    BitmapDataObject* object = bitmapDataOf(value);
    if (!object)
        return {nullptr, notBitmap};
    if (!object->buffer())
        return {nullptr, disposed};
    return {object->buffer().get(), 0};
}

// The shape most methods share: (source, sourceRect, destPoint, ...). A
// missing destination point is the corner.
struct CopyArguments {
    BitmapBuffer* source = nullptr;
    PixelRect rect;
    PixelPoint destination;
    int error = 0;
};

CopyArguments copyArguments(Vm& vm, std::span<const Value> args)
{
    CopyArguments out;
    const Source source = sourceArgument(argument(args, 0), -2, -3);
    if (source.error)
        return {nullptr, {}, {}, source.error};
    out.source = source.buffer;
    const std::optional<PixelRect> rect = rectangleArgument(vm, argument(args, 1));
    if (!rect)
        return {nullptr, {}, {}, -4};
    out.rect = *rect;
    out.destination = pointArgument(vm, argument(args, 2)).value_or(PixelPoint{});
    return out;
}

Value bitmapDataConstruct(Vm& vm, Object* self, std::span<const Value> args)
{
    auto* bitmap = nativeAs<BitmapDataObject>(self);
    if (!bitmap || args.size() < 2)
        return Value::null();
    const double width = std::trunc(vm.toNumber(args[0]));
    const double height = std::trunc(vm.toNumber(args[1]));
    const bool transparent = args.size() < 3 || vm.toBoolean(args[2]);
    const std::uint32_t fill = args.size() < 4 ? 0xFFFFFFFFu : colorArgument(vm, args, 3);
    std::optional<BitmapBuffer> buffer = BitmapBuffer::make(vm.swfVersion(), width, height, transparent, fill);
    if (!buffer)
        return Value::null();
    bitmap->setBuffer(std::make_shared<BitmapBuffer>(std::move(*buffer)));
    return Value(self);
}

Value width(Vm&, Object* self, std::span<const Value>)
{
    BitmapBuffer* buffer = bufferOf(self);
    return Value(buffer ? buffer->width() : Refused);
}

Value height(Vm&, Object* self, std::span<const Value>)
{
    BitmapBuffer* buffer = bufferOf(self);
    return Value(buffer ? buffer->height() : Refused);
}

Value transparent(Vm&, Object* self, std::span<const Value>)
{
    BitmapBuffer* buffer = bufferOf(self);
    return buffer ? Value(buffer->transparent()) : Value(Refused);
}

Value rectangle(Vm& vm, Object* self, std::span<const Value>)
{
    BitmapBuffer* buffer = bufferOf(self);
    if (!buffer)
        return Value(Refused);
    return newRectangle(vm, {0, 0, double(buffer->width()), double(buffer->height())});
}

// Runs a method's body only on a live bitmap given enough arguments.
template <std::size_t MinimumArguments, typename Body>
Value withBuffer(Object* self, std::span<const Value> args, Body body)
{
    BitmapBuffer* buffer = bufferOf(self);
    if (!buffer || args.size() < MinimumArguments)
        return Value(Refused);
    return body(*buffer);
}

template <bool WithAlpha>
Value getPixel(Vm& vm, Object* self, std::span<const Value> args)
{
    return withBuffer<2>(self, args, [&](BitmapBuffer& buffer) {
        const std::int32_t x = intArgument(vm, args, 0);
        const std::int32_t y = intArgument(vm, args, 1);
        if (!buffer.contains(x, y))
            return Value(0);
        const std::uint32_t color = buffer.straightAt(x, y);
        return Value(WithAlpha ? double(static_cast<std::int32_t>(color)) : double(color & 0xFFFFFF));
    });
}

template <bool WithAlpha>
Value setPixel(Vm& vm, Object* self, std::span<const Value> args)
{
    return withBuffer<3>(self, args, [&](BitmapBuffer& buffer) {
        const std::int32_t x = intArgument(vm, args, 0);
        const std::int32_t y = intArgument(vm, args, 1);
        if (buffer.contains(x, y)) {
            std::uint32_t color = colorArgument(vm, args, 2);
            if (!WithAlpha)
                color = (buffer.straightAt(x, y) & 0xFF000000u) | (color & 0xFFFFFF);
            buffer.setStraight(x, y, color);
            buffer.markChanged();
        }
        return Value(0);
    });
}

// Unlike the other methods, fillRect answers a disposed bitmap with
// nothing.
Value fillRect(Vm& vm, Object* self, std::span<const Value> args)
{
    if (!bufferOf(self))
        return {};
    return withBuffer<2>(self, args, [&](BitmapBuffer& buffer) {
        const std::optional<PixelRect> rect = rectangleArgument(vm, args[0]);
        if (!rect)
            return Value(-2);
        core::fillRect(buffer, *rect, colorArgument(vm, args, 1));
        return Value(0);
    });
}

Value floodFill(Vm& vm, Object* self, std::span<const Value> args)
{
    return withBuffer<3>(self, args, [&](BitmapBuffer& buffer) {
        const bool changed = core::floodFill(buffer, {intArgument(vm, args, 0), intArgument(vm, args, 1)},
                                             colorArgument(vm, args, 2));
        return Value(changed ? 1 : 0);
    });
}

Value scroll(Vm& vm, Object* self, std::span<const Value> args)
{
    return withBuffer<2>(self, args, [&](BitmapBuffer& buffer) {
        core::scroll(buffer, intArgument(vm, args, 0), intArgument(vm, args, 1));
        return Value(0);
    });
}

Value colorTransform(Vm& vm, Object* self, std::span<const Value> args)
{
    return withBuffer<2>(self, args, [&](BitmapBuffer& buffer) {
        const std::optional<PixelRect> rect = rectangleArgument(vm, args[0]);
        if (!rect)
            return Value(-2);
        ColorTransformObject* transform = colorTransformOf(args[1]);
        if (!transform)
            return Value(-3);
        core::applyColorTransform(buffer, *rect, transform->fields);
        return Value(Refused);
    });
}

Value copyPixels(Vm& vm, Object* self, std::span<const Value> args)
{
    return withBuffer<3>(self, args, [&](BitmapBuffer& buffer) {
        const CopyArguments copy = copyArguments(vm, args);
        if (copy.error)
            return Value(copy.error);
        std::optional<core::AlphaSource> alpha;
        if (BitmapDataObject* alphaBitmap = bitmapDataOf(argument(args, 3)); alphaBitmap && alphaBitmap->buffer())
            alpha = core::AlphaSource{alphaBitmap->buffer().get(),
                                      pointArgument(vm, argument(args, 4)).value_or(PixelPoint{})};
        core::copyPixels(buffer, *copy.source, copy.rect, copy.destination, alpha, vm.toBoolean(argument(args, 5)));
        return Value(Refused);
    });
}

Value copyChannel(Vm& vm, Object* self, std::span<const Value> args)
{
    return withBuffer<5>(self, args, [&](BitmapBuffer& buffer) {
        const CopyArguments copy = copyArguments(vm, args);
        if (copy.error)
            return Value(copy.error);
        core::copyChannel(buffer, *copy.source, copy.rect, copy.destination, intArgument(vm, args, 3),
                          intArgument(vm, args, 4));
        return Value(Refused);
    });
}

// An operation Flash Player does not know tests "<".
core::ThresholdTest thresholdTest(std::string_view operation)
{
    using core::ThresholdTest;
    if (operation == "<=")
        return ThresholdTest::LessOrEqual;
    if (operation == ">")
        return ThresholdTest::Greater;
    if (operation == ">=")
        return ThresholdTest::GreaterOrEqual;
    if (operation == "==")
        return ThresholdTest::Equal;
    if (operation == "!=")
        return ThresholdTest::NotEqual;
    return ThresholdTest::Less;
}

Value threshold(Vm& vm, Object* self, std::span<const Value> args)
{
    return withBuffer<5>(self, args, [&](BitmapBuffer& buffer) {
        const CopyArguments copy = copyArguments(vm, args);
        if (copy.error)
            return Value(copy.error);
        const core::ThresholdTest test = thresholdTest(vm.toString(args[3]));
        const std::uint32_t mask = args.size() > 6 ? colorArgument(vm, args, 6) : 0xFFFFFFFFu;
        return Value(core::threshold(buffer, *copy.source, copy.rect, copy.destination, test,
                                     colorArgument(vm, args, 4), colorArgument(vm, args, 5), mask,
                                     vm.toBoolean(argument(args, 7))));
    });
}

Value merge(Vm& vm, Object* self, std::span<const Value> args)
{
    return withBuffer<7>(self, args, [&](BitmapBuffer& buffer) {
        const CopyArguments copy = copyArguments(vm, args);
        if (copy.error)
            return Value(copy.error);
        std::array<std::uint32_t, 4> multipliers{};
        for (std::size_t i = 0; i < multipliers.size(); ++i)
            multipliers[i] = colorArgument(vm, args, 3 + i);
        core::merge(buffer, *copy.source, copy.rect, copy.destination, multipliers);
        return Value(Refused);
    });
}

std::optional<std::array<std::uint32_t, 256>> paletteTable(Vm& vm, const Value& value)
{
    Object* array = value.objectOrNull();
    if (!array)
        return std::nullopt;
    std::array<std::uint32_t, 256> table{};
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<std::uint32_t>(vm.toInt32(array->get(vm, std::to_string(i))));
    return table;
}

Value paletteMap(Vm& vm, Object* self, std::span<const Value> args)
{
    return withBuffer<3>(self, args, [&](BitmapBuffer& buffer) {
        const CopyArguments copy = copyArguments(vm, args);
        if (copy.error)
            return Value(copy.error);
        const core::PaletteTables tables{paletteTable(vm, argument(args, 3)), paletteTable(vm, argument(args, 4)),
                                         paletteTable(vm, argument(args, 5)), paletteTable(vm, argument(args, 6))};
        core::paletteMap(buffer, *copy.source, copy.rect, copy.destination, tables);
        return Value(Refused);
    });
}

Value getColorBoundsRect(Vm& vm, Object* self, std::span<const Value> args)
{
    return withBuffer<2>(self, args, [&](BitmapBuffer& buffer) {
        const bool findColor = args.size() < 3 || vm.toBoolean(args[2]);
        const PixelRect bounds =
            core::colorBounds(buffer, colorArgument(vm, args, 0), colorArgument(vm, args, 1), findColor);
        return newRectangle(vm, {double(bounds.x), double(bounds.y), double(bounds.width), double(bounds.height)});
    });
}

Value newBitmapData(Vm& vm, BitmapBuffer buffer)
{
    return newBitmapData(vm, std::make_shared<BitmapBuffer>(std::move(buffer)));
}

// compare(other): 0 when alike, -3 or -4 when the widths or the heights
// differ, otherwise the difference as a new bitmap.
Value compare(Vm& vm, Object* self, std::span<const Value> args)
{
    return withBuffer<1>(self, args, [&](BitmapBuffer& buffer) {
        const Source other = sourceArgument(args[0], -2, -2);
        if (other.error)
            return Value(other.error);
        if (other.buffer->width() != buffer.width())
            return Value(-3);
        if (other.buffer->height() != buffer.height())
            return Value(-4);
        std::optional<BitmapBuffer> difference = core::compare(buffer, *other.buffer);
        return difference ? newBitmapData(vm, std::move(*difference)) : Value(0);
    });
}

Value clone(Vm& vm, Object* self, std::span<const Value> args)
{
    return withBuffer<0>(self, args, [&](BitmapBuffer& buffer) { return newBitmapData(vm, buffer); });
}

Value dispose(Vm&, Object* self, std::span<const Value>)
{
    auto* bitmap = nativeAs<BitmapDataObject>(self);
    if (!bitmap || !bitmap->buffer())
        return Value(Refused);
    bitmap->buffer()->markChanged();
    bitmap->setBuffer(nullptr);
    return {};
}

std::uint32_t channelArgument(Vm& vm, std::span<const Value> args, std::size_t index, std::uint32_t fallback)
{
    return index < args.size() ? static_cast<std::uint32_t>(std::clamp(vm.toInt32(args[index]), 0, 255)) : fallback;
}

// noise(randomSeed[, low, high, channelOptions, grayScale]).
Value noise(Vm& vm, Object* self, std::span<const Value> args)
{
    return withBuffer<1>(self, args, [&](BitmapBuffer& buffer) {
        const int channels = args.size() > 3 ? vm.toInt32(args[3]) : 7;
        core::noise(buffer, vm.toInt32(args[0]), channelArgument(vm, args, 1, 0), channelArgument(vm, args, 2, 255),
                    channels, vm.toBoolean(argument(args, 4)));
        return Value(0);
    });
}

// hitTest(firstPoint, firstAlphaThreshold, secondObject[, secondPoint,
// secondAlphaThreshold]): this bitmap sits at firstPoint; the second
// object is a point, a rectangle or another bitmap at secondPoint. A
// clear pixel never hits, whatever the threshold.
bool opaqueEnough(const BitmapBuffer& buffer, std::int64_t x, std::int64_t y, std::uint32_t threshold)
{
    if (x < 0 || y < 0 || x >= buffer.width() || y >= buffer.height())
        return false;
    const std::uint32_t alpha = buffer.premultipliedAt(std::int32_t(x), std::int32_t(y)) >> 24;
    return alpha > 0 && alpha >= threshold;
}

Value hitTest(Vm& vm, Object* self, std::span<const Value> args)
{
    return withBuffer<3>(self, args, [&](BitmapBuffer& buffer) {
        const std::optional<PixelPoint> first = pointArgument(vm, args[0]);
        if (!first)
            return Value(-2);
        const std::uint32_t threshold = channelArgument(vm, args, 1, 0);
        if (BitmapDataObject* other = bitmapDataOf(args[2])) {
            if (!other->buffer())
                return Value(-3);
            std::optional<PixelPoint> second = PixelPoint{};
            if (args.size() > 3)
                second = pointArgument(vm, args[3]);
            if (!second)
                return Value(-4);
            const std::uint32_t secondThreshold = channelArgument(vm, args, 4, 1);
            const BitmapBuffer& otherBuffer = *other->buffer();
            const PixelRect overlap = PixelRect{first->x, first->y, buffer.width(), buffer.height()}.intersected(
                {second->x, second->y, otherBuffer.width(), otherBuffer.height()});
            for (std::int32_t y = overlap.y; y < overlap.y + overlap.height; ++y) {
                for (std::int32_t x = overlap.x; x < overlap.x + overlap.width; ++x) {
                    if (opaqueEnough(buffer, std::int64_t(x) - first->x, std::int64_t(y) - first->y, threshold) &&
                        opaqueEnough(otherBuffer, std::int64_t(x) - second->x, std::int64_t(y) - second->y,
                                     secondThreshold))
                        return Value(true);
                }
            }
            return Value(false);
        }
        if (std::optional<PixelRect> rect = rectangleArgument(vm, args[2])) {
            const PixelRect area = PixelRect{rect->x - first->x, rect->y - first->y, rect->width, rect->height}
                                       .intersected(buffer.rect());
            for (std::int32_t y = area.y; y < area.y + area.height; ++y) {
                for (std::int32_t x = area.x; x < area.x + area.width; ++x) {
                    if (opaqueEnough(buffer, x, y, threshold))
                        return Value(true);
                }
            }
            return Value(false);
        }
        const std::optional<PixelPoint> point = pointArgument(vm, args[2]);
        if (!point)
            return Value(-3);
        return Value(opaqueEnough(buffer, std::int64_t(point->x) - first->x, std::int64_t(point->y) - first->y,
                                  threshold));
    });
}

// pixelDissolve(source, sourceRect, destPoint[, randomSeed, numPixels,
// fillColor]): the new seed. Flash Player's own pixel order is not known
// here; this one visits every pixel once before any again, as its does.
Value pixelDissolve(Vm& vm, Object* self, std::span<const Value> args)
{
    return withBuffer<3>(self, args, [&](BitmapBuffer& buffer) {
        BitmapDataObject* source = bitmapDataOf(args[0]);
        if (!source || !source->buffer())
            return Value(Refused);
        const std::optional<PixelRect> rect = rectangleArgument(vm, args[1]);
        if (!rect)
            return Value(-4);
        // Without a count nothing dissolves, though a count of 0 takes one.
        if (args.size() < 5)
            return Value(intArgument(vm, args, 3));
        const PixelPoint destination = pointArgument(vm, args[2]).value_or(PixelPoint{});
        return Value(core::pixelDissolve(buffer, *source->buffer(), *rect, destination, intArgument(vm, args, 3),
                                         intArgument(vm, args, 4), colorArgument(vm, args, 5)));
    });
}

// perlinNoise(baseX, baseY, numOctaves, randomSeed, stitch, fractalNoise[,
// channelOptions, grayScale, offsets]): offsets is an array of points, one
// for each octave; what is not a point there shifts nothing.
std::vector<core::PerlinNoiseOptions::Offset> octaveOffsets(Vm& vm, const Value& value)
{
    std::vector<core::PerlinNoiseOptions::Offset> offsets;
    Object* array = value.objectOrNull();
    if (!array)
        return offsets;
    const std::int32_t length = std::clamp(vm.toInt32(array->get(vm, "length")), 0, core::MostPerlinOctaves);
    const auto finite = [](double v) { return std::isfinite(v) ? v : 0.0; };
    for (std::int32_t i = 0; i < length; ++i) {
        Object* point = array->get(vm, std::to_string(i)).objectOrNull();
        if (!hasAll(vm, point, {"x", "y"})) {
            offsets.emplace_back();
            continue;
        }
        const PointValue p = pointOf(vm, *point);
        offsets.push_back({finite(p.x), finite(p.y)});
    }
    return offsets;
}

Value perlinNoise(Vm& vm, Object* self, std::span<const Value> args)
{
    return withBuffer<6>(self, args, [&](BitmapBuffer& buffer) {
        core::PerlinNoiseOptions options;
        options.baseX = vm.toNumber(args[0]);
        options.baseY = vm.toNumber(args[1]);
        options.octaves = vm.toInt32(args[2]);
        options.seed = vm.toInt32(args[3]);
        options.stitch = vm.toBoolean(args[4]);
        options.fractal = vm.toBoolean(args[5]);
        options.channels = args.size() > 6 ? vm.toInt32(args[6]) : 7;
        options.grayScale = vm.toBoolean(argument(args, 7));
        options.offsets = octaveOffsets(vm, argument(args, 8));
        core::perlinNoise(buffer, options, [&vm] { vm.checkTimeLimit(); });
        return Value();
    });
}

// The renderer's help, which the player gives; without it the pixels stay.
core::BitmapPainter* painterOf(Vm& vm, std::string_view what)
{
    core::BitmapPainter* painter = vm.host().bitmapPainter();
    if (!painter)
        vm.reportUnimplemented(what);
    return painter;
}

swf::ColorTransform colorTransformRecord(const ColorTransformObject::Fields& f)
{
    const auto multiplier = [](double value) {
        return static_cast<std::int16_t>(std::isnan(value) ? 0 : std::clamp(value * 256, -32768.0, 32767.0));
    };
    const auto offset = [](double value) {
        return static_cast<std::int16_t>(std::isnan(value) ? 0 : std::clamp(value, -32768.0, 32767.0));
    };
    return {multiplier(f[0]), multiplier(f[1]), multiplier(f[2]), multiplier(f[3]),
            offset(f[4]),     offset(f[5]),     offset(f[6]),     offset(f[7])};
}

// draw(source[, matrix, colorTransform, blendMode, clipRect, smoothing]):
// a clip's content or another bitmap's pixels over these.
Value draw(Vm& vm, Object* self, std::span<const Value> args)
{
    return withBuffer<1>(self, args, [&](BitmapBuffer& buffer) {
        core::BitmapPainter::DrawOptions options;
        if (Object* matrix = argument(args, 1).objectOrNull()) {
            const MatrixValue m = matrixOf(vm, *matrix);
            options.matrix = {m.a, m.b, m.c, m.d, m.tx, m.ty};
        }
        if (ColorTransformObject* color = colorTransformOf(argument(args, 2)))
            options.color = colorTransformRecord(color->fields);
        options.clip = rectangleArgument(vm, argument(args, 4));
        options.smoothing = vm.toBoolean(argument(args, 5));
        auto* clip = dynamic_cast<ClipObject*>(argument(args, 0).objectOrNull());
        BitmapDataObject* pixels = bitmapDataOf(argument(args, 0));
        const bool fromClip = clip && clip->clip();
        if (!fromClip && (!pixels || !pixels->buffer()))
            return Value();
        core::BitmapPainter* painter = painterOf(vm, "BitmapData.draw");
        if (!painter)
            return Value();
        if (fromClip)
            painter->drawClip(buffer, *clip->clip(), options);
        else
            painter->drawPixels(buffer, *pixels->buffer(), options);
        return Value();
    });
}

// applyFilter(source, sourceRect, destPoint, filter).
Value applyFilter(Vm& vm, Object* self, std::span<const Value> args)
{
    return withBuffer<4>(self, args, [&](BitmapBuffer& buffer) {
        const CopyArguments copy = copyArguments(vm, args);
        if (copy.error)
            return Value(copy.error);
        const std::optional<core::Filter> filter = filterOf(args[3]);
        if (!filter)
            return Value(-5);
        if (core::BitmapPainter* painter = painterOf(vm, "BitmapData.applyFilter"))
            painter->applyFilter(buffer, *copy.source, copy.rect, copy.destination, *filter);
        return Value(0);
    });
}

// BitmapData.loadBitmap(linkage): a new BitmapData of an exported bitmap.
Value loadBitmap(Vm& vm, Object*, std::span<const Value> args)
{
    if (args.empty())
        return {};
    core::BitmapPainter* painter = painterOf(vm, "BitmapData.loadBitmap");
    std::optional<BitmapBuffer> pixels = painter ? painter->exportedBitmap(vm.toString(args[0])) : std::nullopt;
    return pixels ? newBitmapData(vm, std::move(*pixels)) : Value();
}

Value generateFilterRect(Vm& vm, Object* self, std::span<const Value> args)
{
    return withBuffer<2>(self, args, [&](BitmapBuffer&) {
        std::optional<PixelRect> rect = rectangleArgument(vm, args[0]);
        if (!rect)
            return Value(-2);
        const std::optional<core::Filter> filter = filterOf(args[1]);
        if (!filter)
            return Value(-3);
        if (core::BitmapPainter* painter = painterOf(vm, "BitmapData.generateFilterRect"))
            rect = painter->filterRect(*rect, *filter);
        return newRectangle(vm, {double(rect->x), double(rect->y), double(rect->width), double(rect->height)});
    });
}

// MovieClip.attachBitmap(bitmap, depth[, pixelSnapping, smoothing]): the
// pixels shown in the clip at a script depth, in place of what is there.
Value attachBitmap(Vm& vm, Object* self, std::span<const Value> args)
{
    auto* clipObject = dynamic_cast<ClipObject*>(self);
    core::MovieClip* clip = clipObject ? clipObject->clip() : nullptr;
    BitmapDataObject* bitmap = bitmapDataOf(argument(args, 0));
    if (!clip || !bitmap || !bitmap->buffer() || args.size() < 2)
        return {};
    const double depth = vm.toNumber(args[1]);
    // The depths scripts may use, as for attachMovie.
    if (!(depth >= -ScriptDepthOffset && depth <= 2130690044))
        return {};
    const std::string snapping = args.size() > 2 ? vm.toString(args[2]) : "auto";
    const auto mode = snapping == "always" ? core::BitmapObject::Snapping::Always
                      : snapping == "never" ? core::BitmapObject::Snapping::Never
                                            : core::BitmapObject::Snapping::Auto;
    const auto timelineDepth = static_cast<std::int32_t>(depth) + ScriptDepthOffset;
    clip->placeObjectByScript(std::make_unique<core::BitmapObject>(bitmap->buffer(), mode,
                                                                   vm.toBoolean(argument(args, 3)), timelineDepth,
                                                                   core::Placement{}, clip));
    return {};
}

} // namespace

Value newBitmapData(Vm& vm, std::shared_ptr<BitmapBuffer> buffer)
{
    FunctionObject* constructor = asFunction(Value(packageClass(vm, "flash.display.BitmapData")));
    Object* prototype = constructor ? constructor->get(vm, "prototype").objectOrNull() : nullptr;
    auto* bitmap = static_cast<BitmapDataObject*>(allocateBitmapData(vm, prototype));
    bitmap->setBuffer(std::move(buffer));
    return Value(bitmap);
}

void installBitmapDataClass(Vm& vm)
{
    Object* prototype = vm.newObject();
    FunctionObject* constructor =
        vm.defineClass("", prototype, &bitmapDataConstruct, &bitmapDataConstruct, &allocateBitmapData);
    definePackageClass(vm, "flash.display", "BitmapData", constructor);
    for (const auto& [name, get] : {std::pair{"width", &width}, std::pair{"height", &height},
                                    std::pair{"transparent", &transparent}, std::pair{"rectangle", &rectangle}})
        prototype->defineAccessor(name, vm.newNative(get), nullptr);
    vm.defineMethod(prototype, "getPixel", &getPixel<false>);
    vm.defineMethod(prototype, "getPixel32", &getPixel<true>);
    vm.defineMethod(prototype, "setPixel", &setPixel<false>);
    vm.defineMethod(prototype, "setPixel32", &setPixel<true>);
    vm.defineMethod(prototype, "fillRect", &fillRect);
    vm.defineMethod(prototype, "floodFill", &floodFill);
    vm.defineMethod(prototype, "scroll", &scroll);
    vm.defineMethod(prototype, "colorTransform", &colorTransform);
    vm.defineMethod(prototype, "copyPixels", &copyPixels);
    vm.defineMethod(prototype, "copyChannel", &copyChannel);
    vm.defineMethod(prototype, "threshold", &threshold);
    vm.defineMethod(prototype, "merge", &merge);
    vm.defineMethod(prototype, "paletteMap", &paletteMap);
    vm.defineMethod(prototype, "getColorBoundsRect", &getColorBoundsRect);
    vm.defineMethod(prototype, "compare", &compare);
    vm.defineMethod(prototype, "clone", &clone);
    vm.defineMethod(prototype, "dispose", &dispose);
    vm.defineMethod(prototype, "noise", &noise);
    vm.defineMethod(prototype, "draw", &draw);
    vm.defineMethod(prototype, "pixelDissolve", &pixelDissolve);
    vm.defineMethod(prototype, "perlinNoise", &perlinNoise);
    vm.defineMethod(prototype, "hitTest", &hitTest);
    vm.defineMethod(prototype, "applyFilter", &applyFilter);
    vm.defineMethod(prototype, "generateFilterRect", &generateFilterRect);
    vm.defineMethod(constructor, "loadBitmap", &loadBitmap);
    vm.defineMethod(vm.prototypes().movieClip, "attachBitmap", &attachBitmap);
}

} // namespace vdn::avm1
