#include "engine/avm1/Utf8.h"

#include <gtest/gtest.h>

namespace vdn::avm1 {
namespace {

// A character beyond U+FFFF written as two 3-byte halves becomes its
// 4-byte form; anything else, a cut half at the very end included, stays
// byte for byte.
TEST(Utf8, SurrogateHalvesJoinIntoOneCharacter)
{
    struct Row {
        const char* name;
        std::string in;
        std::string out;
    };
    const Row rows[] = {
        {"pair", "a\xED\xA0\x80\xED\xB0\x82z", "a\xF0\x90\x80\x82z"},
        {"plain text", "plain", "plain"},
        {"lone high half", "\xED\xA0\x80x", "\xED\xA0\x80x"},
        {"low half first", "\xED\xB0\x82\xED\xA0\x80", "\xED\xB0\x82\xED\xA0\x80"},
        {"cut at the end", "\xED\xA0\x80\xED\xB0", "\xED\xA0\x80\xED\xB0"},
        {"lead byte alone", "\xED", "\xED"},
        {"other ED character", "\xED\x9F\xBF", "\xED\x9F\xBF"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(joinSurrogateHalves(row.in), row.out);
    }
}

} // namespace
} // namespace vdn::avm1
