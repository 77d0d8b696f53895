#include "common/KeyCommands.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace vdn {

namespace {

std::optional<KeyCommand> keyCommandFor(std::int16_t virtualKey)
{
    const auto row = std::find_if(KeyTable.begin(), KeyTable.end(),
                                  [virtualKey](const KeyTableRow& entry) { return entry.virtualKey == virtualKey; });
    if (row == KeyTable.end())
        return std::nullopt;
    return row->command;
}

// The window's action for a command, or none where the program has no such
// command.
const std::function<void()>* windowAction(KeyCommand command, const WindowKeyActions& window)
{
    const std::function<void()>* action = nullptr;
    switch (command) {
    case KeyCommand::Exit: action = &window.exitAndEnd; break;
    case KeyCommand::ToggleMaximized: action = &window.toggleMaximized; break;
    case KeyCommand::Minimize: action = &window.minimize; break;
    case KeyCommand::ToggleUrlWindow: action = &window.toggleUrlWindow; break;
    case KeyCommand::ToggleMovieVisible: action = &window.toggleMovieVisible; break;
    case KeyCommand::Reload: action = &window.reload; break;
    default: return nullptr;
    }
    return *action ? action : nullptr;
}

// Runs a command on the movie; false when it did not act.
bool runOnMovie(KeyCommand command, FlashControl& control, QLineEdit& entry)
{
    switch (command) {
    case KeyCommand::ClearEntry: entry.clear(); break;
    case KeyCommand::ScaleShowAll: control.setScaleMode(0); break;
    case KeyCommand::ScaleNoBorder: control.setScaleMode(1); break;
    case KeyCommand::ScaleExactFit: control.setScaleMode(2); break;
    case KeyCommand::ToggleBackground: control.setBackgroundColor(control.BackgroundColor() == -1 ? 0 : -1); break;
    case KeyCommand::Forward: control.Forward(); break;
    case KeyCommand::Back: control.Back(); break;
    case KeyCommand::Rewind: control.Rewind(); break;
    case KeyCommand::ToggleLoop: control.setLoop(control.Loop() == VariantTrue ? VariantFalse : VariantTrue); break;
    case KeyCommand::TogglePlay:
        if (control.Playing() == VariantTrue)
            control.Stop();
        else
            control.Play();
        break;
    case KeyCommand::StopAndRewind:
        control.Stop();
        control.Rewind();
        break;
    default: return false;
    }
    return true;
}

} // namespace

std::optional<std::int32_t> frameNumberFromEntry(const QString& text)
{
    const std::string number = text.trimmed().toStdString();
    if (number.empty())
        return std::nullopt;
    // from_chars takes "-" but not "+"; either sign must stand right before a digit.
    const bool plus = number.front() == '+';
    const char* first = number.data() + (plus ? 1 : 0);
    const char* last = number.data() + number.size();
    const char* digits = !plus && *first == '-' ? first + 1 : first;
    if (digits == last || *digits < '0' || *digits > '9')
        return std::nullopt;
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last)
        return std::nullopt;
    return value;
}

void KeyDown(std::int16_t& keyCode, FlashControl& control, QLineEdit& entry, const WindowKeyActions& window)
{
    const std::optional<KeyCommand> command = keyCommandFor(keyCode);
    if (!command)
        return;
    try {
        if (*command == KeyCommand::JumpToEntry) {
            keyCode = 0;
            if (const std::optional<std::int32_t> frame = frameNumberFromEntry(entry.text()))
                control.GotoFrame(*frame);
            return;
        }
        if (*command == KeyCommand::StartSettingsTool) {
            if (window.startSettingsTool && window.startSettingsTool())
                keyCode = 0;
            return;
        }
        if (const std::function<void()>* action = windowAction(*command, window)) {
            (*action)();
            keyCode = 0;
            return;
        }
        if (runOnMovie(*command, control, entry))
            keyCode = 0;
    } catch (const ControlError&) {
        // The handler's guard: the command ends where it failed, silently.
    }
}

} // namespace vdn
