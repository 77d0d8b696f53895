/*
 * Checks which integer and which text IniFile gives for a key, depending on the bytes of the file.
 * One table drives the parameterized test: a row's bytes go into a fresh SettingsFolder, then
 * readInt and readString look up the same section and key, each with its own default. Further
 * tests read values of 1500 bytes and of a megabyte, and put a folder where the file should be. A
 * test builds its own SettingsFolder, so no file passes from one test to the next.
 */
#include "SettingsFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

using namespace std::string_literals;

namespace vdn::test {
namespace {

// Must differ from 0 and from the numbers stored in the rows: k=on gives 0 because a value is
// there, while an empty value and a missing key give 42.
constexpr std::int32_t Default = 42;
// Lets a missing key be told from an empty value, which reads as an empty string. It has to stand
// above readCases, which copies it while these globals are initialised from top to bottom.
const std::string DefaultText = "<default>";

// text: the file's bytes, nullopt for no file.
struct ReadCase {
    // Also serves as the test name's suffix, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    // A std::string so that it can hold NUL bytes. Rows with a NUL inside need the s suffix, since
    // a plain literal would end at the first NUL.
    std::optional<std::string> text;
    const char* section;
    const char* key;
    // Follows from the leading digits: 12abc gives 12 and 1.9 gives 1. A value without leading
    // digits gives 0, and one past either end of the range gives that end.
    std::int32_t expectedInt;
    // The value after outer spaces and then one matching pair of quotes are taken off. Spaces
    // inside the quotes stay, so the quoted " 12 " keeps them and its integer is 0.
    std::string expectedString;
};

// GoogleTest finds this by the type's namespace and prints the row's name; without it a failure
// would show the row as raw bytes.
void PrintTo(const ReadCase& row, std::ostream* out) { *out << row.name; }

class IniRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniRead, GivesIntegerAndText)
{
    const ReadCase& row = GetParam();
    SettingsFolder folder;
    // Leaving out the write is what sets NoFile apart from EmptyFile: an empty string still
    // creates a file of no bytes.
    if (row.text)
        folder.writeBytes(*row.text);
    const IniFile file = folder.file();
    EXPECT_EQ(file.readInt(row.section, row.key, Default), row.expectedInt);
    EXPECT_EQ(file.readString(row.section, row.key, DefaultText), row.expectedString);
}

constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t Min = std::numeric_limits<std::int32_t>::min();

// clang-format off
const ReadCase readCases[] = {
    {"NoFile", std::nullopt, "Screen", "Height", Default, DefaultText},
    {"EmptyFile", "", "Screen", "Height", Default, DefaultText},
    {"MissingSection", "[Other]\nHeight=5\n", "Screen", "Height", Default, DefaultText},
    {"MissingKey", "[Screen]\nWidth=5\n", "Screen", "Height", Default, DefaultText},
    {"Plain", "[Screen]\nHeight=409\n", "Screen", "Height", 409, "409"},
    {"Negative", "[Screen]\nLeft=-60\n", "Screen", "Left", -60, "-60"},
    {"LeadingZeros", "[Screen]\nTop=007\n", "Screen", "Top", 7, "007"},
    {"DigitsThenText", "[S]\nk=12abc\n", "S", "k", 12, "12abc"},
    {"DecimalPoint", "[S]\nk=1.9\n", "S", "k", 1, "1.9"},
    {"Word", "[S]\nk=on\n", "S", "k", 0, "on"},
    {"PlusSign", "[S]\nk=+5\n", "S", "k", 0, "+5"},
    {"MinusAlone", "[S]\nk=-\n", "S", "k", 0, "-"},
    {"MinusThenSpace", "[S]\nk=- 5\n", "S", "k", 0, "- 5"},
    {"Hexadecimal", "[S]\nk=0x10\n", "S", "k", 0, "0x10"},
    {"EmptyValueGivesDefault", "[S]\nk=\n", "S", "k", Default, ""},
    {"QuotedEmptyValue", "[S]\nk=\"\"\n", "S", "k", Default, ""},
    {"Int32Max", "[S]\nk=2147483647\n", "S", "k", Max, "2147483647"},
    {"Int32Min", "[S]\nk=-2147483648\n", "S", "k", Min, "-2147483648"},
    {"AboveRangeClamps", "[S]\nk=2147483648\n", "S", "k", Max, "2147483648"},
    {"FarAboveRangeClamps", "[S]\nk=99999999999999999999999\n", "S", "k", Max, "99999999999999999999999"},
    {"BelowRangeClamps", "[S]\nk=-2147483649\n", "S", "k", Min, "-2147483649"},
    {"SectionInCapitals", "[SCREEN]\nHeight=3\n", "Screen", "Height", 3, "3"},
    {"KeyInSmallLetters", "[Screen]\nheight=3\n", "Screen", "Height", 3, "3"},
    {"SpacesTrimmed", "  [  Screen  ]  \n  Height  =  5  \n", "Screen", "Height", 5, "5"},
    {"TabsTrimmed", "[Screen]\n\tHeight\t=\t5\t\n", "Screen", "Height", 5, "5"},
    {"SpaceInsideSectionName", "[Veldorine 3]\nGameMode=1\n", "Veldorine 3", "GameMode", 1, "1"},
    {"DoubleQuotesRemoved", "[S]\nk=\" 12 \"\n", "S", "k", 0, " 12 "},
    {"SingleQuotesRemoved", "[S]\nk='7'\n", "S", "k", 7, "7"},
    {"OnlyOnePairOfQuotesRemoved", "[S]\nk=\"\"x\"\"\n", "S", "k", 0, "\"x\""},
    {"MismatchedQuotesKept", "[S]\nk=\"x'\n", "S", "k", 0, "\"x'"},
    {"LoneQuoteKept", "[S]\nk=\"\n", "S", "k", 0, "\""},
    {"EqualsInsideValue", "[S]\nk=a=b\n", "S", "k", 0, "a=b"},
    {"SemicolonInsideValue", "[S]\nk=1;2\n", "S", "k", 1, "1;2"},
    {"NulEndsValue", "[S]\nk=12\0" "34\n"s, "S", "k", 12, "12"},
    {"BytesAboveAscii", "[ResumeInfo]\nFilePath=file://C:\\\x83\x65\x83\x58\x83\x67.swf\n", "ResumeInfo", "FilePath", 0,
     "file://C:\\\x83\x65\x83\x58\x83\x67.swf"},
    {"EmptyKeyName", "[KeepConnect]\n.swf=0\n=1\n", "KeepConnect", "", 1, "1"},
    {"EmptyKeyNameWithSpace", "[KeepConnect]\n = 1\n", "KeepConnect", "", 1, "1"},
    {"DotKeyIsNotEmptyKey", "[KeepConnect]\n.swf=1\n", "KeepConnect", "", Default, DefaultText},
    {"FirstOfTwoKeysCounts", "[S]\nk=1\nk=2\n", "S", "k", 1, "1"},
    {"FirstOfTwoSectionsCounts", "[S]\nk=1\n[S]\nk=2\n", "S", "k", 1, "1"},
    {"SecondSectionNotRead", "[S]\na=1\n[T]\n[s]\nk=2\n", "S", "k", Default, DefaultText},
    {"KeyInOtherSection", "[T]\nk=1\n[S]\nj=2\n", "S", "k", Default, DefaultText},
    {"KeyBeforeAnySection", "k=1\n[S]\nj=2\n", "S", "k", Default, DefaultText},
    {"CommentSkipped", "[S]\n;k=1\nk=2\n", "S", "k", 2, "2"},
    {"IndentedComment", "[S]\n   ;k=1\n", "S", "k", Default, DefaultText},
    {"TextAfterSectionBracket", "[S] ; geometry\nk=3\n", "S", "k", 3, "3"},
    {"ByteOrderMarkSkipped", "\xEF\xBB\xBF[S]\nk=4\n", "S", "k", 4, "4"},
    {"CrLfLineEnds", "[S]\r\nk=5\r\nj=6\r\n", "S", "k", 5, "5"},
    {"NoLineEndAtLast", "[S]\nk=6", "S", "k", 6, "6"},
    {"BlankLinesAndSpaces", "\n\n[S]\n\n   \nk=7\n\n", "S", "k", 7, "7"},
    // Damaged files: whatever can still be read is read.
    {"BinaryJunkAround", "\x01\x02\xFF\xFE junk\n[S]\n\x7F\x80\x81\nk=8\n\xC3\x28\n", "S", "k", 8, "8"},
    {"NulBytesInJunk", "\0\0\0\n[S]\n\0junk\0\nk=9\n"s, "S", "k", 9, "9"},
    {"NulInsideKeyLine", "[S]\nk\0=1\nk=2\n"s, "S", "k", 2, "2"},
    {"LineWithoutEquals", "[S]\nno equals here\nk=10\n", "S", "k", 10, "10"},
    {"KeyWordWithoutEqualsIsNoKey", "[S]\nk\n", "S", "k", Default, DefaultText},
    {"UnclosedSectionOpensNothing", "[S]\n[Screen\nk=11\n", "S", "k", 11, "11"},
    {"UnclosedSectionIsNotTheSection", "[Screen\nHeight=1\n", "Screen", "Height", Default, DefaultText},
    {"EmptySectionName", "[]\nk=1\n[S]\nk=12\n", "S", "k", 12, "12"},
    {"OnlyByteOrderMark", "\xEF\xBB\xBF", "S", "k", Default, DefaultText},
    {"LoneCarriageReturns", "[S]\r\r\nk=13\r\r\n", "S", "k", 13, "13"},
    {"VeryLongLineBefore", std::string(1 << 20, 'x') + "\n[S]\nk=14\n", "S", "k", 14, "14"},
    {"VeryLongSectionName", "[" + std::string(100000, 'S') + "]\nk=1\n[S]\nk=15", "S", "k", 15, "15"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, IniRead, ::testing::ValuesIn(readCases),
                         [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(IniReadLongValue, ReadsFilePathOf1500BytesWhole)
{
    std::string path = "file:///";
    // Adds whole pieces, folder0/, folder1/ and so on, until at least 1500 bytes are reached; the
    // resize below then cuts off what runs over. Numbered pieces make a lost or repeated stretch
    // show up in the comparison.
    for (int i = 0; path.size() < 1500; ++i)
        path += "folder" + std::to_string(i) + "/";
    path.resize(1500);
    SettingsFolder folder;
    // The key after the long line shows that reading goes on at the right place.
    folder.writeBytes("[ResumeInfo]\r\nFilePath=" + path + "\r\nPosition=250\r\n");
    const IniFile file = folder.file();
    EXPECT_EQ(file.readString("ResumeInfo", "FilePath"), path);
    EXPECT_EQ(file.readInt("ResumeInfo", "Position", 0), 250);
}

TEST(IniReadLongValue, ReadsMegabyteValueWhole)
{
    const std::string value(1 << 20, 'v');
    SettingsFolder folder;
    folder.writeBytes("[S]\nk=" + value);
    EXPECT_EQ(folder.file().readString("S", "k"), value);
}

TEST(IniReadFolder, SettingsFileThatIsAFolderReadsAsDefaults)
{
    SettingsFolder folder;
    // The name has to be the one SettingsFolder::filePath() gives, or this would merely repeat the
    // case of no file.
    ASSERT_TRUE(QDir(folder.folder()).mkdir(QStringLiteral("vdnset.ini")));
    EXPECT_EQ(folder.file().readInt("S", "k", Default), Default);
    EXPECT_EQ(folder.file().readString("S", "k", DefaultText), DefaultText);
}

} // namespace
} // namespace vdn::test
