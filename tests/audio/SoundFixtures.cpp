#include "tests/audio/SoundFixtures.h"

#include <iterator>

namespace vdn::audio::test {

using avm1::ActionCode;
using avm1::test::ActionAssembler;

swf::Sound steadySound(std::uint8_t rateCode, std::uint32_t frames, std::int16_t level, std::uint16_t id)
{
    swf::Sound sound;
    sound.id = id;
    sound.encoding = {swf::SoundFormat::UncompressedLittleEndian, rateCode, true, false};
    sound.sampleCount = frames;
    const auto bits = static_cast<std::uint16_t>(level);
    for (std::uint32_t i = 0; i < frames; ++i)
        sound.data.insert(sound.data.end(), {static_cast<std::uint8_t>(bits & 0xFF), static_cast<std::uint8_t>(bits >> 8)});
    return sound;
}

ActionAssembler& callMethod(ActionAssembler& script, const std::string& object, const std::string& method,
                            std::initializer_list<ActionAssembler::Item> args)
{
    for (auto arg = std::rbegin(args); arg != std::rend(args); ++arg)
        script.push({*arg});
    script.push({static_cast<int>(args.size()), object}).op(ActionCode::GetVariable).push({method});
    return script.op(ActionCode::CallMethod).op(ActionCode::Pop);
}

ActionAssembler& newSound(ActionAssembler& script, const std::string& name, const std::optional<std::string>& target)
{
    script.push({name});
    if (target)
        script.push({*target}).op(ActionCode::GetVariable).push({1});
    else
        script.push({0});
    return script.push({"Sound"}).op(ActionCode::NewObject).op(ActionCode::SetVariable);
}

} // namespace vdn::audio::test
