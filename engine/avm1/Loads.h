#pragma once

#include "engine/avm1/Object.h"
#include "engine/core/ResourceLoader.h"

#include <cstdint>
#include <functional>
#include <string>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace vdn::core {
class MovieContext;
}

namespace vdn::avm1 {

class Vm;

// The movie's loads in flight. Each belongs to a script object (a LoadVars,
// an XML, a clip), which stays alive until its answer comes; the answer is
// handled inside the VM like any other script entry, so a fault in the
// script it runs stops only that script.
class Loads {
public:
    // Loads on their way at once. Far above a page of thumbnails; it keeps a
    // movie whose every arrival asks for more from asking without bound.
    // Every load asked of the loader counts until its answer comes, one a
    // later load replaced or a cancel dropped too: the loader cannot take
    // a load back, so a load replaced again and again in a loop would
    // otherwise ask it for millions.
    static constexpr std::size_t MaximumPendingLoads = 256;

    using Answer = std::function<void(Vm& vm, Object* owner, const core::ResourceResponse& response)>;
    // What has come so far of a download on its way, and the size the
    // server gave for the whole (0 when it gave none).
    using Arrival =
        std::function<void(Vm& vm, Object* owner, std::span<const std::uint8_t> bytes, std::size_t expectedTotal)>;

    Loads();
    ~Loads();
    Loads(const Loads&) = delete;
    Loads& operator=(const Loads&) = delete;

    // Without a loader (a VM in a test, a player without one) loads never answer.
    void setLoader(core::ResourceLoader* loader) { m_loader = loader; }
    [[nodiscard]] core::ResourceLoader* loader() const { return m_loader; }
    // `companion`: another object the answer needs, kept alive as well.
    // `target`: where the answer goes ("_level1"), when that is a place one
    // load fills: a new load there replaces the one still on its way, as a
    // second loadMovieNum into a level does in Flash Player.
    // False, and nothing asked, when MaximumPendingLoads are on their way.
    bool start(Vm& vm, Object* owner, core::ResourceRequest request, Answer answer, Object* companion = nullptr,
               std::string target = {});
    // start(), telling `arrival` of the bytes as a download brings them, up
    // to the answer (a NetStream plays what has come, a movie its frames).
    bool startArriving(Vm& vm, Object* owner, core::ResourceRequest request, Arrival arrival, Answer answer,
                       Object* companion = nullptr, std::string target = {});
    // Drops the owner's loads that have not answered (a clip unloaded).
    void cancel(const Object* owner);
    // Whether the owner still waits for an answer.
    [[nodiscard]] bool pending(const Object* owner) const;

    // What waits until the first frames of the movies that arrived this
    // frame have run (MovieClipLoader's onLoadInit); `keep` stays alive
    // until then. While `waiting` answers true (a movie whose first frame
    // waits for the libraries it imports from), it waits on, frame after
    // frame, until that first frame has run.
    void afterFirstFrames(std::vector<Object*> keep, std::function<void(Vm&)> then,
                          std::function<bool()> waiting = {});
    // For the runner, once the frame's loads have answered: runs the actions
    // they queued, then what waits for them and waits no more, the latest
    // arrival's first, as Flash Player tells its clips newest first.
    void firstFramesDue(Vm& vm, core::MovieContext& context);

    void markRoots(Tracer& tracer) const;

private:
    struct Pending {
        Object* owner;
        Object* companion;
        Answer answer;
        std::string target;
        Arrival arrival;
    };
    struct AfterFirstFrames {
        std::vector<Object*> keep;
        std::function<void(Vm&)> then;
        std::function<bool()> waiting;
    };
    // The id of a new load, or none when too many are on their way.
    std::optional<std::uint64_t> add(Vm& vm, Pending pending);
    void arrive(std::uint64_t id, std::span<const std::uint8_t> bytes, std::size_t expectedTotal);
    void answer(std::uint64_t id, const core::ResourceResponse& response);
    // What the loader was asked for and has not answered yet.
    std::size_t m_onTheirWay = 0;

    core::ResourceLoader* m_loader = nullptr;
    Vm* m_vm = nullptr;
    std::unordered_map<std::uint64_t, Pending> m_pending;
    std::vector<AfterFirstFrames> m_afterFirstFrames;
    std::uint64_t m_nextId = 1;
    // Completions outliving this object (a loader that answers after the
    // movie went) find it gone through this.
    std::shared_ptr<Loads*> m_self;
};

} // namespace vdn::avm1
