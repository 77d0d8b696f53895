#include "engine/swf/PlaceObject.h"

#include "engine/swf/Reader.h"

#include <tuple>

namespace vdn::swf {

namespace {

std::uint32_t readEventFlags(Reader& reader, int swfVersion)
{
    return swfVersion >= 6 ? reader.readU32() : reader.readU16();
}

ClipActions readClipActions(Reader& reader, int swfVersion)
{
    ClipActions actions;
    reader.readU16(); // reserved
    actions.allEvents = readEventFlags(reader, swfVersion);
    // The list ends with a record whose flags are all zero; a list cut by
    // the end of the tag is read as far as it goes, and so is one whose
    // end flag is cut short (Flash Player plays such tags).
    const std::size_t flagBytes = swfVersion >= 6 ? 4 : 2;
    while (reader.remaining() >= flagBytes) {
        const std::uint32_t events = readEventFlags(reader, swfVersion);
        if (events == 0)
            break;
        ClipActionRecord record;
        record.events = events;
        const std::uint32_t size = reader.readU32();
        Reader body = reader.subReader(size, reader.context());
        if (events & ClipEvent::KeyPress)
            record.keyCode = body.readU8();
        const auto bytes = body.readRest();
        reader.charge(1, sizeof(ClipActionRecord) + bytes.size(), "clip actions");
        record.actions.assign(bytes.begin(), bytes.end());
        actions.records.push_back(std::move(record));
    }
    return actions;
}

PlaceObject readPlaceObject1(Reader& body)
{
    PlaceObject place;
    place.characterId = body.readU16();
    place.depth = body.readU16();
    place.matrix = readMatrix(body);
    if (!body.atEnd())
        place.colorTransform = readColorTransform(body, ColorTransformAlpha::Without);
    return place;
}

} // namespace

BlendMode blendModeOf(std::uint8_t value)
{
    if (value < static_cast<std::uint8_t>(BlendMode::Normal) || value > static_cast<std::uint8_t>(BlendMode::HardLight))
        return BlendMode::Normal;
    return static_cast<BlendMode>(value);
}

bool PlaceObject::operator==(const PlaceObject& other) const
{
    const auto fields = [](const PlaceObject& place) {
        return std::tie(place.matrix, place.name, place.colorTransform, place.characterId, place.ratio,
                        place.clipDepth, place.depth, place.blendMode, place.cacheAsBitmap, place.visible,
                        place.version, place.isMove);
    };
    const auto same = [](const auto& left, const auto& right) {
        return left == right || (left && right && *left == *right);
    };
    return same(extras, other.extras) && same(clipActions, other.clipActions) && fields(*this) == fields(other);
}

PlaceObject readPlaceObject(Reader& body, int version, int swfVersion)
{
    if (version == 1)
        return readPlaceObject1(body);
    PlaceObject place;
    place.version = static_cast<std::uint8_t>(version);
    const std::uint8_t flags = body.readU8();
    const std::uint8_t moreFlags = version >= 3 ? body.readU8() : 0;
    const bool hasClipActions = flags & 0x80;
    const bool hasClipDepth = flags & 0x40;
    const bool hasName = flags & 0x20;
    const bool hasRatio = flags & 0x10;
    const bool hasColorTransform = flags & 0x08;
    const bool hasMatrix = flags & 0x04;
    const bool hasCharacter = flags & 0x02;
    place.isMove = flags & 0x01;
    const bool hasOpaqueBackground = moreFlags & 0x40;
    const bool hasVisible = moreFlags & 0x20;
    const bool hasImage = moreFlags & 0x10;
    const bool hasClassName = moreFlags & 0x08;
    const bool hasCacheAsBitmap = moreFlags & 0x04;
    const bool hasBlendMode = moreFlags & 0x02;
    const bool hasFilters = moreFlags & 0x01;

    const bool hasExtras = hasClassName || (hasImage && hasCharacter) || hasFilters || hasOpaqueBackground;
    // Left empty for a plain placement: a PlaceObjectExtras is large to clear.
    std::optional<PlaceObjectExtras> extras;
    if (hasExtras) {
        body.charge(1, sizeof(PlaceObjectExtras), "placement extras");
        extras.emplace();
    }
    place.depth = body.readU16();
    if (hasClassName || (hasImage && hasCharacter))
        extras->className = body.readString();
    if (hasCharacter)
        place.characterId = body.readU16();
    if (hasMatrix)
        place.matrix = readMatrix(body);
    if (hasColorTransform)
        place.colorTransform = readColorTransform(body, ColorTransformAlpha::With);
    if (hasRatio)
        place.ratio = body.readU16();
    if (hasName)
        place.name = body.readString();
    if (hasClipDepth)
        place.clipDepth = body.readU16();
    if (hasFilters)
        extras->filters = readFilterList(body);
    if (hasBlendMode)
        place.blendMode = blendModeOf(body.readU8());
    if (hasCacheAsBitmap)
        // Some writers set the flag and leave the byte out; players take it as on.
        place.cacheAsBitmap = body.atEnd() || body.readU8() != 0;
    if (hasVisible)
        place.visible = body.readU8() != 0;
    if (hasOpaqueBackground)
        extras->backgroundColor = readRgba(body);
    if (hasClipActions)
        place.clipActions = std::make_shared<const ClipActions>(readClipActions(body, swfVersion));
    if (extras)
        place.extras = std::make_shared<const PlaceObjectExtras>(std::move(*extras));
    return place;
}

} // namespace vdn::swf
