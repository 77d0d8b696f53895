#pragma once

#include "engine/core/DisplayObject.h"
#include "engine/swf/MorphShape.h"
#include "engine/swf/Shape.h"

namespace vdn::core {

// A placed DefineShape. The definition belongs to the movie, which outlives
// every object of it.
class ShapeObject : public DisplayObject {
public:
    ShapeObject(const swf::Shape& shape, std::int32_t depth, Placement placement, MovieClip* parent)
        : DisplayObject(Kind::Shape, depth, std::move(placement), parent), m_shape(shape)
    {
    }
    [[nodiscard]] const swf::Shape& shape() const { return m_shape; }

private:
    const swf::Shape& m_shape;
};

// A placed DefineMorphShape; the placement's ratio says how far it has morphed.
class MorphShapeObject : public DisplayObject {
public:
    MorphShapeObject(const swf::MorphShape& morph, std::int32_t depth, Placement placement, MovieClip* parent)
        : DisplayObject(Kind::MorphShape, depth, std::move(placement), parent), m_morph(morph)
    {
    }
    [[nodiscard]] const swf::MorphShape& morph() const { return m_morph; }

private:
    const swf::MorphShape& m_morph;
};

} // namespace vdn::core
