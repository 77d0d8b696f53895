#pragma once

#include <cstdint>

namespace vdn {

// The running movie's main timeline: where its playhead stands and whether it
// moves. Frames count from 0. A movie starts playing as soon as it is loaded;
// a goto or a step stops it, as the control's members do.
class MoviePlayer {
public:
    explicit MoviePlayer(std::int32_t frameCount);

    [[nodiscard]] std::int32_t totalFrames() const { return m_frameCount; }
    [[nodiscard]] std::int32_t currentFrame() const { return m_currentFrame; }
    [[nodiscard]] bool playing() const { return m_playing; }
    [[nodiscard]] bool loop() const { return m_loop; }

    void setLoop(bool loop) { m_loop = loop; }
    void play();
    void stop() { m_playing = false; }
    // Goes to `frame` and stops; beyond the last goes to the last, below 0 to
    // the first.
    void gotoFrame(std::int32_t frame);
    // One frame forward or back, then stopped; the ends hold.
    void stepForward() { gotoFrame(m_currentFrame + 1); }
    void stepBack() { gotoFrame(m_currentFrame - 1); }

    // One beat of the frame clock. While playing, the playhead moves to the
    // next frame; after the last it goes on at the first when looping, and
    // otherwise stays there and stops. Returns whether the frame changed.
    bool tick();

private:
    std::int32_t m_frameCount;
    std::int32_t m_currentFrame = 0;
    bool m_playing;
    bool m_loop = true;
};

} // namespace vdn
