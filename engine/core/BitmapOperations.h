#pragma once

#include "engine/core/BitmapBuffer.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace vdn::core {

// The pixel operations of BitmapData, on premultiplied buffers. Every
// rectangle and point is clipped to the buffers it touches: nothing outside
// them is read or written. Source and destination may be the same buffer.

struct PixelPoint {
    std::int32_t x = 0, y = 0;
};

// Multipliers then offsets for red, green, blue and alpha, as
// flash.geom.ColorTransform holds them.
using ColorTransformFields = std::array<double, 8>;

void fillRect(BitmapBuffer& target, const PixelRect& rect, std::uint32_t argb);
// The four-way connected area of the pixel's colour takes the new colour.
// Returns whether any pixel changed.
bool floodFill(BitmapBuffer& target, PixelPoint start, std::uint32_t argb);

// The alpha of `alphaSource` (at `alphaPoint` for the rectangle's corner)
// multiplies the source's; mergeAlpha blends over the target instead of
// replacing it.
struct AlphaSource {
    const BitmapBuffer* bitmap;
    PixelPoint point;
};
void copyPixels(BitmapBuffer& target, const BitmapBuffer& source, const PixelRect& sourceRect, PixelPoint destination,
                std::optional<AlphaSource> alpha, bool mergeAlpha);
// Channels by the player's bits: 1 red, 2 green, 4 blue, 8 alpha.
void copyChannel(BitmapBuffer& target, const BitmapBuffer& source, const PixelRect& sourceRect,
                 PixelPoint destination, int sourceChannel, int targetChannel);
void applyColorTransform(BitmapBuffer& target, const PixelRect& rect, const ColorTransformFields& transform);
// Moves the picture; what it uncovers keeps its old pixels.
void scroll(BitmapBuffer& target, std::int32_t dx, std::int32_t dy);

enum class ThresholdTest { Less, LessOrEqual, Greater, GreaterOrEqual, Equal, NotEqual };
// Pixels of the source whose masked colour passes the test against the
// masked threshold take `color`; the others take the source's when
// copySource is set. Returns how many passed.
std::int32_t threshold(BitmapBuffer& target, const BitmapBuffer& source, const PixelRect& sourceRect,
                       PixelPoint destination, ThresholdTest test, std::uint32_t thresholdValue,
                       std::uint32_t color, std::uint32_t mask, bool copySource);

// The box around the pixels whose masked colour is (findColor) or is not
// `color`; empty when there are none.
PixelRect colorBounds(const BitmapBuffer& bitmap, std::uint32_t mask, std::uint32_t color, bool findColor);

// Each channel's share of the source, by multipliers out of 256.
void merge(BitmapBuffer& target, const BitmapBuffer& source, const PixelRect& sourceRect, PixelPoint destination,
           const std::array<std::uint32_t, 4>& multipliers);

// Each channel looks its value up in its table (null: the channel passes
// through); the looked-up values are added together.
struct PaletteTables {
    std::optional<std::array<std::uint32_t, 256>> red, green, blue, alpha;
};
void paletteMap(BitmapBuffer& target, const BitmapBuffer& source, const PixelRect& sourceRect,
                PixelPoint destination, const PaletteTables& tables);

// The generator of noise(): Park and Miller's minimal standard, as Flash
// Player uses it, so a seed gives the same picture there and here.
class ParkMillerRandom {
public:
    explicit ParkMillerRandom(std::int32_t seed);
    std::uint32_t next();

private:
    static constexpr std::int64_t Modulus = 2147483647;
    std::int64_t m_state;
};

// Random values from low to high (only low when high is below it) in the
// channels chosen (1 red, 2 green, 4 blue, 8 alpha; alpha is opaque when
// not chosen or the bitmap is opaque), or one value for red, green and blue
// when grayScale.
void noise(BitmapBuffer& target, std::int32_t seed, std::uint32_t low, std::uint32_t high, int channels,
           bool grayScale);

// One step of pixelDissolve: from the pixel `seed` names, numPixels + 1
// pixels of the clipped rectangle, in an order that visits every pixel of
// it before any again, take the source's pixel (or `fill` when the source
// is the target). Returns the seed of the last pixel written, for the next
// step, which starts there.
std::int32_t pixelDissolve(BitmapBuffer& target, const BitmapBuffer& source, const PixelRect& sourceRect,
                           PixelPoint destination, std::int32_t seed, std::int32_t numPixels, std::uint32_t fill);

// The difference picture of compare(): null when the two are equal.
std::optional<BitmapBuffer> compare(const BitmapBuffer& first, const BitmapBuffer& second);

} // namespace vdn::core
