#pragma once

#include "engine/swf/LegacyText.h"
#include "engine/swf/MemoryBudget.h"
#include "engine/swf/Movie.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace vdn::swf {

// A movie whose file comes in pieces, as a download brings it: one
// definition that grows while the running movie plays it. Flash Player
// plays a movie from its first frame as soon as that frame has come, and
// each later frame once its ShowFrame has; what a frame needs is defined
// before it in the file, so a frame that has come is whole.
//
// What has come is read as a cut file (parseMovie), and what that reading
// has and the definition has not yet is added to it: the frames their
// ShowFrame ended, the characters, exports, imports and the movie's
// attributes. Nothing added is ever changed again: a running clip keeps
// references to its frames and characters. What comes is read again once
// it has grown by a quarter of what was read last, so a file that comes
// in many pieces is read a few times over, not once a piece. The last
// reading, of the whole file, adds the frame of tags after the last
// ShowFrame, how the tags ended and the faults passed over, as a whole
// file read at once has them.
class ArrivingMovie {
public:
    explicit ArrivingMovie(std::size_t memoryLimit = defaultMemoryLimit, LegacyTextDecoder legacyText = {});

    // The file from its start, as much as has come. True when the movie has
    // more frames than before. Throws FormatError when what has come is no
    // movie, and MemoryLimitError when it would take too much memory.
    bool arrive(std::span<const std::uint8_t> bytesSoFar);
    // The whole file has come; as arrive(). The movie is then as parseMovie
    // reads the file.
    void complete(std::span<const std::uint8_t> file);

    // Null until the header and a first frame have come.
    [[nodiscard]] std::shared_ptr<const MovieDefinition> movie() const
    {
        return m_movie && !m_movie->frames.empty() ? m_movie : nullptr;
    }
    [[nodiscard]] bool completed() const { return m_completed; }

private:
    // Adds what `read` has beyond the definition; the last reading adds
    // everything.
    bool take(MovieDefinition& read, bool whole);

    std::size_t m_memoryLimit;
    LegacyTextDecoder m_legacyText;
    std::shared_ptr<MovieDefinition> m_movie;
    std::size_t m_bytesRead = 0;
    bool m_completed = false;
};

} // namespace vdn::swf
