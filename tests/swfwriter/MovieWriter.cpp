/*
 * Assembles SWF files in memory for tests. Tags pass through encodeTag() and collect in the buffer
 * of a TagWriter, which also counts frames. finish() puts the frame rectangle, rate and count
 * ahead of those bytes, closes the stream and compresses it all behind a plain 8-byte header. A
 * sprite takes the same path: its own TagWriter collects tags that defineSpriteBody() wraps as one
 * tag body. Neither call changes the writer, so a timeline can be finished repeatedly.
 */
#include "tests/swfwriter/MovieWriter.h"

#include "tests/swfwriter/BitWriter.h"
#include "tests/swfwriter/Records.h"

#include <cstdlib>
#include <lzma.h>
#include <stdexcept>
#include <zlib.h>

namespace vdn::swfwriter {

std::vector<std::uint8_t> zlibCompress(std::span<const std::uint8_t> body)
{
    // compressBound() gives the worst-case size, so one compress2() call has room enough. `length`
    // goes in as the capacity and comes out as the bytes used.
    uLongf length = compressBound(body.size());
    std::vector<std::uint8_t> out(length);
    if (compress2(out.data(), &length, body.data(), body.size(), Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("zlib compression failed");
    out.resize(length);
    return out;
}

namespace {

// Lays out a 4-byte compressed length, 5 property bytes and the LZMA1 data. The raw encoder emits
// no header, so a decoder depends on the properties written here; the length counts the data
// without them.
std::vector<std::uint8_t> lzmaBody(std::span<const std::uint8_t> body)
{
    lzma_options_lzma options;
    if (lzma_lzma_preset(&options, 6))
        throw std::runtime_error("no LZMA preset");
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    std::uint8_t properties[5];
    if (lzma_properties_encode(&filters[0], properties) != LZMA_OK)
        throw std::runtime_error("LZMA properties failed");

    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_raw_encoder(&stream, filters) != LZMA_OK)
        throw std::runtime_error("LZMA encoder failed");
    // Leaves room for data that grows: 1000 bytes get 2524. The encoder runs once, so a full
    // buffer ends short of LZMA_STREAM_END and throws below.
    std::vector<std::uint8_t> data(body.size() + body.size() / 2 + 1024);
    stream.next_in = body.data();
    stream.avail_in = body.size();
    stream.next_out = data.data();
    stream.avail_out = data.size();
    const lzma_ret code = lzma_code(&stream, LZMA_FINISH);
    const std::size_t length = data.size() - stream.avail_out;
    // Freed before the result is checked, so that the throw does not leak the encoder.
    lzma_end(&stream);
    if (code != LZMA_STREAM_END)
        throw std::runtime_error("LZMA compression failed");
    data.resize(length);

    BitWriter out;
    out.u32(static_cast<std::uint32_t>(data.size()));
    out.bytes(properties);
    out.bytes(data);
    return out.take();
}

} // namespace

std::vector<std::uint8_t> encodeTag(std::uint16_t code, std::span<const std::uint8_t> body, TagHeaderForm form)
{
    BitWriter out;
    // The code sits above the low six bits, which hold the length; 0x3F there marks a 32-bit
    // length to follow. Code 9 with 3 bytes gives 0x0243, while a 63-byte body has to go long.
    if (form == TagHeaderForm::Shortest && body.size() < 0x3F) {
        out.u16(static_cast<std::uint16_t>((code << 6) | body.size()));
    } else {
        out.u16(static_cast<std::uint16_t>((code << 6) | 0x3F));
        out.u32(static_cast<std::uint32_t>(body.size()));
    }
    out.bytes(body);
    return out.take();
}

MovieWriter::MovieWriter(std::uint8_t version, swf::Rect frameSize, std::uint16_t frameRate)
    : m_version(version)
    , m_frameSize(frameSize)
    , m_frameRate(frameRate)
{
}

void TagWriter::tag(swf::TagCode code, std::span<const std::uint8_t> body, TagHeaderForm form)
{
    raw(encodeTag(static_cast<std::uint16_t>(code), body, form));
}

void TagWriter::raw(std::span<const std::uint8_t> bytes)
{
    m_tags.insert(m_tags.end(), bytes.begin(), bytes.end());
}

// The frame count grows only here; a ShowFrame sent through tag() or raw() leaves it alone.
void TagWriter::showFrame()
{
    tag(swf::TagCode::ShowFrame, {});
    ++m_framesWritten;
}

void MovieWriter::setBackgroundColor(const swf::Rgb& color)
{
    BitWriter body;
    writeRgb(body, color);
    tag(swf::TagCode::SetBackgroundColor, body.data());
}

void TagWriter::frameLabel(std::string_view name, bool isNamedAnchor)
{
    BitWriter body;
    body.string(name);
    if (isNamedAnchor)
        body.u8(1);
    tag(swf::TagCode::FrameLabel, body.data());
}

std::vector<std::uint8_t> MovieWriter::finish(swf::Compression compression, EndTag end) const
{
    BitWriter body;
    writeRect(body, m_frameSize);
    body.u16(m_frameRate);
    body.u16(m_frameCount.value_or(framesWritten()));
    body.bytes(bytes());
    if (end == EndTag::Write)
        body.bytes(encodeTag(0, {}));
    const std::vector<std::uint8_t>& plain = body.data();

    BitWriter file;
    const char signature = compression == swf::Compression::None ? 'F'
                           : compression == swf::Compression::Zlib ? 'C'
                                                                   : 'Z';
    file.u8(static_cast<std::uint8_t>(signature));
    file.u8('W');
    file.u8('S');
    file.u8(m_version);
    // Counts the uncompressed file, its 8 header bytes included, whatever the compression.
    file.u32(static_cast<std::uint32_t>(plain.size() + 8));
    file.bytes(compression == swf::Compression::None ? plain : compressBody(compression, plain));
    return file.take();
}

std::vector<std::uint8_t> defineSpriteBody(std::uint16_t id, const TagWriter& timeline,
                                           std::optional<std::uint16_t> frameCount, EndTag end)
{
    BitWriter body;
    body.u16(id);
    body.u16(frameCount.value_or(timeline.framesWritten()));
    body.bytes(timeline.bytes());
    if (end == EndTag::Write)
        body.bytes(encodeTag(0, {}));
    return body.take();
}

std::vector<std::uint8_t> compressBody(swf::Compression compression, std::span<const std::uint8_t> body)
{
    switch (compression) {
    case swf::Compression::Zlib:
        return zlibCompress(body);
    case swf::Compression::Lzma:
        return lzmaBody(body);
    case swf::Compression::None:
        break;
    }
    return {body.begin(), body.end()};
}

// Little-endian in bytes 4 to 7, which stay uncompressed, so a compressed file can be patched too.
// at() throws on a file shorter than 8 bytes.
void patchFileLength(std::vector<std::uint8_t>& file, std::uint32_t length)
{
    for (int i = 0; i < 4; ++i)
        file.at(4 + i) = static_cast<std::uint8_t>(length >> (8 * i));
}

} // namespace vdn::swfwriter
