#include "platform/X11Display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/scrnsaver.h>

#include <unistd.h>

#include <array>
#include <deque>
#include <thread>
#include <utility>

namespace vdn::platform {

namespace {

int ignoreXError(Display*, XErrorEvent*)
{
    return 0;
}

// Windows of other programs may vanish between two requests; a failed
// request then shows in its result, and the error itself is dropped.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display)
        : m_display(display)
        , m_previous(XSetErrorHandler(ignoreXError))
    {
    }
    ~ErrorTrap()
    {
        XSync(m_display, False);
        XSetErrorHandler(m_previous);
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

private:
    Display* m_display;
    XErrorHandler m_previous;
};

// One window property as the server returned it.
class Property {
public:
    Property(Display* display, Window window, Atom name)
    {
        // Captions and window lists are short; a megabyte is plenty and
        // keeps a hostile client from making us read without end.
        constexpr long maxLength32 = 1 << 18;
        unsigned long bytesAfter = 0;
        if (XGetWindowProperty(display, window, name, 0, maxLength32, False, AnyPropertyType,
                               &m_type, &m_format, &m_items, &bytesAfter, &m_data)
            != Success) {
            m_type = None;
            m_data = nullptr;
        }
    }
    ~Property()
    {
        if (m_data)
            XFree(m_data);
    }
    Property(const Property&) = delete;
    Property& operator=(const Property&) = delete;

    [[nodiscard]] bool is(Atom type, int format) const
    {
        return m_data && m_type == type && m_format == format;
    }
    [[nodiscard]] Atom type() const { return m_type; }
    [[nodiscard]] int format() const { return m_format; }
    [[nodiscard]] unsigned long items() const { return m_items; }
    [[nodiscard]] const char* chars() const { return reinterpret_cast<const char*>(m_data); }
    [[nodiscard]] unsigned char* bytes() const { return m_data; }
    // Xlib hands 32-bit items over as longs.
    [[nodiscard]] long firstLong() const { return m_items > 0 ? reinterpret_cast<const long*>(m_data)[0] : 0; }

private:
    Atom m_type = None;
    int m_format = 0;
    unsigned long m_items = 0;
    unsigned char* m_data = nullptr;
};

QString decodeText(Display* display, const Property& property, Atom utf8String)
{
    const auto length = static_cast<qsizetype>(property.items());
    if (property.is(utf8String, 8))
        return QString::fromUtf8(property.chars(), length);
    if (property.is(XA_STRING, 8))
        return QString::fromLatin1(property.chars(), length);
    // Compound text, as older toolkits write it.
    XTextProperty text{property.bytes(), property.type(), property.format(), property.items()};
    char** list = nullptr;
    int count = 0;
    QString result;
    if (Xutf8TextPropertyToTextList(display, &text, &list, &count) >= Success && list) {
        if (count > 0)
            result = QString::fromUtf8(list[0]);
        XFreeStringList(list);
    }
    return result;
}

// A window manager puts the client a level or two inside its frame.
constexpr int clientSearchDepth = 3;
constexpr auto closePollInterval = std::chrono::milliseconds(20);

} // namespace

std::unique_ptr<X11Display> X11Display::open()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    return std::unique_ptr<X11Display>(new X11Display(display));
}

X11Display::X11Display(Display* display)
    : m_display(display)
{
    std::array<char*, 6> names{const_cast<char*>("WM_STATE"), const_cast<char*>("WM_PROTOCOLS"),
                               const_cast<char*>("WM_DELETE_WINDOW"), const_cast<char*>("_NET_WM_NAME"),
                               const_cast<char*>("_NET_WM_PID"), const_cast<char*>("UTF8_STRING")};
    std::array<Atom, 6> atoms{};
    XInternAtoms(m_display, names.data(), static_cast<int>(names.size()), False, atoms.data());
    m_atoms = {atoms[0], atoms[1], atoms[2], atoms[3], atoms[4], atoms[5]};
}

X11Display::~X11Display()
{
    XCloseDisplay(m_display);
}

std::vector<X11Display::WindowId> X11Display::children(WindowId window) const
{
    Window root = 0;
    Window parent = 0;
    Window* list = nullptr;
    unsigned int count = 0;
    std::vector<WindowId> result;
    if (!XQueryTree(m_display, window, &root, &parent, &list, &count))
        return result;
    result.assign(list, list + count);
    if (list)
        XFree(list);
    return result;
}

bool X11Display::hasWmState(WindowId window) const
{
    return Property(m_display, window, m_atoms.wmState).is(m_atoms.wmState, 32);
}

X11Display::WindowId X11Display::clientOf(WindowId topLevel) const
{
    if (hasWmState(topLevel))
        return topLevel;
    std::deque<std::pair<WindowId, int>> queue{{topLevel, 0}};
    while (!queue.empty()) {
        const auto [window, depth] = queue.front();
        queue.pop_front();
        if (depth == clientSearchDepth)
            continue;
        for (WindowId child : children(window)) {
            if (hasWmState(child))
                return child;
            queue.emplace_back(child, depth + 1);
        }
    }
    // No window manager: the top-level window is the client itself.
    return topLevel;
}

std::vector<X11Display::WindowId> X11Display::topLevelClients() const
{
    ErrorTrap trap(m_display);
    std::vector<WindowId> clients;
    const std::vector<WindowId> topLevels = children(DefaultRootWindow(m_display));
    // XQueryTree lists the children bottom first.
    for (auto it = topLevels.rbegin(); it != topLevels.rend(); ++it)
        clients.push_back(clientOf(*it));
    return clients;
}

std::optional<QString> X11Display::caption(WindowId window) const
{
    ErrorTrap trap(m_display);
    const Property netName(m_display, window, m_atoms.netWmName);
    if (netName.is(m_atoms.utf8String, 8))
        return QString::fromUtf8(netName.chars(), static_cast<qsizetype>(netName.items()));
    const Property name(m_display, window, XA_WM_NAME);
    if (name.type() == None || name.format() != 8)
        return std::nullopt;
    return decodeText(m_display, name, m_atoms.utf8String);
}

std::optional<X11Display::WindowId> X11Display::findWindowWithCaption(const QString& text) const
{
    ErrorTrap trap(m_display);
    const long ownPid = getpid();
    for (WindowId window : topLevelClients()) {
        if (caption(window) != text)
            continue;
        const Property pid(m_display, window, m_atoms.netWmPid);
        if (pid.is(XA_CARDINAL, 32) && pid.firstLong() == ownPid)
            continue;
        return window;
    }
    return std::nullopt;
}

X11Display::WindowPresence X11Display::presence(WindowId window) const
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(m_display, window, &attributes))
        return WindowPresence::Gone;
    if (attributes.map_state != IsUnmapped)
        return WindowPresence::Mapped;
    const Property state(m_display, window, m_atoms.wmState);
    if (state.is(m_atoms.wmState, 32) && state.firstLong() == IconicState)
        return WindowPresence::Minimized;
    return WindowPresence::Unmapped;
}

bool X11Display::closeAndWait(WindowId window, std::chrono::milliseconds limit)
{
    ErrorTrap trap(m_display);
    // A window that is off the screen already (minimized, or never shown)
    // has gone only once it is destroyed.
    const bool wasMapped = presence(window) == WindowPresence::Mapped;

    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = m_atoms.wmProtocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(m_atoms.wmDeleteWindow);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_display, window, False, NoEventMask, &event);
    XFlush(m_display);

    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const WindowPresence now = presence(window);
        if (now == WindowPresence::Gone || (wasMapped && now == WindowPresence::Unmapped))
            return true;
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= decltype(left)::zero())
            return false;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, closePollInterval));
    }
}

bool X11Display::suspendScreenSaver(bool suspend)
{
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    // Suspension came with version 1.1 of the extension.
    if (!XScreenSaverQueryExtension(m_display, &eventBase, &errorBase)
        || !XScreenSaverQueryVersion(m_display, &major, &minor) || major < 1 || (major == 1 && minor < 1))
        return false;
    XScreenSaverSuspend(m_display, suspend ? True : False);
    XFlush(m_display);
    return true;
}

} // namespace vdn::platform
