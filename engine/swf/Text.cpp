#include "engine/swf/Text.h"

#include "engine/swf/Reader.h"

#include <string>

namespace vdn::swf {

namespace {

struct GlyphBits {
    unsigned index = 0;
    unsigned advance = 0;
};

std::vector<GlyphEntry> readGlyphs(Reader& reader, GlyphBits bits)
{
    const std::uint8_t count = reader.readU8();
    // At most 255 * 510 bits: the product cannot overflow.
    const std::size_t bitsNeeded = std::size_t{count} * (bits.index + bits.advance);
    if (bitsNeeded > reader.remaining() * 8)
        reader.fail(ErrorKind::Truncated, std::to_string(count) + " glyphs of " + std::to_string(bits.index + bits.advance)
                                              + " bits, " + std::to_string(reader.remaining()) + " bytes left");
    std::vector<GlyphEntry> glyphs;
    reader.reserveRecords(glyphs, count, 0, "glyphs");
    for (std::uint8_t i = 0; i < count; ++i) {
        GlyphEntry& glyph = glyphs.emplace_back();
        glyph.index = reader.readUB(bits.index);
        glyph.advance.value = reader.readSB(bits.advance);
    }
    reader.alignToByte();
    return glyphs;
}

TextRecord readTextRecord(Reader& reader, std::uint8_t flags, int version, GlyphBits bits)
{
    TextRecord record;
    const bool hasFont = flags & 0x08;
    if (hasFont)
        record.fontId = reader.readU16();
    if (flags & 0x04)
        record.color = version == 1 ? readRgbAsRgba(reader) : readRgba(reader);
    if (flags & 0x01)
        record.xOffset = Twips{reader.readS16()};
    if (flags & 0x02)
        record.yOffset = Twips{reader.readS16()};
    if (hasFont)
        record.height = Twips{reader.readU16()};
    record.glyphs = readGlyphs(reader, bits);
    return record;
}

} // namespace

Text readDefineText(Reader& body, int version)
{
    Text text;
    text.id = body.readU16();
    text.version = static_cast<std::uint8_t>(version);
    text.bounds = readRect(body);
    text.matrix = readMatrix(body);
    GlyphBits bits;
    const std::size_t bitsField = body.offset();
    bits.index = body.readU8();
    bits.advance = body.readU8();
    if (bits.index > 32 || bits.advance > 32)
        body.failAt(bitsField, ErrorKind::Invalid, std::to_string(bits.index) + "-bit glyph indexes, "
                                          + std::to_string(bits.advance) + "-bit advances");
    // The records end with a zero byte. A record's first bit is its type,
    // always 1, so any byte whose type bit is 0 is taken as that end. A
    // list cut by the end of the tag ends there.
    while (!body.atEnd()) {
        const std::uint8_t flags = body.readU8();
        if ((flags & 0x80) == 0)
            break;
        body.charge(1, sizeof(TextRecord), "text records");
        text.records.push_back(readTextRecord(body, flags, version, bits));
    }
    return text;
}

EditText readDefineEditText(Reader& body)
{
    EditText edit;
    edit.id = body.readU16();
    edit.bounds = readRect(body);
    const std::uint8_t flags = body.readU8();
    const std::uint8_t moreFlags = body.readU8();
    const bool hasText = flags & 0x80;
    edit.wordWrap = flags & 0x40;
    edit.multiline = flags & 0x20;
    edit.password = flags & 0x10;
    edit.readOnly = flags & 0x08;
    const bool hasColor = flags & 0x04;
    const bool hasMaxLength = flags & 0x02;
    const bool hasFont = flags & 0x01;
    const bool hasFontClass = moreFlags & 0x80;
    edit.autoSize = moreFlags & 0x40;
    const bool hasLayout = moreFlags & 0x20;
    edit.noSelect = moreFlags & 0x10;
    edit.border = moreFlags & 0x08;
    edit.wasStatic = moreFlags & 0x04;
    edit.html = moreFlags & 0x02;
    edit.useOutlines = moreFlags & 0x01;
    if (hasFont)
        edit.fontId = body.readU16();
    if (hasFontClass)
        edit.fontClass = body.readString();
    if (hasFont || hasFontClass)
        edit.fontHeight = Twips{body.readU16()};
    if (hasColor)
        edit.color = readRgba(body);
    if (hasMaxLength)
        edit.maxLength = body.readU16();
    if (hasLayout) {
        EditTextLayout& layout = edit.layout.emplace();
        const std::uint8_t align = body.readU8();
        layout.align = align <= 3 ? static_cast<TextAlign>(align) : TextAlign::Left;
        layout.leftMargin = Twips{body.readU16()};
        layout.rightMargin = Twips{body.readU16()};
        layout.indent = Twips{body.readU16()};
        layout.leading = Twips{body.readS16()};
    }
    edit.variableName = body.readString();
    if (hasText)
        edit.initialText = body.readString();
    return edit;
}

CsmTextSettingsTag readCsmTextSettings(Reader& body)
{
    CsmTextSettingsTag tag;
    tag.textId = body.readU16();
    tag.settings.useFlashType = static_cast<std::uint8_t>(body.readUB(2));
    tag.settings.gridFit = static_cast<std::uint8_t>(body.readUB(3));
    tag.settings.thickness = body.readFloat();
    tag.settings.sharpness = body.readFloat();
    return tag;
}

} // namespace vdn::swf
