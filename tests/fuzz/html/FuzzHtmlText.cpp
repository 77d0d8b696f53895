// libFuzzer entry: any htmlText a movie sets must parse, lay out and be
// written back without a crash, a hang or an index outside the text.

#include "engine/core/HtmlText.h"
#include "engine/core/TextLayout.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view html(reinterpret_cast<const char*>(data), size);
    static const vdn::swf::MovieDefinition movie;
    const vdn::core::TextFormat base = vdn::core::TextFormat::fieldDefault();
    for (const bool multiline : {false, true}) {
        const vdn::core::StyledText text = vdn::core::parseHtml(html, base, {!multiline, multiline, multiline ? 8 : 7});
        std::size_t covered = 0;
        for (const auto& run : text.runs())
            covered += run.length;
        if (covered != text.length())
            __builtin_trap();
        (void)vdn::core::writeHtml(text, base);
        vdn::core::TextLayoutSettings settings;
        settings.width = 40;
        settings.wordWrap = multiline;
        const vdn::core::TextLayout layout = vdn::core::layoutText(movie, text, settings);
        if (layout.lines.empty() || layout.characters.size() != text.length())
            __builtin_trap();
        for (const auto& line : layout.lines)
            if (line.begin > line.end || line.end > text.length())
                __builtin_trap();
    }
    return 0;
}
