#include "engine/avm1/InputRouting.h"

#include "engine/avm1/ButtonDispatch.h"
#include "engine/avm1/Drag.h"
#include "engine/avm1/ScriptRunner.h"
#include "engine/core/MovieClip.h"
#include "engine/core/MovieContext.h"

#include <cmath>
#include <vector>

namespace vdn::avm1 {

namespace {

// Key.isToggled flips for every key the movie sees pressed, as Flash
// Player reads the system's key state; a key held down repeats its press
// without flipping it again.
void pressKey(PlayerInput& input, int keyCode)
{
    if (keyCode < 0 || keyCode >= 256)
        return;
    const auto index = static_cast<std::size_t>(keyCode);
    if (!input.keysDown[index])
        input.keysToggled[index] = !input.keysToggled[index];
    input.keysDown[index] = true;
}

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit < 0xDC00; }

} // namespace

void InputRouter::keyDown(int keyCode, int ascii)
{
    Vm* vm = m_scripts.vm();
    if (!vm)
        return;
    PlayerInput& input = vm->input();
    pressKey(input, keyCode);
    input.lastKeyCode = keyCode;
    input.lastAscii = ascii;
    if (keyCode >= 0 && keyCode < 256)
        input.asciiPressed[static_cast<std::size_t>(keyCode)] = ascii;
    m_scripts.buttons()->keyGoingDown(keyCode);
    broadcast(swf::ClipEvent::KeyDown, "Key", "onKeyDown");
    m_scripts.textFields().keyDown(*vm, keyCode, input.keysDown[16]);
    m_scripts.buttons()->keyPressed(keyCode);
}

void InputRouter::keyUp(int keyCode)
{
    Vm* vm = m_scripts.vm();
    if (!vm)
        return;
    PlayerInput& input = vm->input();
    const bool known = keyCode >= 0 && keyCode < 256;
    if (known)
        input.keysDown[static_cast<std::size_t>(keyCode)] = false;
    input.lastKeyCode = keyCode;
    input.lastAscii = known ? input.asciiPressed[static_cast<std::size_t>(keyCode)] : 0;
    m_scripts.buttons()->keyGoingUp(keyCode);
    broadcast(swf::ClipEvent::KeyUp, "Key", "onKeyUp");
}

void InputRouter::pointerMoved(double x, double y)
{
    Vm* vm = m_scripts.vm();
    if (!vm)
        return;
    vm->input().mouseX = x;
    vm->input().mouseY = y;
    m_scripts.drag().follow();
    broadcast(swf::ClipEvent::MouseMove, "Mouse", "onMouseMove");
    m_scripts.buttons()->mouseMoved(x, y);
}

void InputRouter::pointerButton(bool down, double x, double y)
{
    Vm* vm = m_scripts.vm();
    if (!vm)
        return;
    vm->input().mouseX = x;
    vm->input().mouseY = y;
    constexpr int primaryButtonKey = 1;
    if (down)
        pressKey(vm->input(), primaryButtonKey);
    else
        vm->input().keysDown[primaryButtonKey] = false;
    if (down)
        broadcast(swf::ClipEvent::MouseDown, "Mouse", "onMouseDown");
    else
        broadcast(swf::ClipEvent::MouseUp, "Mouse", "onMouseUp");
    m_scripts.buttons()->mouseButton(down, x, y);
}

void InputRouter::otherPointerButton(bool down, int keyCode)
{
    Vm* vm = m_scripts.vm();
    if (!vm)
        return;
    if (down)
        pressKey(vm->input(), keyCode);
    else
        vm->input().keysDown[static_cast<std::size_t>(keyCode)] = false;
    if (keyCode == secondaryButtonKey)
        m_scripts.buttons()->secondaryButton();
}

void InputRouter::typeText(std::u16string_view text)
{
    Vm* vm = m_scripts.vm();
    if (!vm)
        return;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = isHighSurrogate(text[at]) && at + 1 < text.size() ? 2 : 1;
        const std::u16string_view character = text.substr(at, length);
        at += length;
        // Control characters arrive as the presses of their keys.
        if (character[0] < 32 || m_scripts.buttons()->characterTyped(character[0]))
            continue;
        m_scripts.textFields().typeText(*vm, character);
    }
}

void InputRouter::composeText(std::u16string_view text, std::optional<std::pair<std::size_t, std::size_t>> cursor)
{
    if (m_scripts.vm())
        m_scripts.textFields().compose(text, cursor);
}

void InputRouter::setViewScale(double windowPixelsPerStagePixel)
{
    Vm* vm = m_scripts.vm();
    if (vm && std::isfinite(windowPixelsPerStagePixel) && windowPixelsPerStagePixel > 0)
        vm->input().viewScale = windowPixelsPerStagePixel;
}

void InputRouter::windowFocusLost()
{
    if (ButtonDispatch* buttons = m_scripts.buttons())
        buttons->windowDeactivated();
}

void InputRouter::editCommand(std::string_view command)
{
    if (Vm* vm = m_scripts.vm())
        m_scripts.textFields().editCommand(*vm, command);
}

bool InputRouter::showsHandCursor()
{
    ButtonDispatch* buttons = m_scripts.buttons();
    return buttons && buttons->showsHand();
}

void InputRouter::broadcast(std::uint32_t event, std::string_view listenerObject, std::string_view message)
{
    Vm& vm = *m_scripts.vm();
    core::MovieContext& context = *m_scripts.context();
    const std::vector<core::MovieClip*> clips = m_scripts.buttons()->clipsInEventOrder();
    for (core::MovieClip* clip : clips)
        if (const swf::ClipActions* actions = clip->clipActions())
            for (const swf::ClipActionRecord& record : actions->records)
                if (record.events & event)
                    clip->context().queueActions(*clip, record.actions);
    const Value name(message);
    for (Object* global : vm.globals())
        vm.runHandler(global->get(vm, listenerObject).objectOrNull(), "broadcastMessage", std::span(&name, 1));
    context.runQueuedActions();
}

} // namespace vdn::avm1
