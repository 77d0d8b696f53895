// libFuzzer entry: any sound data, as an event sound or a stream, with any
// sound info, and any loaded file's ID3 tag, must decode and mix without
// crashing, hanging or allocating without bound.

#include "engine/audio/Mixer.h"
#include "engine/avm1/Id3Tag.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vdn;
    // The same bytes as a file a script loads: its ID3 tag, then as MP3.
    avm1::readId3Tag({data, size});
    if (size < 8)
        return 0;
    // The first bytes choose the encoding and the sound info, as a
    // DefineSound's flags and a StartSound's SOUNDINFO would.
    swf::SoundEncoding encoding{static_cast<swf::SoundFormat>(data[0] >> 4), static_cast<std::uint8_t>((data[0] >> 2) & 3),
                                (data[0] & 2) != 0, (data[0] & 1) != 0};
    swf::Sound sound;
    sound.encoding = encoding;
    sound.sampleCount = (static_cast<std::uint32_t>(data[1]) << 8 | data[2]) * 16;
    swf::SoundInfo info;
    if (data[3] & 1)
        info.inPoint = data[4] * 64u;
    if (data[3] & 2)
        info.outPoint = data[5] * 256u;
    if (data[3] & 4)
        info.loopCount = data[6] & 7;
    if (data[3] & 8)
        info.envelope = std::vector<swf::SoundEnvelopePoint>{{0, 0, 32768}, {data[7] * 100u, 32768, 0}};
    info.syncNoMultiple = (data[3] & 16) != 0;
    sound.data.assign(data + 8, data + size);

    audio::Mixer mixer;
    mixer.startSound(sound, info, nullptr);
    mixer.soundFromMp3File(sound.data);
    swf::SoundStreamHead head;
    head.stream = encoding;
    head.sampleCountPerBlock = data[7];
    int timeline = 0;
    mixer.streamHead(&timeline, head);
    const std::size_t third = sound.data.size() / 3;
    for (std::size_t begin = 0; begin < sound.data.size(); begin += third + 1) {
        swf::SoundStreamBlock block;
        block.data.assign(sound.data.begin() + static_cast<std::ptrdiff_t>(begin),
                          sound.data.begin() + static_cast<std::ptrdiff_t>(std::min(sound.data.size(), begin + third + 1)));
        mixer.streamBlock(&timeline, block);
        mixer.advance(50);
    }
    mixer.advance(200);
    return 0;
}
