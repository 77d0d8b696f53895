#include "platform/LinuxScreenSaverService.h"

#include "platform/X11Display.h"

#include <QCoreApplication>
#include <QDBusMessage>

namespace vdn::platform {

namespace {

const QString service = QStringLiteral("org.freedesktop.ScreenSaver");
const QString path = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString interface = QStringLiteral("org.freedesktop.ScreenSaver");
// The player waits for the answer while it starts; a desktop that does not
// answer within a second is taken as absent.
constexpr int callTimeoutMs = 1000;

} // namespace

LinuxScreenSaverService::LinuxScreenSaverService(QDBusConnection bus)
    : m_bus(std::move(bus))
{
}

LinuxScreenSaverService::~LinuxScreenSaverService() = default;

void LinuxScreenSaverService::setScreenSaverActive(bool active)
{
    if (!active) {
        if (m_cookie || m_suspendingDisplay)
            return;
        m_cookie = inhibitOverBus();
        if (m_cookie)
            return;
        auto display = X11Display::open();
        if (display && display->suspendScreenSaver(true))
            m_suspendingDisplay = std::move(display);
        return;
    }
    if (m_cookie) {
        uninhibitOverBus(*m_cookie);
        m_cookie.reset();
    }
    if (m_suspendingDisplay) {
        m_suspendingDisplay->suspendScreenSaver(false);
        m_suspendingDisplay.reset();
    }
}

std::optional<uint> LinuxScreenSaverService::inhibitOverBus()
{
    if (!m_bus.isConnected())
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Inhibit"));
    call << QCoreApplication::applicationName() << QStringLiteral("Playing a movie");
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, callTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1
        || reply.arguments().constFirst().metaType() != QMetaType::fromType<uint>())
        return std::nullopt;
    return reply.arguments().constFirst().toUInt();
}

void LinuxScreenSaverService::uninhibitOverBus(uint cookie)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("UnInhibit"));
    call << cookie;
    m_bus.call(call, QDBus::Block, callTimeoutMs);
}

} // namespace vdn::platform
