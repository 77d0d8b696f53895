#pragma once

#include <QWindow>

namespace vdn::platform {

// Keeps a top-level window (its native handle, winId()) out of the desktop's task bar, as a tool window
// and the full-screen player are. Call it before the window is first shown:
// on X11 the window then carries _NET_WM_STATE_SKIP_TASKBAR when it is mapped
// (Qt keeps the states it finds on a window it maps). Elsewhere, and on
// platforms without X11 such as offscreen, it does nothing.
void keepOutOfTaskBar(WId window);

} // namespace vdn::platform
