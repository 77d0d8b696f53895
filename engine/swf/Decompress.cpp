#include "engine/swf/Decompress.h"

#include <algorithm>
#include <cstdlib>
#include <lzma.h>
#include <zlib.h>

namespace vdn::swf {

namespace {

// Output starts at a few times the input (what zlib and LZMA usually
// achieve on movies) and doubles from there, so a small stream costs
// little and a large one is not copied too often.
std::size_t firstChunk(std::size_t inputSize)
{
    return std::clamp<std::size_t>(inputSize * 4, 4096, 4u << 20);
}

// Makes room for more output (never past the limit) and returns how many
// bytes the decoder may write at data() + used.
std::size_t growOutput(std::vector<std::uint8_t>& output, std::size_t used, std::size_t limit, std::size_t first)
{
    const std::size_t next = std::min(limit, std::max(used * 2, first));
    output.resize(next);
    return next - used;
}

} // namespace

Decompressed inflateZlib(std::span<const std::uint8_t> input, std::size_t limit)
{
    Decompressed result;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        result.status = DecompressStatus::Corrupt;
        return result;
    }
    stream.next_in = const_cast<Bytef*>(input.data());
    std::size_t inputLeft = input.size();
    std::size_t used = 0;
    int code = Z_OK;
    while (used < limit) {
        if (stream.avail_in == 0 && inputLeft > 0) {
            stream.avail_in = static_cast<uInt>(std::min<std::size_t>(inputLeft, 1u << 30));
            inputLeft -= stream.avail_in;
        }
        const std::size_t room = std::min<std::size_t>(growOutput(result.data, used, limit, firstChunk(input.size())), 1u << 30);
        stream.next_out = result.data.data() + used;
        stream.avail_out = static_cast<uInt>(room);
        code = inflate(&stream, Z_NO_FLUSH);
        used += room - stream.avail_out;
        if (code == Z_STREAM_END || code == Z_NEED_DICT || code == Z_DATA_ERROR || code == Z_MEM_ERROR)
            break;
        if (code == Z_BUF_ERROR && stream.avail_in == 0 && inputLeft == 0)
            break;
    }
    inflateEnd(&stream);
    result.data.resize(used);
    if (used == limit && code != Z_DATA_ERROR && code != Z_NEED_DICT)
        result.status = DecompressStatus::Complete;
    else if (code == Z_STREAM_END)
        result.status = DecompressStatus::StreamEnded;
    else if (code == Z_BUF_ERROR || code == Z_OK)
        result.status = DecompressStatus::InputEnded;
    else
        result.status = DecompressStatus::Corrupt;
    return result;
}

Decompressed decodeLzma(std::span<const std::uint8_t, 5> properties, std::span<const std::uint8_t> input,
                        std::size_t limit)
{
    Decompressed result;
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    if (lzma_properties_decode(&filters[0], nullptr, properties.data(), properties.size()) != LZMA_OK) {
        result.status = DecompressStatus::Corrupt;
        return result;
    }
    // The dictionary is allocated in full up front and a file may ask for
    // 4 GiB; it never needs to be larger than the output it can produce.
    auto* options = static_cast<lzma_options_lzma*>(filters[0].options);
    options->dict_size = static_cast<std::uint32_t>(std::min<std::size_t>(
        options->dict_size, std::max<std::size_t>(limit, LZMA_DICT_SIZE_MIN)));
    options->dict_size = std::max<std::uint32_t>(options->dict_size, LZMA_DICT_SIZE_MIN);

    lzma_stream stream = LZMA_STREAM_INIT;
    lzma_ret code = lzma_raw_decoder(&stream, filters);
    std::free(filters[0].options);
    if (code != LZMA_OK) {
        result.status = DecompressStatus::Corrupt;
        return result;
    }
    stream.next_in = input.data();
    stream.avail_in = input.size();
    std::size_t used = 0;
    while (used < limit) {
        const std::size_t room = growOutput(result.data, used, limit, firstChunk(input.size()));
        stream.next_out = result.data.data() + used;
        stream.avail_out = room;
        code = lzma_code(&stream, stream.avail_in == 0 ? LZMA_FINISH : LZMA_RUN);
        used += room - stream.avail_out;
        if (code != LZMA_OK)
            break;
        if (stream.avail_in == 0 && stream.avail_out != 0)
            break;
    }
    lzma_end(&stream);
    result.data.resize(used);
    if (used == limit)
        result.status = DecompressStatus::Complete;
    else if (code == LZMA_STREAM_END)
        result.status = DecompressStatus::StreamEnded;
    else if (code == LZMA_OK || code == LZMA_BUF_ERROR)
        result.status = DecompressStatus::InputEnded;
    else
        result.status = DecompressStatus::Corrupt;
    return result;
}

} // namespace vdn::swf
