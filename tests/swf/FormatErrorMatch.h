#pragma once

#include "engine/swf/FormatError.h"
#include "engine/swf/Movie.h"

#include <cstddef>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <span>
#include <string>

namespace vdn::swf::test {

// What a malformed input must raise: kind and offset always, and the tag
// when the fault is inside one.
struct ExpectedError {
    ErrorKind kind;
    std::size_t offset;
    std::string tagName;
};

inline std::string describe(ErrorKind kind)
{
    return errorKindName(kind);
}

// Runs `read`, which must throw FormatError as expected.
inline void expectFormatError(const std::function<void()>& read, const ExpectedError& expected)
{
    try {
        read();
        ADD_FAILURE() << "no error; expected " << describe(expected.kind) << " at " << expected.offset;
    } catch (const FormatError& error) {
        EXPECT_EQ(describe(error.kind()), describe(expected.kind)) << error.what();
        EXPECT_EQ(error.offset(), expected.offset) << error.what();
        EXPECT_EQ(error.tagName(), expected.tagName) << error.what();
    }
}

// Reads a movie as a player does and raises the first fault met: the one
// that refused the file, or else the first tag passed over.
inline void parseMovieStrictly(std::span<const std::uint8_t> file)
{
    const auto movie = parseMovie(file);
    if (!movie->problems.empty())
        throw movie->problems.front();
}

} // namespace vdn::swf::test
