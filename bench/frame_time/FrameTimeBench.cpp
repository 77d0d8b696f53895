// Frame time of the running movie: each iteration is one beat (every
// timeline advances, actions run) and one full redraw at the given size.
// "advance_only" runs the beat without drawing: what playback costs on a
// beat that changes nothing drawn, which the control does not repaint. memory_kb is the heap a loaded movie
// holds with its first frame drawn (definition, display lists, path and
// bitmap caches), not counting the picture itself.

#include "engine/render/StageTransform.h"
#include "engine/stage/Stage.h"
#include "engine/swf/Movie.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace vdn;

struct BenchMovie {
    std::string name;
    std::string path;
};

std::vector<BenchMovie> benchMovies()
{
    const std::string suite = std::string(VDN_SHARED_DIR) + "/conformance/cases/";
    return {
        {"demo", VDN_DEMO_MOVIE},
        {"masks", suite + "visual__simple_shapes__masks/test.swf"},
        {"blend_modes", suite + "visual__blend_modes__add/test.swf"},
        {"glow_text", suite + "visual__filters__glow_with_alpha_strength/test.swf"},
        {"timeline_200", std::string(VDN_SHARED_DIR) + "/bench/timeline-200.swf"},
        {"cached_panel", VDN_CACHED_PANEL_MOVIE},
    };
}

std::vector<std::uint8_t> readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

std::size_t heapInUse() { return mallinfo2().uordblks; }

void frameTime(benchmark::State& state, const BenchMovie& movie, QSize size, bool draw)
{
    const std::vector<std::uint8_t> bytes = readFile(movie.path);
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    const std::size_t heapBefore = heapInUse();
    stage::Stage stage(swf::parseMovie(bytes), {.trace = [](std::string_view) {}});
    const QTransform toPicture = stageTransform(stage.size(), QSizeF(size), ScaleMode::ShowAll);
    const QColor color = stage.backgroundColor();
    stage.render(picture, toPicture, color, render::Quality::High);
    const double heapKb = (double(heapInUse()) - double(heapBefore)) / 1024.0;
    for (auto _ : state) {
        stage.beat();
        if (draw)
            stage.render(picture, toPicture, color, render::Quality::High);
        benchmark::DoNotOptimize(picture.constBits());
    }
    state.counters["memory_kb"] = heapKb;
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    const QSize sizes[] = {{550, 400}, {1920, 1080}};
    for (const BenchMovie& movie : benchMovies()) {
        if (!std::filesystem::exists(movie.path))
            continue; // the shared movies are absent outside the project's machines
        for (const QSize size : sizes) {
            const std::string name =
                movie.name + "/" + std::to_string(size.width()) + "x" + std::to_string(size.height());
            benchmark::RegisterBenchmark((name + "/draw").c_str(), frameTime, movie, size, true)
                ->Unit(benchmark::kMillisecond);
        }
        benchmark::RegisterBenchmark((movie.name + "/advance_only").c_str(), frameTime, movie, QSize(550, 400), false)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
