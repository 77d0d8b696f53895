// The XML parser and the form-data decoder: both read text from movies and
// from the network, so each fault must stop cleanly with its status.
#include "engine/avm1/UrlEncoding.h"
#include "engine/avm1/XmlParser.h"

#include <gtest/gtest.h>

#include <string>

namespace vdn::avm1 {
namespace {

// "E name@parent [k=v]" and "T text@parent", one per node, in order.
std::string outline(const XmlParseResult& result)
{
    std::string out;
    for (const XmlParsedNode& node : result.nodes) {
        out += node.type == XmlParsedNode::Type::Element ? "E " : "T ";
        out += node.text + "@" + std::to_string(node.parent);
        for (const auto& [name, value] : node.attributes)
            out += " " + name + "=" + value;
        out += ";";
    }
    return out;
}

struct ParseRow {
    const char* name;
    const char* text;
    XmlWhiteSpace whiteSpace;
    XmlStatus status;
    const char* outline;
};

TEST(XmlParser, BuildsTheTreeOrStopsWithTheStatusOfTheFirstFault)
{
    const ParseRow rows[] = {
        {"nested elements and text", "<a><b>hi</b>x</a>", XmlWhiteSpace::Keep, XmlStatus::Ok,
         "E a@-1;E b@0;T hi@1;T x@0;"},
        {"attributes in document order, decoded", "<a x=\"1\" y='&lt;2&gt;'/>", XmlWhiteSpace::Keep, XmlStatus::Ok,
         "E a@-1 x=1 y=<2>;"},
        {"comments dropped, CDATA kept raw", "<a><!-- c -->t<![CDATA[<&>]]></a>", XmlWhiteSpace::Keep, XmlStatus::Ok,
         "E a@-1;T t@0;T <&>@0;"},
        {"white space kept", "<a> <b/> </a>", XmlWhiteSpace::Keep, XmlStatus::Ok, "E a@-1;T  @0;E b@0;T  @0;"},
        {"white space ignored, other text whole", "<a> <b> x </b> </a>", XmlWhiteSpace::Ignore, XmlStatus::Ok,
         "E a@-1;E b@0;T  x @1;"},
        {"unterminated CDATA", "<a><![CDATA[x", XmlWhiteSpace::Keep, XmlStatus::CdataNotTerminated, "E a@-1;"},
        {"unterminated declaration", "<?xml version='1.0'", XmlWhiteSpace::Keep, XmlStatus::DeclarationNotTerminated,
         ""},
        {"unterminated doctype", "<!DOCTYPE x", XmlWhiteSpace::Keep, XmlStatus::DocTypeNotTerminated, ""},
        {"unterminated comment", "<a/><!-- x", XmlWhiteSpace::Keep, XmlStatus::CommentNotTerminated, "E a@-1;"},
        {"tag cut short", "<a", XmlWhiteSpace::Keep, XmlStatus::MalformedElement, ""},
        {"attribute without a value", "<a x>", XmlWhiteSpace::Keep, XmlStatus::MalformedElement, ""},
        {"unterminated attribute value", "<a x=\"1>", XmlWhiteSpace::Keep, XmlStatus::AttributeNotTerminated, ""},
        {"element left open", "<a><b></b>", XmlWhiteSpace::Keep, XmlStatus::StartTagNotClosed, "E a@-1;E b@0;"},
        {"end tag of another element", "<a></b>", XmlWhiteSpace::Keep, XmlStatus::StartTagNotClosed, "E a@-1;"},
        {"end tag with nothing open", "</a>", XmlWhiteSpace::Keep, XmlStatus::EndTagWithoutStart, ""},
        {"empty text", "", XmlWhiteSpace::Keep, XmlStatus::Ok, ""},
    };
    for (const ParseRow& row : rows) {
        SCOPED_TRACE(row.name);
        const XmlParseResult result = parseXml(row.text, row.whiteSpace);
        EXPECT_EQ(result.status, row.status);
        EXPECT_EQ(outline(result), row.outline);
    }
}

TEST(XmlParser, KeepsDeclarationsWhole)
{
    const XmlParseResult result = parseXml("<?xml version='1.0'?><!DOCTYPE note><n/>", XmlWhiteSpace::Keep);
    EXPECT_EQ(result.xmlDecl.value_or("-"), "<?xml version='1.0'?>");
    EXPECT_EQ(result.docTypeDecl.value_or("-"), "<!DOCTYPE note>");
    EXPECT_FALSE(parseXml("<n/>", XmlWhiteSpace::Keep).xmlDecl.has_value());
}

// A million open elements are read without recursion.
TEST(XmlParser, ReadsDeepNestingWithoutRecursion)
{
    std::string text;
    for (int i = 0; i < 1000000; ++i)
        text += "<a>";
    const XmlParseResult result = parseXml(text, XmlWhiteSpace::Keep);
    EXPECT_EQ(result.status, XmlStatus::StartTagNotClosed);
    EXPECT_EQ(result.nodes.size(), 1000000u);
}

TEST(XmlEntities, DecodesTheKnownOnesAndLeavesTheRest)
{
    const std::pair<const char*, const char*> rows[] = {
        {"A &amp; &#39; B", "A & ' B"},
        {"&lt;&gt;&quot;&apos;", "<>\"'"},
        {"&#x41;&#66;", "AB"},
        {"A &&thing; B", "A &&thing; B"},
        {"&&amp;", "&&"},
        {"&#;&#x;&#1114112;&#0;", "&#;&#x;&#1114112;&#0;"},
        {"&#99999999999999999999;", "&#99999999999999999999;"},
        {"trailing &", "trailing &"},
    };
    for (const auto& [text, decoded] : rows) {
        SCOPED_TRACE(text);
        EXPECT_EQ(decodeXmlEntities(text), decoded);
    }
    std::string escaped;
    appendXmlEscaped(escaped, "<a href=\"x\">'&'</a>");
    EXPECT_EQ(escaped, "&lt;a href=&quot;x&quot;&gt;&apos;&amp;&apos;&lt;/a&gt;");
}

TEST(FormData, DecodesPairsInOrder)
{
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    const std::pair<const char*, Pairs> rows[] = {
        {"a=1&b=two%20words", {{"a", "1"}, {"b", "two words"}}},
        {"x=a+b&&y", {{"x", "a b"}, {"y", ""}}},
        {"k=v=w&%zz=%4", {{"k", "v=w"}, {"z", ""}}},
        {"", {}},
        {"&&&", {}},
    };
    for (const auto& [text, pairs] : rows) {
        SCOPED_TRACE(text);
        EXPECT_EQ(decodeVariables(text), pairs);
    }
    EXPECT_EQ(urlEscape("a b/\xC3\xA4"), "a%20b%2F%C3%A4");
    EXPECT_EQ(urlUnescape(urlEscape("!@#$ %^&*")), "!@#$ %^&*");
}

} // namespace
} // namespace vdn::avm1
