#include "engine/core/EditTextObject.h"

#include "engine/core/HtmlText.h"
#include "engine/core/MovieContext.h"

#include <algorithm>
#include <cmath>
#include <variant>

namespace vdn::core {

namespace {

// The field's format from its DefineEditText: the font, height, colour and
// the paragraph layout, over the defaults of a new field.
TextFormat formatOfDefinition(const swf::MovieDefinition& movie, const swf::EditText& definition)
{
    TextFormat format = TextFormat::fieldDefault();
    if (definition.fontId)
        if (const swf::Character* character = movie.character(*definition.fontId)) {
            // A plain field's text is as bold and italic as the font the
            // field names; in an HTML field only the markup says so.
            if (const auto* font = std::get_if<swf::Font>(character)) {
                format.font = fontName(*font);
                if (!definition.html) {
                    format.bold = font->flags.bold;
                    format.italic = font->flags.italic;
                }
            } else if (const auto* cff = std::get_if<swf::CffFont>(character)) {
                format.font = cff->name;
            }
        }
    if (definition.fontClass)
        format.font = *definition.fontClass;
    if (definition.fontHeight)
        format.size = definition.fontHeight->pixels();
    if (definition.color)
        format.color = (std::uint32_t{definition.color->red} << 16) | (std::uint32_t{definition.color->green} << 8)
                       | definition.color->blue;
    if (definition.layout) {
        format.align = definition.layout->align;
        format.leftMargin = definition.layout->leftMargin.pixels();
        format.rightMargin = definition.layout->rightMargin.pixels();
        format.indent = definition.layout->indent.pixels();
        format.leading = definition.layout->leading.pixels();
    }
    return format;
}

// A field keeps its breaks as '\r'. Each '\n' is a break of its own, so
// "\r\n" breaks twice and leaves an empty line, as in Flash Player.
std::u16string withFieldBreaks(std::u16string text)
{
    std::replace(text.begin(), text.end(), u'\n', u'\r');
    return text;
}

std::int32_t twipsOf(double pixels)
{
    return static_cast<std::int32_t>(std::clamp(std::round(pixels * swf::Twips::perPixel), -2147483647.0, 2147483647.0));
}

} // namespace

EditTextObject::EditTextObject(MovieContext& context, const swf::EditText* definition, swf::Rect bounds,
                               std::int32_t depth, Placement placement, MovieClip* parent, Origin origin)
    : DisplayObject(Kind::EditText, depth, std::move(placement), parent, origin)
    , m_context(context)
    , m_definition(definition)
    , m_bounds(bounds)
    , m_newFormat(TextFormat::fieldDefault())
{
    if (!definition)
        return;
    m_bounds = definition->bounds;
    m_newFormat = formatOfDefinition(context.definition(), *definition);
    m_options.html = definition->html;
    m_options.multiline = definition->multiline;
    m_options.wordWrap = definition->wordWrap;
    m_options.password = definition->password;
    m_options.selectable = !definition->noSelect;
    m_options.editable = !definition->readOnly;
    m_options.border = definition->border;
    m_options.background = definition->border;
    m_options.embedFonts = definition->useOutlines;
    m_options.variable = definition->variableName;
    m_options.autoSize = definition->autoSize ? AutoSize::Left : AutoSize::None;
    if (definition->maxLength)
        m_options.maxChars = *definition->maxLength;
    if (definition->initialText) {
        if (definition->html)
            setHtmlText(*definition->initialText);
        else
            setText(*definition->initialText);
    } else if (definition->html) {
        // An HTML field defined without text starts as an empty HTML
        // paragraph, of HTML's default alignment, left, whatever the tag's
        // layout says; what it is given next takes that alignment. Its
        // margins, indent and leading stay the tag's.
        m_newFormat.align = swf::TextAlign::Left;
    }
}

void EditTextObject::changed()
{
    if (m_text.length() > MaximumLength)
        m_text.replace(MaximumLength, m_text.length(), u"", m_newFormat);
    m_layout.reset();
    applyAutoSize();
    clampSelection();
    // Only a field scrolled away from its start needs laying out now.
    if (m_scroll > 1)
        m_scroll = std::clamp(m_scroll, 1, maxScroll());
    if (m_hscroll > 0)
        m_hscroll = std::clamp(m_hscroll, 0.0, maxHScroll());
    markContentChanged();
    m_context.markChanged();
}

void EditTextObject::applyAutoSize()
{
    if (m_options.autoSize == AutoSize::None)
        return;
    const TextLayout& laid = layout();
    const std::int32_t height = twipsOf(laid.textHeight + 2 * TextGutter);
    m_bounds.yMax.value = m_bounds.yMin.value + height;
    if (m_options.wordWrap)
        return;
    const std::int32_t width = twipsOf(laid.textWidth + 2 * TextGutter);
    const std::int32_t old = m_bounds.xMax.value - m_bounds.xMin.value;
    switch (m_options.autoSize) {
    case AutoSize::Left:
        m_bounds.xMax.value = m_bounds.xMin.value + width;
        break;
    case AutoSize::Center:
        m_bounds.xMin.value += (old - width) / 2;
        m_bounds.xMax.value = m_bounds.xMin.value + width;
        break;
    case AutoSize::Right:
        m_bounds.xMin.value = m_bounds.xMax.value - width;
        break;
    case AutoSize::None:
        break;
    }
    // The box moved: the lines are laid out again for its width.
    m_layout.reset();
}

void EditTextObject::clampSelection()
{
    m_anchor = std::min(m_anchor, m_text.length());
    m_caret = std::min(m_caret, m_text.length());
}

void EditTextObject::setWidth(double pixels)
{
    if (!std::isfinite(pixels) || pixels < 0)
        return;
    m_bounds.xMax.value = m_bounds.xMin.value + twipsOf(pixels);
    changed();
}

void EditTextObject::setHeight(double pixels)
{
    if (!std::isfinite(pixels) || pixels < 0)
        return;
    m_bounds.yMax.value = m_bounds.yMin.value + twipsOf(pixels);
    changed();
}

void EditTextObject::setOptions(const Options& options)
{
    m_options = options;
    changed();
}

std::string EditTextObject::text() const
{
    return utf8FromUtf16(m_text.text());
}

void EditTextObject::setText(std::string_view text)
{
    m_styledSource.reset();
    StyledText fresh;
    fresh.replace(0, 0, withFieldBreaks(utf16FromUtf8(text)), m_newFormat);
    m_text = std::move(fresh);
    changed();
}

std::string EditTextObject::htmlText() const
{
    if (m_styledSource)
        return *m_styledSource;
    if (!m_options.html)
        return text();
    return htmlOfText();
}

std::string EditTextObject::htmlOfText() const
{
    return writeHtml(m_text, m_newFormat);
}

void EditTextObject::setHtmlText(std::string_view html)
{
    if (!m_options.html) {
        setText(html);
        return;
    }
    m_styledSource.reset();
    m_text = parseHtml(html, m_newFormat,
                       {m_options.condenseWhite, m_options.multiline, m_context.definition().header.version});
    changed();
}

void EditTextObject::setStyledHtml(std::string_view html, const StyleRules& styles)
{
    m_styledSource = std::string(html);
    m_text = parseHtml(html, m_newFormat,
                       {m_options.condenseWhite, m_options.multiline, m_context.definition().header.version, &styles});
    changed();
}

void EditTextObject::replaceText(std::size_t begin, std::size_t end, std::string_view text)
{
    const TextFormat format = m_text.formatAt(begin, m_newFormat);
    m_styledSource.reset();
    m_text.replace(begin, end, withFieldBreaks(utf16FromUtf8(text)), format);
    changed();
}

void EditTextObject::replaceSelection(std::string_view text)
{
    const std::size_t begin = selectionBegin();
    const std::u16string inserted = withFieldBreaks(utf16FromUtf8(text));
    m_styledSource.reset();
    m_text.replace(begin, selectionEnd(), inserted, m_newFormat);
    m_anchor = m_caret = begin + inserted.size();
    changed();
}

TextFormat EditTextObject::textFormat(std::size_t begin, std::size_t end) const
{
    if (m_text.length() == 0)
        return m_newFormat;
    end = std::min(end, m_text.length());
    begin = std::min(begin, end);
    if (begin == end)
        return m_text.formatAt(begin, m_newFormat);
    return m_text.commonFormat(begin, end);
}

void EditTextObject::setTextFormat(std::size_t begin, std::size_t end, const TextFormat& format)
{
    m_text.applyFormat(begin, end, format);
    changed();
}

void EditTextObject::setNewTextFormat(const TextFormat& format)
{
    const TextFormat before = m_newFormat;
    m_newFormat.apply(format);
    // Bullets are set in the format for new text.
    if (m_newFormat != before)
        changed();
}

const TextLayout& EditTextObject::layout() const
{
    if (!m_layout) {
        TextLayoutSettings settings;
        settings.width = m_bounds.width().pixels();
        settings.wordWrap = m_options.wordWrap;
        settings.embedFonts = m_options.embedFonts;
        settings.password = m_options.password;
        settings.swfVersion = m_context.definition().header.version;
        settings.bulletFormat = m_newFormat;
        if (m_definition)
            settings.fontId = m_definition->fontId;
        m_layout = layoutText(m_context.definition(), m_text, settings);
    }
    return *m_layout;
}

void EditTextObject::setScroll(int line)
{
    m_scroll = std::clamp(line, 1, maxScroll());
    markContentChanged();
    m_context.markChanged();
}

int EditTextObject::maxScroll() const
{
    const TextLayout& laid = layout();
    const double visible = m_bounds.height().pixels() - 2 * TextGutter;
    // The first line from which the rest of the text fits in the box.
    const auto lines = static_cast<int>(laid.lines.size());
    int first = lines;
    while (first > 1) {
        const TextLine& top = laid.lines[static_cast<std::size_t>(first - 2)];
        const TextLine& last = laid.lines.back();
        if (last.top + last.ascent + last.descent - top.top > visible)
            break;
        --first;
    }
    return std::max(1, first);
}

int EditTextObject::bottomScroll() const
{
    const TextLayout& laid = layout();
    const double visible = m_bounds.height().pixels() - 2 * TextGutter;
    const auto start = static_cast<std::size_t>(m_scroll - 1);
    if (start >= laid.lines.size())
        return m_scroll;
    const double top = laid.lines[start].top;
    std::size_t last = start;
    for (std::size_t i = start; i < laid.lines.size(); ++i)
        if (laid.lines[i].top + laid.lines[i].ascent + laid.lines[i].descent - top <= visible)
            last = i;
    return static_cast<int>(last) + 1;
}

void EditTextObject::setHScroll(double pixels)
{
    if (std::isnan(pixels))
        return;
    m_hscroll = std::clamp(pixels, 0.0, maxHScroll());
    markContentChanged();
    m_context.markChanged();
}

double EditTextObject::maxHScroll() const
{
    if (m_options.wordWrap)
        return 0;
    // The text's width past what the box shows inside its gutters.
    return std::max(0.0, std::ceil(layout().textWidth - (m_bounds.width().pixels() - 2 * TextGutter)));
}

void EditTextObject::setSelection(std::size_t begin, std::size_t end)
{
    m_anchor = std::min(begin, m_text.length());
    m_caret = std::min(end, m_text.length());
    markContentChanged();
    m_context.markChanged();
}

EditTextObject::CaretBar EditTextObject::caretBar() const
{
    const TextLayout& laid = layout();
    const std::u16string& all = m_text.text();
    const std::size_t at = std::min(m_caret, all.size());
    const TextLine* line = &laid.lines.back();
    double x = line->x + line->width;
    if (at < all.size()) {
        line = &laid.lines[laid.characters[at].line];
        x = laid.characters[at].x;
    } else if (at > 0 && all[at - 1] != u'\r') {
        x = laid.characters[at - 1].x + laid.characters[at - 1].advance;
    }
    return {x, line->top, line->ascent + line->descent};
}

// The line is the one the point is on, counting from the first line
// shown, the first or the last line past them; within the line the caret
// goes before the first character whose left half or right of it the
// point is, or at the line's end before its break.
std::optional<EditTextObject::PointInText> EditTextObject::pointInText(double x, double y) const
{
    const TextLayout& laid = layout();
    if (laid.lines.empty())
        return std::nullopt;
    const auto first = std::min(static_cast<std::size_t>(std::max(m_scroll, 1) - 1), laid.lines.size() - 1);
    const double px = (x - m_bounds.xMin.value) / swf::Twips::perPixel + m_hscroll;
    const double py = (y - m_bounds.yMin.value) / swf::Twips::perPixel + laid.lines[first].top - TextGutter;
    std::size_t index = first;
    while (index + 1 < laid.lines.size() && laid.lines[index + 1].top <= py)
        ++index;
    const TextLine& line = laid.lines[index];
    std::size_t end = line.end;
    if (end > line.begin && m_text.text()[end - 1] == u'\r')
        --end;
    return PointInText{line.begin, end, px};
}

std::size_t EditTextObject::caretIndexAt(double x, double y) const
{
    const std::optional<PointInText> at = pointInText(x, y);
    if (!at)
        return 0;
    const auto& characters = layout().characters;
    for (std::size_t i = at->begin; i < at->end; ++i)
        if (at->x < characters[i].x + characters[i].advance / 2)
            return i;
    return at->end;
}

std::optional<std::size_t> EditTextObject::characterIndexAt(double x, double y) const
{
    const std::optional<PointInText> at = pointInText(x, y);
    if (!at)
        return std::nullopt;
    const auto& characters = layout().characters;
    for (std::size_t i = at->begin; i < at->end; ++i)
        if (at->x >= characters[i].x && at->x < characters[i].x + characters[i].advance)
            return i;
    return std::nullopt;
}

bool EditTextObject::hasLinks() const
{
    return std::any_of(m_text.runs().begin(), m_text.runs().end(),
                       [](const StyledText::Run& run) { return run.format.url && !run.format.url->empty(); });
}

void EditTextObject::setFocused(bool focused)
{
    if (m_focused == focused)
        return;
    m_focused = focused;
    markContentChanged();
    m_context.markChanged();
}

bool EditTextObject::allowedToType(char16_t character) const
{
    if (!m_options.restrict)
        return true;
    const std::u16string& rule = *m_options.restrict;
    if (rule.empty())
        return true;
    // Ranges and single characters; each '^' flips between allowing and
    // refusing what follows, and the last rule that names a character wins.
    bool allowing = true;
    bool allowed = rule[0] == u'^';
    for (std::size_t i = 0; i < rule.size(); ++i) {
        char16_t c = rule[i];
        if (c == u'^') {
            allowing = !allowing;
            continue;
        }
        if (c == u'\\' && i + 1 < rule.size())
            c = rule[++i];
        char16_t last = c;
        if (i + 2 < rule.size() && rule[i + 1] == u'-') {
            last = rule[i + 2];
            if (last == u'\\' && i + 3 < rule.size())
                last = rule[++i + 2];
            i += 2;
        }
        if (character >= c && character <= last)
            allowed = allowing;
    }
    return allowed;
}

bool EditTextObject::typeText(std::u16string_view typed)
{
    std::u16string accepted;
    for (char16_t c : typed) {
        if (c == u'\r' || c == u'\n') {
            if (!m_options.multiline)
                continue;
            c = u'\r';
        } else if (c < 0x20 || !allowedToType(c)) {
            continue;
        }
        accepted.push_back(c);
    }
    const std::size_t begin = selectionBegin();
    const std::size_t removed = selectionEnd() - begin;
    if (m_options.maxChars > 0) {
        const std::size_t room = m_text.length() - removed < m_options.maxChars
                                     ? m_options.maxChars - (m_text.length() - removed)
                                     : 0;
        accepted.resize(std::min(accepted.size(), room));
    }
    if (accepted.empty() && removed == 0)
        return false;
    const TextFormat format = m_text.length() == 0 ? m_newFormat : m_text.formatAt(begin > 0 ? begin - 1 : 0, m_newFormat);
    m_text.replace(begin, selectionEnd(), accepted, format);
    m_anchor = m_caret = begin + accepted.size();
    changed();
    return true;
}

bool EditTextObject::editKey(EditKey key, bool extendSelection)
{
    const std::size_t length = m_text.length();
    const auto moveTo = [&](std::size_t position) {
        m_caret = std::min(position, length);
        if (!extendSelection)
            m_anchor = m_caret;
        markContentChanged();
        m_context.markChanged();
        return false;
    };
    const auto lineOf = [&](std::size_t position) -> std::size_t {
        const TextLayout& laid = layout();
        for (std::size_t i = 0; i < laid.lines.size(); ++i)
            if (position < laid.lines[i].end || i + 1 == laid.lines.size())
                return i;
        return 0;
    };
    switch (key) {
    case EditKey::Backspace:
    case EditKey::Delete:
        if (!m_options.editable)
            return false;
        if (m_anchor == m_caret) {
            if (key == EditKey::Backspace && m_caret == 0)
                return false;
            if (key == EditKey::Delete && m_caret >= length)
                return false;
            m_anchor = key == EditKey::Backspace ? m_caret - 1 : m_caret + 1;
        }
        return typeText(u"");
    case EditKey::Enter:
        return m_options.editable && m_options.multiline && typeText(u"\r");
    case EditKey::Left:
        if (!extendSelection && m_anchor != m_caret)
            return moveTo(selectionBegin());
        return moveTo(m_caret > 0 ? m_caret - 1 : 0);
    case EditKey::Right:
        if (!extendSelection && m_anchor != m_caret)
            return moveTo(selectionEnd());
        return moveTo(m_caret + 1);
    case EditKey::Home:
        return moveTo(layout().lines[lineOf(m_caret)].begin);
    case EditKey::End: {
        const TextLine& line = layout().lines[lineOf(m_caret)];
        const bool breakAtEnd = line.end > line.begin && m_text.text()[line.end - 1] == u'\r';
        return moveTo(breakAtEnd ? line.end - 1 : line.end);
    }
    case EditKey::Up:
    case EditKey::Down: {
        const TextLayout& laid = layout();
        const std::size_t line = lineOf(m_caret);
        if ((key == EditKey::Up && line == 0) || (key == EditKey::Down && line + 1 >= laid.lines.size()))
            return moveTo(key == EditKey::Up ? 0 : length);
        const std::size_t column = m_caret - laid.lines[line].begin;
        const TextLine& next = laid.lines[key == EditKey::Up ? line - 1 : line + 1];
        const std::size_t width = next.end - next.begin;
        return moveTo(next.begin + std::min(column, width > 0 && m_text.text()[next.end - 1] == u'\r' ? width - 1 : width));
    }
    }
    return false;
}

} // namespace vdn::core
