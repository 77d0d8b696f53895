#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <string_view>

namespace vdn::avm1 {

class ScriptRunner;

// Where the player's keys, pointer and text go, in Flash Player's order.
//
// A key going down: the keys' state (Key.isDown, getCode, getAscii; every
// key's Key.isToggled flips with each press, as the system reports it to
// Flash Player) first; then the focused button's or clip's onKeyDown
// while the focus is shown (see KeyboardFocus); the Key listeners'
// onKeyDown, called at once, then the onClipEvent(keyDown) handlers of
// every clip, in the order every clip hears the pointer too
// (ButtonDispatch::clipsInEventOrder: children before their parents, the
// highest depth first), clips a handler took off the stage left out; the
// focused input field takes its
// editing keys (arrows, Home, End, Backspace, Delete, Enter); then the
// buttons' and clips' on(keyPress) conditions for a special key (codes 1
// to 19: arrows, Tab, Enter, Escape, ...), and if none took it, Tab moves
// the focus and Enter or Space presses the focused button. A key going up:
// the focused object's onKeyUp (the focus shown), then Key.onKeyUp and
// onClipEvent(keyUp) in the same order. Through all of it Key.getCode and
// Key.getAscii tell the key going down or up (a release, the character
// its press typed).
//
// Text typed comes apart from the keys, as the system's text input sends
// it (a dead key types nothing until the next key makes its character):
// each character is offered to the on(keyPress) conditions naming it
// first, and only one no condition took reaches the focused text field.
// A key's press alone types nothing.
//
// The pointer moving: a dragged clip follows it first, then every clip's
// onClipEvent(mouseMove) and Mouse.onMouseMove run, then the buttons see
// what lies under the pointer (rollOver, rollOut, dragOut, dragOver). The
// button going down or up: onClipEvent(mouseDown or mouseUp) and the Mouse
// listeners, then the buttons (press, release, releaseOutside). Only the
// primary button does this; the others are keys 2 (secondary) and 4
// (middle) to Key.isDown and Key.isToggled, as the primary one is key 1.
//
// Editing commands go to the focused text field only. The player's window
// losing the system's focus takes the movie's focus to nothing.
class InputRouter {
public:
    explicit InputRouter(ScriptRunner& scripts) : m_scripts(scripts) {}

    // By Flash Player's key codes (the Windows virtual-key codes).
    void keyDown(int keyCode, int ascii);
    void keyUp(int keyCode);
    // In stage pixels. The primary button is key 1 to Key.isDown.
    void pointerMoved(double x, double y);
    void pointerButton(bool down, double x, double y);
    // The secondary and middle buttons, by their key codes: Key.isDown and
    // Key.isToggled see them, and the secondary one may end the focus shown
    // (KeyboardFocus::pointerActed); nothing else hears them.
    static constexpr int secondaryButtonKey = 2;
    static constexpr int middleButtonKey = 4;
    void otherPointerButton(bool down, int keyCode);
    void typeText(std::u16string_view text);
    // The input method's composition (see TextFields::compose).
    void composeText(std::u16string_view text, std::optional<std::pair<std::size_t, std::size_t>> cursor);
    void windowFocusLost();
    // The window's pixels to a pixel of the stage (_xmouse, _ymouse).
    void setViewScale(double windowPixelsPerStagePixel);
    void editCommand(std::string_view command);
    // Whether the pointer is over something that shows the hand (a button,
    // a clip with button handlers, unless useHandCursor is off).
    [[nodiscard]] bool showsHandCursor();

private:
    // Queues the clip event's handlers on every clip of every level, tells
    // the listeners of `listenerObject`, then runs what was queued.
    void broadcast(std::uint32_t event, std::string_view listenerObject, std::string_view message);

    ScriptRunner& m_scripts;
};

} // namespace vdn::avm1
