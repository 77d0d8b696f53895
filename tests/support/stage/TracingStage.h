#pragma once

#include "engine/stage/Stage.h"
#include "engine/swf/Movie.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vdn::test {

// A stage running a movie, keeping every line its scripts trace in order:
// the probe movies of the engine's tests show what they saw that way. The
// stage opens on the movie's first frame, whose scripts have run once the
// constructor returns; the test drives it on from there. The trace sink of
// the setup given is replaced.
class TracingStage {
public:
    explicit TracingStage(const std::vector<std::uint8_t>& file, stage::StageSetup setup = {})
        : m_stage(swf::parseMovie(file), traced(std::move(setup)))
    {
    }
    // The stage's trace sink writes into this object.
    TracingStage(const TracingStage&) = delete;
    TracingStage& operator=(const TracingStage&) = delete;

    [[nodiscard]] stage::Stage& stage() { return m_stage; }
    [[nodiscard]] const std::vector<std::string>& lines() const { return m_lines; }

    // Runs `count` more beats and answers everything traced so far.
    const std::vector<std::string>& beat(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            m_stage.beat();
        return m_lines;
    }

private:
    stage::StageSetup traced(stage::StageSetup setup)
    {
        setup.trace = [this](std::string_view line) { m_lines.emplace_back(line); };
        return setup;
    }

    // Made before the stage, whose first frame traces as it is built.
    std::vector<std::string> m_lines;
    stage::Stage m_stage;
};

} // namespace vdn::test
