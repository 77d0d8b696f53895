#include "engine/core/SharedLibraries.h"

#include "engine/core/Linkage.h"
#include "engine/swf/FormatError.h"

#include <algorithm>
#include <utility>

namespace vdn::core {

namespace {

// Real movies use a handful. Libraries naming libraries at ever new URLs
// ("a/lib.swf" importing "a/lib.swf" relative to itself) would otherwise
// load without end.
constexpr std::size_t maximumLibraries = 256;

std::string reasonOf(const ResourceResponse& response)
{
    using Outcome = ResourceResponse::Outcome;
    switch (response.outcome) {
    case Outcome::Loaded:
        break;
    case Outcome::HttpError:
        return "the server answered " + std::to_string(response.httpStatus);
    case Outcome::HostNotFound:
        return "no such host";
    case Outcome::NotFound:
        return "not found";
    case Outcome::Refused:
        return "the movie may not load it";
    case Outcome::TooLarge:
        return "too large";
    }
    return {};
}

} // namespace

SharedLibraries::SharedLibraries(ResourceLoader* loader, Report report, Settled settled)
    : m_loader(loader)
    , m_report(std::move(report))
    , m_settled(std::move(settled))
    , m_self(std::make_shared<SharedLibraries*>(this))
{
}

SharedLibraries::~SharedLibraries() = default;

void SharedLibraries::movieArrived(const std::shared_ptr<const swf::MovieDefinition>& movie, std::string_view url)
{
    if (!movie || movie->imports.empty())
        return;
    // A movie still coming tells of the imports it has so far, again as
    // more come; each is requested once.
    Importer& importer = m_importers[movie->serial];
    for (std::size_t index = importer.libraries.size(); index < movie->imports.size(); ++index) {
        const std::string libraryUrl = urlRelativeTo(url, movie->imports[index].url);
        Library& library = request(libraryUrl);
        importer.libraries.push_back(&library);
        if (library.state == Library::State::Arrived)
            bind(*movie, index, library, libraryUrl);
        else if (library.state == Library::State::Loading)
            library.waiting.emplace_back(movie, index);
    }
}

SharedLibraries::Library& SharedLibraries::request(const std::string& url)
{
    auto [found, added] = m_libraries.try_emplace(url);
    if (!added)
        return *found->second;
    found->second = std::make_unique<Library>();
    Library& library = *found->second;
    if (!m_loader) {
        fail(library, url, "nothing can be loaded here");
        return library;
    }
    if (m_libraries.size() > maximumLibraries) {
        fail(library, url, "more than " + std::to_string(maximumLibraries) + " libraries");
        return library;
    }
    ResourceRequest fetch;
    fetch.url = url;
    std::weak_ptr<SharedLibraries*> self = m_self;
    m_loader->fetch(std::move(fetch), [self, url](ResourceResponse response) {
        if (const auto libraries = self.lock()) {
            (*libraries)->arrive(url, response);
            if ((*libraries)->m_settled)
                (*libraries)->m_settled();
        }
    });
    return library;
}

void SharedLibraries::arrive(const std::string& url, const ResourceResponse& response)
{
    Library& library = *m_libraries.at(url);
    if (!response.loaded()) {
        fail(library, url, reasonOf(response));
        return;
    }
    try {
        library.movie = swf::parseMovie(response.bytes);
    } catch (const std::exception& error) {
        // FormatError and MemoryLimitError: the file is no movie, or too big.
        fail(library, url, error.what());
        return;
    }
    library.state = Library::State::Arrived;
    for (const auto& [waiting, index] : std::exchange(library.waiting, {}))
        if (const auto importer = waiting.lock())
            bind(*importer, index, library, url);
    movieArrived(library.movie, url);
}

void SharedLibraries::fail(Library& library, const std::string& url, const std::string& reason)
{
    library.state = Library::State::Failed;
    library.waiting.clear();
    if (m_report)
        m_report("shared library " + url + " not loaded (" + reason + "); what it would give stays empty");
}

void SharedLibraries::bind(const swf::MovieDefinition& importer, std::size_t importIndex, const Library& library,
                           const std::string& url)
{
    for (const swf::ExportedAsset& asset : importer.imports[importIndex].assets) {
        if (const auto id = linkedCharacterId(*library.movie, asset.name))
            importer.importBindings.bind(asset.characterId, library.movie, *id);
        else if (m_report)
            m_report("shared library " + url + " exports nothing named \"" + asset.name + "\"");
    }
}

std::size_t SharedLibraries::framesReady(const swf::MovieDefinition& movie) const
{
    const auto found = m_importers.find(movie.serial);
    if (found == m_importers.end())
        return static_cast<std::size_t>(-1);
    const std::vector<const Library*>& libraries = found->second.libraries;
    for (std::size_t index = 0; index < libraries.size(); ++index) {
        std::vector<const Library*> visited;
        if (loading(*libraries[index], visited))
            return movie.imports[index].frame;
    }
    return static_cast<std::size_t>(-1);
}

bool SharedLibraries::loading(const Library& library, std::vector<const Library*>& visited) const
{
    if (library.state != Library::State::Arrived)
        return library.state == Library::State::Loading;
    if (std::find(visited.begin(), visited.end(), &library) != visited.end())
        return false;
    visited.push_back(&library);
    const auto found = m_importers.find(library.movie->serial);
    if (found == m_importers.end())
        return false;
    return std::any_of(found->second.libraries.begin(), found->second.libraries.end(),
                       [&](const Library* imported) { return loading(*imported, visited); });
}

std::vector<const swf::MovieDefinition*> SharedLibraries::librariesUpTo(const swf::MovieDefinition& movie,
                                                                       std::size_t frame) const
{
    std::vector<const swf::MovieDefinition*> arrived;
    const auto found = m_importers.find(movie.serial);
    if (found == m_importers.end())
        return arrived;
    const std::vector<const Library*>& libraries = found->second.libraries;
    for (std::size_t index = 0; index < libraries.size(); ++index)
        if (movie.imports[index].frame <= frame && libraries[index]->state == Library::State::Arrived)
            arrived.push_back(libraries[index]->movie.get());
    return arrived;
}

std::string urlRelativeTo(std::string_view base, std::string_view url)
{
    const std::size_t scheme = url.find("://");
    if (url.empty() || url.front() == '/' || (scheme != std::string_view::npos && scheme < url.find_first_of("/?#")))
        return std::string(url);
    base = base.substr(0, base.find_first_of("?#"));
    const std::size_t folderEnd = base.rfind('/');
    if (folderEnd == std::string_view::npos)
        return std::string(url);
    return std::string(base.substr(0, folderEnd + 1)) + std::string(url);
}

} // namespace vdn::core
