// flash.filters: the bitmap filters scripts put on clips.
//
// Each property converts and limits what it is given as Flash Player does
// (blur and strength 0 to 255, quality 0 to 15, alpha kept as a byte,
// colours as 24 bits, angles in degrees modulo 360), so a script reads back
// what the player would show it. The prototypes' properties enumerate in
// Flash Player's order, which scripts that list them see.
#include "engine/avm1/ArrayObject.h"
#include "engine/avm1/BitmapDataObject.h"
#include "engine/avm1/Builtins.h"
#include "engine/avm1/ClipObject.h"
#include "engine/avm1/FilterObject.h"
#include "engine/avm1/FlashPackage.h"
#include "engine/avm1/FunctionObject.h"
#include "engine/avm1/GeometryValues.h"
#include "engine/avm1/Vm.h"
#include "engine/core/MovieClip.h"
#include "engine/core/MovieContext.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace vdn::avm1 {

namespace {

constexpr std::string_view Package = "flash.filters";
// 45 degrees as Flash Player keeps it, which reads back as 44.9999999772279.
constexpr double DefaultAngle = 0.785398163;

template <typename F>
F* recordOf(Object* self)
{
    auto* object = nativeAs<FilterObject>(self);
    return object ? std::get_if<F>(&object->filter) : nullptr;
}

double clampNumber(double value, double low, double high)
{
    if (std::isnan(value))
        return low;
    return std::clamp(value, low, high);
}

std::uint8_t alphaByte(double alpha)
{
    if (std::isnan(alpha) || alpha >= 1)
        return 255;
    return alpha <= 0 ? 0 : static_cast<std::uint8_t>(alpha * 255);
}

std::int32_t colorOf(const swf::Rgba& color)
{
    return (color.red << 16) | (color.green << 8) | color.blue;
}

void setColor(Vm& vm, swf::Rgba& color, const Value& value)
{
    const std::int32_t rgb = vm.toInt32(value);
    color.red = (rgb >> 16) & 0xFF;
    color.green = (rgb >> 8) & 0xFF;
    color.blue = rgb & 0xFF;
}

// --- Properties, each a getter and setter over one field of the record. ---

template <typename F, double F::*Field, int Low, int High>
struct Clamped {
    static Value get(Vm&, Object* self, std::span<const Value>)
    {
        F* record = recordOf<F>(self);
        return record ? Value(record->*Field) : Value();
    }
    static Value set(Vm& vm, Object* self, std::span<const Value> args)
    {
        if (F* record = recordOf<F>(self))
            record->*Field = clampNumber(vm.toNumber(argument(args, 0)), Low, High);
        return {};
    }
};

template <typename F, double F::*Field>
struct Plain {
    static Value get(Vm&, Object* self, std::span<const Value>)
    {
        F* record = recordOf<F>(self);
        return record ? Value(record->*Field) : Value();
    }
    static Value set(Vm& vm, Object* self, std::span<const Value> args)
    {
        if (F* record = recordOf<F>(self))
            record->*Field = vm.toNumber(argument(args, 0));
        return {};
    }
};

template <typename F, float F::*Field>
struct Single {
    static Value get(Vm&, Object* self, std::span<const Value>)
    {
        F* record = recordOf<F>(self);
        return record ? Value(double(record->*Field)) : Value();
    }
    static Value set(Vm& vm, Object* self, std::span<const Value> args)
    {
        if (F* record = recordOf<F>(self))
            record->*Field = static_cast<float>(vm.toNumber(argument(args, 0)));
        return {};
    }
};

template <typename F, bool F::*Field, bool Inverted = false>
struct Flag {
    static Value get(Vm&, Object* self, std::span<const Value>)
    {
        F* record = recordOf<F>(self);
        return record ? Value(record->*Field != Inverted) : Value();
    }
    static Value set(Vm& vm, Object* self, std::span<const Value> args)
    {
        if (F* record = recordOf<F>(self))
            record->*Field = vm.toBoolean(argument(args, 0)) != Inverted;
        return {};
    }
};

template <typename F>
struct Quality {
    static Value get(Vm&, Object* self, std::span<const Value>)
    {
        F* record = recordOf<F>(self);
        return record ? Value(int(record->passes)) : Value();
    }
    static Value set(Vm& vm, Object* self, std::span<const Value> args)
    {
        if (F* record = recordOf<F>(self))
            record->passes = static_cast<std::uint8_t>(std::clamp(vm.toInt32(argument(args, 0)), 0, 15));
        return {};
    }
};

template <typename F>
struct Angle {
    static Value get(Vm&, Object* self, std::span<const Value>)
    {
        F* record = recordOf<F>(self);
        return record ? Value(record->angle * 180 / std::numbers::pi) : Value();
    }
    static Value set(Vm& vm, Object* self, std::span<const Value> args)
    {
        if (F* record = recordOf<F>(self))
            record->angle = std::fmod(vm.toNumber(argument(args, 0)), 360) * std::numbers::pi / 180;
        return {};
    }
};

template <typename F, swf::Rgba F::*Field>
struct Color {
    static Value get(Vm&, Object* self, std::span<const Value>)
    {
        F* record = recordOf<F>(self);
        return record ? Value(colorOf(record->*Field)) : Value();
    }
    static Value set(Vm& vm, Object* self, std::span<const Value> args)
    {
        if (F* record = recordOf<F>(self))
            setColor(vm, record->*Field, argument(args, 0));
        return {};
    }
};

template <typename F, swf::Rgba F::*Field>
struct Alpha {
    static Value get(Vm&, Object* self, std::span<const Value>)
    {
        F* record = recordOf<F>(self);
        return record ? Value((record->*Field).alpha / 255.0) : Value();
    }
    static Value set(Vm& vm, Object* self, std::span<const Value> args)
    {
        if (F* record = recordOf<F>(self))
            (record->*Field).alpha = alphaByte(vm.toNumber(argument(args, 0)));
        return {};
    }
};

// Bevels and gradient filters: inner, outer or full (both, drawn on top).
template <typename F>
struct Type {
    static Value get(Vm&, Object* self, std::span<const Value>)
    {
        F* record = recordOf<F>(self);
        if (!record)
            return {};
        return Value(record->onTop ? "full" : record->innerShadow ? "inner" : "outer");
    }
    static Value set(Vm& vm, Object* self, std::span<const Value> args)
    {
        F* record = recordOf<F>(self);
        if (!record)
            return {};
        const std::string type = vm.toString(argument(args, 0));
        record->innerShadow = type == "inner";
        record->onTop = type != "inner" && type != "outer";
        return {};
    }
};

// The elements of an array-like value: anything with a length, a string
// counting its characters (which read as NaN).
std::vector<Value> elementsOf(Vm& vm, const Value& value)
{
    Object* object = vm.toObject(value);
    if (!object)
        return {};
    const double length = vm.toNumber(object->get(vm, "length"));
    // The longest list any filter keeps is a 15 x 15 convolution matrix;
    // a script's huge length is not walked.
    constexpr double MaximumElements = 4096;
    const auto count = static_cast<std::size_t>(clampNumber(length, 0, MaximumElements));
    std::vector<Value> elements;
    elements.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        elements.push_back(object->get(vm, std::to_string(i)));
    return elements;
}

template <typename Numbers>
Value numberArray(Vm& vm, const Numbers& numbers)
{
    std::vector<Value> elements;
    for (const auto& number : numbers)
        elements.emplace_back(double(number));
    return Value(vm.newArray(std::move(elements)));
}

struct ColorMatrix {
    static Value get(Vm& vm, Object* self, std::span<const Value>)
    {
        auto* record = recordOf<swf::ColorMatrixFilter>(self);
        return record ? numberArray(vm, record->matrix) : Value();
    }
    // A value that is not a list makes every entry NaN; a short list leaves
    // NaN past its end.
    static Value set(Vm& vm, Object* self, std::span<const Value> args)
    {
        auto* record = recordOf<swf::ColorMatrixFilter>(self);
        const Value& value = argument(args, 0);
        if (!record || value.isNullish())
            return {};
        const std::vector<Value> elements = value.isObject() ? elementsOf(vm, value) : std::vector<Value>{};
        for (std::size_t i = 0; i < record->matrix.size(); ++i)
            record->matrix[i] = i < elements.size() ? static_cast<float>(vm.toNumber(elements[i])) : NAN;
        return {};
    }
};

// The convolution matrix keeps what it is given, grown with zeros to
// matrixX * matrixY.
void padConvolution(swf::ConvolutionFilter& record)
{
    const std::size_t size = std::size_t(record.matrixX) * record.matrixY;
    if (record.matrix.size() < size)
        record.matrix.resize(size, 0.0f);
}

template <std::uint8_t swf::ConvolutionFilter::*Field>
struct ConvolutionSize {
    static Value get(Vm&, Object* self, std::span<const Value>)
    {
        auto* record = recordOf<swf::ConvolutionFilter>(self);
        return record ? Value(int(record->*Field)) : Value();
    }
    static Value set(Vm& vm, Object* self, std::span<const Value> args)
    {
        if (auto* record = recordOf<swf::ConvolutionFilter>(self)) {
            record->*Field = static_cast<std::uint8_t>(std::clamp(vm.toInt32(argument(args, 0)), 0, 15));
            padConvolution(*record);
        }
        return {};
    }
};

struct ConvolutionMatrix {
    static Value get(Vm& vm, Object* self, std::span<const Value>)
    {
        auto* record = recordOf<swf::ConvolutionFilter>(self);
        return record ? numberArray(vm, record->matrix) : Value();
    }
    static Value set(Vm& vm, Object* self, std::span<const Value> args)
    {
        auto* record = recordOf<swf::ConvolutionFilter>(self);
        if (!record || argument(args, 0).isNullish())
            return {};
        record->matrix.clear();
        for (const Value& element : elementsOf(vm, argument(args, 0)))
            record->matrix.push_back(static_cast<float>(vm.toNumber(element)));
        padConvolution(*record);
        return {};
    }
};

// --- Gradient filters: colours, alphas and ratios over sixteen slots. ---

FilterObject* gradientOf(Object* self)
{
    auto* object = nativeAs<FilterObject>(self);
    return object && std::holds_alternative<swf::GradientFilter>(object->filter) ? object : nullptr;
}

enum class StopPart { Colors, Alphas, Ratios };

template <StopPart Part>
struct GradientStops {
    static Value get(Vm& vm, Object* self, std::span<const Value>)
    {
        FilterObject* object = gradientOf(self);
        if (!object)
            return {};
        std::vector<Value> elements;
        for (std::size_t i = 0; i < object->gradientCount; ++i) {
            const swf::GradientFilterStop& stop = object->gradientSlots[i];
            switch (Part) {
            case StopPart::Colors: elements.emplace_back(colorOf(stop.color)); break;
            case StopPart::Alphas: elements.emplace_back(stop.color.alpha / 255.0); break;
            case StopPart::Ratios: elements.emplace_back(int(stop.ratio)); break;
            }
        }
        return Value(vm.newArray(std::move(elements)));
    }
    // Colours set how many stops there are; fewer ratios cut the stops to
    // theirs; alphas missing from the list are opaque.
    static Value set(Vm& vm, Object* self, std::span<const Value> args)
    {
        FilterObject* object = gradientOf(self);
        if (!object || argument(args, 0).isNullish())
            return {};
        const std::vector<Value> elements = elementsOf(vm, argument(args, 0));
        if (Part == StopPart::Colors)
            object->gradientCount = std::min(elements.size(), object->gradientSlots.size());
        if (Part == StopPart::Ratios)
            object->gradientCount = std::min(elements.size(), object->gradientCount);
        for (std::size_t i = 0; i < object->gradientCount; ++i) {
            swf::GradientFilterStop& stop = object->gradientSlots[i];
            const Value element = i < elements.size() ? elements[i] : Value();
            switch (Part) {
            case StopPart::Colors: setColor(vm, stop.color, element); break;
            case StopPart::Alphas: {
                const double alpha = vm.toNumber(element);
                stop.color.alpha = std::isnan(alpha) ? 255 : static_cast<std::uint8_t>(std::lround(
                                                                  clampNumber(alpha, 0, 1) * 255));
                break;
            }
            case StopPart::Ratios:
                stop.ratio = static_cast<std::uint8_t>(std::clamp(vm.toInt32(element), 0, 255));
                break;
            }
        }
        return {};
    }
};

// --- DisplacementMapFilter. ---

DisplacementMapObject* displacementOf(Object* self)
{
    return nativeAs<DisplacementMapObject>(self);
}

struct MapBitmap {
    static Value get(Vm&, Object* self, std::span<const Value>)
    {
        DisplacementMapObject* filter = displacementOf(self);
        return filter && filter->mapBitmap ? Value(filter->mapBitmap) : Value();
    }
    static Value set(Vm&, Object* self, std::span<const Value> args)
    {
        DisplacementMapObject* filter = displacementOf(self);
        if (BitmapDataObject* bitmap = bitmapDataOf(argument(args, 0)); filter && bitmap)
            filter->mapBitmap = bitmap;
        return {};
    }
};

struct MapPoint {
    static Value get(Vm& vm, Object* self, std::span<const Value>)
    {
        DisplacementMapObject* filter = displacementOf(self);
        return filter ? newPoint(vm, {double(filter->mapPointX), double(filter->mapPointY)}) : Value();
    }
    static Value set(Vm& vm, Object* self, std::span<const Value> args)
    {
        DisplacementMapObject* filter = displacementOf(self);
        if (!filter)
            return {};
        // Anything without both coordinates puts the map at the corner. A
        // coordinate is cut to an integer as the processor does: NaN (what
        // a valueOf that throws leaves) and anything past 32 bits are
        // -2147483648.
        Object* point = argument(args, 0).objectOrNull();
        if (!point) {
            filter->mapPointX = filter->mapPointY = 0;
            return {};
        }
        const auto coordinate = [&](std::string_view name) -> std::int32_t {
            if (!point->has(vm, name))
                return 0;
            const double value = vm.toNumber(point->get(vm, name));
            if (!(value > -2147483649.0 && value < 2147483648.0))
                return std::numeric_limits<std::int32_t>::min();
            return static_cast<std::int32_t>(value);
        };
        const std::int32_t x = coordinate("x");
        const std::int32_t y = coordinate("y");
        const bool complete = point->has(vm, "x") && point->has(vm, "y");
        filter->mapPointX = complete ? x : 0;
        filter->mapPointY = complete ? y : 0;
        return {};
    }
};

template <std::int32_t DisplacementMapObject::*Field>
struct Component {
    static Value get(Vm&, Object* self, std::span<const Value>)
    {
        DisplacementMapObject* filter = displacementOf(self);
        return filter ? Value(filter->*Field) : Value();
    }
    static Value set(Vm& vm, Object* self, std::span<const Value> args)
    {
        if (DisplacementMapObject* filter = displacementOf(self))
            filter->*Field = vm.toInt32(argument(args, 0));
        return {};
    }
};

template <double DisplacementMapObject::*Field>
struct MapScale {
    static Value get(Vm&, Object* self, std::span<const Value>)
    {
        DisplacementMapObject* filter = displacementOf(self);
        return filter ? Value(filter->*Field) : Value();
    }
    static Value set(Vm& vm, Object* self, std::span<const Value> args)
    {
        if (DisplacementMapObject* filter = displacementOf(self))
            filter->*Field = clampNumber(vm.toNumber(argument(args, 0)), -65535, 65535);
        return {};
    }
};

struct MapMode {
    static Value get(Vm&, Object* self, std::span<const Value>)
    {
        DisplacementMapObject* filter = displacementOf(self);
        return filter ? Value(filter->mode) : Value();
    }
    static Value set(Vm& vm, Object* self, std::span<const Value> args)
    {
        DisplacementMapObject* filter = displacementOf(self);
        if (!filter)
            return {};
        const std::string mode = vm.toString(argument(args, 0));
        const bool known = mode == "clamp" || mode == "ignore" || mode == "color" || mode == "wrap";
        filter->mode = known ? mode : "wrap";
        return {};
    }
};

struct MapColor {
    static Value get(Vm&, Object* self, std::span<const Value>)
    {
        DisplacementMapObject* filter = displacementOf(self);
        return filter ? Value(colorOf(filter->color)) : Value();
    }
    static Value set(Vm& vm, Object* self, std::span<const Value> args)
    {
        if (DisplacementMapObject* filter = displacementOf(self))
            setColor(vm, filter->color, argument(args, 0));
        return {};
    }
};

struct MapAlpha {
    static Value get(Vm&, Object* self, std::span<const Value>)
    {
        DisplacementMapObject* filter = displacementOf(self);
        return filter ? Value(filter->color.alpha / 255.0) : Value();
    }
    static Value set(Vm& vm, Object* self, std::span<const Value> args)
    {
        if (DisplacementMapObject* filter = displacementOf(self))
            filter->color.alpha = alphaByte(vm.toNumber(argument(args, 0)));
        return {};
    }
};

// --- The classes. ---

struct PropertyEntry {
    std::string_view name;
    NativeFunction get;
    NativeFunction set;
};

template <typename P>
constexpr PropertyEntry property(std::string_view name)
{
    return {name, &P::get, &P::set};
}

// A class: its default record, its properties in the order the
// constructor takes its arguments, and the order for..in lists them.
struct FilterClass {
    std::string_view name;
    std::optional<swf::Filter> defaults; // none for the displacement map
    std::vector<PropertyEntry> constructorOrder;
    std::vector<std::string_view> listingOrder;
};

swf::DropShadowFilter defaultDropShadow()
{
    swf::DropShadowFilter f;
    f.color = {0, 0, 0, 255};
    f.blurX = f.blurY = 4;
    f.angle = DefaultAngle;
    f.distance = 4;
    f.strength = 1;
    f.compositeSource = true;
    f.passes = 1;
    return f;
}

swf::GlowFilter defaultGlow()
{
    swf::GlowFilter f;
    f.color = {255, 0, 0, 255};
    f.blurX = f.blurY = 6;
    f.strength = 2;
    f.compositeSource = true;
    f.passes = 1;
    return f;
}

swf::BevelFilter defaultBevel()
{
    swf::BevelFilter f;
    f.shadowColor = {0, 0, 0, 255};
    f.highlightColor = {255, 255, 255, 255};
    f.blurX = f.blurY = 4;
    f.angle = DefaultAngle;
    f.distance = 4;
    f.strength = 1;
    f.innerShadow = true;
    f.compositeSource = true;
    f.passes = 1;
    return f;
}

swf::GradientFilter defaultGradient(swf::GradientFilter::Kind kind)
{
    swf::GradientFilter f;
    f.kind = kind;
    f.blurX = f.blurY = 4;
    f.angle = DefaultAngle;
    f.distance = 4;
    f.strength = 1;
    f.innerShadow = true;
    f.compositeSource = true;
    f.passes = 1;
    return f;
}

swf::ColorMatrixFilter defaultColorMatrix()
{
    swf::ColorMatrixFilter f;
    for (std::size_t row = 0; row < 4; ++row)
        f.matrix[row * 5 + row] = 1;
    return f;
}

swf::ConvolutionFilter defaultConvolution()
{
    swf::ConvolutionFilter f;
    f.defaultColor = {0, 0, 0, 0};
    f.clamp = true;
    f.preserveAlpha = true;
    return f;
}

swf::BlurFilter defaultBlur()
{
    swf::BlurFilter f;
    f.blurX = f.blurY = 4;
    f.passes = 1;
    return f;
}

std::vector<FilterClass> filterClassTable()
{
    using DS = swf::DropShadowFilter;
    using GL = swf::GlowFilter;
    using BV = swf::BevelFilter;
    using GR = swf::GradientFilter;
    using CV = swf::ConvolutionFilter;
    const auto gradient = [](std::string_view name, GR::Kind kind) {
        return FilterClass{name,
                         defaultGradient(kind),
                         {property<Plain<GR, &GR::distance>>("distance"), property<Angle<GR>>("angle"),
                          property<GradientStops<StopPart::Colors>>("colors"),
                          property<GradientStops<StopPart::Alphas>>("alphas"),
                          property<GradientStops<StopPart::Ratios>>("ratios"),
                          property<Clamped<GR, &GR::blurX, 0, 255>>("blurX"),
                          property<Clamped<GR, &GR::blurY, 0, 255>>("blurY"),
                          property<Clamped<GR, &GR::strength, 0, 255>>("strength"), property<Quality<GR>>("quality"),
                          property<Type<GR>>("type"), property<Flag<GR, &GR::knockout>>("knockout")},
                         {"distance", "angle", "colors", "alphas", "ratios", "blurX", "blurY", "quality", "strength",
                          "knockout", "type"}};
    };
    return {
        {"BevelFilter",
         defaultBevel(),
         {property<Plain<BV, &BV::distance>>("distance"), property<Angle<BV>>("angle"),
          property<Color<BV, &BV::highlightColor>>("highlightColor"),
          property<Alpha<BV, &BV::highlightColor>>("highlightAlpha"),
          property<Color<BV, &BV::shadowColor>>("shadowColor"), property<Alpha<BV, &BV::shadowColor>>("shadowAlpha"),
          property<Clamped<BV, &BV::blurX, 0, 255>>("blurX"), property<Clamped<BV, &BV::blurY, 0, 255>>("blurY"),
          property<Clamped<BV, &BV::strength, 0, 255>>("strength"), property<Quality<BV>>("quality"),
          property<Type<BV>>("type"), property<Flag<BV, &BV::knockout>>("knockout")},
         {"distance", "angle", "highlightColor", "highlightAlpha", "shadowColor", "shadowAlpha", "quality",
          "strength", "knockout", "blurX", "blurY", "type"}},
        {"BlurFilter",
         defaultBlur(),
         {property<Clamped<swf::BlurFilter, &swf::BlurFilter::blurX, 0, 255>>("blurX"),
          property<Clamped<swf::BlurFilter, &swf::BlurFilter::blurY, 0, 255>>("blurY"),
          property<Quality<swf::BlurFilter>>("quality")},
         {"blurX", "blurY", "quality"}},
        {"ColorMatrixFilter", defaultColorMatrix(), {property<ColorMatrix>("matrix")}, {"matrix"}},
        {"ConvolutionFilter",
         defaultConvolution(),
         {property<ConvolutionSize<&CV::matrixX>>("matrixX"), property<ConvolutionSize<&CV::matrixY>>("matrixY"),
          property<ConvolutionMatrix>("matrix"), property<Single<CV, &CV::divisor>>("divisor"),
          property<Single<CV, &CV::bias>>("bias"), property<Flag<CV, &CV::preserveAlpha>>("preserveAlpha"),
          property<Flag<CV, &CV::clamp>>("clamp"), property<Color<CV, &CV::defaultColor>>("color"),
          property<Alpha<CV, &CV::defaultColor>>("alpha")},
         {"matrixX", "matrixY", "matrix", "divisor", "bias", "preserveAlpha", "clamp", "color", "alpha"}},
        {"DisplacementMapFilter",
         std::nullopt,
         {property<MapBitmap>("mapBitmap"), property<MapPoint>("mapPoint"),
          property<Component<&DisplacementMapObject::componentX>>("componentX"),
          property<Component<&DisplacementMapObject::componentY>>("componentY"),
          property<MapScale<&DisplacementMapObject::scaleX>>("scaleX"),
          property<MapScale<&DisplacementMapObject::scaleY>>("scaleY"), property<MapMode>("mode"),
          property<MapColor>("color"), property<MapAlpha>("alpha")},
         {"mapBitmap", "mapPoint", "componentX", "componentY", "scaleX", "scaleY", "mode", "color", "alpha"}},
        {"DropShadowFilter",
         defaultDropShadow(),
         {property<Plain<DS, &DS::distance>>("distance"), property<Angle<DS>>("angle"),
          property<Color<DS, &DS::color>>("color"), property<Alpha<DS, &DS::color>>("alpha"),
          property<Clamped<DS, &DS::blurX, 0, 255>>("blurX"), property<Clamped<DS, &DS::blurY, 0, 255>>("blurY"),
          property<Clamped<DS, &DS::strength, 0, 255>>("strength"), property<Quality<DS>>("quality"),
          property<Flag<DS, &DS::innerShadow>>("inner"), property<Flag<DS, &DS::knockout>>("knockout"),
          property<Flag<DS, &DS::compositeSource, true>>("hideObject")},
         {"distance", "angle", "color", "alpha", "quality", "inner", "knockout", "blurX", "blurY", "strength",
          "hideObject"}},
        {"GlowFilter",
         defaultGlow(),
         {property<Color<GL, &GL::color>>("color"), property<Alpha<GL, &GL::color>>("alpha"),
          property<Clamped<GL, &GL::blurX, 0, 255>>("blurX"), property<Clamped<GL, &GL::blurY, 0, 255>>("blurY"),
          property<Clamped<GL, &GL::strength, 0, 255>>("strength"), property<Quality<GL>>("quality"),
          property<Flag<GL, &GL::innerGlow>>("inner"), property<Flag<GL, &GL::knockout>>("knockout")},
         {"color", "alpha", "quality", "inner", "knockout", "blurX", "blurY", "strength"}},
        gradient("GradientBevelFilter", GR::Kind::Bevel),
        gradient("GradientGlowFilter", GR::Kind::Glow),
    };
}

// The classes, made once per process: they hold only
// constants and function pointers.
const std::vector<FilterClass>& filterClasses()
{
    static const std::vector<FilterClass> all = filterClassTable();
    return all;
}

template <std::size_t Index>
Object* allocateFilter(Vm& vm, Object* prototype)
{
    const FilterClass& filterClass = filterClasses()[Index];
    if (!filterClass.defaults)
        return vm.heap().make<DisplacementMapObject>(prototype);
    return vm.heap().make<FilterObject>(prototype, *filterClass.defaults);
}

// The constructor's arguments go through the properties' setters in order.
// A colour given without its alpha makes the colour opaque.
template <std::size_t Index>
Value constructFilter(Vm& vm, Object* self, std::span<const Value> args)
{
    const FilterClass& filterClass = filterClasses()[Index];
    bool colorGiven = false;
    for (std::size_t i = 0; i < filterClass.constructorOrder.size(); ++i) {
        const PropertyEntry& property = filterClass.constructorOrder[i];
        const bool isAlpha = property.name.ends_with("lpha");
        if (i < args.size() || (isAlpha && colorGiven)) {
            const Value value = argument(args, i);
            property.set(vm, self, std::span<const Value>(&value, 1));
        }
        colorGiven = property.name.ends_with("olor") && i < args.size();
    }
    return Value(self);
}

// BitmapFilter itself is only the filters' common prototype: it makes
// plain objects, which clone to nothing.
Value constructBase(Vm&, Object* self, std::span<const Value>)
{
    return Value(self);
}

Value cloneNothing(Vm&, Object*, std::span<const Value>)
{
    return {};
}

Object* prototypeOf(Vm& vm, std::string_view className)
{
    FunctionObject* constructor = asFunction(Value(packageClass(vm, std::string("flash.filters.") += className)));
    return constructor ? constructor->get(vm, "prototype").objectOrNull() : nullptr;
}

Value cloneFilter(Vm& vm, Object* self, std::span<const Value>)
{
    if (auto* filter = nativeAs<FilterObject>(self)) {
        auto* copy = vm.heap().make<FilterObject>(self->prototype(), filter->filter);
        copy->gradientSlots = filter->gradientSlots;
        copy->gradientCount = filter->gradientCount;
        return Value(copy);
    }
    if (auto* map = nativeAs<DisplacementMapObject>(self)) {
        auto* copy = vm.heap().make<DisplacementMapObject>(self->prototype());
        copy->mapBitmap = map->mapBitmap;
        copy->mapPointX = map->mapPointX;
        copy->mapPointY = map->mapPointY;
        copy->componentX = map->componentX;
        copy->componentY = map->componentY;
        copy->scaleX = map->scaleX;
        copy->scaleY = map->scaleY;
        copy->mode = map->mode;
        copy->color = map->color;
        return Value(copy);
    }
    return {};
}

template <std::size_t Index>
void installFilter(Vm& vm, Object* basePrototype)
{
    const FilterClass& filterClass = filterClasses()[Index];
    Object* prototype = vm.heap().make<Object>(basePrototype);
    FunctionObject* constructor =
        vm.defineClass("", prototype, &constructFilter<Index>, &constructFilter<Index>, &allocateFilter<Index>);
    definePackageClass(vm, Package, filterClass.name, constructor);
    for (std::string_view name : filterClass.listingOrder) {
        const auto found = std::find_if(filterClass.constructorOrder.begin(), filterClass.constructorOrder.end(),
                                        [&](const PropertyEntry& p) { return p.name == name; });
        prototype->defineAccessor(name, vm.newNative(found->get), vm.newNative(found->set));
    }
    prototype->defineValue("clone", Value(vm.newNative(&cloneFilter)));
}

template <std::size_t... Index>
void installFilters(Vm& vm, Object* basePrototype, std::index_sequence<Index...>)
{
    (installFilter<Index>(vm, basePrototype), ...);
}

// --- MovieClip.filters: copies both ways, as in Flash Player. ---

core::MovieClip* clipOf(Object* self)
{
    auto* clip = dynamic_cast<ClipObject*>(self);
    return clip ? clip->clip() : nullptr;
}

Value clipFiltersGet(Vm& vm, Object* self, std::span<const Value>)
{
    core::MovieClip* clip = clipOf(self);
    return clip ? displayFilters(vm, *clip) : Value();
}

Value clipFiltersSet(Vm& vm, Object* self, std::span<const Value> args)
{
    if (core::MovieClip* clip = clipOf(self))
        setDisplayFilters(vm, *clip, clip->context(), argument(args, 0));
    return {};
}

} // namespace

std::optional<swf::Filter> filterRecordOf(const Value& value)
{
    auto* object = nativeAs<FilterObject>(value);
    if (!object)
        return std::nullopt;
    swf::Filter record = object->filter;
    if (auto* gradient = std::get_if<swf::GradientFilter>(&record))
        gradient->stops.assign(object->gradientSlots.begin(), object->gradientSlots.begin() + object->gradientCount);
    return record;
}

Value displayFilters(Vm& vm, const core::DisplayObject& object)
{
    std::vector<Value> filters;
    for (const core::Filter& filter : object.placement().filters)
        filters.push_back(newFilterObject(vm, filter));
    return Value(vm.newArray(std::move(filters)));
}

void setDisplayFilters(Vm& vm, core::DisplayObject& object, core::MovieContext& stage, const Value& list)
{
    std::vector<core::Filter> filters;
    for (const Value& element : elementsOf(vm, list))
        if (std::optional<core::Filter> filter = filterOf(element))
            filters.push_back(std::move(*filter));
    core::Placement placement = object.placement();
    placement.filters = std::move(filters);
    object.setPlacement(std::move(placement));
    stage.markChanged();
}

Value newFilterObject(Vm& vm, const swf::Filter& filter)
{
    static constexpr std::array<std::string_view, 7> classNames{"DropShadowFilter", "BlurFilter", "GlowFilter",
                                                                "BevelFilter", "GradientGlowFilter",
                                                                "ConvolutionFilter", "ColorMatrixFilter"};
    std::string_view name = classNames[filter.index()];
    if (const auto* gradient = std::get_if<swf::GradientFilter>(&filter);
        gradient && gradient->kind == swf::GradientFilter::Kind::Bevel)
        name = "GradientBevelFilter";
    auto* object = vm.heap().make<FilterObject>(prototypeOf(vm, name), filter);
    if (const auto* gradient = std::get_if<swf::GradientFilter>(&filter)) {
        object->gradientCount = std::min(gradient->stops.size(), object->gradientSlots.size());
        std::copy_n(gradient->stops.begin(), object->gradientCount, object->gradientSlots.begin());
    }
    return Value(object);
}

namespace {

using DisplacementMap = core::DisplacementMapFilter;

constexpr std::array<std::pair<std::string_view, DisplacementMap::Mode>, 4> mapModes{
    {{"wrap", DisplacementMap::Mode::Wrap},
     {"clamp", DisplacementMap::Mode::Clamp},
     {"ignore", DisplacementMap::Mode::Ignore},
     {"color", DisplacementMap::Mode::Color}}};

DisplacementMap::Channel mapChannelOf(std::int32_t component)
{
    switch (component) {
    case 1:
    case 2:
    case 4:
    case 8:
        return DisplacementMap::Channel(component);
    default:
        return DisplacementMap::Channel::None;
    }
}

DisplacementMap displacementMapOf(const DisplacementMapObject& object)
{
    DisplacementMap filter;
    if (const BitmapDataObject* bitmap = bitmapDataOf(Value(object.mapBitmap)))
        filter.map = bitmap->buffer();
    filter.mapPointX = object.mapPointX;
    filter.mapPointY = object.mapPointY;
    filter.componentX = mapChannelOf(object.componentX);
    filter.componentY = mapChannelOf(object.componentY);
    filter.scaleX = object.scaleX;
    filter.scaleY = object.scaleY;
    for (const auto& [name, mode] : mapModes) {
        if (object.mode == name)
            filter.mode = mode;
    }
    filter.color = object.color;
    return filter;
}

Value newDisplacementMapObject(Vm& vm, const DisplacementMap& filter)
{
    auto* object = vm.heap().make<DisplacementMapObject>(prototypeOf(vm, "DisplacementMapFilter"));
    if (filter.map)
        object->mapBitmap = newBitmapData(vm, filter.map).objectOrNull();
    object->mapPointX = filter.mapPointX;
    object->mapPointY = filter.mapPointY;
    object->componentX = std::int32_t(filter.componentX);
    object->componentY = std::int32_t(filter.componentY);
    object->scaleX = filter.scaleX;
    object->scaleY = filter.scaleY;
    for (const auto& [name, mode] : mapModes) {
        if (filter.mode == mode)
            object->mode = std::string(name);
    }
    object->color = filter.color;
    return Value(object);
}

} // namespace

std::optional<core::Filter> filterOf(const Value& value)
{
    if (std::optional<swf::Filter> record = filterRecordOf(value))
        return core::Filter(std::move(*record));
    if (const DisplacementMapObject* map = displacementOf(value.objectOrNull()))
        return core::Filter(displacementMapOf(*map));
    return std::nullopt;
}

Value newFilterObject(Vm& vm, const core::Filter& filter)
{
    if (const auto* record = std::get_if<swf::Filter>(&filter))
        return newFilterObject(vm, *record);
    return newDisplacementMapObject(vm, std::get<DisplacementMap>(filter));
}

void installFilterClasses(Vm& vm)
{
    Object* basePrototype = vm.newObject();
    definePackageClass(vm, Package, "BitmapFilter", vm.defineClass("", basePrototype, &constructBase));
    vm.defineMethod(basePrototype, "clone", &cloneNothing);
    installFilters(vm, basePrototype, std::make_index_sequence<9>{});
    Object* clipPrototype = vm.prototypes().movieClip;
    clipPrototype->defineAccessor("filters", vm.newNative(&clipFiltersGet), vm.newNative(&clipFiltersSet),
                                  PropertyFlag::Hidden);
}

} // namespace vdn::avm1
