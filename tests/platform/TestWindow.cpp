// A top-level window with exactly the names it is given, for the window
// search tests. Prints "ready <window id>" once it is on the screen (and
// managed, where a window manager runs) and "delete" when it receives
// WM_DELETE_WINDOW; then, after --delay milliseconds, does what --on-delete
// says. WM_NAME is written as a Latin-1 STRING, as older clients do.
//
//   vdn_test_window [--net-name UTF8] [--wm-name UTF8] [--no-pid]
//                   [--on-delete exit|ignore|unmap] [--delay MS]

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

struct Options {
    const char* netName = nullptr;
    const char* wmName = nullptr;
    bool setPid = true;
    std::string onDelete = "exit";
    int delayMs = 0;
};

Options parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--net-name")
            options.netName = argv[i + 1];
        else if (key == "--wm-name")
            options.wmName = argv[i + 1];
        else if (key == "--on-delete")
            options.onDelete = argv[i + 1];
        else if (key == "--delay")
            options.delayMs = std::atoi(argv[i + 1]);
    }
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--no-pid") == 0)
            options.setPid = false;
    return options;
}

// Only as much UTF-8 as Latin-1 can hold.
std::string latin1FromUtf8(const char* text)
{
    std::string result;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        if (*p >= 0xc0 && p[1]) {
            result += static_cast<char>(((p[0] & 0x03) << 6) | (p[1] & 0x3f));
            p += 2;
        } else {
            result += static_cast<char>(*p++);
        }
    }
    return result;
}

bool hasProperty(Display* display, Window window, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, window, property, 0, 1, False, AnyPropertyType, &type, &format, &items,
                       &after, &data);
    if (data)
        XFree(data);
    return type != None;
}

// A window manager sets WM_STATE when it takes the window in; only then
// can the window be found inside the manager's frame.
void waitUntilManaged(Display* display, Window window)
{
    const Atom wmCheck = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    if (!hasProperty(display, DefaultRootWindow(display), wmCheck))
        return;
    for (int i = 0; i < 300 && !hasProperty(display, window, wmState); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = parse(argc, argv);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 10, 10, 120, 80, 0, 0, 0);
    if (options.netName) {
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                        XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(options.netName),
                        static_cast<int>(std::strlen(options.netName)));
    }
    if (options.wmName) {
        const std::string name = latin1FromUtf8(options.wmName);
        XChangeProperty(display, window, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(name.data()), static_cast<int>(name.size()));
    }
    if (options.setPid) {
        const long pid = getpid();
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    }
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &deleteWindow, 1);
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);

    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify) {
            waitUntilManaged(display, window);
            std::printf("ready %lu\n", window);
            std::fflush(stdout);
        } else if (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow) {
            std::printf("delete\n");
            std::fflush(stdout);
            std::this_thread::sleep_for(std::chrono::milliseconds(options.delayMs));
            if (options.onDelete == "exit")
                break;
            if (options.onDelete == "unmap") {
                XUnmapWindow(display, window);
                XFlush(display);
            }
        }
    }
    XCloseDisplay(display);
    return 0;
}
