#pragma once

#include "common/FlashControl.h"
#include "player/WindowMeasures.h"

#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace vdn {

// The small window under the player where a path or an internet address is
// typed and played. It has no title bar and no task-bar entry; the player
// creates it hidden, shows and hides it, and places it under its own window.
class URL : public QWidget {
public:
    // The box's text until the user first enters it.
    static const QString Prompt;

    // Runs the load handler: placed under `mainWindow`, the box filled from
    // the control's movie.
    URL(FlashControl& control, const WindowMeasures& mainWindow);

    // Puts the window right under the main window, as wide as it.
    void place();

    [[nodiscard]] QLineEdit& box() { return Text1; }
    [[nodiscard]] QPushButton& playButton() { return Command1; }
    [[nodiscard]] WindowMeasures& measures() { return m_measures; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void URL_Load();
    void Text1_GotFocus();
    void submit();

    FlashControl& m_control;
    const WindowMeasures& m_mainWindow;
    WindowMeasures m_measures;
    QPushButton Command1;
    QLineEdit Text1;
};

} // namespace vdn
