#include "engine/MovieWidget.h"

#include "control/VirtualKey.h"
#include "control/WindowTwips.h"
#include "engine/FrameClock.h"
#include "engine/core/MoviePlayer.h"
#include "engine/desktop/MovieFetcher.h"
#include "engine/desktop/PlayerResourceLoader.h"
#include "engine/desktop/TcpSocketTransport.h"
#include "engine/desktop/SharedObjectFolder.h"
#include "engine/render/StageTransform.h"
#include "engine/core/PassedOverTags.h"
#include "engine/stage/LegacyCodePage.h"
#include "engine/stage/Stage.h"
#include "engine/swf/ArrivingMovie.h"
#include "engine/swf/FormatError.h"

#include <QColor>
#include <QDir>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace vdn {

namespace {

// The colour the stage shows until a movie sets its own.
constexpr QRgb DefaultStageColor = 0xFFFFFF;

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

class MovieWidget::Impl {
public:
    explicit Impl(MovieWidget& widget);

    QVariant get(std::int32_t member);
    void put(std::int32_t member, const QVariant& value);
    QVariant call(std::int32_t member, const QVariantList& arguments);
    [[nodiscard]] const QString& loadError() const { return m_loadError; }

    void paint();
    // False when no movie takes the key, which then goes to the widget's parent.
    bool keyPress(QKeyEvent* event);
    bool keyRelease(QKeyEvent* event);
    void windowFocusLost()
    {
        if (m_stage)
            m_stage->windowFocusLost();
    }
    void resized()
    {
        if (m_stage)
            m_stage->setViewSize(QSizeF(m_widget.size()));
    }
    void mouseMove(QMouseEvent* event);
    void mousePress(QMouseEvent* event);
    void mouseRelease(QMouseEvent* event);

private:
    // After the pointer reached the movie: the hand over buttons (and clips
    // acting as buttons), the arrow elsewhere, and a button's new state drawn.
    void pointerHandled();
    void setMovie(const QString& movie);
    void onArriving(const QByteArray& bytesSoFar);
    void onFetched(const QByteArray& bytes);
    // The movie's stage starts, with what was put while it loaded.
    void startStage(std::shared_ptr<const swf::MovieDefinition> movie);
    void onFetchFailed(const QString& reason);
    void showLoadError(const QString& reason);
    void unload();
    // Members that act on the timeline wait until the movie has loaded.
    void whenLoaded(std::function<void(MoviePlayer&)> action);
    void onBeat();
    [[nodiscard]] QColor backgroundColor() const;
    // Draws the frame again only when it, the size, the colour or the scale
    // mode changed since the last time; otherwise the last picture serves.
    void renderFrameIfChanged();
    void setGeometryTwips(std::int32_t dispid, const QVariant& value);
    // Where the stage lies in the control, for the scale mode in force.
    [[nodiscard]] QTransform stageToWidget() const;
    [[nodiscard]] QPointF stagePoint(QPointF widgetPoint) const;

    MovieWidget& m_widget;
    QString m_movie;
    bool m_loop = true;
    std::int32_t m_backgroundColor = -1;
    ScaleMode m_scaleMode = ScaleMode::ShowAll;
    QString m_loadError;
    bool m_loading = false;

    // What the movie's scripts load; outlives the stage, which asks it.
    std::unique_ptr<PlayerResourceLoader> m_resources;
    std::unique_ptr<stage::Stage> m_stage;
    // A downloaded movie plays from its first frame while the rest comes.
    std::optional<swf::ArrivingMovie> m_arriving;
    QImage m_frame;
    bool m_frameStale = true;
    std::uint64_t m_frameRevision = 0;
    std::vector<std::function<void(MoviePlayer&)>> m_pending;
    MovieFetcher m_fetcher;
    FrameClock m_clock;
};

MovieWidget::MovieWidget(QWidget* parent) : QWidget(parent), m_impl(std::make_unique<Impl>(*this))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // Scripts hear of the mouse moving, not only of drags.
    setMouseTracking(true);
}

MovieWidget::~MovieWidget() = default;

QVariant MovieWidget::get(std::int32_t member) { return m_impl->get(member); }

void MovieWidget::put(std::int32_t member, const QVariant& value) { m_impl->put(member, value); }

QVariant MovieWidget::call(std::int32_t member, const QVariantList& arguments)
{
    return m_impl->call(member, arguments);
}

const QString& MovieWidget::loadError() const { return m_impl->loadError(); }

void MovieWidget::paintEvent(QPaintEvent*) { m_impl->paint(); }

void MovieWidget::keyPressEvent(QKeyEvent* event)
{
    if (!m_impl->keyPress(event))
        QWidget::keyPressEvent(event);
}

void MovieWidget::keyReleaseEvent(QKeyEvent* event)
{
    if (!m_impl->keyRelease(event))
        QWidget::keyReleaseEvent(event);
}

void MovieWidget::focusOutEvent(QFocusEvent* event)
{
    // The window going to the background, not a menu or dialog of the
    // player's own, is what takes the movie's focus.
    if (event->reason() == Qt::ActiveWindowFocusReason)
        m_impl->windowFocusLost();
    QWidget::focusOutEvent(event);
}

void MovieWidget::resizeEvent(QResizeEvent* event)
{
    m_impl->resized();
    QWidget::resizeEvent(event);
}

void MovieWidget::mouseMoveEvent(QMouseEvent* event) { m_impl->mouseMove(event); }

void MovieWidget::mousePressEvent(QMouseEvent* event) { m_impl->mousePress(event); }

void MovieWidget::mouseReleaseEvent(QMouseEvent* event) { m_impl->mouseRelease(event); }

MovieWidget::Impl::Impl(MovieWidget& widget) : m_widget(widget)
{
    QObject::connect(&m_fetcher, &MovieFetcher::arriving, &m_widget,
                     [this](const QByteArray& bytes) { onArriving(bytes); });
    QObject::connect(&m_fetcher, &MovieFetcher::fetched, &m_widget,
                     [this](const QByteArray& bytes) { onFetched(bytes); });
    QObject::connect(&m_fetcher, &MovieFetcher::failed, &m_widget,
                     [this](const QString& reason) { onFetchFailed(reason); });
    QObject::connect(&m_clock, &FrameClock::beat, &m_widget, [this] { onBeat(); });
}

QVariant MovieWidget::Impl::get(std::int32_t member)
{
    switch (member) {
    case dispid::Movie:
        return m_movie;
    case dispid::Loop:
        return variantBool(m_loop);
    case dispid::FrameNum:
        return m_stage ? m_stage->timeline().currentFrame() : 0;
    case dispid::BackgroundColor:
        return m_backgroundColor;
    case dispid::TotalFrames:
        return m_stage ? m_stage->timeline().totalFrames() : 0;
    case dispid::Playing:
        return variantBool(m_stage && m_stage->timeline().playing());
    case dispid::Visible: {
        const QWidget* parent = m_widget.parentWidget();
        return variantBool(m_widget.isVisibleTo(parent) || (!parent && m_widget.isVisible()));
    }
    default:
        unsupported(member, "read");
    }
}

void MovieWidget::Impl::put(std::int32_t member, const QVariant& value)
{
    switch (member) {
    case dispid::Movie:
        setMovie(value.toString());
        break;
    case dispid::Loop:
        m_loop = boolArgument(member, value);
        if (m_stage)
            m_stage->timeline().setLoop(m_loop);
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
        m_widget.update();
        break;
    }
    case dispid::BackgroundColor:
        m_backgroundColor = intArgument(member, value);
        m_frameStale = true;
        m_widget.update();
        break;
    case dispid::Left:
    case dispid::Top:
    case dispid::Width:
    case dispid::Height:
        setGeometryTwips(member, value);
        break;
    case dispid::Visible:
        m_widget.setVisible(boolArgument(member, value));
        break;
    default:
        unsupported(member, "written");
    }
}

QVariant MovieWidget::Impl::call(std::int32_t member, const QVariantList& arguments)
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

void MovieWidget::Impl::setGeometryTwips(std::int32_t member, const QVariant& value)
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
    QRect box = m_widget.geometry();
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
    m_widget.setGeometry(box);
}

void MovieWidget::Impl::setMovie(const QString& movie)
{
    m_movie = movie;
    unload();
    const MovieLocation location = locateMovie(movie, QDir::currentPath());
    if (location.kind == MovieLocation::Kind::None)
        return;
    m_loading = true;
    m_fetcher.fetch(location);
}

void MovieWidget::Impl::unload()
{
    m_fetcher.cancel();
    m_clock.stop();
    m_loading = false;
    m_pending.clear();
    m_stage.reset(); // its sounds go with the movie
    m_arriving.reset();
    m_resources.reset();
    m_frame = {};
    m_frameStale = true;
    m_loadError.clear();
    m_widget.update();
}

void MovieWidget::Impl::onArriving(const QByteArray& bytesSoFar)
{
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytesSoFar.constData());
    const std::span<const std::uint8_t> bytes(data, static_cast<std::size_t>(bytesSoFar.size()));
    if (!m_arriving)
        m_arriving.emplace(swf::defaultMemoryLimit, legacyTextDecoder());
    try {
        m_arriving->arrive(bytes);
    } catch (const std::exception&) {
        // Told when the whole has come, as a file that is no movie.
        return;
    }
    if (!m_stage && m_arriving->movie())
        startStage(m_arriving->movie());
    else if (m_stage)
        m_stage->movieArriving(bytes.size());
}

void MovieWidget::Impl::onFetched(const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    const std::span<const std::uint8_t> file(data, static_cast<std::size_t>(bytes.size()));
    if (m_stage && m_arriving) {
        try {
            m_arriving->complete(file);
            core::reportPassedOverTags(m_movie.toStdString(), *m_arriving->movie());
        } catch (const std::exception&) {
            // What came before plays on, cut where the file goes wrong.
        }
        m_stage->movieArriving(std::nullopt);
        m_arriving.reset();
        return;
    }
    m_arriving.reset();
    std::shared_ptr<const swf::MovieDefinition> movie;
    try {
        movie = stage::readMovie(file, m_movie.toStdString());
    } catch (const swf::FormatError& error) {
        showLoadError(QString::fromStdString(error.what()));
        return;
    }
    startStage(std::move(movie));
}

void MovieWidget::Impl::startStage(std::shared_ptr<const swf::MovieDefinition> movie)
{
    m_loading = false;
    const std::string location = locateMovie(m_movie, QDir::currentPath()).target.toStdString();
    const bool useNetwork = movie->fileAttributes && movie->fileAttributes->useNetwork;
    const core::SandboxType sandbox = core::sandboxOf(location, useNetwork);
    m_resources = std::make_unique<PlayerResourceLoader>(location, sandbox);
    // The movie's trace output, URL requests and fscommands go nowhere, as
    // the players ignore the control's events. Shared objects are written
    // when the movie unloads, in the user's data folder. XMLSockets connect
    // by the same sandbox as the loads, where the server's socket
    // policy lets them.
    stage::StageSetup setup;
    setup.movieUrl = location;
    setup.loader = m_resources.get();
    setup.services = {location, std::make_shared<SharedObjectFolder>(SharedObjectFolder::defaultFolder()), {},
                      std::make_shared<TcpSocketTransport>(location, sandbox)};
    setup.sound = stage::SoundDevice::System;
    setup.viewSize = QSizeF(m_widget.size());
    setup.diagnostic = [](std::string_view message) {
        std::fprintf(stderr, "sound: %.*s\n", static_cast<int>(message.size()), message.data());
    };
    m_stage = std::make_unique<stage::Stage>(std::move(movie), std::move(setup));
    m_frameStale = true;
    m_stage->timeline().setLoop(m_loop);
    for (auto& action : m_pending)
        m_stage->controlTimeline(action);
    m_pending.clear();
    // The clock beats as long as the movie is there, whether its main
    // timeline plays or not: a stopped main timeline still has clips that
    // play, onEnterFrame handlers, intervals and sounds, as in Flash Player.
    m_clock.start(m_stage->frameRate());
    m_widget.update();
    emit m_widget.movieLoaded();
}

void MovieWidget::Impl::onFetchFailed(const QString& reason) { showLoadError(reason); }

void MovieWidget::Impl::showLoadError(const QString& reason)
{
    m_loading = false;
    m_pending.clear();
    m_loadError = QStringLiteral("%1: %2").arg(m_movie, reason);
    std::fprintf(stderr, "cannot load %s\n", m_loadError.toLocal8Bit().constData());
    m_widget.update();
    emit m_widget.movieFailed(reason);
}

void MovieWidget::Impl::whenLoaded(std::function<void(MoviePlayer&)> action)
{
    if (m_stage) {
        m_stage->controlTimeline(action);
        m_widget.update();
    } else if (m_loading) {
        m_pending.push_back(std::move(action));
    }
}

void MovieWidget::Impl::onBeat()
{
    if (!m_stage)
        return;
    // A beat that changes nothing drawn (a still frame, a stopped movie)
    // paints nothing; what the clock's scripts (intervals, sounds that
    // ended) change is drawn too.
    const std::uint64_t drawn = m_stage->revision();
    const double rate = m_stage->frameRate();
    m_stage->beat();
    // A movie loaded into _level0 beats at its own rate.
    if (m_stage->frameRate() != rate)
        m_clock.start(m_stage->frameRate());
    if (m_stage->revision() != drawn)
        m_widget.update();
}

QColor MovieWidget::Impl::backgroundColor() const
{
    if (m_backgroundColor != -1)
        return QColor::fromRgb(static_cast<QRgb>(m_backgroundColor) & 0xFFFFFF);
    return m_stage ? m_stage->backgroundColor() : QColor::fromRgb(DefaultStageColor);
}

void MovieWidget::Impl::renderFrameIfChanged()
{
    if (!m_frameStale && m_frame.size() == m_widget.size() && m_stage && m_stage->revision() == m_frameRevision)
        return;
    if (m_frame.size() != m_widget.size())
        m_frame = QImage(m_widget.size(), QImage::Format_ARGB32_Premultiplied);
    m_frameStale = false;
    if (!m_stage) {
        m_frame.fill(backgroundColor());
        return;
    }
    m_frameRevision = m_stage->revision();
    m_stage->render(m_frame, stageToWidget(), backgroundColor(), render::Quality::High);
}

QTransform MovieWidget::Impl::stageToWidget() const
{
    return stageTransform(m_stage->size(), QSizeF(m_widget.size()), m_scaleMode);
}

QPointF MovieWidget::Impl::stagePoint(QPointF widgetPoint) const { return stageToWidget().inverted().map(widgetPoint); }

bool MovieWidget::Impl::keyPress(QKeyEvent* event)
{
    if (!m_stage)
        return false;
    const std::int16_t code = virtualKeyFor(event->key(), event->modifiers(), event->nativeScanCode());
    const QString text = event->text();
    m_stage->keyDown(code, text.isEmpty() ? 0 : text.front().unicode());
    // The characters the key typed come after its press, as the system's
    // text input does.
    if (!text.isEmpty())
        m_stage->typeText(text.toStdU16String());
    return true;
}

bool MovieWidget::Impl::keyRelease(QKeyEvent* event)
{
    if (!m_stage)
        return false;
    // A held key repeats its press, not its release.
    if (!event->isAutoRepeat())
        m_stage->keyUp(virtualKeyFor(event->key(), event->modifiers(), event->nativeScanCode()));
    return true;
}

void MovieWidget::Impl::mouseMove(QMouseEvent* event)
{
    if (!m_stage)
        return;
    const QPointF point = stagePoint(event->position());
    m_stage->setViewScale(stageToWidget().m11());
    m_stage->pointerMoved(point);
    pointerHandled();
}

namespace {

std::optional<stage::PointerButton> pointerButtonOf(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return stage::PointerButton::Primary;
    case Qt::RightButton: return stage::PointerButton::Secondary;
    case Qt::MiddleButton: return stage::PointerButton::Middle;
    default: return std::nullopt;
    }
}

} // namespace

void MovieWidget::Impl::mousePress(QMouseEvent* event)
{
    m_widget.setFocus(Qt::MouseFocusReason);
    const std::optional<stage::PointerButton> button = pointerButtonOf(event->button());
    if (!m_stage || !button)
        return;
    m_stage->pointerButton(true, stagePoint(event->position()), *button);
    pointerHandled();
}

void MovieWidget::Impl::mouseRelease(QMouseEvent* event)
{
    const std::optional<stage::PointerButton> button = pointerButtonOf(event->button());
    if (!m_stage || !button)
        return;
    m_stage->pointerButton(false, stagePoint(event->position()), *button);
    pointerHandled();
}

void MovieWidget::Impl::pointerHandled()
{
    m_widget.setCursor(m_stage && m_stage->showsHandCursor() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // The clock may be stopped; the button's state shows at once all the same.
    if (m_stage && m_stage->revision() != m_frameRevision)
        m_widget.update();
}

void MovieWidget::Impl::paint()
{
    renderFrameIfChanged();
    QPainter painter(&m_widget);
    painter.drawImage(0, 0, m_frame);
    if (m_loadError.isEmpty())
        return;
    // The reason stays in the movie area until another movie loads.
    const QColor background = backgroundColor();
    painter.setPen(background.lightness() > 127 ? Qt::black : Qt::white);
    painter.drawText(m_widget.rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, m_loadError);
}

} // namespace vdn
