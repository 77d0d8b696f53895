// How fast sounds are mixed and decoded, in seconds of sound per second of
// work (the "items" rate, one item a second of sound): above 1 by far is
// what keeps the audio thread from ever falling behind.

#include "engine/audio/AdpcmDecoder.h"
#include "engine/audio/Mixer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace vdn;

// A 22 kHz mono sine of `seconds`, uncompressed, with an envelope so the
// mixer does its full work per sample.
swf::Sound sine(double seconds)
{
    swf::Sound sound;
    sound.encoding = {swf::SoundFormat::UncompressedLittleEndian, 2, true, false};
    sound.sampleCount = static_cast<std::uint32_t>(22050 * seconds);
    for (std::uint32_t i = 0; i < sound.sampleCount; ++i) {
        const auto sample = static_cast<std::int16_t>(8000 * std::sin(i * 0.05));
        sound.data.push_back(static_cast<std::uint8_t>(sample & 0xFF));
        sound.data.push_back(static_cast<std::uint8_t>((sample >> 8) & 0xFF));
    }
    return sound;
}

void mixVoices(benchmark::State& state)
{
    const swf::Sound sound = sine(10);
    swf::SoundInfo info;
    info.loopCount = 1000;
    info.envelope = std::vector<swf::SoundEnvelopePoint>{{0, 0, 32768}, {441000, 32768, 0}};
    audio::Mixer mixer;
    for (int i = 0; i < state.range(0); ++i)
        mixer.startSound(sound, info, nullptr);
    // A device asks for about a tenth of a second at a time.
    std::vector<std::int16_t> out(2 * 4410);
    for (auto _ : state) {
        mixer.mix(out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() / 10);
    state.counters["voices"] = static_cast<double>(state.range(0));
}
BENCHMARK(mixVoices)->Arg(1)->Arg(8)->Arg(32);

void decodeAdpcm(benchmark::State& state)
{
    // 4-bit ADPCM of one second at 22 kHz: random codes work as well as
    // real ones, as the decoder does the same for each.
    std::vector<std::uint8_t> data(22050 / 2 + 64);
    std::uint32_t seed = 1;
    for (auto& byte : data) {
        seed = seed * 1103515245 + 12345;
        byte = static_cast<std::uint8_t>(seed >> 16);
    }
    data[0] = 0x80; // 4-bit codes
    for (auto _ : state) {
        audio::PcmBuffer pcm;
        audio::decodeAdpcm(data, pcm);
        benchmark::DoNotOptimize(pcm.samples.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(decodeAdpcm);

} // namespace

BENCHMARK_MAIN();
