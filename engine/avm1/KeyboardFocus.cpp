#include "engine/avm1/KeyboardFocus.h"

#include "engine/avm1/ButtonScriptObject.h"
#include "engine/avm1/ClipObject.h"
#include "engine/avm1/MergeSort.h"
#include "engine/avm1/ScriptObjects.h"
#include "engine/avm1/TextFieldObject.h"
#include "engine/avm1/TextFields.h"
#include "engine/avm1/Vm.h"
#include "engine/core/ButtonObject.h"
#include "engine/core/EditTextObject.h"
#include "engine/core/HitTest.h"
#include "engine/core/MouseInput.h"
#include "engine/core/MovieClip.h"
#include "engine/core/MovieContext.h"

#include <algorithm>
#include <array>

namespace vdn::avm1 {

namespace {

constexpr int tabKey = 9;
constexpr int enterKey = 13;
constexpr int spaceKey = 32;
// The tabIndex Flash Player keeps for an object without one.
constexpr double noTabIndex = -1;

// true, false, or unset for a property a script may set.
std::optional<bool> flagOf(Vm& vm, Object* object, std::string_view name)
{
    const Value value = object->get(vm, name);
    if (value.isUndefined())
        return std::nullopt;
    return vm.toBoolean(value);
}

void setButtonState(core::DisplayObject* object, core::ButtonObject::State state)
{
    if (object && object->kind() == core::DisplayObject::Kind::Button)
        static_cast<core::ButtonObject*>(object)->setState(state);
}

bool hasTabIndex(Vm& vm, StageObject* object)
{
    const Value index = object->get(vm, "tabIndex");
    return index.isNumber() && vm.toNumber(index) != noTabIndex;
}

// Whether `inner` is `outer` or inside it; `inner` is only compared, as
// it may be gone.
bool contains(const core::DisplayObject& outer, const core::DisplayObject* inner)
{
    if (&outer == inner)
        return true;
    if (outer.kind() != core::DisplayObject::Kind::MovieClip)
        return false;
    for (const auto& [depth, child] : static_cast<const core::MovieClip&>(outer).displayList())
        if (contains(*child, inner))
            return true;
    return false;
}

} // namespace

KeyboardFocus::KeyboardFocus(core::MouseTargets& buttons, core::MouseInput& pointer, ScriptObjects& scripts, Vm& vm,
                             core::MovieContext& stage)
    : m_buttons(buttons), m_pointer(pointer), m_scripts(scripts), m_vm(vm), m_stage(stage)
{
}

StageObject* KeyboardFocus::focus()
{
    if (m_focus && !displayObject(m_focus))
        m_focus = nullptr;
    return m_focus;
}

core::EditTextObject* KeyboardFocus::selectingField()
{
    return m_scripts.textFields().focus();
}

core::DisplayObject* KeyboardFocus::displayObject(StageObject* object)
{
    if (auto* clip = dynamic_cast<ClipObject*>(object))
        return clip->clip();
    if (auto* button = dynamic_cast<ButtonScriptObject*>(object))
        return button->button();
    if (auto* field = dynamic_cast<TextFieldObject*>(object))
        return field->field();
    return nullptr;
}

bool KeyboardFocus::canTakeFocus(StageObject* object)
{
    core::DisplayObject* display = displayObject(object);
    // A level's main timeline never takes the focus.
    if (!display || !display->parent())
        return false;
    if (display->kind() != core::DisplayObject::Kind::MovieClip)
        return true;
    // A clip is focusable as a button (with button handlers, enabled or
    // not) or where a script made it so with a true focusEnabled.
    if (m_buttons.wantsMouse(*display) || m_buttons.disabled(*display))
        return true;
    bool enabled = false;
    m_vm.runGuarded("focusEnabled", [&] { enabled = m_vm.toBoolean(object->get(m_vm, "focusEnabled")); });
    return enabled;
}

bool KeyboardFocus::setFocus(StageObject* object, FocusBy by)
{
    if (object && by != FocusBy::Keyboard && !canTakeFocus(object))
        return false;
    StageObject* old = focus();
    if (old == object) {
        m_shown = by != FocusBy::Pointer && object && !dynamic_cast<TextFieldObject*>(object);
        m_framed = m_shown && allowsRectangle(object);
        if (by != FocusBy::Pointer)
            selectAll(object);
        return true;
    }
    moveFocus(old, object, by);
    return true;
}

void KeyboardFocus::selectAll(StageObject* object)
{
    if (auto* field = dynamic_cast<TextFieldObject*>(object); field && field->field())
        field->field()->setSelection(0, field->field()->length());
}

void KeyboardFocus::moveFocus(StageObject* old, StageObject* object, FocusBy by)
{
    core::DisplayObject* newDisplay = displayObject(object);
    const bool field = dynamic_cast<TextFieldObject*>(object) != nullptr;
    const bool oldShown = m_shown && old;
    m_shown = by != FocusBy::Pointer && object && !field;
    m_framed = m_shown && allowsRectangle(object);
    if (by == FocusBy::Keyboard) {
        m_pointer.highlight(m_shown ? newDisplay : nullptr);
    } else if (by == FocusBy::Script || !object) {
        // A script's change shows the object that had the focus once more,
        // then the new one.
        if (by == FocusBy::Script && oldShown)
            m_scriptsFocus.push_back({old, true});
        m_scriptsFocus.push_back({m_shown ? object : nullptr, false});
    }
    m_focus = object;
    m_focusDisplay = newDisplay;
    // The field takes the keys (and Selection sees its selection) once its
    // focus events have run; during them no field has a selection.
    m_scripts.textFields().setFocus(nullptr);
    const Value oldValue = old ? Value(old) : Value::null();
    const Value newValue = object ? Value(object) : Value::null();
    m_vm.runHandler(old, "onKillFocus", std::span(&newValue, 1));
    m_vm.runHandler(object, "onSetFocus", std::span(&oldValue, 1));
    const std::array<Value, 3> message{Value("onSetFocus"), oldValue, newValue};
    for (Object* global : m_vm.globals())
        m_vm.runHandler(global->get(m_vm, "Selection").objectOrNull(), "broadcastMessage", message);
    if (field && focus() == object) {
        m_scripts.textFields().setFocus(static_cast<core::EditTextObject*>(newDisplay));
        if (by != FocusBy::Pointer)
            selectAll(object);
    }
    showRectangle();
}

void KeyboardFocus::showScriptsFocus()
{
    for (const ScriptShown& shown : std::exchange(m_scriptsFocus, {})) {
        core::DisplayObject* display = displayObject(shown.object);
        if (shown.object && !display)
            continue;
        if (!shown.again || m_pointer.hovered() != display)
            m_pointer.highlight(display);
    }
}

void KeyboardFocus::showRectangle()
{
    m_stage.setFocusRectangle(rectangle());
}

bool KeyboardFocus::allowsRectangle(StageObject* object)
{
    // The object's _focusrect, where a script set one, else the player's.
    // It is read outside any script (each frame), so a getter a movie put
    // there runs as a script entry of its own.
    bool allowed = true;
    m_vm.runGuarded("_focusrect", [&] {
        const Value own = object->get(m_vm, "_focusrect");
        allowed = own.isNullish() || m_vm.toBoolean(own);
    });
    return allowed;
}

std::optional<std::array<double, 4>> KeyboardFocus::rectangle()
{
    StageObject* object = focus();
    if (!object || !m_shown || !m_framed)
        return std::nullopt;
    // A button's frame goes round its hit area.
    if (core::DisplayObject* display = displayObject(object); display && display->kind() == core::DisplayObject::Kind::Button)
        return core::hitStateBounds(static_cast<core::ButtonObject&>(*display));
    return object->bounds(stageRoot());
}

void KeyboardFocus::pointerActed(PointerAct act)
{
    const bool ends = act == PointerAct::PrimaryDown || m_vm.movieSwfVersion() <= 8;
    if (!ends || !m_shown)
        return;
    m_shown = false;
    showRectangle();
}

void KeyboardFocus::pointerPressed(core::DisplayObject* target)
{
    pointerActed(PointerAct::PrimaryDown);
    StageObject* focused = focus();
    if (dynamic_cast<TextFieldObject*>(focused) && displayObject(focused) != target)
        setFocus(nullptr, FocusBy::Pointer);
}

void KeyboardFocus::objectWithdrawn(const core::DisplayObject& object)
{
    // The object's script object may have let go of it already; it still
    // hears that it lost the focus.
    if (m_focus && contains(object, m_focusDisplay))
        moveFocus(m_focus, nullptr, FocusBy::Script);
}

void KeyboardFocus::windowDeactivated()
{
    setFocus(nullptr, FocusBy::Keyboard);
}

void KeyboardFocus::keyGoingDown(int keyCode)
{
    if (!m_shown)
        return;
    const Value code(keyCode);
    m_vm.runHandler(focus(), "onKeyDown", std::span(&code, 1));
}

void KeyboardFocus::keyGoingUp(int keyCode)
{
    if (!m_shown)
        return;
    const Value code(keyCode);
    m_vm.runHandler(focus(), "onKeyUp", std::span(&code, 1));
}

void KeyboardFocus::keyPressed(int keyCode, bool shift, bool consumed)
{
    if (consumed)
        return;
    if (keyCode == tabKey) {
        // The order reads tabIndex and tabEnabled, which a movie's getters
        // answer: a script entry like any other, whose throw stops only it.
        m_vm.runGuarded("Tab", [&] { navigate(shift); });
        return;
    }
    StageObject* object = focus();
    core::DisplayObject* focused = displayObject(object);
    if ((keyCode != spaceKey && keyCode != enterKey) || !m_shown || !focused || !m_buttons.wantsMouse(*focused)
        || !allowsRectangle(object))
        return;
    setButtonState(focused, core::ButtonObject::State::Down);
    m_buttons.buttonEvent(*focused, core::ButtonEvent::Press);
    if ((focused = displayObject(focus()))) {
        setButtonState(focused, core::ButtonObject::State::Over);
        m_buttons.buttonEvent(*focused, core::ButtonEvent::Release);
    }
}

void KeyboardFocus::navigate(bool backwards)
{
    const std::vector<StageObject*> order = tabOrder();
    if (order.empty())
        return;
    const auto at = std::find(order.begin(), order.end(), focus());
    std::size_t next = 0;
    if (at == order.end())
        next = backwards ? order.size() - 1 : 0;
    else if (backwards)
        next = (static_cast<std::size_t>(at - order.begin()) + order.size() - 1) % order.size();
    else
        next = (static_cast<std::size_t>(at - order.begin()) + 1) % order.size();
    setFocus(order[next], FocusBy::Keyboard);
}

StageObject* KeyboardFocus::stageRoot()
{
    return m_scripts.objectFor(*m_stage.level(0));
}

std::vector<StageObject*> KeyboardFocus::tabOrder()
{
    std::vector<StageObject*> objects;
    for (const auto& [number, level] : m_stage.levels())
        collectTabbable(*level, objects);
    std::vector<StageObject*> custom;
    std::copy_if(objects.begin(), objects.end(), std::back_inserter(custom),
                 [this](StageObject* object) { return hasTabIndex(m_vm, object); });
    if (!custom.empty()) {
        // Each tabIndex is read once, as a getter may answer differently
        // each time; the merge sort stays safe with NaN, which orders with
        // nothing.
        std::vector<double> indices;
        for (StageObject* object : custom)
            indices.push_back(m_vm.toNumber(object->get(m_vm, "tabIndex")));
        std::vector<StageObject*> ordered;
        for (std::size_t i : mergeSortedOrder(custom.size(), [&](std::size_t a, std::size_t b) { return indices[a] < indices[b]; }))
            ordered.push_back(custom[i]);
        return ordered;
    }
    // Row by row: by the top of each object's box, then its left.
    StageObject* root = stageRoot();
    std::vector<std::pair<std::array<double, 2>, StageObject*>> placed;
    for (StageObject* object : objects) {
        const auto box = object->bounds(root);
        placed.push_back({{box ? (*box)[2] : 0, box ? (*box)[0] : 0}, object});
    }
    objects.clear();
    for (std::size_t i : mergeSortedOrder(placed.size(), [&](std::size_t a, std::size_t b) { return placed[a].first < placed[b].first; }))
        objects.push_back(placed[i].second);
    return objects;
}

void KeyboardFocus::collectTabbable(core::DisplayObject& object, std::vector<StageObject*>& into)
{
    if (!object.placement().visible)
        return;
    StageObject* script = m_scripts.scriptObject(object);
    if (!script)
        return;
    const std::optional<bool> enabled = flagOf(m_vm, script, "tabEnabled");
    bool tabbable = false;
    if (!object.parent())
        tabbable = false; // a level's main timeline
    else if (object.kind() == core::DisplayObject::Kind::EditText)
        tabbable = static_cast<core::EditTextObject&>(object).acceptsInput() && enabled.value_or(true);
    else if (enabled)
        tabbable = *enabled;
    else
        tabbable = m_buttons.wantsMouse(object) || hasTabIndex(m_vm, script);
    if (tabbable)
        into.push_back(script);
    if (object.kind() != core::DisplayObject::Kind::MovieClip || flagOf(m_vm, script, "tabChildren") == false)
        return;
    for (const auto& [depth, child] : static_cast<core::MovieClip&>(object).displayList())
        collectTabbable(*child, into);
}

void KeyboardFocus::markRoots(Tracer& tracer) const
{
    if (m_focus)
        tracer.mark(m_focus);
    for (const ScriptShown& shown : m_scriptsFocus)
        if (shown.object)
            tracer.mark(shown.object);
}

} // namespace vdn::avm1
