#include "player/PlayerBuild.h"

namespace vdn {

const PlayerBuild& windowedPlayerBuild()
{
    static const PlayerBuild build{
        .caption = QStringLiteral("Veldorine 3 SE"),
        .programTitle = QStringLiteral("Veldorine 3 SE"),
        .handoverCaption = QStringLiteral("Veldorine 3-2 SE"),
        .designLeftTwips = 3990,
        .designTopTwips = 3150,
        .designClientWidthTwips = 7185,
        .designClientHeightTwips = 5025,
        .defaultOuterWidthPixels = 480,
        .defaultOuterHeightPixels = 411,
        .savedHeightDefault = 409,
        .savedWidthDefault = 480,
    };
    return build;
}

} // namespace vdn
