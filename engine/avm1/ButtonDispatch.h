#pragma once

#include "engine/avm1/KeyboardFocus.h"
#include "engine/avm1/Name.h"
#include "engine/core/MouseInput.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vdn::core {
class ButtonObject;
class MovieClip;
class MovieContext;
class ShapeHitTest;
}

namespace vdn::avm1 {

class ButtonScriptObject;
class ScriptObjects;
class StageObject;

// The scripts' side of buttons and of clips acting as buttons: it keeps
// the pointer's state machine, says which objects want the mouse (enabled,
// with handlers), and runs what a transition triggers, in Flash Player's
// order: the button's own actions for that condition (on(press) and the
// DefineButton2 condition actions), then the handler method (onPress).
// It also owns the script objects of the buttons, made on first use.
class ButtonDispatch : public core::MouseTargets {
public:
    ButtonDispatch(ScriptObjects& scripts, Vm& vm, core::MovieContext& stage);
    ~ButtonDispatch() override;

    // Every clip on the stage in the order Flash Player tells them of the
    // pointer and the keys (the onClipEvent handlers and the mouse's
    // methods alike): children before their parents, the highest depth
    // first, the highest level first, as the clips take their beats.
    [[nodiscard]] std::vector<core::MovieClip*> clipsInEventOrder();
    // The pointer, in stage pixels, after the mouse's clip events ran.
    void mouseMoved(double x, double y);
    void mouseButton(bool down, double x, double y);
    // The secondary button went down or up: it only ends the focus shown.
    void secondaryButton();
    // A key goes down or up: the focused object hears it first.
    void keyGoingDown(int keyCode);
    void keyGoingUp(int keyCode);
    // After the key's listeners: a special key (arrows, Tab, Enter, ...)
    // goes to the buttons' and clips' on(keyPress) for it; if none took it,
    // Tab moves the focus and Enter or Space presses the focused button.
    void keyPressed(int keyCode);
    // A character typed: the buttons' and clips' on(keyPress) for it, if
    // any, take it (true) before a focused text field can.
    bool characterTyped(char16_t character);
    [[nodiscard]] KeyboardFocus& focus() { return m_focus; }
    // A frame went by: what lies under a pointer that stayed may differ.
    void frameDone();
    // The object has left its display list, or a script hid it.
    void objectWithdrawn(const core::DisplayObject& object) { m_focus.objectWithdrawn(object); }
    // The player's window lost the system's focus.
    void windowDeactivated();
    [[nodiscard]] bool showsHand() { return m_mouse.showsHand(); }

    // _droptarget: the slash path of the clip under the pointer, below the
    // dragged one; "" over nothing.
    [[nodiscard]] std::string dropTarget(const core::MovieClip& dragged);

    [[nodiscard]] ButtonScriptObject* objectFor(core::ButtonObject& button);
    // Detaches the objects of buttons that left the stage.
    void checkButtons();
    [[nodiscard]] Vm& vm() { return m_vm; }
    void markRoots(Tracer& tracer) const;

    bool wantsMouse(const core::DisplayObject& object) override;
    bool disabled(const core::DisplayObject& object) override;
    const core::DisplayObject* hitArea(const core::DisplayObject& object) override;
    bool tracksAsMenu(const core::DisplayObject& object) override;
    bool showsHand(const core::DisplayObject& object) override;
    void buttonEvent(core::DisplayObject& object, core::ButtonEvent event) override;

private:
    // Queues the object's on(keyPress) actions for the key; whether it had any.
    bool queueKeyPress(core::DisplayObject& object, int code);
    // One object takes a key press condition; true when one did.
    bool runKeyPress(int code);
    // The script object of a button, or of a clip with button handlers;
    // null for anything else.
    [[nodiscard]] StageObject* buttonLike(const core::DisplayObject& object);
    // The mouse's methods of clips (onMouseDown, onMouseUp, onMouseMove),
    // which every clip hears wherever the pointer is.
    void callOnEveryClip(std::string_view method);

    ScriptObjects& m_scripts;
    Vm& m_vm;
    core::MovieContext& m_stage;
    core::MouseInput m_mouse;
    KeyboardFocus m_focus;
    std::unordered_map<const core::ButtonObject*, ButtonScriptObject*> m_objects;
    std::uint64_t m_checkedRevision = ~std::uint64_t{0};
    // The button methods' names, interned once: every clip under the
    // pointer is asked for each of them at every pick.
    std::vector<Name> m_buttonMethods;
};

} // namespace vdn::avm1
