#include "engine/core/TextFormat.h"

namespace vdn::core {

namespace {

// Both walk the same field list; one place names every field.
template <typename Visit>
void eachField(TextFormat& a, const TextFormat& b, Visit visit)
{
    visit(a.font, b.font);
    visit(a.size, b.size);
    visit(a.color, b.color);
    visit(a.bold, b.bold);
    visit(a.italic, b.italic);
    visit(a.underline, b.underline);
    visit(a.url, b.url);
    visit(a.target, b.target);
    visit(a.align, b.align);
    visit(a.leftMargin, b.leftMargin);
    visit(a.rightMargin, b.rightMargin);
    visit(a.indent, b.indent);
    visit(a.blockIndent, b.blockIndent);
    visit(a.leading, b.leading);
    visit(a.bullet, b.bullet);
    visit(a.tabStops, b.tabStops);
    visit(a.letterSpacing, b.letterSpacing);
    visit(a.kerning, b.kerning);
}

} // namespace

void TextFormat::apply(const TextFormat& other)
{
    eachField(*this, other, [](auto& mine, const auto& theirs) {
        if (theirs)
            mine = theirs;
    });
}

void TextFormat::intersect(const TextFormat& other)
{
    eachField(*this, other, [](auto& mine, const auto& theirs) {
        if (mine != theirs)
            mine.reset();
    });
}

TextFormat TextFormat::fieldDefault()
{
    TextFormat format;
    format.font = "Times New Roman";
    format.size = 12;
    format.color = 0;
    format.bold = false;
    format.italic = false;
    format.underline = false;
    format.url = "";
    format.target = "";
    format.align = swf::TextAlign::Left;
    format.leftMargin = 0;
    format.rightMargin = 0;
    format.indent = 0;
    format.blockIndent = 0;
    format.leading = 0;
    format.bullet = false;
    format.tabStops = std::vector<double>{};
    format.letterSpacing = 0;
    format.kerning = false;
    return format;
}

} // namespace vdn::core
