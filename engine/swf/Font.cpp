#include "engine/swf/Font.h"

#include "engine/swf/Reader.h"

#include <cmath>
#include <string>

namespace vdn::swf {

namespace {

enum class Width { Narrow, Wide };

std::uint32_t readOffset(Reader& reader, Width width)
{
    return width == Width::Wide ? reader.readU32() : reader.readU16();
}

std::uint16_t readCode(Reader& reader, bool wideCodes)
{
    return wideCodes ? reader.readU16() : reader.readU8();
}

std::vector<std::uint16_t> readCodes(Reader& reader, std::size_t count, bool wideCodes)
{
    std::vector<std::uint16_t> codes;
    reader.reserveRecords(codes, count, wideCodes ? 2 : 1, "glyph codes");
    for (std::size_t i = 0; i < count; ++i)
        codes.push_back(readCode(reader, wideCodes));
    return codes;
}

// The name of DefineFont2 and DefineFontInfo: a length byte, then bytes.
std::string readCountedName(Reader& reader)
{
    const std::uint8_t length = reader.readU8();
    const auto bytes = reader.readBytes(length);
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::vector<ShapeRecord> readGlyph(Reader& glyph)
{
    // An empty glyph (a space) may take no bytes at all.
    if (glyph.atEnd())
        return {};
    return readShapeRecords(glyph, ShapeRecordContext{1, 1, 0, false});
}

// The glyph shapes after an offset table. Offsets count from the table's
// start, `tableStart`; the last glyph ends at `end`, from the same start.
std::vector<std::vector<ShapeRecord>> readGlyphs(Reader& body, const std::vector<std::uint32_t>& offsets,
                                                 std::size_t tableStart, std::uint64_t end)
{
    std::vector<std::vector<ShapeRecord>> glyphs;
    body.reserveRecords(glyphs, offsets.size(), 0, "glyphs");
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        const std::uint64_t position = body.offset() - tableStart;
        const std::uint64_t glyphEnd = i + 1 < offsets.size() ? offsets[i + 1] : end;
        if (offsets[i] < position || glyphEnd < offsets[i])
            body.fail(ErrorKind::Invalid, "glyph " + std::to_string(i) + " at offset " + std::to_string(offsets[i])
                                              + " to " + std::to_string(glyphEnd) + ", after "
                                              + std::to_string(position) + " bytes of the table");
        body.skip(offsets[i] - position);
        Reader glyph = body.subReader(glyphEnd - offsets[i], body.context());
        glyphs.push_back(readGlyph(glyph));
    }
    return glyphs;
}

FontFlags readFontInfoFlags(Reader& reader)
{
    FontFlags flags;
    reader.readUB(2); // reserved
    flags.smallText = reader.readFlag();
    flags.shiftJis = reader.readFlag();
    flags.ansi = reader.readFlag();
    flags.italic = reader.readFlag();
    flags.bold = reader.readFlag();
    flags.wideCodes = reader.readFlag();
    return flags;
}

FontLayout readLayout(Reader& body, std::size_t glyphCount, bool wideCodes)
{
    FontLayout layout;
    layout.ascent = body.readS16();
    layout.descent = body.readS16();
    layout.leading = body.readS16();
    body.reserveRecords(layout.advances, glyphCount, 2, "glyph advances");
    for (std::size_t i = 0; i < glyphCount; ++i)
        layout.advances.push_back(body.readS16());
    body.reserveRecords(layout.bounds, glyphCount, 1, "glyph bounds");
    for (std::size_t i = 0; i < glyphCount; ++i)
        layout.bounds.push_back(readRect(body));
    // A layout cut before the kerning count is read as having no kerning.
    if (body.atEnd())
        return layout;
    const std::uint16_t count = body.readU16();
    body.reserveRecords(layout.kerning, count, wideCodes ? 6 : 4, "kerning records");
    for (std::uint16_t i = 0; i < count; ++i) {
        KerningRecord record;
        record.leftCode = readCode(body, wideCodes);
        record.rightCode = readCode(body, wideCodes);
        record.adjustment = body.readS16();
        layout.kerning.push_back(record);
    }
    return layout;
}

Font readDefineFont1(Reader& body)
{
    Font font;
    font.id = body.readU16();
    if (body.atEnd())
        return font;
    // The first offset is the size of the offset table, two bytes a glyph.
    const std::size_t tableStart = body.offset();
    const std::uint16_t first = body.readU16();
    const std::size_t count = first / 2;
    if (count == 0)
        return font;
    body.requireCount(count - 1, 2, "glyph offsets");
    std::vector<std::uint32_t> offsets;
    body.reserveRecords(offsets, count, 0, "glyph offsets");
    offsets.push_back(first);
    for (std::size_t i = 1; i < count; ++i)
        offsets.push_back(body.readU16());
    const std::uint64_t end = body.offset() - tableStart + body.remaining();
    font.glyphs = readGlyphs(body, offsets, tableStart, end);
    return font;
}

// FLOAT16: 1 sign bit, 5 exponent bits (bias 15), 10 fraction bits.
float halfToFloat(std::uint16_t half)
{
    const int exponent = (half >> 10) & 0x1F;
    const int fraction = half & 0x3FF;
    float magnitude;
    if (exponent == 0)
        magnitude = std::ldexp(static_cast<float>(fraction), -24);
    else if (exponent == 31)
        magnitude = fraction == 0 ? INFINITY : NAN;
    else
        magnitude = std::ldexp(static_cast<float>(fraction | 0x400), exponent - 25);
    return (half & 0x8000) ? -magnitude : magnitude;
}

} // namespace

Font readDefineFont(Reader& body, int version)
{
    if (version == 1)
        return readDefineFont1(body);
    Font font;
    font.version = static_cast<std::uint8_t>(version);
    font.id = body.readU16();
    const bool hasLayout = body.readFlag();
    font.flags.shiftJis = body.readFlag();
    font.flags.smallText = body.readFlag();
    font.flags.ansi = body.readFlag();
    const Width width = body.readFlag() ? Width::Wide : Width::Narrow;
    font.flags.wideCodes = body.readFlag();
    font.flags.italic = body.readFlag();
    font.flags.bold = body.readFlag();
    font.languageCode = body.readU8();
    font.name = readCountedName(body);
    const std::uint16_t count = body.readU16();
    const std::size_t tableStart = body.offset();
    std::vector<std::uint32_t> offsets;
    body.reserveRecords(offsets, count, width == Width::Wide ? 4 : 2, "glyph offsets");
    for (std::uint16_t i = 0; i < count; ++i)
        offsets.push_back(readOffset(body, width));
    // A font without glyphs (a device font) may end before CodeTableOffset.
    if (count == 0 && body.atEnd())
        return font;
    const std::uint32_t codeTableOffset = readOffset(body, width);
    if (count > 0)
        font.glyphs = readGlyphs(body, offsets, tableStart, codeTableOffset);
    font.codes = readCodes(body, count, font.flags.wideCodes);
    if (hasLayout)
        font.layout = readLayout(body, count, font.flags.wideCodes);
    return font;
}

CffFont readDefineFont4(Reader& body)
{
    CffFont font;
    font.id = body.readU16();
    const std::uint8_t flags = body.readU8();
    const bool hasFontData = flags & 0x04;
    font.italic = flags & 0x02;
    font.bold = flags & 0x01;
    font.name = body.readString();
    if (hasFontData)
        font.data = body.copyRest("bytes of font data");
    return font;
}

FontInfoTag readDefineFontInfo(Reader& body, int version)
{
    FontInfoTag info;
    info.fontId = body.readU16();
    info.name = readCountedName(body);
    info.flags = readFontInfoFlags(body);
    if (version == 2)
        info.languageCode = body.readU8();
    // One code per glyph of the font, to the end of the tag.
    info.codes = readCodes(body, body.remaining() / (info.flags.wideCodes ? 2 : 1), info.flags.wideCodes);
    return info;
}

FontNameTag readDefineFontName(Reader& body)
{
    FontNameTag tag;
    tag.fontId = body.readU16();
    tag.name = body.readString();
    tag.copyright = body.readString();
    return tag;
}

FontAlignZonesTag readDefineFontAlignZones(Reader& body)
{
    FontAlignZonesTag tag;
    tag.fontId = body.readU16();
    tag.zones.csmTableHint = static_cast<std::uint8_t>(body.readUB(2));
    body.alignToByte();
    // One record per glyph of the font, to the end of the tag.
    while (!body.atEnd()) {
        body.charge(1, sizeof(FontAlignZone), "alignment zones");
        FontAlignZone& zone = tag.zones.zones.emplace_back();
        const std::uint8_t count = body.readU8();
        body.reserveRecords(zone.data, count, 4, "alignment zone data");
        for (std::uint8_t i = 0; i < count; ++i) {
            const float coordinate = halfToFloat(body.readU16());
            zone.data.push_back({coordinate, halfToFloat(body.readU16())});
        }
        const std::uint8_t mask = body.readU8();
        zone.maskY = mask & 0x02;
        zone.maskX = mask & 0x01;
    }
    return tag;
}

} // namespace vdn::swf
