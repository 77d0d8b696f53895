#include "engine/avm1/NumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vdn::avm1 {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

TEST(NumberFormat, PrintsNumbersAsFlashPlayerDoes)
{
    struct Row {
        double value;
        const char* text;
    };
    const Row rows[] = {
        {0, "0"},
        {-0.0, "0"},
        {1, "1"},
        {-42, "-42"},
        {0.5, "0.5"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {123456789012345, "123456789012345"},
        {999999999999999, "999999999999999"},
        {1e15, "1e+15"},
        {-8.64e15, "-8.64e+15"},
        {1.5e300, "1.5e+300"},
        {123456789012345678.0, "1.23456789012346e+17"},
        {0.00001, "0.00001"},
        {0.000123, "0.000123"},
        {0.000001, "1e-6"},
        {1e-98, "1e-98"},
        {4.94065645841247e-324, "4.94065645841247e-324"},
        {2.718281828459045, "2.71828182845905"},
        {std::numeric_limits<double>::max(), "1.79769313486231e+308"},
        {-std::numeric_limits<double>::max(), "-1.79769313486231e+308"},
        {1.797693134862315e308, "1.79769313486231e+308"},
        {1.79769313486231e308, "1.79769313486231e+308"},
        {1.7976931348622e308, "1.7976931348622e+308"},
        {2147483648.0, "2147483648"},
        {12.75, "12.75"},
        {nan, "NaN"},
        {infinity, "Infinity"},
        {-infinity, "-Infinity"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(numberToString(row.value), row.text);
    }
}

TEST(NumberFormat, PrintsIntegersInOtherRadixes)
{
    EXPECT_EQ(numberToStringRadix(255, 16), "ff");
    EXPECT_EQ(numberToStringRadix(-255, 2), "-11111111");
    EXPECT_EQ(numberToStringRadix(35.9, 36), "z");
    EXPECT_EQ(numberToStringRadix(0.5, 10), "0.5");
}

TEST(NumberFormat, ReadsStringsByTheImplicitConversion)
{
    struct Row {
        const char* text;
        double value;
    };
    const Row rows[] = {
        {"42", 42},
        {"  42", 42},
        {"-12.5", -12.5},
        {".5", 0.5},
        {"1e3", 1000},
        {"0x1F", 31},
        {"0xFFFFFFFF", -1},
        {"010", 8},
        {"-010", -8},
        {"09", 9},
        {"150a", nan},
        {"abc", nan},
        {"", nan},
        {"0x", nan},
        {"1e", nan},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const double value = stringToNumber(row.text);
        if (std::isnan(row.value))
            EXPECT_TRUE(std::isnan(value)) << value;
        else
            EXPECT_EQ(value, row.value);
    }
}

TEST(NumberFormat, ParsesIntAndFloatLikeTheGlobalFunctions)
{
    EXPECT_EQ(parseIntString("12px", 0), 12);
    EXPECT_EQ(parseIntString("  -7", 0), -7);
    EXPECT_EQ(parseIntString("0x1A", 0), 26);
    EXPECT_EQ(parseIntString("ff", 16), 255);
    EXPECT_EQ(parseIntString("z", 36), 35);
    EXPECT_EQ(parseIntString("1.9", 0), 1);
    EXPECT_TRUE(std::isnan(parseIntString("px", 0)));
    EXPECT_TRUE(std::isnan(parseIntString("1", 37)));
    EXPECT_EQ(parseFloatString("3.25kg"), 3.25);
    EXPECT_EQ(parseFloatString(" -1e2x"), -100);
    EXPECT_TRUE(std::isnan(parseFloatString("e5")));
}

TEST(NumberFormat, WrapsToThirtyTwoBits)
{
    EXPECT_EQ(toInt32(4294967296.0), 0);
    EXPECT_EQ(toInt32(2147483648.0), -2147483647 - 1);
    EXPECT_EQ(toInt32(-1.9), -1);
    EXPECT_EQ(toInt32(nan), 0);
    EXPECT_EQ(toInt32(infinity), 0);
    EXPECT_EQ(toUint32(-1), 4294967295u);
}

} // namespace
} // namespace vdn::avm1
