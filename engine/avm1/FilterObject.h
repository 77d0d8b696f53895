#pragma once

#include "engine/avm1/Object.h"
#include "engine/core/Filter.h"
#include "engine/swf/Filters.h"

#include <array>
#include <optional>

namespace vdn::core {
class DisplayObject;
class MovieContext;
}

namespace vdn::avm1 {

class BitmapDataObject;

// A flash.filters object: the filter's record as the format and the
// renderer have it, which the properties read and write with Flash Player's
// conversions and limits.
class FilterObject : public Object {
public:
    FilterObject(Object* prototype, swf::Filter filter) : Object(prototype), filter(std::move(filter)) {}

    swf::Filter filter;
    // A gradient filter keeps sixteen stops whatever its colours' count,
    // and a shorter list written later shows the earlier stops again past
    // its end, as in Flash Player.
    // Unused slots are black and clear.
    std::array<swf::GradientFilterStop, 16> gradientSlots = clearSlots();
    std::size_t gradientCount = 0;

private:
    static std::array<swf::GradientFilterStop, 16> clearSlots()
    {
        std::array<swf::GradientFilterStop, 16> slots{};
        for (swf::GradientFilterStop& stop : slots)
            stop.color.alpha = 0;
        return slots;
    }
};

// DisplacementMapFilter: scripts only, the format has no record of it.
class DisplacementMapObject : public Object {
public:
    using Object::Object;

    Object* mapBitmap = nullptr;
    std::int32_t mapPointX = 0, mapPointY = 0;
    std::int32_t componentX = 0, componentY = 0;
    double scaleX = 0, scaleY = 0;
    std::string mode = "wrap";
    swf::Rgba color{0, 0, 0, 0};

    void trace(Tracer& tracer) const override
    {
        Object::trace(tracer);
        tracer.mark(mapBitmap);
    }
};

// The record of a filter object with its gradient stops in place; none for
// what is no filter (or a displacement map, which no record holds).
[[nodiscard]] std::optional<swf::Filter> filterRecordOf(const Value& value);
// A new object of the flash.filters class for this record.
Value newFilterObject(Vm& vm, const swf::Filter& filter);
// `filters` of a clip or text field: read, a new array of copies of its
// filters; written, copies of the filters in the list (other values are
// passed over), and the stage is drawn again.
Value displayFilters(Vm& vm, const core::DisplayObject& object);
void setDisplayFilters(Vm& vm, core::DisplayObject& object, core::MovieContext& stage, const Value& list);

// The filter an object of any flash.filters class stands for, a
// displacement map included; none for what is no filter.
[[nodiscard]] std::optional<core::Filter> filterOf(const Value& value);
// A new object for a filter of an object's list: a displacement map's
// mapBitmap is a BitmapData over the same pixels.
Value newFilterObject(Vm& vm, const core::Filter& filter);

} // namespace vdn::avm1
