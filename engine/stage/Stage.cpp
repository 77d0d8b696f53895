#include "engine/stage/Stage.h"

#include "engine/audio/Mixer.h"
#include "engine/audio/SoundOutput.h"
#include "engine/avm1/ButtonDispatch.h"
#include "engine/avm1/InputRouting.h"
#include "engine/avm1/ScriptRunner.h"
#include "engine/core/MoviePlayer.h"
#include "engine/core/PassedOverTags.h"
#include "engine/core/ResourceLoader.h"
#include "engine/render/BitmapPainting.h"
#include "engine/render/ShapeHitTester.h"
#include "engine/stage/LegacyCodePage.h"
#include "engine/swf/Movie.h"
#include "engine/video/FfmpegVideoDecoding.h"

#include <QUrl>

#include <algorithm>
#include <optional>

namespace vdn::stage {

namespace {

// Flash Player never ran a movie faster than this; a file that asks for no
// rate at all (0) gets it too, as old players ran those as fast as they could.
constexpr double FastestFrameRate = 120.0;

// A local path as its file: URL; a URL as it is.
std::string urlOfLocation(const std::string& location)
{
    if (location.empty() || location.find("://") != std::string::npos)
        return location;
    return QUrl::fromLocalFile(QString::fromStdString(location)).toString(QUrl::FullyEncoded).toStdString();
}

} // namespace

std::shared_ptr<const swf::MovieDefinition> readMovie(std::span<const std::uint8_t> bytes, std::string_view name)
{
    auto movie = swf::parseMovie(bytes, swf::defaultMemoryLimit, legacyTextDecoder());
    core::reportPassedOverTags(name, *movie);
    return movie;
}

// What a stage is made of, in the order it is built: each part outlives the
// ones after it, which use it.
struct Stage::Parts {
    Parts(std::shared_ptr<const swf::MovieDefinition> movie, const StageSetup& setup)
        : bitmapPainting(movie), videoDecoding(setup.diagnostic), renderer(movie)
    {
        if (setup.sound == SoundDevice::System)
            soundOutput.emplace(setup.diagnostic);
        else
            headlessMixer.emplace(setup.diagnostic);
    }

    audio::Mixer& mixer() { return soundOutput ? soundOutput->mixer() : *headlessMixer; }

    // The scripts draw into bitmaps through it.
    render::BitmapPainting bitmapPainting;
    // Buttons and hitTest test against shapes through it.
    render::ShapeHitTester hitTester;
    // Embedded video and NetStream pictures decode through it.
    video::FfmpegVideoDecoding videoDecoding;
    std::optional<audio::SoundOutput> soundOutput;
    std::optional<audio::Mixer> headlessMixer;
    std::optional<MoviePlayer> player;
    render::Renderer renderer;
};

Stage::Stage(std::shared_ptr<const swf::MovieDefinition> movie, StageSetup setup)
    : m_movie(std::move(movie)), m_setup(std::move(setup)), m_parts(std::make_unique<Parts>(m_movie, m_setup))
{
    auto scripts = std::make_unique<avm1::ScriptRunner>(32, m_setup.scriptTimeout, m_setup.longestScriptTimeout);
    m_scripts = scripts.get();
    scripts->setLegacyTextDecoder(m_setup.legacyText ? m_setup.legacyText : legacyTextDecoder());
    scripts->setGuessedTextDecoder(m_setup.legacyText ? m_setup.legacyText : guessingTextDecoder());
    scripts->setPlayerServices(m_setup.services);
    scripts->setResourceLoader(m_setup.loader);
    scripts->setBitmapPainter(&m_parts->bitmapPainting);
    scripts->setShapeHitTest(&m_parts->hitTester);
    scripts->setVideoDecoding(&m_parts->videoDecoding);
    scripts->setFsCommandHandler(m_setup.fsCommand);
    scripts->setUrlHandler(m_setup.urlRequest);
    scripts->setViewSize(m_setup.viewSize.width(), m_setup.viewSize.height());
    const avm1::ScriptRunner::Frame firstFrame(*m_scripts);
    m_parts->player.emplace(m_movie, std::move(scripts), m_setup.trace, &m_parts->mixer(), m_setup.loader,
                            urlOfLocation(m_setup.movieUrl), m_setup.maximumClips);
    m_player = &*m_parts->player;
    m_input = std::make_unique<avm1::InputRouter>(*m_scripts);
    m_openingFrameMs = 1000.0 / frameRate();
    frameElapsed();
}

Stage::~Stage() = default;

double Stage::frameRate() const
{
    const double rate = m_player->root().movie().header.framesPerSecond();
    return rate <= 0 ? FastestFrameRate : std::min(rate, FastestFrameRate);
}

QSizeF Stage::size() const
{
    const swf::Rect& frame = m_player->root().movie().header.frameSize;
    return {frame.width().pixels(), frame.height().pixels()};
}

QColor Stage::backgroundColor() const
{
    const swf::MovieDefinition& main = m_player->root().movie();
    if (!main.backgroundColor)
        return Qt::white;
    const swf::Rgb& rgb = *main.backgroundColor;
    return QColor(rgb.red, rgb.green, rgb.blue);
}

audio::Mixer& Stage::mixer() { return m_parts->mixer(); }

std::uint64_t Stage::revision() const { return m_player->revision(); }

void Stage::movieArriving(std::optional<std::size_t> bytesCome)
{
    core::MovieClip& root = m_player->root();
    if (&root.movie() != m_movie.get())
        return;
    root.setBytesCome(bytesCome ? std::optional(static_cast<std::uint32_t>(*bytesCome)) : std::nullopt);
    m_player->context().sharedLibraries().movieArrived(m_movie, {});
}

void Stage::beat()
{
    const avm1::ScriptRunner::Frame frame(*m_scripts);
    m_player->tick();
    frameElapsed();
}

void Stage::controlTimeline(const std::function<void(MoviePlayer&)>& action)
{
    const avm1::ScriptRunner::Frame frame(*m_scripts);
    action(*m_player);
}

void Stage::frameElapsed()
{
    // The frame went by at the rate it played at, whatever a movie loaded
    // into _level0 now brings.
    const double frameMs = m_setup.openingClockStep ? m_openingFrameMs : 1000.0 / frameRate();
    if (m_setup.loader)
        m_setup.loader->deliverDue();
    if (m_parts->soundOutput)
        m_parts->soundOutput->frameElapsed(frameMs);
    else
        m_parts->headlessMixer->advance(frameMs);
    m_scripts->advanceClock(m_player->root(), frameMs);
}

// Each input event's scripts have a frame's time allowance of their own.
void Stage::keyDown(int keyCode, int ascii)
{
    const avm1::ScriptRunner::Frame event(*m_scripts);
    m_input->keyDown(keyCode, ascii);
}

void Stage::keyUp(int keyCode)
{
    const avm1::ScriptRunner::Frame event(*m_scripts);
    m_input->keyUp(keyCode);
}

// The picture starts at the corner of the movie's frame rectangle, which
// need not be at the origin: the pointer is placed in the main timeline's
// pixels from there.
QPointF Stage::moviePoint(QPointF stagePoint) const
{
    const swf::Rect& frame = m_movie->header.frameSize;
    return stagePoint + QPointF(frame.xMin.pixels(), frame.yMin.pixels());
}

void Stage::pointerMoved(QPointF stagePoint)
{
    const avm1::ScriptRunner::Frame event(*m_scripts);
    const QPointF at = moviePoint(stagePoint);
    m_input->pointerMoved(at.x(), at.y());
}

void Stage::pointerButton(bool down, QPointF stagePoint, PointerButton button)
{
    const avm1::ScriptRunner::Frame event(*m_scripts);
    const QPointF at = moviePoint(stagePoint);
    if (button == PointerButton::Primary)
        m_input->pointerButton(down, at.x(), at.y());
    else
        m_input->otherPointerButton(down, button == PointerButton::Secondary ? avm1::InputRouter::secondaryButtonKey
                                                                            : avm1::InputRouter::middleButtonKey);
}

void Stage::typeText(std::u16string_view text)
{
    const avm1::ScriptRunner::Frame event(*m_scripts);
    m_input->typeText(text);
}

void Stage::composeText(std::u16string_view text, std::optional<std::pair<std::size_t, std::size_t>> cursor)
{
    const avm1::ScriptRunner::Frame event(*m_scripts);
    m_input->composeText(text, cursor);
}

void Stage::windowFocusLost()
{
    const avm1::ScriptRunner::Frame event(*m_scripts);
    m_input->windowFocusLost();
}

void Stage::setViewScale(double windowPixelsPerStagePixel) { m_input->setViewScale(windowPixelsPerStagePixel); }

void Stage::setViewSize(QSizeF windowPixels)
{
    m_scripts->setViewSize(windowPixels.width(), windowPixels.height());
}

void Stage::editCommand(std::string_view command)
{
    const avm1::ScriptRunner::Frame event(*m_scripts);
    m_input->editCommand(command);
}

void Stage::setClipboard(std::u16string text) { m_scripts->textFields().setClipboard(std::move(text)); }

bool Stage::showsHandCursor() { return m_input->showsHandCursor(); }

void Stage::render(QImage& target, const QTransform& stageToImage, QColor background, render::Quality quality)
{
    // The focus rectangle goes round its object where the picture shows it,
    // however a script moved it since the frame.
    if (avm1::ButtonDispatch* buttons = m_scripts->buttons())
        buttons->focus().showRectangle();
    m_parts->renderer.render(target, m_player->context(), stageToImage, background, quality);
}

} // namespace vdn::stage
