#include "engine/swf/MorphShape.h"

#include "engine/swf/Reader.h"

namespace vdn::swf {

namespace {

// A morph gradient is type, two matrices and a count byte; a morph line
// style two widths and two colours.
constexpr std::size_t minimumMorphFillBytes = 4;
constexpr std::size_t minimumMorphLineBytes = 12;

void readMorphGradients(Reader& reader, GradientFill& start, GradientFill& end)
{
    const GradientHeader header = readGradientHeader(reader);
    for (GradientFill* fill : {&start, &end}) {
        fill->gradient.spread = header.spread;
        fill->gradient.interpolation = header.interpolation;
        reader.reserveRecords(fill->gradient.records, header.count, 5, "morph gradient records");
    }
    for (unsigned i = 0; i < header.count; ++i) {
        for (GradientFill* fill : {&start, &end}) {
            GradientRecord record;
            record.ratio = reader.readU8();
            record.color = readRgba(reader);
            fill->gradient.records.push_back(record);
        }
    }
    if (start.kind == GradientKind::Focal) {
        start.focalPoint = reader.readFixed8();
        end.focalPoint = reader.readFixed8();
    }
}

MorphFillStyle readMorphFillStyle(Reader& reader)
{
    const std::size_t typeOffset = reader.offset();
    const std::uint8_t type = reader.readU8();
    if (type == 0x00) {
        const Rgba start = readRgba(reader);
        return {SolidFill{start}, SolidFill{readRgba(reader)}};
    }
    if (const auto kind = gradientKindOfType(type)) {
        GradientFill start;
        GradientFill end;
        start.kind = end.kind = *kind;
        start.matrix = readMatrix(reader);
        end.matrix = readMatrix(reader);
        readMorphGradients(reader, start, end);
        return {start, end};
    }
    if (type >= 0x40 && type <= 0x43) {
        BitmapFill start = bitmapFillOfType(type);
        start.bitmapId = reader.readU16();
        BitmapFill end = start;
        start.matrix = readMatrix(reader);
        end.matrix = readMatrix(reader);
        return {start, end};
    }
    reader.failAt(typeOffset, ErrorKind::Invalid, "morph fill style type " + std::to_string(type));
}

MorphLineStyle readMorphLineStyle(Reader& reader, int version)
{
    MorphLineStyle style;
    style.start.width.value = reader.readU16();
    style.end.width.value = reader.readU16();
    bool hasFill = false;
    if (version >= 2) {
        hasFill = readLineStyle2Flags(reader, style.start);
        const Twips endWidth = style.end.width;
        style.end = style.start;
        style.end.width = endWidth;
    }
    if (hasFill) {
        const MorphFillStyle fill = readMorphFillStyle(reader);
        style.start.fill = fill.start;
        style.end.fill = fill.end;
    } else {
        style.start.fill = SolidFill{readRgba(reader)};
        style.end.fill = SolidFill{readRgba(reader)};
    }
    return style;
}

} // namespace

MorphShape readDefineMorphShape(Reader& body, int version)
{
    MorphShape shape;
    shape.id = body.readU16();
    shape.version = version;
    shape.startBounds = readRect(body);
    shape.endBounds = readRect(body);
    if (version >= 2) {
        shape.startEdgeBounds = readRect(body);
        shape.endEdgeBounds = readRect(body);
        body.readUB(6);
        shape.usesNonScalingStrokes = body.readFlag();
        shape.usesScalingStrokes = body.readFlag();
    }
    const std::uint32_t endEdgesOffset = body.readU32();
    const std::size_t offsetBase = body.offset();

    const std::size_t fillCount = readStyleCount(body, true);
    body.reserveRecords(shape.fills, fillCount, minimumMorphFillBytes, "morph fill styles");
    for (std::size_t i = 0; i < fillCount; ++i)
        shape.fills.push_back(readMorphFillStyle(body));
    const std::size_t lineCount = readStyleCount(body, true);
    body.reserveRecords(shape.lines, lineCount, minimumMorphLineBytes, "morph line styles");
    for (std::size_t i = 0; i < lineCount; ++i)
        shape.lines.push_back(readMorphLineStyle(body, version));

    // The start edges run up to the offset the tag gives for the end edges.
    const std::size_t stylesEnd = body.offset();
    if (endEdgesOffset < stylesEnd - offsetBase || endEdgesOffset - (stylesEnd - offsetBase) > body.remaining())
        body.fail(ErrorKind::Invalid, "end edges offset " + std::to_string(endEdgesOffset) + " outside the tag");
    const ShapeRecordContext context{version >= 2 ? 4 : 3, fillCount, lineCount, false};
    Reader startEdges = body.subReader(endEdgesOffset - (stylesEnd - offsetBase), body.context());
    shape.startEdges = readShapeRecords(startEdges, context);
    shape.endEdges = readShapeRecords(body, context);
    return shape;
}

} // namespace vdn::swf
