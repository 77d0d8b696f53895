// TextField.StyleSheet: turning a style's CSS properties into a TextFormat.
#include "engine/avm1/Builtins.h"
#include "engine/avm1/CaseInsensitive.h"
#include "engine/avm1/FunctionObject.h"
#include "engine/avm1/NumberFormat.h"
#include "engine/avm1/TextFormatObject.h"
#include "engine/avm1/Vm.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace vdn::avm1 {

namespace {

bool isWhite(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// fontFamily: a list of names by commas, each without the white space it
// starts with, empty names left out; the rest is kept as written.
std::string fontList(std::string_view text)
{
    std::string out;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        std::string_view name = text.substr(start, comma - start);
        while (!name.empty() && isWhite(name.front()))
            name.remove_prefix(1);
        if (!name.empty()) {
            if (!out.empty())
                out += ',';
            out += name;
        }
        start = comma + 1;
    }
    return out;
}

// color: '#' and exactly six hexadecimal digits, nothing around them.
std::optional<std::uint32_t> colorOf(std::string_view text)
{
    if (text.size() != 7 || text.front() != '#')
        return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : text.substr(1)) {
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
}

// transform(style): the TextFormat a style gives. Each property is read
// as text, and one that converts to false (absent, null, false, 0, "")
// sets nothing. Numbers are read as parseInt reads them: white space
// before, anything after the digits passed over. The names of fontStyle,
// fontWeight, textDecoration and display go by their exact spelling, those
// of textAlign in any letter case; other names set nothing.
//  - fontSize: set when above zero.
//  - leading, textIndent: no number counts as 0.
//  - marginLeft, marginRight: no number and below zero count as 0.
//  - letterSpacing: no number is NaN.
//  - kerning: the string "true" (not the boolean) or a number other than 0.
Value transform(Vm& vm, Object*, std::span<const Value> args)
{
    if (args.empty() || args[0].isNullish())
        return Value::null();
    core::TextFormat format;
    format.kerning = false;
    TextFormatObject* result = newTextFormat(vm, format);
    Object* style = args[0].objectOrNull();
    if (!style)
        return Value(result);
    core::TextFormat& out = result->format();
    const auto given = [&](std::string_view name) -> std::optional<std::string> {
        const Value value = style->get(vm, name);
        if (!vm.toBoolean(value))
            return std::nullopt;
        return vm.toString(value);
    };
    const auto whole = [](const std::string& text) { return std::trunc(parseIntString(text, 10)); };
    const auto orZero = [](double value) { return std::isnan(value) ? 0.0 : value; };
    if (const auto text = given("color"))
        if (const auto color = colorOf(*text))
            out.color = *color;
    if (const auto text = given("display"))
        if (*text == "inline" || *text == "none")
            result->display() = *text;
    if (const auto text = given("fontFamily"))
        out.font = fontList(*text);
    if (const auto text = given("fontSize"))
        if (const double size = whole(*text); size > 0)
            out.size = size;
    if (const auto text = given("fontStyle")) {
        if (*text == "normal" || *text == "italic")
            out.italic = *text == "italic";
    }
    if (const auto text = given("fontWeight")) {
        if (*text == "normal" || *text == "bold")
            out.bold = *text == "bold";
    }
    if (const auto text = given("kerning")) {
        const double number = whole(*text);
        if ((style->get(vm, "kerning").isString() && *text == "true") || (!std::isnan(number) && number != 0))
            out.kerning = true;
    }
    if (const auto text = given("leading"))
        out.leading = orZero(whole(*text));
    if (const auto text = given("letterSpacing"))
        out.letterSpacing = whole(*text);
    if (const auto text = given("marginLeft"))
        out.leftMargin = std::max(0.0, orZero(whole(*text)));
    if (const auto text = given("marginRight"))
        out.rightMargin = std::max(0.0, orZero(whole(*text)));
    if (const auto text = given("textAlign")) {
        for (const auto [name, align] : {std::pair{"left", swf::TextAlign::Left}, std::pair{"center", swf::TextAlign::Center},
                                         std::pair{"right", swf::TextAlign::Right},
                                         std::pair{"justify", swf::TextAlign::Justify}})
            if (equalsIgnoringCase(*text, name))
                out.align = align;
    }
    if (const auto text = given("textDecoration")) {
        if (*text == "none" || *text == "underline")
            out.underline = *text == "underline";
    }
    if (const auto text = given("textIndent"))
        out.indent = orZero(whole(*text));
    return Value(result);
}

Value constructStyleSheet(Vm&, Object* self, std::span<const Value>)
{
    return Value(self);
}

} // namespace

void installStyleSheetClass(Vm& vm, Object* textField)
{
    Object* prototype = vm.newObject();
    FunctionObject* constructor = vm.defineClass("", prototype, &constructStyleSheet, &constructStyleSheet);
    vm.defineMethod(prototype, "transform", &transform);
    textField->defineValue("StyleSheet", Value(constructor), PropertyFlag::DontEnum | PropertyFlag::Version7);
}

} // namespace vdn::avm1
