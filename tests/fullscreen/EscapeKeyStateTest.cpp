#include "platform/ApplicationKeyStateService.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace vdn {
namespace {

void send(QWidget& widget, QEvent::Type type, int key, bool autoRepeat = false)
{
    QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(&widget, &event);
}

// Esc is seen whichever widget has the keys, as the full-screen player's
// game mode needs.
TEST(EscapeKeyState, FollowsEscThroughEveryWidgetOfTheProgram)
{
    platform::ApplicationKeyStateService keyState;
    QWidget movie;
    QWidget box;
    EXPECT_FALSE(keyState.escapeHeld());
    send(movie, QEvent::KeyPress, Qt::Key_Escape);
    EXPECT_TRUE(keyState.escapeHeld());
    // A held key repeats as releases and presses.
    send(box, QEvent::KeyRelease, Qt::Key_Escape, true);
    EXPECT_TRUE(keyState.escapeHeld());
    send(box, QEvent::KeyPress, Qt::Key_A);
    send(box, QEvent::KeyRelease, Qt::Key_A);
    EXPECT_TRUE(keyState.escapeHeld());
    send(box, QEvent::KeyRelease, Qt::Key_Escape);
    EXPECT_FALSE(keyState.escapeHeld());

    send(movie, QEvent::KeyPress, Qt::Key_Escape);
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QApplication::sendEvent(qApp, &deactivate);
    EXPECT_FALSE(keyState.escapeHeld());
}

} // namespace
} // namespace vdn
