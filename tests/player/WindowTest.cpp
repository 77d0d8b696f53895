/*
 * Checks how the window treats the movie while it lives: fitting it to the window, showing its
 * name and frames in the caption, and saving state at exit. Sizes go in through measures() in
 * twips, and show() or a change of state makes the window put Height and then Width into the
 * control, where the log holds them. Closing runs the exit steps in a fixed order, and the
 * settings file carries the geometry to the next start. The caption tests need a running event
 * loop, since a timer reads the control.
 */
#include "tests/player/PlayerFixture.h"

#include <QFile>
#include <QTest>

namespace vdn {
namespace {

using Window = test::PlayerFixture;

// The last value put into a control member, in twips.
float lastPut(const test::RecordingControl& control, const char* member)
{
    // An entry reads like "put Height 5648", so everything from the third word on is the value.
    // With no put the result is -1, which no expected size equals.
    const QStringList puts = control.callsTo(member).filter("put");
    return puts.isEmpty() ? -1.0f : puts.last().section(' ', 2).toFloat();
}

TEST_F(Window, TheMovieIsFittedWithTheAllowancesOfTheBuildAndFrame)
{
    // 480 x 411 pixels is 7200 x 6165 twips at 15 twips per pixel.
    ASSERT_EQ(screenTwipsPerPixel().x, 15.0);
    struct Row {
        const char* name;
        const PlayerBuild& build;
        platform::SystemVersion version;
        float height;
        float width;
    };
    // The width loses 7200 - 7073 = 127 twips in every row. The height loses 517 or 412 in the
    // windowed build and 397 or 367 in the tool window, the smaller number of each pair for the
    // classic frame: 6165 - 5648 = 517.
    const Row rows[] = {
        {"windowed, modern frame", windowedPlayerBuild(), {6, 1}, 5648, 7073},
        {"windowed, classic frame", windowedPlayerBuild(), {5, 0}, 5753, 7073},
        {"tool window, modern frame", toolWindowPlayerBuild(), {6, 1}, 5768, 7073},
        {"tool window, classic frame", toolWindowPlayerBuild(), {5, 0}, 5798, 7073},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Must come before start(), which picks the frame allowance from the version.
        fakes.version.version = row.version;
        Form1& form = start({}, row.build);
        form.measures().setWidth(7200);
        form.measures().setHeight(6165);
        form.show();
        QApplication::processEvents();
        EXPECT_FLOAT_EQ(lastPut(*control, "Height"), row.height);
        EXPECT_FLOAT_EQ(lastPut(*control, "Width"), row.width);
    }
}

TEST_F(Window, ANormalOrMaximizedWindowIsFittedTwiceAMinimizedOneOnce)
{
    Form1& form = start();
    form.show();
    struct Row {
        const char* name;
        Qt::WindowStates state;
        qsizetype fits;
    };
    // Each row starts from the state the one before it left.
    const Row rows[] = {{"maximized", Qt::WindowMaximized, 2},
                        {"minimized", Qt::WindowMinimized, 1},
                        {"normal", Qt::WindowNoState, 2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Drops the fits of show() and of the earlier rows, so that the count belongs to this
        // change.
        control->log.clear();
        form.setWindowState(row.state);
        // The state change alone; offscreen, no change of size follows it.
        EXPECT_EQ(control->callsTo("Height").size(), row.fits);
    }
}

TEST_F(Window, AHeightTheMovieRefusesLeavesItsWidthToo)
{
    Form1& form = start();
    // Set only after the start, so that the fit is what fails. The failed put is still logged,
    // which shows that it was tried and that Width was then skipped.
    control->failingMember = dispid::Height;
    control->log.clear();
    form.show();
    QApplication::processEvents();
    EXPECT_FALSE(control->callsTo("Height").isEmpty());
    EXPECT_TRUE(control->callsTo("Width").isEmpty());
}

TEST_F(Window, TheExitProcedureRunsItsStepsInOrder)
{
    // The screen saver comes back third: by then the geometry and the resume
    // record are written, and the URL window is still there.
    struct Observer final : platform::ScreenSaverService {
        void setScreenSaverActive(bool active) override
        {
            // The start-up calls this with false, because the option is on; that call is not the
            // one to watch.
            if (active)
                onSwitchOn();
        }
        std::function<void()> onSwitchOn;
    } observer;
    QString writtenBefore;
    bool urlWindowBefore = false;
    observer.onSwitchOn = [&] {
        // Reads the file as it stands at this moment, as plain text, because the order of its
        // lines is checked below.
        QFile file(settingsPath());
        if (file.open(QIODevice::ReadOnly))
            writtenBefore = QString::fromUtf8(file.readAll());
        urlWindowBefore = window->urlWindow() != nullptr;
    };
    writeOption(PlayerOption::ScreenSaverOFF, "1");
    writeOption(PlayerOption::ScreenInfoSave, "1");
    writeOption(PlayerOption::ResumePlay, "1");
    control = new test::RecordingControl;
    platform::PlatformServices services = fakes.services();
    platform::ScreenSaverService& screenSaver = observer;
    // Built by hand instead of by create(), because the window needs the observer in place of the
    // fake screen saver; the other four services stay the fakes.
    window = std::make_unique<Form1>(windowedPlayerBuild(), ControlHost{*control, *control},
                                     platform::PlatformServices{services.instance, services.windows, screenSaver,
                                                                services.version, services.launcher},
                                     settingsPath(), "/m/a.swf");
    window->Form_Load();
    pressCharacter('u'); // the URL window exists now
    control->values[dispid::FrameNum] = 250;
    window->close();

    const QStringList lines = writtenBefore.split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts);
    // indexOf matches the whole line, hence the added ".*"; a line that is missing gives -1.
    const auto at = [&](const char* line) { return lines.indexOf(QRegularExpression(QString(line) + ".*")); };
    // Once Height is found, each comparison also proves that its right-hand line exists, as -1
    // could not be the greater.
    EXPECT_GE(at("Height="), 0);
    EXPECT_LT(at("Height="), at("Width="));
    EXPECT_LT(at("Width="), at("Top="));
    EXPECT_LT(at("Top="), at("Left="));
    EXPECT_LT(at("Left="), at("FilePath=file:///m/a.swf"));
    EXPECT_LT(at("FilePath="), at("Position=250"));
    EXPECT_TRUE(urlWindowBefore);
    EXPECT_EQ(window->urlWindow(), nullptr);
}

TEST_F(Window, AFailingResumeStepLeavesTheRecordAndTheLaterSteps)
{
    writeOption(PlayerOption::ScreenSaverOFF, "1");
    writeOption(PlayerOption::ResumePlay, "1");
    ini().writeString(SettingsSection::ResumeInfo, SettingsKey::FilePath, "file:///before.swf");
    start("/a.swf");
    pressCharacter('u');
    // FrameNum fails at exit before the path is written, so even the path of the old record stays.
    control->failingMember = dispid::FrameNum;
    window->close();
    EXPECT_EQ(ini().readString(SettingsSection::ResumeInfo, SettingsKey::FilePath), "file:///before.swf");
    EXPECT_EQ(fakes.screenSaver.calls, QList<bool>({false, true}));
    EXPECT_EQ(window->urlWindow(), nullptr);
}

TEST_F(Window, SavedGeometryComesBackAtTheSameOuterSizeAndPlace)
{
    struct Row {
        const char* name;
        QRect outerPixels;
    };
    // The second place is 2300 * 15 = 34500 by 2250 * 15 = 33750 twips, both too large for a
    // signed 16-bit number.
    const Row rows[] = {
        {"on the screen", {100, 80, 500, 300}},
        {"beyond 32767 twips on a second screen", {2300, 2250, 640, 480}},
    };
    writeOption(PlayerOption::ScreenInfoSave, "1");
    const TwipsPerPixel scale = screenTwipsPerPixel();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Form1& first = start();
        first.show();
        first.measures().setLeft(static_cast<float>(row.outerPixels.x() * scale.x));
        first.measures().setTop(static_cast<float>(row.outerPixels.y() * scale.y));
        first.measures().setWidth(static_cast<float>(row.outerPixels.width() * scale.x));
        first.measures().setHeight(static_cast<float>(row.outerPixels.height() * scale.y));
        QApplication::processEvents();
        // A copy, since the next start() destroys `first`.
        const QRect outer = first.frameGeometry();
        ASSERT_EQ(outer, row.outerPixels);
        first.close();

        Form1& second = start();
        second.show();
        QApplication::processEvents();
        EXPECT_EQ(second.frameGeometry(), outer);
    }
}

TEST_F(Window, AMinimizedWindowKeepsItsLastNormalGeometry)
{
    writeOption(PlayerOption::ScreenInfoSave, "1");
    Form1& form = start();
    form.show();
    form.move(200, 150);
    QApplication::processEvents();
    const QRect normal = form.frameGeometry();
    form.setWindowState(Qt::WindowMinimized);
    // Where the system parks a minimized window.
    form.move(-32000, -32000);
    form.close();

    const TwipsPerPixel scale = screenTwipsPerPixel();
    const IniFile file = ini();
    // Left and Top are stored in twips, Width and Height in pixels: x = 200 is written as 3000 at
    // 15 twips per pixel.
    EXPECT_EQ(file.readInt(SettingsSection::Screen, SettingsKey::Left, 0), static_cast<int>(normal.x() * scale.x));
    EXPECT_EQ(file.readInt(SettingsSection::Screen, SettingsKey::Top, 0), static_cast<int>(normal.y() * scale.y));
    EXPECT_EQ(file.readInt(SettingsSection::Screen, SettingsKey::Width, 0), normal.width());
    EXPECT_EQ(file.readInt(SettingsSection::Screen, SettingsKey::Height, 0), normal.height());
}

TEST_F(Window, NoGeometryIsWrittenWithoutTheOption)
{
    start();
    window->close();
    EXPECT_EQ(ini().readString(SettingsSection::Screen, SettingsKey::Height, "none"), "none");
}

// Waits for the caption to become `expected`, or until a second has gone.
bool captionBecomes(const QWidget& window, const QString& expected)
{
    // qWait runs the event loop, without which the caption's timer could not fire.
    for (int tenth = 0; tenth < 10 && window.windowTitle() != expected; ++tenth)
        QTest::qWait(100);
    return window.windowTitle() == expected;
}

TEST_F(Window, TheCaptionShowsTheMovieNameAndItsFrames)
{
    struct Row {
        const char* name;
        const char* movie;
        int frame;
        int total;
        const char* caption;
    };
    const Row rows[] = {
        {"a local movie", "file:///a/b/clip.swf", 0, 1, "clip.swf [0/1]"},
        {"frame 12 of 300", "file:///home/u/intro.swf", 12, 300, "intro.swf [12/300]"},
        {"no separator", "file://", 0, 0, " [0/0]"},
        {"an internet address has forward slashes, which are separators here",
         "https://example.org/m/a.swf", 3, 9, "a.swf [3/9]"},
        {"ending in a separator", "file:///a/", 1, 2, " [1/2]"},
        {"beyond 16 bits", "file:///long.swf", 39999, 40000, "long.swf [39999/40000]"},
        {"negative numbers keep their sign", "file:///odd.swf", -1, 5, "odd.swf [-1/5]"},
        {"percent signs in the name stay as they are", "file:///m/a%1b%2.swf", 3, 9, "a%1b%2.swf [3/9]"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Form1& form = start();
        control->values[dispid::Movie] = QString::fromUtf8(row.movie);
        control->values[dispid::FrameNum] = row.frame;
        control->values[dispid::TotalFrames] = row.total;
        EXPECT_TRUE(captionBecomes(form, QString::fromUtf8(row.caption))) << form.windowTitle().toStdString();
        EXPECT_EQ(control->log.mid(control->log.size() - 3),
                  QStringList({"get TotalFrames", "get FrameNum", "get Movie"}));
    }
}

TEST_F(Window, TheCaptionStaysWhenTheControlFailsOrTheDisplayIsOff)
{
    Form1& form = start();
    control->values[dispid::TotalFrames] = 10;
    ASSERT_TRUE(captionBecomes(form, " [0/10]"));
    // TotalFrames can still be read as 20, so a half-updated caption would show.
    control->failingMember = dispid::FrameNum;
    control->values[dispid::TotalFrames] = 20;
    // A fixed wait: there is no change to wait for.
    QTest::qWait(250);
    EXPECT_EQ(form.windowTitle(), " [0/10]");

    writeOption(PlayerOption::NotPlayInfoDisplay, "1");
    Form1& quiet = start("/a.swf");
    QTest::qWait(250);
    EXPECT_EQ(quiet.windowTitle(), "Veldorine 3 SE");
}

} // namespace
} // namespace vdn
