#pragma once

#include "engine/core/ActionRunner.h"
#include "engine/core/MovieClip.h"
#include "engine/core/MovieContext.h"

#include <cstdint>
#include <memory>

namespace vdn {

// A loaded movie running: its main timeline and everything on it, driven by
// the control's members and the frame clock. Frames count from 0. A movie
// starts playing as soon as it is loaded, on its first frame with that
// frame's actions run; a goto or a step stops it, as the control's members
// do. TotalFrames is the header's count.
class MoviePlayer {
public:
    // The actions go to `runner`; the BasicActionRunner of SWF 3 actions
    // when none is given. `trace` receives the trace lines. The sounds go to
    // `sounds`, which outlives the player; without one they are not played.
    // The libraries the movie imports from are requested from `loader`,
    // which outlives the player too. `url`: where the movie came from, as
    // its _url reads and its loads' relative URLs go against.
    explicit MoviePlayer(std::shared_ptr<const swf::MovieDefinition> movie,
                         std::unique_ptr<core::ActionRunner> runner = {}, core::TraceSink trace = {},
                         core::SoundSink* sounds = nullptr, core::ResourceLoader* loader = nullptr,
                         std::string url = {}, std::size_t maximumClips = core::defaultMaximumClips);

    [[nodiscard]] std::int32_t totalFrames() const { return root().totalFrames(); }
    [[nodiscard]] std::int32_t currentFrame() const { return root().currentFrame(); }
    [[nodiscard]] bool playing() const { return root().playing(); }
    [[nodiscard]] bool loop() const { return m_loop; }
    // _level0's timeline; a movie loaded into _level0 puts another in its place.
    [[nodiscard]] const core::MovieClip& root() const { return *m_context.level(0); }
    [[nodiscard]] core::MovieClip& root() { return *m_context.level(0); }
    [[nodiscard]] core::MovieContext& context() { return m_context; }
    [[nodiscard]] const core::MovieContext& context() const { return m_context; }
    [[nodiscard]] const swf::MovieDefinition& definition() const { return m_context.definition(); }
    // Grows whenever something drawn changes; equal counts, equal pictures.
    [[nodiscard]] std::uint64_t revision() const { return m_context.revision(); }

    [[nodiscard]] core::SoundControl& sounds() { return m_context.sounds(); }

    void setLoop(bool loop);
    void play() { root().play(); }
    void stop() { root().stop(); }
    // Goes to `frame` and stops; beyond the last goes to the last, below 0 to
    // the first. The frame's actions run.
    void gotoFrame(std::int32_t frame);
    // One frame forward or back, then stopped; the ends hold.
    void stepForward() { gotoFrame(currentFrame() + 1); }
    void stepBack() { gotoFrame(currentFrame() - 1); }

    // One beat of the frame clock: every clip that is playing steps, newest
    // first and the main timeline last (after its last frame it goes on at
    // the first when looping, and otherwise stays there and stops), then
    // the actions run. Returns whether the frame or anything drawn changed.
    bool tick();

private:
    std::unique_ptr<core::ActionRunner> m_runner;
    core::MovieContext m_context;
    bool m_loop = true;
};

} // namespace vdn
