// TextFormat: character and paragraph formats of text fields.
#include "engine/avm1/Activation.h"
#include "engine/avm1/ArrayObject.h"
#include "engine/avm1/Builtins.h"
#include "engine/avm1/ClipObject.h"
#include "engine/avm1/FunctionObject.h"
#include "engine/avm1/TextFormatObject.h"
#include "engine/avm1/Vm.h"
#include "engine/core/MovieClip.h"
#include "engine/core/MovieContext.h"
#include "engine/core/TextLayout.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

namespace vdn::avm1 {

namespace {

// Whole-number fields hold 32-bit integers; what has none (NaN, the
// infinities, anything past the range) becomes the lowest int. How a
// fraction goes depends on the way in: the constructor cuts it towards
// zero, and so do the properties in SWF 7 and earlier; from SWF 8 the
// properties round half to even.
double wholeNumber(double value, bool rounds)
{
    if (!std::isfinite(value))
        return INT_MIN;
    const double whole = rounds ? std::nearbyint(value) : std::trunc(value);
    return whole < INT_MIN || whole > INT_MAX ? INT_MIN : whole;
}

// How the fields of a TextFormat take numbers: through its constructor,
// which keeps any whole number, or through its properties, which keep the
// margins from going below zero, and before SWF 8 the indents and leading
// too.
struct NumberRules {
    bool rounds = false;
    bool clampsMargins = false;
    bool clampsIndents = false;

    static NumberRules ofConstructor() { return {}; }
    static NumberRules ofProperties(int swfVersion) { return {swfVersion >= 8, true, swfVersion < 8}; }

    [[nodiscard]] double whole(double value) const { return wholeNumber(value, rounds); }
    [[nodiscard]] double clamped(double value, bool clamps) const
    {
        if (clamps && (std::isnan(value) || value < 0))
            return 0;
        return whole(value);
    }
};

double colorNumber(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double truncated = std::fmod(std::trunc(value), 4294967296.0);
    return truncated < 0 ? truncated + 4294967296.0 : truncated;
}

enum class Field {
    Font, Size, Color, Url, Target, Bold, Italic, Underline, Align, LeftMargin, RightMargin,
    Indent, Leading, BlockIndent, TabStops, Bullet, Kerning, LetterSpacing,
};

constexpr std::array<std::string_view, 18> fieldNames{
    "font",   "size",       "color",       "url",    "target",  "bold",        "italic",   "underline", "align",
    "leftMargin", "rightMargin", "indent", "leading", "blockIndent", "tabStops", "bullet", "kerning", "letterSpacing"};

const char* alignName(swf::TextAlign align)
{
    switch (align) {
    case swf::TextAlign::Right: return "right";
    case swf::TextAlign::Center: return "center";
    case swf::TextAlign::Justify: return "justify";
    case swf::TextAlign::Left: break;
    }
    return "left";
}

template <typename T>
Value orNull(const std::optional<T>& value)
{
    return value ? Value(*value) : Value::null();
}

Value readField(Vm& vm, const core::TextFormat& format, Field field)
{
    switch (field) {
    case Field::Font: return orNull(format.font);
    case Field::Size: return orNull(format.size);
    case Field::Color: return format.color ? Value(double(*format.color)) : Value::null();
    case Field::Url: return orNull(format.url);
    case Field::Target: return orNull(format.target);
    case Field::Bold: return orNull(format.bold);
    case Field::Italic: return orNull(format.italic);
    case Field::Underline: return orNull(format.underline);
    case Field::Align: return format.align ? Value(alignName(*format.align)) : Value::null();
    case Field::LeftMargin: return orNull(format.leftMargin);
    case Field::RightMargin: return orNull(format.rightMargin);
    case Field::Indent: return orNull(format.indent);
    case Field::Leading: return orNull(format.leading);
    case Field::BlockIndent: return orNull(format.blockIndent);
    case Field::Bullet: return orNull(format.bullet);
    case Field::Kerning: return orNull(format.kerning);
    case Field::LetterSpacing: return orNull(format.letterSpacing);
    case Field::TabStops: {
        if (!format.tabStops)
            return Value::null();
        std::vector<Value> stops;
        for (double stop : *format.tabStops)
            stops.emplace_back(stop);
        return Value(vm.newArray(std::move(stops)));
    }
    }
    return Value::null();
}

void writeField(Vm& vm, core::TextFormat& format, Field field, const Value& value, const NumberRules& rules)
{
    const bool unset = value.isNullish();
    const auto number = [&](std::optional<double>& into, double converted) {
        into = unset ? std::nullopt : std::optional(converted);
    };
    const auto whole = [&](std::optional<double>& into) {
        number(into, unset ? 0 : rules.whole(vm.toNumber(value)));
    };
    const auto clamped = [&](std::optional<double>& into, bool clamps) {
        number(into, unset ? 0 : rules.clamped(vm.toNumber(value), clamps));
    };
    const auto text = [&](std::optional<std::string>& into) {
        into = unset ? std::nullopt : std::optional(vm.toString(value));
    };
    const auto flag = [&](std::optional<bool>& into) {
        into = unset ? std::nullopt : std::optional(vm.toBoolean(value));
    };
    switch (field) {
    case Field::Font: text(format.font); break;
    case Field::Size: whole(format.size); break;
    case Field::Color:
        format.color = unset ? std::nullopt : std::optional(static_cast<std::uint32_t>(colorNumber(vm.toNumber(value))));
        break;
    case Field::Url: text(format.url); break;
    case Field::Target: text(format.target); break;
    case Field::Bold: flag(format.bold); break;
    case Field::Italic: flag(format.italic); break;
    case Field::Underline: flag(format.underline); break;
    case Field::Align: {
        // Null, undefined and a name it does not know leave the alignment
        // as it was.
        if (unset)
            break;
        const std::string name = vm.toString(value);
        for (swf::TextAlign align : {swf::TextAlign::Left, swf::TextAlign::Right, swf::TextAlign::Center,
                                     swf::TextAlign::Justify})
            if (name == alignName(align))
                format.align = align;
        break;
    }
    case Field::LeftMargin: clamped(format.leftMargin, rules.clampsMargins); break;
    case Field::RightMargin: clamped(format.rightMargin, rules.clampsMargins); break;
    case Field::Indent: clamped(format.indent, rules.clampsIndents); break;
    case Field::Leading: clamped(format.leading, rules.clampsIndents); break;
    case Field::BlockIndent: clamped(format.blockIndent, rules.clampsIndents); break;
    case Field::Bullet: flag(format.bullet); break;
    case Field::Kerning: flag(format.kerning); break;
    case Field::LetterSpacing:
        format.letterSpacing = unset ? std::nullopt : std::optional(vm.toNumber(value));
        break;
    case Field::TabStops: {
        Object* list = value.objectOrNull();
        if (unset || !list) {
            format.tabStops.reset();
            break;
        }
        std::vector<double> stops;
        const double length = vm.toNumber(list->get(vm, "length"));
        const auto count = std::isfinite(length) && length > 0
                               ? static_cast<std::int32_t>(std::min<double>(length, ArrayObject::MaximumElements))
                               : 0;
        for (std::int32_t i = 0; i < count; ++i)
            stops.push_back(rules.whole(vm.toNumber(list->get(vm, std::to_string(i)))));
        format.tabStops = std::move(stops);
        break;
    }
    }
}

template <Field F>
Value getField(Vm& vm, Object* self, std::span<const Value>)
{
    auto* format = nativeAs<TextFormatObject>(self);
    return format ? readField(vm, format->format(), F) : Value();
}

template <Field F>
Value setField(Vm& vm, Object* self, std::span<const Value> args)
{
    if (auto* format = nativeAs<TextFormatObject>(self))
        writeField(vm, format->format(), F, argument(args, 0), NumberRules::ofProperties(vm.swfVersion()));
    return {};
}

Object* allocateTextFormat(Vm& vm, Object* prototype)
{
    return vm.heap().make<TextFormatObject>(prototype);
}

// new TextFormat(font, size, color, bold, italic, underline, url, target,
// align, leftMargin, rightMargin, indent, leading): every field starts
// unset, the arguments given set theirs.
Value constructTextFormat(Vm& vm, Object* self, std::span<const Value> args)
{
    auto* format = nativeAs<TextFormatObject>(self);
    if (!format)
        return {};
    static constexpr std::array<Field, 13> order{Field::Font,  Field::Size,   Field::Color,      Field::Bold,
                                                 Field::Italic, Field::Underline, Field::Url,    Field::Target,
                                                 Field::Align, Field::LeftMargin, Field::RightMargin,
                                                 Field::Indent, Field::Leading};
    for (std::size_t i = 0; i < order.size() && i < args.size(); ++i)
        writeField(vm, format->format(), order[i], args[i], NumberRules::ofConstructor());
    return {};
}

Value getDisplay(Vm&, Object* self, std::span<const Value>)
{
    auto* format = nativeAs<TextFormatObject>(self);
    return format ? Value(format->display()) : Value();
}

// Only the three names are taken; anything else, null too, is "block".
Value setDisplay(Vm& vm, Object* self, std::span<const Value> args)
{
    auto* format = nativeAs<TextFormatObject>(self);
    if (!format)
        return {};
    const std::string name = argument(args, 0).isNullish() ? std::string() : vm.toString(argument(args, 0));
    format->display() = name == "inline" || name == "none" ? name : "block";
    return {};
}

template <std::size_t... I>
void defineFields(Vm& vm, Object* prototype, std::index_sequence<I...>)
{
    (prototype->defineAccessor(fieldNames[I], vm.newNative(&getField<static_cast<Field>(I)>),
                               vm.newNative(&setField<static_cast<Field>(I)>), PropertyFlag::DontDelete),
     ...);
}

// The movie whose embedded fonts a measure may use: the calling code's.
const swf::MovieDefinition* callingMovie(Vm& vm)
{
    if (Activation* caller = Activation::innermost(); caller && &caller->vm() == &vm)
        if (auto* clip = dynamic_cast<ClipObject*>(caller->target()); clip && clip->clip())
            return &clip->clip()->context().definition();
    core::MovieContext* stage = vm.host().stage();
    return stage ? &stage->definition() : nullptr;
}

// getTextExtent(text[, width]): the text measured as plain text in a field
// of this format (over a new field's Times New Roman 12), in pixels; with
// a width, wrapped to lines of it. The field that shows it all has the
// 2-pixel gutter on every side: textFieldWidth is width + 4 and
// textFieldHeight height + 4. Ascent and descent are the first line's.
Value getTextExtent(Vm& vm, Object* self, std::span<const Value> args)
{
    auto* formatObject = dynamic_cast<TextFormatObject*>(self);
    const swf::MovieDefinition* movie = callingMovie(vm);
    if (!formatObject || !movie || args.empty())
        return {};
    core::TextFormat format = core::TextFormat::fieldDefault();
    format.apply(formatObject->format());
    std::u16string text = core::utf16FromUtf8(vm.toString(args[0]));
    std::replace(text.begin(), text.end(), u'\n', u'\r');
    core::StyledText styled;
    styled.replace(0, 0, text, format);
    core::TextLayoutSettings settings;
    settings.swfVersion = vm.swfVersion();
    const double wrapWidth = args.size() > 1 ? vm.toNumber(args[1]) : std::nan("");
    if (std::isfinite(wrapWidth) && wrapWidth > 0) {
        settings.wordWrap = true;
        settings.width = wrapWidth + 2 * core::TextGutter;
    }
    const core::TextLayout layout = core::layoutText(*movie, styled, settings);
    Object* extent = vm.newObject();
    extent->set(vm, "ascent", Value(layout.lines.front().ascent));
    extent->set(vm, "descent", Value(layout.lines.front().descent));
    extent->set(vm, "width", Value(layout.textWidth));
    extent->set(vm, "height", Value(layout.textHeight));
    extent->set(vm, "textFieldWidth", Value(layout.textWidth + 2 * core::TextGutter));
    extent->set(vm, "textFieldHeight", Value(layout.textHeight + 2 * core::TextGutter));
    return Value(extent);
}

} // namespace

TextFormatObject* newTextFormat(Vm& vm, const core::TextFormat& format)
{
    Object* prototype = nullptr;
    if (Object* constructor = vm.global()->get(vm, "TextFormat").objectOrNull())
        prototype = constructor->get(vm, "prototype").objectOrNull();
    auto* object = vm.heap().make<TextFormatObject>(prototype ? prototype : vm.prototypes().object);
    object->format() = format;
    return object;
}

void installTextFormatClass(Vm& vm)
{
    Object* prototype = vm.newObject();
    vm.defineClass("TextFormat", prototype, &constructTextFormat, &constructTextFormat, &allocateTextFormat);
    defineFields(vm, prototype, std::make_index_sequence<fieldNames.size()>());
    vm.defineMethod(prototype, "getTextExtent", &getTextExtent);
    prototype->defineAccessor("display", vm.newNative(&getDisplay), vm.newNative(&setDisplay), PropertyFlag::DontDelete);
}

} // namespace vdn::avm1
