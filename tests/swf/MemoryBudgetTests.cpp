/*
 * Builds four movies that take more memory once read than their limit allows, and parses each
 * twice with an explicit budget. At eight times the row's limit the parse must go through; at the
 * limit itself it must throw Unsupported and name the tag being read. The data in a row therefore
 * has to weigh more than its limit but less than eight times it.
 */
#include "engine/swf/Movie.h"
#include "tests/swf/FormatErrorMatch.h"
#include "tests/swf/TestMovies.h"
#include "tests/swfwriter/BitmapWriter.h"
#include "tests/swfwriter/ShapeWriter.h"

#include <gtest/gtest.h>

namespace vdn::swf::test {
namespace {

// Records grow when read; a movie that would grow past its memory budget is
// refused where it crosses it, whichever kind of record does it. Small
// limits stand in for the real one, which is too large to reach in a test.
TEST(MemoryBudget, AMovieGrowingPastItsBudgetIsRefusedWhereItCrossesIt)
{
    struct Row {
        const char* name;
        std::vector<std::uint8_t> file;
        std::size_t limit;
        std::string tagName;
    };
    std::vector<Row> rows;
    // By sizeof(Frame) alone, 1000 frames overrun room for 500 and fit in the 4000 of the larger
    // budget.
    rows.push_back({"a long run of empty frames", movieBytes(8, [](swfwriter::MovieWriter& movie) {
                        for (int i = 0; i < 1000; ++i)
                            movie.showFrame();
                    }),
                    500 * sizeof(Frame), "ShowFrame"});
    rows.push_back({"many small control tags", movieBytes(8, [](swfwriter::MovieWriter& movie) {
                        for (int i = 0; i < 1000; ++i)
                            movie.tag(TagCode::DoAction, std::vector<std::uint8_t>{0});
                    }),
                    500 * sizeof(ControlTag), "DoAction"});
    rows.push_back({"a shape of many short edges", movieBytes(8, [](swfwriter::MovieWriter& movie) {
                        Shape shape{1, 1, {}};
                        // 5000 edges lie between the 1000 records of the limit and the 8000 of the
                        // larger budget.
                        shape.records.assign(5000, StraightEdgeRecord{{1}, {0}});
                        movie.tag(TagCode::DefineShape, swfwriter::defineShapeBody(shape));
                    }),
                    1000 * sizeof(ShapeRecord), "DefineShape"});
    rows.push_back({"a small zlib stream of many pixels", movieBytes(8, [](swfwriter::MovieWriter& movie) {
                        // 4 MiB of zeros deflate to very little, yet unpack past the 1 MiB limit.
                        const std::vector<std::uint8_t> zeros(1024 * 1024 * 4, 0);
                        movie.tag(TagCode::DefineBitsLossless2,
                                  swfwriter::defineBitsLosslessBody(1, 5, 1024, 1024, {}, zeros, 2));
                    }),
                    1024 * 1024, "DefineBitsLossless2"});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Shows that the budget, not some other refusal, causes the throw below.
        EXPECT_NO_THROW(parseMovie(row.file, row.limit * 8));
        try {
            // Calls parseMovie directly, so the error has to leave the parse and not merely be
            // listed in problems.
            parseMovie(row.file, row.limit);
            ADD_FAILURE() << "no error";
        } catch (const FormatError& error) {
            EXPECT_EQ(error.kind(), ErrorKind::Unsupported) << error.what();
            EXPECT_EQ(error.tagName(), row.tagName) << error.what();
        }
    }
}

} // namespace
} // namespace vdn::swf::test
