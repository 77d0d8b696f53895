#include "engine/core/MoviePlayer.h"

#include "engine/core/BasicActionRunner.h"
#include "engine/core/ButtonObject.h"
#include "engine/core/ShapeObject.h"

#include <algorithm>

namespace vdn {

namespace {

std::unique_ptr<core::ActionRunner> orBasic(std::unique_ptr<core::ActionRunner> runner)
{
    return runner ? std::move(runner) : std::make_unique<core::BasicActionRunner>();
}

} // namespace

MoviePlayer::MoviePlayer(std::shared_ptr<const swf::MovieDefinition> movie, std::unique_ptr<core::ActionRunner> runner,
                         core::TraceSink trace, core::SoundSink* sounds, core::ResourceLoader* loader,
                         std::string url, std::size_t maximumClips)
    : m_runner(orBasic(std::move(runner)))
    , m_context(movie, *m_runner, std::move(trace), loader)
{
    m_context.setMaximumClips(maximumClips);
    m_context.sounds().setSink(sounds);
    m_context.loadLevel(0, std::move(movie)).setMovieUrl(std::move(url));
    m_context.runQueuedActions();
}

void MoviePlayer::setLoop(bool loop)
{
    m_loop = loop;
    root().setAtLastFrame(loop ? core::AtLastFrame::Loop : core::AtLastFrame::Stop);
}

void MoviePlayer::gotoFrame(std::int32_t frame)
{
    root().stop();
    // The control's goto stops on the last frame when asked past it, and
    // runs that frame's actions, unlike a script's.
    root().gotoFrame(std::clamp(frame, 0, std::max(totalFrames() - 1, 0)));
    m_context.runQueuedActions();
}

namespace {

// Each morph shape takes the ratio of the picture that was shown.
void showMorphs(const core::MovieClip::DisplayList& list)
{
    for (const auto& [depth, object] : list) {
        if (object->kind() == core::DisplayObject::Kind::MorphShape)
            static_cast<core::MorphShapeObject&>(*object).shown();
        else if (object->kind() == core::DisplayObject::Kind::MovieClip)
            showMorphs(static_cast<const core::MovieClip&>(*object).displayList());
        else if (object->kind() == core::DisplayObject::Kind::Button)
            showMorphs(static_cast<const core::ButtonObject&>(*object).displayList());
    }
}

} // namespace

bool MoviePlayer::tick()
{
    // The last frame has been shown.
    for (const auto& [number, level] : m_context.levels())
        showMorphs(level->displayList());
    const std::int32_t frame = currentFrame();
    const std::uint64_t revision = m_context.revision();
    m_context.stepClips();
    m_context.runQueuedActions();
    return frame != currentFrame() || revision != m_context.revision();
}

} // namespace vdn
