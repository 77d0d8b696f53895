#pragma once

#include <optional>
#include <string>

namespace vdn::avm1 {

class Object;
class Vm;

// loadMovie into a clip: once the movie has come, it takes the clip's place
// (core/LoadedMovie.h) and runs from its first frame. `listener`, a
// MovieClipLoader, hears onLoadStart, onLoadProgress and onLoadComplete
// when it comes, onLoadInit once its first frame's actions ran, or
// onLoadError("URLNotFound") when it could not be loaded. An empty URL
// unloads the clip at once, as unloadMovie does. Returns false when the
// target is no clip that can take a movie or nothing can be loaded.
bool loadMovie(Vm& vm, Object* target, const std::string& url, Object* listener = nullptr);
// getBytesLoaded and getBytesTotal of a clip in a loaded movie or picture:
// the size of the file loaded; nothing for the main movie's clips.
[[nodiscard]] std::optional<double> loadedByteCount(Object* clip);
// unloadMovie: the clip is left empty, with its name and place.
void unloadMovie(Vm& vm, Object* target);

} // namespace vdn::avm1
