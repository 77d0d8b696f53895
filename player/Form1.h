#pragma once

#include "common/ControlHost.h"
#include "common/FlashControl.h"
#include "common/KeyCaptureBox.h"
#include "common/SettingsKeys.h"
#include "platform/PlatformServices.h"
#include "player/PlayerBuild.h"
#include "player/URL.h"
#include "player/WindowMeasures.h"

#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <memory>

namespace vdn {

// The windowed player's main window. Its start-up procedure (Form_Load) runs
// before the window is first shown and again on the reload key. Its exit
// procedure runs once, however the window closes; then programEnded() tells
// the program to end.
class Form1 : public QWidget {
    Q_OBJECT
public:
    Form1(const PlayerBuild& build, ControlHost control, platform::PlatformServices services,
          QString settingsPath, QString commandLine);
    ~Form1() override;

    void Form_Load();

    [[nodiscard]] const QString& programTitle() const { return m_programTitle; }
    [[nodiscard]] std::int16_t classicFrame() const { return ClassicFrame; }
    [[nodiscard]] std::int16_t geometrySaveOn() const { return GeometrySaveOn; }
    [[nodiscard]] std::int16_t resumeOn() const { return ResumeOn; }
    [[nodiscard]] std::int16_t gameModeOn() const { return GameModeOn; }
    [[nodiscard]] bool playInfoTimerEnabled() const { return Timer1.isActive(); }
    [[nodiscard]] KeyCaptureBox& keyCaptureBox() { return Text1; }
    [[nodiscard]] WindowMeasures& measures() { return m_measures; }
    // The URL window, created hidden on first use; none once the window has unloaded.
    [[nodiscard]] URL* urlWindow() { return m_url.get(); }

    // True when the version counts as the classic frame.
    [[nodiscard]] static std::int16_t classicFrameFor(platform::SystemVersion version);

signals:
    void programEnded();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void VersionCheck();
    void iniRead();
    void iniRead3();
    void AlwaysBefore(std::int16_t& on);
    void WindowValue();
    void handOver();
    void Timer1_Timer();
    void Text1_KeyDown(std::int16_t& keyCode);
    void Form_Activate();
    void Form_Resize();
    void ReDraw();
    void Form_Unload();
    void iniWrite();
    void endProgram();
    void toggleUrlWindow();
    void toggleMovieVisible();
    void toggleMaximized();
    void giveFocus();
    URL& url();
    [[nodiscard]] IniFile settings() const { return IniFile(m_settingsPath); }

    const PlayerBuild& m_build;
    platform::PlatformServices m_services;
    QString m_settingsPath;
    QString m_commandLine;
    QString m_programTitle;
    WindowMeasures m_measures;

    QWidget& m_controlWidget;
    FlashControl ShockwaveFlash1;
    KeyCaptureBox Text1;
    QTimer Timer1;
    std::unique_ptr<URL> m_url;

    PlayerOptions m_options{};
    std::int32_t m_screenMode = 0;
    std::int16_t ClassicFrame = 0;
    std::int16_t GeometrySaveOn = 0;
    std::int16_t ResumeOn = 0;
    std::int16_t GameModeOn = 0;
    bool m_unloaded = false;
};

} // namespace vdn
