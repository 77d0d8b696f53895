#include "engine/MovieWidget.h"

#include "engine/LegacyCodePage.h"
#include "engine/SharedObjectFolder.h"
#include "engine/VirtualKey.h"
#include "engine/WindowTwips.h"
#include "engine/avm1/ScriptRunner.h"
#include "engine/core/PassedOverTags.h"
#include "engine/swf/FormatError.h"
#include "engine/swf/Movie.h"

#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vdn {

namespace {

// The colour the stage shows until a movie sets its own.
constexpr QRgb DefaultStageColor = 0xFFFFFF;

// Flash Player never ran a movie faster than this; a file that asks for no
// rate at all (0) gets it too, as old players ran those as fast as they could.
constexpr double FastestFrameRate = 120.0;

double playbackRate(const swf::MovieDefinition& movie)
{
    const double rate = movie.header.framesPerSecond();
    return rate <= 0 ? FastestFrameRate : std::min(rate, FastestFrameRate);
}

[[noreturn]] void unsupported(std::int32_t member, const char* use)
{
    throw ControlError(member, "member " + std::to_string(member) + " cannot be " + use);
}

std::int32_t intArgument(std::int32_t member, const QVariant& value)
{
    bool ok = false;
    const qlonglong result = value.toLongLong(&ok);
    if (!ok || result < INT32_MIN || result > INT32_MAX)
        throw ControlError(member, "member " + std::to_string(member) + " takes a 32-bit integer");
    return static_cast<std::int32_t>(result);
}

bool boolArgument(std::int32_t member, const QVariant& value) { return intArgument(member, value) != 0; }

QVariant variantBool(bool value) { return QVariant::fromValue<short>(value ? VariantTrue : VariantFalse); }

} // namespace

MovieWidget::MovieWidget(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // Scripts hear of the mouse moving, not only of drags.
    setMouseTracking(true);
    connect(&m_fetcher, &MovieFetcher::fetched, this, &MovieWidget::onFetched);
    connect(&m_fetcher, &MovieFetcher::failed, this, &MovieWidget::onFetchFailed);
    connect(&m_clock, &FrameClock::beat, this, &MovieWidget::onBeat);
}

MovieWidget::~MovieWidget() = default;

QVariant MovieWidget::get(std::int32_t member)
{
    switch (member) {
    case dispid::Movie:
        return m_movie;
    case dispid::Loop:
        return variantBool(m_loop);
    case dispid::FrameNum:
        return m_player ? m_player->currentFrame() : 0;
    case dispid::BackgroundColor:
        return m_backgroundColor;
    case dispid::TotalFrames:
        return m_player ? m_player->totalFrames() : 0;
    case dispid::Playing:
        return variantBool(m_player && m_player->playing());
    case dispid::Visible:
        return variantBool(isVisibleTo(parentWidget()) || (!parentWidget() && isVisible()));
    default:
        unsupported(member, "read");
    }
}

void MovieWidget::put(std::int32_t member, const QVariant& value)
{
    switch (member) {
    case dispid::Movie:
        setMovie(value.toString());
        break;
    case dispid::Loop:
        m_loop = boolArgument(member, value);
        if (m_player)
            m_player->setLoop(m_loop);
        break;
    case dispid::FrameNum: {
        const std::int32_t frame = intArgument(member, value);
        whenLoaded([frame](MoviePlayer& player) { player.gotoFrame(frame); });
        break;
    }
    case dispid::ScaleMode: {
        const std::int32_t mode = intArgument(member, value);
        if (mode < 0 || mode > 2)
            throw ControlError(member, "scale mode " + std::to_string(mode) + " is not 0, 1 or 2");
        m_scaleMode = static_cast<ScaleMode>(mode);
        m_frameStale = true;
        update();
        break;
    }
    case dispid::BackgroundColor:
        m_backgroundColor = intArgument(member, value);
        m_frameStale = true;
        update();
        break;
    case dispid::Left:
    case dispid::Top:
    case dispid::Width:
    case dispid::Height:
        setGeometryTwips(member, value);
        break;
    case dispid::Visible:
        setVisible(boolArgument(member, value));
        break;
    default:
        unsupported(member, "written");
    }
}

QVariant MovieWidget::call(std::int32_t member, const QVariantList& arguments)
{
    const auto expect = [member, &arguments](qsizetype count) {
        if (arguments.size() != count)
            throw ControlError(member, "member " + std::to_string(member) + " takes " + std::to_string(count) +
                                           " argument(s)");
    };
    switch (member) {
    case dispid::Play:
        expect(0);
        whenLoaded([](MoviePlayer& player) { player.play(); });
        break;
    case dispid::Stop:
        expect(0);
        whenLoaded([](MoviePlayer& player) { player.stop(); });
        break;
    case dispid::Back:
        expect(0);
        whenLoaded([](MoviePlayer& player) { player.stepBack(); });
        break;
    case dispid::Forward:
        expect(0);
        whenLoaded([](MoviePlayer& player) { player.stepForward(); });
        break;
    case dispid::Rewind:
        expect(0);
        whenLoaded([](MoviePlayer& player) { player.gotoFrame(0); });
        break;
    case dispid::GotoFrame: {
        expect(1);
        const std::int32_t frame = intArgument(member, arguments.front());
        whenLoaded([frame](MoviePlayer& player) { player.gotoFrame(frame); });
        break;
    }
    default:
        unsupported(member, "called");
    }
    return {};
}

void MovieWidget::setGeometryTwips(std::int32_t member, const QVariant& value)
{
    bool ok = false;
    const double twips = value.toDouble(&ok);
    if (!ok || !std::isfinite(twips))
        throw ControlError(member, "member " + std::to_string(member) + " takes a number of twips");
    const TwipsPerPixel scale = screenTwipsPerPixel();
    const bool horizontal = member == dispid::Left || member == dispid::Width;
    const double twipsPerPixel = horizontal ? scale.x : scale.y;
    if (std::abs(twips / twipsPerPixel) > 1e6)
        throw ControlError(member, "the control cannot be placed that far");
    const int size = twipsToPixels(twips, twipsPerPixel);
    if ((member == dispid::Width || member == dispid::Height) && size < 0)
        throw ControlError(member, "the control cannot take a negative size");
    QRect box = geometry();
    switch (member) {
    case dispid::Left:
        box.moveLeft(size);
        break;
    case dispid::Top:
        box.moveTop(size);
        break;
    case dispid::Width:
        box.setWidth(size);
        break;
    default:
        box.setHeight(size);
        break;
    }
    setGeometry(box);
}

void MovieWidget::setMovie(const QString& movie)
{
    m_movie = movie;
    unload();
    const MovieLocation location = locateMovie(movie, QDir::currentPath());
    if (location.kind == MovieLocation::Kind::None)
        return;
    m_loading = true;
    m_fetcher.fetch(location);
}

void MovieWidget::unload()
{
    m_fetcher.cancel();
    m_clock.stop();
    m_loading = false;
    m_pending.clear();
    m_player.reset();
    m_sound.reset(); // its sounds go with the movie
    m_scripts = nullptr;
    m_renderer.reset();
    m_frame = {};
    m_frameStale = true;
    m_definition.reset();
    m_loadError.clear();
    update();
}

void MovieWidget::onFetched(const QByteArray& bytes)
{
    const swf::LegacyTextDecoder legacyText = legacyTextDecoder();
    try {
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
        m_definition = swf::parseMovie(std::span<const std::uint8_t>(data, static_cast<std::size_t>(bytes.size())),
                                       swf::defaultMemoryLimit, legacyText);
    } catch (const swf::FormatError& error) {
        showLoadError(QString::fromStdString(error.what()));
        return;
    }
    core::reportPassedOverTags(m_movie.toStdString(), *m_definition);
    m_loading = false;
    // The movie's scripts run in the VM; its trace output, URL requests and
    // fscommands go nowhere, as the players ignore the control's events.
    auto scripts = std::make_unique<avm1::ScriptRunner>();
    scripts->setLegacyTextDecoder(legacyText);
    // Shared objects are written when the movie unloads, in the user's data folder.
    scripts->setPlayerServices({locateMovie(m_movie, QDir::currentPath()).target.toStdString(),
                                std::make_shared<SharedObjectFolder>(SharedObjectFolder::defaultFolder()), {}});
    m_scripts = scripts.get();
    // Each movie gets a mixer of its own; the old one goes after its movie.
    m_player.reset();
    m_bitmapPainting = std::make_unique<render::BitmapPainting>(m_definition);
    scripts->setBitmapPainter(m_bitmapPainting.get());
    m_hitTester = std::make_unique<render::ShapeHitTester>();
    scripts->setShapeHitTest(m_hitTester.get());
    const std::string location = locateMovie(m_movie, QDir::currentPath()).target.toStdString();
    const bool useNetwork = m_definition->fileAttributes && m_definition->fileAttributes->useNetwork;
    m_resources = std::make_unique<PlayerResourceLoader>(location, core::sandboxOf(location, useNetwork));
    scripts->setResourceLoader(m_resources.get());
    m_sound = std::make_unique<audio::SoundOutput>([](std::string_view message) {
        std::fprintf(stderr, "sound: %.*s\n", static_cast<int>(message.size()), message.data());
    });
    m_player.emplace(m_definition, std::move(scripts), core::TraceSink(), &m_sound->mixer());
    m_renderer = std::make_unique<render::Renderer>(m_definition);
    m_frameStale = true;
    m_player->setLoop(m_loop);
    for (auto& action : m_pending)
        action(*m_player);
    m_pending.clear();
    // The clock beats as long as the movie is there, whether its main
    // timeline plays or not: a stopped main timeline still has clips that
    // play, onEnterFrame handlers, intervals and sounds, as in Flash Player.
    m_clock.start(playbackRate(*m_definition));
    update();
    emit movieLoaded();
}

void MovieWidget::onFetchFailed(const QString& reason) { showLoadError(reason); }

void MovieWidget::showLoadError(const QString& reason)
{
    m_loading = false;
    m_pending.clear();
    m_loadError = QStringLiteral("%1: %2").arg(m_movie, reason);
    std::fprintf(stderr, "cannot load %s\n", m_loadError.toLocal8Bit().constData());
    update();
    emit movieFailed(reason);
}

void MovieWidget::whenLoaded(std::function<void(MoviePlayer&)> action)
{
    if (m_player) {
        action(*m_player);
        update();
    } else if (m_loading) {
        m_pending.push_back(std::move(action));
    }
}

void MovieWidget::onBeat()
{
    if (!m_player)
        return;
    // A beat that changes nothing drawn (a still frame, a stopped movie)
    // paints nothing; what the clock's scripts (intervals, sounds that
    // ended) change is drawn too.
    const std::uint64_t drawn = m_player->revision();
    m_player->tick();
    // Script time moves by one frame a beat, like the movie's own time.
    m_sound->frameElapsed(1000.0 / playbackRate(*m_definition));
    m_scripts->advanceClock(m_player->root(), 1000.0 / playbackRate(*m_definition));
    if (m_player->revision() != drawn)
        update();
}

QColor MovieWidget::backgroundColor() const
{
    if (m_backgroundColor != -1)
        return QColor::fromRgb(static_cast<QRgb>(m_backgroundColor) & 0xFFFFFF);
    if (m_definition && m_definition->backgroundColor) {
        const swf::Rgb& rgb = *m_definition->backgroundColor;
        return QColor(rgb.red, rgb.green, rgb.blue);
    }
    return QColor::fromRgb(DefaultStageColor);
}

void MovieWidget::renderFrameIfChanged()
{
    if (!m_frameStale && m_frame.size() == size() && m_player && m_player->revision() == m_frameRevision)
        return;
    if (m_frame.size() != size())
        m_frame = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    m_frameStale = false;
    if (!m_player) {
        m_frame.fill(backgroundColor());
        return;
    }
    m_frameRevision = m_player->revision();
    m_renderer->render(m_frame, m_player->root(), stageToWidget(), backgroundColor(), render::Quality::High);
}

QTransform MovieWidget::stageToWidget() const
{
    const swf::Rect& stage = m_definition->header.frameSize;
    return stageTransform(QSizeF(stage.width().pixels(), stage.height().pixels()), QSizeF(size()), m_scaleMode);
}

QPointF MovieWidget::stagePoint(QPointF widgetPoint) const { return stageToWidget().inverted().map(widgetPoint); }

void MovieWidget::keyPressEvent(QKeyEvent* event)
{
    if (!m_scripts) {
        QWidget::keyPressEvent(event);
        return;
    }
    const std::int16_t code = virtualKeyFor(event->key(), event->modifiers(), event->nativeScanCode());
    const QString text = event->text();
    m_scripts->keyDown(code, text.isEmpty() ? 0 : text.front().unicode());
}

void MovieWidget::keyReleaseEvent(QKeyEvent* event)
{
    if (!m_scripts) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    // A held key repeats its press, not its release.
    if (!event->isAutoRepeat())
        m_scripts->keyUp(virtualKeyFor(event->key(), event->modifiers(), event->nativeScanCode()));
}

void MovieWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_scripts)
        return;
    const QPointF point = stagePoint(event->position());
    m_scripts->mouseMove(point.x(), point.y());
    pointerHandled();
}

void MovieWidget::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    if (!m_scripts || event->button() != Qt::LeftButton)
        return;
    const QPointF point = stagePoint(event->position());
    m_scripts->mouseButton(true, point.x(), point.y());
    pointerHandled();
}

void MovieWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_scripts || event->button() != Qt::LeftButton)
        return;
    const QPointF point = stagePoint(event->position());
    m_scripts->mouseButton(false, point.x(), point.y());
    pointerHandled();
}

void MovieWidget::pointerHandled()
{
    setCursor(m_scripts && m_scripts->showsHandCursor() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // The clock may be stopped; the button's state shows at once all the same.
    if (m_player && m_player->revision() != m_frameRevision)
        update();
}

void MovieWidget::paintEvent(QPaintEvent*)
{
    renderFrameIfChanged();
    QPainter painter(this);
    painter.drawImage(0, 0, m_frame);
    if (m_loadError.isEmpty())
        return;
    // The reason stays in the movie area until another movie loads.
    const QColor background = backgroundColor();
    painter.setPen(background.lightness() > 127 ? Qt::black : Qt::white);
    painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, m_loadError);
}

} // namespace vdn
