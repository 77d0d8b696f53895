#include "engine/swf/Filters.h"

#include "engine/swf/Reader.h"

namespace vdn::swf {

namespace {

// Drop shadows, bevels and gradient filters end alike: blur, angle,
// distance, strength, flags and passes; bevels add onTop and so have four
// bits for passes, not five.
template<typename ShadowFilter>
void readShadowTail(Reader& reader, ShadowFilter& filter)
{
    filter.blurX = reader.readFixed16();
    filter.blurY = reader.readFixed16();
    filter.angle = reader.readFixed16();
    filter.distance = reader.readFixed16();
    filter.strength = reader.readFixed8();
    filter.innerShadow = reader.readFlag();
    filter.knockout = reader.readFlag();
    filter.compositeSource = reader.readFlag();
    if constexpr (requires { filter.onTop; }) {
        filter.onTop = reader.readFlag();
        filter.passes = static_cast<std::uint8_t>(reader.readUB(4));
    } else {
        filter.passes = static_cast<std::uint8_t>(reader.readUB(5));
    }
}

DropShadowFilter readDropShadow(Reader& reader)
{
    DropShadowFilter filter;
    filter.color = readRgba(reader);
    readShadowTail(reader, filter);
    return filter;
}

BlurFilter readBlur(Reader& reader)
{
    BlurFilter filter;
    filter.blurX = reader.readFixed16();
    filter.blurY = reader.readFixed16();
    filter.passes = static_cast<std::uint8_t>(reader.readUB(5));
    reader.readUB(3);
    return filter;
}

GlowFilter readGlow(Reader& reader)
{
    GlowFilter filter;
    filter.color = readRgba(reader);
    filter.blurX = reader.readFixed16();
    filter.blurY = reader.readFixed16();
    filter.strength = reader.readFixed8();
    filter.innerGlow = reader.readFlag();
    filter.knockout = reader.readFlag();
    filter.compositeSource = reader.readFlag();
    filter.passes = static_cast<std::uint8_t>(reader.readUB(5));
    return filter;
}

BevelFilter readBevel(Reader& reader)
{
    BevelFilter filter;
    // The highlight comes first: Flash Player reads it so, whatever order
    // the format's documents list the two in.
    filter.highlightColor = readRgba(reader);
    filter.shadowColor = readRgba(reader);
    readShadowTail(reader, filter);
    return filter;
}

GradientFilter readGradientFilter(Reader& reader, GradientFilter::Kind kind)
{
    GradientFilter filter;
    filter.kind = kind;
    const std::size_t count = reader.readU8();
    reader.reserveRecords(filter.stops, count, 5, "gradient filter colours");
    filter.stops.resize(count);
    for (GradientFilterStop& stop : filter.stops)
        stop.color = readRgba(reader);
    for (GradientFilterStop& stop : filter.stops)
        stop.ratio = reader.readU8();
    readShadowTail(reader, filter);
    return filter;
}

ConvolutionFilter readConvolution(Reader& reader)
{
    ConvolutionFilter filter;
    filter.matrixX = reader.readU8();
    filter.matrixY = reader.readU8();
    filter.divisor = reader.readFloat();
    filter.bias = reader.readFloat();
    const std::size_t count = std::size_t{filter.matrixX} * filter.matrixY;
    reader.reserveRecords(filter.matrix, count, 4, "convolution matrix values");
    for (std::size_t i = 0; i < count; ++i)
        filter.matrix.push_back(reader.readFloat());
    filter.defaultColor = readRgba(reader);
    reader.readUB(6);
    filter.clamp = reader.readFlag();
    filter.preserveAlpha = reader.readFlag();
    return filter;
}

ColorMatrixFilter readColorMatrix(Reader& reader)
{
    ColorMatrixFilter filter;
    for (float& value : filter.matrix)
        value = reader.readFloat();
    return filter;
}

Filter readFilter(Reader& reader)
{
    const std::size_t idOffset = reader.offset();
    const std::uint8_t id = reader.readU8();
    switch (id) {
    case 0:
        return readDropShadow(reader);
    case 1:
        return readBlur(reader);
    case 2:
        return readGlow(reader);
    case 3:
        return readBevel(reader);
    case 4:
        return readGradientFilter(reader, GradientFilter::Kind::Glow);
    case 5:
        return readConvolution(reader);
    case 6:
        return readColorMatrix(reader);
    case 7:
        return readGradientFilter(reader, GradientFilter::Kind::Bevel);
    default:
        reader.failAt(idOffset, ErrorKind::Invalid, "filter type " + std::to_string(id));
    }
}

} // namespace

std::vector<Filter> readFilterList(Reader& reader)
{
    const std::size_t count = reader.readU8();
    // The smallest filter, a blur, takes 10 bytes with its type byte.
    std::vector<Filter> filters;
    reader.reserveRecords(filters, count, 10, "filters");
    for (std::size_t i = 0; i < count; ++i)
        filters.push_back(readFilter(reader));
    return filters;
}

} // namespace vdn::swf
