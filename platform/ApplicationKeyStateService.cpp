#include "platform/ApplicationKeyStateService.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace vdn::platform {

ApplicationKeyStateService::ApplicationKeyStateService() { QCoreApplication::instance()->installEventFilter(this); }

bool ApplicationKeyStateService::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto* key = static_cast<const QKeyEvent*>(event);
        // A held key repeats as release and press pairs; it is still down.
        if (key->key() == Qt::Key_Escape && !key->isAutoRepeat())
            m_escapeHeld = event->type() == QEvent::KeyPress;
        break;
    }
    case QEvent::ApplicationDeactivate:
        // The release of a key held while the program lost the keyboard never arrives.
        m_escapeHeld = false;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vdn::platform
