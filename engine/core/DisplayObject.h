#pragma once

#include "engine/core/Placement.h"

#include <cstdint>

namespace vdn::core {

class MovieClip;

// Something on a display list. The list that holds it owns it; its parent
// clip outlives it.
class DisplayObject {
public:
    enum class Kind { Shape, MorphShape, MovieClip };

    DisplayObject(Kind kind, std::uint16_t depth, Placement placement, MovieClip* parent)
        : m_kind(kind), m_depth(depth), m_placement(std::move(placement)), m_parent(parent)
    {
    }
    virtual ~DisplayObject() = default;
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] std::uint16_t depth() const { return m_depth; }
    [[nodiscard]] const Placement& placement() const { return m_placement; }
    // Null for the main timeline.
    [[nodiscard]] MovieClip* parent() const { return m_parent; }

    // The timeline moves, recolours or re-ratios the object.
    void setPlacement(Placement placement) { m_placement = std::move(placement); }

private:
    Kind m_kind;
    std::uint16_t m_depth;
    Placement m_placement;
    MovieClip* m_parent;
};

} // namespace vdn::core
