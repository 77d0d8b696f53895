#include "engine/swf/Timeline.h"

namespace vdn::swf {

void TimelineBuilder::showFrame()
{
    const std::size_t tagCount = m_current.tags.size();
    m_frames.push_back(std::move(m_current));
    m_current = {};
    // Animation frames tend to hold as many tags as the frame before.
    m_current.tags.reserve(tagCount);
}

std::vector<Frame> TimelineBuilder::finish()
{
    // Tags after the last ShowFrame make one more frame, whatever the
    // header counts: the player runs them too.
    if (framePending())
        showFrame();
    return std::move(m_frames);
}

} // namespace vdn::swf
