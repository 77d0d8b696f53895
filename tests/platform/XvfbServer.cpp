/*
 * Runs Xvfb, and on request jwm inside it, as child processes whose lifetime is tied to the
 * object. The constructor does the work and leaves the outcome in m_display and m_failure.
 * startXvfb() has to come first, because startJwm() hands m_display to jwm and polls the root
 * window through it. The destructor stops the client before the server it is connected to.
 */
#include "XvfbServer.h"

#include <QFile>
#include <QStandardPaths>

#include <X11/Xlib.h>

#include <chrono>
#include <thread>

namespace vdn::testing {

namespace {

bool rootHasProperty(const QByteArray& displayName, const char* property)
{
    Display* display = XOpenDisplay(displayName.constData());
    if (!display)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // Xlib sets the type to None when the property does not exist, so the value itself is dropped
    // and one unit of it is enough.
    XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, property, False), 0, 1,
                       False, AnyPropertyType, &type, &format, &items, &after, &data);
    if (data)
        XFree(data);
    XCloseDisplay(display);
    return type != None;
}

void stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

} // namespace

XvfbServer::XvfbServer(WindowManager windowManager)
{
    if (!startXvfb())
        return;
    // Clearing the display makes an empty display() stand for a failed jwm too, although Xvfb
    // itself is still running until the destructor.
    if (windowManager == WindowManager::Jwm && !startJwm())
        m_display.clear();
}

XvfbServer::~XvfbServer()
{
    stop(m_jwm);
    stop(m_xvfb);
}

bool XvfbServer::startXvfb()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty()) {
        m_failure = QStringLiteral("Xvfb is not installed");
        return false;
    }
    // With -displayfd the server picks a free display number and writes it
    // to that descriptor once it accepts connections.
    m_xvfb.start(program, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                           QStringLiteral("0"), QStringLiteral("640x480x24"), QStringLiteral("-nolisten"),
                           QStringLiteral("tcp")});
    QByteArray number;
    // The number may arrive in pieces, and the newline marks it as complete. The 10 seconds apply
    // to each wait, not to the whole loop.
    while (!number.contains('\n') && m_xvfb.waitForReadyRead(10000))
        number += m_xvfb.readAllStandardOutput();
    if (!number.contains('\n')) {
        m_failure = QStringLiteral("Xvfb did not start: ") + QString::fromLocal8Bit(m_xvfb.readAllStandardError());
        return false;
    }
    // Output of "99\n" becomes ":99".
    m_display = ':' + number.trimmed();
    return true;
}

bool XvfbServer::startJwm()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("jwm"));
    if (program.isEmpty()) {
        m_failure = QStringLiteral("jwm is not installed");
        return false;
    }
    // An empty configuration: no tray, no start-up commands.
    const QString config = m_folder.filePath(QStringLiteral("jwmrc"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) || file.write("<?xml version=\"1.0\"?>\n<JWM></JWM>\n") < 0) {
        m_failure = QStringLiteral("cannot write the jwm configuration");
        return false;
    }
    // Closing flushes the buffered text, so jwm finds the whole file when it starts.
    file.close();
    m_jwm.start(program, {QStringLiteral("-display"), QString::fromLatin1(m_display), QStringLiteral("-f"), config});
    // 500 tries with 10 ms pauses give jwm at least 5 seconds to set the property.
    for (int i = 0; i < 500; ++i) {
        if (rootHasProperty(m_display, "_NET_SUPPORTING_WM_CHECK"))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_failure = QStringLiteral("jwm did not start: ") + QString::fromLocal8Bit(m_jwm.readAllStandardError());
    return false;
}

} // namespace vdn::testing
