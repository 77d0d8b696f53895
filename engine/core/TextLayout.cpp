#include "engine/core/TextLayout.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>

namespace vdn::core {

namespace {

using Twips = std::int64_t;

constexpr Twips twipsOf(double pixels)
{
    const double twips = pixels * swf::Twips::perPixel;
    if (twips != twips)
        return 0; // a measure a script made NaN (a tab stop, a spacing) is none
    return static_cast<Twips>(std::clamp(twips < 0 ? twips - 0.5 : twips + 0.5, -1e12, 1e12));
}

constexpr double BulletIndent = 36;
constexpr Twips DefaultTabSpaces = 6;

constexpr double pixelsOf(Twips twips)
{
    return static_cast<double>(twips) / swf::Twips::perPixel;
}

// Flash Player lays text out on a grid of twips. Each character's advance
// is its face's advance cut to whole twips (TextFonts.h), plus the format's
// letter spacing, plus the font's kerning with the next character of the
// same face where the format kerns. Lines stack by ascent + descent +
// leading, all in twips, and positions reach scripts in pixels.
//
// A bulleted paragraph stands BulletIndent pixels further in, after its
// margin and block indent, every line of it, whatever its size. The bullet
// sits in that room on the paragraph's first line, in the face the field
// sets new text in, not that of the paragraph's own text; it is not
// measured across, but its line is at least as tall as that face (a list
// item of small text stands as tall as one of the field's size).
//
// A break at the very end of the text opens no paragraph: the empty line
// after it takes the caret but adds nothing to textHeight.
//
// What a line measures (textWidth, autoSize, the alignment offset) counts
// its trailing spaces, except in SWF 8 and later for lines that are not
// left-aligned: there the spaces hang past the right margin.
class LineBuilder {
public:
    LineBuilder(const StyledText& text, const TextLayoutSettings& settings, TextLayout& out)
        : m_text(text), m_settings(settings), m_out(out)
    {
    }

    void layout(const swf::MovieDefinition& movie)
    {
        m_movie = &movie;
        const std::u16string& all = m_text.text();
        m_out.characters.resize(all.size());
        m_advance.assign(all.size(), 0);
        // The face of each run, and which run each character is in. Runs
        // in the same face share it, so a text of many runs looks each
        // face and each character's advance up once.
        std::vector<std::size_t> faceOf(all.size(), 0);
        std::size_t start = 0;
        for (const StyledText::Run& run : m_text.runs()) {
            const std::size_t face = faceFor(movie, run.format);
            m_lastRunFace = face;
            for (std::size_t i = start; i < start + run.length && i < all.size(); ++i)
                faceOf[i] = face;
            start += run.length;
        }
        if (m_out.faces.empty())
            m_lastRunFace = faceFor(movie, m_text.formatAt(0, TextFormat::fieldDefault()));
        for (std::size_t i = 0; i < all.size(); ++i) {
            m_out.characters[i].faceIndex = faceOf[i];
            if (all[i] == u'\r')
                continue;
            if (all[i] == u'\t') {
                // What a tab moves where its paragraph sets no stops.
                m_advance[i] = DefaultTabSpaces * advanceOf(faceOf[i], u' ');
                continue;
            }
            const char16_t shown = shownAt(i);
            const TextFormat& format = formatOf(i);
            // Letter spacing that would stop a character's pen or move it
            // back is dropped for that character, which keeps its own
            // advance: at 2 pixels a spacing of -2 leaves a line as wide as
            // none does.
            const Twips own = advanceOf(faceOf[i], shown);
            const Twips spaced = own + twipsOf(format.letterSpacing.value_or(0));
            Twips advance = spaced > 0 ? spaced : own;
            if (format.kerning.value_or(false) && i + 1 < all.size() && faceOf[i + 1] == faceOf[i])
                advance += m_out.faces[faceOf[i]].kerningTwips(shown, shownAt(i + 1));
            m_advance[i] = advance;
        }
        std::size_t paragraph = 0;
        Twips top = twipsOf(TextGutter);
        while (true) {
            const std::size_t found = all.find(u'\r', paragraph);
            const std::size_t end = found == std::u16string::npos ? all.size() : found + 1;
            top = layoutParagraph(paragraph, end, top);
            if (found == std::u16string::npos)
                break;
            paragraph = end;
        }
        for (const TextLine& line : m_out.lines)
            m_out.textWidth = std::max(m_out.textWidth, line.width);
        // The lines stand on each other with their leading; the last line's
        // leading counts only when it is the only line.
        if (!all.empty() && !m_out.lines.empty()) {
            const std::size_t measured = all.back() == u'\r' && m_out.lines.size() > 1 ? m_out.lines.size() - 1 : m_out.lines.size();
            const TextLine& last = m_out.lines[measured - 1];
            const double leading = measured == 1 ? last.leading : 0;
            m_out.textHeight = last.top + last.ascent + last.descent + leading - TextGutter;
        }
    }

private:
    // The measures of a face, each taken once.
    struct FaceMetrics {
        Twips ascent = 0;
        Twips descent = 0;
        std::unordered_map<char16_t, Twips> advances;
    };
    using FaceKey = std::tuple<std::optional<std::string>, std::optional<double>, std::optional<bool>, std::optional<bool>>;

    [[nodiscard]] char16_t shownAt(std::size_t index) const
    {
        return m_settings.password ? u'*' : m_text.text()[index];
    }

    // The index in m_out.faces of the face a format sets in.
    std::size_t faceFor(const swf::MovieDefinition& movie, const TextFormat& format)
    {
        const FaceKey key{format.font, format.size, format.bold, format.italic};
        const auto [found, added] = m_faceIndex.try_emplace(key, m_out.faces.size());
        if (added) {
            m_out.faces.push_back(FontFace::choose(movie, format, m_settings.embedFonts, m_settings.fontId));
            m_metrics.push_back({m_out.faces.back().ascentTwips(), m_out.faces.back().descentTwips(), {}});
        }
        return found->second;
    }

    Twips advanceOf(std::size_t face, char16_t character)
    {
        const auto [found, added] = m_metrics[face].advances.try_emplace(character, 0);
        if (added)
            found->second = m_out.faces[face].advanceTwips(character);
        return found->second;
    }

    const TextFormat& formatOf(std::size_t index)
    {
        // Runs are few; walk from the last one asked about.
        while (m_runIndex > 0 && index < m_runStart) {
            --m_runIndex;
            m_runStart -= m_text.runs()[m_runIndex].length;
        }
        while (m_runIndex + 1 < m_text.runs().size() && index >= m_runStart + m_text.runs()[m_runIndex].length) {
            m_runStart += m_text.runs()[m_runIndex].length;
            ++m_runIndex;
        }
        static const TextFormat fallback = TextFormat::fieldDefault();
        return m_text.runs().empty() ? fallback : m_text.runs()[m_runIndex].format;
    }

    // A tab moves the pen to the paragraph's first tab stop past it, in
    // pixels from where the line starts; past the last stop it moves
    // nothing. A paragraph without stops has none to reach: each tab there
    // moves the pen as far as DefaultTabSpaces spaces of its face would,
    // wherever it stands (the measures of Flash Player's fields fit that to
    // the twip, and no grid of stops).
    Twips advanceAt(std::size_t index, Twips pen, const TextFormat& paragraph) const
    {
        if (m_text.text()[index] != u'\t' || !paragraph.tabStops || paragraph.tabStops->empty())
            return m_advance[index];
        for (const double stop : *paragraph.tabStops)
            if (twipsOf(stop) > pen)
                return twipsOf(stop) - pen;
        return 0;
    }

    // Lays [begin, end) out from `top`; returns the top of the next line.
    Twips layoutParagraph(std::size_t begin, std::size_t end, Twips top)
    {
        const std::u16string& all = m_text.text();
        const TextFormat format = formatOf(begin);
        const double bullet = format.bullet.value_or(false) ? BulletIndent : 0;
        const Twips left = twipsOf(TextGutter + format.leftMargin.value_or(0) + format.blockIndent.value_or(0) + bullet);
        const Twips right = twipsOf(m_settings.width - TextGutter - format.rightMargin.value_or(0));
        bool first = true;
        std::size_t lineStart = begin;
        do {
            const Twips indent = first ? twipsOf(format.indent.value_or(0)) : 0;
            const Twips available = right - left - indent;
            std::size_t lineEnd = end;
            if (m_settings.wordWrap) {
                // A word that would pass the margin goes to the next line;
                // the spaces after a word never do. A word longer than the
                // line is cut.
                Twips width = 0;
                std::size_t lastBreak = std::u16string::npos;
                for (std::size_t i = lineStart; i < end; ++i) {
                    if (all[i] == u'\r')
                        continue;
                    const Twips advance = advanceAt(i, width, format);
                    if (width + advance > available && i > lineStart && all[i] != u' ') {
                        lineEnd = lastBreak != std::u16string::npos ? lastBreak : i;
                        break;
                    }
                    width += advance;
                    if (all[i] == u' ')
                        lastBreak = i + 1;
                }
            }
            const std::optional<std::size_t> bullet =
                first && begin < end && format.bullet.value_or(false) ? std::optional(faceFor(*m_movie, m_settings.bulletFormat)) : std::nullopt;
            top = placeLine(lineStart, lineEnd, left + indent, available, top, format, bullet);
            if (bullet) {
                // Centred in its room.
                const Twips room = left - twipsOf(BulletIndent) + indent;
                m_out.lines.back().bulletX = pixelsOf(room + twipsOf(BulletIndent / 2) - advanceOf(*bullet, BulletCharacter) / 2);
            }
            lineStart = lineEnd;
            first = false;
        } while (lineStart < end);
        return top;
    }

    // Places one line; returns the top of the next.
    Twips placeLine(std::size_t begin, std::size_t end, Twips x, Twips available, Twips top, const TextFormat& paragraph,
                    std::optional<std::size_t> bulletFace)
    {
        const std::u16string& all = m_text.text();
        const swf::TextAlign align = paragraph.align.value_or(swf::TextAlign::Left);
        const bool spacesHang = m_settings.swfVersion >= 8 && align != swf::TextAlign::Left;
        Twips ascent = 0;
        Twips descent = 0;
        Twips pen = 0;
        Twips measured = 0;
        std::vector<Twips>& offsets = m_lineOffsets;
        offsets.clear();
        for (std::size_t i = begin; i < end; ++i) {
            const FaceMetrics& face = m_metrics[m_out.characters[i].faceIndex];
            ascent = std::max(ascent, face.ascent);
            descent = std::max(descent, face.descent);
            offsets.push_back(pen);
            pen += all[i] == u'\r' ? 0 : advanceAt(i, pen, paragraph);
            if (all[i] != u'\r' && (!spacesHang || all[i] != u' '))
                measured = pen;
        }
        if (begin == end) {
            // An empty line is as tall as the face it would be typed in.
            const FaceMetrics& face = m_metrics[begin < all.size() ? m_out.characters[begin].faceIndex : m_lastRunFace];
            ascent = face.ascent;
            descent = face.descent;
        }
        if (bulletFace) {
            ascent = std::max(ascent, m_metrics[*bulletFace].ascent);
            descent = std::max(descent, m_metrics[*bulletFace].descent);
        }
        Twips offset = 0;
        switch (align) {
        case swf::TextAlign::Right:
            offset = available - measured;
            break;
        case swf::TextAlign::Center:
            offset = (available - measured) / 2;
            break;
        default:
            break;
        }
        const Twips lineX = x + std::max<Twips>(0, offset);
        const Twips leading = twipsOf(paragraph.leading.value_or(0));
        TextLine line;
        line.begin = begin;
        line.end = end;
        line.x = pixelsOf(lineX);
        line.top = pixelsOf(top);
        line.width = pixelsOf(measured);
        line.ascent = pixelsOf(ascent);
        line.descent = pixelsOf(descent);
        line.leading = pixelsOf(leading);
        line.bulletFace = bulletFace;
        const std::size_t index = m_out.lines.size();
        for (std::size_t i = begin; i < end; ++i) {
            LaidCharacter& laid = m_out.characters[i];
            const Twips at = offsets[i - begin];
            const Twips next = i + 1 < end ? offsets[i + 1 - begin] : pen;
            laid.x = pixelsOf(lineX + at);
            laid.advance = pixelsOf(next - at);
            laid.line = index;
        }
        m_out.lines.push_back(line);
        return top + ascent + descent + leading;
    }

    const StyledText& m_text;
    const TextLayoutSettings& m_settings;
    const swf::MovieDefinition* m_movie = nullptr;
    TextLayout& m_out;
    std::vector<Twips> m_advance;     // per character; a break's is 0, a tab's the one without stops
    std::vector<Twips> m_lineOffsets; // the pen before each character of the line being placed
    std::size_t m_runIndex = 0;
    std::size_t m_runStart = 0;
    std::map<FaceKey, std::size_t> m_faceIndex;
    std::vector<FaceMetrics> m_metrics; // parallel to m_out.faces
    std::size_t m_lastRunFace = 0;      // where typing at the end would set
};

} // namespace

TextLayout layoutText(const swf::MovieDefinition& movie, const StyledText& text, const TextLayoutSettings& settings)
{
    TextLayout layout;
    LineBuilder(text, settings, layout).layout(movie);
    return layout;
}

} // namespace vdn::core
