#pragma once

#include "engine/avm1/Object.h"

#include <array>
#include <optional>

namespace vdn::avm1 {

class Vm;

// The flash.geom values other built-ins take and hand out (BitmapData, the
// filters, MovieClip.transform). Points, rectangles and matrices are plain
// script objects with their fields as properties, so these read whatever
// object a script passes, as Flash Player does.
struct RectangleValue {
    double x = 0, y = 0, width = 0, height = 0;
};
struct PointValue {
    double x = 0, y = 0;
};
// x' = a*x + c*y + tx, y' = b*x + d*y + ty, in pixels.
struct MatrixValue {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

// The fields of any object, converted to numbers (NaN where absent).
[[nodiscard]] RectangleValue rectangleOf(Vm& vm, Object& object);
[[nodiscard]] PointValue pointOf(Vm& vm, Object& object);
[[nodiscard]] MatrixValue matrixOf(Vm& vm, Object& object);

// New objects of the classes flash.geom holds now.
Value newRectangle(Vm& vm, const RectangleValue& rectangle);
Value newPoint(Vm& vm, const PointValue& point);
Value newMatrix(Vm& vm, const MatrixValue& matrix);

// flash.geom.ColorTransform keeps its eight numbers inside, behind
// accessors: multipliers (1 is unchanged) and offsets (-255 to 255 in use).
class ColorTransformObject : public Object {
public:
    enum Field { RedMultiplier, GreenMultiplier, BlueMultiplier, AlphaMultiplier,
                 RedOffset, GreenOffset, BlueOffset, AlphaOffset };
    using Fields = std::array<double, 8>;
    static constexpr Fields identity{1, 1, 1, 1, 0, 0, 0, 0};

    using Object::Object;
    Fields fields = identity;
};

// The ColorTransform an argument holds, if it is one.
[[nodiscard]] ColorTransformObject* colorTransformOf(const Value& value);
Value newColorTransform(Vm& vm, const ColorTransformObject::Fields& fields);

} // namespace vdn::avm1
