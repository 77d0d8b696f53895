#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QString>

#include <ostream>

// Texts in failure messages as text rather than as bytes.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace vdn::test {

// A key press and release on `widget`, with the text the system gives that
// key (none for keys without a character).
inline void sendKey(QWidget& widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                    const QString& text = {})
{
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(&widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(&widget, &up);
}

// A letter or digit key with its lower-case character.
inline void sendCharacter(QWidget& widget, char character, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const int key = character >= 'a' && character <= 'z' ? Qt::Key_A + (character - 'a') : character;
    sendKey(widget, key, modifiers, QString(QLatin1Char(character)));
}

} // namespace vdn::test
