#pragma once

#include "common/IniFile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vdn {

// Sections of the settings file. The settings tool alone writes Veldorine3
// and KeepConnect; the players alone write Screen and ResumeInfo, at exit.
namespace SettingsSection {
inline constexpr std::string_view Veldorine3 = "Veldorine 3";
inline constexpr std::string_view Screen = "Screen";
inline constexpr std::string_view ResumeInfo = "ResumeInfo";
inline constexpr std::string_view KeepConnect = "KeepConnect";
} // namespace SettingsSection

namespace SettingsKey {
// Veldorine3: the scale mode handed to the control, 0 to 2.
inline constexpr std::string_view ScreenMode = "ScreenMode";
// Screen: outer window size in pixels, position in twips.
inline constexpr std::string_view Height = "Height";
inline constexpr std::string_view Width = "Width";
inline constexpr std::string_view Top = "Top";
inline constexpr std::string_view Left = "Left";
// ResumeInfo: the control's Movie and FrameNum at exit.
inline constexpr std::string_view FilePath = "FilePath";
inline constexpr std::string_view Position = "Position";
// KeepConnect: state of the two association boxes, "0" or "1". The box of the
// user's own extension is stored under the key with the empty name.
inline constexpr std::string_view SwfAssociation = ".swf";
inline constexpr std::string_view UserExtensionAssociation = "";
} // namespace SettingsKey

// The seven on/off options, in the one order used everywhere: the players'
// option table, the settings tool's boxes Check(0) to Check(6), and the order
// of reading and writing.
enum class PlayerOption { AlwaysFront, ScreenSaverOFF, ScreenInfoSave, NotMultiStart, NotPlayInfoDisplay, ResumePlay, GameMode };

inline constexpr std::size_t PlayerOptionCount = 7;

// Keys of section Veldorine3, indexed by PlayerOption.
inline constexpr std::array<std::string_view, PlayerOptionCount> PlayerOptionKeys = {
    "AlwaysFront", "ScreenSaverOFF", "ScreenInfoSave", "NotMultiStart", "NotPlayInfoDisplay", "ResumePlay", "GameMode",
};

[[nodiscard]] constexpr std::string_view playerOptionKey(PlayerOption option)
{
    return PlayerOptionKeys[static_cast<std::size_t>(option)];
}

// Option values as stored, indexed by PlayerOption; see optionOn.
using PlayerOptions = std::array<std::int32_t, PlayerOptionCount>;

// Reads the seven option keys in index order; a missing one reads 0.
[[nodiscard]] PlayerOptions readPlayerOptions(const IniFile& file);

// An option is on only when stored as exactly 1: 2, -1 or a word mean off.
[[nodiscard]] constexpr bool optionOn(std::int32_t value) { return value == 1; }

} // namespace vdn
