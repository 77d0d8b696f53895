#pragma once

#include <QString>

namespace vdn {

// The frame of the player's main window.
enum class WindowFrame {
    Sizable,           // with minimize and maximize buttons, in the task bar
    SizableToolWindow, // a narrow caption with a close box only, not in the task bar
};

// What tells the two builds of the windowed player apart. Everything else is
// one source.
struct PlayerBuild {
    QString caption;         // designed caption, and what a newer instance looks for
    QString programTitle;    // the program's title while it runs
    QString handoverCaption; // borne while asking the earlier instance to close
    WindowFrame frame;
    int designLeftTwips;
    int designTopTwips;
    int designClientWidthTwips;
    int designClientHeightTwips;
    int defaultOuterWidthPixels;
    int defaultOuterHeightPixels;
    int savedHeightDefault; // pixels, when no geometry was saved yet
    int savedWidthDefault;
    // How much lower and narrower than the window the movie is, in twips: the
    // caption and frame of the window, by the frame style of the system.
    int movieHeightAllowanceClassic;
    int movieHeightAllowanceModern;
    int movieWidthAllowance;
};

// The regular windowed player.
[[nodiscard]] const PlayerBuild& windowedPlayerBuild();
// The same player in a tool window.
[[nodiscard]] const PlayerBuild& toolWindowPlayerBuild();

} // namespace vdn
