#pragma once

#include "engine/core/BitmapBuffer.h"
#include "engine/swf/Filters.h"

#include <cstdint>
#include <memory>
#include <variant>

namespace vdn::core {

// DisplacementMapFilter has no record in the format: only scripts make it,
// and it holds a BitmapData. Each pixel of the result takes the source's
// pixel found by moving (the map's componentX channel - 128) * scaleX / 256
// across, whole pixels towards the top left, and likewise down; the map's
// pixel is the one at (x - mapPoint) of the result, and where the map does
// not reach nothing moves.
struct DisplacementMapFilter {
    // BitmapDataChannel's values; any other takes nothing from the map.
    enum class Channel : std::uint8_t { None = 0, Red = 1, Green = 2, Blue = 4, Alpha = 8 };
    // What a pixel looking outside the source takes: the source wrapped
    // round, its nearest edge, itself unmoved, or `color`.
    enum class Mode : std::uint8_t { Wrap, Clamp, Ignore, Color };

    // The script's BitmapData, shared: a map drawn on later shows, as the
    // filter holds the bitmap, not a copy, in Flash Player.
    std::shared_ptr<BitmapBuffer> map;
    std::int32_t mapPointX = 0;
    std::int32_t mapPointY = 0;
    Channel componentX = Channel::None;
    Channel componentY = Channel::None;
    double scaleX = 0;
    double scaleY = 0;
    Mode mode = Mode::Wrap;
    swf::Rgba color{0, 0, 0, 0};

    bool operator==(const DisplacementMapFilter&) const = default;
};

// A filter of an object's list: one the format records, or a displacement map.
using Filter = std::variant<swf::Filter, DisplacementMapFilter>;

} // namespace vdn::core
