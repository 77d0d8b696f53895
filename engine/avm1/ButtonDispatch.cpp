#include "engine/avm1/ButtonDispatch.h"

#include "engine/avm1/ButtonScriptObject.h"
#include "engine/avm1/LeafStageObject.h"
#include "engine/avm1/ClipObject.h"
#include "engine/avm1/DisplayBounds.h"
#include "engine/avm1/ScriptObjects.h"
#include "engine/avm1/Vm.h"
#include "engine/avm1/TextFieldObject.h"
#include "engine/avm1/TextFields.h"
#include "engine/core/ButtonObject.h"
#include "engine/core/EditTextObject.h"
#include "engine/core/HitTest.h"
#include "engine/core/InstanceName.h"
#include "engine/core/MovieClip.h"
#include "engine/core/MovieContext.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace vdn::avm1 {

namespace {

using core::ButtonEvent;

struct EventNames {
    std::uint16_t buttonCondition;
    std::uint32_t clipEvent;
    std::string_view method;
};

EventNames namesOf(ButtonEvent event)
{
    namespace C = swf::ButtonCondition;
    namespace E = swf::ClipEvent;
    switch (event) {
    case ButtonEvent::RollOver:
        return {C::IdleToOverUp, E::RollOver, "onRollOver"};
    case ButtonEvent::RollOut:
        return {C::OverUpToIdle, E::RollOut, "onRollOut"};
    case ButtonEvent::Press:
        return {C::OverUpToOverDown, E::Press, "onPress"};
    case ButtonEvent::Release:
        return {C::OverDownToOverUp, E::Release, "onRelease"};
    case ButtonEvent::ReleaseOutside:
        return {C::OutDownToIdle, E::ReleaseOutside, "onReleaseOutside"};
    case ButtonEvent::DragOver:
        return {C::OutDownToOverDown, E::DragOver, "onDragOver"};
    case ButtonEvent::DragOut:
        break;
    }
    return {C::OverDownToOutDown, E::DragOut, "onDragOut"};
}

constexpr std::uint32_t buttonClipEvents = swf::ClipEvent::Press | swf::ClipEvent::Release
                                           | swf::ClipEvent::ReleaseOutside | swf::ClipEvent::RollOver
                                           | swf::ClipEvent::RollOut | swf::ClipEvent::DragOver
                                           | swf::ClipEvent::DragOut;

constexpr std::string_view buttonMethods[] = {"onPress",    "onRelease", "onReleaseOutside", "onRollOver",
                                              "onRollOut",  "onDragOver", "onDragOut"};

// The code a key press condition (CondKeyPress) names for a special key:
// 1 to 19, by Flash Player's key codes; 0 for the other keys, whose
// conditions name the character typed.
int specialKeyPressCode(int keyCode)
{
    switch (keyCode) {
    case 37: return 1;  // left
    case 39: return 2;  // right
    case 36: return 3;  // home
    case 35: return 4;  // end
    case 45: return 5;  // insert
    case 46: return 6;  // delete
    case 8: return 8;   // backspace
    case 13: return 13; // enter
    case 38: return 14; // up
    case 40: return 15; // down
    case 33: return 16; // page up
    case 34: return 17; // page down
    case 9: return 18;  // tab
    case 27: return 19; // escape
    default: return 0;
    }
}

// Drawn: it and every clip it is in are _visible.
bool shown(const core::DisplayObject& object)
{
    for (const core::DisplayObject* at = &object; at; at = at->parent())
        if (!at->placement().visible)
            return false;
    return true;
}

// A property a script may have set to false; unset means true.
// The pointer asks the scripts' objects whether they are enabled, what
// their hit area is and the like whenever it moves or the picture changes,
// outside any script. A getter a movie put on such a property runs as a
// script entry of its own, so a getter that throws, recurses without end or
// runs out of time stops only itself; the property then reads as undefined,
// as it does once the movie's scripts were stopped.
Value propertyOf(Vm& vm, Object* object, std::string_view name)
{
    Value value;
    if (object)
        vm.runGuarded("a pointer property's getter", [&] { value = object->get(vm, name); });
    return value;
}

bool flagOf(Vm& vm, Object* object, std::string_view name)
{
    const Value value = propertyOf(vm, object, name);
    return value.isUndefined() || vm.toBoolean(value);
}

template <typename Visit>
void forEachObject(core::MovieClip& clip, Visit visit)
{
    visit(static_cast<core::DisplayObject&>(clip));
    for (const auto& [depth, child] : clip.displayList()) {
        if (child->kind() == core::DisplayObject::Kind::MovieClip)
            forEachObject(static_cast<core::MovieClip&>(*child), visit);
        else
            visit(*child);
    }
}

// Every object of every level, the lower levels first.
template <typename Visit>
void forEachOnStage(core::MovieContext& stage, Visit visit)
{
    for (const auto& [number, level] : stage.levels())
        forEachObject(*level, visit);
}

} // namespace

ButtonDispatch::ButtonDispatch(ScriptObjects& scripts, Vm& vm, core::MovieContext& stage)
    : m_scripts(scripts), m_vm(vm), m_stage(stage), m_mouse(stage, *this), m_focus(*this, m_mouse, scripts, vm, stage)
{
    for (Object* global : vm.globals())
        if (auto* selection = dynamic_cast<SelectionObject*>(global->get(vm, "Selection").objectOrNull()))
            selection->focus = &m_focus;
    for (std::string_view method : buttonMethods)
        m_buttonMethods.push_back(Name::intern(method));
}

ButtonDispatch::~ButtonDispatch() = default;

void ButtonDispatch::mouseMoved(double x, double y)
{
    m_focus.showScriptsFocus();
    callOnEveryClip("onMouseMove");
    m_focus.pointerActed(KeyboardFocus::PointerAct::Move);
    m_mouse.moveTo(x, y);
}

void ButtonDispatch::mouseButton(bool down, double x, double y)
{
    m_focus.showScriptsFocus();
    callOnEveryClip(down ? "onMouseDown" : "onMouseUp");
    // A button event comes with the pointer's place: one that went there
    // unseen is there now, and what lies under it is looked at again.
    if (m_mouse.moveTo(x, y))
        m_focus.pointerActed(KeyboardFocus::PointerAct::Move);
    if (down) {
        m_focus.pointerPressed(m_mouse.pick());
        m_mouse.press();
        m_focus.showScriptsFocus();
    } else {
        m_focus.pointerActed(KeyboardFocus::PointerAct::PrimaryUp);
        m_mouse.release();
    }
}

void ButtonDispatch::secondaryButton()
{
    m_focus.showScriptsFocus();
    m_focus.pointerActed(KeyboardFocus::PointerAct::Secondary);
}

std::vector<core::MovieClip*> ButtonDispatch::clipsInEventOrder()
{
    std::vector<core::MovieClip*> clips;
    forEachOnStage(m_stage, [&clips](core::DisplayObject& object) {
        if (object.kind() == core::DisplayObject::Kind::MovieClip)
            clips.push_back(static_cast<core::MovieClip*>(&object));
    });
    std::reverse(clips.begin(), clips.end());
    return clips;
}

void ButtonDispatch::callOnEveryClip(std::string_view method)
{
    std::vector<Object*> objects;
    for (core::MovieClip* clip : clipsInEventOrder())
        objects.push_back(m_scripts.objectFor(*clip));
    for (Object* object : objects)
        m_vm.runHandler(object, method);
    m_stage.runQueuedActions();
}

void ButtonDispatch::frameDone()
{
    m_focus.showScriptsFocus();
    m_mouse.recheck();
    m_focus.showRectangle();
}

void ButtonDispatch::keyGoingDown(int keyCode)
{
    m_focus.showScriptsFocus();
    m_focus.keyGoingDown(keyCode);
}

void ButtonDispatch::keyGoingUp(int keyCode)
{
    m_focus.showScriptsFocus();
    m_focus.keyGoingUp(keyCode);
}

void ButtonDispatch::windowDeactivated()
{
    m_focus.showScriptsFocus();
    m_focus.windowDeactivated();
}

bool ButtonDispatch::queueKeyPress(core::DisplayObject& object, int code)
{
    // A hidden or disabled button hears no keys.
    if (!shown(object))
        return false;
    core::MovieContext& context = m_stage;
    bool matched = false;
    if (object.kind() == core::DisplayObject::Kind::Button) {
        auto& button = static_cast<core::ButtonObject&>(object);
        if (!button.parent() || !wantsMouse(button))
            return false;
        for (const swf::ButtonCondAction& action : button.button().actions)
            if (action.keyCode == code) {
                context.queueActions(*button.parent(), action.actions);
                matched = true;
            }
    } else if (object.kind() == core::DisplayObject::Kind::MovieClip) {
        auto& clip = static_cast<core::MovieClip&>(object);
        if (const swf::ClipActions* actions = clip.clipActions())
            for (const swf::ClipActionRecord& record : actions->records)
                if ((record.events & swf::ClipEvent::KeyPress) && record.keyCode == code) {
                    context.queueActions(clip, record.actions);
                    matched = true;
                }
    }
    return matched;
}

bool ButtonDispatch::runKeyPress(int code)
{
    // The focused object if it has the key, else the first on the stage
    // that has it.
    bool consumed = false;
    if (auto* object = m_focus.displayObject(m_focus.focus()))
        consumed = queueKeyPress(*object, code);
    forEachOnStage(m_stage, [&](core::DisplayObject& object) {
        if (!consumed)
            consumed = queueKeyPress(object, code);
    });
    m_stage.runQueuedActions();
    return consumed;
}

void ButtonDispatch::keyPressed(int keyCode)
{
    const int code = specialKeyPressCode(keyCode);
    const bool consumed = code > 0 && runKeyPress(code);
    constexpr int shiftKey = 16;
    m_focus.keyPressed(keyCode, m_vm.input().keysDown[shiftKey], consumed);
}

bool ButtonDispatch::characterTyped(char16_t character)
{
    // A condition names a character by a 7-bit code; control characters
    // come as the special keys' presses instead.
    return character >= 32 && character < 128 && runKeyPress(character);
}

std::string ButtonDispatch::dropTarget(const core::MovieClip& dragged)
{
    // The pointer in each main timeline's twips, the highest level first.
    const double x = m_vm.input().mouseX * swf::Twips::perPixel;
    const double y = m_vm.input().mouseY * swf::Twips::perPixel;
    const auto& levels = m_stage.levels();
    for (auto it = levels.rbegin(); it != levels.rend(); ++it) {
        const core::MovieClip& root = *it->second;
        const core::Affine toRoot = core::affineOf(root.placement().matrix).inverted();
        if (const core::MovieClip* under = core::clipUnder(root, toRoot.mapX(x, y), toRoot.mapY(x, y), &dragged,
                                                           m_stage.shapeHitTest()))
            return m_scripts.objectFor(const_cast<core::MovieClip&>(*under))->slashPath();
    }
    return {};
}

ButtonScriptObject* ButtonDispatch::objectFor(core::ButtonObject& button)
{
    checkButtons();
    auto& object = m_objects[&button];
    if (!object) {
        const int version = button.parent() ? button.parent()->movie().header.version : m_vm.swfVersion();
        object = m_vm.heap().make<ButtonScriptObject>(m_vm.displayPrototype(version, "Button"), m_scripts, &button);
    }
    return object;
}

void ButtonDispatch::checkButtons()
{
    // Every change to a display list counts as a change to the picture.
    const std::uint64_t revision = m_stage.revision();
    if (revision == m_checkedRevision || m_objects.empty()) {
        m_checkedRevision = revision;
        return;
    }
    m_checkedRevision = revision;
    std::unordered_set<const core::DisplayObject*> live;
    forEachOnStage(m_stage, [&live](core::DisplayObject& object) { live.insert(&object); });
    for (auto it = m_objects.begin(); it != m_objects.end();) {
        if (live.contains(it->first)) {
            ++it;
            continue;
        }
        it->second->detach();
        it = m_objects.erase(it);
    }
}

void ButtonDispatch::markRoots(Tracer& tracer) const
{
    for (const auto& [button, object] : m_objects)
        tracer.mark(object);
    m_focus.markRoots(tracer);
}

bool ButtonDispatch::wantsMouse(const core::DisplayObject& object)
{
    // A selectable field, input or not, takes presses (and the focus with
    // them), and so does one with links; another field that cannot be
    // selected lets the pointer through.
    if (object.kind() == core::DisplayObject::Kind::EditText) {
        const auto& field = static_cast<const core::EditTextObject&>(object);
        return field.options().selectable || field.hasLinks();
    }
    StageObject* script = buttonLike(object);
    return script && flagOf(m_vm, script, "enabled");
}

bool ButtonDispatch::disabled(const core::DisplayObject& object)
{
    if (object.kind() == core::DisplayObject::Kind::EditText)
        return false;
    StageObject* script = buttonLike(object);
    return script && !flagOf(m_vm, script, "enabled");
}

StageObject* ButtonDispatch::buttonLike(const core::DisplayObject& object)
{
    StageObject* script = m_scripts.scriptObject(const_cast<core::DisplayObject&>(object));
    if (!script || object.kind() == core::DisplayObject::Kind::Button)
        return script;
    // A level's main timeline never acts as a button, whatever handlers it
    // has: the pointer goes on to what is inside it.
    if (object.kind() != core::DisplayObject::Kind::MovieClip || !object.parent())
        return nullptr;
    const swf::ClipActions* actions = static_cast<const core::MovieClip&>(object).clipActions();
    if (actions && (actions->allEvents & buttonClipEvents))
        return script;
    for (const Name& method : m_buttonMethods)
        if (script->has(m_vm, method))
            return script;
    return nullptr;
}

const core::DisplayObject* ButtonDispatch::hitArea(const core::DisplayObject& object)
{
    if (object.kind() != core::DisplayObject::Kind::MovieClip)
        return nullptr;
    StageObject* script = m_scripts.scriptObject(const_cast<core::DisplayObject&>(object));
    auto* area = dynamic_cast<ClipObject*>(propertyOf(m_vm, script, "hitArea").objectOrNull());
    return area ? area->clip() : nullptr;
}

bool ButtonDispatch::tracksAsMenu(const core::DisplayObject& object)
{
    StageObject* script = m_scripts.scriptObject(const_cast<core::DisplayObject&>(object));
    const Value set = propertyOf(m_vm, script, "trackAsMenu");
    if (!set.isUndefined())
        return m_vm.toBoolean(set);
    // DefineButton2 says so of itself until a script says otherwise.
    return object.kind() == core::DisplayObject::Kind::Button
           && static_cast<const core::ButtonObject&>(object).button().trackAsMenu;
}

bool ButtonDispatch::showsHand(const core::DisplayObject& object)
{
    if (object.kind() == core::DisplayObject::Kind::EditText)
        return false;
    return flagOf(m_vm, m_scripts.scriptObject(const_cast<core::DisplayObject&>(object)), "useHandCursor");
}

void ButtonDispatch::buttonEvent(core::DisplayObject& object, core::ButtonEvent event)
{
    const EventNames names = namesOf(event);
    core::MovieContext& context = m_stage;
    if (object.kind() == core::DisplayObject::Kind::EditText) {
        // A press in a selectable field gives it the keyboard, and the
        // caret goes where the press was; a press on a link, selectable
        // or not, follows it.
        if (event == core::ButtonEvent::Press) {
            auto& field = static_cast<core::EditTextObject&>(object);
            const core::Affine toField = toRoot(field).inverted();
            const double stageX = m_vm.input().mouseX * swf::Twips::perPixel;
            const double stageY = m_vm.input().mouseY * swf::Twips::perPixel;
            const double x = toField.mapX(stageX, stageY);
            const double y = toField.mapY(stageX, stageY);
            if (field.options().selectable) {
                m_focus.setFocus(m_scripts.scriptObject(object), FocusBy::Pointer);
                const std::size_t caret = field.caretIndexAt(x, y);
                field.setSelection(caret, caret);
            }
            if (const std::optional<std::size_t> under = field.characterIndexAt(x, y))
                m_scripts.textFields().followLink(m_vm, field, *under);
        }
        return;
    }
    if (object.kind() == core::DisplayObject::Kind::Button) {
        auto& button = static_cast<core::ButtonObject&>(object);
        if (button.parent())
            for (const swf::ButtonCondAction& action : button.button().actions)
                if (action.conditions & names.buttonCondition)
                    context.queueActions(*button.parent(), action.actions);
    } else if (object.kind() == core::DisplayObject::Kind::MovieClip) {
        auto& clip = static_cast<core::MovieClip&>(object);
        if (const swf::ClipActions* actions = clip.clipActions())
            for (const swf::ClipActionRecord& record : actions->records)
                if (record.events & names.clipEvent)
                    context.queueActions(clip, record.actions);
    }
    StageObject* script = m_scripts.scriptObject(const_cast<core::DisplayObject&>(object));
    context.runQueuedActions();
    m_vm.runHandler(script, names.method);
    context.runQueuedActions();
}

} // namespace vdn::avm1
