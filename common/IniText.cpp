#include "common/IniText.h"

#include <cassert>

namespace vdn::ini {

namespace {

constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

bool isQuote(char c) { return c == '"' || c == '\''; }

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

std::size_t bodyStart(std::string_view text)
{
    return text.starts_with(Utf8ByteOrderMark) ? Utf8ByteOrderMark.size() : 0;
}

enum class LineKind { Blank, Comment, Section, Key, Unreadable };

// One line as offsets into the whole text, so that a write can splice the
// text around it and leave every other byte alone.
struct Line {
    std::size_t begin = 0;
    std::size_t contentEnd = 0; // where the line end (LF or CR LF) starts
    std::size_t end = 0;        // after the line end
    LineKind kind = LineKind::Blank;
    std::string_view name;      // of a section or key, trimmed
    std::size_t valueBegin = 0; // of a key: its first non-blank byte after "="

    [[nodiscard]] bool hasLineEnd() const { return end != contentEnd; }
};

Line classify(std::string_view text, std::size_t begin, std::size_t contentEnd, std::size_t end)
{
    Line line;
    line.begin = begin;
    line.contentEnd = contentEnd;
    line.end = end;
    const std::string_view content = text.substr(begin, contentEnd - begin);
    const std::string_view stripped = trimmed(content);
    if (stripped.empty())
        return line;
    if (stripped.front() == ';') {
        line.kind = LineKind::Comment;
        return line;
    }
    if (stripped.front() == '[') {
        const std::size_t close = stripped.rfind(']');
        if (close == std::string_view::npos) {
            line.kind = LineKind::Unreadable;
        } else {
            line.kind = LineKind::Section;
            line.name = trimmed(stripped.substr(1, close - 1));
        }
        return line;
    }
    const std::size_t equals = content.find('=');
    if (equals == std::string_view::npos) {
        line.kind = LineKind::Unreadable;
        return line;
    }
    line.kind = LineKind::Key;
    line.name = trimmed(content.substr(0, equals));
    line.valueBegin = begin + equals + 1;
    while (line.valueBegin < contentEnd && isBlank(text[line.valueBegin]))
        ++line.valueBegin;
    return line;
}

class LineReader {
public:
    explicit LineReader(std::string_view text) : m_text(text), m_position(bodyStart(text)) {}

    bool next(Line& line)
    {
        if (m_position >= m_text.size())
            return false;
        const std::size_t begin = m_position;
        const std::size_t newline = m_text.find('\n', begin);
        std::size_t contentEnd = m_text.size();
        m_position = m_text.size();
        if (newline != std::string_view::npos) {
            contentEnd = (newline > begin && m_text[newline - 1] == '\r') ? newline - 1 : newline;
            m_position = newline + 1;
        }
        line = classify(m_text, begin, contentEnd, m_position);
        return true;
    }

private:
    std::string_view m_text;
    std::size_t m_position;
};

// What a read or a write needs to know of the first section of that name.
struct SectionScan {
    bool sectionFound = false;
    std::optional<Line> key;
    std::size_t insertAt = 0;      // after the section's last non-blank line
    bool insertNeedsLineEnd = false; // that line ends the text without a line end
};

SectionScan scanSection(std::string_view text, std::string_view section, std::string_view key)
{
    SectionScan scan;
    LineReader reader(text);
    Line line;
    bool inside = false;
    while (reader.next(line)) {
        if (line.kind == LineKind::Section) {
            if (inside)
                break;
            inside = equalsIgnoringCase(line.name, section);
        }
        if (!inside || line.kind == LineKind::Blank)
            continue;
        scan.sectionFound = true;
        scan.insertAt = line.end;
        scan.insertNeedsLineEnd = !line.hasLineEnd();
        if (line.kind == LineKind::Key && !scan.key && equalsIgnoringCase(line.name, key))
            scan.key = line;
    }
    return scan;
}

std::string valueOf(std::string_view text, const Line& line)
{
    std::string_view value = text.substr(line.valueBegin, line.contentEnd - line.valueBegin);
    value = trimmed(value.substr(0, value.find('\0')));
    if (value.size() >= 2 && isQuote(value.front()) && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

std::string encodedValue(std::string_view value)
{
    const bool losesEnds = !value.empty() && (isBlank(value.front()) || isBlank(value.back()));
    const bool losesQuotes = value.size() >= 2 && isQuote(value.front()) && value.back() == value.front();
    if (losesEnds || losesQuotes)
        return '"' + std::string(value) + '"';
    return std::string(value);
}

std::string_view lineEndOf(std::string_view text)
{
    const std::size_t newline = text.find('\n');
    if (newline != std::string_view::npos && newline > 0 && text[newline - 1] == '\r')
        return "\r\n";
    return "\n";
}

bool holdsLineBreakOrNul(std::string_view text) { return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos; }

bool isTrimmed(std::string_view name) { return trimmed(name).size() == name.size(); }

} // namespace

std::optional<std::string> lookup(std::string_view text, std::string_view section, std::string_view key)
{
    const SectionScan scan = scanSection(text, section, key);
    if (!scan.key)
        return std::nullopt;
    return valueOf(text, *scan.key);
}

bool canStore(std::string_view section, std::string_view key, std::string_view value)
{
    if (holdsLineBreakOrNul(section) || holdsLineBreakOrNul(key) || holdsLineBreakOrNul(value))
        return false;
    if (!isTrimmed(section) || !isTrimmed(key))
        return false;
    return key.find('=') == std::string_view::npos && !key.starts_with(';') && !key.starts_with('[');
}

std::string withValue(std::string_view text, std::string_view section, std::string_view key, std::string_view value)
{
    assert(canStore(section, key, value));
    const SectionScan scan = scanSection(text, section, key);
    const std::string_view lineEnd = lineEndOf(text);
    std::string result;
    if (scan.key) {
        result.append(text.substr(0, scan.key->valueBegin));
        result.append(encodedValue(value));
        result.append(text.substr(scan.key->contentEnd));
        return result;
    }
    const std::string keyLine = std::string(key) + '=' + encodedValue(value) + std::string(lineEnd);
    if (scan.sectionFound) {
        result.append(text.substr(0, scan.insertAt));
        if (scan.insertNeedsLineEnd)
            result.append(lineEnd);
        result.append(keyLine);
        result.append(text.substr(scan.insertAt));
        return result;
    }
    result.append(text);
    if (text.size() > bodyStart(text) && !text.ends_with('\n'))
        result.append(lineEnd);
    result.append("[").append(section).append("]").append(lineEnd);
    result.append(keyLine);
    return result;
}

} // namespace vdn::ini
