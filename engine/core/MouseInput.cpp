#include "engine/core/MouseInput.h"

#include "engine/core/Affine.h"
#include "engine/core/ButtonObject.h"
#include "engine/core/Drawing.h"
#include "engine/core/HitTest.h"
#include "engine/core/MovieClip.h"
#include "engine/core/MovieContext.h"

#include <algorithm>
#include <vector>

namespace vdn::core {

namespace {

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

// A button without a hit state, a clip holding nothing that draws.
bool drawsNothing(const DisplayObject& object)
{
    switch (object.kind()) {
    case DisplayObject::Kind::Button: {
        const auto& records = static_cast<const ButtonObject&>(object).button().records;
        return std::none_of(records.begin(), records.end(),
                            [](const swf::ButtonRecord& record) { return record.states & swf::ButtonState::HitTest; });
    }
    case DisplayObject::Kind::MovieClip: {
        const auto& clip = static_cast<const MovieClip&>(object);
        if (const Drawing* drawing = clip.drawing(); drawing && !drawing->empty())
            return false;
        const auto& list = clip.displayList();
        return std::all_of(list.begin(), list.end(), [](const auto& entry) { return drawsNothing(*entry.second); });
    }
    default:
        return false;
    }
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

MouseInput::MouseInput(MovieContext& stage, MouseTargets& targets) : m_stage(stage), m_targets(targets)
{
}

bool MouseInput::moveTo(double x, double y)
{
    x *= swf::Twips::perPixel;
    y *= swf::Twips::perPixel;
    if (x == m_x && y == m_y)
        return false;
    m_x = x;
    m_y = y;
    m_highlighted = false;
    recheck();
    return true;
}

void MouseInput::highlight(DisplayObject* object)
{
    forgetRemoved();
    m_highlighted = true;
    DisplayObject* left = m_hovered.object;
    m_hovered.set(object);
    if (left)
        send(*left, ButtonEvent::RollOut);
    forgetRemoved();
    if (!m_hovered.object)
        return;
    send(*m_hovered.object, ButtonEvent::RollOver);
    forgetRemoved();
    if (DisplayObject* shown = m_hovered.object; shown && drawsNothing(*shown)) {
        m_hovered.set(nullptr);
        send(*shown, ButtonEvent::RollOut);
    }
}

void MouseInput::recheck()
{
    forgetRemoved();
    if (!m_highlighted)
        track(pick());
}

void MouseInput::press()
{
    m_highlighted = false;
    recheck();
    m_down = true;
    if (!m_hovered.object)
        return;
    m_pressed = m_hovered;
    send(*m_pressed.object, ButtonEvent::Press);
}

void MouseInput::release()
{
    forgetRemoved();
    m_down = false;
    if (DisplayObject* pressed = m_pressed.object) {
        m_pressed.set(nullptr);
        // Let go over it, even where the keyboard's focus took the pointer's
        // object from it meanwhile.
        const bool over = pressed == m_hovered.object || (m_highlighted && pick() == pressed);
        send(*pressed, over ? ButtonEvent::Release : ButtonEvent::ReleaseOutside);
    }
    recheck();
}

void MouseInput::track(DisplayObject* underPointer)
{
    if (m_down) {
        DisplayObject* pressed = m_pressed.object;
        const bool wasOver = pressed && m_hovered.object == pressed;
        if (underPointer && underPointer != pressed && m_targets.tracksAsMenu(*underPointer)) {
            if (wasOver)
                send(*pressed, ButtonEvent::DragOut);
            m_pressed.set(underPointer);
            m_hovered.set(underPointer);
            send(*underPointer, ButtonEvent::DragOver);
            return;
        }
        if (!pressed)
            return;
        const bool isOver = underPointer == pressed;
        m_hovered.set(underPointer);
        if (wasOver && !isOver)
            send(*pressed, ButtonEvent::DragOut);
        else if (!wasOver && isOver)
            send(*pressed, ButtonEvent::DragOver);
        return;
    }
    if (underPointer == m_hovered.object)
        return;
    DisplayObject* left = m_hovered.object;
    if (left && m_targets.disabled(*left) && pick(true) == left)
        return;
    m_hovered.set(underPointer);
    if (left)
        send(*left, ButtonEvent::RollOut);
    forgetRemoved();
    if (m_hovered.object)
        send(*m_hovered.object, ButtonEvent::RollOver);
}

void MouseInput::send(DisplayObject& object, ButtonEvent event)
{
    if (!m_targets.wantsMouse(object))
        return;
    if (object.kind() == DisplayObject::Kind::Button)
        static_cast<ButtonObject&>(object).setState(stateAfter(event));
    m_targets.buttonEvent(object, event);
}

void MouseInput::Tracked::set(DisplayObject* to)
{
    object = to;
    parent = to ? to->parent() : nullptr;
    depth = to ? to->depth() : 0;
    characterId = to ? to->placement().characterId : 0;
    kind = to ? to->kind() : DisplayObject::Kind::Button;
}

void MouseInput::refind(Tracked& tracked, ButtonObject::State state) const
{
    if (!tracked.object || onStage(tracked.object))
        return;
    DisplayObject* again = nullptr;
    if (tracked.parent && onStage(tracked.parent))
        again = tracked.parent->objectAt(tracked.depth);
    if (!again || again->placement().characterId != tracked.characterId || again->kind() != tracked.kind) {
        tracked.set(nullptr);
        return;
    }
    tracked.object = again;
    // It shows the state the pointer left the one before in.
    if (again->kind() == DisplayObject::Kind::Button)
        static_cast<ButtonObject*>(again)->setState(state);
}

void MouseInput::forgetRemoved()
{
    const bool pressedOver = m_pressed.object && m_pressed.object == m_hovered.object;
    refind(m_pressed, pressedOver ? ButtonObject::State::Down : ButtonObject::State::Over);
    refind(m_hovered, pressedOver ? ButtonObject::State::Down : ButtonObject::State::Over);
}

bool MouseInput::showsHand()
{
    forgetRemoved();
    DisplayObject* target = m_pressed.object ? m_pressed.object : m_hovered.object;
    return target && m_targets.showsHand(*target);
}

bool MouseInput::onStage(const DisplayObject* object) const
{
    for (const auto& [number, level] : m_stage.levels())
        if (level.get() == object || holds(*level, object))
            return true;
    return false;
}

DisplayObject* MouseInput::pick() const { return pick(false); }

DisplayObject* MouseInput::pick(bool withDisabled) const
{
    const auto& levels = m_stage.levels();
    for (auto it = levels.rbegin(); it != levels.rend(); ++it)
        if (DisplayObject* found = pickIn(*it->second, m_x, m_y, withDisabled))
            return found;
    return nullptr;
}

DisplayObject* MouseInput::pickIn(DisplayObject& object, double x, double y, bool withDisabled) const
{
    if (!object.placement().visible)
        return nullptr;
    const bool target = m_targets.wantsMouse(object) || (withDisabled && m_targets.disabled(object));
    if (object.kind() == DisplayObject::Kind::Button || object.kind() == DisplayObject::Kind::EditText)
        return target && ownHit(object, x, y) ? &object : nullptr;
    if (object.kind() != DisplayObject::Kind::MovieClip)
        return nullptr;
    if (target)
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
        if (DisplayObject* found = pickIn(*it->first, cx, cy, withDisabled))
            return found;
    }
    return nullptr;
}

ShapeHitTest* MouseInput::shapes() const
{
    return m_stage.shapeHitTest();
}

bool MouseInput::ownHit(DisplayObject& object, double x, double y) const
{
    if (object.kind() == DisplayObject::Kind::Button)
        return hitStateCovers(static_cast<const ButtonObject&>(object), x, y, shapes());
    if (const DisplayObject* area = m_targets.hitArea(object)) {
        const DisplayObject* root = &object;
        while (root->parent())
            root = root->parent();
        const Affine stageToRoot = affineOf(root->placement().matrix).inverted();
        return coversRootPoint(*area, stageToRoot.mapX(m_x, m_y), stageToRoot.mapY(m_x, m_y), shapes(),
                               HiddenObjects::Count);
    }
    return coversPoint(object, x, y, shapes(), HiddenObjects::Skip);
}

} // namespace vdn::core
