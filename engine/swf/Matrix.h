#pragma once

#include "engine/swf/Twips.h"

namespace vdn::swf {

class Reader;

// MATRIX: x' = scaleX * x + rotateSkew1 * y + translateX,
//         y' = rotateSkew0 * x + scaleY * y + translateY.
// Scale and rotate terms are 16.16 fixed point in the file; doubles hold
// them exactly.
struct Matrix {
    double scaleX = 1;
    double scaleY = 1;
    double rotateSkew0 = 0;
    double rotateSkew1 = 0;
    Twips translateX;
    Twips translateY;

    bool operator==(const Matrix&) const = default;
};

// Reads a MATRIX and leaves the reader byte-aligned after it.
Matrix readMatrix(Reader& reader);

} // namespace vdn::swf
