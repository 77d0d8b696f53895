#include "engine/swf/Timeline.h"

namespace vdn::swf {

void TimelineBuilder::showFrame()
{
    m_frames.push_back(std::move(m_current));
    m_current = {};
}

std::vector<Frame> TimelineBuilder::finish(std::size_t declaredFrameCount)
{
    const bool pending = !m_current.tags.empty() || !m_current.labels.empty();
    if (pending && m_frames.size() < declaredFrameCount)
        showFrame();
    return std::move(m_frames);
}

} // namespace vdn::swf
