// Parse throughput of the SWF reader, in bytes of uncompressed tag data per
// second: the shared benchmark movies, and large movies written here.

#include "engine/swf/Header.h"
#include "engine/swf/Movie.h"
#include "tests/swfwriter/BitmapWriter.h"
#include "tests/swfwriter/ControlTagWriter.h"
#include "tests/swfwriter/MovieWriter.h"
#include "tests/swfwriter/Records.h"
#include "tests/swfwriter/ShapeWriter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <malloc.h>
#include <string>
#include <vector>

namespace {

using namespace vdn;
using Bytes = std::vector<std::uint8_t>;

// Heap bytes in use, small and mapped blocks alike.
std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void parse(benchmark::State& state, const Bytes& file)
{
    const std::size_t tagBytes = swf::openMovieFile(file).body.size();
    for (auto _ : state) {
        auto movie = swf::parseMovie(file);
        benchmark::DoNotOptimize(movie);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * tagBytes));
    state.counters["tag_MB"] = static_cast<double>(tagBytes) / 1e6;
    // What one loaded movie keeps on the heap, the file itself not counted.
    const std::size_t before = heapInUse();
    const auto movie = swf::parseMovie(file);
    state.counters["held_MB"] = static_cast<double>(heapInUse() - before) / 1e6;
}

void decompressOnly(benchmark::State& state, const Bytes& file)
{
    const std::size_t tagBytes = swf::openMovieFile(file).body.size();
    for (auto _ : state) {
        auto opened = swf::openMovieFile(file);
        benchmark::DoNotOptimize(opened);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * tagBytes));
}

// A shape-heavy movie: 400 shapes of 200 curved and straight edges with
// gradient and solid fills, then 3000 frames each moving 50 objects.
Bytes largeMovie(swf::Compression compression)
{
    swfwriter::MovieWriter movie(compression == swf::Compression::Lzma ? 13 : 10, swfwriter::pixelRect(550, 400),
                                 30 * 256);
    for (std::uint16_t id = 1; id <= 400; ++id) {
        swf::Shape shape{id, 3, {{0}, {4000}, {0}, {4000}}};
        shape.styles.fills = {
            swf::SolidFill{{static_cast<std::uint8_t>(id), 100, 200, 255}},
            swf::GradientFill{swf::GradientKind::Radial, {0.0625, 0.0625, 0, 0, {2000}, {2000}},
                              {swf::SpreadMode::Pad, swf::InterpolationMode::NormalRgb,
                               {{0, {255, 255, 255, 255}}, {255, {0, 0, 0, 255}}}}}};
        shape.styles.lines = {swf::LineStyle{{20}, swf::SolidFill{{0, 0, 0, 255}}}};
        swf::StyleChangeRecord start;
        start.moveTo = swf::Point{{2000}, {2000}};
        start.fillStyle1 = 1 + id % 2;
        start.lineStyle = 1;
        shape.records.push_back(start);
        for (int edge = 0; edge < 200; ++edge) {
            const int dx = static_cast<int>(std::lround(300 * std::cos(edge * 0.7)));
            const int dy = static_cast<int>(std::lround(300 * std::sin(edge * 1.3)));
            if (edge % 2 == 0)
                shape.records.emplace_back(std::in_place_type<swf::StraightEdgeRecord>, swf::Twips{dx}, swf::Twips{dy});
            else
                shape.records.emplace_back(std::in_place_type<swf::CurvedEdgeRecord>, swf::Twips{dy}, swf::Twips{dx},
                                           swf::Twips{-dx}, swf::Twips{dy});
        }
        movie.tag(swf::TagCode::DefineShape3, swfwriter::defineShapeBody(shape));
    }
    Bytes pixels(64 * 64 * 4, 0x80);
    movie.tag(swf::TagCode::DefineBitsLossless2,
              swfwriter::defineBitsLosslessBody(401, 5, 64, 64, {}, pixels, 2));
    for (int frame = 0; frame < 3000; ++frame) {
        for (std::uint16_t depth = 1; depth <= 50; ++depth) {
            swf::PlaceObject place;
            place.version = 2;
            place.depth = depth;
            if (frame == 0)
                place.characterId = depth;
            place.isMove = frame != 0;
            place.matrix = swf::Matrix{1, 1, 0, 0, {(frame * 7 + depth * 131) % 11000}, {(frame * 3 + depth * 71) % 8000}};
            movie.tag(swf::TagCode::PlaceObject2, swfwriter::placeObjectBody(place, 10));
        }
        movie.showFrame();
    }
    return movie.finish(compression);
}

Bytes readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Files and generated movies live as long as the benchmarks that use them;
// a list, so adding one leaves the others where they are.
std::list<Bytes>& inputs()
{
    static std::list<Bytes> all;
    return all;
}

void registerInputs()
{
    const char* override = std::getenv("VDN_BENCH_DIR");
    const std::filesystem::path directory = override ? override : VDN_SHARED_BENCH_DIR;
    std::error_code error;
    if (std::filesystem::is_directory(directory, error)) {
        for (const auto& entry : std::filesystem::directory_iterator(directory)) {
            if (entry.path().extension() != ".swf")
                continue;
            const Bytes& file = inputs().emplace_back(readFile(entry.path()));
            benchmark::RegisterBenchmark(("parse/" + entry.path().filename().string()).c_str(),
                                         [&file](benchmark::State& state) { parse(state, file); })
                ->Unit(benchmark::kMillisecond);
        }
    } else {
        std::fprintf(stderr, "no benchmark movies in %s (set VDN_BENCH_DIR)\n", directory.c_str());
    }
    const std::pair<const char*, swf::Compression> generated[] = {
        {"generated-fws", swf::Compression::None},
        {"generated-cws", swf::Compression::Zlib},
        {"generated-zws", swf::Compression::Lzma},
    };
    for (const auto& [name, compression] : generated) {
        const Bytes& file = inputs().emplace_back(largeMovie(compression));
        benchmark::RegisterBenchmark((std::string("parse/") + name).c_str(),
                                     [&file](benchmark::State& state) { parse(state, file); })
            ->Unit(benchmark::kMillisecond);
        if (compression != swf::Compression::None)
            benchmark::RegisterBenchmark((std::string("decompress/") + name).c_str(),
                                         [&file](benchmark::State& state) { decompressOnly(state, file); })
                ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char** argv)
{
    registerInputs();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
