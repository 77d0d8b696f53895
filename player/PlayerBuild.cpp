/*
 * Holds the two fixed sets of values that make one player source into a regular window or a tool
 * window; Form1 is given one of them and reads its captions, sizes and movie allowances from it.
 */
#include "player/PlayerBuild.h"

namespace vdn {

const PlayerBuild& windowedPlayerBuild()
{
    // Built on the first call and kept until the program ends, so the reference Form1 holds stays
    // valid.
    static const PlayerBuild build{
        .caption = QStringLiteral("Veldorine 3 SE"),
        .programTitle = QStringLiteral("Veldorine 3 SE"),
        .handoverCaption = QStringLiteral("Veldorine 3-2 SE"),
        .frame = WindowFrame::Sizable,
        .designLeftTwips = 3990,
        .designTopTwips = 3150,
        .designClientWidthTwips = 7185,
        .designClientHeightTwips = 5025,
        .defaultOuterWidthPixels = 480,
        .defaultOuterHeightPixels = 411,
        .savedHeightDefault = 409,
        .savedWidthDefault = 480,
        .movieHeightAllowanceClassic = 390 + 22,
        .movieHeightAllowanceModern = 390 + 127,
        .movieWidthAllowance = 127,
    };
    return build;
}

// At 15 twips to a pixel the default height of 360 pixels is 5400 twips; less the modern allowance
// of 397, the movie gets 5003.
const PlayerBuild& toolWindowPlayerBuild()
{
    static const PlayerBuild build{
        .caption = QStringLiteral(" "),
        .programTitle = QStringLiteral("Veldorine 3 SE"),
        .handoverCaption = QStringLiteral("Veldorine 3-2 SE Ultra"),
        .frame = WindowFrame::SizableToolWindow,
        .designLeftTwips = 3990,
        .designTopTwips = 3030,
        .designClientWidthTwips = 7185,
        .designClientHeightTwips = 5025,
        .defaultOuterWidthPixels = 453,
        .defaultOuterHeightPixels = 360,
        // Height and width the other way round from the default size: so the
        // tool window has always stored them, and files it wrote read the same.
        .savedHeightDefault = 453,
        .savedWidthDefault = 360,
        .movieHeightAllowanceClassic = 390 - 23,
        .movieHeightAllowanceModern = 390 + 7,
        .movieWidthAllowance = 127,
    };
    return build;
}

} // namespace vdn
