#pragma once

#include "engine/core/SharedLibraries.h"
#include "engine/core/SoundControl.h"
#include "engine/swf/Movie.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vdn::core {

class ActionRunner;
class DisplayObject;
class EditTextObject;
class MovieClip;
class ShapeHitTest;
class VideoDecoding;

// The three queues of a frame's actions, most urgent first (see
// ActionRunner): the init actions of sprites (DoInitAction), the building of
// the clips the timelines placed, then frame actions and clip events.
enum class ActionPriority { Initialisation, Construction, Frame };
inline constexpr std::size_t actionPriorities = 3;

// How many clips may be on the stage at once unless the host says
// otherwise (setMaximumClips). Within the nesting limit a
// sprite placing itself twice still makes 2^64 clips; authored movies hold
// some thousands.
inline constexpr std::size_t defaultMaximumClips = std::size_t{1} << 16;

// Lines for the trace output: trace() and the debug player's warnings.
using TraceSink = std::function<void(std::string_view line)>;

// What every clip of one running movie shares: the definition, the actions
// waiting to run, the output, and a count of visible changes that tells the
// drawing side whether a frame needs painting again.
class MovieContext {
public:
    // loader: where the libraries the movie imports from are requested;
    // without one they fail at once and their characters stay empty.
    MovieContext(std::shared_ptr<const swf::MovieDefinition> definition, ActionRunner& runner, TraceSink trace,
                 ResourceLoader* loader = nullptr);
    ~MovieContext();

    // The movie the stage opened with: its size is the stage's.
    [[nodiscard]] const swf::MovieDefinition& definition() const { return *m_definition; }
    [[nodiscard]] int swfVersion() const { return m_definition->header.version; }

    // The levels: _level0, the main movie, and the movies loaded over it
    // (loadMovieNum), each a main timeline of its own that places its own
    // movie's characters and runs its scripts by its movie's version; they
    // are drawn and hit in the order of their numbers, on one background.
    // A load into a level there is already takes its place. The new level
    // shows its first frame, its actions queued. A level unloaded or
    // replaced leaves as a removed clip does: its main timeline's and its
    // clips' unload handlers are queued, parents first, and it lasts, out
    // of the levels, until they have run. `url`: where the movie
    // came from, which the libraries it imports from are relative to; empty
    // for the movie the stage opened with.
    MovieClip& loadLevel(int number, std::shared_ptr<const swf::MovieDefinition> movie, std::string_view url = {});
    void unloadLevel(int number);
    [[nodiscard]] MovieClip* level(int number) const;
    [[nodiscard]] const std::map<int, std::unique_ptr<MovieClip>>& levels() const { return m_levels; }

    // Clips take their beats newest first, the main timeline (the oldest)
    // last, as Flash Player's AVM1 orders them: a clip joins when placed
    // and leaves when removed.
    void addClip(MovieClip& clip);
    void removeClip(const MovieClip& clip);
    // Whether another clip may be placed: false, said once, while the
    // most clips there may be are on the stage.
    [[nodiscard]] bool roomForClip();
    void setMaximumClips(std::size_t count) { m_maximumClips = count; }
    // One beat for every clip there is now; clips placed during it wait
    // for the next.
    void stepClips();

    // An object taken off its display list. It leaves the clips' beats and
    // its queued actions go, but it is destroyed only once the frame's
    // actions have run: the actions running may be its own, or refer to it.
    void retire(std::unique_ptr<DisplayObject> object);
    // A clip whose unload handlers are queued, kept on its display list
    // (out of its timeline's reach) until the queue has run dry; then it is
    // retired.
    void retireAfterActions(MovieClip& clip) { m_unloading.push_back(&clip); }
    // Asks the runner to queue a leaving clip's unload handlers.
    bool clipUnloading(MovieClip& clip);
    // Tells the runner an object left its display list or was hidden.
    void objectWithdrawn(const DisplayObject& object);
    // Grows with each object taken off a display list: what keeps pointers
    // to display objects checks them again only when this changed.
    [[nodiscard]] std::uint64_t removals() const { return m_removals; }
    // Whether bounds have been measured by the rules of SWF 8 and later:
    // from the start when the stage opened with such a movie, else from
    // the first time such a movie's code measured them (getBounds).
    [[nodiscard]] bool measuresAsSwf8() const { return m_measuredAsSwf8 || swfVersion() >= 8; }
    void measuredAsSwf8() { m_measuredAsSwf8 = true; }

    // The block runs on `clip`, by the rules of the SWF version of `movie`,
    // the one it came from; without one, of the movie of the clip.
    void queueActions(MovieClip& clip, const std::vector<std::uint8_t>& actions,
                      const swf::MovieDefinition* movie = nullptr,
                      ActionPriority priority = ActionPriority::Frame);
    // The runner builds a clip its timeline placed (ActionRunner::constructClip)
    // once the queue reaches it, before the frames' actions.
    void queueConstruction(MovieClip& clip);
    // Tells the runner a clip was placed (before its first frame runs).
    void clipPlaced(MovieClip& clip);
    void fieldPlaced(EditTextObject& field);
    // Runs what is queued, and what those actions queue in turn, always the
    // next of the most urgent priority; then lets the retired objects go.
    void runQueuedActions();
    // Whether the DoInitAction of this sprite has yet to run (it runs once
    // per movie); true only the first time it is asked.
    // A loaded movie's sprites are its own: `movie` tells them apart.
    bool firstInitialisation(const swf::MovieDefinition& movie, std::uint16_t spriteId)
    {
        return m_initialised.insert({&movie, spriteId}).second;
    }
    // A clip going away takes its queued actions with it. Cheap whatever
    // the queues hold: a frame may remove thousands of clips while
    // thousands of actions wait.
    void forget(const MovieClip& clip);

    void trace(std::string_view line) const;
    // A gap in what this engine does (an unsupported tag or action), once
    // per distinct message, on the diagnostic output.
    void reportOnce(const std::string& message);

    // Flash Player names the clips a timeline places without a name
    // "instance1", "instance2", ... in the order they appear in the movie.
    [[nodiscard]] std::string nextInstanceName() { return "instance" + std::to_string(++m_unnamedClips); }

    // How shapes answer hit tests; the drawing side sets it. Without one a
    // shape is hit anywhere in its bounding box.
    void setShapeHitTest(ShapeHitTest* test) { m_shapeHitTest = test; }
    [[nodiscard]] ShapeHitTest* shapeHitTest() const { return m_shapeHitTest; }

    // How embedded video is decoded; the player sets it. Without one, video
    // shows nothing.
    void setVideoDecoding(VideoDecoding* decoding) { m_videoDecoding = decoding; }
    [[nodiscard]] VideoDecoding* videoDecoding() const { return m_videoDecoding; }

    // The library movies the running movies import from.
    [[nodiscard]] SharedLibraries& sharedLibraries() { return m_libraries; }
    [[nodiscard]] const SharedLibraries& sharedLibraries() const { return m_libraries; }

    // The movie's sounds: what its timelines, buttons and scripts play.
    [[nodiscard]] SoundControl& sounds() { return m_sounds; }

    // The frame around what Tab gave the keyboard focus to, in stage
    // pixels (xMin, xMax, yMin, yMax); none when the player shows none.
    void setFocusRectangle(const std::optional<std::array<double, 4>>& box)
    {
        if (box != m_focusRectangle)
            markChanged();
        m_focusRectangle = box;
    }
    [[nodiscard]] const std::optional<std::array<double, 4>>& focusRectangle() const { return m_focusRectangle; }

    void markChanged() { ++m_revision; }
    [[nodiscard]] std::uint64_t revision() const { return m_revision; }

private:
    struct QueuedActions {
        MovieClip* clip;
        // Which of the clip's stays in the queues the entry belongs to:
        // forgetting a clip ends its stay, and the entries of an ended stay
        // are passed over when they come up, unread (the clip may be gone,
        // and another made at its address).
        std::uint64_t stay;
        const std::vector<std::uint8_t>* actions; // owned by the definition; null to construct the clip
        const swf::MovieDefinition* movie;
    };

    void enqueue(ActionPriority priority, MovieClip& clip, const std::vector<std::uint8_t>* actions,
                 const swf::MovieDefinition* movie);
    [[nodiscard]] bool stillQueued(const QueuedActions& entry) const;

    // A movie whose first frame waited for its libraries shows it as soon
    // as they are there, as a loaded movie shows its first frame on arrival.
    void librariesSettled();
    // A retired clip and the clips inside it take no more beats or actions.
    void leaveStage(const MovieClip& clip);

    std::shared_ptr<const swf::MovieDefinition> m_definition;
    ActionRunner& m_runner;
    TraceSink m_trace;
    std::array<std::deque<QueuedActions>, actionPriorities> m_queues;
    // The stay of each clip with entries queued since it was last forgotten.
    std::unordered_map<const MovieClip*, std::uint64_t> m_queueStays;
    std::uint64_t m_nextQueueStay = 0;
    std::vector<std::unique_ptr<DisplayObject>> m_retired;
    std::vector<MovieClip*> m_unloading;
    std::vector<std::unique_ptr<MovieClip>> m_unloadingLevels;
    // By the order they were placed in; the key is never reused, so a clip
    // placed where a removed one was is not taken for it.
    std::map<std::uint64_t, MovieClip*> m_clips;
    std::unordered_map<const MovieClip*, std::uint64_t> m_clipKeys;
    std::uint64_t m_nextClipKey = 0;
    std::size_t m_maximumClips;
    std::set<std::string> m_reported;
    std::set<std::pair<const swf::MovieDefinition*, std::uint16_t>> m_initialised;
    std::uint64_t m_revision = 0;
    std::uint64_t m_removals = 0;
    bool m_measuredAsSwf8 = false;
    std::uint64_t m_unnamedClips = 0;
    SoundControl m_sounds{*m_definition};
    SharedLibraries m_libraries;
    ShapeHitTest* m_shapeHitTest = nullptr;
    VideoDecoding* m_videoDecoding = nullptr;
    std::optional<std::array<double, 4>> m_focusRectangle;
    std::map<int, std::unique_ptr<MovieClip>> m_levels;
};

} // namespace vdn::core
