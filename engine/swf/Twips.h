#pragma once

#include <compare>
#include <cstdint>

namespace vdn::swf {

// A length in the movie's own unit: 1/20 of a pixel, an integer, signed.
// The window's twip (which depends on the screen) is a different type in
// the engine; keeping this one distinct stops the two from mixing.
struct Twips {
    static constexpr int perPixel = 20;

    std::int32_t value = 0;

    [[nodiscard]] constexpr double pixels() const { return value / double(perPixel); }
    constexpr auto operator<=>(const Twips&) const = default;
};

} // namespace vdn::swf
