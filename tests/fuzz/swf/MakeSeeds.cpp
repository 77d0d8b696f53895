// Writes the fuzz seed corpus: the demo movie in each compression (the plain
// one is where mutations reach the records).

#include "tests/demo/DemoMovie.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_swf_seeds DIRECTORY\n");
        return 2;
    }
    const std::filesystem::path directory = argv[1];
    std::filesystem::create_directories(directory);
    using vdn::swf::Compression;
    const std::pair<const char*, Compression> seeds[] = {
        {"demo-fws.swf", Compression::None},
        {"demo-cws.swf", Compression::Zlib},
        {"demo-zws.swf", Compression::Lzma},
    };
    for (const auto& [name, compression] : seeds) {
        const auto bytes = vdn::demo::demoMovie(compression);
        std::ofstream out(directory / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "make_swf_seeds: cannot write %s\n", name);
            return 1;
        }
    }
    return 0;
}
