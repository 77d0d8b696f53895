#include "engine/avm1/Id3Tag.h"

#include "engine/avm1/Utf8.h"

#include <cstddef>

namespace vdn::avm1 {

namespace {

constexpr std::size_t headerSize = 10;

// Seven bits a byte, as ID3v2 writes sizes that must not look like an MPEG
// frame's sync.
std::uint32_t syncSafe(std::span<const std::uint8_t> bytes)
{
    std::uint32_t value = 0;
    for (std::uint8_t byte : bytes)
        value = (value << 7) | (byte & 0x7Fu);
    return value;
}

std::uint32_t bigEndian(std::span<const std::uint8_t> bytes)
{
    std::uint32_t value = 0;
    for (std::uint8_t byte : bytes)
        value = (value << 8) | byte;
    return value;
}

// Text in one of ID3's encodings (0 Latin-1, 1 UTF-16 with a byte-order
// mark, 2 UTF-16 big-endian, 3 UTF-8), up to its terminator. `data` moves
// past the terminator, for the fields that follow.
std::string readText(std::span<const std::uint8_t>& data, std::uint8_t encoding)
{
    std::string out;
    if (encoding == 0 || encoding == 3) {
        std::size_t end = 0;
        while (end < data.size() && data[end] != 0)
            ++end;
        for (std::size_t i = 0; i < end; ++i) {
            if (encoding == 0)
                appendUtf8(out, data[i]);
            else
                out.push_back(static_cast<char>(data[i]));
        }
        data = data.subspan(std::min(data.size(), end + 1));
        return out;
    }
    bool little = false;
    std::size_t at = 0;
    if (encoding == 1 && data.size() >= 2 && (data[0] == 0xFF || data[0] == 0xFE)) {
        little = data[0] == 0xFF;
        at = 2;
    }
    std::vector<std::uint32_t> units;
    for (; at + 1 < data.size(); at += 2) {
        const std::uint32_t unit = little ? (data[at] | data[at + 1] << 8) : (data[at] << 8 | data[at + 1]);
        if (unit == 0) {
            at += 2;
            break;
        }
        units.push_back(unit);
    }
    data = data.subspan(std::min(data.size(), at));
    return encodeUtf8(units, 0, units.size());
}

// The whole-tag unsynchronisation of ID3v2.3: an 0xFF 0x00 pair stands for 0xFF.
std::vector<std::uint8_t> resynchronise(std::span<const std::uint8_t> data)
{
    std::vector<std::uint8_t> out;
    out.reserve(data.size());
    for (std::size_t i = 0; i < data.size(); ++i) {
        out.push_back(data[i]);
        if (data[i] == 0xFF && i + 1 < data.size() && data[i + 1] == 0)
            ++i;
    }
    return out;
}

} // namespace

std::vector<Id3Frame> readId3Tag(std::span<const std::uint8_t> file)
{
    std::vector<Id3Frame> frames;
    if (file.size() < headerSize || file[0] != 'I' || file[1] != 'D' || file[2] != '3')
        return frames;
    const std::uint8_t version = file[3];
    const std::uint8_t flags = file[5];
    if (version != 3 && version != 4)
        return frames;
    const std::size_t declared = syncSafe(file.subspan(6, 4));
    std::span<const std::uint8_t> tag = file.subspan(headerSize, std::min(declared, file.size() - headerSize));
    std::vector<std::uint8_t> resynchronised;
    if (version == 3 && (flags & 0x80)) {
        resynchronised = resynchronise(tag);
        tag = resynchronised;
    }
    if (flags & 0x40) {
        // The extended header: its size counts itself in 2.4, not in 2.3.
        if (tag.size() < 4)
            return frames;
        const std::size_t extended = version == 4 ? syncSafe(tag.first(4)) : bigEndian(tag.first(4)) + 4;
        if (extended > tag.size())
            return frames;
        tag = tag.subspan(extended);
    }
    while (tag.size() >= headerSize && tag[0] != 0) {
        const std::string id(reinterpret_cast<const char*>(tag.data()), 4);
        const std::size_t size = version == 4 ? syncSafe(tag.subspan(4, 4)) : bigEndian(tag.subspan(4, 4));
        if (size > tag.size() - headerSize)
            break;
        std::span<const std::uint8_t> body = tag.subspan(headerSize, size);
        tag = tag.subspan(headerSize + size);
        if (body.empty())
            continue;
        const std::uint8_t encoding = body[0];
        body = body.subspan(1);
        if (id == "COMM") {
            if (body.size() < 3)
                continue;
            body = body.subspan(3); // the language
            readText(body, encoding); // the short description
            frames.push_back({id, readText(body, encoding)});
        } else if (id[0] == 'T' && id != "TXXX") {
            frames.push_back({id, readText(body, encoding)});
        }
    }
    return frames;
}

} // namespace vdn::avm1
