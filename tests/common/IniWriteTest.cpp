/*
 * Pins down the exact bytes a write leaves in the settings file. The table test starts from given
 * bytes, makes one write, compares the whole file, reads the value back and looks for leftover
 * files in the folder. The tests after it cover the integer range, a long value, file permissions,
 * refused names and values, values that need quoting, and a folder that does not exist. A refused
 * or failed write must return false and leave the disk as it was.
 */
#include "SettingsFolder.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include <sys/stat.h>

using namespace std::string_literals;

namespace vdn::test {
namespace {

// before: the file's bytes, nullopt for no file.
struct WriteCase {
    const char* name;
    std::optional<std::string> before;
    const char* section;
    std::string key;
    std::string value;
    // The whole file, not just the changed line, so a lost comment, blank line, carriage return or
    // byte order mark fails the row.
    std::string after;
};

void PrintTo(const WriteCase& row, std::ostream* out) { *out << row.name; }

class IniWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(IniWrite, GivesExactBytes)
{
    const WriteCase& row = GetParam();
    SettingsFolder folder;
    if (row.before)
        folder.writeBytes(*row.before);
    // folder.file() builds a new IniFile from the path at each call, so the read below depends on
    // what reached the disk and not on the object that wrote it.
    EXPECT_TRUE(folder.file().writeString(row.section, row.key, row.value));
    // readBytes() gives an optional, so a file that was not created compares as unequal instead of
    // ending the test in a bad access.
    EXPECT_EQ(folder.readBytes(), row.after);
    // The default separates a key that was not found from an empty value, as in
    // ReplacesWithEmptyValue. For a value with outer spaces this also proves that the quotes added
    // on writing come off again.
    EXPECT_EQ(folder.file().readString(row.section, row.key, "<missing>"), row.value);
    EXPECT_TRUE(folder.strayEntries().isEmpty()) << folder.strayEntries().join(u' ').toStdString();
}

// clang-format off
const WriteCase writeCases[] = {
    {"CreatesFile", std::nullopt, "Screen", "Height", "409", "[Screen]\nHeight=409\n"},
    {"FillsEmptyFile", "", "Screen", "Height", "409", "[Screen]\nHeight=409\n"},
    {"ReplacesInPlace", "[Screen]\nHeight=1\nWidth=2\n", "Screen", "Height", "409", "[Screen]\nHeight=409\nWidth=2\n"},
    {"ReplacesKeepingKeySpellingAndSpaces", "[screen]\n  HEIGHT = 1   \n", "Screen", "Height", "5", "[screen]\n  HEIGHT = 5\n"},
    {"ReplacesQuotedValue", "[ResumeInfo]\nFilePath=\"file:///a b.swf\"\n", "ResumeInfo", "FilePath", "file:///c.swf",
     "[ResumeInfo]\nFilePath=file:///c.swf\n"},
    {"ReplacesEmptyValue", "[S]\nk=\nj=1\n", "S", "k", "2", "[S]\nk=2\nj=1\n"},
    {"ReplacesWithEmptyValue", "[S]\nk=1\n", "S", "k", "", "[S]\nk=\n"},
    {"ReplacesLastLineWithoutLineEnd", "[S]\nk=1", "S", "k", "2", "[S]\nk=2"},
    {"ReplacesOnlyFirstOfTwoKeys", "[S]\nk=1\nk=2\n", "S", "k", "3", "[S]\nk=3\nk=2\n"},
    {"AddsKeyAtEndOfSection", "[Screen]\nHeight=1\n\n[ResumeInfo]\nFilePath=a\n", "Screen", "Width", "2",
     "[Screen]\nHeight=1\nWidth=2\n\n[ResumeInfo]\nFilePath=a\n"},
    {"AddsKeyAfterSectionsComment", "[S]\nk=1\n; note\n\n[T]\n", "S", "j", "2", "[S]\nk=1\n; note\nj=2\n\n[T]\n"},
    {"AddsKeyToSectionWithoutKeys", "[S]\n[T]\nk=1\n", "S", "j", "2", "[S]\nj=2\n[T]\nk=1\n"},
    {"AddsKeyToLastLineWithoutLineEnd", "[S]\nk=1", "S", "j", "2", "[S]\nk=1\nj=2\n"},
    {"AddsKeyToFirstOfTwoSections", "[S]\nk=1\n[S]\nj=9\n", "S", "j", "2", "[S]\nk=1\nj=2\n[S]\nj=9\n"},
    {"AddsSectionAtEnd", "[S]\nk=1\n", "T", "j", "2", "[S]\nk=1\n[T]\nj=2\n"},
    {"AddsSectionAfterLastLineWithoutLineEnd", "[S]\nk=1", "T", "j", "2", "[S]\nk=1\n[T]\nj=2\n"},
    {"KeepsCrLf", "[S]\r\nk=1\r\n", "S", "j", "2", "[S]\r\nk=1\r\nj=2\r\n"},
    {"KeepsCrLfForNewSection", "[S]\r\nk=1", "T", "j", "2", "[S]\r\nk=1\r\n[T]\r\nj=2\r\n"},
    {"KeepsCrLfOnReplacedLine", "[S]\r\nk=1\r\nj=1\r\n", "S", "k", "2", "[S]\r\nk=2\r\nj=1\r\n"},
    {"KeepsByteOrderMark", "\xEF\xBB\xBF[S]\nk=1\n", "S", "k", "2", "\xEF\xBB\xBF[S]\nk=2\n"},
    {"FillsFileOfOnlyByteOrderMark", "\xEF\xBB\xBF", "S", "k", "2", "\xEF\xBB\xBF[S]\nk=2\n"},
    {"KeepsLinesBeforeFirstSection", "k=1\n[S]\n", "S", "k", "2", "k=1\n[S]\nk=2\n"},
    {"WritesEmptyKeyName", "[KeepConnect]\n.swf=1\n", "KeepConnect", "", "1", "[KeepConnect]\n.swf=1\n=1\n"},
    {"ReplacesEmptyKeyName", "[KeepConnect]\n=0\n.swf=0\n", "KeepConnect", "", "1", "[KeepConnect]\n=1\n.swf=0\n"},
    {"SpaceInSectionName", std::nullopt, "Veldorine 3", "ScreenMode", "2", "[Veldorine 3]\nScreenMode=2\n"},
    {"QuotesValueWithOuterSpaces", std::nullopt, "S", "k", " a b ", "[S]\nk=\" a b \"\n"},
    {"QuotesValueInQuotes", std::nullopt, "S", "k", "'x'", "[S]\nk=\"'x'\"\n"},
    {"LeavesInnerQuotesAlone", std::nullopt, "S", "k", "a \"b\"", "[S]\nk=a \"b\"\n"},
    {"ShiftJisBytesAsGiven", std::nullopt, "ResumeInfo", "FilePath", "file://C:\\\x83\x65\x83\x58\x83\x67.swf",
     "[ResumeInfo]\nFilePath=file://C:\\\x83\x65\x83\x58\x83\x67.swf\n"},
    // Damaged files: the lines around the key stay byte for byte.
    {"KeepsBinaryJunk", "\x01\xFF junk\n[Screen\nno equals\n[S]\n\0\0bin\nk=1\n\xC3\x28"s, "S", "k", "2",
     "\x01\xFF junk\n[Screen\nno equals\n[S]\n\0\0bin\nk=2\n\xC3\x28"s},
    {"ReplacesValueCutByNul", "[S]\nk=abc\0junk\nj=1\n"s, "S", "k", "new", "[S]\nk=new\nj=1\n"},
    {"AddsAfterJunkAtEndOfSection", "[S]\nk=1\n\x01\x02\n[T]\n", "S", "j", "2", "[S]\nk=1\n\x01\x02\nj=2\n[T]\n"},
    {"AddsAfterUnclosedSection", "[S]\n[Screen", "Screen", "Height", "1", "[S]\n[Screen\n[Screen]\nHeight=1\n"},
    {"KeepsVeryLongLine", "[S]\n" + std::string(100000, 'z') + "\nk=1\n", "S", "k", "2",
     "[S]\n" + std::string(100000, 'z') + "\nk=2\n"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, IniWrite, ::testing::ValuesIn(writeCases),
                         [](const ::testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

TEST(IniWriteInt, WritesPlainDecimalOfTheWholeRange)
{
    // 40000 does not fit a signed 16-bit integer, and the minimum has no positive counterpart in
    // 32 bits, which matters to code that negates.
    constexpr std::int32_t values[] = {0, 7, -60, 40000, std::numeric_limits<std::int32_t>::max(),
                                       std::numeric_limits<std::int32_t>::min()};
    // One file serves the whole loop: the first write creates it with its section, and later
    // writes must replace the line, since a second Position line would break the byte comparison.
    SettingsFolder folder;
    const IniFile file = folder.file();
    for (const std::int32_t value : values) {
        SCOPED_TRACE(value);
        ASSERT_TRUE(file.writeInt("ResumeInfo", "Position", value));
        EXPECT_EQ(folder.readBytes(), "[ResumeInfo]\nPosition=" + std::to_string(value) + "\n");
        // 1 is not among the values, so a key that was not found cannot pass.
        EXPECT_EQ(file.readInt("ResumeInfo", "Position", 1), value);
    }
}

TEST(IniWriteLongValue, FilePathOf1500BytesReadsBackWhole)
{
    // The prefix has 8 bytes, so 1492 more make 1500.
    const std::string path = "file:///" + std::string(1492, 'p');
    SettingsFolder folder;
    ASSERT_TRUE(folder.file().writeString("ResumeInfo", "FilePath", path));
    EXPECT_EQ(folder.file().readString("ResumeInfo", "FilePath"), path);
}

TEST(IniWritePermissions, RewriteKeepsFilePermissions)
{
    SettingsFolder folder;
    folder.writeBytes("[S]\nk=1\n");
    const QByteArray path = QFile::encodeName(folder.filePath());
    // A new file under the common umask of 022 gets 0644 and not 0640, so a rewrite that swaps in
    // a new file has to carry the mode over.
    ASSERT_EQ(::chmod(path.constData(), 0640), 0);
    ASSERT_TRUE(folder.file().writeString("S", "k", "2"));
    struct stat status {};
    ASSERT_EQ(::stat(path.constData(), &status), 0);
    // The mask drops the file type bits and keeps the permission, set-id and sticky bits.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

// Writes that cannot be read back as given would inject lines or lose bytes.
TEST(IniWriteRefused, UnstorableWritesChangeNothing)
{
    struct Refused {
        const char* name;
        std::string section;
        std::string key;
        std::string value;
    };
    // What some rows would do if written: the key k=j with value 1 would read back as key k with
    // value j=1, the key ;k would be skipped as a comment, and the key with a leading space would
    // lose it. The line feed in the first value would start a section Veldorine 3 with GameMode=1.
    const Refused rows[] = {
        {"LineFeedInValue", "ResumeInfo", "FilePath", "a\n[Veldorine 3]\nGameMode=1"},
        {"CarriageReturnInValue", "S", "k", "a\rb"},
        {"NulInValue", "S", "k", "a\0b"s},
        {"LineFeedInSection", "S]\n[T", "k", "1"},
        {"LineFeedInKey", "S", "k\nj", "1"},
        {"EqualsInKey", "S", "k=j", "1"},
        {"KeyLooksLikeComment", "S", ";k", "1"},
        {"KeyLooksLikeSection", "S", "[k]", "1"},
        {"KeyWithOuterSpace", "S", " k", "1"},
        {"SectionWithOuterSpace", "S ", "k", "1"},
    };
    const std::string before = "[S]\nk=0\n";
    for (const Refused& row : rows) {
        SCOPED_TRACE(row.name);
        SettingsFolder folder;
        folder.writeBytes(before);
        EXPECT_FALSE(folder.file().writeString(row.section, row.key, row.value));
        EXPECT_EQ(folder.readBytes(), before);
    }
}

// Awkward values come back exactly as written.
TEST(IniWriteRoundTrip, ValuesReadBackAsWritten)
{
    // Outer spaces, tabs and quotes would be lost on reading unless the write adds a pair of
    // double quotes around the value, which the read then takes off. The byte 5C within the
    // multi-byte text is also the backslash and must pass unchanged.
    const std::string values[] = {
        "", " lead", "trail ", "\t", "\"q\"", "'q'", "\"", "'", "\"q'", "a=b", ";x", "[x]", "\x83\x5C\x83\x74\x83\x67",
        "\xEF\xBB\xBF", std::string(3000, '='),
    };
    SettingsFolder folder;
    const IniFile file = folder.file();
    for (const std::string& value : values) {
        SCOPED_TRACE(value);
        ASSERT_TRUE(file.writeString("S", "k", value));
        EXPECT_EQ(file.readString("S", "k", "<missing>"), value);
    }
}

TEST(IniWriteMissingFolder, FailsAndCreatesNothing)
{
    SettingsFolder folder;
    const QString missing = folder.folder() + QStringLiteral("/missing");
    const IniFile file(missing + QStringLiteral("/vdnset.ini"));
    EXPECT_FALSE(file.writeString("S", "k", "1"));
    // Checks the folder itself, so a write that creates the missing folder and then fails is
    // caught too.
    EXPECT_FALSE(QFileInfo::exists(missing));
}

} // namespace
} // namespace vdn::test
