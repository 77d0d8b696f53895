#pragma once

#include "engine/core/DisplayObject.h"
#include "engine/core/StyleRules.h"
#include "engine/core/StyledText.h"
#include "engine/core/TextLayout.h"
#include "engine/swf/Rect.h"
#include "engine/swf/Text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vdn::core {

class MovieContext;

// A text field: a placed DefineEditText, or one a script made
// (createTextField). It keeps its text with the format of every character,
// its options, the scroll position, the selection, and lays its text out
// on demand. Every change to what it shows tells the movie to paint again.
class EditTextObject : public DisplayObject {
public:
    enum class AutoSize { None, Left, Center, Right };
    // What a key does to the text of a focused input field.
    enum class EditKey { Backspace, Delete, Left, Right, Up, Down, Home, End, Enter };

    struct Options {
        bool html = false;
        bool multiline = false;
        bool wordWrap = false;
        bool password = false;
        bool selectable = true;
        bool editable = false; // type "input"
        bool border = false;
        bool background = false;
        bool embedFonts = false;
        bool condenseWhite = false;
        bool mouseWheelEnabled = true;
        std::uint32_t borderColor = 0x000000;
        std::uint32_t backgroundColor = 0xFFFFFF;
        std::uint32_t maxChars = 0; // 0: no limit
        // The characters typing may enter, in the restrict syntax
        // ("A-Z", "^0-9", "\\-"); none: any.
        std::optional<std::u16string> restrict;
        std::string variable;
        AutoSize autoSize = AutoSize::None;
    };

    // The most text a field keeps, in UTF-16 units: what passes is cut off.
    // A script can build strings of any length, and each character laid out
    // takes memory; no field shows a fraction of this.
    static constexpr std::size_t MaximumLength = 1 << 20;

    // definition: null for a field a script makes, which is empty, `bounds`
    // big, in the default format.
    EditTextObject(MovieContext& context, const swf::EditText* definition, swf::Rect bounds, std::int32_t depth,
                   Placement placement, MovieClip* parent, Origin origin = Origin::Timeline);

    [[nodiscard]] MovieContext& context() const { return m_context; }
    [[nodiscard]] const swf::EditText* definition() const { return m_definition; }
    [[nodiscard]] const swf::Rect& bounds() const { return m_bounds; }
    // Pixels; a negative or non-finite size leaves it as it is.
    void setWidth(double pixels);
    void setHeight(double pixels);

    [[nodiscard]] const Options& options() const { return m_options; }
    void setOptions(const Options& options);

    [[nodiscard]] const StyledText& styledText() const { return m_text; }
    [[nodiscard]] std::size_t length() const { return m_text.length(); }
    [[nodiscard]] std::string text() const;
    // Sets the text in the new-text format; "\n" and "\r\n" become "\r".
    void setText(std::string_view text);
    [[nodiscard]] std::string htmlText() const;
    // Without the html option the markup is the text, as in Flash Player.
    void setHtmlText(std::string_view html);
    // A field with a style sheet reads whatever a script gives it (as text
    // or as htmlText) as HTML in those styles, html option or not, and
    // htmlText gives back that markup as it was written, not markup of its
    // own. The markup is kept until the text is set otherwise or the style
    // sheet goes (forgetStyledSource); a sheet given again reads it anew.
    void setStyledHtml(std::string_view html, const StyleRules& styles);
    [[nodiscard]] const std::optional<std::string>& styledSource() const { return m_styledSource; }
    void forgetStyledSource() { m_styledSource.reset(); }
    // htmlText of a field with a style sheet but no markup read through it.
    [[nodiscard]] std::string htmlOfText() const;
    // Replaces [begin, end) in the format of the character at begin.
    void replaceText(std::size_t begin, std::size_t end, std::string_view text);
    void replaceSelection(std::string_view text);

    [[nodiscard]] TextFormat textFormat(std::size_t begin, std::size_t end) const;
    void setTextFormat(std::size_t begin, std::size_t end, const TextFormat& format);
    [[nodiscard]] const TextFormat& newTextFormat() const { return m_newFormat; }
    void setNewTextFormat(const TextFormat& format);

    // --- Layout and metrics, pixels. ---
    [[nodiscard]] const TextLayout& layout() const;
    [[nodiscard]] double textWidth() const { return layout().textWidth; }
    [[nodiscard]] double textHeight() const { return layout().textHeight; }
    // Lines count from 1, as scroll and maxscroll do.
    [[nodiscard]] int scroll() const { return m_scroll; }
    void setScroll(int line);
    [[nodiscard]] int maxScroll() const;
    [[nodiscard]] int bottomScroll() const;
    [[nodiscard]] double hscroll() const { return m_hscroll; }
    void setHScroll(double pixels);
    [[nodiscard]] double maxHScroll() const;

    // --- Selection and typing. ---
    [[nodiscard]] std::size_t selectionBegin() const { return std::min(m_anchor, m_caret); }
    [[nodiscard]] std::size_t selectionEnd() const { return std::max(m_anchor, m_caret); }
    [[nodiscard]] std::size_t caret() const { return m_caret; }
    void setSelection(std::size_t begin, std::size_t end);
    // Where the caret stands, in the field's pixels before scrolling: at
    // the left of the character after it, or at the end of the line it
    // ends; as tall as that line without its leading.
    struct CaretBar {
        double x = 0;
        double top = 0;
        double height = 0;
    };
    [[nodiscard]] CaretBar caretBar() const;
    // Where a press at (x, y), in the field's own twips, puts the caret.
    [[nodiscard]] std::size_t caretIndexAt(double x, double y) const;
    // The character drawn under (x, y), on the line the caret would go to;
    // none between or past the characters.
    [[nodiscard]] std::optional<std::size_t> characterIndexAt(double x, double y) const;
    // Whether some of its text links somewhere (an HTML <a href>).
    [[nodiscard]] bool hasLinks() const;
    // Whether the field has the keyboard focus: it then shows its selection.
    [[nodiscard]] bool focused() const { return m_focused; }
    void setFocused(bool focused);
    // Whether the field takes typing: an input field.
    [[nodiscard]] bool acceptsInput() const { return m_options.editable; }
    // Typed characters in place of the selection, within maxChars and
    // restrict; returns whether the text changed.
    bool typeText(std::u16string_view typed);
    // extendSelection: Shift is held. Returns whether the text changed.
    bool editKey(EditKey key, bool extendSelection = false);
    // Whether restrict lets this character be typed.
    [[nodiscard]] bool allowedToType(char16_t character) const;

private:
    void changed();
    void applyAutoSize();
    void clampSelection();
    // The line a point in the field's twips is on, as the caret finds it:
    // its characters, without its break, and the point's x in the line's
    // pixels.
    struct PointInText {
        std::size_t begin;
        std::size_t end;
        double x;
    };
    [[nodiscard]] std::optional<PointInText> pointInText(double x, double y) const;

    MovieContext& m_context;
    const swf::EditText* m_definition;
    swf::Rect m_bounds;
    Options m_options;
    StyledText m_text;
    std::optional<std::string> m_styledSource; // the markup read through a style sheet
    TextFormat m_newFormat;
    int m_scroll = 1;
    double m_hscroll = 0;
    std::size_t m_anchor = 0;
    std::size_t m_caret = 0;
    bool m_focused = false;
    mutable std::optional<TextLayout> m_layout;
};

} // namespace vdn::core
