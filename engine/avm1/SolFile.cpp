#include "engine/avm1/SolFile.h"

#include "engine/avm1/Amf0.h"
#include "engine/avm1/Object.h"

#include <array>

namespace vdn::avm1 {

namespace {

constexpr std::array<std::uint8_t, 2> Signature{0x00, 0xBF};
constexpr std::array<std::uint8_t, 10> Tag{'T', 'C', 'S', 'O', 0x00, 0x04, 0x00, 0x00, 0x00, 0x00};
// The last byte of the padding after the name: 0 for AMF0, 3 for AMF3.
constexpr std::uint8_t Amf0Version = 0;

} // namespace

std::vector<std::uint8_t> writeSolFile(Vm& vm, std::string_view name, Object* data)
{
    Amf0Writer body(vm);
    for (std::uint8_t byte : Tag)
        body.writeU8(byte);
    body.writePropertyName(name);
    for (std::uint8_t byte : {0, 0, 0, static_cast<int>(Amf0Version)})
        body.writeU8(static_cast<std::uint8_t>(byte));
    // The data's entries are written as an object's are, each followed by a
    // zero byte instead of the object's end.
    for (const Property& property : data->ownProperties()) {
        if (!Amf0Writer::isStoredProperty(property))
            continue;
        body.writePropertyName(property.name.text());
        body.writeValue(property.value);
        body.writeU8(0);
    }
    std::vector<std::uint8_t> file(Signature.begin(), Signature.end());
    const auto size = static_cast<std::uint32_t>(body.bytes().size());
    for (int shift : {24, 16, 8, 0})
        file.push_back(static_cast<std::uint8_t>(size >> shift));
    file.insert(file.end(), body.bytes().begin(), body.bytes().end());
    return file;
}

void readSolFile(Vm& vm, std::span<const std::uint8_t> bytes, Object* data)
{
    Amf0Reader reader(vm, bytes);
    if (reader.readU8() != Signature[0] || reader.readU8() != Signature[1])
        throw Amf0Error("not a shared object file: no 00 BF signature");
    const std::uint32_t size = reader.readU32();
    if (size > reader.remaining())
        throw Amf0Error("shared object file of " + std::to_string(size) + " bytes, "
                        + std::to_string(reader.remaining()) + " there");
    // What follows the declared size is not the file's.
    Amf0Reader body(vm, bytes.subspan(reader.position(), size));
    for (std::size_t i = 0; i < 4; ++i)
        if (body.readU8() != Tag[i])
            throw Amf0Error("not a shared object file: no TCSO tag");
    body.skip(Tag.size() - 4);
    body.readShortString();
    body.skip(3);
    if (const std::uint8_t version = body.readU8(); version != Amf0Version)
        throw Amf0Error("shared object file of AMF version " + std::to_string(version) + ", not 0");
    while (body.remaining() > 0) {
        const std::string name = body.readShortString();
        const Value value = body.readValue();
        body.readU8();
        data->defineValue(name, value);
    }
}

} // namespace vdn::avm1
