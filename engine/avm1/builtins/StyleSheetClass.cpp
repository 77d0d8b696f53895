// TextField.StyleSheet: the styles a sheet holds (setStyle, getStyle,
// getStyleNames, clear, parseCSS) and what each sets in text (transform).
#include "engine/avm1/StyleSheets.h"

#include "engine/avm1/ArrayObject.h"
#include "engine/avm1/Builtins.h"
#include "engine/avm1/CaseInsensitive.h"
#include "engine/avm1/FunctionObject.h"
#include "engine/avm1/NumberFormat.h"
#include "engine/avm1/TextFormatObject.h"
#include "engine/avm1/Vm.h"

#include <algorithm>
#include <cctype>
#include <vector>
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
void readStyle(Vm& vm, Object* style, core::TextFormat& out, std::string& display)
{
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
            display = *text;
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
}

Value transform(Vm& vm, Object*, std::span<const Value> args)
{
    if (args.empty() || args[0].isNullish())
        return Value::null();
    core::TextFormat format;
    format.kerning = false;
    TextFormatObject* result = newTextFormat(vm, format);
    if (Object* style = args[0].objectOrNull())
        readStyle(vm, style, result->format(), result->display());
    return Value(result);
}

// A sheet keeps its styles by name in an object of its own, each a copy of
// what the script gave, so that changing the given object later changes
// nothing; getStyle hands out copies too.
constexpr std::string_view StylesProperty = "_css";

Object* stylesOf(Vm& vm, Object* sheet, bool create)
{
    if (Object* styles = sheet->get(vm, StylesProperty).objectOrNull())
        return styles;
    if (!create)
        return nullptr;
    Object* styles = vm.newObject();
    sheet->defineValue(StylesProperty, Value(styles), PropertyFlag::DontEnum);
    return styles;
}

Object* copyOf(Vm& vm, Object* style)
{
    Object* copy = vm.newObject();
    for (const std::string& name : style->enumerableNames(vm))
        copy->set(vm, name, style->get(vm, name));
    return copy;
}

Value setStyle(Vm& vm, Object* self, std::span<const Value> args)
{
    if (args.empty())
        return {};
    const std::string name = vm.toString(args[0]);
    Object* style = args.size() > 1 ? args[1].objectOrNull() : nullptr;
    if (!style) {
        if (Object* styles = stylesOf(vm, self, false))
            styles->remove(vm, name);
        return {};
    }
    stylesOf(vm, self, true)->set(vm, name, Value(copyOf(vm, style)));
    return {};
}

Value getStyle(Vm& vm, Object* self, std::span<const Value> args)
{
    Object* styles = stylesOf(vm, self, false);
    if (!styles || args.empty())
        return Value::null();
    Object* style = styles->get(vm, vm.toString(args[0])).objectOrNull();
    return style ? Value(copyOf(vm, style)) : Value::null();
}

Value getStyleNames(Vm& vm, Object* self, std::span<const Value>)
{
    std::vector<Value> names;
    if (Object* styles = stylesOf(vm, self, false))
        for (const std::string& name : styles->enumerableNames(vm))
            names.emplace_back(name);
    return Value(vm.newArray(std::move(names)));
}

Value clear(Vm& vm, Object* self, std::span<const Value>)
{
    self->defineValue(StylesProperty, Value(vm.newObject()), PropertyFlag::DontEnum);
    return {};
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isWhite(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isWhite(text.back()))
        text.remove_suffix(1);
    return text;
}

// A CSS property's name as a style object holds it: "font-size" is
// fontSize.
std::string camelCase(std::string_view name)
{
    std::string out;
    bool upper = false;
    for (const char c : name) {
        if (c == '-') {
            upper = true;
            continue;
        }
        out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        upper = false;
    }
    return out;
}

// The text without its /* comments */; none for a comment left open.
std::optional<std::string> withoutComments(std::string_view text)
{
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find("/*", at);
        if (open == std::string_view::npos) {
            out += text.substr(at);
            break;
        }
        out += text.substr(at, open - at);
        const std::size_t close = text.find("*/", open + 2);
        if (close == std::string_view::npos)
            return std::nullopt;
        at = close + 2;
    }
    return out;
}

// parseCSS(text): rules of "selectors { name: value; ... }", selectors
// separated by commas, each declaration's name in CSS spelling. Every rule
// adds its properties to the style of each of its selectors, keeping what
// that style had. A rule without its closing brace, or a declaration
// without a colon, makes the whole text false and adds nothing.
Value parseCSS(Vm& vm, Object* self, std::span<const Value> args)
{
    if (args.empty())
        return Value(false);
    const std::optional<std::string> css = withoutComments(vm.toString(args[0]));
    if (!css)
        return Value(false);
    struct Rule {
        std::vector<std::string> selectors;
        std::vector<std::pair<std::string, std::string>> declarations;
    };
    std::vector<Rule> rules;
    std::string_view rest = *css;
    while (!trimmed(rest).empty()) {
        const std::size_t open = rest.find('{');
        const std::size_t close = rest.find('}');
        if (open == std::string_view::npos || close == std::string_view::npos || close < open)
            return Value(false);
        Rule rule;
        std::string_view selectors = rest.substr(0, open);
        while (!selectors.empty()) {
            const std::size_t comma = std::min(selectors.find(','), selectors.size());
            if (const std::string_view selector = trimmed(selectors.substr(0, comma)); !selector.empty())
                rule.selectors.emplace_back(selector);
            selectors.remove_prefix(std::min(comma + 1, selectors.size()));
        }
        std::string_view body = rest.substr(open + 1, close - open - 1);
        while (!trimmed(body).empty()) {
            const std::size_t end = std::min(body.find(';'), body.size());
            const std::string_view declaration = trimmed(body.substr(0, end));
            body.remove_prefix(std::min(end + 1, body.size()));
            if (declaration.empty())
                continue;
            const std::size_t colon = declaration.find(':');
            if (colon == std::string_view::npos)
                return Value(false);
            rule.declarations.emplace_back(camelCase(trimmed(declaration.substr(0, colon))),
                                           std::string(trimmed(declaration.substr(colon + 1))));
        }
        rules.push_back(std::move(rule));
        rest.remove_prefix(close + 1);
    }
    Object* styles = stylesOf(vm, self, true);
    for (const Rule& rule : rules)
        for (const std::string& selector : rule.selectors) {
            Object* style = styles->get(vm, selector).objectOrNull();
            if (!style) {
                style = vm.newObject();
                styles->set(vm, selector, Value(style));
            }
            for (const auto& [name, value] : rule.declarations)
                style->set(vm, name, Value(value));
        }
    return Value(true);
}

Value constructStyleSheet(Vm&, Object* self, std::span<const Value>)
{
    return Value(self);
}

} // namespace

core::StyleRules styleRulesOf(Vm& vm, Object* sheet)
{
    core::StyleRules rules;
    Object* styles = sheet ? stylesOf(vm, sheet, false) : nullptr;
    if (!styles)
        return rules;
    const auto lowered = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
        return text;
    };
    for (const std::string& name : styles->enumerableNames(vm)) {
        Object* style = styles->get(vm, name).objectOrNull();
        if (!style || name.empty())
            continue;
        core::TextFormat format;
        std::string display;
        readStyle(vm, style, format, display);
        if (name.front() == '.')
            rules.classes[lowered(name.substr(1))] = format;
        else
            rules.tags[lowered(name)] = format;
    }
    return rules;
}

void installStyleSheetClass(Vm& vm, Object* textField)
{
    Object* prototype = vm.newObject();
    FunctionObject* constructor = vm.defineClass("", prototype, &constructStyleSheet, &constructStyleSheet);
    vm.defineMethod(prototype, "transform", &transform);
    vm.defineMethod(prototype, "setStyle", &setStyle);
    vm.defineMethod(prototype, "getStyle", &getStyle);
    vm.defineMethod(prototype, "getStyleNames", &getStyleNames);
    vm.defineMethod(prototype, "clear", &clear);
    vm.defineMethod(prototype, "parseCSS", &parseCSS);
    textField->defineValue("StyleSheet", Value(constructor), PropertyFlag::DontEnum | PropertyFlag::Version7);
}

} // namespace vdn::avm1
