#include "engine/swf/ShapeRecords.h"

#include "engine/swf/Reader.h"

namespace vdn::swf {

namespace {

class ShapeRecordReader {
public:
    ShapeRecordReader(Reader& reader, ShapeRecordContext context)
        : m_reader(reader)
        , m_context(context)
    {
    }

    std::vector<ShapeRecord> readAll()
    {
        m_fillBits = m_reader.readUB(4);
        m_lineBits = m_reader.readUB(4);
        std::vector<ShapeRecord> records;
        // Each record takes at least six bits, so the records grow with
        // the data and a count needs no separate check.
        while (m_reader.bitsLeft() >= 6) {
            if (m_reader.readFlag()) {
                m_reader.charge(1, sizeof(ShapeRecord), "shape records");
                records.push_back(readEdge());
                continue;
            }
            const std::uint32_t flags = m_reader.readUB(5);
            if (flags == 0)
                break;
            m_reader.charge(1, sizeof(ShapeRecord), "shape records");
            records.push_back(readStyleChange(flags));
        }
        return records;
    }

private:
    ShapeRecord readEdge()
    {
        const bool straight = m_reader.readFlag();
        const unsigned bits = m_reader.readUB(4) + 2;
        if (!straight) {
            CurvedEdgeRecord edge;
            edge.controlDeltaX.value = m_reader.readSB(bits);
            edge.controlDeltaY.value = m_reader.readSB(bits);
            edge.anchorDeltaX.value = m_reader.readSB(bits);
            edge.anchorDeltaY.value = m_reader.readSB(bits);
            return edge;
        }
        StraightEdgeRecord edge;
        if (m_reader.readFlag()) { // general line
            edge.deltaX.value = m_reader.readSB(bits);
            edge.deltaY.value = m_reader.readSB(bits);
        } else if (m_reader.readFlag()) { // vertical
            edge.deltaY.value = m_reader.readSB(bits);
        } else {
            edge.deltaX.value = m_reader.readSB(bits);
        }
        return edge;
    }

    // Indexes in a record with new styles refer to the new styles.
    std::optional<std::uint32_t> checkedIndex(std::optional<std::uint32_t> index, std::size_t count)
    {
        if (index && *index > count)
            return 0;
        return index;
    }

    ShapeRecord readStyleChange(std::uint32_t flags)
    {
        StyleChangeRecord record;
        if (flags & 0x01) {
            const unsigned bits = m_reader.readUB(5);
            Point point;
            point.x.value = m_reader.readSB(bits);
            point.y.value = m_reader.readSB(bits);
            record.moveTo = point;
        }
        if (flags & 0x02)
            record.fillStyle0 = m_reader.readUB(m_fillBits);
        if (flags & 0x04)
            record.fillStyle1 = m_reader.readUB(m_fillBits);
        if (flags & 0x08)
            record.lineStyle = m_reader.readUB(m_lineBits);
        if (flags & 0x10) {
            if (!m_context.newStylesAllowed)
                m_reader.fail(ErrorKind::Invalid, "new styles in the edges of a morph shape");
            ShapeStyles styles = readShapeStyles(m_reader, m_context.shapeVersion);
            m_context.fillStyleCount = styles.fills.size();
            m_context.lineStyleCount = styles.lines.size();
            record.newStyles = std::make_shared<const ShapeStyles>(std::move(styles));
            m_fillBits = m_reader.readUB(4);
            m_lineBits = m_reader.readUB(4);
        }
        record.fillStyle0 = checkedIndex(record.fillStyle0, m_context.fillStyleCount);
        record.fillStyle1 = checkedIndex(record.fillStyle1, m_context.fillStyleCount);
        record.lineStyle = checkedIndex(record.lineStyle, m_context.lineStyleCount);
        return record;
    }

    Reader& m_reader;
    ShapeRecordContext m_context;
    unsigned m_fillBits = 0;
    unsigned m_lineBits = 0;
};

} // namespace

bool StyleChangeRecord::operator==(const StyleChangeRecord& other) const
{
    const bool sameStyles
        = newStyles == other.newStyles || (newStyles && other.newStyles && *newStyles == *other.newStyles);
    return sameStyles && moveTo == other.moveTo && fillStyle0 == other.fillStyle0 && fillStyle1 == other.fillStyle1
           && lineStyle == other.lineStyle;
}

std::vector<ShapeRecord> readShapeRecords(Reader& reader, ShapeRecordContext context)
{
    return ShapeRecordReader(reader, context).readAll();
}

} // namespace vdn::swf
