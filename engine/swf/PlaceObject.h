#pragma once

#include "engine/swf/Color.h"
#include "engine/swf/ColorTransform.h"
#include "engine/swf/Filters.h"
#include "engine/swf/Matrix.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vdn::swf {

class Reader;

// CLIPEVENTFLAGS as one number: the format's bit fields, first byte lowest.
// SWF 5 files store the first two bytes only.
namespace ClipEvent {
inline constexpr std::uint32_t Load = 0x01;
inline constexpr std::uint32_t EnterFrame = 0x02;
inline constexpr std::uint32_t Unload = 0x04;
inline constexpr std::uint32_t MouseMove = 0x08;
inline constexpr std::uint32_t MouseDown = 0x10;
inline constexpr std::uint32_t MouseUp = 0x20;
inline constexpr std::uint32_t KeyDown = 0x40;
inline constexpr std::uint32_t KeyUp = 0x80;
inline constexpr std::uint32_t Data = 0x0100;
inline constexpr std::uint32_t Initialize = 0x0200;
inline constexpr std::uint32_t Press = 0x0400;
inline constexpr std::uint32_t Release = 0x0800;
inline constexpr std::uint32_t ReleaseOutside = 0x1000;
inline constexpr std::uint32_t RollOver = 0x2000;
inline constexpr std::uint32_t RollOut = 0x4000;
inline constexpr std::uint32_t DragOver = 0x8000;
inline constexpr std::uint32_t DragOut = 0x010000;
inline constexpr std::uint32_t KeyPress = 0x020000;
inline constexpr std::uint32_t Construct = 0x040000;
} // namespace ClipEvent

// CLIPACTIONRECORD: the actions are kept as bytes for the VM.
struct ClipActionRecord {
    std::uint32_t events = 0;
    std::optional<std::uint8_t> keyCode; // with ClipEvent::KeyPress
    std::vector<std::uint8_t> actions;

    bool operator==(const ClipActionRecord&) const = default;
};

struct ClipActions {
    std::uint32_t allEvents = 0;
    std::vector<ClipActionRecord> records;

    bool operator==(const ClipActions&) const = default;
};

// The blend modes of PlaceObject3; 0 and unknown values read as Normal.
enum class BlendMode : std::uint8_t {
    Normal = 1,
    Layer,
    Multiply,
    Screen,
    Lighten,
    Darken,
    Difference,
    Add,
    Subtract,
    Invert,
    Alpha,
    Erase,
    Overlay,
    HardLight,
};

// The parts of PlaceObject2 and PlaceObject3 few placements carry. They sit
// out of line so the common placement (a move with a new matrix) stays small:
// a long timeline holds hundreds of thousands of placements.
struct PlaceObjectExtras {
    std::optional<std::vector<Filter>> filters;
    std::optional<std::string> className;
    std::optional<Rgba> backgroundColor; // SWF 11, opaque background

    bool operator==(const PlaceObjectExtras&) const = default;
};

// PlaceObject, PlaceObject2 and PlaceObject3 in one record; a field the tag
// leaves out is empty. What the tag does follows from two fields:
// isMove false with a character places it at an empty depth; isMove true
// without a character modifies the object at the depth; isMove true with a
// character replaces the character at the depth (SWF 5 on).
// Fields are ordered largest first to keep the record free of padding.
struct PlaceObject {
    std::optional<Matrix> matrix;
    std::optional<std::string> name;
    // Null when the tag has none of them; shared, as the movie is read-only.
    std::shared_ptr<const PlaceObjectExtras> extras;
    // Null without clip actions; out of line for the same reason as extras.
    std::shared_ptr<const ClipActions> clipActions;
    std::optional<ColorTransform> colorTransform;
    std::optional<std::uint16_t> characterId;
    std::optional<std::uint16_t> ratio; // morph position or video frame
    // Masks the objects from depth + 1 to clipDepth.
    std::optional<std::uint16_t> clipDepth;
    std::uint16_t depth = 0;
    std::optional<BlendMode> blendMode;
    std::optional<bool> cacheAsBitmap;
    std::optional<bool> visible; // SWF 11
    std::uint8_t version = 1;
    bool isMove = false;

    // Extras and clip actions compare by value, not by pointer.
    bool operator==(const PlaceObject& other) const;
};

// The blend mode a byte of PlaceObject3 or BUTTONRECORD names.
BlendMode blendModeOf(std::uint8_t value);

// version: 1, 2 or 3 (the tag); swfVersion decides the width of event flags.
PlaceObject readPlaceObject(Reader& body, int version, int swfVersion);

} // namespace vdn::swf
