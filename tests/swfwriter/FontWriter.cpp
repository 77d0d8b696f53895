#include "tests/swfwriter/FontWriter.h"

#include "tests/swfwriter/BitWriter.h"
#include "tests/swfwriter/Records.h"
#include "tests/swfwriter/ShapeWriter.h"

#include <cmath>

namespace vdn::swfwriter {

namespace {

std::vector<std::uint8_t> glyphBytes(const std::vector<swf::ShapeRecord>& glyph)
{
    BitWriter out;
    if (!glyph.empty())
        writeShapeRecords(out, glyph, 1, 0, 1);
    return out.take();
}

void writeCode(BitWriter& out, std::uint16_t code, bool wide)
{
    if (wide)
        out.u16(code);
    else
        out.u8(static_cast<std::uint8_t>(code));
}

void writeCountedName(BitWriter& out, const std::string& name)
{
    out.u8(static_cast<std::uint8_t>(name.size()));
    out.bytes({reinterpret_cast<const std::uint8_t*>(name.data()), name.size()});
}

// Normal numbers and zero only: what the tests use.
std::uint16_t toHalf(float value)
{
    if (value == 0)
        return 0;
    int exponent = 0;
    const float fraction = std::frexp(std::fabs(value), &exponent); // 0.5 <= fraction < 1
    const auto mantissa = static_cast<std::uint16_t>(std::lround((fraction * 2 - 1) * 1024));
    const auto biased = static_cast<std::uint16_t>(exponent - 1 + 15);
    return static_cast<std::uint16_t>((value < 0 ? 0x8000 : 0) | (biased << 10) | mantissa);
}

} // namespace

std::vector<std::uint8_t> defineFontBody(const swf::Font& font, bool wideOffsets)
{
    std::vector<std::vector<std::uint8_t>> glyphs;
    std::size_t glyphTotal = 0;
    for (const auto& glyph : font.glyphs) {
        glyphs.push_back(glyphBytes(glyph));
        glyphTotal += glyphs.back().size();
    }
    BitWriter out;
    out.u16(font.id);
    if (font.version == 1) {
        std::uint32_t offset = static_cast<std::uint32_t>(2 * glyphs.size());
        for (const auto& glyph : glyphs) {
            out.u16(static_cast<std::uint16_t>(offset));
            offset += static_cast<std::uint32_t>(glyph.size());
        }
        for (const auto& glyph : glyphs)
            out.bytes(glyph);
        return out.take();
    }
    const bool wide = wideOffsets || 2 * (glyphs.size() + 1) + glyphTotal > 0xFFFF;
    const std::uint32_t offsetSize = wide ? 4 : 2;
    out.flag(font.layout.has_value());
    out.flag(font.flags.shiftJis);
    out.flag(font.flags.smallText);
    out.flag(font.flags.ansi);
    out.flag(wide);
    out.flag(font.flags.wideCodes);
    out.flag(font.flags.italic);
    out.flag(font.flags.bold);
    out.u8(font.languageCode);
    writeCountedName(out, font.name);
    out.u16(static_cast<std::uint16_t>(glyphs.size()));
    std::uint32_t offset = static_cast<std::uint32_t>(offsetSize * (glyphs.size() + 1));
    const auto writeOffset = [&](std::uint32_t value) { wide ? out.u32(value) : out.u16(static_cast<std::uint16_t>(value)); };
    for (const auto& glyph : glyphs) {
        writeOffset(offset);
        offset += static_cast<std::uint32_t>(glyph.size());
    }
    writeOffset(offset); // CodeTableOffset
    for (const auto& glyph : glyphs)
        out.bytes(glyph);
    for (const std::uint16_t code : font.codes)
        writeCode(out, code, font.flags.wideCodes);
    if (font.layout) {
        out.s16(font.layout->ascent);
        out.s16(font.layout->descent);
        out.s16(font.layout->leading);
        for (const std::int16_t advance : font.layout->advances)
            out.s16(advance);
        for (const swf::Rect& bounds : font.layout->bounds)
            writeRect(out, bounds);
        out.u16(static_cast<std::uint16_t>(font.layout->kerning.size()));
        for (const swf::KerningRecord& record : font.layout->kerning) {
            writeCode(out, record.leftCode, font.flags.wideCodes);
            writeCode(out, record.rightCode, font.flags.wideCodes);
            out.s16(record.adjustment);
        }
    }
    return out.take();
}

std::vector<std::uint8_t> defineFont4Body(const swf::CffFont& font)
{
    BitWriter out;
    out.u16(font.id);
    out.ub(5, 0);
    out.flag(!font.data.empty());
    out.flag(font.italic);
    out.flag(font.bold);
    out.string(font.name);
    out.bytes(font.data);
    return out.take();
}

std::vector<std::uint8_t> defineFontInfoBody(const swf::FontInfoTag& info)
{
    BitWriter out;
    out.u16(info.fontId);
    writeCountedName(out, info.name);
    out.ub(2, 0);
    out.flag(info.flags.smallText);
    out.flag(info.flags.shiftJis);
    out.flag(info.flags.ansi);
    out.flag(info.flags.italic);
    out.flag(info.flags.bold);
    out.flag(info.flags.wideCodes);
    if (info.languageCode)
        out.u8(*info.languageCode);
    for (const std::uint16_t code : info.codes)
        writeCode(out, code, info.flags.wideCodes);
    return out.take();
}

std::vector<std::uint8_t> defineFontNameBody(const swf::FontNameTag& name)
{
    BitWriter out;
    out.u16(name.fontId);
    out.string(name.name);
    out.string(name.copyright);
    return out.take();
}

std::vector<std::uint8_t> defineFontAlignZonesBody(std::uint16_t fontId, const swf::FontAlignZones& zones)
{
    BitWriter out;
    out.u16(fontId);
    out.ub(2, zones.csmTableHint);
    out.ub(6, 0);
    for (const swf::FontAlignZone& zone : zones.zones) {
        out.u8(static_cast<std::uint8_t>(zone.data.size()));
        for (const swf::FontAlignZone::Data& data : zone.data) {
            out.u16(toHalf(data.alignmentCoordinate));
            out.u16(toHalf(data.range));
        }
        out.ub(6, 0);
        out.flag(zone.maskY);
        out.flag(zone.maskX);
    }
    return out.take();
}

} // namespace vdn::swfwriter
