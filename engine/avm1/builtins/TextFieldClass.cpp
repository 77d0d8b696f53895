// TextField: the script side of edit text fields, and createTextField on clips.
#include "engine/avm1/ArrayObject.h"
#include "engine/avm1/Builtins.h"
#include "engine/avm1/StyleSheets.h"
#include "engine/avm1/CaseInsensitive.h"
#include "engine/avm1/ClipObject.h"
#include "engine/avm1/FilterObject.h"
#include "engine/avm1/FunctionObject.h"
#include "engine/avm1/ScriptObjects.h"
#include "engine/avm1/TextFieldObject.h"
#include "engine/avm1/TextFields.h"
#include "engine/avm1/TextFormatObject.h"
#include "engine/avm1/Vm.h"
#include "engine/avm1/builtins/TextSnapshotClass.h"
#include "engine/core/EditTextObject.h"
#include "engine/core/MovieClip.h"
#include "engine/core/TextFonts.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vdn::avm1 {

namespace {

using Options = core::EditTextObject::Options;
using AutoSize = core::EditTextObject::AutoSize;

// In the order Flash Player 8 defines them; for..in lists them backwards.
enum class Property {
    GridFitType, AntiAliasType, Thickness, Sharpness, Filters, Scroll, MaxScroll, BorderColor, BackgroundColor,
    TextColor, TabIndex, AutoSizeMode, Text, Type, HtmlText, Variable, HScroll, MaxHScroll, MaxChars, EmbedFonts,
    Html, Border, Background, WordWrap, Password, Multiline, Selectable, Length, BottomScroll, TextWidth,
    TextHeight, Restrict, CondenseWhite, MouseWheelEnabled, StyleSheet,
};

constexpr std::array<std::string_view, 35> propertyNames{
    "gridFitType", "antiAliasType", "thickness", "sharpness", "filters", "scroll", "maxscroll", "borderColor",
    "backgroundColor", "textColor", "tabIndex", "autoSize", "text", "type", "htmlText", "variable", "hscroll",
    "maxhscroll", "maxChars", "embedFonts", "html", "border", "background", "wordWrap", "password", "multiline",
    "selectable", "length", "bottomScroll", "textWidth", "textHeight", "restrict", "condenseWhite",
    "mouseWheelEnabled", "styleSheet"};

core::EditTextObject* fieldOf(Object* self)
{
    auto* object = dynamic_cast<TextFieldObject*>(self);
    return object ? object->field() : nullptr;
}

// Flash Player reports text sizes and scroll positions in whole pixels,
// cut down.
double wholePixels(double pixels)
{
    return std::floor(pixels);
}

constexpr std::array<const char*, 3> gridFitNames{"none", "pixel", "subpixel"};

const char* autoSizeName(AutoSize mode)
{
    switch (mode) {
    case AutoSize::Left: return "left";
    case AutoSize::Center: return "center";
    case AutoSize::Right: return "right";
    case AutoSize::None: break;
    }
    return "none";
}

Value readProperty(Vm& vm, TextFieldObject& object, core::EditTextObject& field, Property property)
{
    const Options& options = field.options();
    switch (property) {
    case Property::GridFitType: return Value(gridFitNames[std::min<std::size_t>(object.textSettings().gridFit, 2)]);
    case Property::AntiAliasType: return Value(object.textSettings().useFlashType ? "advanced" : "normal");
    case Property::Thickness: return Value(double(object.textSettings().thickness));
    case Property::Sharpness: return Value(double(object.textSettings().sharpness));
    case Property::Filters: return displayFilters(vm, field);
    case Property::Scroll: return Value(field.scroll());
    case Property::MaxScroll: return Value(field.maxScroll());
    case Property::BorderColor: return Value(double(options.borderColor));
    case Property::BackgroundColor: return Value(double(options.backgroundColor));
    case Property::TextColor:
        return Value(double(field.textFormat(0, 1).color.value_or(field.newTextFormat().color.value_or(0))));
    case Property::TabIndex: return object.tabIndex() ? Value(*object.tabIndex()) : Value();
    case Property::AutoSizeMode: return Value(autoSizeName(options.autoSize));
    case Property::Text: return Value(field.text());
    case Property::Type: return Value(options.editable ? "input" : "dynamic");
    case Property::HtmlText:
        // With a style sheet a field gives markup, html option or not.
        return Value(object.styleSheet() && !field.styledSource() ? field.htmlOfText() : field.htmlText());
    case Property::Variable: return options.variable.empty() ? Value::null() : Value(options.variable);
    case Property::HScroll: return Value(wholePixels(field.hscroll()));
    case Property::MaxHScroll: return Value(field.maxHScroll());
    case Property::MaxChars: return options.maxChars == 0 ? Value::null() : Value(double(options.maxChars));
    case Property::EmbedFonts: return Value(options.embedFonts);
    case Property::Html: return Value(options.html);
    case Property::Border: return Value(options.border);
    case Property::Background: return Value(options.background);
    case Property::WordWrap: return Value(options.wordWrap);
    case Property::Password: return Value(options.password);
    case Property::Multiline: return Value(options.multiline);
    case Property::Selectable: return Value(options.selectable);
    case Property::Length: return Value(double(field.length()));
    case Property::BottomScroll: return Value(field.bottomScroll());
    case Property::TextWidth: return Value(wholePixels(field.textWidth()));
    case Property::TextHeight: return Value(wholePixels(field.textHeight()));
    case Property::Restrict:
        return options.restrict ? Value(core::utf8FromUtf16(*options.restrict)) : Value::null();
    case Property::CondenseWhite: return Value(options.condenseWhite);
    case Property::MouseWheelEnabled: return Value(options.mouseWheelEnabled);
    case Property::StyleSheet: return object.styleSheet() ? Value(object.styleSheet()) : Value();
    }
    return {};
}

std::uint32_t colorOf(Vm& vm, const Value& value)
{
    const double number = vm.toNumber(value);
    if (!std::isfinite(number))
        return 0;
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(number)) & 0xFFFFFF;
}

void writeProperty(Vm& vm, TextFieldObject& object, core::EditTextObject& field, Property property,
                   const Value& value)
{
    Options options = field.options();
    const auto flag = [&](bool Options::*member) {
        options.*member = vm.toBoolean(value);
        field.setOptions(options);
    };
    switch (property) {
    case Property::Scroll: {
        // Flash Player keeps the first line shown as a 32-bit index from 0,
        // so the line number less one wraps: -2^31 lands on the last line.
        const auto index = static_cast<std::int32_t>(static_cast<std::uint32_t>(vm.toInt32(value)) - 1U);
        field.setScroll(index < 0 ? 1 : (index == INT32_MAX ? INT32_MAX : index + 1));
        return;
    }
    case Property::HScroll:
        // Whole pixels, by the 32-bit conversion: 2^31 wraps below zero.
        field.setHScroll(vm.toInt32(value));
        return;
    case Property::BorderColor:
        options.borderColor = colorOf(vm, value);
        field.setOptions(options);
        return;
    case Property::BackgroundColor:
        options.backgroundColor = colorOf(vm, value);
        field.setOptions(options);
        return;
    case Property::TextColor: {
        core::TextFormat color;
        color.color = colorOf(vm, value);
        field.setTextFormat(0, field.length(), color);
        field.setNewTextFormat(color);
        return;
    }
    case Property::AutoSizeMode: {
        if (value.isBoolean()) {
            options.autoSize = value.asBoolean() ? AutoSize::Left : AutoSize::None;
        } else {
            std::string name = vm.toString(value);
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
            options.autoSize = name == "left"     ? AutoSize::Left
                               : name == "center" ? AutoSize::Center
                               : name == "right"  ? AutoSize::Right
                                                  : AutoSize::None;
        }
        field.setOptions(options);
        return;
    }
    case Property::Text:
    case Property::HtmlText:
        if (object.styleSheet())
            field.setStyledHtml(vm.toString(value), styleRulesOf(vm, object.styleSheet()));
        else if (property == Property::Text)
            field.setText(vm.toString(value));
        else
            field.setHtmlText(vm.toString(value));
        object.scripts().textFields().writeBinding(vm, field);
        return;
    case Property::StyleSheet:
        // A sheet given again reads the field's markup anew in its styles;
        // taking it away leaves the text as it was set.
        // Only what typeof calls an object is taken: not a clip, not a function.
        object.setStyleSheet(value.objectOrNull() && std::string_view(value.objectOrNull()->typeOfName()) == "object"
                                 ? value.objectOrNull()
                                 : nullptr);
        if (!object.styleSheet())
            field.forgetStyledSource();
        else if (const std::optional<std::string> source = field.styledSource())
            field.setStyledHtml(*source, styleRulesOf(vm, object.styleSheet()));
        return;
    case Property::Type: {
        const std::string type = vm.toString(value);
        if (type == "input" || type == "dynamic") {
            options.editable = type == "input";
            field.setOptions(options);
        }
        return;
    }
    case Property::TabIndex:
        object.setTabIndex(value.isNullish() ? std::nullopt : std::optional(vm.toNumber(value)));
        return;
    case Property::Variable:
        options.variable = value.isNullish() ? std::string() : vm.toString(value);
        field.setOptions(options);
        return;
    case Property::MaxChars: {
        const double number = vm.toNumber(value);
        options.maxChars = std::isfinite(number) && number > 0 && number < 4294967295.0
                               ? static_cast<std::uint32_t>(number)
                               : 0;
        field.setOptions(options);
        return;
    }
    case Property::Restrict:
        if (value.isNullish())
            options.restrict.reset();
        else
            options.restrict = core::utf16FromUtf8(vm.toString(value));
        field.setOptions(options);
        return;
    // The Flash 8 settings take the names the player knows, in any letter
    // case; any other name leaves them.
    case Property::AntiAliasType: {
        const std::string name = vm.toString(value);
        for (bool advanced : {false, true})
            if (equalsIgnoringCase(name, advanced ? "advanced" : "normal"))
                object.textSettings().useFlashType = advanced;
        return;
    }
    case Property::GridFitType: {
        const std::string name = vm.toString(value);
        for (std::size_t i = 0; i < gridFitNames.size(); ++i)
            if (equalsIgnoringCase(name, gridFitNames[i]))
                object.textSettings().gridFit = static_cast<std::uint8_t>(i);
        return;
    }
    case Property::Thickness:
        object.textSettings().thickness = static_cast<float>(vm.toNumber(value));
        return;
    case Property::Sharpness:
        object.textSettings().sharpness = static_cast<float>(vm.toNumber(value));
        return;
    case Property::Filters:
        setDisplayFilters(vm, field, field.context(), value);
        return;
    case Property::EmbedFonts: return flag(&Options::embedFonts);
    case Property::Html: return flag(&Options::html);
    case Property::Border: return flag(&Options::border);
    case Property::Background: return flag(&Options::background);
    case Property::WordWrap: return flag(&Options::wordWrap);
    case Property::Password: return flag(&Options::password);
    case Property::Multiline: return flag(&Options::multiline);
    case Property::Selectable: return flag(&Options::selectable);
    case Property::CondenseWhite: return flag(&Options::condenseWhite);
    case Property::MouseWheelEnabled: return flag(&Options::mouseWheelEnabled);
    default:
        return; // read-only, or not kept
    }
}

template <Property P>
Value getProperty(Vm& vm, Object* self, std::span<const Value>)
{
    core::EditTextObject* field = fieldOf(self);
    return field ? readProperty(vm, *static_cast<TextFieldObject*>(self), *field, P) : Value();
}

template <Property P>
Value setProperty(Vm& vm, Object* self, std::span<const Value> args)
{
    if (core::EditTextObject* field = fieldOf(self))
        writeProperty(vm, *static_cast<TextFieldObject*>(self), *field, P, argument(args, 0));
    return {};
}

template <std::size_t... I>
void defineProperties(Vm& vm, Object* prototype, std::index_sequence<I...>)
{
    // The properties of Flash Player 8's text (the first five) are hidden
    // from older movies: there a write makes a plain property instead.
    (prototype->defineAccessor(propertyNames[I], vm.newNative(&getProperty<static_cast<Property>(I)>),
                               vm.newNative(&setProperty<static_cast<Property>(I)>),
                               I <= static_cast<std::size_t>(Property::Filters) ? PropertyFlag::Version8 : 0),
     ...);
}

// A text position from a script: whole, within the text; a negative or
// missing one means the default.
std::size_t indexArgument(Vm& vm, std::span<const Value> args, std::size_t index, std::size_t fallback)
{
    if (index >= args.size())
        return fallback;
    const double number = vm.toNumber(args[index]);
    if (!std::isfinite(number) || number < 0)
        return fallback;
    return static_cast<std::size_t>(std::min(number, double(std::numeric_limits<std::int32_t>::max())));
}

// getTextFormat(), (index) or (begin, end).
Value getTextFormat(Vm& vm, Object* self, std::span<const Value> args)
{
    core::EditTextObject* field = fieldOf(self);
    if (!field)
        return {};
    const std::size_t begin = indexArgument(vm, args, 0, 0);
    const std::size_t end = args.size() >= 2 ? indexArgument(vm, args, 1, field->length())
                            : args.size() == 1 ? begin + 1
                                               : field->length();
    return Value(newTextFormat(vm, field->textFormat(begin, end)));
}

// setTextFormat(format), (index, format) or (begin, end, format).
Value setTextFormat(Vm& vm, Object* self, std::span<const Value> args)
{
    core::EditTextObject* field = fieldOf(self);
    if (!field || args.empty())
        return {};
    auto* format = dynamic_cast<TextFormatObject*>(args.back().objectOrNull());
    if (!format)
        return {};
    std::size_t begin = 0;
    std::size_t end = field->length();
    if (args.size() == 2) {
        begin = indexArgument(vm, args, 0, 0);
        end = begin + 1;
    } else if (args.size() >= 3) {
        begin = indexArgument(vm, args, 0, 0);
        end = indexArgument(vm, args, 1, field->length());
    }
    field->setTextFormat(begin, end, format->format());
    return {};
}

Value getNewTextFormat(Vm& vm, Object* self, std::span<const Value>)
{
    core::EditTextObject* field = fieldOf(self);
    return field ? Value(newTextFormat(vm, field->newTextFormat())) : Value();
}

Value setNewTextFormat(Vm&, Object* self, std::span<const Value> args)
{
    core::EditTextObject* field = fieldOf(self);
    auto* format = dynamic_cast<TextFormatObject*>(argument(args, 0).objectOrNull());
    if (field && format)
        field->setNewTextFormat(format->format());
    return {};
}

Value replaceSel(Vm& vm, Object* self, std::span<const Value> args)
{
    core::EditTextObject* field = fieldOf(self);
    if (field && !args.empty())
        field->replaceSelection(vm.toString(args[0]));
    return {};
}

Value replaceText(Vm& vm, Object* self, std::span<const Value> args)
{
    core::EditTextObject* field = fieldOf(self);
    if (!field || args.size() < 3)
        return {};
    const std::size_t begin = indexArgument(vm, args, 0, 0);
    const std::size_t end = indexArgument(vm, args, 1, 0);
    if (end < begin)
        return {};
    field->replaceText(begin, end, vm.toString(args[2]));
    return {};
}

Value removeTextField(Vm&, Object* self, std::span<const Value>)
{
    if (auto* object = dynamic_cast<TextFieldObject*>(self))
        object->removeFromStage();
    return {};
}

Value getDepth(Vm&, Object* self, std::span<const Value>)
{
    auto* object = dynamic_cast<TextFieldObject*>(self);
    return object && object->field() ? Value(object->depth()) : Value();
}

Value textFieldConstruct(Vm&, Object*, std::span<const Value>)
{
    return {};
}

// createTextField(name, depth, x, y, width, height): a new empty field in
// this clip, in place of whatever is at that depth. Flash Player 8 gives the
// field back; earlier movies get nothing.
Value createTextField(Vm& vm, Object* self, std::span<const Value> args)
{
    auto* clipObject = dynamic_cast<ClipObject*>(self);
    core::MovieClip* clip = clipObject ? clipObject->clip() : nullptr;
    if (!clip || args.size() < 6)
        return {};
    const std::string name = vm.toString(args[0]);
    const std::int64_t depth = std::int64_t{vm.toInt32(args[1])} + ScriptDepthOffset;
    const auto twips = [&](const Value& value) {
        const double number = vm.toNumber(value);
        return std::isfinite(number)
                   ? static_cast<std::int32_t>(std::clamp(std::round(number * swf::Twips::perPixel), -2147483647.0, 2147483647.0))
                   : 0;
    };
    if (depth < 0 || depth > std::numeric_limits<std::int32_t>::max())
        return {};
    core::Placement placement;
    placement.name = name;
    placement.matrix.translateX.value = twips(args[2]);
    placement.matrix.translateY.value = twips(args[3]);
    swf::Rect bounds;
    bounds.xMax.value = std::max(0, twips(args[4]));
    bounds.yMax.value = std::max(0, twips(args[5]));
    auto field = std::make_unique<core::EditTextObject>(clip->context(), nullptr, bounds, static_cast<std::int32_t>(depth),
                                                        std::move(placement), clip, core::DisplayObject::Origin::Script);
    core::EditTextObject& placed = *field;
    clip->placeObjectByScript(std::move(field));
    ScriptObjects& scripts = clipObject->scripts();
    TextFieldObject* object = scripts.textFields().objectFor(placed);
    return vm.swfVersion() >= 8 ? Value(object) : Value();
}

// TextField.getFontList(): the names of the system's font families.
Value getFontList(Vm& vm, Object*, std::span<const Value>)
{
    std::vector<Value> names;
    for (const std::string& family : core::DeviceFontMetrics::current().families())
        names.emplace_back(family);
    return Value(vm.newArray(std::move(names)));
}

} // namespace

void installTextFieldClass(Vm& vm)
{
    Object* prototype = vm.newObject();
    FunctionObject* textField = vm.defineClass("TextField", prototype, &textFieldConstruct);
    defineProperties(vm, prototype, std::make_index_sequence<propertyNames.size()>());
    vm.defineMethod(prototype, "replaceSel", &replaceSel);
    vm.defineMethod(textField, "getFontList", &getFontList);
    vm.defineMethod(prototype, "replaceText", &replaceText, PropertyFlag::Hidden | PropertyFlag::Version7);
    vm.defineMethod(prototype, "getTextFormat", &getTextFormat);
    vm.defineMethod(prototype, "setTextFormat", &setTextFormat);
    vm.defineMethod(prototype, "getNewTextFormat", &getNewTextFormat);
    vm.defineMethod(prototype, "setNewTextFormat", &setNewTextFormat);
    vm.defineMethod(prototype, "removeTextField", &removeTextField);
    vm.defineMethod(prototype, "getDepth", &getDepth);
    if (Object* movieClip = vm.prototypes().movieClip)
        vm.defineMethod(movieClip, "createTextField", &createTextField);
    installTextSnapshotClass(vm);
    installStyleSheetClass(vm, textField);
}

} // namespace vdn::avm1
