#pragma once

#include "engine/swf/ShapeStyles.h"
#include "engine/swf/Twips.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace vdn::swf {

class Reader;

struct Point {
    Twips x;
    Twips y;

    bool operator==(const Point&) const = default;
};

// STYLECHANGERECORD. Style indexes count from 1 into the styles in effect
// (the shape's, or the last newStyles); 0 means no style. An index beyond
// the styles in effect reads as 0, so a consumer may index without checking.
struct StyleChangeRecord {
    std::optional<Point> moveTo; // from the shape's origin, not relative
    std::optional<std::uint32_t> fillStyle0;
    std::optional<std::uint32_t> fillStyle1;
    std::optional<std::uint32_t> lineStyle;
    // DefineShape2 on: a new set of styles that replaces the old one. Null
    // when the record has none, as nearly all have: out of line, so every
    // record of a shape (edges too) stays small.
    std::shared_ptr<const ShapeStyles> newStyles;

    // New styles compare by value, not by pointer.
    bool operator==(const StyleChangeRecord& other) const;
};

// Edges are relative to the point the last record ended at.
struct StraightEdgeRecord {
    Twips deltaX;
    Twips deltaY;

    bool operator==(const StraightEdgeRecord&) const = default;
};

struct CurvedEdgeRecord {
    Twips controlDeltaX;
    Twips controlDeltaY;
    Twips anchorDeltaX; // from the control point
    Twips anchorDeltaY;

    bool operator==(const CurvedEdgeRecord&) const = default;
};

using ShapeRecord = std::variant<StyleChangeRecord, StraightEdgeRecord, CurvedEdgeRecord>;

// What the records of one shape may refer to.
struct ShapeRecordContext {
    int shapeVersion = 1; // the DefineShape version new styles are read as
    std::size_t fillStyleCount = 0;
    std::size_t lineStyleCount = 0;
    bool newStylesAllowed = true; // not in morph shapes
};

// Reads NumFillBits, NumLineBits and the records up to the end record. The
// end record may be missing when the data ends exactly there: writers drop
// it at the end of a tag and players accept that.
std::vector<ShapeRecord> readShapeRecords(Reader& reader, ShapeRecordContext context);

} // namespace vdn::swf
