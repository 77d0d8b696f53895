#pragma once

#include "engine/swf/Movie.h"
#include "tests/swf/FormatErrorMatch.h"
#include "tests/swfwriter/MovieWriter.h"
#include "tests/swfwriter/Records.h"

#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace vdn::swf::test {

// Every test movie has a 550x400 stage: its header is 21 bytes, so the
// first tag starts at 21 and, written with a long header, its body at 27.
inline constexpr std::size_t firstTagOffset = 21;
inline constexpr std::size_t firstLongTagBodyOffset = firstTagOffset + 6;

inline std::vector<std::uint8_t> movieBytes(int version, const std::function<void(swfwriter::MovieWriter&)>& write)
{
    swfwriter::MovieWriter movie(static_cast<std::uint8_t>(version), swfwriter::pixelRect(550, 400));
    write(movie);
    return movie.finish(Compression::None);
}

inline std::shared_ptr<const MovieDefinition> parseTags(int version,
                                                        const std::function<void(swfwriter::MovieWriter&)>& write)
{
    return parseMovie(movieBytes(version, write));
}

// A movie of one tag, written with a long header so its body offset is known.
inline std::vector<std::uint8_t> oneTagMovie(int version, TagCode code, std::span<const std::uint8_t> body)
{
    return movieBytes(version, [&](swfwriter::MovieWriter& movie) {
        movie.tag(code, body, swfwriter::TagHeaderForm::Long);
        movie.showFrame();
    });
}

// A tag body that must fail, alone in a movie, as `expected` says.
struct MalformedTag {
    const char* name;
    TagCode code;
    std::vector<std::uint8_t> body;
    ExpectedError expected;
};

inline void expectEachToFail(const std::vector<MalformedTag>& rows, int version = 8)
{
    for (const MalformedTag& row : rows) {
        SCOPED_TRACE(row.name);
        const auto file = oneTagMovie(version, row.code, row.body);
        expectFormatError([&] { parseMovieStrictly(file); }, row.expected);
    }
}

} // namespace vdn::swf::test
