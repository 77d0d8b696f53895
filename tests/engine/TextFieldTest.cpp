// Text fields in the core: the HTML they read and write, their layout,
// and typing into them.
#include "engine/core/BasicActionRunner.h"
#include "engine/core/EditTextObject.h"
#include "engine/core/HtmlText.h"
#include "engine/core/MovieContext.h"
#include "engine/core/TextLayout.h"
#include "tests/swfwriter/Records.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>

namespace vdn::core {
namespace {

std::string plain(const StyledText& text)
{
    return utf8FromUtf16(text.text());
}

// One line per run: its text and the fields that differ from the base.
std::string runsOf(const StyledText& text, const TextFormat& base)
{
    std::string out;
    std::size_t start = 0;
    for (const StyledText::Run& run : text.runs()) {
        out += "[" + utf8FromUtf16(text.text().substr(start, run.length)) + "]";
        const TextFormat& f = run.format;
        if (f.bold != base.bold)
            out += " b";
        if (f.italic != base.italic)
            out += " i";
        if (f.underline != base.underline)
            out += " u";
        if (f.font != base.font)
            out += " face=" + *f.font;
        if (f.size != base.size)
            out += " size=" + std::to_string(static_cast<int>(*f.size));
        if (f.color != base.color)
            out += " color=" + std::to_string(*f.color);
        if (f.url != base.url)
            out += " url=" + *f.url;
        if (f.align != base.align)
            out += " align=" + std::to_string(static_cast<int>(*f.align));
        if (f.leftMargin != base.leftMargin)
            out += " left=" + std::to_string(static_cast<int>(*f.leftMargin));
        if (f.bullet != base.bullet)
            out += " bullet";
        if (f.kerning != base.kerning)
            out += std::string(" kerning=") + (*f.kerning ? "1" : "0");
        out += ";";
        start += run.length;
    }
    return out;
}

TEST(HtmlText, ReadsTheSubsetTextFieldsKnow)
{
    struct Row {
        const char* name;
        const char* html;
        bool multiline;
        bool condenseWhite;
        const char* text;
        const char* runs;
        int swfVersion = 8;
    };
    const Row rows[] = {
        {"plain", "hello", true, false, "hello", "[hello];"},
        {"nested styles", "a<b>b<i>c</i></b>d", true, false, "abcd", "[a];[b] b;[c] b i;[d];"},
        {"font attributes", "<font face=\"Arial\" size=\"20\" color=\"#FF0000\">x</font>", true, false, "x",
         "[x] face=Arial size=20 color=16711680;"},
        {"relative size", "<font size=\"+3\">x</font>", true, false, "x", "[x] size=15;"},
        {"a size is whole pixels", "<font size=\"20.9\">x</font><font size=\" -1.5\">y</font>", true, false, "xy",
         "[x] size=20;[y] size=11;"},
        {"a size lands between 1 and 127", "<font size=\"300\">x</font><font size=\"0\">y</font>", true, false, "xy",
         "[x] size=127;[y] size=1;"},
        {"link", "<a href=\"asfunction:f\">go</a>", true, false, "go", "[go] url=asfunction:f;"},
        {"paragraphs", "<p>one</p><p align=\"right\">two</p>", true, false, "one\rtwo\r", "[one\r];[two\r] align=1;"},
        {"break", "a<br>b", true, false, "a\rb", "[a\rb];"},
        {"single line drops breaks", "<p>a</p><p>b</p>c<br>d", false, false, "abcd", "[abcd];"},
        {"textformat", "<textformat leftmargin=\"7\">m</textformat>", true, false, "m", "[m] left=7;"},
        {"list item", "<li>dot</li>", true, false, "dot\r", "[dot\r] bullet;"},
        {"an empty list item stays one", "<b>a</b><li></li>", true, false, "a\r\r", "[a\r] b;[\r] bullet;"},
        {"entities", "&amp;&lt;&gt;&quot;&apos;&#65;&#x42;", true, false, "&<>\"'AB", "[&<>\"'AB];"},
        {"unknown entity stays", "&bogus; &", true, false, "&bogus; &", "[&bogus; &];"},
        {"unknown tag is passed over", "<blink>on</blink>", true, false, "on", "[on];"},
        {"unclosed tag runs to the end", "<b>bold", true, false, "bold", "[bold] b;"},
        {"cut tag drops the rest", "ok<b", true, false, "ok", "[ok];"},
        {"source newline", "a\nb", true, false, "a\rb", "[a\rb];"},
        {"condensed white", "  a \n\t b  ", true, true, "a b ", "[a b ];"},
        {"white between tags is text", " <b> </b>\n<p>a</p> ", false, false, "  \ra ", "[ ];[ ] b;[\ra ];"},
        {"white between tags condensed", " <b> </b>\n<p>a</p> b ", false, true, "a b ", "[a b ];"},
        {"before SWF 8 white between tags is no text", " <b> </b>\n<p>a</p>  <p>b</p> ", false, false, "ab", "[ab];", 7},
        {"before SWF 8 each stretch condenses on its own", "\n\t a  <b>b</b> \n", false, true, " a b", "[ a ];[b] b;", 7},
        {"stray close tag", "</b>x</p>", true, false, "x", "[x];"},
        {"kerning", "<font kerning=\"1\">k</font>", true, false, "k", "[k] kerning=1;"},
        {"before SWF 8 markup cannot kern", "<font kerning=\"1\">k</font>", true, false, "k", "[k];", 7},
        {"from SWF 8 a paragraph after text opens a line", "a<p>b</p>", true, false, "a\rb\r", "[a\rb\r];"},
        {"before SWF 8 it does not", "a<p>b</p>", true, false, "ab\r", "[ab\r];", 7},
        {"before SWF 8 nested paragraphs end at the first close", "<p>a<p>b</p>c<p>d</p>e</p>", true, false, "ab\rcd\re",
         "[ab\rcd\re];", 7},
        {"before SWF 8 a list item still breaks", "<p><li>a</li></p>", true, false, "a\r\r", "[a\r] bullet;[\r];", 7},
    };
    const TextFormat base = TextFormat::fieldDefault();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const StyledText text = parseHtml(row.html, base, {row.condenseWhite, row.multiline, row.swfVersion});
        EXPECT_EQ(plain(text), row.text);
        EXPECT_EQ(runsOf(text, base), row.runs);
    }
}

TEST(HtmlText, AStyleSheetsStylesComeBetweenWhatATagInheritsAndItsOwnAttributes)
{
    StyleRules styles;
    styles.tags["p"].align = swf::TextAlign::Center;
    styles.tags["p"].size = 30;
    styles.tags["span"].size = 40;
    styles.classes["red"].color = 0xFF0000;
    styles.classes["red"].size = 10;
    struct Row {
        const char* name;
        const char* html;
        std::optional<double> size;
        std::optional<std::uint32_t> color;
        std::optional<swf::TextAlign> align;
    };
    const Row rows[] = {
        {"a paragraph takes its tag's style", "<p>a</p>", 30, 0, swf::TextAlign::Center},
        {"its own attribute wins", "<p align=\"right\">a</p>", 30, 0, swf::TextAlign::Right},
        {"a class wins over the tag's style", "<p class=\"RED\">a</p>", 10, 0xFF0000, swf::TextAlign::Center},
        {"a span takes only its class's", "<span>a</span>", 12, 0, swf::TextAlign::Left},
        {"a class names the whole attribute", "<span class=\"red \">a</span>", 12, 0, swf::TextAlign::Left},
        {"a font tag's colour inside the class", "<span class=\"red\"><font color=\"#00FF00\">a</font></span>", 10,
         0x00FF00, swf::TextAlign::Left},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HtmlReading reading;
        reading.styles = &styles;
        const StyledText text = parseHtml(row.html, TextFormat::fieldDefault(), reading);
        const TextFormat format = text.formatAt(0, TextFormat::fieldDefault());
        EXPECT_EQ(format.size, row.size);
        EXPECT_EQ(format.color, row.color);
        EXPECT_EQ(format.align, row.align);
    }
}

TEST(HtmlText, WritesParagraphsWithTheirFirstFontAndTheChangesAfter)
{
    TextFormat base = TextFormat::fieldDefault();
    StyledText text = parseHtml("<p>ab<b>c</b></p><p><font color=\"#00FF00\">d</font></p>", base, {});
    EXPECT_EQ(writeHtml(text, base),
              "<P ALIGN=\"LEFT\"><FONT FACE=\"Times New Roman\" SIZE=\"12\" COLOR=\"#000000\" LETTERSPACING=\"0\" "
              "KERNING=\"0\">ab<B>c</B></FONT></P>"
              "<P ALIGN=\"LEFT\"><FONT FACE=\"Times New Roman\" SIZE=\"12\" COLOR=\"#00FF00\" LETTERSPACING=\"0\" "
              "KERNING=\"0\">d</FONT></P>");
    // Fonts nest: a run closes the tags back to an open font it has, else
    // opens a tag with what differs inside the innermost.
    TextFormat noto;
    noto.font = "Noto Sans";
    TextFormat large;
    large.size = 14;
    TextFormat times;
    times.font = "Times New Roman";
    text = parseHtml("hello bolded world", base, {});
    text.applyFormat(4, 10, noto);
    text.applyFormat(8, 15, large);
    text.applyFormat(10, 15, times);
    EXPECT_EQ(writeHtml(text, base),
              "<P ALIGN=\"LEFT\"><FONT FACE=\"Times New Roman\" SIZE=\"12\" COLOR=\"#000000\" LETTERSPACING=\"0\" "
              "KERNING=\"0\">hell<FONT FACE=\"Noto Sans\">o bo<FONT SIZE=\"14\">ld<FONT FACE=\"Times New Roman\">ed "
              "wo</FONT></FONT></FONT>rld</FONT></P>");
    base.leftMargin = 5;
    base.leading = 2;
    text = parseHtml("x&lt;y", base, {});
    EXPECT_EQ(writeHtml(text, base),
              "<TEXTFORMAT LEFTMARGIN=\"5\" LEADING=\"2\"><P ALIGN=\"LEFT\"><FONT FACE=\"Times New Roman\" SIZE=\"12\" "
              "COLOR=\"#000000\" LETTERSPACING=\"0\" KERNING=\"0\">x&lt;y</FONT></P></TEXTFORMAT>");
    EXPECT_EQ(writeHtml(StyledText{}, base), "");
}

TEST(StyledText, KeepsFormatsThroughReplacementsAndMergesEqualRuns)
{
    const TextFormat base = TextFormat::fieldDefault();
    TextFormat bold;
    bold.bold = true;
    StyledText text;
    text.replace(0, 0, u"abcdef", base);
    text.applyFormat(2, 4, bold);
    EXPECT_EQ(runsOf(text, base), "[ab];[cd] b;[ef];");
    EXPECT_FALSE(text.commonFormat(0, 6).bold.has_value());
    EXPECT_EQ(text.commonFormat(2, 4).bold, true);
    text.replace(1, 5, u"X", base);
    EXPECT_EQ(runsOf(text, base), "[aXf];");
    // Positions past the end are clamped, never read past the text.
    text.replace(10, 20, u"!", base);
    text.applyFormat(2, 99, bold);
    EXPECT_EQ(runsOf(text, base), "[aX];[f!] b;");
    EXPECT_EQ(text.formatAt(99, base).bold, true);
}

class EditTextTest : public ::testing::Test {
protected:
    // The plain estimate measures here, whatever font engine the program
    // installed, so that the widths below are exact.
    EditTextTest()
        : m_movie(std::make_shared<swf::MovieDefinition>())
        , m_context(m_movie, m_runner, [](std::string_view) {})
        , m_installed(&DeviceFontMetrics::current())
    {
        DeviceFontMetrics::install(&DeviceFontMetrics::estimate());
    }
    ~EditTextTest() override { DeviceFontMetrics::install(m_installed); }

    std::unique_ptr<EditTextObject> field(double width, double height)
    {
        swf::Rect bounds;
        bounds.xMax.value = static_cast<std::int32_t>(width * 20);
        bounds.yMax.value = static_cast<std::int32_t>(height * 20);
        return std::make_unique<EditTextObject>(m_context, nullptr, bounds, 1, Placement{}, nullptr);
    }

    std::shared_ptr<swf::MovieDefinition> m_movie;
    BasicActionRunner m_runner;
    MovieContext m_context;
    const DeviceFontMetrics* m_installed;
};

TEST_F(EditTextTest, BreaksLinesAtParagraphsAndWrapsAtSpaces)
{
    struct Row {
        const char* name;
        const char* text;
        bool wordWrap;
        std::vector<std::string> lines;
    };
    // The estimate sets 12-pixel text 6 pixels a character, 3 a space; the
    // box leaves 100 - 4 pixels for the text.
    const Row rows[] = {
        {"one line", "abc", false, {"abc"}},
        {"paragraphs", "ab\rcd\n", false, {"ab\r", "cd\r", ""}},
        {"no wrap runs past the box", "aaaaaaaaaaaaaaaaaaaaaaaaa", false, {"aaaaaaaaaaaaaaaaaaaaaaaaa"}},
        {"wrap at the last space", "aaaaaaaaaa bbbbbbbbbb", true, {"aaaaaaaaaa ", "bbbbbbbbbb"}},
        {"a word longer than the line is cut", "aaaaaaaaaaaaaaaaaaaa", true, {"aaaaaaaaaaaaaaaa", "aaaa"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto text = field(100, 100);
        EditTextObject::Options options = text->options();
        options.wordWrap = row.wordWrap;
        text->setOptions(options);
        text->setText(row.text);
        const TextLayout& layout = text->layout();
        std::vector<std::string> lines;
        for (const TextLine& line : layout.lines)
            lines.push_back(utf8FromUtf16(text->styledText().text().substr(line.begin, line.end - line.begin)));
        EXPECT_EQ(lines, row.lines);
    }
}

TEST_F(EditTextTest, AlignsAndMeasuresLines)
{
    auto text = field(100, 30);
    text->setText("ab");
    EXPECT_DOUBLE_EQ(text->textWidth(), 12);
    EXPECT_DOUBLE_EQ(text->layout().lines[0].x, TextGutter);
    TextFormat right;
    right.align = swf::TextAlign::Right;
    text->setTextFormat(0, 2, right);
    EXPECT_DOUBLE_EQ(text->layout().lines[0].x, 100 - TextGutter - 12);
    TextFormat center;
    center.align = swf::TextAlign::Center;
    center.leftMargin = 10;
    text->setTextFormat(0, 2, center);
    EXPECT_DOUBLE_EQ(text->layout().lines[0].x, TextGutter + 10 + (100 - 4 - 10 - 12) / 2.0);
}

TEST_F(EditTextTest, ScrollsByLinesThatFitTheBox)
{
    // Lines of the estimate are 12 * (0.9 + 0.22) = 13.44 pixels tall; a
    // 34-pixel box shows two of them.
    auto text = field(100, 34);
    text->setText("1\r2\r3\r4\r5");
    EXPECT_EQ(text->maxScroll(), 4);
    EXPECT_EQ(text->bottomScroll(), 2);
    text->setScroll(3);
    EXPECT_EQ(text->bottomScroll(), 4);
    text->setScroll(99);
    EXPECT_EQ(text->scroll(), 4);
    text->setText("short");
    EXPECT_EQ(text->scroll(), 1);
    EXPECT_EQ(text->maxHScroll(), 0);
}

TEST_F(EditTextTest, ThePressedPointFindsTheCaretOnTheLinesShown)
{
    // Characters of the estimate are 6 pixels wide from the 2-pixel gutter;
    // lines are 13.45 pixels tall. Points are in twips.
    struct Row {
        const char* name;
        int scroll;
        double x;
        double y;
        std::size_t caret;
    };
    const Row rows[] = {
        {"left of the text", 1, 0, 100, 0},
        {"the left half of a character", 1, 4.9 * 20, 100, 0},
        {"its right half", 1, 5.1 * 20, 100, 1},
        {"past the line's end, before its break", 1, 90 * 20, 100, 3},
        {"the second line", 1, 8.1 * 20, 20 * 20, 5},
        {"below the last line", 1, 90 * 20, 900 * 20, 6},
        {"above the box", 1, 90 * 20, -100, 3},
        {"scrolled: the top line shown", 2, 0, 100, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto text = field(100, 20);
        EditTextObject::Options options = text->options();
        options.multiline = true;
        text->setOptions(options);
        text->setText("abc\rde");
        text->setScroll(row.scroll);
        EXPECT_EQ(text->caretIndexAt(row.x, row.y), row.caret);
    }
}

TEST_F(EditTextTest, TheCaretStandsBeforeItsCharacterOrAtTheEndOfItsLine)
{
    struct Row {
        const char* text;
        std::size_t caret;
        double x;
        double top;
    };
    // 6 pixels a character from the gutter; the second line's top is at
    // 2 + 13.45.
    const Row rows[] = {
        {"abc\rde", 0, 2, 2},       {"abc\rde", 1, 8, 2},     {"abc\rde", 3, 20, 2},
        {"abc\rde", 4, 2, 15.45}, {"abc\rde", 6, 14, 15.45}, {"ab\r", 3, 2, 15.45},
        {"", 0, 2, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.text) + " at " + std::to_string(row.caret));
        auto text = field(100, 50);
        EditTextObject::Options options = text->options();
        options.multiline = true;
        text->setOptions(options);
        text->setText(row.text);
        text->setSelection(row.caret, row.caret);
        const EditTextObject::CaretBar bar = text->caretBar();
        EXPECT_NEAR(bar.x, row.x, 1e-9);
        EXPECT_NEAR(bar.top, row.top, 1e-9);
        EXPECT_NEAR(bar.height, 13.45, 1e-9);
    }
}

TEST_F(EditTextTest, AutoSizeKeepsTheSideItIsNamedFor)
{
    struct Row {
        const char* name;
        EditTextObject::AutoSize mode;
        double left;
    };
    const Row rows[] = {
        {"left", EditTextObject::AutoSize::Left, 0},
        {"center", EditTextObject::AutoSize::Center, (100 - 16) / 2.0},
        {"right", EditTextObject::AutoSize::Right, 100 - 16},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto text = field(100, 50);
        EditTextObject::Options options = text->options();
        options.autoSize = row.mode;
        text->setOptions(options);
        text->setText("ab");
        EXPECT_DOUBLE_EQ(text->bounds().xMin.pixels(), row.left);
        EXPECT_DOUBLE_EQ(text->bounds().width().pixels(), 12 + 2 * TextGutter);
    }
}

// Laying out an auto-sized field measures each face and each character of
// it once, however long the text and however many runs it has: the work
// grows with the text's length only.
TEST_F(EditTextTest, LayoutMeasuresEachFaceAndCharacterOnce)
{
    class CountingMetrics : public DeviceFontMetrics {
    public:
        double advance(const DeviceFont& font, char16_t character) const override
        {
            ++lookups;
            return estimate().advance(font, character);
        }
        double ascent(const DeviceFont& font) const override
        {
            ++lookups;
            return estimate().ascent(font);
        }
        double descent(const DeviceFont& font) const override
        {
            ++lookups;
            return estimate().descent(font);
        }
        std::vector<std::string> families() const override { return {}; }
        mutable int lookups = 0;
    };
    CountingMetrics counting;
    DeviceFontMetrics::install(&counting);
    for (const bool wordWrap : {false, true}) {
        SCOPED_TRACE(wordWrap ? "wrapped" : "one line");
        auto text = field(100, 50);
        EditTextObject::Options options = text->options();
        options.autoSize = EditTextObject::AutoSize::Left;
        options.wordWrap = wordWrap;
        options.html = true;
        options.multiline = true;
        text->setOptions(options);
        // Every other word bold: thousands of runs in two faces.
        std::string html;
        for (int i = 0; i < 5000; ++i)
            html += i % 7 == 0 ? "<p>a</p>" : (i % 2 ? "<b>ab</b> " : "ab ");
        counting.lookups = 0;
        text->setHtmlText(html);
        EXPECT_GT(text->textHeight(), 1000);
        // Two layouts (the box moves once), two faces, three characters.
        EXPECT_LE(counting.lookups, 2 * 2 * (2 + 3));
    }
}

// A font embedded twice, as DefineFont2 (1024 units to the EM) and as
// DefineFont3 (20480), with measures that do not fall on whole twips at 12
// pixels: 'a' advances 11.72 twips, 'b' exactly 12 pixels, and the line is
// 187.5 + 46.875 twips tall.
class EmbeddedTextTest : public EditTextTest {
protected:
    EmbeddedTextTest()
    {
        for (const int version : {2, 3}) {
            const int scale = version == 3 ? 20 : 1;
            swf::Font font;
            font.id = static_cast<std::uint16_t>(version);
            font.version = static_cast<std::uint8_t>(version);
            font.name = "Grid" + std::to_string(version);
            font.codes = {u'a', u'b', u' '};
            font.glyphs.resize(font.codes.size());
            swf::FontLayout layout;
            layout.ascent = static_cast<std::int16_t>(800 * scale);
            layout.descent = static_cast<std::int16_t>(200 * scale);
            layout.advances = {static_cast<std::int16_t>(50 * scale), static_cast<std::int16_t>(1024 * scale),
                               static_cast<std::int16_t>(100 * scale)};
            layout.kerning = {{u'a', u'b', static_cast<std::int16_t>(-128 * scale)}};
            font.layout = layout;
            m_movie->characters.emplace(font.id, font);
        }
    }

    std::unique_ptr<EditTextObject> embeddedField(int fontVersion, int swfVersion, const TextFormat& extra)
    {
        m_movie->header.version = static_cast<std::uint8_t>(swfVersion);
        auto text = field(200, 100);
        EditTextObject::Options options = text->options();
        options.embedFonts = true;
        options.multiline = true;
        text->setOptions(options);
        TextFormat format;
        format.font = "Grid" + std::to_string(fontVersion);
        format.size = 12;
        format.apply(extra);
        text->setNewTextFormat(format);
        return text;
    }
};

TEST_F(EmbeddedTextTest, MeasuresOnAGridOfWholeTwips)
{
    struct Row {
        const char* name;
        const char* text;
        TextFormat format;
        double width;
        double height;
    };
    TextFormat spaced;
    spaced.letterSpacing = 0.1;
    TextFormat kerned;
    kerned.kerning = true;
    TextFormat led;
    led.leading = 3;
    // 'a' is 11 twips, 'b' 240, a space 23, the pair "ab" -30; a line is
    // 187 + 46 twips.
    const Row rows[] = {
        {"advances cut to twips, each on its own", "aaaaaaaaaa", {}, 5.5, 11.65},
        {"letter spacing in twips after every character", "aaaaaaaaaa", spaced, 6.5, 11.65},
        {"kerning only where the format kerns", "ab", {}, 12.55, 11.65},
        {"the font's kerning pair", "ab", kerned, 11.05, 11.65},
        {"trailing spaces count in a left-aligned line", "a  ", {}, 2.85, 11.65},
        {"one line keeps its leading", "a", led, 0.55, 14.65},
        {"the last of several lines leaves its leading out", "a\ra", led, 0.55, 26.3},
        {"a break of each kind", "a\r\nb\nc", {}, 12, 46.6},
    };
    for (const int version : {2, 3})
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (version == 3 ? " (DefineFont3)" : " (DefineFont2)"));
            auto text = embeddedField(version, 8, row.format);
            text->setText(row.text);
            EXPECT_NEAR(text->textWidth(), row.width, 1e-9);
            EXPECT_NEAR(text->textHeight(), row.height, 1e-9);
        }
}

TEST_F(EmbeddedTextTest, TrailingSpacesHangPastTheMarginOfAlignedLinesFromSwf8)
{
    struct Row {
        swf::TextAlign align;
        int swfVersion;
        double width;
        double x;
    };
    // "ab " is 11 + 240 + 23 twips; the box leaves 196 pixels.
    const Row rows[] = {
        {swf::TextAlign::Left, 7, 13.7, 2},     {swf::TextAlign::Left, 8, 13.7, 2},
        {swf::TextAlign::Right, 7, 13.7, 184.3}, {swf::TextAlign::Right, 8, 12.55, 185.45},
        {swf::TextAlign::Center, 7, 13.7, 93.15}, {swf::TextAlign::Center, 8, 12.55, 93.7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("align " + std::to_string(static_cast<int>(row.align)) + ", SWF " + std::to_string(row.swfVersion));
        TextFormat aligned;
        aligned.align = row.align;
        auto text = embeddedField(3, row.swfVersion, aligned);
        text->setText("ab ");
        EXPECT_NEAR(text->textWidth(), row.width, 1e-9);
        EXPECT_NEAR(text->layout().lines[0].x, row.x, 1e-9);
    }
}

TEST_F(EmbeddedTextTest, APlainFieldTakesBoldAndItalicFromItsFontAndAnHtmlFieldFromItsMarkup)
{
    swf::Font font = std::get<swf::Font>(m_movie->characters.at(3));
    font.id = 30;
    font.flags.bold = true;
    font.flags.italic = true;
    m_movie->characters.emplace(font.id, font);
    for (const bool html : {false, true}) {
        SCOPED_TRACE(html ? "html" : "plain");
        swf::EditText definition;
        definition.fontId = font.id;
        definition.fontHeight = swf::Twips{240};
        definition.html = html;
        definition.initialText = "a";
        EditTextObject text(m_context, &definition, swfwriter::pixelRect(100, 20), 1, Placement{}, nullptr);
        EXPECT_EQ(text.newTextFormat().bold, !html);
        EXPECT_EQ(text.newTextFormat().italic, !html);
        EXPECT_EQ(text.textFormat(0, 1).bold, !html);
    }
}

TEST_F(EditTextTest, AnHtmlFieldDefinedWithoutTextStartsLeftAlignedWithTheTagsOtherLayout)
{
    struct Row {
        const char* name;
        bool html;
        std::optional<std::string> text;
        swf::TextAlign align;
    };
    const Row rows[] = {
        {"html without text", true, std::nullopt, swf::TextAlign::Left},
        {"html with text", true, "a", swf::TextAlign::Center},
        {"plain without text", false, std::nullopt, swf::TextAlign::Center},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        swf::EditText definition;
        definition.html = row.html;
        definition.initialText = row.text;
        swf::EditTextLayout layout;
        layout.align = swf::TextAlign::Center;
        layout.indent = swf::Twips{200};
        definition.layout = layout;
        EditTextObject text(m_context, &definition, swfwriter::pixelRect(100, 20), 1, Placement{}, nullptr);
        EXPECT_EQ(text.newTextFormat().align, row.align);
        EXPECT_EQ(text.newTextFormat().indent, 10);
        text.setText("b");
        EXPECT_EQ(text.textFormat(0, 1).align, row.align);
    }
}

TEST_F(EmbeddedTextTest, TabsMoveToTheNextStopAndNoFurther)
{
    TextFormat stops;
    stops.tabStops = std::vector<double>{10, 15, 30};
    auto text = embeddedField(3, 8, stops);
    // To 10; past 15, where the pen already is, to 30; the last tab finds no
    // stop and moves nothing.
    text->setText("a\tb\ta\ta");
    const TextLayout& layout = text->layout();
    EXPECT_DOUBLE_EQ(layout.characters[2].x, TextGutter + 10);
    EXPECT_DOUBLE_EQ(layout.characters[4].x, TextGutter + 30);
    EXPECT_DOUBLE_EQ(layout.characters[6].x, TextGutter + 30.55);
    EXPECT_NEAR(text->textWidth(), 31.1, 1e-9);
}

TEST_F(EmbeddedTextTest, WithoutStopsATabIsSixSpacesWideWhereverItStands)
{
    struct Row {
        const char* name;
        const char* text;
        double size;
        std::optional<std::vector<double>> stops;
        double width;
    };
    // At 12 pixels 'a' is 11 twips and a space 23; at 24, 23 and 46.
    const Row rows[] = {
        {"one tab", "a\ta", 12, std::nullopt, (11 + 6 * 23 + 11) / 20.0},
        {"no grid: every tab as wide", "aa\ta\ta", 12, std::nullopt, (44 + 2 * 6 * 23) / 20.0},
        {"an empty list of stops is none", "a\ta", 12, std::vector<double>{}, (11 + 6 * 23 + 11) / 20.0},
        {"with the face's size", "a\ta", 24, std::nullopt, (23 + 6 * 46 + 23) / 20.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TextFormat format;
        format.size = row.size;
        format.tabStops = row.stops;
        auto text = embeddedField(3, 8, format);
        text->setText(row.text);
        EXPECT_NEAR(text->textWidth(), row.width, 1e-9);
    }
}

TEST_F(EmbeddedTextTest, ABulletedParagraphStandsThirtySixPixelsInOnEveryLine)
{
    // Words of five 'b's (60 pixels, a space 1.15) wrap where the line's
    // room ends: 196 pixels less the bullet's 36 and the margins. Every line
    // of the paragraph starts after them; its measure leaves them out.
    struct Row {
        const char* name;
        TextFormat format;
        double x;
        std::size_t lines;
        double width;
    };
    TextFormat bullet;
    bullet.bullet = true;
    TextFormat margins = bullet;
    margins.leftMargin = 40;
    margins.blockIndent = 30;
    const Row rows[] = {
        {"no bullet: three words a line", {}, TextGutter, 2, 183.45},
        {"a bullet: two", bullet, TextGutter + 36, 2, 122.3},
        {"after the margin and block indent: one", margins, TextGutter + 106, 4, 61.15},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto text = embeddedField(3, 8, row.format);
        EditTextObject::Options options = text->options();
        options.wordWrap = true;
        text->setOptions(options);
        text->setText("bbbbb bbbbb bbbbb bbbbb");
        const TextLayout& layout = text->layout();
        ASSERT_EQ(layout.lines.size(), row.lines);
        for (const TextLine& line : layout.lines) {
            EXPECT_DOUBLE_EQ(line.x, row.x);
            EXPECT_EQ(line.bulletFace.has_value(), row.format.bullet && &line == &layout.lines.front());
        }
        EXPECT_NEAR(text->textWidth(), row.width, 1e-9);
    }
}

TEST_F(EmbeddedTextTest, ABulletStandsInTheFieldsFaceForNewTextAndAFinalBreakAddsNoHeight)
{
    // At 12 pixels a line is 187 + 46 twips; at 6, 93 + 23.
    struct Row {
        const char* name;
        const char* html;
        double height;
        std::vector<bool> bulleted; // per line
    };
    const Row rows[] = {
        {"a paragraph's final break opens no measured line", "<p>a</p>", 11.65, {false, false}},
        {"small text in a list item stands as tall as the field's face", "<li><font size=\"6\">a</font></li>", 11.65,
         {true, false}},
        {"small text in a paragraph does not", "<p><font size=\"6\">a</font></p>", 5.8, {false, false}},
        {"a break inside a list item starts another", "<li>a<br>a</li>", 23.3, {true, true, false}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto text = embeddedField(3, 8, {});
        EditTextObject::Options options = text->options();
        options.html = true;
        text->setOptions(options);
        text->setHtmlText(row.html);
        EXPECT_NEAR(text->textHeight(), row.height, 1e-9);
        const TextLayout& layout = text->layout();
        ASSERT_EQ(layout.lines.size(), row.bulleted.size());
        for (std::size_t i = 0; i < layout.lines.size(); ++i) {
            EXPECT_EQ(layout.lines[i].bulletFace.has_value(), row.bulleted[i]) << "line " << i;
            if (layout.lines[i].bulletFace)
                EXPECT_EQ(layout.faces[*layout.lines[i].bulletFace].size(), 12);
        }
    }
}

TEST_F(EditTextTest, RestrictAllowsAndRefusesByRangesAndCarets)
{
    struct Row {
        const char* restrict;
        const char* allowed;
        const char* refused;
    };
    const Row rows[] = {
        {"", "aZ9-", ""},
        {"a-z", "amz", "AZ09-"},
        {"A-Z0-9", "AQ05", "aq-"},
        {"^0-9", "aZ-", "059"},
        {"a-z^m", "alnz", "mA"},
        {"\\-\\^", "-^", "a\\"},
        {"^", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.restrict);
        auto text = field(100, 20);
        EditTextObject::Options options = text->options();
        options.restrict = utf16FromUtf8(row.restrict);
        text->setOptions(options);
        for (char16_t c : utf16FromUtf8(row.allowed))
            EXPECT_TRUE(text->allowedToType(c)) << char(c);
        for (char16_t c : utf16FromUtf8(row.refused))
            EXPECT_FALSE(text->allowedToType(c)) << char(c);
    }
}

TEST_F(EditTextTest, TypingEditsTheSelectionWithinTheLimits)
{
    using Key = EditTextObject::EditKey;
    auto text = field(100, 20);
    EditTextObject::Options options = text->options();
    options.editable = true;
    options.maxChars = 5;
    text->setOptions(options);
    text->setText("abc");
    text->setSelection(3, 3);
    EXPECT_TRUE(text->typeText(u"defg"));
    EXPECT_EQ(text->text(), "abcde"); // maxChars stops the rest
    EXPECT_FALSE(text->typeText(u"x"));
    EXPECT_FALSE(text->editKey(Key::Enter)); // single line
    text->editKey(Key::Home);
    text->editKey(Key::Right, true);
    text->editKey(Key::Right, true);
    EXPECT_EQ(text->selectionBegin(), 0u);
    EXPECT_EQ(text->selectionEnd(), 2u);
    EXPECT_TRUE(text->typeText(u"Z"));
    EXPECT_EQ(text->text(), "Zcde");
    EXPECT_TRUE(text->editKey(Key::Backspace));
    EXPECT_EQ(text->text(), "cde");
    EXPECT_FALSE(text->editKey(Key::Backspace)); // at the start
    text->editKey(Key::End);
    EXPECT_FALSE(text->editKey(Key::Delete)); // at the end
    EXPECT_EQ(text->caret(), 3u);
    options.multiline = true;
    text->setOptions(options);
    EXPECT_TRUE(text->editKey(Key::Enter));
    EXPECT_EQ(text->text(), "cde\r");
    // However long a script's string, a field keeps a bounded part of it.
    text->setText(std::string(EditTextObject::MaximumLength + 10, 'a'));
    EXPECT_EQ(text->length(), EditTextObject::MaximumLength);
    // A field that is not an input field takes no typing.
    options.editable = false;
    text->setOptions(options);
    EXPECT_FALSE(text->editKey(Key::Backspace));
}

} // namespace
} // namespace vdn::core
