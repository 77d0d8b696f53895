#include "engine/swf/Jpeg.h"

#include "engine/swf/FormatError.h"
#include "engine/swf/Reader.h"

namespace vdn::swf {

namespace {

constexpr std::uint8_t startOfImage = 0xD8;
constexpr std::uint8_t endOfImage = 0xD9;
constexpr std::uint8_t startOfScan = 0xDA;

// Markers that stand alone, without a length: SOI, EOI, RSTn, TEM.
bool isStandalone(std::uint8_t marker)
{
    return marker == startOfImage || marker == endOfImage || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01;
}

bool isFrameHeader(std::uint8_t marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::uint16_t readBigEndian16(Reader& reader)
{
    const std::uint16_t high = reader.readU8();
    return static_cast<std::uint16_t>((high << 8) | reader.readU8());
}

// Walks the marker segments up to the image data, calling visit(marker,
// segment bytes including the marker). Throws FormatError on data that is
// not a marker stream; the callers catch that and give up quietly, since the
// image decoder, not this layer, rules on the image.
template<typename Visit>
void walkMarkers(std::span<const std::uint8_t> data, Visit visit)
{
    Reader reader(data);
    while (!reader.atEnd()) {
        const std::size_t start = reader.offset();
        if (reader.readU8() != 0xFF)
            reader.fail(ErrorKind::Invalid, "not a JPEG marker");
        std::uint8_t marker = reader.readU8();
        while (marker == 0xFF) // fill bytes
            marker = reader.readU8();
        if (!isStandalone(marker))
            reader.skip(readBigEndian16(reader) - std::size_t{2});
        const std::size_t end = reader.offset();
        if (!visit(marker, data.subspan(start, end - start), data.subspan(end)))
            return;
    }
}

} // namespace

std::vector<std::uint8_t> normaliseJpeg(std::span<const std::uint8_t> data)
{
    if (data.size() >= 4 && data[0] == 0xFF && data[1] == endOfImage && data[2] == 0xFF && data[3] == startOfImage)
        data = data.subspan(4);
    std::vector<std::uint8_t> out;
    out.reserve(data.size());
    bool droppingEnd = false;
    try {
        walkMarkers(data, [&](std::uint8_t marker, std::span<const std::uint8_t> segment,
                              std::span<const std::uint8_t> rest) {
            if (marker == endOfImage) {
                droppingEnd = true;
                return true;
            }
            if (droppingEnd && marker == startOfImage) {
                droppingEnd = false;
                return true;
            }
            if (droppingEnd) // an end marker not followed by a start: keep it
                out.insert(out.end(), {0xFF, endOfImage});
            droppingEnd = false;
            out.insert(out.end(), segment.begin(), segment.end());
            if (marker == startOfScan) {
                out.insert(out.end(), rest.begin(), rest.end());
                return false;
            }
            return true;
        });
    } catch (const FormatError&) {
        return {data.begin(), data.end()};
    }
    if (droppingEnd)
        out.insert(out.end(), {0xFF, endOfImage});
    return out;
}

std::optional<ImageSize> jpegSize(std::span<const std::uint8_t> data)
{
    std::optional<ImageSize> size;
    try {
        walkMarkers(data, [&](std::uint8_t marker, std::span<const std::uint8_t> segment,
                              std::span<const std::uint8_t>) {
            if (isFrameHeader(marker)) {
                Reader header(segment.subspan(std::min<std::size_t>(segment.size(), 5)));
                ImageSize found;
                found.height = readBigEndian16(header);
                found.width = readBigEndian16(header);
                size = found;
                return false;
            }
            return marker != startOfScan;
        });
    } catch (const FormatError&) {
    }
    return size;
}

} // namespace vdn::swf
