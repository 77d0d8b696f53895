/*
 * Runs the player's start-up, Form_Load, against different command lines, settings and fake
 * services, and checks what reaches the control, the window and the services. Options and stored
 * values go into the settings file first, because start() builds the window and loads it in one
 * go; create() leaves room to change the window in between. Each start replaces the window and the
 * control, so a reference from an earlier start is dead and the log covers the current window
 * only.
 */
#include "tests/player/PlayerFixture.h"

#include <QRegularExpression>

namespace vdn {
namespace {

using Startup = test::PlayerFixture;

TEST_F(Startup, PutsTheCommandLineIntoMovie)
{
    struct Row {
        const char* name;
        const char* commandLine;
        const char* movie;
    };
    const Row rows[] = {
        {"no arguments", "", "file://"},
        {"quoted path with blanks", "\"/a folder with spaces/clip.swf\"", "file:///a folder with spaces/clip.swf"},
        {"unquoted path with blanks", "/a folder with spaces/clip.swf", "file:///a folder with spaces/clip.swf"},
        {"quote only at the start", "\"/a b.swf", "file://\"/a b.swf"},
        {"quotes inside", "/a \"b\" c.swf", "file:///a \"b\" c.swf"},
        {"a lone quote", "\"", "file://"},
        {"two quoted paths keep their inner quotes", "\"/a.swf\" \"/b.swf\"", "file:///a.swf\" \"/b.swf"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        start(QString::fromUtf8(row.commandLine));
        EXPECT_EQ(control->values[dispid::Movie].toString().toStdString(), row.movie);
        EXPECT_EQ(control->log.mid(0, 2), QStringList({"get Movie", QStringLiteral("put Movie ") + row.movie}));
    }
}

TEST_F(Startup, WithoutASettingsFileAppliesTheDefaults)
{
    Form1& form = start();
    EXPECT_EQ(control->callsTo("ScaleMode"), QStringList{"put ScaleMode 0"});
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(form.playInfoTimerEnabled());
    EXPECT_EQ(form.geometrySaveOn(), 0);
    EXPECT_EQ(form.resumeOn(), 0);
    EXPECT_EQ(form.gameModeOn(), 0);
    EXPECT_TRUE(fakes.screenSaver.calls.isEmpty());
    EXPECT_TRUE(fakes.windows.closedCaptions.isEmpty());
    const TwipsPerPixel scale = screenTwipsPerPixel();
    // At 15 twips per pixel this is 480 * 15 = 7200 by 411 * 15 = 6165.
    EXPECT_FLOAT_EQ(form.measures().width(), static_cast<float>(480 * scale.x));
    EXPECT_FLOAT_EQ(form.measures().height(), static_cast<float>(411 * scale.y));
    EXPECT_EQ(form.windowTitle(), "Veldorine 3 SE");
    EXPECT_EQ(form.programTitle(), "Veldorine 3 SE");
    // Reading the options must not create the file.
    EXPECT_TRUE(QFile::exists(folder.filePath("vdnset.ini")) == false);
}

TEST_F(Startup, OnlyAnOptionOfExactlyOneIsOn)
{
    struct Row {
        const char* value;
        bool topmostAfter; // the window starts topmost
    };
    const Row rows[] = {{"0", false}, {"1", true}, {"2", true}, {"-1", true}, {"yes", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        writeOption(PlayerOption::AlwaysFront, row.value);
        writeOption(PlayerOption::GameMode, row.value);
        create();
        // Set between create() and Form_Load(): a window that was not topmost would stay so for 2
        // and -1, and look the same as one the start-up had taken down.
        window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        window->Form_Load();
        // A word reads as 0 and so takes the window out of the topmost group;
        // 2 and -1 leave it alone.
        EXPECT_EQ(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint), row.topmostAfter);
        // Game mode asks for exactly 1, so 2 and -1 count as off.
        EXPECT_EQ(window->gameModeOn(), std::string_view(row.value) == "1" ? 1 : 0);
    }
}

TEST_F(Startup, ScaleModeIsPutOnlyForItsThreeValues)
{
    for (const char* stored : {"0", "1", "2", "3", "-1", "x"}) {
        SCOPED_TRACE(stored);
        ini().writeString(SettingsSection::Veldorine3, SettingsKey::ScreenMode, stored);
        start();
        // A word reads as 0 and is put as 0, while 3 and -1 put nothing, so the control keeps the
        // mode it has.
        const std::string value(stored);
        const QStringList expected = value == "0" || value == "x"   ? QStringList{"put ScaleMode 0"}
                                     : value == "1"                 ? QStringList{"put ScaleMode 1"}
                                     : value == "2"                 ? QStringList{"put ScaleMode 2"}
                                                                    : QStringList{};
        EXPECT_EQ(control->callsTo("ScaleMode"), expected);
    }
}

TEST_F(Startup, VersionPicksTheFrameAllowance)
{
    struct Row {
        int major, minor;
        std::int16_t classic;
    };
    // The rows fit two separate tests: the allowance is 0 when major is at least 5 and minor at
    // least 1. So 5.1 gives 0, while 4.10 fails on the major number and 10.0 on the minor one.
    const Row rows[] = {{4, 10, 1}, {5, 0, 1}, {5, 1, 0}, {5, 2, 0}, {6, 0, 1}, {6, 1, 0}, {6, 2, 0}, {10, 0, 1}, {-6, 1, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.major << "." << row.minor);
        fakes.version.version = {row.major, row.minor};
        EXPECT_EQ(start().classicFrame(), row.classic);
    }
}

TEST_F(Startup, HandOverClosesTheEarlierPlayerUnderAnotherName)
{
    writeOption(PlayerOption::NotMultiStart, "1");
    fakes.instance.running = true;
    QString captionWhileClosing;
    // The hook runs inside Form_Load, when window is already assigned. It must see the new player
    // under its other name, or a search for the caption "Veldorine 3 SE" could find the new window
    // as well.
    fakes.windows.onClose = [this, &captionWhileClosing](const QString&) { captionWhileClosing = window->windowTitle(); };
    Form1& form = start();
    EXPECT_EQ(fakes.windows.closedCaptions, QStringList{"Veldorine 3 SE"});
    EXPECT_EQ(captionWhileClosing, "Veldorine 3-2 SE");
    // The window takes its usual caption back, but the program title keeps the -2.
    EXPECT_EQ(form.windowTitle(), "Veldorine 3 SE");
    EXPECT_EQ(form.programTitle(), "Veldorine 3-2 SE");
}

TEST_F(Startup, NoHandOverWithoutAnEarlierInstance)
{
    writeOption(PlayerOption::NotMultiStart, "1");
    Form1& form = start();
    EXPECT_TRUE(fakes.windows.closedCaptions.isEmpty());
    EXPECT_EQ(form.programTitle(), "Veldorine 3 SE");
}

TEST_F(Startup, ResumesOnlyWhenStartedWithoutAMovie)
{
    writeOption(PlayerOption::ResumePlay, "1");
    ini().writeString(SettingsSection::ResumeInfo, SettingsKey::FilePath, "file:///m/a.swf");
    ini().writeString(SettingsSection::ResumeInfo, SettingsKey::Position, "250");

    Form1& resumed = start();
    EXPECT_EQ(resumed.resumeOn(), 1);
    EXPECT_EQ(control->log.filter(QRegularExpression("^(put Movie|put FrameNum|call Play)")),
              QStringList({"put Movie file://", "put Movie file:///m/a.swf", "put FrameNum 250", "call Play"}));

    // Destroys the window behind `resumed`, which must not be used from here on.
    Form1& withMovie = start("/other.swf");
    EXPECT_EQ(withMovie.resumeOn(), 1);
    EXPECT_EQ(control->callsTo("Movie").filter("put"), QStringList{"put Movie file:///other.swf"});
    EXPECT_TRUE(control->callsTo("Play").isEmpty());
}

TEST_F(Startup, TheEarlierPlayersResumeRecordIsReadAfterTheHandOver)
{
    writeOption(PlayerOption::NotMultiStart, "1");
    writeOption(PlayerOption::ResumePlay, "1");
    fakes.instance.running = true;
    // The earlier player writes its record as it closes. A start-up that read the record before
    // the hand-over would find none and put an empty movie.
    fakes.windows.onClose = [this](const QString&) {
        ini().writeString(SettingsSection::ResumeInfo, SettingsKey::FilePath, "file:///earlier.swf");
        ini().writeString(SettingsSection::ResumeInfo, SettingsKey::Position, "7");
    };
    start();
    EXPECT_EQ(control->values[dispid::Movie].toString(), "file:///earlier.swf");
    EXPECT_EQ(control->values[dispid::FrameNum].toInt(), 7);
}

TEST_F(Startup, ScreenSaverIsSwitchedOffWhenAsked)
{
    writeOption(PlayerOption::ScreenSaverOFF, "1");
    start();
    // One call and no more, with false for off.
    EXPECT_EQ(fakes.screenSaver.calls, QList<bool>{false});
}

TEST_F(Startup, ReloadKeepsTheMovieAndTheFlags)
{
    writeOption(PlayerOption::NotPlayInfoDisplay, "1");
    writeOption(PlayerOption::GameMode, "1");
    Form1& form = start("/a.swf");
    EXPECT_FALSE(form.playInfoTimerEnabled());

    writeOption(PlayerOption::NotPlayInfoDisplay, "0");
    writeOption(PlayerOption::GameMode, "0");
    control->log.clear();
    // A second load of the same window: the movie is not put again, and the options changed in the
    // file are not taken up.
    form.Form_Load();
    EXPECT_TRUE(control->callsTo("Movie").filter("put").isEmpty());
    EXPECT_FALSE(form.playInfoTimerEnabled());
    EXPECT_EQ(form.gameModeOn(), 1);
}

TEST_F(Startup, SavedGeometryReplacesTheDefaultSize)
{
    writeOption(PlayerOption::ScreenInfoSave, "1");
    ini().writeString(SettingsSection::Screen, SettingsKey::Height, "300");
    ini().writeString(SettingsSection::Screen, SettingsKey::Width, "400");
    Form1& form = start();
    EXPECT_EQ(form.geometrySaveOn(), 1);
    const TwipsPerPixel scale = screenTwipsPerPixel();
    // Stored sizes are pixels: 400 * 15 = 6000 twips wide.
    EXPECT_FLOAT_EQ(form.measures().width(), static_cast<float>(400 * scale.x));
    EXPECT_FLOAT_EQ(form.measures().height(), static_cast<float>(300 * scale.y));
}

TEST_F(Startup, WithoutSavedGeometryTheFirstRunOpensAtTheDefaults)
{
    writeOption(PlayerOption::ScreenInfoSave, "1");
    Form1& form = start();
    const TwipsPerPixel scale = screenTwipsPerPixel();
    EXPECT_FLOAT_EQ(form.measures().width(), static_cast<float>(480 * scale.x));
    // With the option on and nothing stored the height is 409 pixels, not the 411 used with the
    // option off.
    EXPECT_FLOAT_EQ(form.measures().height(), static_cast<float>(409 * scale.y));
    EXPECT_FLOAT_EQ(form.measures().left(), 0.0f);
    EXPECT_FLOAT_EQ(form.measures().top(), 0.0f);
}

} // namespace
} // namespace vdn
