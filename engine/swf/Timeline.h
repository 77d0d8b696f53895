#pragma once

#include "engine/swf/ControlTags.h"

#include <cstddef>
#include <vector>

namespace vdn::swf {

// Collects the frames of a timeline (the movie's or a sprite's) tag by tag.
class TimelineBuilder {
public:
    void addTag(ControlTag tag) { m_current.tags.push_back(std::move(tag)); }
    void addLabel(FrameLabel label) { m_current.labels.push_back(std::move(label)); }
    void showFrame();
    // The frames; a pending frame is kept only while there are fewer frames
    // than the declared count (its ShowFrame was lost, not its content).
    std::vector<Frame> finish(std::size_t declaredFrameCount);

private:
    std::vector<Frame> m_frames;
    Frame m_current;
};

} // namespace vdn::swf
