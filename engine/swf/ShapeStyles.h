#pragma once

#include "engine/swf/Color.h"
#include "engine/swf/Matrix.h"
#include "engine/swf/Twips.h"

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace vdn::swf {

class Reader;

// What a gradient does beyond its square (SWF 8; earlier files read Pad).
enum class SpreadMode : std::uint8_t { Pad, Reflect, Repeat };
// The colour space colours are blended in (SWF 8; earlier files read Normal).
enum class InterpolationMode : std::uint8_t { NormalRgb, LinearRgb };

struct GradientRecord {
    std::uint8_t ratio = 0; // 0 to 255 across the gradient square
    Rgba color;

    bool operator==(const GradientRecord&) const = default;
};

struct Gradient {
    SpreadMode spread = SpreadMode::Pad;
    InterpolationMode interpolation = InterpolationMode::NormalRgb;
    std::vector<GradientRecord> records;

    bool operator==(const Gradient&) const = default;
};

struct SolidFill {
    Rgba color;

    bool operator==(const SolidFill&) const = default;
};

enum class GradientKind : std::uint8_t { Linear, Radial, Focal };

// The gradient square is (-16384, -16384) to (16384, 16384) twips, mapped by
// the matrix.
struct GradientFill {
    GradientKind kind = GradientKind::Linear;
    Matrix matrix;
    Gradient gradient;
    // Focal gradients only: -1 to 1 along the x axis of the circle, 0 the centre.
    double focalPoint = 0;

    bool operator==(const GradientFill&) const = default;
};

struct BitmapFill {
    // A bitmap character; one the dictionary lacks draws nothing (authoring
    // tools write 0xFFFF for "no bitmap").
    std::uint16_t bitmapId = 0;
    Matrix matrix; // bitmap pixels to shape twips (a pixel is 20 units wide)
    bool repeating = true; // otherwise clipped: the edge pixels extend outward
    bool smoothed = true;

    bool operator==(const BitmapFill&) const = default;
};

using FillStyle = std::variant<SolidFill, GradientFill, BitmapFill>;

enum class CapStyle : std::uint8_t { Round, None, Square };
enum class JoinStyle : std::uint8_t { Round, Bevel, Miter };

// LINESTYLE (DefineShape 1 to 3: width and colour) and LINESTYLE2
// (DefineShape4: caps, joins, scaling, and a fill in place of the colour).
struct LineStyle {
    Twips width;
    FillStyle fill = SolidFill{}; // a SolidFill unless a LINESTYLE2 has a fill
    CapStyle startCap = CapStyle::Round;
    CapStyle endCap = CapStyle::Round;
    JoinStyle join = JoinStyle::Round;
    std::optional<double> miterLimitFactor; // with JoinStyle::Miter only
    bool noHorizontalScale = false;
    bool noVerticalScale = false;
    bool pixelHinting = false;
    bool noClose = false;

    bool operator==(const LineStyle&) const = default;
};

struct ShapeStyles {
    std::vector<FillStyle> fills;
    std::vector<LineStyle> lines;

    bool operator==(const ShapeStyles&) const = default;
};

// FILLSTYLEARRAY and LINESTYLEARRAY of DefineShape `shapeVersion` (1 to 4).
ShapeStyles readShapeStyles(Reader& reader, int shapeVersion);

// The pieces morph shapes share with shapes.
struct GradientHeader {
    SpreadMode spread = SpreadMode::Pad;
    InterpolationMode interpolation = InterpolationMode::NormalRgb;
    unsigned count = 0;
};
GradientHeader readGradientHeader(Reader& reader);
// Reads the LINESTYLE2 flags (and miter limit) into style; returns HasFillFlag.
bool readLineStyle2Flags(Reader& reader, LineStyle& style);
// The count byte of a style array and its 0xFF escape to a UI16.
std::size_t readStyleCount(Reader& reader, bool extendedAllowed);
BitmapFill bitmapFillOfType(std::uint8_t type);
std::optional<GradientKind> gradientKindOfType(std::uint8_t type);

} // namespace vdn::swf
