#include "engine/swf/ArrivingMovie.h"

#include "engine/swf/Header.h"
#include "engine/swf/Reader.h"
#include "engine/swf/TagStream.h"
#include "engine/swf/Tags.h"

#include <algorithm>
#include <utility>

namespace vdn::swf {

namespace {

// The tail of `from` past the `have` elements `to` has, moved over.
template <typename Element>
void appendNew(std::vector<Element>& to, std::vector<Element>& from, std::size_t upTo)
{
    for (std::size_t index = to.size(); index < upTo && index < from.size(); ++index)
        to.push_back(std::move(from[index]));
}

template <typename Value>
void takeIfMissing(std::optional<Value>& to, std::optional<Value>& from)
{
    if (!to && from)
        to = std::move(from);
}

// A plain file of the header and the tags up to the last ShowFrame that has
// come: the frames whole, with whatever tags in them modify a character
// defined before (a font's zones and settings). Empty while no frame has
// come whole.
struct FramesSoFar {
    std::vector<std::uint8_t> plainFile;
    Compression compression = Compression::None;
    std::uint32_t fileLength = 0;
};

FramesSoFar framesShownSoFar(std::span<const std::uint8_t> bytes)
{
    constexpr std::size_t preambleLength = 8;
    MovieFile file;
    std::size_t shownEnd = 0;
    try {
        file = openMovieFile(bytes);
        Reader body(file.body, 0, "header");
        readHeader(body, file);
        Reader stream = body.subReader(body.remaining(), {});
        while (const std::optional<Tag> tag = readTag(stream)) {
            if (tag->code == static_cast<std::uint16_t>(TagCode::End))
                break;
            if (tag->code == static_cast<std::uint16_t>(TagCode::ShowFrame))
                shownEnd = stream.offset();
        }
    } catch (const FormatError&) {
        // Cut where the download stands: the frames before are whole.
    }
    if (shownEnd == 0)
        return {};
    FramesSoFar frames{{'F', 'W', 'S', file.version}, file.compression, file.fileLength};
    std::vector<std::uint8_t>& plain = frames.plainFile;
    const auto length = static_cast<std::uint32_t>(preambleLength + shownEnd);
    for (int shift = 0; shift < 32; shift += 8)
        plain.push_back(static_cast<std::uint8_t>(length >> shift));
    plain.insert(plain.end(), file.body.begin(), file.body.begin() + static_cast<std::ptrdiff_t>(shownEnd));
    return frames;
}

} // namespace

ArrivingMovie::ArrivingMovie(std::size_t memoryLimit, LegacyTextDecoder legacyText)
    : m_memoryLimit(memoryLimit), m_legacyText(std::move(legacyText))
{
}

bool ArrivingMovie::arrive(std::span<const std::uint8_t> bytesSoFar)
{
    if (m_completed || bytesSoFar.size() <= m_bytesRead + m_bytesRead / 4)
        return false;
    const FramesSoFar shown = framesShownSoFar(bytesSoFar);
    if (shown.plainFile.empty())
        return false;
    m_bytesRead = bytesSoFar.size();
    std::shared_ptr<const MovieDefinition> read = parseMovie(shown.plainFile, m_memoryLimit, m_legacyText);
    // The header as the file has it, not as the reading made it.
    auto& header = const_cast<MovieDefinition&>(*read).header;
    header.compression = shown.compression;
    header.fileLength = shown.fileLength;
    // parseMovie's definition is this reading's alone: what it holds moves.
    return take(const_cast<MovieDefinition&>(*read), false);
}

void ArrivingMovie::complete(std::span<const std::uint8_t> file)
{
    if (m_completed)
        return;
    std::shared_ptr<const MovieDefinition> read = parseMovie(file, m_memoryLimit, m_legacyText);
    m_bytesRead = file.size();
    take(const_cast<MovieDefinition&>(*read), true);
    m_completed = true;
}

bool ArrivingMovie::take(MovieDefinition& read, bool whole)
{
    if (!m_movie) {
        m_movie = std::make_shared<MovieDefinition>();
        m_movie->serial = read.serial;
        m_movie->header = read.header;
        m_movie->end = TimelineEnd::Cut;
        // The frames never move: running clips keep references to them.
        m_movie->frames.reserve(std::max<std::size_t>(read.header.frameCount, read.frames.size()));
    }
    MovieDefinition& movie = *m_movie;
    const std::size_t framesBefore = movie.frames.size();
    appendNew(movie.frames, read.frames, whole ? read.frames.size() : read.framesShown);
    movie.framesShown = std::max(movie.framesShown, std::min(read.framesShown, movie.frames.size()));
    for (auto& [id, character] : read.characters)
        movie.characters.try_emplace(id, std::move(character));
    for (auto& [id, grid] : read.scalingGrids)
        movie.scalingGrids.try_emplace(id, grid);
    appendNew(movie.exports, read.exports, read.exports.size());
    appendNew(movie.imports, read.imports, read.imports.size());
    takeIfMissing(movie.backgroundColor, read.backgroundColor);
    takeIfMissing(movie.fileAttributes, read.fileAttributes);
    takeIfMissing(movie.scriptLimits, read.scriptLimits);
    takeIfMissing(movie.scenes, read.scenes);
    if (whole) {
        movie.end = read.end;
        movie.problems = std::move(read.problems);
        movie.problemCount = read.problemCount;
    }
    return movie.frames.size() > framesBefore;
}

} // namespace vdn::swf
