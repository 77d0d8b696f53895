#include "engine/core/HtmlText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

namespace vdn::core {

namespace {

std::string lowered(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

bool isSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// The tag between '<' and '>': its name and attributes, names lowered.
struct Tag {
    std::string name;
    bool closing = false;
    std::map<std::string, std::string> attributes;
};

Tag parseTag(std::string_view body)
{
    Tag tag;
    std::size_t i = 0;
    const auto skipSpace = [&] {
        while (i < body.size() && std::isspace(static_cast<unsigned char>(body[i])))
            ++i;
    };
    skipSpace();
    if (i < body.size() && body[i] == '/') {
        tag.closing = true;
        ++i;
    }
    const std::size_t nameStart = i;
    while (i < body.size() && !std::isspace(static_cast<unsigned char>(body[i])) && body[i] != '/')
        ++i;
    tag.name = lowered(body.substr(nameStart, i - nameStart));
    while (i < body.size()) {
        skipSpace();
        const std::size_t keyStart = i;
        while (i < body.size() && body[i] != '=' && !std::isspace(static_cast<unsigned char>(body[i])))
            ++i;
        const std::string key = lowered(body.substr(keyStart, i - keyStart));
        skipSpace();
        std::string value;
        if (i < body.size() && body[i] == '=') {
            ++i;
            skipSpace();
            if (i < body.size() && (body[i] == '"' || body[i] == '\'')) {
                const char quote = body[i++];
                const std::size_t end = body.find(quote, i);
                const std::size_t stop = end == std::string_view::npos ? body.size() : end;
                value = std::string(body.substr(i, stop - i));
                i = stop == body.size() ? stop : stop + 1;
            } else {
                const std::size_t valueStart = i;
                while (i < body.size() && !std::isspace(static_cast<unsigned char>(body[i])))
                    ++i;
                value = std::string(body.substr(valueStart, i - valueStart));
            }
        }
        if (!key.empty())
            tag.attributes.emplace(key, value);
        else if (i < body.size())
            ++i;
    }
    return tag;
}

// A sign and the digits after it, as parseInt reads them; none without a
// digit.
std::optional<double> wholeNumberOf(const std::string& text)
{
    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ')
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    double value = 0;
    const std::size_t digits = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && value < 1e9)
        value = value * 10 + (text[at++] - '0');
    if (at == digits)
        return std::nullopt;
    return negative ? -value : value;
}

std::optional<double> numberOf(const std::string& text)
{
    double value = 0;
    const char* begin = text.data();
    while (begin < text.data() + text.size() && *begin == ' ')
        ++begin;
    if (begin < text.data() + text.size() && *begin == '+')
        ++begin;
    const auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
    if (error != std::errc() || end == begin)
        return std::nullopt;
    return value;
}

std::optional<std::uint32_t> colorOf(const std::string& text)
{
    if (text.empty() || text[0] != '#')
        return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data() + 1, text.data() + text.size(), value, 16);
    if (error != std::errc())
        return std::nullopt;
    return value & 0xFFFFFF;
}

// &name; at `text[i]` ('&'): the character and how many bytes it took; an
// entity Flash Player does not know stays as it is written.
std::optional<std::pair<char16_t, std::size_t>> entityAt(std::string_view text, std::size_t i)
{
    const std::size_t semicolon = text.find(';', i);
    if (semicolon == std::string_view::npos || semicolon - i > 10)
        return std::nullopt;
    const std::string name = lowered(text.substr(i + 1, semicolon - i - 1));
    const std::size_t length = semicolon - i + 1;
    static const std::map<std::string, char16_t> named{
        {"amp", u'&'}, {"lt", u'<'}, {"gt", u'>'}, {"quot", u'"'}, {"apos", u'\''}, {"nbsp", u'\u00A0'}};
    if (const auto found = named.find(name); found != named.end())
        return std::pair{found->second, length};
    if (name.size() > 1 && name[0] == '#') {
        const bool hex = name[1] == 'x';
        std::uint32_t code = 0;
        const char* begin = name.data() + (hex ? 2 : 1);
        const auto [end, error] = std::from_chars(begin, name.data() + name.size(), code, hex ? 16 : 10);
        if (error == std::errc() && end == name.data() + name.size() && code < 0x10000)
            return std::pair{static_cast<char16_t>(code), length};
    }
    return std::nullopt;
}

class HtmlReader {
public:
    static constexpr std::size_t MaximumNesting = 256;

    HtmlReader(const TextFormat& base, const HtmlReading& reading) : m_reading(reading)
    {
        m_stack.push_back({"", base});
    }

    StyledText read(std::string_view html)
    {
        std::size_t i = 0;
        while (i < html.size()) {
            if (html[i] == '<') {
                const std::size_t close = html.find('>', i);
                if (close == std::string_view::npos)
                    break; // an unfinished tag is dropped, with what follows
                tag(parseTag(html.substr(i + 1, close - i - 1)));
                i = close + 1;
                continue;
            }
            // Before SWF 8 Flash Player reads HTML as XML that ignores white
            // space: a stretch between tags made only of spaces, tabs and
            // line breaks is no text at all, and condenseWhite makes each
            // run of white space in a stretch one space. From SWF 8 the
            // white space is the text's: condenseWhite makes each run of it
            // one space, and none at the start or after a break.
            const std::size_t nextTag = std::min(html.find('<', i), html.size());
            const std::string_view stretch = html.substr(i, nextTag - i);
            const bool onlyWhite = stretch.find_first_not_of(" \t\r\n") == std::string_view::npos;
            if (!onlyWhite || m_reading.swfVersion >= 8)
                readStretch(stretch);
            i = nextTag;
        }
        return std::move(m_text);
    }

private:
    // Text between tags, with its entities.
    void readStretch(std::string_view stretch)
    {
        if (m_reading.swfVersion < 8)
            m_condenseFrom = m_text.length();
        std::size_t i = 0;
        while (i < stretch.size()) {
            if (stretch[i] == '&') {
                if (const auto entity = entityAt(stretch, i)) {
                    character(entity->first, false);
                    i += entity->second;
                } else {
                    character(u'&', true);
                    ++i;
                }
                continue;
            }
            const std::size_t stop = std::min(stretch.find('&', i), stretch.size());
            for (char16_t c : utf16FromUtf8(stretch.substr(i, stop - i)))
                character(c, true);
            i = stop;
        }
    }

    struct Open {
        std::string name;
        TextFormat format;
    };

    void character(char16_t c, bool fromSource)
    {
        if (fromSource && m_reading.condenseWhite && isSpace(c)) {
            if (m_text.length() == m_condenseFrom ? m_reading.swfVersion >= 8 : isSpace(m_text.text().back()))
                return;
            c = u' ';
        }
        if (fromSource && c == u'\n')
            c = u'\r';
        append(std::u16string(1, c));
    }

    void append(const std::u16string& text)
    {
        m_text.replace(m_text.length(), m_text.length(), text, m_stack.back().format);
    }

    // The break takes the format of the paragraph's last character, not of
    // what is outside the tags just closed; a paragraph of no text takes the
    // format of the tag that held it, so an empty <li> stays a list item.
    void endParagraph(const TextFormat& emptyParagraph)
    {
        if (!m_reading.multiline)
            return;
        const bool empty = m_text.length() == 0 || m_text.text().back() == u'\r';
        const TextFormat format = empty ? emptyParagraph : m_text.formatAt(m_text.length() - 1, emptyParagraph);
        m_text.replace(m_text.length(), m_text.length(), u"\r", format);
    }

    void tag(const Tag& tag)
    {
        if (tag.name == "br") {
            if (!tag.closing && m_reading.multiline)
                append(u"\r");
            return;
        }
        if (tag.closing) {
            close(tag.name);
            return;
        }
        TextFormat format = m_stack.back().format;
        const auto attribute = [&tag](const char* name) -> const std::string* {
            const auto found = tag.attributes.find(name);
            return found == tag.attributes.end() ? nullptr : &found->second;
        };
        if (m_reading.styles)
            applyStyles(tag, format);
        if (tag.name == "p" || tag.name == "li") {
            // A paragraph opened after text starts on a line of its own,
            // except a <p> before SWF 8 (see close).
            const bool breaksBefore = tag.name == "li" || m_reading.swfVersion >= 8;
            if (breaksBefore && m_reading.multiline && m_text.length() > 0 && m_text.text().back() != u'\r')
                endParagraph(m_stack.back().format);
            if (tag.name == "p" && m_reading.swfVersion < 8)
                m_paragraphOpen = true;
            if (tag.name == "li")
                format.bullet = true;
            if (const std::string* align = attribute("align")) {
                const std::string value = lowered(*align);
                if (value == "left")
                    format.align = swf::TextAlign::Left;
                else if (value == "right")
                    format.align = swf::TextAlign::Right;
                else if (value == "center")
                    format.align = swf::TextAlign::Center;
                else if (value == "justify")
                    format.align = swf::TextAlign::Justify;
            }
        } else if (tag.name == "b") {
            format.bold = true;
        } else if (tag.name == "i") {
            format.italic = true;
        } else if (tag.name == "u") {
            format.underline = true;
        } else if (tag.name == "font") {
            if (const std::string* face = attribute("face"))
                format.font = *face;
            if (const std::string* size = attribute("size"))
                if (const auto value = wholeNumberOf(*size)) {
                    // "+2" and "-2" are relative to the size in force. A
                    // size is whole pixels, read as far as its digits go
                    // ("1.9" is 1), and lands between 1 and 127.
                    const std::size_t sign = size->find_first_not_of(' ');
                    const bool relative = sign != std::string::npos && ((*size)[sign] == '+' || (*size)[sign] == '-');
                    const double wanted = relative ? format.size.value_or(12) + *value : *value;
                    format.size = std::clamp(wanted, 1.0, 127.0);
                }
            if (const std::string* color = attribute("color"))
                if (const auto value = colorOf(*color))
                    format.color = *value;
            if (const std::string* spacing = attribute("letterspacing"))
                if (const auto value = numberOf(*spacing))
                    format.letterSpacing = *value;
            // Kerning came with SWF 8; a SWF 7 movie's markup cannot ask for it.
            if (const std::string* kerning = attribute("kerning"); kerning && m_reading.swfVersion >= 8)
                if (const auto value = numberOf(*kerning))
                    format.kerning = *value != 0;
        } else if (tag.name == "a") {
            format.url = attribute("href") ? *attribute("href") : "";
            format.target = attribute("target") ? *attribute("target") : "";
        } else if (tag.name == "textformat") {
            const auto number = [&](const char* name, std::optional<double>& field) {
                if (const std::string* text = attribute(name))
                    if (const auto value = numberOf(*text))
                        field = *value;
            };
            number("leftmargin", format.leftMargin);
            number("rightmargin", format.rightMargin);
            number("indent", format.indent);
            number("blockindent", format.blockIndent);
            number("leading", format.leading);
            if (const std::string* stops = attribute("tabstops")) {
                std::vector<double> values;
                std::size_t start = 0;
                while (start <= stops->size()) {
                    const std::size_t comma = std::min(stops->find(',', start), stops->size());
                    if (const auto value = numberOf(stops->substr(start, comma - start)))
                        values.push_back(*value);
                    start = comma + 1;
                }
                format.tabStops = values;
            }
        } else if (tag.name != "span") { // <span> sets only what its class's style sets
            return; // a tag the field does not know opens nothing
        }
        // Each open tag holds a format; a movie's markup could nest without
        // end. Past this depth tags change nothing, as no authored text goes.
        if (m_stack.size() >= MaximumNesting)
            return;
        m_stack.push_back({tag.name, format});
    }

    // A style sheet's styles come between what a tag inherits and what its
    // own attributes set: first the style of the tag's name (only <p>, <li>
    // and <a> take one), then that of its class attribute, whatever the tag.
    void applyStyles(const Tag& tag, TextFormat& format) const
    {
        if (tag.name == "p" || tag.name == "li" || tag.name == "a")
            if (const auto found = m_reading.styles->tags.find(tag.name); found != m_reading.styles->tags.end())
                format.apply(found->second);
        if (const auto classAttribute = tag.attributes.find("class"); classAttribute != tag.attributes.end())
            if (const auto found = m_reading.styles->classes.find(lowered(classAttribute->second));
                found != m_reading.styles->classes.end())
                format.apply(found->second);
    }

    void close(const std::string& name)
    {
        // The innermost open tag of that name closes, with what it holds.
        for (std::size_t i = m_stack.size(); i-- > 1;) {
            if (m_stack[i].name != name)
                continue;
            const TextFormat closing = m_stack[i].format;
            m_stack.resize(i);
            // Before SWF 8 a <p> opens no line: the paragraph it starts
            // (or, inside another, shares) ends at the first </p> after it,
            // and the </p> of one already ended breaks nothing; text after
            // it runs on until the next break. </li> always breaks.
            if (name == "p" && m_reading.swfVersion < 8) {
                if (m_paragraphOpen)
                    endParagraph(closing);
                m_paragraphOpen = false;
            } else if (name == "p" || name == "li") {
                endParagraph(closing);
            }
            return;
        }
    }

    HtmlReading m_reading;
    bool m_paragraphOpen = false; // before SWF 8: a <p>'s paragraph not ended yet
    std::size_t m_condenseFrom = 0; // where condensing white space starts afresh
    std::vector<Open> m_stack;
    StyledText m_text;
};

std::string number(double value)
{
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return std::to_string(static_cast<long long>(value));
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

std::string colorText(std::uint32_t color)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "#%06X", color & 0xFFFFFF);
    return buffer;
}

void appendEscaped(std::string& out, std::u16string_view text)
{
    for (char16_t c : text) {
        switch (c) {
        case u'&': out += "&amp;"; break;
        case u'<': out += "&lt;"; break;
        case u'>': out += "&gt;"; break;
        case u'"': out += "&quot;"; break;
        case u'\'': out += "&apos;"; break;
        default: out += utf8FromUtf16(std::u16string_view(&c, 1));
        }
    }
}

std::string fontAttributes(const TextFormat& format, const TextFormat* outer)
{
    std::string out;
    const auto differs = [&](auto member) { return !outer || format.*member != outer->*member; };
    if (differs(&TextFormat::font))
        out += " FACE=\"" + format.font.value_or("") + "\"";
    if (differs(&TextFormat::size))
        out += " SIZE=\"" + number(format.size.value_or(12)) + "\"";
    if (differs(&TextFormat::color))
        out += " COLOR=\"" + colorText(format.color.value_or(0)) + "\"";
    if (differs(&TextFormat::letterSpacing))
        out += " LETTERSPACING=\"" + number(format.letterSpacing.value_or(0)) + "\"";
    if (differs(&TextFormat::kerning))
        out += " KERNING=\"" + std::string(format.kerning.value_or(false) ? "1" : "0") + "\"";
    return out;
}

const char* alignName(swf::TextAlign align)
{
    switch (align) {
    case swf::TextAlign::Right: return "RIGHT";
    case swf::TextAlign::Center: return "CENTER";
    case swf::TextAlign::Justify: return "JUSTIFY";
    case swf::TextAlign::Left: break;
    }
    return "LEFT";
}

std::string textFormatAttributes(const TextFormat& format)
{
    std::string out;
    const auto add = [&](const char* name, const std::optional<double>& value) {
        if (value.value_or(0) != 0)
            out += std::string(" ") + name + "=\"" + number(*value) + "\"";
    };
    add("LEFTMARGIN", format.leftMargin);
    add("RIGHTMARGIN", format.rightMargin);
    add("INDENT", format.indent);
    add("LEADING", format.leading);
    add("BLOCKINDENT", format.blockIndent);
    if (format.tabStops && !format.tabStops->empty()) {
        std::string list;
        for (double stop : *format.tabStops)
            list += (list.empty() ? "" : ",") + number(stop);
        out += " TABSTOPS=\"" + list + "\"";
    }
    return out;
}

void writeStyledText(std::string& out, std::u16string_view text, const TextFormat& format)
{
    const bool link = !format.url.value_or("").empty();
    if (link)
        out += "<A HREF=\"" + *format.url + "\" TARGET=\"" + format.target.value_or("") + "\">";
    if (format.bold.value_or(false))
        out += "<B>";
    if (format.italic.value_or(false))
        out += "<I>";
    if (format.underline.value_or(false))
        out += "<U>";
    appendEscaped(out, text);
    if (format.underline.value_or(false))
        out += "</U>";
    if (format.italic.value_or(false))
        out += "</I>";
    if (format.bold.value_or(false))
        out += "</B>";
    if (link)
        out += "</A>";
}

// The FONT tags of one paragraph. Each open tag changes what differs from
// the one around it; a run whose font some open level already has closes
// the tags back to it, otherwise it opens a tag inside the innermost.
class FontNesting {
public:
    explicit FontNesting(const TextFormat& paragraph) : m_levels{paragraph} {}

    void write(std::string& out, std::u16string_view text, const TextFormat& format)
    {
        std::size_t match = m_levels.size();
        for (std::size_t i = m_levels.size(); i-- > 0;)
            if (fontAttributes(format, &m_levels[i]).empty()) {
                match = i;
                break;
            }
        if (match < m_levels.size()) {
            for (std::size_t i = m_levels.size() - 1; i > match; --i)
                out += "</FONT>";
            m_levels.resize(match + 1);
        } else {
            out += "<FONT" + fontAttributes(format, &m_levels.back()) + ">";
            m_levels.push_back(format);
        }
        writeStyledText(out, text, format);
    }

    void close(std::string& out)
    {
        for (std::size_t i = 1; i < m_levels.size(); ++i)
            out += "</FONT>";
        m_levels.resize(1);
    }

private:
    std::vector<TextFormat> m_levels;
};

} // namespace

StyledText parseHtml(std::string_view html, const TextFormat& base, const HtmlReading& reading)
{
    return HtmlReader(base, reading).read(html);
}

std::string writeHtml(const StyledText& text, const TextFormat& emptyFormat)
{
    std::string out;
    const std::u16string& all = text.text();
    if (all.empty())
        return out;
    std::size_t start = 0;
    // A break at the very end opens no paragraph of its own.
    while (start < all.size()) {
        const std::size_t found = all.find(u'\r', start);
        const std::size_t end = found == std::u16string::npos ? all.size() : found;
        const TextFormat paragraph = text.formatAt(start, emptyFormat);
        const std::string layout = textFormatAttributes(paragraph);
        if (!layout.empty())
            out += "<TEXTFORMAT" + layout + ">";
        const bool bullet = paragraph.bullet.value_or(false);
        out += bullet ? std::string("<LI>") : "<P ALIGN=\"" + std::string(alignName(paragraph.align.value_or(swf::TextAlign::Left))) + "\">";
        out += "<FONT" + fontAttributes(paragraph, nullptr) + ">";
        FontNesting fonts(paragraph);
        std::size_t runStart = 0;
        for (const StyledText::Run& run : text.runs()) {
            const std::size_t runEnd = runStart + run.length;
            const std::size_t from = std::max(runStart, start);
            const std::size_t to = std::min(runEnd, end);
            if (from < to)
                fonts.write(out, std::u16string_view(all).substr(from, to - from), run.format);
            runStart = runEnd;
        }
        fonts.close(out);
        out += "</FONT>";
        out += bullet ? "</LI>" : "</P>";
        if (!layout.empty())
            out += "</TEXTFORMAT>";
        if (found == std::u16string::npos)
            break;
        start = found + 1;
    }
    return out;
}

} // namespace vdn::core
