#include "platform/LinuxScreenSaverService.h"

#include "ScopedEnvironmentVariable.h"
#include "XvfbServer.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <optional>

namespace {

using vdn::platform::LinuxScreenSaverService;
using vdn::testing::ScopedEnvironmentVariable;
using vdn::testing::XvfbServer;

// A session bus of the test's own.
class DBusDaemon {
public:
    DBusDaemon()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (program.isEmpty())
            return;
        m_process.start(program, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                  QStringLiteral("--print-address")});
        if (m_process.waitForReadyRead(5000))
            m_address = m_process.readLine().trimmed();
    }
    ~DBusDaemon()
    {
        m_process.terminate();
        m_process.waitForFinished(3000);
    }
    // Empty when no bus could be started.
    [[nodiscard]] QByteArray address() const { return m_address; }
    [[nodiscard]] QDBusConnection connect(const QString& name) const
    {
        return QDBusConnection::connectToBus(QString::fromLatin1(m_address), name);
    }

private:
    QProcess m_process;
    QByteArray m_address;
};

QDBusConnection noBus()
{
    return QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("no-bus"));
}

TEST(ScreenSaverServiceTest, IsSilentWithoutBusAndDisplay)
{
    const ScopedEnvironmentVariable noDisplay("DISPLAY", std::nullopt);
    LinuxScreenSaverService service(noBus());
    service.setScreenSaverActive(true);
    service.setScreenSaverActive(false);
    service.setScreenSaverActive(false);
    service.setScreenSaverActive(true);
}

TEST(ScreenSaverServiceTest, HoldsOneInhibitionOfTheDesktopServiceAtATime)
{
    DBusDaemon bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed";
    QProcess desktop;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLatin1(bus.address()));
    desktop.setProcessEnvironment(environment);
    desktop.start(QStringLiteral(FAKE_SCREEN_SAVER_DAEMON));
    ASSERT_TRUE(desktop.waitForReadyRead(5000));
    ASSERT_EQ(desktop.readLine(), "ready\n");

    {
        LinuxScreenSaverService service(bus.connect(QStringLiteral("inhibit-test")));
        service.setScreenSaverActive(true); // nothing to release yet
        service.setScreenSaverActive(false);
        service.setScreenSaverActive(false);
        service.setScreenSaverActive(true);
        service.setScreenSaverActive(true);
        service.setScreenSaverActive(false);
        service.setScreenSaverActive(true);
    }
    desktop.waitForReadyRead(200);
    desktop.terminate();
    desktop.waitForFinished(3000);

    const QString application = QCoreApplication::applicationName();
    EXPECT_EQ(QString::fromUtf8(desktop.readAllStandardOutput()),
              QStringLiteral("Inhibit %1\nUnInhibit 1\nInhibit %1\nUnInhibit 2\n").arg(application));
}

int screenSaverState(Display* display)
{
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    XScreenSaverQueryInfo(display, DefaultRootWindow(display), info);
    const int state = info->state;
    XFree(info);
    return state;
}

// Without the desktop's service, the X server's own screen saver is held
// off, and only for as long as it is switched off.
TEST(ScreenSaverServiceTest, SuspendsTheXScreenSaverWhereTheDesktopHasNoService)
{
    XvfbServer xvfb(XvfbServer::WindowManager::Absent);
    if (xvfb.display().isEmpty())
        GTEST_SKIP() << xvfb.failure().toStdString();
    const ScopedEnvironmentVariable onTheServer("DISPLAY", xvfb.display());
    DBusDaemon emptyBus;

    struct Row {
        const char* name;
        QDBusConnection bus;
    };
    std::vector<Row> rows{{"no session bus", noBus()}};
    if (!emptyBus.address().isEmpty())
        rows.push_back({"a session bus without the service", emptyBus.connect(QStringLiteral("empty-bus"))});

    Display* display = XOpenDisplay(xvfb.display().constData());
    ASSERT_NE(display, nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Wake the screen, then let the server's saver start after one idle second.
        XForceScreenSaver(display, ScreenSaverReset);
        XSetScreenSaver(display, 1, 0, DontPreferBlanking, AllowExposures);
        XSync(display, False);
        LinuxScreenSaverService service(row.bus);

        service.setScreenSaverActive(false);
        QThread::msleep(2000);
        EXPECT_EQ(screenSaverState(display), ScreenSaverOff);

        service.setScreenSaverActive(true);
        QThread::msleep(2000);
        EXPECT_EQ(screenSaverState(display), ScreenSaverOn);
    }
    XCloseDisplay(display);
}

} // namespace
