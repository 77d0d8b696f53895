#pragma once

#include "engine/swf/ColorTransform.h"
#include "engine/swf/Filters.h"
#include "engine/swf/Matrix.h"
#include "engine/swf/PlaceObject.h"
#include "engine/swf/Sound.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace vdn::swf {

class Reader;

// The states of a button a BUTTONRECORD's character shows in, as its bits.
namespace ButtonState {
inline constexpr std::uint8_t Up = 0x01;
inline constexpr std::uint8_t Over = 0x02;
inline constexpr std::uint8_t Down = 0x04;
inline constexpr std::uint8_t HitTest = 0x08;
} // namespace ButtonState

// BUTTONRECORD: a character of the button, placed as PlaceObject would.
// DefineButton records have no colour transform (identity here), filters
// or blend mode.
struct ButtonRecord {
    std::uint8_t states = 0; // ButtonState bits
    std::uint16_t characterId = 0;
    std::uint16_t depth = 0;
    Matrix matrix;
    ColorTransform colorTransform;
    std::vector<Filter> filters;
    BlendMode blendMode = BlendMode::Normal;

    bool operator==(const ButtonRecord&) const = default;
};

// The state transitions of BUTTONCONDACTION, as bits of one number: the
// record's first byte low, then OverDownToIdle. "Over" and "Out" say where
// the pointer is, "Up" and "Down" whether the button is held.
namespace ButtonCondition {
inline constexpr std::uint16_t IdleToOverUp = 0x0001;
inline constexpr std::uint16_t OverUpToIdle = 0x0002;
inline constexpr std::uint16_t OverUpToOverDown = 0x0004;
inline constexpr std::uint16_t OverDownToOverUp = 0x0008;
inline constexpr std::uint16_t OverDownToOutDown = 0x0010;
inline constexpr std::uint16_t OutDownToOverDown = 0x0020;
inline constexpr std::uint16_t OutDownToIdle = 0x0040;
inline constexpr std::uint16_t IdleToOverDown = 0x0080;
inline constexpr std::uint16_t OverDownToIdle = 0x0100;
} // namespace ButtonCondition

// BUTTONCONDACTION: actions run on any of the transitions, or on a key.
// The actions of a DefineButton are one of these, run on OverDownToOverUp
// (a click released over the button), which is when players run them.
struct ButtonCondAction {
    std::uint16_t conditions = 0; // ButtonCondition bits
    // CondKeyPress: an ASCII code, or 1 to 19 for the special keys (left,
    // right, home, end, insert, delete, backspace, enter, up, down, page up,
    // page down, tab, escape); none when 0.
    std::optional<std::uint8_t> keyCode;
    std::vector<std::uint8_t> actions;

    bool operator==(const ButtonCondAction&) const = default;
};

// DefineButtonSound: a sound per transition, none where the id is 0.
struct ButtonSound {
    std::uint16_t soundId = 0;
    SoundInfo info;

    bool operator==(const ButtonSound&) const = default;
};

// DefineButton and DefineButton2, with what DefineButtonCxform and
// DefineButtonSound later add to them.
struct Button {
    std::uint16_t id = 0;
    std::uint8_t version = 1;
    // DefineButton2: the button tracks as a menu item (a press that starts
    // on another button still reaches it).
    bool trackAsMenu = false;
    std::vector<ButtonRecord> records;
    std::vector<ButtonCondAction> actions;
    // DefineButtonCxform: applies to every character of a DefineButton.
    std::optional<ColorTransform> colorTransform;
    // DefineButtonSound, by transition: OverUpToIdle, IdleToOverUp,
    // OverUpToOverDown, OverDownToOverUp.
    std::array<std::optional<ButtonSound>, 4> sounds;

    bool operator==(const Button&) const = default;
};

// version: 1 (DefineButton) or 2 (DefineButton2).
Button readDefineButton(Reader& body, int version);

// DefineButtonCxform and DefineButtonSound: the button they apply to, and
// what they set in it.
struct ButtonCxform {
    std::uint16_t buttonId = 0;
    ColorTransform colorTransform;
};
struct ButtonSounds {
    std::uint16_t buttonId = 0;
    std::array<std::optional<ButtonSound>, 4> sounds;
};
ButtonCxform readDefineButtonCxform(Reader& body);
ButtonSounds readDefineButtonSound(Reader& body);

} // namespace vdn::swf
