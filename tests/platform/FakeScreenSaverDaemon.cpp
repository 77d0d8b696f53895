// The desktop's screen-saver service as far as the player uses it. Prints
// "ready" once it owns its name on the session bus, then one line for each
// call: "Inhibit <application>" or "UnInhibit <cookie>".

#include <QCoreApplication>
#include <QDBusConnection>
#include <QObject>

#include <cstdio>

class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public slots:
    uint Inhibit(const QString& application, const QString& /*reason*/)
    {
        std::printf("Inhibit %s\n", qPrintable(application));
        std::fflush(stdout);
        return ++m_lastCookie;
    }
    void UnInhibit(uint cookie)
    {
        std::printf("UnInhibit %u\n", cookie);
        std::fflush(stdout);
    }

private:
    uint m_lastCookie = 0;
};

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    FakeScreenSaver screenSaver;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &screenSaver,
                            QDBusConnection::ExportAllSlots)
        || !bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")))
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

#include "FakeScreenSaverDaemon.moc"
