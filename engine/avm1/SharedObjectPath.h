#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vdn::avm1 {

// Where a local shared object of a movie is kept in a SharedObjectStore:
// "<host or localhost>/<the movie's path, or the part localPath names>/<name>".
// movieUrl: the movie's URL or local file path. localPath: nothing for the
// movie's own folder. Nothing when the name or localPath is one Flash Player
// refuses (an empty name, a space or one of ~%&\;:"',<>?#, a path that is
// not the start of the movie's), or one that could climb out of the
// movie's folder ("..", "." or an empty segment).
[[nodiscard]] std::optional<std::string> sharedObjectPath(std::string_view movieUrl, std::string_view name,
                                                          std::optional<std::string_view> localPath);

// The host a movie comes from, "localhost" for a local file: its domain.
[[nodiscard]] std::string movieDomain(std::string_view movieUrl);

// The domain a path of sharedObjectPath lies in: its first segment.
[[nodiscard]] std::string_view sharedObjectDomain(std::string_view path);

} // namespace vdn::avm1
