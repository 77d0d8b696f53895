/*
 * Encodes shapes and morph shapes as SWF tag bodies, and builds simple outlines to put in them. A
 * body is made of bounds, style tables and then edge records, whose style indexes are packed in
 * widths derived from the table sizes. RecordWriter holds those widths while it walks the records,
 * because a style change can bring new tables and so new widths. Morph shapes write each start
 * style next to its end style, followed by two separate edge lists. polygon() and circle() return
 * records that can go into a shape's record list.
 */
#include "tests/swfwriter/ShapeWriter.h"

#include "engine/swf/Tags.h"
#include "tests/swfwriter/Records.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vdn::swfwriter {

namespace {

// Shape versions below 3 have no alpha in their colours, so it is dropped there.
void writeShapeColor(BitWriter& out, const swf::Rgba& color, int shapeVersion)
{
    if (shapeVersion >= 3)
        writeRgba(out, color);
    else
        writeRgb(out, {color.red, color.green, color.blue});
}

std::uint8_t gradientType(swf::GradientKind kind)
{
    switch (kind) {
    case swf::GradientKind::Linear:
        return 0x10;
    case swf::GradientKind::Radial:
        return 0x12;
    case swf::GradientKind::Focal:
        return 0x13;
    }
    return 0x10;
}

// Bit 0 means clipped and bit 1 unsmoothed, so both flags are stored inverted: a repeating
// smoothed fill is 0x40, a clipped unsmoothed one 0x43.
std::uint8_t bitmapType(const swf::BitmapFill& fill)
{
    return static_cast<std::uint8_t>(0x40 | (fill.repeating ? 0 : 1) | (fill.smoothed ? 0 : 2));
}

// The enum values are written as they are, so they must match the file format's. Four bits for the
// count limit a gradient to 15 records.
void writeGradientHeader(BitWriter& out, const swf::Gradient& gradient)
{
    out.ub(2, static_cast<std::uint32_t>(gradient.spread));
    out.ub(2, static_cast<std::uint32_t>(gradient.interpolation));
    out.ub(4, static_cast<std::uint32_t>(gradient.records.size()));
}

void writeFillStyle(BitWriter& out, const swf::FillStyle& style, int shapeVersion)
{
    if (const auto* solid = std::get_if<swf::SolidFill>(&style)) {
        out.u8(0x00);
        writeShapeColor(out, solid->color, shapeVersion);
    } else if (const auto* gradient = std::get_if<swf::GradientFill>(&style)) {
        out.u8(gradientType(gradient->kind));
        writeMatrix(out, gradient->matrix);
        writeGradientHeader(out, gradient->gradient);
        for (const swf::GradientRecord& record : gradient->gradient.records) {
            out.u8(record.ratio);
            writeShapeColor(out, record.color, shapeVersion);
        }
        // Only the focal type byte tells a reader to expect this value, so it must not be written
        // for the other kinds.
        if (gradient->kind == swf::GradientKind::Focal)
            out.fixed8(gradient->focalPoint);
    } else {
        // std::get throws if the style holds some other alternative.
        const auto& bitmap = std::get<swf::BitmapFill>(style);
        out.u8(bitmapType(bitmap));
        out.u16(bitmap.bitmapId);
        writeMatrix(out, bitmap.matrix);
    }
}

// The flags fill exactly 16 bits, reserved ones included, so whatever follows starts on a byte
// boundary. `hasFill` tells the reader whether a fill style replaces the plain colour.
void writeLineStyle2Flags(BitWriter& out, const swf::LineStyle& style, bool hasFill)
{
    out.ub(2, static_cast<std::uint32_t>(style.startCap));
    out.ub(2, static_cast<std::uint32_t>(style.join));
    out.flag(hasFill);
    out.flag(style.noHorizontalScale);
    out.flag(style.noVerticalScale);
    out.flag(style.pixelHinting);
    out.ub(5, 0);
    out.flag(style.noClose);
    out.ub(2, static_cast<std::uint32_t>(style.endCap));
    // The limit is present only for miter joins; 3 stands in when the style gives none.
    if (style.join == swf::JoinStyle::Miter)
        out.fixed8(style.miterLimitFactor.value_or(3));
}

void writeLineStyle(BitWriter& out, const swf::LineStyle& style, int shapeVersion)
{
    out.u16(static_cast<std::uint16_t>(style.width.value));
    const auto* solid = std::get_if<swf::SolidFill>(&style.fill);
    // Before version 4 a line is a width and a colour. A line with a gradient or bitmap fill gets
    // a default-constructed colour there.
    if (shapeVersion < 4) {
        writeShapeColor(out, solid ? solid->color : swf::Rgba{}, shapeVersion);
        return;
    }
    writeLineStyle2Flags(out, style, solid == nullptr);
    if (solid)
        writeRgba(out, solid->color);
    else
        writeFillStyle(out, style.fill, shapeVersion);
}

// 0xFF announces a 16-bit count, so 255 itself needs the long form: 254 is written as FE, 255 as
// FF FF 00 and 300 as FF 2C 01. Where the long form is not allowed, the count must fit in one
// byte.
void writeStyleCount(BitWriter& out, std::size_t count, bool extendedAllowed)
{
    if (count >= 0xFF && extendedAllowed) {
        out.u8(0xFF);
        out.u16(static_cast<std::uint16_t>(count));
    } else {
        out.u8(static_cast<std::uint8_t>(count));
    }
}

// Edge records store their width minus 2 in four bits, so the width may not fall below 2, even for
// tiny deltas. The largest is 17 bits, which limits a delta to -65536..65535.
unsigned edgeBits(std::initializer_list<std::int32_t> values)
{
    return std::max(2u, signedBitsFor(values));
}

// Writes one list of shape records. The two index widths are its state: they start from the style
// counts and change when a record brings new styles, so records must be written in order. Index 0
// means no style and the last style's index equals the count, so the width is taken from the
// count: 3 fills need 2 bits.
class RecordWriter {
public:
    RecordWriter(BitWriter& out, std::size_t fillCount, std::size_t lineCount, int shapeVersion)
        : m_out(out)
        , m_fillBits(unsignedBitsFor({static_cast<std::uint32_t>(fillCount)}))
        , m_lineBits(unsignedBitsFor({static_cast<std::uint32_t>(lineCount)}))
        , m_shapeVersion(shapeVersion)
    {
    }

    void writeAll(const std::vector<swf::ShapeRecord>& records)
    {
        m_out.ub(4, m_fillBits);
        m_out.ub(4, m_lineBits);
        for (const swf::ShapeRecord& record : records)
            std::visit([this](const auto& r) { write(r); }, record);
        // The end record is six zero bits: a clear edge flag and five clear style flags. A style
        // change with nothing set would write the same bits and read as the end, so each one has
        // to set something.
        m_out.ub(6, 0);
        m_out.align();
    }

private:
    void write(const swf::StyleChangeRecord& record)
    {
        // The flags run from new styles down to the move, but the values follow in the opposite
        // order: move, fill 0, fill 1, line, new styles.
        m_out.flag(false);
        m_out.flag(record.newStyles != nullptr);
        m_out.flag(record.lineStyle.has_value());
        m_out.flag(record.fillStyle1.has_value());
        m_out.flag(record.fillStyle0.has_value());
        m_out.flag(record.moveTo.has_value());
        if (record.moveTo) {
            const unsigned bits = signedBitsFor({record.moveTo->x.value, record.moveTo->y.value});
            m_out.ub(5, bits);
            m_out.sb(bits, record.moveTo->x.value);
            m_out.sb(bits, record.moveTo->y.value);
        }
        // Indexes in a record with new styles count in the new styles.
        unsigned fillBits = m_fillBits;
        unsigned lineBits = m_lineBits;
        if (record.newStyles) {
            fillBits = unsignedBitsFor({static_cast<std::uint32_t>(record.newStyles->fills.size())});
            lineBits = unsignedBitsFor({static_cast<std::uint32_t>(record.newStyles->lines.size())});
        }
        // Indexes use the widths in force before this record, as a reader meets the new widths
        // only after the new tables. Coming from a table of one fill, the index here has to fit in
        // one bit, even if the new table holds five.
        if (record.fillStyle0)
            m_out.ub(m_fillBits, *record.fillStyle0);
        if (record.fillStyle1)
            m_out.ub(m_fillBits, *record.fillStyle1);
        if (record.lineStyle)
            m_out.ub(m_lineBits, *record.lineStyle);
        if (record.newStyles) {
            writeShapeStyles(m_out, *record.newStyles, m_shapeVersion);
            // The new widths follow the tables and hold for the records after this one.
            m_fillBits = fillBits;
            m_lineBits = lineBits;
            m_out.ub(4, m_fillBits);
            m_out.ub(4, m_lineBits);
        }
    }

    // Writes both deltas for a slanted line, and one delta with a direction flag for a horizontal
    // or vertical one. For (100, 0) the width is 8, stored as 6; both flags are false and only 100
    // is written. A zero-length edge counts as vertical.
    void write(const swf::StraightEdgeRecord& edge)
    {
        const std::int32_t dx = edge.deltaX.value;
        const std::int32_t dy = edge.deltaY.value;
        const unsigned bits = edgeBits({dx, dy});
        m_out.flag(true);
        m_out.flag(true);
        m_out.ub(4, bits - 2);
        const bool general = dx != 0 && dy != 0;
        m_out.flag(general);
        if (general) {
            m_out.sb(bits, dx);
            m_out.sb(bits, dy);
        } else {
            const bool vertical = dx == 0;
            m_out.flag(vertical);
            m_out.sb(bits, vertical ? dy : dx);
        }
    }

    // The control point is relative to the current position and the anchor to the control point.
    // All four deltas share one width, so the largest sets the size of the record.
    void write(const swf::CurvedEdgeRecord& edge)
    {
        const unsigned bits = edgeBits({edge.controlDeltaX.value, edge.controlDeltaY.value, edge.anchorDeltaX.value,
                                        edge.anchorDeltaY.value});
        m_out.flag(true);
        m_out.flag(false);
        m_out.ub(4, bits - 2);
        m_out.sb(bits, edge.controlDeltaX.value);
        m_out.sb(bits, edge.controlDeltaY.value);
        m_out.sb(bits, edge.anchorDeltaX.value);
        m_out.sb(bits, edge.anchorDeltaY.value);
    }

    BitWriter& m_out;
    unsigned m_fillBits;
    unsigned m_lineBits;
    int m_shapeVersion;
};

// Start and end values alternate, and both sides must hold the same kind of fill, or std::get
// throws. What the format stores once comes from the start: gradient kind, spread, interpolation
// and record count, or the bitmap's id and flags.
void writeMorphFillStyle(BitWriter& out, const swf::MorphFillStyle& style)
{
    if (const auto* solid = std::get_if<swf::SolidFill>(&style.start)) {
        out.u8(0x00);
        writeRgba(out, solid->color);
        writeRgba(out, std::get<swf::SolidFill>(style.end).color);
    } else if (const auto* start = std::get_if<swf::GradientFill>(&style.start)) {
        const auto& end = std::get<swf::GradientFill>(style.end);
        out.u8(gradientType(start->kind));
        writeMatrix(out, start->matrix);
        writeMatrix(out, end.matrix);
        writeGradientHeader(out, start->gradient);
        for (std::size_t i = 0; i < start->gradient.records.size(); ++i) {
            out.u8(start->gradient.records[i].ratio);
            writeRgba(out, start->gradient.records[i].color);
            // at() throws if the end gradient has fewer records than the start; surplus end
            // records are ignored.
            out.u8(end.gradient.records.at(i).ratio);
            writeRgba(out, end.gradient.records.at(i).color);
        }
        if (start->kind == swf::GradientKind::Focal) {
            out.fixed8(start->focalPoint);
            out.fixed8(end.focalPoint);
        }
    } else {
        const auto& bitmap = std::get<swf::BitmapFill>(style.start);
        out.u8(bitmapType(bitmap));
        out.u16(bitmap.bitmapId);
        writeMatrix(out, bitmap.matrix);
        writeMatrix(out, std::get<swf::BitmapFill>(style.end).matrix);
    }
}

// Both widths come first, then flags from version 2 on. Caps, joins and other flags are taken from
// the start style alone. If the start has a solid fill the end needs one too, or std::get throws.
void writeMorphLineStyle(BitWriter& out, const swf::MorphLineStyle& style, int version)
{
    out.u16(static_cast<std::uint16_t>(style.start.width.value));
    out.u16(static_cast<std::uint16_t>(style.end.width.value));
    const auto* solid = std::get_if<swf::SolidFill>(&style.start.fill);
    if (version >= 2)
        writeLineStyle2Flags(out, style.start, solid == nullptr);
    if (solid) {
        writeRgba(out, solid->color);
        writeRgba(out, std::get<swf::SolidFill>(style.end.fill).color);
    } else {
        writeMorphFillStyle(out, {style.start.fill, style.end.fill});
    }
}

} // namespace

void writeShapeStyles(BitWriter& out, const swf::ShapeStyles& styles, int shapeVersion)
{
    // Version 1 has no long form for the fill count, whereas the line count may use it in each
    // version.
    writeStyleCount(out, styles.fills.size(), shapeVersion >= 2);
    for (const swf::FillStyle& fill : styles.fills)
        writeFillStyle(out, fill, shapeVersion);
    writeStyleCount(out, styles.lines.size(), true);
    for (const swf::LineStyle& line : styles.lines)
        writeLineStyle(out, line, shapeVersion);
}

// The counts must be those of the tables the reader has just seen, since it unpacks the indexes
// with widths derived from them. Each call starts with fresh widths.
void writeShapeRecords(BitWriter& out, const std::vector<swf::ShapeRecord>& records, std::size_t fillStyleCount,
                       std::size_t lineStyleCount, int shapeVersion)
{
    RecordWriter(out, fillStyleCount, lineStyleCount, shapeVersion).writeAll(records);
}

std::vector<std::uint8_t> defineShapeBody(const swf::Shape& shape)
{
    BitWriter out;
    out.u16(shape.id);
    writeRect(out, shape.bounds);
    if (shape.version >= 4) {
        // Without separate edge bounds, the shape bounds are repeated, because version 4 has no
        // way to leave the field out.
        writeRect(out, shape.edgeBounds.value_or(shape.bounds));
        out.ub(5, 0);
        out.flag(shape.usesFillWindingRule);
        out.flag(shape.usesNonScalingStrokes);
        out.flag(shape.usesScalingStrokes);
    }
    writeShapeStyles(out, shape.styles, shape.version);
    writeShapeRecords(out, shape.records, shape.styles.fills.size(), shape.styles.lines.size(), shape.version);
    return out.take();
}

std::vector<std::uint8_t> defineMorphShapeBody(const swf::MorphShape& shape)
{
    // Styles and start edges go to a separate writer first, because their size has to be written
    // ahead of them.
    BitWriter styles;
    writeStyleCount(styles, shape.fills.size(), true);
    for (const swf::MorphFillStyle& fill : shape.fills)
        writeMorphFillStyle(styles, fill);
    writeStyleCount(styles, shape.lines.size(), true);
    for (const swf::MorphLineStyle& line : shape.lines)
        writeMorphLineStyle(styles, line, shape.version);
    // The version passed on picks the style format for style changes that carry new styles: 4
    // gives the extended line styles, 3 the plain ones with alpha.
    const int recordVersion = shape.version >= 2 ? 4 : 3;
    writeShapeRecords(styles, shape.startEdges, shape.fills.size(), shape.lines.size(), recordVersion);
    const std::size_t endEdgesOffset = styles.data().size();

    BitWriter out;
    out.u16(shape.id);
    writeRect(out, shape.startBounds);
    writeRect(out, shape.endBounds);
    if (shape.version >= 2) {
        writeRect(out, shape.startEdgeBounds.value_or(shape.startBounds));
        writeRect(out, shape.endEdgeBounds.value_or(shape.endBounds));
        out.ub(6, 0);
        out.flag(shape.usesNonScalingStrokes);
        out.flag(shape.usesScalingStrokes);
    }
    // Counted from the end of this field: if styles and start edges take 40 bytes, the offset is
    // 40 and the end edges begin right after them.
    out.u32(static_cast<std::uint32_t>(endEdgesOffset));
    out.bytes(styles.data());
    writeShapeRecords(out, shape.endEdges, shape.fills.size(), shape.lines.size(), recordVersion);
    return out.take();
}

swf::TagCode defineShapeCode(int version)
{
    switch (version) {
    case 1:
        return swf::TagCode::DefineShape;
    case 2:
        return swf::TagCode::DefineShape2;
    case 3:
        return swf::TagCode::DefineShape3;
    // Versions other than 1 to 3 also end up here, 4 being the expected one.
    default:
        return swf::TagCode::DefineShape4;
    }
}

std::vector<swf::ShapeRecord> polygon(std::initializer_list<swf::Point> points, std::uint32_t fillStyle1,
                                      std::uint32_t lineStyle)
{
    std::vector<swf::ShapeRecord> records;
    // Needs at least one point, as an empty list has no first element to read.
    const swf::Point first = *points.begin();
    swf::StyleChangeRecord start;
    start.moveTo = first;
    start.fillStyle1 = fillStyle1;
    start.lineStyle = lineStyle;
    records.push_back(start);
    swf::Point at = first;
    // Edges are stored as steps, so the previous point is tracked to turn absolute points into
    // deltas.
    const auto edgeTo = [&](swf::Point to) {
        records.push_back(swf::StraightEdgeRecord{{to.x.value - at.x.value}, {to.y.value - at.y.value}});
        at = to;
    };
    for (auto it = points.begin() + 1; it != points.end(); ++it)
        edgeTo(*it);
    // Closes the path, so callers should not repeat the first point. Four corners give one style
    // change and four edges.
    edgeTo(first);
    return records;
}

std::vector<swf::ShapeRecord> circle(swf::Point centre, swf::Twips radius, std::uint32_t fillStyle1,
                                     std::uint32_t lineStyle, double startAngle)
{
    constexpr int segments = 8;
    const double step = 2 * std::numbers::pi / segments;
    // The tangents at both ends of a 45-degree arc meet at this distance, which makes the curves
    // join smoothly. A radius of 1000 puts the control points at about 1082.
    const double controlRadius = radius.value / std::cos(step / 2);
    // Rounds absolute positions to whole twips. Deltas are then differences of rounded points, so
    // rounding errors do not add up around the circle.
    const auto at = [&](double angle, double distance) {
        return swf::Point{{centre.x.value + static_cast<std::int32_t>(std::lround(distance * std::cos(angle)))},
                          {centre.y.value + static_cast<std::int32_t>(std::lround(distance * std::sin(angle)))}};
    };
    std::vector<swf::ShapeRecord> records;
    swf::StyleChangeRecord start;
    const swf::Point first = at(startAngle, radius.value);
    swf::Point current = first;
    start.moveTo = current;
    if (fillStyle1 != 0)
        start.fillStyle1 = fillStyle1;
    if (lineStyle != 0)
        start.lineStyle = lineStyle;
    records.push_back(start);
    for (int i = 0; i < segments; ++i) {
        const swf::Point control = at(startAngle + (i + 0.5) * step, controlRadius);
        // The last anchor reuses the first point, so the path closes exactly even if the full turn
        // would round differently.
        const swf::Point anchor = i + 1 == segments ? first : at(startAngle + (i + 1) * step, radius.value);
        records.push_back(swf::CurvedEdgeRecord{{control.x.value - current.x.value}, {control.y.value - current.y.value},
                                                {anchor.x.value - control.x.value}, {anchor.y.value - control.y.value}});
        current = anchor;
    }
    return records;
}

} // namespace vdn::swfwriter
