#include "player/Form1.h"

#include "common/CommandLine.h"
#include "common/IniFile.h"

#include <QCloseEvent>
#include <QDir>
#include <QPalette>

#include <cmath>

namespace vdn {

namespace {

constexpr int PlayInfoIntervalMs = 100;
constexpr int Text1WidthTwips = 1335;
constexpr int Text1HeightTwips = 270;
// Above the client area, where the box holds the focus but is never seen.
constexpr int Text1TopTwips = -1500;

int twipsToPixels(double twips, double twipsPerPixel) { return static_cast<int>(std::lround(twips / twipsPerPixel)); }

} // namespace

Form1::Form1(const PlayerBuild& build, ControlHost control, platform::PlatformServices services,
             QString settingsPath, QString commandLine)
    : m_build(build), m_services(services), m_settingsPath(std::move(settingsPath)),
      m_commandLine(std::move(commandLine)), m_programTitle(build.programTitle), m_measures(*this),
      m_controlWidget(control.widget), ShockwaveFlash1(control.dispatch), Text1(this)
{
    setWindowTitle(m_build.caption);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);

    const TwipsPerPixel scale = m_measures.twipsPerPixel();
    move(twipsToPixels(m_build.designLeftTwips, scale.x), twipsToPixels(m_build.designTopTwips, scale.y));
    resize(twipsToPixels(m_build.designClientWidthTwips, scale.x),
           twipsToPixels(m_build.designClientHeightTwips, scale.y));

    m_controlWidget.setParent(this);
    m_controlWidget.setGeometry(0, 0, twipsToPixels(7215, scale.x), twipsToPixels(5055, scale.y));

    Text1.setFrame(false);
    Text1.setGeometry(0, twipsToPixels(Text1TopTwips, scale.y), twipsToPixels(Text1WidthTwips, scale.x),
                      twipsToPixels(Text1HeightTwips, scale.y));
    setTabOrder(&m_controlWidget, &Text1);

    Timer1.setInterval(PlayInfoIntervalMs);
    connect(&Timer1, &QTimer::timeout, this, &Form1::Timer1_Timer);
    Timer1.start();
}

void Form1::Form_Load()
{
    if (ShockwaveFlash1.Movie().isEmpty())
        ShockwaveFlash1.setMovie(movieFromCommandLine(m_commandLine));
    VersionCheck();
    iniRead();
    iniRead3();
    if (m_options[0] == 0) {
        std::int16_t off = 0;
        AlwaysBefore(off);
    }
    for (std::size_t index = 0; index < m_options.size(); ++index) {
        if (!optionOn(m_options[index]))
            continue;
        switch (static_cast<PlayerOption>(index)) {
        case PlayerOption::AlwaysFront: {
            std::int16_t on = -1;
            AlwaysBefore(on);
            break;
        }
        case PlayerOption::ScreenSaverOFF:
            m_services.screenSaver.setScreenSaverActive(false);
            break;
        case PlayerOption::ScreenInfoSave:
            GeometrySaveOn = 1;
            WindowValue();
            break;
        case PlayerOption::NotMultiStart:
            if (m_services.instance.previousInstanceRunning())
                handOver();
            break;
        case PlayerOption::NotPlayInfoDisplay:
            Timer1.stop();
            break;
        case PlayerOption::ResumePlay:
            ResumeOn = 1;
            if (ShockwaveFlash1.Movie() == QLatin1String("file://"))
                ResumePlay();
            break;
        case PlayerOption::GameMode:
            GameModeOn = 1;
            break;
        }
    }
    if (GeometrySaveOn == 0) {
        const TwipsPerPixel scale = m_measures.twipsPerPixel();
        m_measures.setWidth(static_cast<float>(m_build.defaultOuterWidthPixels * scale.x));
        m_measures.setHeight(static_cast<float>(m_build.defaultOuterHeightPixels * scale.y));
    }
}

std::int16_t Form1::classicFrameFor(platform::SystemVersion version)
{
    return version.major >= 5 && version.minor >= 1 ? 0 : 1;
}

void Form1::VersionCheck() { ClassicFrame = classicFrameFor(m_services.version.systemVersion()); }

void Form1::iniRead() { m_options = readPlayerOptions(settings()); }

void Form1::iniRead3()
{
    m_screenMode = settings().readInt(SettingsSection::Veldorine3, SettingsKey::ScreenMode, 0);
    if (m_screenMode >= 0 && m_screenMode <= 2)
        ShockwaveFlash1.setScaleMode(m_screenMode);
}

void Form1::AlwaysBefore(std::int16_t& on)
{
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on == -1);
    // Changing the flags of a shown window hides it until it is shown again.
    if (wasVisible)
        show();
}

void Form1::WindowValue()
{
    const IniFile file = settings();
    const std::int32_t height = file.readInt(SettingsSection::Screen, SettingsKey::Height, m_build.savedHeightDefault);
    const std::int32_t width = file.readInt(SettingsSection::Screen, SettingsKey::Width, m_build.savedWidthDefault);
    const std::int32_t top = file.readInt(SettingsSection::Screen, SettingsKey::Top, 0);
    const std::int32_t left = file.readInt(SettingsSection::Screen, SettingsKey::Left, 0);
    const TwipsPerPixel scale = m_measures.twipsPerPixel();
    m_measures.setWidth(static_cast<float>(scale.x * width));
    m_measures.setHeight(static_cast<float>(scale.y * height));
    m_measures.setTop(static_cast<float>(top));
    m_measures.setLeft(static_cast<float>(left));
}

void Form1::ResumePlay()
{
    const IniFile file = settings();
    const std::string path = file.readString(SettingsSection::ResumeInfo, SettingsKey::FilePath);
    const std::int32_t position = file.readInt(SettingsSection::ResumeInfo, SettingsKey::Position, 0);
    ShockwaveFlash1.setMovie(QString::fromStdString(path));
    ShockwaveFlash1.setFrameNum(position);
    ShockwaveFlash1.Play();
}

void Form1::handOver()
{
    m_programTitle = m_build.handoverCaption;
    setWindowTitle(m_build.handoverCaption);
    m_services.windows.closeWindowWithCaption(m_build.caption);
    setWindowTitle(m_build.caption);
}

void Form1::Timer1_Timer()
{
    try {
        const std::int32_t total = ShockwaveFlash1.TotalFrames();
        const std::int32_t current = ShockwaveFlash1.FrameNum();
        const QString movie = ShockwaveFlash1.Movie();
        const qsizetype separator = movie.lastIndexOf(QDir::separator());
        const QString name = separator < 0 ? QString() : movie.mid(separator + 1);
        setWindowTitle(QStringLiteral("%1 [%2/%3]").arg(name).arg(current).arg(total));
    } catch (const ControlError&) {
        // The caption keeps its last text until a tick succeeds.
    }
}

void Form1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (GameModeOn == 0)
        Text1.setFocus();
}

void Form1::closeEvent(QCloseEvent* event)
{
    Form_Unload();
    event->accept();
}

void Form1::Form_Unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    if (m_options[static_cast<std::size_t>(PlayerOption::ScreenSaverOFF)] == 1)
        m_services.screenSaver.setScreenSaverActive(true);
}

} // namespace vdn
