/*
 * Checks that a movie and its frame pass from one player window to the next through the settings
 * file. Closing a window that started with the resume option on writes the record, and the next
 * start without a movie reads it back into Movie and FrameNum, then calls Play. Since start()
 * makes a new window and a new control, the record can reach the second run through the file
 * alone.
 */
#include "common/ResumeRecord.h"
#include "tests/player/PlayerFixture.h"

#include <QRegularExpression>

namespace vdn {
namespace {

using Resume = test::PlayerFixture;

QStringList resumeCalls(const test::RecordingControl& control)
{
    return control.log.filter(QRegularExpression("^(put Movie|put FrameNum|call Play)"));
}

TEST_F(Resume, TheNextStartWithoutAMovieContinuesWhereTheLastOneLeft)
{
    writeOption(PlayerOption::ResumePlay, "1");
    struct Row {
        const char* name;
        int frame;
    };
    // Frames beyond 16 bits are kept too, rather than leaving an older record.
    for (const Row& row : {Row{"frame 250", 250}, Row{"frame 40000", 40000}}) {
        SCOPED_TRACE(row.name);
        start("/m/a.swf");
        // The frame is set on the control after the start, because the record takes its position
        // from the control when the window closes.
        control->values[dispid::FrameNum] = row.frame;
        window->close();

        start();
        EXPECT_EQ(resumeCalls(*control),
                  QStringList({"put Movie file://", "put Movie file:///m/a.swf",
                               QStringLiteral("put FrameNum %1").arg(row.frame), "call Play"}));
    }
}

TEST_F(Resume, AStartWithAMovieOverwritesTheRecordAtExit)
{
    writeOption(PlayerOption::ResumePlay, "1");
    ini().writeString(SettingsSection::ResumeInfo, SettingsKey::FilePath, "file:///old.swf");
    start("/new.swf");
    window->close();
    EXPECT_EQ(ini().readString(SettingsSection::ResumeInfo, SettingsKey::FilePath), "file:///new.swf");
    // The -1 tells a missing position from a stored 0.
    EXPECT_EQ(ini().readInt(SettingsSection::ResumeInfo, SettingsKey::Position, -1), 0);
}

TEST_F(Resume, NoRecordIsWrittenWithoutTheOptionAtStart)
{
    start("/a.swf");
    // Turned on while the player runs: the running player still writes nothing.
    writeOption(PlayerOption::ResumePlay, "1");
    window->close();
    EXPECT_EQ(ini().readString(SettingsSection::ResumeInfo, SettingsKey::FilePath, "none"), "none");
}

TEST_F(Resume, AMissingRecordHandsTheControlAnEmptyMovie)
{
    writeOption(PlayerOption::ResumePlay, "1");
    start();
    EXPECT_EQ(resumeCalls(*control), QStringList({"put Movie file://", "put Movie ", "put FrameNum 0", "call Play"}));
}

TEST_F(Resume, ALongStoredPathResumesWhole)
{
    struct Row {
        const char* name;
        std::string stored;
    };
    // Beyond the old 1023-byte buffer, and with a three-byte character across
    // where that buffer ended.
    const Row rows[] = {
        {"1100 single-byte characters", std::string(1100, 'a')},
        {"a character across byte 1023", std::string(1022, 'b') + "\xE3\x81\x82" + std::string(500, 'c')},
    };
    writeOption(PlayerOption::ResumePlay, "1");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Counted in bytes, the second path has 1022 + 3 + 500 = 1525, and its three-byte
        // character must not be cut.
        ini().writeString(SettingsSection::ResumeInfo, SettingsKey::FilePath, row.stored);
        start();
        EXPECT_EQ(control->values[dispid::Movie].toString().toStdString(), row.stored);
    }
}

} // namespace
} // namespace vdn
