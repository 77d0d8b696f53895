#pragma once

#include "engine/swf/Text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vdn::core {

// The character and paragraph format of text in a field, as TextFormat
// objects carry it. A field that is not set means "not given" for a format
// to apply, and "not the same over the whole range" for one read back; the
// format of one character has every field set. Sizes and margins are in
// pixels.
struct TextFormat {
    std::optional<std::string> font;
    std::optional<double> size;
    std::optional<std::uint32_t> color; // 0xRRGGBB
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<std::string> url;
    std::optional<std::string> target;
    std::optional<swf::TextAlign> align;
    std::optional<double> leftMargin;
    std::optional<double> rightMargin;
    std::optional<double> indent;
    std::optional<double> blockIndent;
    std::optional<double> leading;
    std::optional<bool> bullet;
    std::optional<std::vector<double>> tabStops;
    std::optional<double> letterSpacing;
    std::optional<bool> kerning;

    bool operator==(const TextFormat&) const = default;

    // Takes every field `other` sets.
    void apply(const TextFormat& other);
    // Keeps the fields on which both agree, unsets the others.
    void intersect(const TextFormat& other);
    // The format a new field starts with: Times New Roman 12 black, left,
    // no margins, as in Flash Player.
    [[nodiscard]] static TextFormat fieldDefault();
};

} // namespace vdn::core
