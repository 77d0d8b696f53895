#include "platform/X11WindowService.h"

#include "ScopedEnvironmentVariable.h"
#include "XvfbServer.h"

#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <unistd.h>

#include <map>
#include <optional>
#include <memory>
#include <vector>

namespace {

using namespace std::chrono_literals;
using vdn::platform::X11WindowService;
using vdn::testing::ScopedEnvironmentVariable;
using vdn::testing::XvfbServer;

int ignoreXError(Display*, XErrorEvent*)
{
    return 0;
}

bool windowExists(unsigned long window)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const XErrorHandler previous = XSetErrorHandler(ignoreXError);
    XWindowAttributes attributes;
    const bool exists = XGetWindowAttributes(display, window, &attributes) != 0;
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return exists;
}

// A window of another program (vdn_test_window) with the names it is given.
class TestWindow {
public:
    explicit TestWindow(const QStringList& arguments)
    {
        m_process.start(QStringLiteral(TEST_WINDOW), arguments);
        while (!m_output.contains('\n') && m_process.waitForReadyRead(5000))
            m_output += m_process.readAllStandardOutput();
        const QList<QByteArray> words = m_output.left(m_output.indexOf('\n')).split(' ');
        if (words.size() == 2 && words[0] == "ready")
            m_id = words[1].toULong();
    }
    ~TestWindow()
    {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    [[nodiscard]] unsigned long id() const { return m_id; }
    [[nodiscard]] bool receivedDelete()
    {
        m_process.waitForReadyRead(50);
        m_output += m_process.readAllStandardOutput();
        return m_output.contains("delete\n");
    }
    [[nodiscard]] bool running() const { return m_process.state() != QProcess::NotRunning; }

private:
    QProcess m_process;
    QByteArray m_output;
    unsigned long m_id = 0;
};

QStringList namesArguments(const char* netName, const char* wmName)
{
    QStringList arguments;
    if (netName)
        arguments << QStringLiteral("--net-name") << QString::fromUtf8(netName);
    if (wmName)
        arguments << QStringLiteral("--wm-name") << QString::fromUtf8(wmName);
    return arguments;
}

// One X server per kind, started when first needed: with no window
// manager the clients are the root's children; with one, they sit in its
// frames.
XvfbServer& server(XvfbServer::WindowManager windowManager)
{
    static std::map<XvfbServer::WindowManager, std::unique_ptr<XvfbServer>> servers;
    auto& slot = servers[windowManager];
    if (!slot)
        slot = std::make_unique<XvfbServer>(windowManager);
    return *slot;
}

class X11Test : public testing::TestWithParam<XvfbServer::WindowManager> {
protected:
    void SetUp() override
    {
        const XvfbServer& xvfb = server(GetParam());
        if (xvfb.display().isEmpty())
            GTEST_SKIP() << xvfb.failure().toStdString();
        m_display.emplace("DISPLAY", xvfb.display());
    }

    std::optional<ScopedEnvironmentVariable> m_display;
};

std::string windowManagerName(const testing::TestParamInfo<XvfbServer::WindowManager>& info)
{
    return info.param == XvfbServer::WindowManager::Absent ? "NoWindowManager" : "Jwm";
}

struct Names {
    const char* netName;
    const char* wmName;
};

struct CaptionCase {
    const char* name;
    std::vector<Names> windows; // in the order they are opened, so the last is on top
    const char* caption;
    int closed; // index into windows, or -1 for none
};

const CaptionCase captionCases[] = {
    {"_NET_WM_NAME is the caption", {{"Veldorine 3 SE", "Something else"}}, "Veldorine 3 SE", 0},
    {"WM_NAME where there is no _NET_WM_NAME", {{nullptr, "Veldorine 3 SE"}}, "Veldorine 3 SE", 0},
    {"_NET_WM_NAME hides a matching WM_NAME", {{"Something else", "Veldorine 3 SE"}}, "Veldorine 3 SE", -1},
    {"a trailing blank makes another caption", {{"Veldorine 3 SE ", nullptr}}, "Veldorine 3 SE", -1},
    {"letter case counts", {{"veldorine 3 se", nullptr}}, "Veldorine 3 SE", -1},
    {"the one match among near misses",
     {{"Veldorine 3 SE ", nullptr}, {"Veldorine 3 SE", nullptr}, {"Veldorine 3-2 SE", nullptr}},
     "Veldorine 3 SE",
     1},
    {"the topmost of two matches", {{"Veldorine 3 SE", nullptr}, {"Veldorine 3 SE", nullptr}}, "Veldorine 3 SE", 1},
    {"a caption of one blank", {{"  ", nullptr}, {" ", nullptr}, {nullptr, nullptr}}, " ", 1},
    {"an unnamed window never matches the empty caption", {{nullptr, nullptr}}, "", -1},
    {"a Latin-1 WM_NAME", {{nullptr, "Café"}}, "Café", 0},
    {"a Japanese _NET_WM_NAME", {{"ファイルを開く", nullptr}}, "ファイルを開く", 0},
};

TEST_P(X11Test, ClosesOnlyTheWindowWithExactlyThatCaption)
{
    for (const CaptionCase& row : captionCases) {
        SCOPED_TRACE(row.name);
        std::vector<std::unique_ptr<TestWindow>> windows;
        for (const Names& names : row.windows) {
            windows.push_back(std::make_unique<TestWindow>(namesArguments(names.netName, names.wmName)));
            ASSERT_NE(windows.back()->id(), 0u);
        }

        X11WindowService(2s).closeWindowWithCaption(QString::fromUtf8(row.caption));

        for (int i = 0; i < static_cast<int>(windows.size()); ++i) {
            SCOPED_TRACE(i);
            const bool closed = i == row.closed;
            EXPECT_EQ(windows[i]->receivedDelete(), closed);
            // The call returns only once the closed window has gone.
            EXPECT_EQ(windowExists(windows[i]->id()), !closed);
        }
    }
}

struct WaitCase {
    const char* name;
    const char* onDelete; // what the other program does, after its delay
    int delayMs;
    std::chrono::milliseconds limit;
    bool windowStays;
};

const WaitCase waitCases[] = {
    {"until the window is destroyed", "exit", 400, 5s, false},
    {"until the window is unmapped", "unmap", 400, 5s, true},
    {"no longer than the limit for a window that stays", "ignore", 0, 700ms, true},
};

TEST_P(X11Test, WaitsForTheClosedWindowToGoButNotForever)
{
    for (const WaitCase& row : waitCases) {
        SCOPED_TRACE(row.name);
        TestWindow window({QStringLiteral("--net-name"), QStringLiteral("Veldorine 3 SE"), QStringLiteral("--on-delete"),
                           QString::fromLatin1(row.onDelete), QStringLiteral("--delay"),
                           QString::number(row.delayMs)});
        ASSERT_NE(window.id(), 0u);

        QElapsedTimer elapsed;
        elapsed.start();
        X11WindowService(row.limit).closeWindowWithCaption(QStringLiteral("Veldorine 3 SE"));
        const qint64 waitedMs = elapsed.elapsed();

        EXPECT_TRUE(window.receivedDelete());
        EXPECT_GE(waitedMs, row.delayMs);
        if (row.onDelete == std::string("ignore")) {
            EXPECT_GE(waitedMs, row.limit.count());
        }
        // Generous: only a wait that runs to the limit, or past it, is wrong.
        EXPECT_LT(waitedMs, row.limit.count() + 2000);
        EXPECT_EQ(windowExists(window.id()), row.windowStays);
    }
}

// A Qt program handles WM_DELETE_WINDOW as its close box: its close
// handler, where a player runs its exit procedure, has finished when the
// call returns.
TEST_P(X11Test, ReturnsAfterAQtWindowHasRunItsCloseHandler)
{
    QProcess qtProgram;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    qtProgram.setProcessEnvironment(environment);
    qtProgram.start(QStringLiteral(QT_TEST_WINDOW), {QStringLiteral("Veldorine 3 SE")});
    ASSERT_TRUE(qtProgram.waitForReadyRead(10000));
    ASSERT_EQ(qtProgram.readLine(), "ready\n");

    X11WindowService().closeWindowWithCaption(QStringLiteral("Veldorine 3 SE"));

    // Only what the program had written by now, not what it writes later.
    while (qtProgram.waitForReadyRead(0)) {
    }
    EXPECT_EQ(qtProgram.readAllStandardOutput(), "closing\nclosed\n");
    // The program may have ended while its output was read; waitForFinished
    // then reports false for a process that is already gone.
    EXPECT_TRUE(qtProgram.state() == QProcess::NotRunning || qtProgram.waitForFinished(5000));
    EXPECT_EQ(qtProgram.exitStatus(), QProcess::NormalExit);
}

INSTANTIATE_TEST_SUITE_P(, X11Test,
                         testing::Values(XvfbServer::WindowManager::Absent, XvfbServer::WindowManager::Jwm),
                         windowManagerName);

// The player renames its own window before it searches; a window of our
// own process is passed over all the same.
TEST(X11WindowServiceTest, PassesOverTheWindowsOfItsOwnProcess)
{
    const XvfbServer& xvfb = server(XvfbServer::WindowManager::Absent);
    if (xvfb.display().isEmpty())
        GTEST_SKIP() << xvfb.failure().toStdString();
    Display* display = XOpenDisplay(xvfb.display().constData());
    ASSERT_NE(display, nullptr);
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 50, 50, 0, 0, 0);
    const QByteArray caption = "Veldorine 3 SE";
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(caption.constData()), static_cast<int>(caption.size()));
    const long pid = getpid();
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    XMapWindow(display, window);
    XSync(display, False);

    QElapsedTimer elapsed;
    elapsed.start();
    {
        const ScopedEnvironmentVariable onTheServer("DISPLAY", xvfb.display());
        X11WindowService(3s).closeWindowWithCaption(QString::fromLatin1(caption));
    }

    XSync(display, False);
    XEvent event;
    EXPECT_FALSE(XCheckTypedWindowEvent(display, window, ClientMessage, &event));
    EXPECT_LT(elapsed.elapsed(), 2000);
    XCloseDisplay(display);
}

TEST(X11WindowServiceTest, DoesNothingWithoutADisplay)
{
    const ScopedEnvironmentVariable noDisplay("DISPLAY", std::nullopt);
    X11WindowService().closeWindowWithCaption(QStringLiteral("Veldorine 3 SE"));
}

} // namespace
