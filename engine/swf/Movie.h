#pragma once

#include "engine/swf/Character.h"
#include "engine/swf/Color.h"
#include "engine/swf/ControlTags.h"
#include "engine/swf/FormatError.h"
#include "engine/swf/Header.h"
#include "engine/swf/ImportBindings.h"
#include "engine/swf/MemoryBudget.h"
#include "engine/swf/MovieAttributes.h"
#include "engine/swf/Rect.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace vdn::swf {

struct MovieDefinition;

// A character and the movie that defines it: the ids its own records name
// (a sprite's placements, a button's states, a text's fonts) are that
// movie's.
struct ResolvedCharacter {
    const Character* character = nullptr;
    const MovieDefinition* movie = nullptr;
};

// A movie as read from its file. It does not change once read, but for the
// binding of what it imports; the running movie shares it read-only.
struct MovieDefinition {
    // Unique among the movies read by this process: caches of what was made
    // from a movie's characters key on it, as a movie loaded later may sit
    // where an unloaded one was in memory.
    std::uint64_t serial = 0;
    Header header;
    // The first SetBackgroundColor of the movie; none when it has none.
    std::optional<Rgb> backgroundColor;
    // The main timeline as the file has it: one entry per ShowFrame, plus a
    // last frame for tags after the last ShowFrame. It may hold fewer or more
    // frames than header.frameCount says (a cut file, a wrong count);
    // players go by the frames they have.
    std::vector<Frame> frames;
    TimelineEnd end = TimelineEnd::Finished;
    // How many of those frames their ShowFrame ended: the rest, if any, is
    // the tags after the last one.
    std::size_t framesShown = 0;
    // Faults of single tags that were passed over, as Flash Player passes
    // over them and plays the rest: each names the tag, its offset and what
    // was wrong. A cut tag stream ends the timeline where it is cut. At most
    // maxReportedProblems are kept; problemCount counts them all.
    std::vector<FormatError> problems;
    std::size_t problemCount = 0;
    // Every character the movie defines, wherever in the file.
    Dictionary characters;
    // DefineScalingGrid: the 9-slice grid of a sprite or button, in its
    // own coordinates.
    std::unordered_map<std::uint16_t, Rect> scalingGrids;
    std::vector<ExportedAsset> exports;
    // What the main timeline imports, in the order of the tags. Flash Player
    // reads ImportAssets only in movies of SWF 7 and earlier, and
    // ImportAssets2 in any.
    std::vector<ImportedAssets> imports;
    // Filled in by the running movie as the libraries arrive.
    mutable ImportBindings importBindings;
    std::optional<FileAttributes> fileAttributes;
    std::optional<ScriptLimits> scriptLimits;
    std::optional<SceneAndFrameLabelData> scenes;

    // The character with this id: the movie's own definition, or the
    // library's for an id it imports, once bound; null for neither.
    [[nodiscard]] ResolvedCharacter resolve(std::uint16_t id) const;
    [[nodiscard]] const Character* character(std::uint16_t id) const { return resolve(id).character; }
};

// Libraries may import from libraries; a chain longer than this (or one
// that comes back round) defines nothing.
inline constexpr int maximumImportHops = 16;

inline ResolvedCharacter MovieDefinition::resolve(std::uint16_t id) const
{
    const MovieDefinition* movie = this;
    for (int hop = 0; hop <= maximumImportHops; ++hop) {
        // A movie's own definition of an id comes before an import of it.
        const auto found = movie->characters.find(id);
        if (found != movie->characters.end())
            return {&found->second, movie};
        const ImportBindings::Binding* binding = movie->importBindings.find(id);
        // The running movie keeps the library while it runs, so the
        // definition stays valid once the lock is let go.
        const auto library = binding ? binding->library.lock() : nullptr;
        if (!library)
            return {};
        movie = library.get();
        id = binding->libraryId;
    }
    return {};
}

// Enough to tell what went wrong without a hostile file filling memory with
// messages.
inline constexpr std::size_t maxReportedProblems = 16;

// Reads a whole movie file. Throws FormatError for a file that is no movie
// (its header or its first tag cannot be read), and MemoryLimitError when the
// movie would take more than memoryLimit bytes once read (see MemoryBudget).
// The strings of a movie of SWF 5 or earlier go through legacyText (see
// LegacyText.h).
std::shared_ptr<const MovieDefinition> parseMovie(
    std::span<const std::uint8_t> file, std::size_t memoryLimit = defaultMemoryLimit,
    const std::function<std::string(std::string_view)>& legacyText = {});

} // namespace vdn::swf
