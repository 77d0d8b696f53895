#pragma once

#include "engine/avm1/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace vdn::avm1 {

class Object;
class Vm;

// loadMovie into a clip: once the movie has come, it takes the clip's place
// (core/LoadedMovie.h) and runs from its first frame. `listener`, a
// MovieClipLoader, hears onLoadStart, onLoadProgress and onLoadComplete
// when it comes, onLoadInit once the first frames' actions of all the
// movies that came in that frame ran (the latest arrival's first; a movie
// whose first frame waits for its shared libraries, once that frame ran), or
// onLoadError("URLNotFound") when it could not be loaded. A file that is no
// movie or picture leaves the clip empty and counts as 0 bytes. An empty URL
// unloads the clip at once, as unloadMovie does. Returns false when the
// target is no clip that can take a movie or nothing can be loaded.
bool loadMovie(Vm& vm, Object* target, const std::string& url, Object* listener = nullptr);
// MovieClipLoader.loadClip(url, target): the target is a clip, the level a
// number counts (its fraction cut off), or a string: "_levelN", or the path
// of a clip from the calling script's timeline. Anything else, a path to
// no clip, a negative level, takes nothing: false.
bool loadClip(Vm& vm, const Value& target, const std::string& url, Object* listener);
// getBytesLoaded and getBytesTotal of a clip in a loaded movie or picture:
// the size of the file loaded, and while it is still coming, how much has
// come; the main movie's clips count the length its header declares.
enum class ByteCount { Come, Total };
[[nodiscard]] std::optional<double> loadedByteCount(Object* clip, ByteCount count);
// unloadMovie: the clip is left empty, with its name and place.
void unloadMovie(Vm& vm, Object* target);

// loadMovieNum, and getURL or loadMovie with the target "_levelN" or a
// level's main timeline: the movie comes into level N, in place of the one
// there, through the same loads as any other. Into _level0 it replaces the
// main movie: its rate, colour, version and size apply (Stage.width and
// height, onResize) and the other levels stay. An empty URL unloads the level
// (unloadMovieNum); _level0 unloaded leaves the stage empty. Returns false
// when nothing can be loaded. `listener` as for loadMovie.
bool loadMovieIntoLevel(Vm& vm, int level, const std::string& url, Object* listener = nullptr);
// The level a target names: "_levelN" in any letter case, or the main
// timeline of level N.
[[nodiscard]] std::optional<int> targetLevel(Object* target, std::string_view name);

} // namespace vdn::avm1
