#include "engine/swf/Reader.h"
#include "tests/swf/FormatErrorMatch.h"

#include <gtest/gtest.h>
#include <vector>

namespace vdn::swf::test {
namespace {

TEST(Reader, BitFieldsRunMostSignificantBitFirstAcrossBytes)
{
    // 101 | 11110 | 0000011 | 1 : UB3=5, SB5=-2, UB7=3, flag
    const std::vector<std::uint8_t> bytes{0b1011'1110, 0b0000'0111};
    Reader reader(bytes);
    EXPECT_EQ(reader.readUB(3), 5u);
    EXPECT_EQ(reader.readSB(5), -2);
    EXPECT_EQ(reader.readUB(7), 3u);
    EXPECT_TRUE(reader.readFlag());
    EXPECT_TRUE(reader.atEnd());
}

TEST(Reader, ByteReadAfterBitsStartsAtTheNextByte)
{
    const std::vector<std::uint8_t> bytes{0xFF, 0x34, 0x12};
    Reader reader(bytes);
    EXPECT_EQ(reader.readUB(2), 3u);
    EXPECT_EQ(reader.readU16(), 0x1234);
}

TEST(Reader, FixedPointAndEncodedNumbers)
{
    struct Row {
        const char* name;
        std::vector<std::uint8_t> bytes;
        double expected;
        double (*read)(Reader&);
    };
    const Row rows[] = {
        {"FIXED8 1.5", {0x80, 0x01}, 1.5, [](Reader& r) { return r.readFixed8(); }},
        {"FIXED8 -1", {0x00, 0xFF}, -1.0, [](Reader& r) { return r.readFixed8(); }},
        {"FIXED 0.25", {0x00, 0x40, 0x00, 0x00}, 0.25, [](Reader& r) { return r.readFixed16(); }},
        {"FB17 -0.5", {0b1100'0000, 0x00, 0x00}, -0.5, [](Reader& r) { return r.readFB(17); }},
        {"EncodedU32 one byte", {0x7F}, 127, [](Reader& r) { return double(r.readEncodedU32()); }},
        {"EncodedU32 two bytes", {0x80, 0x01}, 128, [](Reader& r) { return double(r.readEncodedU32()); }},
        {"EncodedU32 five bytes", {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, 4294967295.0,
         [](Reader& r) { return double(r.readEncodedU32()); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Reader reader(row.bytes);
        EXPECT_EQ(row.read(reader), row.expected);
        EXPECT_TRUE(reader.atEnd());
    }
}

TEST(Reader, StringsWithAndWithoutTerminator)
{
    const std::vector<std::uint8_t> bytes{'a', 'b', 0, 'c'};
    Reader reader(bytes);
    EXPECT_EQ(reader.readString(), "ab");
    EXPECT_EQ(reader.readString(), "c");
    EXPECT_TRUE(reader.atEnd());
}

TEST(Reader, ReadsPastTheEndFailWithTheOffsetOfTheMissingData)
{
    const std::vector<std::uint8_t> bytes(10, 0);
    Reader outer(bytes, 0x100);
    outer.skip(2);
    Reader tag = outer.subReader(4, "DefineShape3");
    tag.skip(3);
    // A sub-reader stops at its own end, even though the outer data goes on.
    expectFormatError([&] { tag.readU16(); }, {ErrorKind::Truncated, 0x105, "DefineShape3"});
    expectFormatError([&] { outer.subReader(5, "DoAction"); }, {ErrorKind::Truncated, 0x106, ""});
}

TEST(Reader, CountsAreCheckedAgainstTheBytesLeft)
{
    const std::vector<std::uint8_t> bytes(41, 0);
    Reader reader(bytes, 0x1A2C, "DefineShape3");
    reader.requireCount(41, 1, "fill styles");
    try {
        reader.requireCount(300, 1, "fill styles");
        FAIL() << "no error";
    } catch (const FormatError& error) {
        EXPECT_STREQ(error.what(), "DefineShape3 at offset 0x1A2C: 300 fill styles, 41 bytes left");
    }
    // A count whose byte size overflows size_t is still refused.
    expectFormatError([&] { reader.requireCount(SIZE_MAX / 2, 4, "records"); },
                      {ErrorKind::Truncated, 0x1A2C, "DefineShape3"});
}

} // namespace
} // namespace vdn::swf::test
