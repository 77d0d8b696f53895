#include "engine/swf/Sound.h"

#include "engine/swf/Reader.h"

namespace vdn::swf {

namespace {

// SoundFormat (4 bits), SoundRate (2), SoundSize (1), SoundType (1).
SoundEncoding readEncoding(Reader& reader)
{
    SoundEncoding encoding;
    encoding.format = static_cast<SoundFormat>(reader.readUB(4));
    encoding.rateCode = static_cast<std::uint8_t>(reader.readUB(2));
    encoding.is16Bit = reader.readFlag();
    encoding.isStereo = reader.readFlag();
    return encoding;
}

} // namespace

Sound readDefineSound(Reader& body)
{
    Sound sound;
    sound.id = body.readU16();
    sound.encoding = readEncoding(body);
    sound.sampleCount = body.readU32();
    sound.data = body.copyRest("bytes of sound data");
    return sound;
}

SoundInfo readSoundInfo(Reader& reader)
{
    SoundInfo info;
    reader.readUB(2); // reserved
    info.syncStop = reader.readFlag();
    info.syncNoMultiple = reader.readFlag();
    const bool hasEnvelope = reader.readFlag();
    const bool hasLoops = reader.readFlag();
    const bool hasOutPoint = reader.readFlag();
    const bool hasInPoint = reader.readFlag();
    if (hasInPoint)
        info.inPoint = reader.readU32();
    if (hasOutPoint)
        info.outPoint = reader.readU32();
    if (hasLoops)
        info.loopCount = reader.readU16();
    if (hasEnvelope) {
        const std::uint8_t count = reader.readU8();
        auto& points = info.envelope.emplace();
        reader.reserveRecords(points, count, 8, "envelope points");
        for (std::uint8_t i = 0; i < count; ++i) {
            SoundEnvelopePoint point;
            point.position44 = reader.readU32();
            point.leftLevel = reader.readU16();
            point.rightLevel = reader.readU16();
            points.push_back(point);
        }
    }
    return info;
}

StartSound readStartSound(Reader& body, int version)
{
    StartSound start;
    if (version == 1)
        start.soundId = body.readU16();
    else
        start.className = body.readString();
    start.info = readSoundInfo(body);
    return start;
}

SoundStreamHead readSoundStreamHead(Reader& body, int version)
{
    SoundStreamHead head;
    head.version = static_cast<std::uint8_t>(version);
    body.readUB(4); // reserved
    // The advised playback has a rate, a size and a type but no format.
    head.playback.rateCode = static_cast<std::uint8_t>(body.readUB(2));
    head.playback.is16Bit = body.readFlag();
    head.playback.isStereo = body.readFlag();
    head.stream = readEncoding(body);
    head.sampleCountPerBlock = body.readU16();
    // A head cut before LatencySeek is read without it: the blocks carry
    // whole MP3 frames anyway.
    if (head.stream.format == SoundFormat::Mp3 && !body.atEnd())
        head.latencySeek = body.readS16();
    return head;
}

SoundStreamBlock readSoundStreamBlock(Reader& body)
{
    return SoundStreamBlock{body.copyRest("bytes of sound data")};
}

} // namespace vdn::swf
