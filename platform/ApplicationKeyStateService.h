#pragma once

#include "platform/KeyStateService.h"

#include <QObject>

namespace vdn::platform {

// Follows Esc through every key press and release the program receives, from
// an event filter on the application object. It knows only what reaches this
// program: a key pressed while another program has the keyboard is not seen,
// which the full-screen player, topmost and active, does not need.
// Construct it once the application object exists.
class ApplicationKeyStateService final : public QObject, public KeyStateService {
public:
    ApplicationKeyStateService();

    [[nodiscard]] bool escapeHeld() const override { return m_escapeHeld; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_escapeHeld = false;
};

} // namespace vdn::platform
