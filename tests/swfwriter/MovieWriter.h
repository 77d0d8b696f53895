#pragma once

#include "engine/swf/Color.h"
#include "engine/swf/Header.h"
#include "engine/swf/Rect.h"
#include "engine/swf/Tags.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace vdn::swfwriter {

// How a tag header is written: short when the body fits in 62 bytes, or
// always long (writers do that for some tags, and readers must accept it).
enum class TagHeaderForm { Shortest, Long };

// Whether finish() closes the tag stream with End.
enum class EndTag { Write, Omit };

// The tag header and body of one tag.
[[nodiscard]] std::vector<std::uint8_t> encodeTag(std::uint16_t code, std::span<const std::uint8_t> body,
                                                   TagHeaderForm form = TagHeaderForm::Shortest);

// Writes a tag stream: the main timeline of a movie, or a sprite's.
class TagWriter {
public:
    void tag(swf::TagCode code, std::span<const std::uint8_t> body, TagHeaderForm form = TagHeaderForm::Shortest);
    // Raw bytes into the tag stream, for malformed streams.
    void raw(std::span<const std::uint8_t> bytes);
    void showFrame();
    void frameLabel(std::string_view name, bool isNamedAnchor = false);

    [[nodiscard]] std::uint16_t framesWritten() const { return m_framesWritten; }
    [[nodiscard]] const std::vector<std::uint8_t>& bytes() const { return m_tags; }

private:
    std::uint16_t m_framesWritten = 0;
    std::vector<std::uint8_t> m_tags;
};

// Writes a movie tag by tag. The frame count in the header is the number of
// ShowFrame tags written unless setFrameCount() says otherwise.
class MovieWriter : public TagWriter {
public:
    explicit MovieWriter(std::uint8_t version, swf::Rect frameSize = {{0}, {11000}, {0}, {8000}},
                         std::uint16_t frameRate = 12 * 256);

    void setBackgroundColor(const swf::Rgb& color);
    void setFrameCount(std::uint16_t count) { m_frameCount = count; }
    [[nodiscard]] std::uint8_t version() const { return m_version; }

    // The file: header, tags, End (unless omitted), compressed as asked.
    [[nodiscard]] std::vector<std::uint8_t> finish(swf::Compression compression,
                                                   EndTag end = EndTag::Write) const;

private:
    std::uint8_t m_version;
    swf::Rect m_frameSize;
    std::uint16_t m_frameRate;
    std::optional<std::uint16_t> m_frameCount;
};

// The body of a DefineSprite holding `timeline`; its frame count is the
// frames written unless given.
[[nodiscard]] std::vector<std::uint8_t> defineSpriteBody(std::uint16_t id, const TagWriter& timeline,
                                                         std::optional<std::uint16_t> frameCount = std::nullopt,
                                                         EndTag end = EndTag::Write);

// Compresses a body (everything after the first 8 bytes) the way a CWS or
// ZWS file stores it; ZWS gets its compressed length and LZMA properties.
[[nodiscard]] std::vector<std::uint8_t> compressBody(swf::Compression compression,
                                                     std::span<const std::uint8_t> body);

// zlib, as CWS bodies and bitmap data are stored.
[[nodiscard]] std::vector<std::uint8_t> zlibCompress(std::span<const std::uint8_t> data);

// Overwrites the declared file length of a finished file.
void patchFileLength(std::vector<std::uint8_t>& file, std::uint32_t length);

} // namespace vdn::swfwriter
