#include "engine/avm1/XmlParser.h"

#include "engine/avm1/Utf8.h"

#include <array>

namespace vdn::avm1 {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool allSpace(std::string_view text)
{
    for (char c : text)
        if (!isSpace(c))
            return false;
    return true;
}

// "&#65;" or "&#x41;" at the start of `text`: the character and the length
// of the reference, or nothing.
std::optional<std::pair<std::uint32_t, std::size_t>> characterReference(std::string_view text)
{
    if (text.size() < 4 || text[1] != '#')
        return std::nullopt;
    const bool hex = text[2] == 'x' || text[2] == 'X';
    std::size_t i = hex ? 3 : 2;
    const std::size_t digitsBegin = i;
    std::uint32_t value = 0;
    for (; i < text.size() && text[i] != ';'; ++i) {
        const char c = text[i];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        // Past U+10FFFF it is no character: the text stays as written.
        if (digit < 0 || value > 0x10FFFF)
            return std::nullopt;
        value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
    }
    if (i == digitsBegin || i == text.size() || value > 0x10FFFF || value == 0)
        return std::nullopt;
    return std::pair{value, i + 1};
}

class Parser {
public:
    Parser(std::string_view text, XmlWhiteSpace whiteSpace) : m_text(text), m_whiteSpace(whiteSpace) {}

    XmlParseResult run()
    {
        while (m_position < m_text.size() && m_result.status == XmlStatus::Ok) {
            if (m_text[m_position] == '<')
                markup();
            else
                text();
        }
        if (m_result.status == XmlStatus::Ok && m_open >= 0)
            m_result.status = XmlStatus::StartTagNotClosed;
        return std::move(m_result);
    }

private:
    bool startsWith(std::string_view prefix) const { return m_text.substr(m_position).starts_with(prefix); }

    // The text up to `terminator` after `skip` bytes, the position moved past
    // it; nothing (and the status) when it never comes.
    std::optional<std::string_view> until(std::size_t skip, std::string_view terminator, XmlStatus fault)
    {
        const std::size_t end = m_text.find(terminator, m_position + skip);
        if (end == std::string_view::npos) {
            m_result.status = fault;
            return std::nullopt;
        }
        std::string_view inner = m_text.substr(m_position + skip, end - m_position - skip);
        m_position = end + terminator.size();
        return inner;
    }

    void markup()
    {
        if (startsWith("<!--")) {
            until(4, "-->", XmlStatus::CommentNotTerminated);
        } else if (startsWith("<![CDATA[")) {
            if (auto inner = until(9, "]]>", XmlStatus::CdataNotTerminated))
                addText(std::string(*inner));
        } else if (startsWith("<?")) {
            const std::size_t begin = m_position;
            if (until(2, "?>", XmlStatus::DeclarationNotTerminated))
                append(m_result.xmlDecl, m_text.substr(begin, m_position - begin));
        } else if (startsWith("<!")) {
            const std::size_t begin = m_position;
            if (until(2, ">", XmlStatus::DocTypeNotTerminated))
                append(m_result.docTypeDecl, m_text.substr(begin, m_position - begin));
        } else if (startsWith("</")) {
            endTag();
        } else {
            startTag();
        }
    }

    static void append(std::optional<std::string>& to, std::string_view text)
    {
        if (!to)
            to.emplace();
        to->append(text);
    }

    void text()
    {
        const std::size_t end = std::min(m_text.find('<', m_position), m_text.size());
        const std::string_view raw = m_text.substr(m_position, end - m_position);
        m_position = end;
        if (m_whiteSpace == XmlWhiteSpace::Ignore && allSpace(raw))
            return;
        addText(decodeXmlEntities(raw));
    }

    void addText(std::string text)
    {
        XmlParsedNode node;
        node.type = XmlParsedNode::Type::Text;
        node.parent = m_open;
        node.text = std::move(text);
        m_result.nodes.push_back(std::move(node));
    }

    std::string_view name()
    {
        const std::size_t begin = m_position;
        while (m_position < m_text.size() && !isSpace(m_text[m_position]) && m_text[m_position] != '/' &&
               m_text[m_position] != '>' && m_text[m_position] != '=')
            ++m_position;
        return m_text.substr(begin, m_position - begin);
    }

    void skipSpace()
    {
        while (m_position < m_text.size() && isSpace(m_text[m_position]))
            ++m_position;
    }

    void startTag()
    {
        ++m_position;
        XmlParsedNode node;
        node.parent = m_open;
        node.text = std::string(name());
        if (node.text.empty()) {
            m_result.status = XmlStatus::MalformedElement;
            return;
        }
        for (;;) {
            skipSpace();
            if (m_position >= m_text.size()) {
                m_result.status = XmlStatus::MalformedElement;
                return;
            }
            const char c = m_text[m_position];
            if (c == '>' || (c == '/' && startsWith("/>"))) {
                const bool empty = c == '/';
                m_position += empty ? 2 : 1;
                m_result.nodes.push_back(std::move(node));
                if (!empty)
                    m_open = static_cast<std::int32_t>(m_result.nodes.size() - 1);
                return;
            }
            if (!attribute(node))
                return;
        }
    }

    bool attribute(XmlParsedNode& node)
    {
        const std::string_view attributeName = name();
        skipSpace();
        if (attributeName.empty() || m_position >= m_text.size() || m_text[m_position] != '=') {
            m_result.status = XmlStatus::MalformedElement;
            return false;
        }
        ++m_position;
        skipSpace();
        if (m_position >= m_text.size() || (m_text[m_position] != '"' && m_text[m_position] != '\'')) {
            m_result.status = XmlStatus::MalformedElement;
            return false;
        }
        const char quote[2] = {m_text[m_position], '\0'};
        const auto value = until(1, quote, XmlStatus::AttributeNotTerminated);
        if (!value)
            return false;
        node.attributes.emplace_back(std::string(attributeName), decodeXmlEntities(*value));
        return true;
    }

    void endTag()
    {
        const auto inner = until(2, ">", XmlStatus::MalformedElement);
        if (!inner)
            return;
        std::string_view closed = *inner;
        while (!closed.empty() && isSpace(closed.back()))
            closed.remove_suffix(1);
        if (m_open < 0) {
            m_result.status = XmlStatus::EndTagWithoutStart;
            return;
        }
        const XmlParsedNode& open = m_result.nodes[static_cast<std::size_t>(m_open)];
        if (open.text != closed) {
            m_result.status = XmlStatus::StartTagNotClosed;
            return;
        }
        m_open = open.parent;
    }

    std::string_view m_text;
    XmlWhiteSpace m_whiteSpace;
    std::size_t m_position = 0;
    // The element whose children are being read; -1 at the top.
    std::int32_t m_open = -1;
    XmlParseResult m_result;
};

} // namespace

XmlParseResult parseXml(std::string_view text, XmlWhiteSpace whiteSpace)
{
    return Parser(text, whiteSpace).run();
}

std::string decodeXmlEntities(std::string_view text)
{
    static constexpr std::array<std::pair<std::string_view, char>, 5> entities{{
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''},
    }};
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        const std::string_view rest = text.substr(i);
        bool decoded = false;
        for (const auto& [entity, character] : entities) {
            if (rest.starts_with(entity)) {
                out += character;
                i += entity.size() - 1;
                decoded = true;
                break;
            }
        }
        if (decoded)
            continue;
        if (const auto reference = characterReference(rest)) {
            appendUtf8(out, reference->first);
            i += reference->second - 1;
            continue;
        }
        out += '&';
    }
    return out;
}

void appendXmlEscaped(std::string& out, std::string_view text)
{
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
}

} // namespace vdn::avm1
