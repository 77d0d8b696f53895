// swfrun: runs a movie without a window, as fast as it can, for tests,
// the conformance suite and benchmarks. Trace lines go to stdout and
// nothing else does (but --bench figures, after them); reasons go to stderr.

#include "engine/LegacyCodePage.h"
#include "engine/audio/Mixer.h"
#include "engine/avm1/ScriptRunner.h"
#include "engine/core/MoviePlayer.h"
#include "engine/core/PassedOverTags.h"
#include "engine/render/BitmapPainting.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShapeHitTester.h"
#include "engine/render/StageTransform.h"
#include "engine/swf/FormatError.h"
#include "engine/swf/Movie.h"
#include "tools/swfrun/CaseFolderLoader.h"
#include "tools/swfrun/InputScript.h"
#include "tools/swfrun/RunOptions.h"
#include "tools/swfrun/SuiteServices.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

using namespace vdn;

int fail(const std::string& reason)
{
    std::fprintf(stderr, "swfrun: %s\n", reason.c_str());
    return 1;
}

// Resident memory of this process in kilobytes, from the kernel's account.
long residentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return 0;
}

QColor stageColor(const swf::MovieDefinition& movie)
{
    if (!movie.backgroundColor)
        return Qt::white;
    return QColor(movie.backgroundColor->red, movie.backgroundColor->green, movie.backgroundColor->blue);
}

// The picture is the stage's size unless asked otherwise, each side kept
// within this: the header may declare any stage, and a picture of a
// hostile one must still fit in memory (4096 x 4096 is 64 MB).
constexpr int maximumStageSide = 4096;

QSize stagePictureSize(QSizeF stagePixels)
{
    // Fractions of a pixel are cut off, as the suite's pictures are.
    const auto side = [](double pixels) { return static_cast<int>(std::clamp(pixels, 1.0, double(maximumStageSide))); };
    if (stagePixels.width() > maximumStageSide || stagePixels.height() > maximumStageSide)
        std::fprintf(stderr, "swfrun: the stage is larger than %d pixels a side; the picture is cut\n",
                     maximumStageSide);
    return {side(stagePixels.width()), side(stagePixels.height())};
}

struct Timings {
    double advanceNs = 0;
    double renderNs = 0;
    int renders = 0;
};

int run(const swfrun::RunOptions& options)
{
    QFile file(options.movie);
    if (!file.open(QIODevice::ReadOnly))
        return fail(options.movie.toStdString() + ": " + file.errorString().toStdString());
    const QByteArray bytes = file.readAll();
    const long memoryBefore = residentKilobytes();
    QElapsedTimer clock;
    clock.start();
    std::shared_ptr<const swf::MovieDefinition> movie;
    const swf::LegacyTextDecoder legacyText = legacyTextDecoder();
    try {
        movie = swf::parseMovie(
            {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())},
            swf::defaultMemoryLimit, legacyText);
    } catch (const swf::FormatError& error) {
        return fail(options.movie.toStdString() + ": " + error.what());
    }
    const double parseNs = clock.nsecsElapsed();
    core::reportPassedOverTags(options.movie.toStdString(), *movie);

    const auto trace = [](std::string_view line) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    };
    // Headless, a runaway script gets 5 s rather than a player's 15: nobody
    // is there to answer the player's "abort the script?" question.
    swfrun::CaseFolderLoader loads(options.movie.toStdString());
    render::BitmapPainting bitmapPainting(movie);
    auto runner = std::make_unique<avm1::ScriptRunner>(32, std::chrono::seconds(5));
    avm1::ScriptRunner& scripts = *runner;
    // Outlives the player, which writes the shared objects as it goes.
    const QTemporaryDir sharedObjects;
    scripts.setPlayerServices(swfrun::suiteServices(options.movie, sharedObjects.path()));
    scripts.setResourceLoader(&loads);
    scripts.setLegacyTextDecoder(legacyText);
    scripts.setBitmapPainter(&bitmapPainting);
    bool quit = false;
    scripts.setFsCommandHandler([&quit](std::string_view command, std::string_view) { quit = quit || command == "quit"; });
    render::ShapeHitTester hitTester;
    scripts.setShapeHitTest(&hitTester);
    // No device: the mixer hears nothing, but time moves through the sounds
    // frame by frame, so their positions and endings are the same each run.
    audio::Mixer sounds([](std::string_view message) {
        std::fprintf(stderr, "swfrun: %.*s\n", static_cast<int>(message.size()), message.data());
    });
    MoviePlayer player(movie, std::move(runner), trace, &sounds);
    const double frameMs = 1000.0 / std::max(1.0, movie->header.framesPerSecond());
    const swf::Rect& stage = movie->header.frameSize;
    const QSizeF stagePixels(stage.width().pixels(), stage.height().pixels());
    const QSize size = options.size.value_or(stagePictureSize(stagePixels));
    QImage frame(size, QImage::Format_ARGB32_Premultiplied);
    render::Renderer renderer(movie);
    const QTransform stageToImage = stageTransform(stagePixels, QSizeF(size), options.scaleMode);
    const auto draw = [&] { renderer.render(frame, player.root(), stageToImage, stageColor(*movie), options.quality); };

    const std::vector<std::vector<swfrun::InputEvent>> input =
        options.input.isEmpty() ? std::vector<std::vector<swfrun::InputEvent>>{} : swfrun::readInputScript(options.input);
    // Stage pixels from the picture's: the input's positions are the picture's.
    const QTransform imageToStage = stageToImage.inverted();

    Timings timings;
    // The first frame is the one the movie opens on; each further one is a beat.
    for (int iteration = 1; iteration <= options.frames && !quit; ++iteration) {
        if (iteration > 1) {
            clock.restart();
            player.tick();
            timings.advanceNs += clock.nsecsElapsed();
        }
        // What the frame asked to load comes before its clock moves on, as
        // the suite's harness answers loads within the iteration.
        loads.deliver();
        // Script time moves by exactly one frame per iteration.
        sounds.advance(frameMs);
        scripts.advanceClock(player.root(), frameMs);
        if (static_cast<std::size_t>(iteration - 1) < input.size()) {
            for (const swfrun::InputEvent& event : input[static_cast<std::size_t>(iteration - 1)]) {
                const QPointF at = imageToStage.map(QPointF(event.x, event.y));
                switch (event.kind) {
                case swfrun::InputEvent::Kind::KeyDown:
                    scripts.keyDown(event.keyCode, event.ascii);
                    break;
                case swfrun::InputEvent::Kind::KeyUp:
                    scripts.keyUp(event.keyCode);
                    break;
                case swfrun::InputEvent::Kind::MouseMove:
                    scripts.mouseMove(at.x(), at.y());
                    break;
                case swfrun::InputEvent::Kind::MouseDown:
                case swfrun::InputEvent::Kind::MouseUp:
                    scripts.mouseButton(event.kind == swfrun::InputEvent::Kind::MouseDown, at.x(), at.y());
                    break;
                case swfrun::InputEvent::Kind::TextInput:
                    if (avm1::Vm* vm = scripts.vm())
                        scripts.textFields().typeText(*vm, event.text.toStdU16String());
                    break;
                case swfrun::InputEvent::Kind::TextControl:
                    if (avm1::Vm* vm = scripts.vm())
                        scripts.textFields().editCommand(*vm, event.text.toStdString());
                    break;
                case swfrun::InputEvent::Kind::SetClipboardText:
                    scripts.textFields().setClipboard(event.text.toStdU16String());
                    break;
                }
            }
        }
        if (options.bench) {
            clock.restart();
            draw();
            timings.renderNs += clock.nsecsElapsed();
            ++timings.renders;
        }
    }
    if (!options.png.isEmpty()) {
        if (!options.bench)
            draw();
        if (!frame.convertToFormat(QImage::Format_ARGB32).save(options.png, "PNG"))
            return fail(options.png.toStdString() + ": cannot write the picture");
    }
    std::fflush(stdout);
    if (options.bench) {
        const int beats = std::max(1, options.frames - 1);
        std::fprintf(stdout,
                     "bench: %s %dx%d frames=%d parse_ms=%.3f advance_us_per_frame=%.2f render_ms_per_frame=%.3f "
                     "memory_kb=%ld\n",
                     options.movie.toLocal8Bit().constData(), size.width(), size.height(), options.frames,
                     parseNs / 1e6, timings.advanceNs / beats / 1e3,
                     timings.renderNs / std::max(1, timings.renders) / 1e6, residentKilobytes() - memoryBefore);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // No window is ever shown; the offscreen platform needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    try {
        return run(swfrun::parseRunOptions(application.arguments().mid(1)));
    } catch (const swfrun::UsageError& error) {
        std::fprintf(stderr, "swfrun: %s\n", error.what());
        return 2;
    }
}
