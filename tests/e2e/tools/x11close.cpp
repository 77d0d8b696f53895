// x11close CAPTION [WAIT_MS]
//
// Asks the top-level window whose caption is exactly CAPTION to close, as
// its close box would (WM_DELETE_WINDOW), and waits until it has gone, at
// most WAIT_MS milliseconds (5000 unless given). For end-to-end tests:
// xdotool can only kill or unmap a window.
//
// Exit status: 0 the window has gone, 1 no window has that caption, 2 it
// was still there when the wait ended, 3 no X display, 64 wrong usage.

#include "platform/X11Display.h"

#include <QString>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: x11close CAPTION [WAIT_MS]\n");
        return 64;
    }
    const std::chrono::milliseconds wait(argc == 3 ? std::atol(argv[2]) : 5000);
    const auto display = vdn::platform::X11Display::open();
    if (!display) {
        std::fprintf(stderr, "x11close: cannot open the X display\n");
        return 3;
    }
    const auto window = display->findWindowWithCaption(QString::fromUtf8(argv[1]));
    if (!window) {
        std::fprintf(stderr, "x11close: no window with the caption \"%s\"\n", argv[1]);
        return 1;
    }
    return display->closeAndWait(*window, wait) ? 0 : 2;
}
