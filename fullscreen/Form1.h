#pragma once

#include "common/ControlHost.h"
#include "common/FlashControl.h"
#include "common/IniFile.h"
#include "common/KeyCaptureBox.h"
#include "common/SettingsKeys.h"
#include "platform/KeyStateService.h"
#include "platform/ScreenSaverService.h"

#include <QTimer>
#include <QWidget>

#include <cstdint>

namespace vdn::fullscreen {

// The full-screen player's only window: borderless, topmost, over the whole
// primary screen, not in the task bar. It is left with Esc or Enter, and in
// game mode, where the movie keeps the keys, by holding Esc. Its exit steps
// run once, however the window goes; then programEnded() tells the program
// to end.
class Form1 : public QWidget {
    Q_OBJECT
public:
    // The only services it uses: it keeps no geometry, never hands over and
    // starts no other program.
    struct Services {
        platform::ScreenSaverService& screenSaver;
        platform::KeyStateService& keyState;
    };

    Form1(ControlHost control, Services services, QString settingsPath, QString commandLine);

    void Form_Load();

    [[nodiscard]] std::int16_t resumeOn() const { return ResumeOn; }
    [[nodiscard]] std::int16_t gameModeOn() const { return GameModeOn; }
    [[nodiscard]] bool escapePollRunning() const { return Timer1.isActive(); }
    [[nodiscard]] KeyCaptureBox& keyCaptureBox() { return Text1; }

signals:
    void programEnded();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void AlwaysBefore();
    void iniRead();
    void Text1_KeyDown(std::int16_t& keyCode);
    void Timer1_Timer();
    void Form_Unload();
    void exitAndEnd();
    [[nodiscard]] IniFile settings() const { return IniFile(m_settingsPath); }

    Services m_services;
    QString m_settingsPath;
    QString m_commandLine;

    QWidget& m_controlWidget;
    FlashControl ShockwaveFlash1;
    KeyCaptureBox Text1;
    QTimer Timer1;

    PlayerOptions m_options{};
    std::int16_t ResumeOn = 0;
    std::int16_t GameModeOn = 0;
    bool m_unloaded = false;
};

} // namespace vdn::fullscreen
