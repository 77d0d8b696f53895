#pragma once

#include "platform/ScreenSaverService.h"

#include <QDBusConnection>

#include <memory>
#include <optional>

namespace vdn::platform {

class X11Display;

// Holds one inhibition at a time: the desktop's org.freedesktop.ScreenSaver
// over `bus` where a desktop offers it, else the X11 screen-saver
// extension's suspension. Both end by themselves when the program exits, so
// a crashed player leaves no screen saver switched off behind it.
class LinuxScreenSaverService final : public ScreenSaverService {
public:
    explicit LinuxScreenSaverService(QDBusConnection bus = QDBusConnection::sessionBus());
    ~LinuxScreenSaverService() override;

    // Switching off while off, or on while on, changes nothing.
    void setScreenSaverActive(bool active) override;

private:
    [[nodiscard]] std::optional<uint> inhibitOverBus();
    void uninhibitOverBus(uint cookie);

    QDBusConnection m_bus;
    std::optional<uint> m_cookie;
    // The suspension lasts as long as the connection that asked for it.
    std::unique_ptr<X11Display> m_suspendingDisplay;
};

} // namespace vdn::platform
