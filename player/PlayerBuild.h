#pragma once

#include <QString>

namespace vdn {

// What tells the two builds of the windowed player apart. Everything else is
// one source.
struct PlayerBuild {
    QString caption;         // designed caption, and what a newer instance looks for
    QString programTitle;    // the program's title while it runs
    QString handoverCaption; // borne while asking the earlier instance to close
    int designLeftTwips;
    int designTopTwips;
    int designClientWidthTwips;
    int designClientHeightTwips;
    int defaultOuterWidthPixels;
    int defaultOuterHeightPixels;
    int savedHeightDefault; // pixels, when no geometry was saved yet
    int savedWidthDefault;
};

// The regular windowed player.
[[nodiscard]] const PlayerBuild& windowedPlayerBuild();

} // namespace vdn
