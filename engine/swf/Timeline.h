#pragma once

#include "engine/swf/ControlTags.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace vdn::swf {

// Collects the frames of a timeline (the movie's or a sprite's) tag by tag.
class TimelineBuilder {
public:
    // Any of ControlTag's records, or a ControlTag: built in place, as a
    // long timeline adds hundreds of thousands.
    template<typename Record>
    void addTag(Record&& tag)
    {
        m_current.tags.emplace_back(std::forward<Record>(tag));
    }
    void addLabel(FrameLabel label) { m_current.labels.push_back(std::move(label)); }
    void showFrame();
    // The frames ended so far, which is the index of the one being built.
    [[nodiscard]] std::size_t frameCount() const { return m_frames.size(); }
    // Whether tags came after the last ShowFrame.
    [[nodiscard]] bool framePending() const { return !m_current.tags.empty() || !m_current.labels.empty(); }
    // The frames; tags after the last ShowFrame make one more (its ShowFrame
    // was lost, not its content, and the player runs them).
    std::vector<Frame> finish();

private:
    std::vector<Frame> m_frames;
    Frame m_current;
};

} // namespace vdn::swf
