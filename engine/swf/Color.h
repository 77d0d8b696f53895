#pragma once

#include <cstdint>

namespace vdn::swf {

class Reader;

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    // 0x00RRGGBB, the form the control's BackgroundColor uses.
    [[nodiscard]] constexpr std::uint32_t packed() const { return (red << 16) | (green << 8) | blue; }
    bool operator==(const Rgb&) const = default;
};

// Straight (not premultiplied) alpha; 255 is opaque.
struct Rgba {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;

    bool operator==(const Rgba&) const = default;
};

Rgb readRgb(Reader& reader);
Rgba readRgba(Reader& reader);
// An RGB record widened to an opaque Rgba (shape versions without alpha).
Rgba readRgbAsRgba(Reader& reader);

} // namespace vdn::swf
