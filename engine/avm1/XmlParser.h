#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vdn::avm1 {

// XML.status after a parse, with Flash Player 8's codes.
enum class XmlStatus : int {
    Ok = 0,
    CdataNotTerminated = -2,
    DeclarationNotTerminated = -3,
    DocTypeNotTerminated = -4,
    CommentNotTerminated = -5,
    MalformedElement = -6,
    OutOfMemory = -7,
    AttributeNotTerminated = -8,
    StartTagNotClosed = -9,
    EndTagWithoutStart = -10,
};

enum class XmlWhiteSpace { Keep, Ignore };

// One element or text node of a parsed document, in document order. The
// tree is flat: each node names its parent's index (-1 for the top), so a
// document nested a million deep is built and walked without recursion.
struct XmlParsedNode {
    enum class Type { Element, Text };
    Type type = Type::Element;
    std::int32_t parent = -1;
    // The element's name, or the text with its entities decoded.
    std::string text;
    // In document order, values decoded.
    std::vector<std::pair<std::string, std::string>> attributes;
};

struct XmlParseResult {
    XmlStatus status = XmlStatus::Ok;
    // The whole "<?xml ... ?>" and "<!DOCTYPE ...>" texts, as the player
    // keeps them; several declarations are joined.
    std::optional<std::string> xmlDecl;
    std::optional<std::string> docTypeDecl;
    // What was read up to the first fault: Flash Player keeps it.
    std::vector<XmlParsedNode> nodes;
};

// Flash Player 8's lenient parser: comments are dropped, CDATA becomes
// text, entities it does not know stay as written, and a fault stops the
// parse with its status. Text of white space alone is dropped when asked.
[[nodiscard]] XmlParseResult parseXml(std::string_view text, XmlWhiteSpace whiteSpace);

// The five entities and numeric character references, decoded; anything
// else after '&' stays as it is.
[[nodiscard]] std::string decodeXmlEntities(std::string_view text);
// The escaping XML.toString gives text and attribute values.
void appendXmlEscaped(std::string& out, std::string_view text);

} // namespace vdn::avm1
