#include "tests/swfwriter/SoundWriter.h"

#include "tests/swfwriter/BitWriter.h"

namespace vdn::swfwriter {

namespace {

void writeEncoding(BitWriter& out, const swf::SoundEncoding& encoding)
{
    out.ub(4, static_cast<std::uint32_t>(encoding.format));
    out.ub(2, encoding.rateCode);
    out.flag(encoding.is16Bit);
    out.flag(encoding.isStereo);
}

} // namespace

void writeSoundInfo(BitWriter& out, const swf::SoundInfo& info)
{
    out.ub(2, 0);
    out.flag(info.syncStop);
    out.flag(info.syncNoMultiple);
    out.flag(info.envelope.has_value());
    out.flag(info.loopCount.has_value());
    out.flag(info.outPoint.has_value());
    out.flag(info.inPoint.has_value());
    if (info.inPoint)
        out.u32(*info.inPoint);
    if (info.outPoint)
        out.u32(*info.outPoint);
    if (info.loopCount)
        out.u16(*info.loopCount);
    if (info.envelope) {
        out.u8(static_cast<std::uint8_t>(info.envelope->size()));
        for (const swf::SoundEnvelopePoint& point : *info.envelope) {
            out.u32(point.position44);
            out.u16(point.leftLevel);
            out.u16(point.rightLevel);
        }
    }
}

std::vector<std::uint8_t> defineSoundBody(const swf::Sound& sound)
{
    BitWriter out;
    out.u16(sound.id);
    writeEncoding(out, sound.encoding);
    out.u32(sound.sampleCount);
    out.bytes(sound.data);
    return out.take();
}

std::vector<std::uint8_t> startSoundBody(const swf::StartSound& start)
{
    BitWriter out;
    if (start.soundId)
        out.u16(*start.soundId);
    else
        out.string(start.className.value_or(""));
    writeSoundInfo(out, start.info);
    return out.take();
}

std::vector<std::uint8_t> soundStreamHeadBody(const swf::SoundStreamHead& head)
{
    BitWriter out;
    out.ub(4, 0);
    out.ub(2, head.playback.rateCode);
    out.ub(1, head.playback.is16Bit ? 1 : 0);
    out.ub(1, head.playback.isStereo ? 1 : 0);
    writeEncoding(out, head.stream);
    out.u16(head.sampleCountPerBlock);
    if (head.latencySeek)
        out.s16(*head.latencySeek);
    return out.take();
}

} // namespace vdn::swfwriter
