#include "engine/avm1/ButtonScriptObject.h"

#include "engine/avm1/ButtonDispatch.h"
#include "engine/avm1/ClipObject.h"
#include "engine/avm1/PlacementMatrix.h"
#include "engine/avm1/ScriptRunner.h"
#include "engine/avm1/Vm.h"
#include "engine/core/Affine.h"
#include "engine/core/ButtonObject.h"
#include "engine/core/MovieContext.h"
#include "engine/core/MovieClip.h"
#include "engine/core/ShapeObject.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace vdn::avm1 {

namespace {

using Box = std::array<double, 4>; // xMin, xMax, yMin, yMax

void unite(std::optional<Box>& into, const swf::Rect& rect, const core::Affine& map)
{
    for (double x : {double(rect.xMin.value), double(rect.xMax.value)})
        for (double y : {double(rect.yMin.value), double(rect.yMax.value)}) {
            const double px = map.mapX(x, y);
            const double py = map.mapY(x, y);
            if (!into)
                into = Box{px, px, py, py};
            else
                into = Box{std::min((*into)[0], px), std::max((*into)[1], px), std::min((*into)[2], py),
                           std::max((*into)[3], py)};
        }
}

} // namespace

ButtonScriptObject::ButtonScriptObject(Object* prototype, ButtonDispatch& dispatch, core::ButtonObject* button)
    : StageObject(prototype), m_dispatch(dispatch), m_button(button), m_name(button->placement().name)
{
}

core::ButtonObject* ButtonScriptObject::button()
{
    m_dispatch.checkButtons();
    return m_button;
}

bool ButtonScriptObject::isOnStage() const
{
    return const_cast<ButtonScriptObject*>(this)->button() != nullptr;
}

std::string ButtonScriptObject::instanceName() const
{
    return m_name;
}

StageObject* ButtonScriptObject::parentObject()
{
    core::ButtonObject* button = this->button();
    return button && button->parent() ? m_dispatch.runner().objectFor(*button->parent()) : nullptr;
}

StageObject* ButtonScriptObject::rootObject()
{
    core::MovieClip* root = m_dispatch.runner().root();
    return root ? m_dispatch.runner().objectFor(*root) : nullptr;
}

StageObject* ButtonScriptObject::levelObject(int level)
{
    return level == 0 ? rootObject() : nullptr;
}

std::int32_t ButtonScriptObject::depth()
{
    core::ButtonObject* button = this->button();
    return button ? button->depth() - ScriptDepthOffset : 0;
}

void ButtonScriptObject::removeFromStage()
{
    // As for clips: only what sits at the depths scripts use goes, short
    // of the deepest ones the player keeps for itself.
    constexpr std::int32_t maximumRemovableDepth = 2130706416;
    core::ButtonObject* button = this->button();
    if (!button || !button->parent() || button->depth() < ScriptDepthOffset || button->depth() >= maximumRemovableDepth)
        return;
    button->parent()->removeByScript(button->depth());
    m_dispatch.runner().displayChanged();
}

void ButtonScriptObject::swapDepths(std::int32_t depth)
{
    core::ButtonObject* button = this->button();
    const std::int64_t target = std::int64_t{depth} + ScriptDepthOffset;
    if (!button || !button->parent() || target < 0 || target > std::numeric_limits<std::int32_t>::max())
        return;
    button->parent()->swapByScript(button->depth(), static_cast<std::int32_t>(target));
    m_dispatch.runner().displayChanged();
}

Value ButtonScriptObject::displayProperty(Vm& vm, DisplayProperty property)
{
    core::ButtonObject* button = this->button();
    if (!button)
        return {};
    const core::Placement& placement = button->placement();
    const swf::Matrix& matrix = placement.matrix;
    switch (property) {
    case DisplayProperty::X:
        return Value(matrix.translateX.pixels());
    case DisplayProperty::Y:
        return Value(matrix.translateY.pixels());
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
        const auto box = bounds(parentObject());
        if (!box)
            return Value(0);
        return Value(property == DisplayProperty::Width ? (*box)[1] - (*box)[0] : (*box)[3] - (*box)[2]);
    }
    case DisplayProperty::Target:
        return Value(slashPath());
    case DisplayProperty::Name:
        return Value(placement.name);
    case DisplayProperty::HighQuality:
        return Value(1);
    case DisplayProperty::Quality:
        return Value("HIGH");
    case DisplayProperty::SoundBufTime:
        return Value(5);
    case DisplayProperty::XMouse:
    case DisplayProperty::YMouse: {
        StageObject* parent = parentObject();
        if (!parent)
            return {};
        const double x = vm.toNumber(parent->displayProperty(vm, DisplayProperty::XMouse));
        const double y = vm.toNumber(parent->displayProperty(vm, DisplayProperty::YMouse));
        const core::Affine toButton = core::affineOf(matrix).inverted();
        const double twipsX = toButton.mapX(x * swf::Twips::perPixel, y * swf::Twips::perPixel);
        const double twipsY = toButton.mapY(x * swf::Twips::perPixel, y * swf::Twips::perPixel);
        return Value((property == DisplayProperty::XMouse ? twipsX : twipsY) / swf::Twips::perPixel);
    }
    default:
        return {};
    }
}

void ButtonScriptObject::setDisplayProperty(Vm& vm, DisplayProperty property, const Value& value)
{
    core::ButtonObject* button = this->button();
    if (!button)
        return;
    const double number = vm.toNumber(value);
    core::Placement placement = button->placement();
    swf::Matrix& matrix = placement.matrix;
    const double rotation = std::atan2(matrix.rotateSkew0, matrix.scaleX);
    const double xScale = columnScale(matrix.scaleX, matrix.rotateSkew0) * 100 / 100;
    const double yScale = columnScale(matrix.rotateSkew1, matrix.scaleY) * 100 / 100;
    const bool finite = std::isfinite(number);
    switch (property) {
    case DisplayProperty::X:
        if (finite)
            matrix.translateX.value = positionTwips(number);
        break;
    case DisplayProperty::Y:
        if (finite)
            matrix.translateY.value = positionTwips(number);
        break;
    case DisplayProperty::XScale:
        if (finite) {
            matrix.scaleX = std::cos(rotation) * number / 100;
            matrix.rotateSkew0 = std::sin(rotation) * number / 100;
        }
        break;
    case DisplayProperty::YScale:
        if (finite) {
            matrix.rotateSkew1 = -std::sin(rotation) * number / 100;
            matrix.scaleY = std::cos(rotation) * number / 100;
        }
        break;
    case DisplayProperty::Rotation:
        if (finite) {
            const double radians = number * std::numbers::pi / 180;
            matrix.scaleX = std::cos(radians) * xScale;
            matrix.rotateSkew0 = std::sin(radians) * xScale;
            matrix.rotateSkew1 = -std::sin(radians) * yScale;
            matrix.scaleY = std::cos(radians) * yScale;
        }
        break;
    case DisplayProperty::Alpha:
        if (finite)
            placement.colorTransform.alphaMultiply =
                static_cast<std::int16_t>(std::clamp(number * 2.56, -32768.0, 32767.0));
        break;
    case DisplayProperty::Visible:
        placement.visible = vm.toBoolean(value);
        break;
    case DisplayProperty::Name:
        placement.name = vm.toString(value);
        m_name = placement.name;
        break;
    default:
        return;
    }
    button->setPlacement(std::move(placement));
    button->context().markChanged();
}

std::optional<std::array<double, 4>> ButtonScriptObject::bounds(StageObject* space)
{
    core::ButtonObject* button = this->button();
    if (!button)
        return std::nullopt;
    // Into the parent's twips when asked for the parent's space, else the button's own.
    const core::Affine outer = space && space != this ? core::affineOf(button->placement().matrix) : core::Affine{};
    std::optional<Box> box;
    for (const auto& [depth, child] : button->displayList()) {
        const core::Affine map = core::affineOf(child->placement().matrix).then(outer);
        if (child->kind() == core::DisplayObject::Kind::Shape) {
            unite(box, static_cast<const core::ShapeObject&>(*child).shape().bounds, map);
        } else if (child->kind() == core::DisplayObject::Kind::MovieClip) {
            // A clip in a state: its own box, in pixels of its own space.
            auto& clip = static_cast<core::MovieClip&>(*child);
            if (const auto inner = m_dispatch.runner().objectFor(clip)->bounds(nullptr)) {
                // A child scaled past the twips range is held at its ends.
                const auto twips = [](double pixels) {
                    const double value = pixels * swf::Twips::perPixel;
                    return std::isnan(value) ? 0
                                             : static_cast<std::int32_t>(std::clamp(value, -2147483648.0, 2147483647.0));
                };
                unite(box, swf::Rect{{twips((*inner)[0])}, {twips((*inner)[1])}, {twips((*inner)[2])}, {twips((*inner)[3])}},
                      map);
            }
        }
    }
    if (!box)
        return std::nullopt;
    const auto pixels = [](double twips) { return std::round(twips) / swf::Twips::perPixel; };
    return Box{pixels((*box)[0]), pixels((*box)[1]), pixels((*box)[2]), pixels((*box)[3])};
}

} // namespace vdn::avm1
