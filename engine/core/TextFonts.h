#pragma once

#include "engine/core/TextFormat.h"
#include "engine/swf/Font.h"
#include "engine/swf/Movie.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace vdn::core {

// A font of the system, by the name a field asks for ("_sans", "Arial").
struct DeviceFont {
    std::string family;
    double size = 12; // pixels
    bool bold = false;
    bool italic = false;
};

// How wide and tall device fonts set. The core knows no font engine; the
// drawing side installs the one it draws with, so that what scripts measure
// is what the screen shows. Until then (tests, a runner without drawing) a
// plain estimate stands in.
class DeviceFontMetrics {
public:
    virtual ~DeviceFontMetrics() = default;
    [[nodiscard]] virtual double advance(const DeviceFont& font, char16_t character) const = 0;
    [[nodiscard]] virtual double ascent(const DeviceFont& font) const = 0;
    [[nodiscard]] virtual double descent(const DeviceFont& font) const = 0;
    // The names of the system's font families, for a script that lists
    // them; the estimate knows none.
    [[nodiscard]] virtual std::vector<std::string> families() const = 0;

    // Process-wide: one font engine serves every movie. Null puts the
    // estimate back.
    static void install(const DeviceFontMetrics* metrics);
    [[nodiscard]] static const DeviceFontMetrics& current();
    // The plain estimate: a face neither condensed nor wide.
    [[nodiscard]] static const DeviceFontMetrics& estimate();
};

// The face a run of text is set in: a font the movie embeds (DefineFont2
// or 3, by the format's font name), or a device font.
class FontFace {
public:
    // embedFonts: the field draws with the movie's fonts; without a font of
    // that name it shows nothing, as in Flash Player. preferredFont: the
    // field's own font id, which wins over another font of the same name.
    static FontFace choose(const swf::MovieDefinition& movie, const TextFormat& format, bool embedFonts,
                           std::optional<std::uint16_t> preferredFont = std::nullopt);
    // The glyphs of a static text's record.
    static FontFace ofFont(const swf::Font* font, double size);

    [[nodiscard]] const swf::Font* embedded() const { return m_embedded; }
    [[nodiscard]] bool isEmbedded() const { return m_embedFonts; }
    [[nodiscard]] const DeviceFont& device() const { return m_device; }
    [[nodiscard]] double size() const { return m_device.size; }

    // The embedded glyph of a character, if the font has it.
    [[nodiscard]] std::optional<std::size_t> glyphIndex(char16_t character) const;
    // Flash Player sets text on a grid of twips: an embedded font's
    // advances, ascent, descent and kerning are scaled to the size in twips
    // and cut to whole twips, each on its own, before anything adds them up.
    // A device font's ascent and descent go to the nearest twip; its
    // advances, as the system's font engine sets them, to the nearest whole
    // pixel (at 2 pixels "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG" in
    // Liberation Sans is 51 pixels wide, its characters each a whole pixel).
    // Twips the pen moves after the character.
    [[nodiscard]] std::int32_t advanceTwips(char16_t character) const;
    // Twips the pen moves between the two when the format kerns.
    [[nodiscard]] std::int32_t kerningTwips(char16_t left, char16_t right) const;
    [[nodiscard]] std::int32_t ascentTwips() const;
    [[nodiscard]] std::int32_t descentTwips() const;
    // From the font's units to pixels at this size (1024 units to the EM,
    // 20 times that in DefineFont3).
    [[nodiscard]] double unitsToPixels() const;

private:
    // Font units to whole twips at this size, cut towards zero.
    [[nodiscard]] std::int32_t unitsToTwips(double units) const;

    const swf::Font* m_embedded = nullptr;
    bool m_embedFonts = false;
    DeviceFont m_device;
    std::shared_ptr<const std::unordered_map<char16_t, std::size_t>> m_glyphOfCode;
    std::shared_ptr<const std::unordered_map<std::uint32_t, std::int16_t>> m_kerning; // by left << 16 | right
};

// A font's name as the file holds it, without the terminating zero some
// tools leave in.
[[nodiscard]] std::string fontName(const swf::Font& font);

} // namespace vdn::core
