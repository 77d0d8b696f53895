#pragma once

#include "common/FlashControl.h"

#include <QLineEdit>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace vdn {

// The players' keyboard commands. Each key runs at most one command; the
// order of the table is the order in which the keys are tested.
enum class KeyCommand {
    ClearEntry,
    JumpToEntry,
    ScaleShowAll,
    ScaleNoBorder,
    ScaleExactFit,
    ToggleBackground,
    Forward,
    Back,
    Rewind,
    ToggleLoop,
    StartSettingsTool,
    Exit,
    ToggleMaximized,
    Minimize,
    ToggleUrlWindow,
    ToggleMovieVisible,
    TogglePlay,
    StopAndRewind,
    Reload,
};

struct KeyTableRow {
    std::int16_t virtualKey;
    KeyCommand command;
};

inline constexpr std::array<KeyTableRow, 20> KeyTable = {{
    {16, KeyCommand::ClearEntry},
    {74, KeyCommand::JumpToEntry},
    {49, KeyCommand::ScaleShowAll},
    {50, KeyCommand::ScaleNoBorder},
    {51, KeyCommand::ScaleExactFit},
    {67, KeyCommand::ToggleBackground},
    {70, KeyCommand::Forward},
    {66, KeyCommand::Back},
    {82, KeyCommand::Rewind},
    {76, KeyCommand::ToggleLoop},
    {84, KeyCommand::StartSettingsTool},
    {27, KeyCommand::Exit},
    {13, KeyCommand::Exit},
    {80, KeyCommand::ToggleMaximized},
    {79, KeyCommand::Minimize},
    {85, KeyCommand::ToggleUrlWindow},
    {68, KeyCommand::ToggleMovieVisible},
    {32, KeyCommand::TogglePlay},
    {190, KeyCommand::StopAndRewind},
    {90, KeyCommand::Reload},
}};

// What the keys do to the window rather than to the movie. Every player
// exits; a command left empty is no command in that player, and its key only
// types its character.
struct WindowKeyActions {
    // Runs the exit procedure, then ends the program.
    std::function<void()> exitAndEnd;
    // False when the settings tool could not be started.
    std::function<bool()> startSettingsTool;
    std::function<void()> toggleMaximized;
    std::function<void()> minimize;
    std::function<void()> toggleUrlWindow;
    std::function<void()> toggleMovieVisible;
    std::function<void()> reload;
};

// The text of the frame entry as a frame number: a decimal integer with an
// optional sign, blanks around it allowed. Empty text, anything else, and
// numbers beyond the signed 32-bit range give none.
[[nodiscard]] std::optional<std::int32_t> frameNumberFromEntry(const QString& text);

// The key-down handler of the key-capture box `entry`. Sets `keyCode` to 0
// when a command ran. Any failure (the control refusing a member, a frame
// entry that is no number, a settings tool that does not start) ends the
// handler quietly, leaving the key code as it was at that moment: J clears it
// before it jumps, every other command only once it has acted.
void KeyDown(std::int16_t& keyCode, FlashControl& control, QLineEdit& entry, const WindowKeyActions& window);

} // namespace vdn
