// libFuzzer entry over the whole running engine: any bytes are read as a
// movie, which then runs for 30 frames with its scripts, key and pointer
// input drawn from the bytes, and loads answered from memory, and is drawn
// small. Nothing may crash, hang, leak or run without bound.

#include "engine/core/ResourceLoader.h"
#include "engine/desktop/LoadedPicture.h"
#include "engine/render/StageTransform.h"
#include "engine/stage/Stage.h"
#include "engine/swf/FormatError.h"
#include "tests/fuzz/stage/MovieMutator.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <utility>

namespace {

using namespace vdn;

// Every load gets the movie's own bytes or a variables text, on the next
// frame, as the players answer at the earliest; a load that takes the bytes
// as they come gets the movie in three pieces, a frame apart, as a download.
class MemoryLoader : public core::ResourceLoader {
public:
    explicit MemoryLoader(std::span<const std::uint8_t> movie) : m_movie(movie.begin(), movie.end()) {}

    void fetch(core::ResourceRequest request, Completion completion) override
    {
        m_waiting.emplace_back(std::move(request), std::move(completion));
    }
    void fetchArriving(core::ResourceRequest request, Arrival arrival, Completion completion) override
    {
        if (request.url.size() % 2 != 0)
            fetch(std::move(request), std::move(completion));
        else
            m_arriving.push_back({0, std::move(arrival), std::move(completion)});
    }
    std::shared_ptr<core::BitmapBuffer> decodePicture(const std::vector<std::uint8_t>& bytes) override
    {
        return decodeLoadedPicture(bytes);
    }
    void deliverDue() override
    {
        // What the pieces' scripts ask for waits for the next frame.
        for (Download& download : std::exchange(m_arriving, {})) {
            download.come = std::min(m_movie.size(), download.come + m_movie.size() / 3 + 1);
            if (download.come < m_movie.size()) {
                download.arrival(std::span(m_movie).first(download.come), m_movie.size());
                m_arriving.push_back(std::move(download));
                continue;
            }
            core::ResourceResponse response;
            response.outcome = core::ResourceResponse::Outcome::Loaded;
            response.bytes = m_movie;
            download.completion(std::move(response));
        }
        auto due = std::move(m_waiting);
        m_waiting.clear();
        for (auto& [request, completion] : due) {
            core::ResourceResponse response;
            response.outcome = core::ResourceResponse::Outcome::Loaded;
            if (request.url.size() % 2 == 0) {
                response.bytes = m_movie;
            } else {
                const std::string text = "a=1&onLoad=x&<x a='1'><y/></x>&" + request.url;
                response.bytes.assign(text.begin(), text.end());
            }
            completion(std::move(response));
        }
    }

private:
    struct Download {
        std::size_t come;
        Arrival arrival;
        Completion completion;
    };
    std::vector<std::uint8_t> m_movie;
    std::vector<std::pair<core::ResourceRequest, Completion>> m_waiting;
    std::vector<Download> m_arriving;
};

// A frame's input: what a player's user might do between two frames.
void sendInput(stage::Stage& stage, std::minstd_rand& random)
{
    constexpr int keys[] = {13, 27, 32, 37, 38, 39, 40, 8, 9, 46, 65, 16, 17};
    const QSizeF size = stage.size();
    const auto point = [&] {
        return QPointF(static_cast<double>(random() % 1000) / 1000 * size.width(),
                       static_cast<double>(random() % 1000) / 1000 * size.height());
    };
    for (int event = static_cast<int>(random() % 3); event > 0; --event) {
        const int key = keys[random() % std::size(keys)];
        switch (random() % 6) {
        case 0:
            stage.keyDown(key, key == 65 ? 'a' : key);
            break;
        case 1:
            stage.keyUp(key);
            break;
        case 2:
            stage.pointerMoved(point());
            break;
        case 3:
        case 4:
            stage.pointerButton(random() % 2 == 0, point());
            break;
        default:
            stage.typeText(u"ab\r");
            break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Fonts and text measures need an application; one lives for the run.
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    std::shared_ptr<const swf::MovieDefinition> movie;
    try {
        movie = stage::readMovie(bytes, "fuzz.swf");
    } catch (const swf::FormatError&) {
        return 0;
    }
    MemoryLoader loader(bytes);
    stage::StageSetup setup;
    setup.movieUrl = "/fuzz/movie.swf";
    setup.loader = &loader;
    setup.trace = [](std::string_view) {};
    setup.diagnostic = [](std::string_view) {};
    // Short, so a runaway script costs one short stop, not a libFuzzer
    // timeout; the limit's working is what is under test.
    setup.scriptTimeout = std::chrono::milliseconds(10);
    setup.longestScriptTimeout = setup.scriptTimeout;
    // Few, for the same reason: each clip costs every frame and every
    // pointer event under the sanitizers.
    setup.maximumClips = 4096;
    stage::Stage stage(movie, std::move(setup));
    std::minstd_rand random(static_cast<std::uint32_t>(size * 2654435761u) ^ (size ? data[size / 2] : 0));
    QImage picture(40, 30, QImage::Format_ARGB32_Premultiplied);
    const QTransform toPicture = stageTransform(stage.size(), QSizeF(picture.size()), ScaleMode::ShowAll);
    for (int frame = 1; frame <= 30; ++frame) {
        if (frame > 1)
            stage.beat();
        sendInput(stage, random);
        if (frame == 1 || frame % 10 == 0)
            stage.render(picture, toPicture, stage.backgroundColor(),
                         frame == 30 ? render::Quality::High : render::Quality::Low);
    }
    return 0;
}

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maximumSize);

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maximumSize,
                                               unsigned int seed)
{
    std::mt19937 random(seed);
    // One time in four plain byte changes, which reach what the structure
    // keeps whole (the header, the tag headers).
    if (random() % 4 != 0) {
        const std::vector<std::uint8_t> mutated = fuzz::mutateMovie(
            {data, size}, random, [](std::uint8_t* bytes, std::size_t length, std::size_t capacity) {
                return LLVMFuzzerMutate(bytes, length, capacity);
            }, maximumSize);
        if (!mutated.empty()) {
            std::copy(mutated.begin(), mutated.end(), data);
            return mutated.size();
        }
    }
    return LLVMFuzzerMutate(data, size, maximumSize);
}
