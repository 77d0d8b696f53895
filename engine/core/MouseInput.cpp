#include "engine/core/MouseInput.h"

#include "engine/core/Affine.h"
#include "engine/core/ButtonObject.h"
#include "engine/core/HitTest.h"
#include "engine/core/MovieClip.h"
#include "engine/core/MovieContext.h"

#include <vector>

namespace vdn::core {

namespace {

// From the object's parent's twips to the stage's.
Affine parentToStage(const DisplayObject& object)
{
    Affine map;
    for (const MovieClip* link = object.parent(); link; link = link->parent())
        map = map.then(affineOf(link->placement().matrix));
    return map;
}

bool holds(const MovieClip& clip, const DisplayObject* object)
{
    for (const auto& [depth, child] : clip.displayList()) {
        if (child.get() == object)
            return true;
        if (child->kind() == DisplayObject::Kind::MovieClip && holds(static_cast<const MovieClip&>(*child), object))
            return true;
    }
    return false;
}

ButtonObject::State stateAfter(ButtonEvent event)
{
    switch (event) {
    case ButtonEvent::RollOver:
    case ButtonEvent::Release:
    case ButtonEvent::DragOut:
        return ButtonObject::State::Over;
    case ButtonEvent::Press:
    case ButtonEvent::DragOver:
        return ButtonObject::State::Down;
    case ButtonEvent::RollOut:
    case ButtonEvent::ReleaseOutside:
        break;
    }
    return ButtonObject::State::Up;
}

} // namespace

MouseInput::MouseInput(MovieClip& root, MouseTargets& targets) : m_root(root), m_targets(targets)
{
}

void MouseInput::moveTo(double x, double y)
{
    m_x = x * swf::Twips::perPixel;
    m_y = y * swf::Twips::perPixel;
    recheck();
}

void MouseInput::recheck()
{
    forgetRemoved();
    track(pick());
}

void MouseInput::press()
{
    recheck();
    m_down = true;
    if (!m_hovered)
        return;
    m_pressed = m_hovered;
    send(*m_pressed, ButtonEvent::Press);
}

void MouseInput::release()
{
    forgetRemoved();
    m_down = false;
    if (DisplayObject* pressed = m_pressed) {
        m_pressed = nullptr;
        if (pressed == m_hovered) {
            send(*pressed, ButtonEvent::Release);
        } else {
            send(*pressed, ButtonEvent::ReleaseOutside);
            forgetRemoved();
        }
    }
    recheck();
}

void MouseInput::track(DisplayObject* underPointer)
{
    if (m_down) {
        if (!m_pressed)
            return;
        const bool wasOver = m_hovered == m_pressed;
        const bool isOver = underPointer == m_pressed;
        m_hovered = underPointer;
        if (wasOver && !isOver)
            send(*m_pressed, ButtonEvent::DragOut);
        else if (!wasOver && isOver)
            send(*m_pressed, ButtonEvent::DragOver);
        return;
    }
    if (underPointer == m_hovered)
        return;
    DisplayObject* left = m_hovered;
    m_hovered = underPointer;
    if (left)
        send(*left, ButtonEvent::RollOut);
    forgetRemoved();
    if (m_hovered)
        send(*m_hovered, ButtonEvent::RollOver);
}

void MouseInput::send(DisplayObject& object, ButtonEvent event)
{
    if (object.kind() == DisplayObject::Kind::Button)
        static_cast<ButtonObject&>(object).setState(stateAfter(event));
    m_targets.buttonEvent(object, event);
}

void MouseInput::forgetRemoved()
{
    if (m_hovered && !holds(m_root, m_hovered))
        m_hovered = nullptr;
    if (m_pressed && !holds(m_root, m_pressed))
        m_pressed = nullptr;
}

bool MouseInput::showsHand()
{
    forgetRemoved();
    DisplayObject* target = m_pressed ? m_pressed : m_hovered;
    return target && m_targets.showsHand(*target);
}

DisplayObject* MouseInput::pick() const
{
    return pickIn(m_root, m_x, m_y);
}

DisplayObject* MouseInput::pickIn(DisplayObject& object, double x, double y) const
{
    if (!object.placement().visible)
        return nullptr;
    if (object.kind() == DisplayObject::Kind::Button)
        return m_targets.wantsMouse(object) && ownHit(object, x, y) ? &object : nullptr;
    if (object.kind() != DisplayObject::Kind::MovieClip)
        return nullptr;
    if (m_targets.wantsMouse(object))
        return ownHit(object, x, y) ? &object : nullptr;
    const Affine toClip = affineOf(object.placement().matrix).inverted();
    const double cx = toClip.mapX(x, y);
    const double cy = toClip.mapY(x, y);
    // Topmost first; an object under a mask is reached only through it.
    const auto& list = static_cast<MovieClip&>(object).displayList();
    std::vector<std::pair<DisplayObject*, const DisplayObject*>> children; // and its mask
    const DisplayObject* mask = nullptr;
    std::int32_t maskedUpTo = -1;
    for (const auto& [depth, child] : list) {
        if (child->placement().clipDepth) {
            mask = child.get();
            maskedUpTo = child->placement().clipDepth;
            continue;
        }
        children.emplace_back(child.get(), depth <= maskedUpTo ? mask : nullptr);
    }
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (it->second && !coversPoint(*it->second, cx, cy, shapes(), HiddenObjects::Count))
            continue;
        if (DisplayObject* found = pickIn(*it->first, cx, cy))
            return found;
    }
    return nullptr;
}

ShapeHitTest* MouseInput::shapes() const
{
    return m_root.context().shapeHitTest();
}

bool MouseInput::ownHit(DisplayObject& object, double x, double y) const
{
    if (object.kind() == DisplayObject::Kind::Button)
        return hitStateCovers(static_cast<const ButtonObject&>(object), x, y, shapes());
    if (const DisplayObject* area = m_targets.hitArea(object)) {
        const Affine toArea = parentToStage(*area).inverted();
        return coversPoint(*area, toArea.mapX(m_x, m_y), toArea.mapY(m_x, m_y), shapes(), HiddenObjects::Count);
    }
    return coversPoint(object, x, y, shapes(), HiddenObjects::Skip);
}

} // namespace vdn::core
