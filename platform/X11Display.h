#pragma once

#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

struct _XDisplay;

namespace vdn::platform {

// A connection of our own to the X display, apart from the toolkit's, and
// the few Xlib operations the platform services need. Xlib reports a
// request on a window that has just gone through its process-wide error
// handler, whose default ends the program; every operation here runs with
// a handler that ignores those errors and restores the previous one after.
class X11Display {
public:
    using WindowId = unsigned long;

    // The display named by DISPLAY; none when there is no X server.
    [[nodiscard]] static std::unique_ptr<X11Display> open();
    ~X11Display();
    X11Display(const X11Display&) = delete;
    X11Display& operator=(const X11Display&) = delete;

    // The first top-level client window whose caption is exactly `text`,
    // leaving out the windows of this process.
    [[nodiscard]] std::optional<WindowId> findWindowWithCaption(const QString& text) const;

    // Sends the window WM_DELETE_WINDOW, as its close box would, and waits
    // until it has gone: destroyed, or taken off the screen other than by
    // minimizing. True when that happened within `limit`.
    bool closeAndWait(WindowId window, std::chrono::milliseconds limit);

    // The X11 screen-saver extension's suspension. It holds only while
    // this connection is open. False when the server lacks the extension.
    bool suspendScreenSaver(bool suspend);

private:
    explicit X11Display(_XDisplay* display);

    // The top-level client windows, topmost first: the children of the root
    // window, or, where a window manager has put a client into a frame of
    // its own, the client inside (the window with WM_STATE).
    [[nodiscard]] std::vector<WindowId> topLevelClients() const;
    // _NET_WM_NAME, else WM_NAME; none when the window has neither or is gone.
    [[nodiscard]] std::optional<QString> caption(WindowId window) const;

    enum class WindowPresence { Gone, Unmapped, Minimized, Mapped };
    [[nodiscard]] WindowPresence presence(WindowId window) const;
    [[nodiscard]] bool hasWmState(WindowId window) const;
    [[nodiscard]] WindowId clientOf(WindowId topLevel) const;
    [[nodiscard]] std::vector<WindowId> children(WindowId window) const;

    struct Atoms {
        unsigned long wmState;
        unsigned long wmProtocols;
        unsigned long wmDeleteWindow;
        unsigned long netWmName;
        unsigned long netWmPid;
        unsigned long utf8String;
    };

    _XDisplay* m_display;
    Atoms m_atoms;
};

} // namespace vdn::platform
