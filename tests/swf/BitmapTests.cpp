#include "engine/swf/Movie.h"
#include "tests/swf/FormatErrorMatch.h"
#include "tests/swf/TestMovies.h"
#include "tests/swfwriter/BitmapWriter.h"

#include <gtest/gtest.h>

namespace vdn::swf::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

const Bitmap& bitmapIn(const MovieDefinition& movie, std::uint16_t id)
{
    return std::get<Bitmap>(*movie.character(id));
}

TEST(LosslessBitmap, EveryFormatExpandsToPremultipliedArgb)
{
    struct Row {
        const char* name;
        int version;
        std::uint8_t format;
        std::uint16_t width;
        std::uint16_t height;
        Bytes table;
        Bytes rows;
        std::vector<std::uint32_t> pixels;
    };
    const Row rows[] = {
        {"format 3, RGB table, rows padded to 4, index beyond the table", 1, 3, 3, 2,
         {0x10, 0x20, 0x30, 0xFF, 0xFF, 0xFF},
         {0, 1, 0, 0xEE, 1, 1, 9, 0xEE},
         {0xFF102030, 0xFFFFFFFF, 0xFF102030, 0xFFFFFFFF, 0xFFFFFFFF, 0x00000000}},
        {"format 3, RGBA table, colour above alpha clamped", 2, 3, 2, 1,
         {0x40, 0x20, 0x10, 0x80, 0xFF, 0x00, 0x00, 0x10},
         {0, 1, 0, 0},
         {0x80402010, 0x10100000}},
        {"format 4, 15-bit RGB, rows padded to 4", 1, 4, 1, 2,
         {},
         {0x7F, 0xFF, 0, 0, 0x00, 0x1F, 0, 0},
         {0xFFFFFFFF, 0xFF0000FF}},
        {"format 5, 24-bit RGB with a pad byte", 1, 5, 2, 1,
         {},
         {0x00, 0x11, 0x22, 0x33, 0x7F, 0x44, 0x55, 0x66},
         {0xFF112233, 0xFF445566}},
        {"format 5, premultiplied ARGB, colour above alpha clamped", 2, 5, 2, 1,
         {},
         {0x80, 0x40, 0x20, 0x10, 0x10, 0xFF, 0x00, 0x20},
         {0x80402010, 0x10100010}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto movie = parseTags(8, [&](swfwriter::MovieWriter& writer) {
            writer.tag(row.version == 1 ? TagCode::DefineBitsLossless : TagCode::DefineBitsLossless2,
                       swfwriter::defineBitsLosslessBody(5, row.format, row.width, row.height, row.table, row.rows,
                                                         row.version));
        });
        const auto& image = std::get<LosslessBitmap>(bitmapIn(*movie, 5).image);
        EXPECT_EQ(image.width, row.width);
        EXPECT_EQ(image.height, row.height);
        EXPECT_EQ(image.pixels, row.pixels);
    }
}

TEST(LosslessBitmap, DataThatDoesNotMatchTheSizeIsRefused)
{
    struct Row {
        const char* name;
        Bytes body;
        ExpectedError expected;
    };
    // id (2), format (1), width (2), height (2): the data starts at 7.
    const std::size_t data = firstLongTagBodyOffset + 7;
    const Row rows[] = {
        {"fewer pixels than width * height", swfwriter::defineBitsLosslessBody(1, 5, 4, 4, {}, Bytes(60, 0), 2),
         {ErrorKind::Truncated, data, "DefineBitsLossless2"}},
        {"10000 x 10000", swfwriter::defineBitsLosslessBody(1, 5, 10000, 10000, {}, Bytes(16, 0), 2),
         {ErrorKind::Unsupported, data, "DefineBitsLossless2"}},
        {"format 7", swfwriter::defineBitsLosslessBody(1, 7, 1, 1, {}, Bytes(4, 0), 2),
         {ErrorKind::Invalid, data, "DefineBitsLossless2"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        expectFormatError([&] { parseMovieStrictly(oneTagMovie(8, TagCode::DefineBitsLossless2, row.body)); }, row.expected);
    }
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

TEST(JpegBitmap, ImagesComeOutAsOneCleanStream)
{
    const Bytes jpeg = swfwriter::jpegMarkers(40, 30);
    // The image split the way DefineBits stores it: tables apart, in their
    // own SOI..EOI stream, and the image without its quantisation table.
    const Bytes tables = concat({Bytes(jpeg.begin(), jpeg.begin() + 71), {0xFF, 0xD9}});
    const Bytes image = concat({{0xFF, 0xD8}, Bytes(jpeg.begin() + 71, jpeg.end())});
    const Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                       0, 0, 1, 2, 0, 0, 0, 3, 8, 6, 0, 0, 0};
    const Bytes alpha(40 * 30, 0x7F);

    struct Row {
        const char* name;
        int swfVersion;
        std::function<void(swfwriter::MovieWriter&)> write;
        EncodedBitmap expected;
    };
    const Row rows[] = {
        {"DefineBits with JPEGTables merged in", 6,
         [&](swfwriter::MovieWriter& w) {
             w.tag(TagCode::JPEGTables, tables);
             w.tag(TagCode::DefineBits, swfwriter::defineBitsJpegBody(JpegTag::DefineBits, 1, image));
         },
         {ImageFormat::Jpeg, jpeg, 40, 30}},
        {"DefineBitsJPEG2 with the stray EOI SOI before it", 6,
         [&](swfwriter::MovieWriter& w) {
             w.tag(TagCode::DefineBitsJPEG2,
                   swfwriter::defineBitsJpegBody(JpegTag::DefineBitsJPEG2, 1, concat({{0xFF, 0xD9, 0xFF, 0xD8}, jpeg})));
         },
         {ImageFormat::Jpeg, jpeg, 40, 30}},
        {"DefineBitsJPEG2 with tables and image joined", 6,
         [&](swfwriter::MovieWriter& w) {
             w.tag(TagCode::DefineBitsJPEG2,
                   swfwriter::defineBitsJpegBody(JpegTag::DefineBitsJPEG2, 1, concat({tables, image})));
         },
         {ImageFormat::Jpeg, jpeg, 40, 30}},
        {"DefineBitsJPEG2 holding a PNG", 8,
         [&](swfwriter::MovieWriter& w) {
             w.tag(TagCode::DefineBitsJPEG2, swfwriter::defineBitsJpegBody(JpegTag::DefineBitsJPEG2, 1, png));
         },
         {ImageFormat::Png, png, 258, 3}},
        {"DefineBitsJPEG3 with its alpha plane", 8,
         [&](swfwriter::MovieWriter& w) {
             w.tag(TagCode::DefineBitsJPEG3, swfwriter::defineBitsJpegBody(JpegTag::DefineBitsJPEG3, 1, jpeg, alpha));
         },
         {ImageFormat::Jpeg, jpeg, 40, 30, alpha}},
        {"DefineBitsJPEG3 with an alpha plane too short: opaque", 8,
         [&](swfwriter::MovieWriter& w) {
             w.tag(TagCode::DefineBitsJPEG3,
                   swfwriter::defineBitsJpegBody(JpegTag::DefineBitsJPEG3, 1, jpeg, Bytes(40 * 29, 1)));
         },
         {ImageFormat::Jpeg, jpeg, 40, 30}},
        {"DefineBitsJPEG4 with deblocking", 10,
         [&](swfwriter::MovieWriter& w) {
             w.tag(TagCode::DefineBitsJPEG4,
                   swfwriter::defineBitsJpegBody(JpegTag::DefineBitsJPEG4, 1, jpeg, alpha, 1.5));
         },
         {ImageFormat::Jpeg, jpeg, 40, 30, alpha, 1.5}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto movie = parseTags(row.swfVersion, row.write);
        const auto& read = std::get<EncodedBitmap>(bitmapIn(*movie, 1).image);
        EXPECT_EQ(read.format, row.expected.format);
        EXPECT_EQ(read.data, row.expected.data);
        EXPECT_EQ(read.width, row.expected.width);
        EXPECT_EQ(read.height, row.expected.height);
        EXPECT_EQ(read.alpha.size(), row.expected.alpha.size());
        EXPECT_EQ(read, row.expected);
    }
}

TEST(JpegBitmap, ImageLengthBeyondTheTagIsTruncated)
{
    auto body = swfwriter::defineBitsJpegBody(JpegTag::DefineBitsJPEG3, 1, swfwriter::jpegMarkers(4, 4));
    body[2] += 10; // AlphaDataOffset now past the end
    expectFormatError([&] { parseMovieStrictly(oneTagMovie(8, TagCode::DefineBitsJPEG3, body)); },
                      {ErrorKind::Truncated, firstLongTagBodyOffset + 6, "DefineBitsJPEG3"});
}

} // namespace
} // namespace vdn::swf::test
