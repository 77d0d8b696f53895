#include "platform/TaskBar.h"

#include <QGuiApplication>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace vdn::platform {

void keepOutOfTaskBar(WId window)
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display())
        return;
    Display* display = x11->display();
    const auto id = static_cast<Window>(window);
    Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    Atom skipTaskBar = XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False);
    XChangeProperty(display, id, state, XA_ATOM, 32, PropModeAppend, reinterpret_cast<unsigned char*>(&skipTaskBar), 1);
    XFlush(display);
}

} // namespace vdn::platform
