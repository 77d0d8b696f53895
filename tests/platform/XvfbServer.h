#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace vdn::testing {

// A private X server on a display number it picks itself, optionally with
// the small window manager jwm, for tests that need real X11 windows.
class XvfbServer {
public:
    enum class WindowManager { Absent, Jwm };

    explicit XvfbServer(WindowManager windowManager);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N", or empty when the server could not be started; failure() says why.
    [[nodiscard]] QByteArray display() const { return m_display; }
    [[nodiscard]] QString failure() const { return m_failure; }

private:
    bool startXvfb();
    bool startJwm();

    QTemporaryDir m_folder;
    QProcess m_xvfb;
    QProcess m_jwm;
    QByteArray m_display;
    QString m_failure;
};

} // namespace vdn::testing
