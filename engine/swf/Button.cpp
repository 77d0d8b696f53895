#include "engine/swf/Button.h"

#include "engine/swf/Reader.h"

#include <string>

namespace vdn::swf {

namespace {

// The records up to CharacterEndFlag (a zero flags byte).
std::vector<ButtonRecord> readRecords(Reader& reader, int version)
{
    std::vector<ButtonRecord> records;
    while (true) {
        const std::uint8_t flags = reader.readU8();
        if (flags == 0)
            return records;
        reader.charge(1, sizeof(ButtonRecord), "button records");
        ButtonRecord& record = records.emplace_back();
        record.states = flags & 0x0F;
        record.characterId = reader.readU16();
        record.depth = reader.readU16();
        record.matrix = readMatrix(reader);
        if (version == 1)
            continue;
        record.colorTransform = readColorTransform(reader, ColorTransformAlpha::With);
        if (flags & 0x10)
            record.filters = readFilterList(reader);
        if (flags & 0x20)
            record.blendMode = blendModeOf(reader.readU8());
    }
}

// BUTTONCONDACTION records; each but the last gives its own size.
std::vector<ButtonCondAction> readCondActions(Reader& body)
{
    std::vector<ButtonCondAction> actions;
    while (!body.atEnd()) {
        const std::size_t start = body.offset();
        const std::uint16_t size = body.readU16();
        if (size != 0 && size < 4)
            body.failAt(start, ErrorKind::Invalid, "condition action of " + std::to_string(size) + " bytes");
        Reader record = size == 0 ? body.subReader(body.remaining(), body.context())
                                  : body.subReader(size - 2, body.context());
        const std::uint16_t conditions = record.readU16();
        const auto bytes = record.readRest();
        body.charge(1, sizeof(ButtonCondAction) + bytes.size(), "button actions");
        ButtonCondAction& action = actions.emplace_back();
        action.conditions = conditions & 0x01FF;
        if (const std::uint8_t key = conditions >> 9; key != 0)
            action.keyCode = key;
        action.actions.assign(bytes.begin(), bytes.end());
        if (size == 0)
            break;
    }
    return actions;
}

std::array<std::optional<ButtonSound>, 4> readSounds(Reader& body)
{
    std::array<std::optional<ButtonSound>, 4> sounds;
    for (auto& sound : sounds) {
        // Read as far as the tag goes: sounds cut off are left out rather
        // than failing the whole movie for them.
        if (body.atEnd())
            break;
        const std::uint16_t id = body.readU16();
        if (id != 0)
            sound = ButtonSound{id, readSoundInfo(body)};
    }
    return sounds;
}

} // namespace

Button readDefineButton(Reader& body, int version)
{
    Button button;
    button.id = body.readU16();
    button.version = static_cast<std::uint8_t>(version);
    if (version == 1) {
        button.records = readRecords(body, 1);
        if (!body.atEnd()) {
            const auto bytes = body.readRest();
            body.charge(1, sizeof(ButtonCondAction) + bytes.size(), "button actions");
            button.actions.push_back({ButtonCondition::OverDownToOverUp, std::nullopt, {bytes.begin(), bytes.end()}});
        }
        return button;
    }
    button.trackAsMenu = body.readU8() & 0x01;
    const std::size_t offsetField = body.offset();
    const std::uint16_t actionOffset = body.readU16();
    if (actionOffset == 0) {
        button.records = readRecords(body, 2);
        return button;
    }
    // The offset counts from its own field, which is 2 bytes.
    if (actionOffset < 2)
        body.failAt(offsetField, ErrorKind::Invalid, "action offset " + std::to_string(actionOffset));
    Reader records = body.subReader(actionOffset - 2, body.context());
    button.records = readRecords(records, 2);
    button.actions = readCondActions(body);
    return button;
}

ButtonCxform readDefineButtonCxform(Reader& body)
{
    ButtonCxform cxform;
    cxform.buttonId = body.readU16();
    cxform.colorTransform = readColorTransform(body, ColorTransformAlpha::Without);
    return cxform;
}

ButtonSounds readDefineButtonSound(Reader& body)
{
    ButtonSounds sounds;
    sounds.buttonId = body.readU16();
    sounds.sounds = readSounds(body);
    return sounds;
}

} // namespace vdn::swf
