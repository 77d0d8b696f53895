#include "engine/avm1/ClipObject.h"

#include "engine/avm1/ScriptRunner.h"
#include "engine/avm1/Vm.h"
#include "engine/core/MovieClip.h"
#include "engine/core/MovieContext.h"

#include <cmath>
#include <numbers>

namespace vdn::avm1 {

namespace {

// Script depths count from -16384, the timeline's from 0.
constexpr std::int32_t DepthOffset = 16384;

std::string pathOf(const core::MovieClip& clip)
{
    if (!clip.parent())
        return {};
    const std::string above = pathOf(*clip.parent());
    return above.empty() ? clip.placement().name : above + "." + clip.placement().name;
}

double scaleOf(double a, double b)
{
    return std::sqrt(a * a + b * b) * 100;
}

} // namespace

ClipObject::ClipObject(Object* prototype, ScriptRunner& runner, core::MovieClip* clip)
    : StageObject(prototype), m_runner(runner), m_clip(clip), m_path(pathOf(*clip)), m_name(clip->placement().name)
{
}

core::MovieClip* ClipObject::clip()
{
    m_runner.checkClips();
    if (m_clip)
        return m_clip;
    // The same path may lead to a clip placed again since.
    core::MovieClip* found = m_runner.root();
    std::string_view rest = m_path;
    while (found && !rest.empty()) {
        const std::size_t dot = rest.find('.');
        found = found->childClip(rest.substr(0, dot));
        rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
    }
    return m_path.empty() ? nullptr : found;
}

void ClipObject::detach()
{
    m_clip = nullptr;
}

bool ClipObject::isOnStage() const
{
    return const_cast<ClipObject*>(this)->clip() != nullptr;
}

std::string ClipObject::instanceName() const
{
    return m_name;
}

StageObject* ClipObject::parentObject()
{
    core::MovieClip* clip = this->clip();
    return clip && clip->parent() ? m_runner.objectFor(*clip->parent()) : nullptr;
}

StageObject* ClipObject::childByName(std::string_view name, bool caseSensitive)
{
    if (name.empty())
        return nullptr;
    core::MovieClip* clip = this->clip();
    core::MovieClip* child = clip ? clip->childClip(name) : nullptr;
    // From SWF 7 on the name must match exactly; the core compares
    // without letter case, as earlier movies do.
    if (child && caseSensitive && child->placement().name != name) {
        child = nullptr;
        for (const auto& [depth, object] : clip->displayList())
            if (object->kind() == core::DisplayObject::Kind::MovieClip && object->placement().name == name)
                child = static_cast<core::MovieClip*>(object.get());
    }
    return child ? m_runner.objectFor(*child) : nullptr;
}

StageObject* ClipObject::rootObject()
{
    return m_runner.root() ? m_runner.objectFor(*m_runner.root()) : this;
}

StageObject* ClipObject::levelObject(int level)
{
    return level == 0 ? rootObject() : nullptr;
}

Value ClipObject::displayProperty(Vm& vm, DisplayProperty property)
{
    core::MovieClip* clip = this->clip();
    if (!clip)
        return {};
    const core::Placement& placement = clip->placement();
    const swf::Matrix& matrix = placement.matrix;
    switch (property) {
    case DisplayProperty::X:
        return Value(matrix.translateX.pixels());
    case DisplayProperty::Y:
        return Value(matrix.translateY.pixels());
    case DisplayProperty::XScale:
        return Value(scaleOf(matrix.scaleX, matrix.rotateSkew0));
    case DisplayProperty::YScale:
        return Value(scaleOf(matrix.rotateSkew1, matrix.scaleY));
    case DisplayProperty::Rotation:
        return Value(std::atan2(matrix.rotateSkew0, matrix.scaleX) * 180 / std::numbers::pi);
    case DisplayProperty::CurrentFrame:
        return Value(clip->currentFrame() + 1);
    case DisplayProperty::TotalFrames:
        return Value(clip->totalFrames());
    case DisplayProperty::FramesLoaded:
        return Value(clip->framesLoaded());
    case DisplayProperty::Alpha:
        return Value(placement.colorTransform.alphaMultiply / 256.0 * 100);
    case DisplayProperty::Visible:
        return Value(placement.visible);
    case DisplayProperty::Width:
    case DisplayProperty::Height:
        vm.reportUnimplemented("_width and _height");
        return Value(0);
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
        // The pointer less the offsets of the clip and its parents (their
        // scale and rotation are not taken out).
        double x = vm.input().mouseX;
        double y = vm.input().mouseY;
        for (const core::MovieClip* link = clip; link && link->parent(); link = link->parent()) {
            x -= link->placement().matrix.translateX.pixels();
            y -= link->placement().matrix.translateY.pixels();
        }
        return Value(property == DisplayProperty::XMouse ? x : y);
    }
    }
    return {};
}

void ClipObject::setDisplayProperty(Vm& vm, DisplayProperty property, const Value& value)
{
    core::MovieClip* clip = this->clip();
    if (!clip)
        return;
    const double number = vm.toNumber(value);
    core::Placement placement = clip->placement();
    swf::Matrix& matrix = placement.matrix;
    const double rotation = std::atan2(matrix.rotateSkew0, matrix.scaleX);
    const double xScale = scaleOf(matrix.scaleX, matrix.rotateSkew0) / 100;
    const double yScale = scaleOf(matrix.rotateSkew1, matrix.scaleY) / 100;
    // A NaN or infinite value leaves a property as it was, as in Flash Player.
    const bool finite = std::isfinite(number);
    switch (property) {
    case DisplayProperty::X:
        if (finite)
            matrix.translateX.value = static_cast<std::int32_t>(std::round(number * swf::Twips::perPixel));
        break;
    case DisplayProperty::Y:
        if (finite)
            matrix.translateY.value = static_cast<std::int32_t>(std::round(number * swf::Twips::perPixel));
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
            placement.colorTransform.alphaMultiply = static_cast<std::int16_t>(std::clamp(number * 2.56, -32768.0, 32767.0));
        break;
    case DisplayProperty::Visible:
        placement.visible = vm.toBoolean(value);
        break;
    case DisplayProperty::Name:
        placement.name = vm.toString(value);
        m_name = placement.name;
        m_path = pathOf(*clip);
        if (const std::size_t dot = m_path.rfind('.'); dot != std::string::npos)
            m_path = m_path.substr(0, dot + 1) + m_name;
        else
            m_path = m_name;
        break;
    default:
        return;
    }
    clip->setPlacement(std::move(placement));
    clip->context().markChanged();
}

ScriptColorTransform ClipObject::colorTransform()
{
    ScriptColorTransform out;
    core::MovieClip* clip = this->clip();
    if (!clip)
        return out;
    const swf::ColorTransform& c = clip->placement().colorTransform;
    out.redPercent = c.redMultiply / 2.56;
    out.greenPercent = c.greenMultiply / 2.56;
    out.bluePercent = c.blueMultiply / 2.56;
    out.alphaPercent = c.alphaMultiply / 2.56;
    out.redOffset = c.redAdd;
    out.greenOffset = c.greenAdd;
    out.blueOffset = c.blueAdd;
    out.alphaOffset = c.alphaAdd;
    return out;
}

void ClipObject::setColorTransform(const ScriptColorTransform& transform)
{
    core::MovieClip* clip = this->clip();
    if (!clip)
        return;
    // The format's fields are 16-bit: 8.8 fixed-point multipliers, offsets.
    auto fixed = [](double value) {
        return static_cast<std::int16_t>(std::clamp(std::trunc(value), -32768.0, 32767.0));
    };
    core::Placement placement = clip->placement();
    swf::ColorTransform& c = placement.colorTransform;
    c.redMultiply = fixed(transform.redPercent * 2.56);
    c.greenMultiply = fixed(transform.greenPercent * 2.56);
    c.blueMultiply = fixed(transform.bluePercent * 2.56);
    c.alphaMultiply = fixed(transform.alphaPercent * 2.56);
    c.redAdd = fixed(transform.redOffset);
    c.greenAdd = fixed(transform.greenOffset);
    c.blueAdd = fixed(transform.blueOffset);
    c.alphaAdd = fixed(transform.alphaOffset);
    clip->setPlacement(std::move(placement));
    clip->context().markChanged();
}

void ClipObject::gotoFrame(std::int32_t frame, bool andPlay)
{
    core::MovieClip* clip = this->clip();
    if (!clip)
        return;
    clip->gotoFrame(frame);
    if (andPlay)
        clip->play();
    else
        clip->stop();
    m_runner.displayChanged();
}

void ClipObject::gotoLabel(std::string_view label, bool andPlay)
{
    if (auto frame = frameOfLabel(label))
        gotoFrame(*frame, andPlay);
}

void ClipObject::play()
{
    if (core::MovieClip* clip = this->clip())
        clip->play();
}

void ClipObject::stop()
{
    if (core::MovieClip* clip = this->clip())
        clip->stop();
}

void ClipObject::nextFrame()
{
    if (core::MovieClip* clip = this->clip())
        gotoFrame(clip->currentFrame() + 1, false);
}

void ClipObject::previousFrame()
{
    if (core::MovieClip* clip = this->clip())
        gotoFrame(clip->currentFrame() - 1, false);
}

std::int32_t ClipObject::framesLoaded()
{
    core::MovieClip* clip = this->clip();
    return clip ? clip->framesLoaded() : 0;
}

std::optional<std::int32_t> ClipObject::frameOfLabel(std::string_view label)
{
    core::MovieClip* clip = this->clip();
    return clip ? clip->frameOfLabel(label) : std::nullopt;
}

void ClipObject::callFrame(std::int32_t)
{
    if (Vm* vm = m_runner.vm())
        vm->reportUnimplemented("ActionCall");
}

std::int32_t ClipObject::depth()
{
    core::MovieClip* clip = this->clip();
    return clip ? static_cast<std::int32_t>(clip->depth()) - DepthOffset : 0;
}

void ClipObject::duplicate(std::string_view, std::int32_t)
{
    if (Vm* vm = m_runner.vm())
        vm->reportUnimplemented("duplicateMovieClip");
}

void ClipObject::removeFromStage()
{
    if (Vm* vm = m_runner.vm())
        vm->reportUnimplemented("removeMovieClip");
}

void ClipObject::startDrag(bool, std::optional<std::array<double, 4>>)
{
    if (Vm* vm = m_runner.vm())
        vm->reportUnimplemented("startDrag");
}

void ClipObject::stopDrag() {}

} // namespace vdn::avm1
