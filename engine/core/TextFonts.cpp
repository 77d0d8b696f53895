#include "engine/core/TextFonts.h"

#include <algorithm>
#include <cmath>
#include <variant>

namespace vdn::core {

namespace {

class EstimatedMetrics : public DeviceFontMetrics {
public:
    double advance(const DeviceFont& font, char16_t character) const override
    {
        if (character == u' ')
            return font.size * 0.25;
        return font.size * (font.bold ? 0.55 : 0.5);
    }
    double ascent(const DeviceFont& font) const override { return font.size * 0.9; }
    double descent(const DeviceFont& font) const override { return font.size * 0.22; }
    std::vector<std::string> families() const override { return {}; }
};

const DeviceFontMetrics* installedMetrics = nullptr;

} // namespace

void DeviceFontMetrics::install(const DeviceFontMetrics* metrics)
{
    installedMetrics = metrics;
}

const DeviceFontMetrics& DeviceFontMetrics::estimate()
{
    static const EstimatedMetrics estimated;
    return estimated;
}

const DeviceFontMetrics& DeviceFontMetrics::current()
{
    return installedMetrics ? *installedMetrics : estimate();
}

std::string fontName(const swf::Font& font)
{
    std::string name = font.name;
    if (const std::size_t zero = name.find('\0'); zero != std::string::npos)
        name.resize(zero);
    return name;
}

FontFace FontFace::choose(const swf::MovieDefinition& movie, const TextFormat& format, bool embedFonts,
                          std::optional<std::uint16_t> preferredFont)
{
    FontFace face;
    face.m_device.family = format.font.value_or("Times New Roman");
    face.m_device.size = std::max(0.0, format.size.value_or(12));
    face.m_device.bold = format.bold.value_or(false);
    face.m_device.italic = format.italic.value_or(false);
    face.m_embedFonts = embedFonts;
    if (!embedFonts)
        return face;
    const swf::Font* best = nullptr;
    int bestScore = -1;
    const auto consider = [&](const swf::Font& font, int bonus) {
        if (fontName(font) != face.m_device.family)
            return;
        int score = bonus;
        score += font.flags.bold == face.m_device.bold ? 2 : 0;
        score += font.flags.italic == face.m_device.italic ? 2 : 0;
        score += font.glyphs.empty() ? 0 : 1;
        if (score > bestScore) {
            best = &font;
            bestScore = score;
        }
    };
    if (preferredFont)
        if (const swf::Character* character = movie.character(*preferredFont))
            if (const auto* font = std::get_if<swf::Font>(character))
                consider(*font, 8);
    for (const auto& [id, character] : movie.characters)
        if (const auto* font = std::get_if<swf::Font>(&character))
            consider(*font, 0);
    // The fonts a movie imports from its libraries are its fonts too.
    for (const swf::ImportedAssets& imported : movie.imports)
        for (const swf::ExportedAsset& asset : imported.assets)
            if (const swf::Character* character = movie.character(asset.characterId))
                if (const auto* font = std::get_if<swf::Font>(character))
                    consider(*font, 0);
    if (best)
        face = ofFont(best, face.m_device.size);
    return face;
}

FontFace FontFace::ofFont(const swf::Font* font, double size)
{
    FontFace face;
    face.m_embedFonts = true;
    face.m_embedded = font;
    face.m_device.size = std::max(0.0, size);
    if (!font)
        return face;
    face.m_device.family = fontName(*font);
    face.m_device.bold = font->flags.bold;
    face.m_device.italic = font->flags.italic;
    auto map = std::make_shared<std::unordered_map<char16_t, std::size_t>>();
    // A font info may give more codes than there are glyphs; those name nothing.
    const std::size_t count = std::min(font->codes.size(), font->glyphs.size());
    for (std::size_t i = 0; i < count; ++i)
        map->emplace(static_cast<char16_t>(font->codes[i]), i);
    face.m_glyphOfCode = std::move(map);
    if (font->layout && !font->layout->kerning.empty()) {
        auto kerning = std::make_shared<std::unordered_map<std::uint32_t, std::int16_t>>();
        for (const swf::KerningRecord& pair : font->layout->kerning)
            kerning->emplace(std::uint32_t{pair.leftCode} << 16 | pair.rightCode, pair.adjustment);
        face.m_kerning = std::move(kerning);
    }
    return face;
}

std::optional<std::size_t> FontFace::glyphIndex(char16_t character) const
{
    if (!m_glyphOfCode)
        return std::nullopt;
    const auto found = m_glyphOfCode->find(character);
    if (found == m_glyphOfCode->end())
        return std::nullopt;
    return found->second;
}

double FontFace::unitsToPixels() const
{
    const double unitsPerEm = m_embedded && m_embedded->version >= 3 ? 20480.0 : 1024.0;
    return m_device.size / unitsPerEm;
}

std::int32_t FontFace::unitsToTwips(double units) const
{
    const double sizeTwips = std::round(m_device.size * swf::Twips::perPixel);
    const double unitsPerEm = m_embedded && m_embedded->version >= 3 ? 20480.0 : 1024.0;
    return static_cast<std::int32_t>(std::clamp(std::trunc(units * sizeTwips / unitsPerEm), -1e9, 1e9));
}

namespace {

std::int32_t nearestTwips(double pixels)
{
    return static_cast<std::int32_t>(std::clamp(std::round(pixels * swf::Twips::perPixel), -1e9, 1e9));
}

} // namespace

std::int32_t FontFace::advanceTwips(char16_t character) const
{
    if (!m_embedFonts)
        return nearestTwips(std::round(DeviceFontMetrics::current().advance(m_device, character)));
    const std::optional<std::size_t> glyph = glyphIndex(character);
    if (!glyph || !m_embedded->layout)
        return 0;
    const auto& advances = m_embedded->layout->advances;
    // Flash Player reads the advance table's entries as unsigned.
    return *glyph < advances.size() ? unitsToTwips(static_cast<std::uint16_t>(advances[*glyph])) : 0;
}

std::int32_t FontFace::kerningTwips(char16_t left, char16_t right) const
{
    if (!m_kerning)
        return 0;
    const auto found = m_kerning->find(std::uint32_t{left} << 16 | right);
    return found == m_kerning->end() ? 0 : unitsToTwips(found->second);
}

std::int32_t FontFace::ascentTwips() const
{
    if (!m_embedFonts)
        return nearestTwips(DeviceFontMetrics::current().ascent(m_device));
    if (!m_embedded || !m_embedded->layout)
        return nearestTwips(m_device.size * 0.9);
    return unitsToTwips(static_cast<std::uint16_t>(m_embedded->layout->ascent));
}

std::int32_t FontFace::descentTwips() const
{
    if (!m_embedFonts)
        return nearestTwips(DeviceFontMetrics::current().descent(m_device));
    if (!m_embedded || !m_embedded->layout)
        return nearestTwips(m_device.size * 0.2);
    return unitsToTwips(static_cast<std::uint16_t>(m_embedded->layout->descent));
}

} // namespace vdn::core
