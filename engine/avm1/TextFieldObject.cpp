#include "engine/avm1/TextFieldObject.h"

#include "engine/avm1/ClipObject.h"
#include "engine/avm1/PlacementMatrix.h"
#include "engine/avm1/ScriptRunner.h"
#include "engine/avm1/TextFields.h"
#include "engine/avm1/Vm.h"
#include "engine/core/EditTextObject.h"
#include "engine/core/MovieClip.h"
#include "engine/core/MovieContext.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vdn::avm1 {

namespace {

// The field's box in its parent's twips: xMin, xMax, yMin, yMax.
std::array<double, 4> boxInParent(const core::EditTextObject& field)
{
    const swf::Matrix& m = field.placement().matrix;
    const swf::Rect& r = field.bounds();
    std::array<double, 4> out{1e300, -1e300, 1e300, -1e300};
    for (double x : {double(r.xMin.value), double(r.xMax.value)})
        for (double y : {double(r.yMin.value), double(r.yMax.value)}) {
            const double px = m.scaleX * x + m.rotateSkew1 * y + m.translateX.value;
            const double py = m.rotateSkew0 * x + m.scaleY * y + m.translateY.value;
            out = {std::min(out[0], px), std::max(out[1], px), std::min(out[2], py), std::max(out[3], py)};
        }
    return out;
}

} // namespace

TextFieldObject::TextFieldObject(Object* prototype, ScriptRunner& runner, core::EditTextObject* field)
    : StageObject(prototype), m_runner(runner), m_field(field), m_name(field->placement().name)
{
}

core::EditTextObject* TextFieldObject::field()
{
    m_runner.checkClips();
    return m_field;
}

bool TextFieldObject::isOnStage() const
{
    return const_cast<TextFieldObject*>(this)->field() != nullptr;
}

std::string TextFieldObject::instanceName() const
{
    return m_name;
}

StageObject* TextFieldObject::parentObject()
{
    core::EditTextObject* field = this->field();
    return field && field->parent() ? m_runner.objectFor(*field->parent()) : nullptr;
}

StageObject* TextFieldObject::rootObject()
{
    return m_runner.root() ? m_runner.objectFor(*m_runner.root()) : nullptr;
}

StageObject* TextFieldObject::levelObject(int level)
{
    return level == 0 ? rootObject() : nullptr;
}

Value TextFieldObject::displayProperty(Vm& vm, DisplayProperty property)
{
    core::EditTextObject* field = this->field();
    if (!field)
        return {};
    const core::Placement& placement = field->placement();
    const swf::Matrix& matrix = placement.matrix;
    switch (property) {
    // A field's position is where its box starts, as Flash Player reports it.
    case DisplayProperty::X:
        return Value((matrix.translateX.value + field->bounds().xMin.value) / double(swf::Twips::perPixel));
    case DisplayProperty::Y:
        return Value((matrix.translateY.value + field->bounds().yMin.value) / double(swf::Twips::perPixel));
    case DisplayProperty::XScale:
        return Value(columnScale(matrix.scaleX, matrix.rotateSkew0) * 100);
    case DisplayProperty::YScale:
        return Value(columnScale(matrix.rotateSkew1, matrix.scaleY) * 100);
    case DisplayProperty::Rotation:
        return Value(std::atan2(matrix.rotateSkew0, matrix.scaleX) * 180 / std::numbers::pi);
    case DisplayProperty::Alpha:
        return Value(placement.colorTransform.alphaMultiply / 256.0 * 100);
    case DisplayProperty::Visible:
        return Value(placement.visible);
    case DisplayProperty::Width:
    case DisplayProperty::Height: {
        const auto box = boxInParent(*field);
        const double twips = property == DisplayProperty::Width ? box[1] - box[0] : box[3] - box[2];
        return Value(std::round(twips) / swf::Twips::perPixel);
    }
    case DisplayProperty::Target:
        return Value(slashPath());
    case DisplayProperty::Name:
        return Value(placement.name);
    case DisplayProperty::DropTarget:
    case DisplayProperty::Url:
        return Value("");
    case DisplayProperty::HighQuality:
        return Value(1);
    case DisplayProperty::FocusRect:
        return Value(true);
    case DisplayProperty::SoundBufTime:
        return Value(5);
    case DisplayProperty::Quality:
        return Value("HIGH");
    case DisplayProperty::XMouse:
    case DisplayProperty::YMouse: {
        double x = vm.input().mouseX - matrix.translateX.pixels();
        double y = vm.input().mouseY - matrix.translateY.pixels();
        for (const core::MovieClip* link = field->parent(); link && link->parent(); link = link->parent()) {
            x -= link->placement().matrix.translateX.pixels();
            y -= link->placement().matrix.translateY.pixels();
        }
        return Value(property == DisplayProperty::XMouse ? x : y);
    }
    case DisplayProperty::CurrentFrame:
    case DisplayProperty::TotalFrames:
    case DisplayProperty::FramesLoaded:
        break;
    }
    return {};
}

void TextFieldObject::setDisplayProperty(Vm& vm, DisplayProperty property, const Value& value)
{
    core::EditTextObject* field = this->field();
    if (!field)
        return;
    const double number = vm.toNumber(value);
    core::Placement placement = field->placement();
    swf::Matrix& matrix = placement.matrix;
    const double rotation = std::atan2(matrix.rotateSkew0, matrix.scaleX);
    const double xScale = columnScale(matrix.scaleX, matrix.rotateSkew0);
    const double yScale = columnScale(matrix.rotateSkew1, matrix.scaleY);
    const auto twips = [](double pixels) {
        return static_cast<std::int32_t>(std::clamp(std::round(pixels * swf::Twips::perPixel), -2147483648.0, 2147483647.0));
    };
    // A NaN or infinite value leaves a property as it was, as for clips.
    if (!std::isfinite(number) && property != DisplayProperty::Visible && property != DisplayProperty::Name)
        return;
    switch (property) {
    case DisplayProperty::X:
        matrix.translateX.value = twips(number - field->bounds().xMin.pixels());
        break;
    case DisplayProperty::Y:
        matrix.translateY.value = twips(number - field->bounds().yMin.pixels());
        break;
    case DisplayProperty::XScale:
        matrix.scaleX = std::cos(rotation) * number / 100;
        matrix.rotateSkew0 = std::sin(rotation) * number / 100;
        break;
    case DisplayProperty::YScale:
        matrix.rotateSkew1 = -std::sin(rotation) * number / 100;
        matrix.scaleY = std::cos(rotation) * number / 100;
        break;
    case DisplayProperty::Rotation: {
        const double radians = number * std::numbers::pi / 180;
        matrix.scaleX = std::cos(radians) * xScale;
        matrix.rotateSkew0 = std::sin(radians) * xScale;
        matrix.rotateSkew1 = -std::sin(radians) * yScale;
        matrix.scaleY = std::cos(radians) * yScale;
        break;
    }
    case DisplayProperty::Alpha:
        placement.colorTransform.alphaMultiply = static_cast<std::int16_t>(std::clamp(number * 2.56, -32768.0, 32767.0));
        break;
    case DisplayProperty::Visible:
        placement.visible = vm.toBoolean(value);
        break;
    case DisplayProperty::Width:
        // A field's size is its box, not a scale of it.
        field->setWidth(xScale > 0 ? number / xScale : number);
        return;
    case DisplayProperty::Height:
        field->setHeight(yScale > 0 ? number / yScale : number);
        return;
    case DisplayProperty::Name:
        placement.name = vm.toString(value);
        m_name = placement.name;
        break;
    default:
        return;
    }
    field->setPlacement(std::move(placement));
    field->context().markChanged();
}

std::optional<std::array<double, 4>> TextFieldObject::bounds(StageObject* space)
{
    core::EditTextObject* field = this->field();
    if (!field)
        return std::nullopt;
    const swf::Rect& r = field->bounds();
    std::array<double, 4> box{double(r.xMin.value), double(r.xMax.value), double(r.yMin.value), double(r.yMax.value)};
    if (space && space != this)
        box = boxInParent(*field);
    const auto pixels = [](double twips) { return std::round(twips) / swf::Twips::perPixel; };
    return std::array<double, 4>{pixels(box[0]), pixels(box[1]), pixels(box[2]), pixels(box[3])};
}

ScriptColorTransform TextFieldObject::colorTransform()
{
    ScriptColorTransform out;
    core::EditTextObject* field = this->field();
    if (!field)
        return out;
    const swf::ColorTransform& c = field->placement().colorTransform;
    out = {c.redMultiply / 2.56,   double(c.redAdd),  c.greenMultiply / 2.56, double(c.greenAdd),
           c.blueMultiply / 2.56,  double(c.blueAdd), c.alphaMultiply / 2.56, double(c.alphaAdd)};
    return out;
}

void TextFieldObject::setColorTransform(const ScriptColorTransform& transform)
{
    core::EditTextObject* field = this->field();
    if (!field)
        return;
    const auto fixed = [](double value) {
        return static_cast<std::int16_t>(std::clamp(std::trunc(value), -32768.0, 32767.0));
    };
    core::Placement placement = field->placement();
    swf::ColorTransform& c = placement.colorTransform;
    c.redMultiply = fixed(transform.redPercent * 2.56);
    c.greenMultiply = fixed(transform.greenPercent * 2.56);
    c.blueMultiply = fixed(transform.bluePercent * 2.56);
    c.alphaMultiply = fixed(transform.alphaPercent * 2.56);
    c.redAdd = fixed(transform.redOffset);
    c.greenAdd = fixed(transform.greenOffset);
    c.blueAdd = fixed(transform.blueOffset);
    c.alphaAdd = fixed(transform.alphaOffset);
    field->setPlacement(std::move(placement));
    field->context().markChanged();
}

std::int32_t TextFieldObject::depth()
{
    core::EditTextObject* field = this->field();
    return field ? field->depth() - ScriptDepthOffset : 0;
}

void TextFieldObject::removeFromStage()
{
    core::EditTextObject* field = this->field();
    if (!field || !field->parent() || field->depth() < ScriptDepthOffset)
        return;
    field->parent()->removeByScript(field->depth());
    m_runner.displayChanged();
}

void TextFieldObject::swapDepths(std::int32_t depth)
{
    core::EditTextObject* field = this->field();
    const std::int64_t target = std::int64_t{depth} + ScriptDepthOffset;
    if (!field || !field->parent() || target < 0 || target > 2147483647)
        return;
    field->parent()->swapByScript(field->depth(), static_cast<std::int32_t>(target));
    m_runner.displayChanged();
}

} // namespace vdn::avm1
