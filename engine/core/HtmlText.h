#pragma once

#include "engine/core/StyleRules.h"
#include "engine/core/StyledText.h"

#include <string>
#include <string_view>

namespace vdn::core {

// How a field reads HTML. condenseWhite: runs of white space become one
// space and line breaks in the source none. multiline: without it
// paragraphs and <br> make no line breaks, as a single-line field shows
// them. swfVersion: of the movie the field is in (white space between tags
// reads differently before SWF 8). styles: of the field's style sheet, if
// it has one.
struct HtmlReading {
    bool condenseWhite = false;
    bool multiline = true;
    int swfVersion = 8;
    const StyleRules* styles = nullptr;
};

// The subset of HTML a text field reads: <p align>, <br>, <b>, <i>, <u>,
// <font face size color letterspacing kerning (from SWF 8)>, <a href target>,
// <textformat leftmargin rightmargin indent blockindent leading tabstops>,
// <li>, <span class> (for a style sheet), and the entities &amp; &lt; &gt; &quot; &apos; &nbsp; &#n; &#xn;.
// Other tags are passed over; a tag never closed runs to the end. The text
// is in `base` where no tag says otherwise.
[[nodiscard]] StyledText parseHtml(std::string_view html, const TextFormat& base, const HtmlReading& reading);

// The text as htmlText reads it back (nothing for no text): every paragraph in <P> (or <LI>),
// inside <TEXTFORMAT> when its margins, indents or leading are set, its
// first run's font in full, and later runs' fonts by what differs.
[[nodiscard]] std::string writeHtml(const StyledText& text, const TextFormat& emptyFormat);

} // namespace vdn::core
