#include "engine/avm1/SharedObjectPath.h"

#include <vector>

namespace vdn::avm1 {

namespace {

// Longer names are refused: a file name must fit the file system's limit
// once ".sol" is added.
constexpr std::size_t MaximumSegment = 200;

bool allowedCharacter(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F)
        return false;
    constexpr std::string_view refused = " ~%&\\;:\"',<>?#";
    return refused.find(c) == std::string_view::npos;
}

bool allowedSegment(std::string_view segment)
{
    if (segment.empty() || segment == "." || segment == ".." || segment.size() > MaximumSegment)
        return false;
    for (char c : segment)
        if (!allowedCharacter(c))
            return false;
    return true;
}

std::vector<std::string_view> split(std::string_view text)
{
    std::vector<std::string_view> segments;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t slash = std::min(text.find('/', start), text.size());
        segments.push_back(text.substr(start, slash - start));
        start = slash + 1;
    }
    return segments;
}

// A segment of the movie's own path, which the movie does not choose but
// may hold any character: those a name may not have become '_'.
std::string safeMovieSegment(std::string_view segment)
{
    std::string safe;
    for (char c : segment.substr(0, MaximumSegment))
        safe += allowedCharacter(c) ? c : '_';
    if (safe == "." || safe == "..")
        safe.assign(safe.size(), '_');
    return safe;
}

struct MovieLocation {
    std::string host;
    std::vector<std::string> path;
};

MovieLocation locate(std::string_view url)
{
    MovieLocation location{"localhost", {}};
    std::string_view path = url;
    if (const std::size_t scheme = url.find("://"); scheme != std::string_view::npos) {
        const std::string_view rest = url.substr(scheme + 3);
        const std::size_t slash = std::min(rest.find('/'), rest.size());
        std::string_view host = rest.substr(0, slash);
        host = host.substr(host.rfind('@') == std::string_view::npos ? 0 : host.rfind('@') + 1);
        host = host.substr(0, host.find(':'));
        if (!host.empty())
            location.host = safeMovieSegment(host);
        path = rest.substr(slash);
        // A local path is taken literally; a web address ends at its query.
        if (!url.starts_with("file:"))
            path = path.substr(0, path.find_first_of("?#"));
    }
    for (std::string_view segment : split(path))
        if (!segment.empty() && segment != ".")
            location.path.push_back(safeMovieSegment(segment));
    return location;
}

} // namespace

std::optional<std::string> sharedObjectPath(std::string_view movieUrl, std::string_view name,
                                            std::optional<std::string_view> localPath)
{
    for (std::string_view segment : split(name))
        if (!allowedSegment(segment))
            return std::nullopt;
    const MovieLocation movie = locate(movieUrl);
    std::size_t kept = movie.path.size();
    if (localPath) {
        // The path must be the start of the movie's own, whole segments: a
        // movie may share objects with the movies beside it, never elsewhere.
        std::vector<std::string_view> wanted;
        for (std::string_view segment : split(*localPath))
            if (!segment.empty())
                wanted.push_back(segment);
        if (wanted.size() > movie.path.size())
            return std::nullopt;
        for (std::size_t i = 0; i < wanted.size(); ++i)
            if (!allowedSegment(wanted[i]) || wanted[i] != movie.path[i])
                return std::nullopt;
        kept = wanted.size();
    }
    std::string path = movie.host;
    for (std::size_t i = 0; i < kept; ++i)
        path += '/' + movie.path[i];
    path += '/';
    path += name;
    return path;
}

std::string movieDomain(std::string_view movieUrl) { return locate(movieUrl).host; }

std::string_view sharedObjectDomain(std::string_view path) { return path.substr(0, path.find('/')); }

} // namespace vdn::avm1
