#include "tests/swfwriter/TextWriter.h"

#include "tests/swfwriter/BitWriter.h"
#include "tests/swfwriter/Records.h"

#include <algorithm>

namespace vdn::swfwriter {

namespace {

struct GlyphBits {
    unsigned index = 0;
    unsigned advance = 0;
};

GlyphBits glyphBitsOf(const swf::Text& text)
{
    GlyphBits bits;
    for (const swf::TextRecord& record : text.records)
        for (const swf::GlyphEntry& glyph : record.glyphs) {
            bits.index = std::max(bits.index, unsignedBitsFor({glyph.index}));
            bits.advance = std::max(bits.advance, signedBitsFor({glyph.advance.value}));
        }
    return bits;
}

void writeTextRecord(BitWriter& out, const swf::TextRecord& record, int version, GlyphBits bits)
{
    out.flag(true);
    out.ub(3, 0);
    out.flag(record.fontId.has_value());
    out.flag(record.color.has_value());
    out.flag(record.yOffset.has_value());
    out.flag(record.xOffset.has_value());
    if (record.fontId)
        out.u16(*record.fontId);
    if (record.color) {
        if (version == 1)
            writeRgb(out, {record.color->red, record.color->green, record.color->blue});
        else
            writeRgba(out, *record.color);
    }
    if (record.xOffset)
        out.s16(static_cast<std::int16_t>(record.xOffset->value));
    if (record.yOffset)
        out.s16(static_cast<std::int16_t>(record.yOffset->value));
    if (record.fontId)
        out.u16(static_cast<std::uint16_t>(record.height.value_or(swf::Twips{}).value));
    out.u8(static_cast<std::uint8_t>(record.glyphs.size()));
    for (const swf::GlyphEntry& glyph : record.glyphs) {
        out.ub(bits.index, glyph.index);
        out.sb(bits.advance, glyph.advance.value);
    }
    out.align();
}

} // namespace

std::vector<std::uint8_t> defineTextBody(const swf::Text& text)
{
    BitWriter out;
    out.u16(text.id);
    writeRect(out, text.bounds);
    writeMatrix(out, text.matrix);
    const GlyphBits bits = glyphBitsOf(text);
    out.u8(static_cast<std::uint8_t>(bits.index));
    out.u8(static_cast<std::uint8_t>(bits.advance));
    for (const swf::TextRecord& record : text.records)
        writeTextRecord(out, record, text.version, bits);
    out.u8(0);
    return out.take();
}

std::vector<std::uint8_t> defineEditTextBody(const swf::EditText& edit)
{
    BitWriter out;
    out.u16(edit.id);
    writeRect(out, edit.bounds);
    out.flag(edit.initialText.has_value());
    out.flag(edit.wordWrap);
    out.flag(edit.multiline);
    out.flag(edit.password);
    out.flag(edit.readOnly);
    out.flag(edit.color.has_value());
    out.flag(edit.maxLength.has_value());
    out.flag(edit.fontId.has_value());
    out.flag(edit.fontClass.has_value());
    out.flag(edit.autoSize);
    out.flag(edit.layout.has_value());
    out.flag(edit.noSelect);
    out.flag(edit.border);
    out.flag(edit.wasStatic);
    out.flag(edit.html);
    out.flag(edit.useOutlines);
    if (edit.fontId)
        out.u16(*edit.fontId);
    if (edit.fontClass)
        out.string(*edit.fontClass);
    if (edit.fontId || edit.fontClass)
        out.u16(static_cast<std::uint16_t>(edit.fontHeight.value_or(swf::Twips{}).value));
    if (edit.color)
        writeRgba(out, *edit.color);
    if (edit.maxLength)
        out.u16(*edit.maxLength);
    if (edit.layout) {
        out.u8(static_cast<std::uint8_t>(edit.layout->align));
        out.u16(static_cast<std::uint16_t>(edit.layout->leftMargin.value));
        out.u16(static_cast<std::uint16_t>(edit.layout->rightMargin.value));
        out.u16(static_cast<std::uint16_t>(edit.layout->indent.value));
        out.s16(static_cast<std::int16_t>(edit.layout->leading.value));
    }
    out.string(edit.variableName);
    if (edit.initialText)
        out.string(*edit.initialText);
    return out.take();
}

std::vector<std::uint8_t> csmTextSettingsBody(std::uint16_t textId, const swf::CsmTextSettings& settings)
{
    BitWriter out;
    out.u16(textId);
    out.ub(2, settings.useFlashType);
    out.ub(3, settings.gridFit);
    out.ub(3, 0);
    out.float32(settings.thickness);
    out.float32(settings.sharpness);
    out.u8(0);
    return out.take();
}

} // namespace vdn::swfwriter
