#pragma once

#include "engine/core/Placement.h"

#include <atomic>
#include <cstdint>

namespace vdn::core {

class ButtonObject;
class MovieClip;

// Something on a display list. The list that holds it owns it; its parent
// clip outlives it.
class DisplayObject {
public:
    enum class Kind { Shape, MorphShape, MovieClip, StaticText, EditText, Button, Bitmap, Video };
    // Who put the object there. The timeline places, moves and removes only
    // its own objects; those a script made stay until a script removes them.
    enum class Origin { Timeline, Script };

    // depth: the format's depth for timeline objects (1 and up); scripts'
    // depths are offset by the same 16384 their ActionScript depths are,
    // and may go beyond the format's 16 bits.
    DisplayObject(Kind kind, std::int32_t depth, Placement placement, MovieClip* parent,
                  Origin origin = Origin::Timeline)
        : m_kind(kind), m_depth(depth), m_placement(std::move(placement)), m_parent(parent), m_origin(origin)
    {
    }
    virtual ~DisplayObject()
    {
        setMask(nullptr);
        if (m_masked)
            m_masked->m_mask = nullptr;
    }
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] std::int32_t depth() const { return m_depth; }
    [[nodiscard]] Origin origin() const { return m_origin; }
    [[nodiscard]] bool movedByScript() const { return m_movedByScript; }
    [[nodiscard]] const Placement& placement() const { return m_placement; }
    // Null for the main timeline.
    [[nodiscard]] MovieClip* parent() const { return m_parent; }
    // The button whose state shows it, or null. Its parent() is then the
    // clip that holds the button, whose timeline it belongs to.
    [[nodiscard]] ButtonObject* shownBy() const { return m_shownBy; }
    void setShownBy(ButtonObject* button) { m_shownBy = button; }

    // A script moves, scales or recolours the object. From then on the
    // timeline leaves its transform and colour alone, as Flash Player does
    // once a script has touched them.
    void setPlacement(Placement placement)
    {
        m_placement = std::move(placement);
        m_movedByScript = true;
        m_placementStamp = nextChangeStamp();
    }
    // A script moved the object to another depth (swapDepths): the timeline
    // no longer places or removes it, as in Flash Player.
    void takeDepthByScript(std::int32_t depth)
    {
        m_depth = depth;
        m_origin = Origin::Script;
        m_placementStamp = nextChangeStamp();
    }
    // What the timeline's tags say now; returns whether anything changed.
    bool followTimeline(const Placement& placement)
    {
        Placement next = placement;
        // The tags never named it; the name it was given stays.
        if (next.name.empty())
            next.name = m_placement.name;
        next.scrollRect = m_placement.scrollRect;
        next.scale9Grid = m_placement.scale9Grid;
        if (m_movedByScript) {
            next.matrix = m_placement.matrix;
            next.colorTransform = m_placement.colorTransform;
        }
        if (next == m_placement)
            return false;
        m_placement = std::move(next);
        m_placementStamp = nextChangeStamp();
        return true;
    }

    // A mask set by a script (MovieClip.setMask): `mask` cuts this object
    // to what it covers, where it is on the stage, and is not drawn itself.
    // A mask masks one object at a time, as in Flash Player: given to
    // another, it leaves the first; null takes this object's mask away.
    // Either side leaving the display list ends the pairing.
    void setMask(DisplayObject* mask)
    {
        if (mask == this)
            mask = nullptr;
        m_placementStamp = nextChangeStamp();
        if (m_mask)
            m_mask->m_masked = nullptr;
        if (mask) {
            if (mask->m_masked)
                mask->m_masked->m_mask = nullptr;
            mask->m_masked = this;
        }
        m_mask = mask;
    }
    [[nodiscard]] DisplayObject* mask() const { return m_mask; }
    // The object this one masks by script, if any.
    [[nodiscard]] DisplayObject* masked() const { return m_masked; }

    // Change stamps, for a renderer that keeps the picture of an object
    // (cacheAsBitmap, filters) across frames: each stamp is taken from one
    // process-wide count that only goes up, so a subtree whose stamps are
    // all as they were shows what it showed (contentSignature). The
    // placement stamp moves with what placement() holds and the object's
    // masking; the content stamp with what the object draws in its own
    // space: the list it holds, its text, its drawing, its button state.
    // Every change of either also goes to the context (markChanged), which
    // says whether anything at all is to be drawn again.
    [[nodiscard]] std::uint64_t placementStamp() const { return m_placementStamp; }
    [[nodiscard]] std::uint64_t contentStamp() const { return m_contentStamp; }
    void markContentChanged() { m_contentStamp = nextChangeStamp(); }

private:
    static std::uint64_t nextChangeStamp()
    {
        static std::atomic<std::uint64_t> count{0};
        return ++count;
    }

    Kind m_kind;
    std::int32_t m_depth;
    Placement m_placement;
    MovieClip* m_parent;
    ButtonObject* m_shownBy = nullptr;
    Origin m_origin;
    bool m_movedByScript = false;
    DisplayObject* m_mask = nullptr;
    DisplayObject* m_masked = nullptr;
    std::uint64_t m_placementStamp = nextChangeStamp();
    std::uint64_t m_contentStamp = nextChangeStamp();
};

} // namespace vdn::core
