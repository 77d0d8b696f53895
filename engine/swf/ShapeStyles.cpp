#include "engine/swf/ShapeStyles.h"

#include "engine/swf/Reader.h"

#include <cstdio>

namespace vdn::swf {

namespace {

// The least bytes a fill style or line style can take, to check a count
// before allocating: a gradient is type, matrix and count byte; a line is
// width and colour.
constexpr std::size_t minimumFillStyleBytes = 3;
constexpr std::size_t minimumLineStyleBytes = 5;

std::string hex(unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

Rgba readShapeColor(Reader& reader, int shapeVersion)
{
    return shapeVersion >= 3 ? readRgba(reader) : readRgbAsRgba(reader);
}

Gradient readGradient(Reader& reader, int shapeVersion)
{
    const GradientHeader header = readGradientHeader(reader);
    const std::size_t count = header.count;
    Gradient gradient{header.spread, header.interpolation, {}};
    reader.reserveRecords(gradient.records, count, shapeVersion >= 3 ? 5 : 4, "gradient records");
    for (std::size_t i = 0; i < count; ++i) {
        GradientRecord record;
        record.ratio = reader.readU8();
        record.color = readShapeColor(reader, shapeVersion);
        gradient.records.push_back(record);
    }
    return gradient;
}

FillStyle readFillStyle(Reader& reader, int shapeVersion)
{
    const std::size_t typeOffset = reader.offset();
    const std::uint8_t type = reader.readU8();
    if (type == 0x00)
        return SolidFill{readShapeColor(reader, shapeVersion)};
    if (const auto kind = gradientKindOfType(type)) {
        GradientFill fill;
        fill.kind = *kind;
        fill.matrix = readMatrix(reader);
        fill.gradient = readGradient(reader, shapeVersion);
        if (fill.kind == GradientKind::Focal)
            fill.focalPoint = reader.readFixed8();
        return fill;
    }
    if (type >= 0x40 && type <= 0x43) {
        BitmapFill fill = bitmapFillOfType(type);
        fill.bitmapId = reader.readU16();
        fill.matrix = readMatrix(reader);
        return fill;
    }
    reader.failAt(typeOffset, ErrorKind::Invalid, "fill style type " + hex(type));
}

LineStyle readLineStyle(Reader& reader, int shapeVersion)
{
    LineStyle style;
    style.width.value = reader.readU16();
    if (shapeVersion < 4) {
        style.fill = SolidFill{readShapeColor(reader, shapeVersion)};
        return style;
    }
    const bool hasFill = readLineStyle2Flags(reader, style);
    style.fill = hasFill ? readFillStyle(reader, shapeVersion) : FillStyle{SolidFill{readRgba(reader)}};
    return style;
}

CapStyle capStyle(std::uint32_t value)
{
    // 3 is not defined; players draw it round.
    return value == 1 ? CapStyle::None : value == 2 ? CapStyle::Square : CapStyle::Round;
}

} // namespace

std::optional<GradientKind> gradientKindOfType(std::uint8_t type)
{
    switch (type) {
    case 0x10:
        return GradientKind::Linear;
    case 0x12:
        return GradientKind::Radial;
    case 0x13:
        return GradientKind::Focal;
    default:
        return std::nullopt;
    }
}

BitmapFill bitmapFillOfType(std::uint8_t type)
{
    BitmapFill fill;
    fill.repeating = (type & 1) == 0;
    fill.smoothed = (type & 2) == 0;
    return fill;
}

GradientHeader readGradientHeader(Reader& reader)
{
    GradientHeader header;
    const std::uint32_t spread = reader.readUB(2);
    const std::uint32_t interpolation = reader.readUB(2);
    header.count = reader.readUB(4);
    // Spread 3 and interpolations 2 and 3 are not defined; players fall back
    // to the defaults.
    header.spread = spread == 1 ? SpreadMode::Reflect : spread == 2 ? SpreadMode::Repeat : SpreadMode::Pad;
    header.interpolation = interpolation == 1 ? InterpolationMode::LinearRgb : InterpolationMode::NormalRgb;
    return header;
}

bool readLineStyle2Flags(Reader& reader, LineStyle& style)
{
    style.startCap = capStyle(reader.readUB(2));
    const std::uint32_t join = reader.readUB(2);
    const bool hasFill = reader.readFlag();
    style.noHorizontalScale = reader.readFlag();
    style.noVerticalScale = reader.readFlag();
    style.pixelHinting = reader.readFlag();
    reader.readUB(5);
    style.noClose = reader.readFlag();
    style.endCap = capStyle(reader.readUB(2));
    style.join = join == 1 ? JoinStyle::Bevel : join == 2 ? JoinStyle::Miter : JoinStyle::Round;
    if (style.join == JoinStyle::Miter)
        style.miterLimitFactor = reader.readFixed8();
    return hasFill;
}

std::size_t readStyleCount(Reader& reader, bool extendedAllowed)
{
    const std::uint8_t count = reader.readU8();
    return count == 0xFF && extendedAllowed ? reader.readU16() : count;
}

ShapeStyles readShapeStyles(Reader& reader, int shapeVersion)
{
    ShapeStyles styles;
    // The 0xFF escape to a 16-bit count came with DefineShape2 for fills;
    // lines have it in every version.
    const std::size_t fillCount = readStyleCount(reader, shapeVersion >= 2);
    reader.reserveRecords(styles.fills, fillCount, minimumFillStyleBytes, "fill styles");
    for (std::size_t i = 0; i < fillCount; ++i)
        styles.fills.push_back(readFillStyle(reader, shapeVersion));

    const std::size_t lineCount = readStyleCount(reader, true);
    reader.reserveRecords(styles.lines, lineCount, minimumLineStyleBytes, "line styles");
    for (std::size_t i = 0; i < lineCount; ++i)
        styles.lines.push_back(readLineStyle(reader, shapeVersion));
    return styles;
}

} // namespace vdn::swf
