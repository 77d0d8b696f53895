#pragma once

#include "engine/swf/Matrix.h"

#include <cmath>

namespace vdn::core {

// A 2D affine map in doubles, for taking points between an object's twips
// and its parents' without the format's rounding: x' = a x + c y + tx,
// y' = b x + d y + ty.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    // This map, then `outer`.
    [[nodiscard]] Affine then(const Affine& outer) const
    {
        return {outer.a * a + outer.c * b,           outer.b * a + outer.d * b,
                outer.a * c + outer.c * d,           outer.b * c + outer.d * d,
                outer.a * tx + outer.c * ty + outer.tx, outer.b * tx + outer.d * ty + outer.ty};
    }
    // A map that squashes everything to a line has no inverse; it gives
    // the identity, and the callers' tests then miss, as a player's do.
    [[nodiscard]] Affine inverted() const
    {
        const double det = a * d - b * c;
        if (det == 0)
            return {};
        return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
    }
    // A script can break a matrix (a size set on an empty clip scales by
    // infinity); such a map shows and measures nothing.
    [[nodiscard]] bool isFinite() const
    {
        return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) && std::isfinite(tx)
               && std::isfinite(ty);
    }
    [[nodiscard]] double mapX(double x, double y) const { return a * x + c * y + tx; }
    [[nodiscard]] double mapY(double x, double y) const { return b * x + d * y + ty; }
};

[[nodiscard]] inline Affine affineOf(const swf::Matrix& m)
{
    return {m.scaleX, m.rotateSkew0, m.rotateSkew1, m.scaleY, double(m.translateX.value), double(m.translateY.value)};
}

} // namespace vdn::core
