#pragma once

#include "engine/core/ResourceLoader.h"
#include "engine/swf/Movie.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vdn::core {

// The library movies that a running movie's ImportAssets and ImportAssets2
// tags name, loaded once each and kept while the movie runs. When a library
// has arrived, the ids imported from it are bound to its exports (see
// swf::ImportBindings); until then the frame with the import, and every
// frame after it, is not loaded. The rule is written down in
// SharedLibraries.md.
class SharedLibraries {
public:
    using Report = std::function<void(const std::string& line)>;
    using Settled = std::function<void()>;

    // loader: where the requests go, with the sandbox and caps of every load
    // the movie makes; without one no library arrives and each fails at once.
    // settled: called when a requested library has arrived or failed, so
    // that frames that waited for it may go on.
    SharedLibraries(ResourceLoader* loader, Report report, Settled settled);
    ~SharedLibraries();
    SharedLibraries(const SharedLibraries&) = delete;
    SharedLibraries& operator=(const SharedLibraries&) = delete;

    // A movie starts running: the main movie (url empty: the loader's own
    // base), a movie loaded into a clip (the URL it was loaded from) or a
    // library. Its libraries are requested now, each URL taken relative
    // to `url`; a movie still coming tells again as it brings more.
    void movieArrived(const std::shared_ptr<const swf::MovieDefinition>& movie, std::string_view url);

    // How many frames of the movie's main timeline are loaded as far as
    // libraries go: those before the first frame that imports from a
    // library still on its way. All of them when none is.
    [[nodiscard]] std::size_t framesReady(const swf::MovieDefinition& movie) const;

    // The libraries that have arrived for the imports of the movie's frames
    // up to `frame`, in the order of the tags.
    [[nodiscard]] std::vector<const swf::MovieDefinition*> librariesUpTo(const swf::MovieDefinition& movie,
                                                                        std::size_t frame) const;

private:
    struct Library {
        enum class State { Loading, Arrived, Failed };
        State state = State::Loading;
        std::shared_ptr<const swf::MovieDefinition> movie;
        // Imports waiting for it: the importing movie and the import's index.
        std::vector<std::pair<std::weak_ptr<const swf::MovieDefinition>, std::size_t>> waiting;
    };
    struct Importer {
        // One per import tag, in order; owned by m_libraries.
        std::vector<const Library*> libraries;
    };

    Library& request(const std::string& url);
    // Whether the library, or one it imports from, is still on its way; a
    // library met again on the way (a loop) is not waited for.
    [[nodiscard]] bool loading(const Library& library, std::vector<const Library*>& visited) const;
    void arrive(const std::string& url, const ResourceResponse& response);
    void fail(Library& library, const std::string& url, const std::string& reason);
    void bind(const swf::MovieDefinition& importer, std::size_t importIndex, const Library& library,
              const std::string& url);

    ResourceLoader* m_loader;
    Report m_report;
    Settled m_settled;
    // By the URL as requested.
    std::map<std::string, std::unique_ptr<Library>> m_libraries;
    // By the importing movie's serial, which no later movie reuses.
    std::unordered_map<std::uint64_t, Importer> m_importers;
    // Answers that come after this object went find it gone through this.
    std::shared_ptr<SharedLibraries*> m_self;
};

// A URL as a movie at `base` means it: relative ones go against the folder
// of `base`; absolute ones (a scheme, or a leading '/') stand as written.
[[nodiscard]] std::string urlRelativeTo(std::string_view base, std::string_view url);

} // namespace vdn::core
