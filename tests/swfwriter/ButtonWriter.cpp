#include "tests/swfwriter/ButtonWriter.h"

#include "tests/swfwriter/BitWriter.h"
#include "tests/swfwriter/ControlTagWriter.h"
#include "tests/swfwriter/Records.h"
#include "tests/swfwriter/SoundWriter.h"

namespace vdn::swfwriter {

namespace {

void writeRecords(BitWriter& out, const swf::Button& button)
{
    for (const swf::ButtonRecord& record : button.records) {
        const bool hasBlendMode = button.version >= 2 && record.blendMode != swf::BlendMode::Normal;
        const bool hasFilters = button.version >= 2 && !record.filters.empty();
        out.ub(2, 0);
        out.flag(hasBlendMode);
        out.flag(hasFilters);
        out.ub(4, record.states);
        out.u16(record.characterId);
        out.u16(record.depth);
        writeMatrix(out, record.matrix);
        if (button.version == 1)
            continue;
        writeColorTransform(out, record.colorTransform, swf::ColorTransformAlpha::With);
        if (hasFilters)
            writeFilterList(out, record.filters);
        if (hasBlendMode)
            out.u8(static_cast<std::uint8_t>(record.blendMode));
    }
    out.u8(0);
}

} // namespace

std::vector<std::uint8_t> defineButtonBody(const swf::Button& button)
{
    BitWriter out;
    out.u16(button.id);
    if (button.version == 1) {
        writeRecords(out, button);
        if (!button.actions.empty())
            out.bytes(button.actions.front().actions);
        return out.take();
    }
    out.u8(button.trackAsMenu ? 1 : 0);
    BitWriter records;
    writeRecords(records, button);
    const auto recordBytes = records.take();
    out.u16(button.actions.empty() ? 0 : static_cast<std::uint16_t>(recordBytes.size() + 2));
    out.bytes(recordBytes);
    for (std::size_t i = 0; i < button.actions.size(); ++i) {
        const swf::ButtonCondAction& action = button.actions[i];
        const bool last = i + 1 == button.actions.size();
        out.u16(last ? 0 : static_cast<std::uint16_t>(4 + action.actions.size()));
        out.u16(static_cast<std::uint16_t>(action.conditions | (action.keyCode.value_or(0) << 9)));
        out.bytes(action.actions);
    }
    return out.take();
}

std::vector<std::uint8_t> defineButtonCxformBody(std::uint16_t buttonId, const swf::ColorTransform& transform)
{
    BitWriter out;
    out.u16(buttonId);
    writeColorTransform(out, transform, swf::ColorTransformAlpha::Without);
    return out.take();
}

std::vector<std::uint8_t> defineButtonSoundBody(std::uint16_t buttonId,
                                                const std::array<std::optional<swf::ButtonSound>, 4>& sounds)
{
    BitWriter out;
    out.u16(buttonId);
    for (const auto& sound : sounds) {
        out.u16(sound ? sound->soundId : 0);
        if (sound)
            writeSoundInfo(out, sound->info);
    }
    return out.take();
}

} // namespace vdn::swfwriter
