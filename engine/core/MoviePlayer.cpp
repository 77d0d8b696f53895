#include "engine/core/MoviePlayer.h"

#include <algorithm>

namespace vdn {

MoviePlayer::MoviePlayer(std::int32_t frameCount)
    : m_frameCount(std::max(frameCount, 0)), m_playing(m_frameCount > 0)
{
}

void MoviePlayer::play()
{
    // A movie without frames has nothing to play. One with a single frame
    // plays on the spot, looping, as the control reports it.
    m_playing = m_frameCount > 0;
}

void MoviePlayer::gotoFrame(std::int32_t frame)
{
    m_playing = false;
    if (m_frameCount == 0)
        return;
    m_currentFrame = std::clamp(frame, 0, m_frameCount - 1);
}

bool MoviePlayer::tick()
{
    if (!m_playing || m_frameCount == 0)
        return false;
    if (m_currentFrame + 1 < m_frameCount) {
        ++m_currentFrame;
        return true;
    }
    if (!m_loop) {
        m_playing = false;
        return false;
    }
    const bool changed = m_currentFrame != 0;
    m_currentFrame = 0;
    return changed;
}

} // namespace vdn
