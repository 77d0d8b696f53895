#include "engine/core/BitmapOperations.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace vdn::core {

namespace {

std::uint32_t channelOf(std::uint32_t argb, int shift)
{
    return (argb >> shift) & 0xFF;
}

// The part of sourceRect that exists in the source and lands inside the
// target at destination, as the rectangle in the source and the point in
// the target.
struct Span {
    PixelRect source;
    PixelPoint destination;
};

std::optional<Span> clip(const BitmapBuffer& target, const BitmapBuffer& source, PixelRect rect,
                         PixelPoint destination)
{
    const PixelRect inSource = rect.intersected(source.rect());
    if (inSource.empty())
        return std::nullopt;
    const std::int64_t shiftX = std::int64_t(destination.x) - rect.x;
    const std::int64_t shiftY = std::int64_t(destination.y) - rect.y;
    const std::int64_t left = std::max<std::int64_t>(inSource.x + shiftX, 0);
    const std::int64_t top = std::max<std::int64_t>(inSource.y + shiftY, 0);
    const std::int64_t right = std::min<std::int64_t>(inSource.x + shiftX + inSource.width, target.width());
    const std::int64_t bottom = std::min<std::int64_t>(inSource.y + shiftY + inSource.height, target.height());
    if (right <= left || bottom <= top)
        return std::nullopt;
    return Span{{std::int32_t(left - shiftX), std::int32_t(top - shiftY), std::int32_t(right - left),
                 std::int32_t(bottom - top)},
                {std::int32_t(left), std::int32_t(top)}};
}

// Calls pixel(sourceX, sourceY, targetX, targetY) over the clipped span,
// reading from a copy when source and target are one buffer.
template <typename PerPixel>
void eachPixel(BitmapBuffer& target, const BitmapBuffer& source, const PixelRect& rect, PixelPoint destination,
               PerPixel pixel)
{
    const std::optional<Span> span = clip(target, source, rect, destination);
    if (!span)
        return;
    std::optional<BitmapBuffer> copy;
    const BitmapBuffer* from = &source;
    if (&source == &target) {
        copy = source;
        from = &*copy;
    }
    for (std::int32_t row = 0; row < span->source.height; ++row) {
        for (std::int32_t column = 0; column < span->source.width; ++column)
            pixel(*from, span->source.x + column, span->source.y + row, span->destination.x + column,
                  span->destination.y + row);
    }
    target.markChanged();
}

std::uint32_t clampChannel(double value)
{
    if (!(value > 0))
        return 0;
    return value >= 255 ? 255 : static_cast<std::uint32_t>(value);
}

} // namespace

ParkMillerRandom::ParkMillerRandom(std::int32_t seed)
{
    // Flash Player starts 0 and the negative seeds one further on.
    const std::int64_t start = seed <= 0 ? 1 - std::int64_t(seed) : seed;
    m_state = start % Modulus;
    if (m_state == 0)
        m_state = 1;
}

std::uint32_t ParkMillerRandom::next()
{
    m_state = m_state * 16807 % Modulus;
    return static_cast<std::uint32_t>(m_state);
}

void fillRect(BitmapBuffer& target, const PixelRect& rect, std::uint32_t argb)
{
    const PixelRect area = rect.intersected(target.rect());
    for (std::int32_t y = area.y; y < area.y + area.height; ++y) {
        for (std::int32_t x = area.x; x < area.x + area.width; ++x)
            target.setStraight(x, y, argb);
    }
    target.markChanged();
}

bool floodFill(BitmapBuffer& target, PixelPoint start, std::uint32_t argb)
{
    if (!target.contains(start.x, start.y))
        return false;
    const std::uint32_t original = target.premultipliedAt(start.x, start.y);
    BitmapBuffer probe = target;
    probe.setStraight(start.x, start.y, argb);
    const std::uint32_t replacement = probe.premultipliedAt(start.x, start.y);
    if (replacement == original)
        return false;
    // An explicit stack: an area may be the whole bitmap, far deeper than
    // recursion could go. A pixel takes its colour as it is queued, so each
    // is queued once and the stack never outgrows the bitmap.
    std::vector<PixelPoint> pending{start};
    target.setPremultiplied(start.x, start.y, replacement);
    const auto queue = [&](std::int32_t x, std::int32_t y) {
        if (target.contains(x, y) && target.premultipliedAt(x, y) == original) {
            target.setPremultiplied(x, y, replacement);
            pending.push_back({x, y});
        }
    };
    while (!pending.empty()) {
        const PixelPoint point = pending.back();
        pending.pop_back();
        queue(point.x + 1, point.y);
        queue(point.x - 1, point.y);
        queue(point.x, point.y + 1);
        queue(point.x, point.y - 1);
    }
    target.markChanged();
    return true;
}

void copyPixels(BitmapBuffer& target, const BitmapBuffer& source, const PixelRect& sourceRect, PixelPoint destination,
                std::optional<AlphaSource> alpha, bool mergeAlpha)
{
    eachPixel(target, source, sourceRect, destination,
              [&](const BitmapBuffer& from, std::int32_t sx, std::int32_t sy, std::int32_t tx, std::int32_t ty) {
                  std::uint32_t pixel = from.premultipliedAt(sx, sy);
                  if (alpha) {
                      const std::int64_t ax = std::int64_t(alpha->point.x) + sx - sourceRect.x;
                      const std::int64_t ay = std::int64_t(alpha->point.y) + sy - sourceRect.y;
                      const bool inside = ax >= 0 && ay >= 0 && ax < alpha->bitmap->width() &&
                                          ay < alpha->bitmap->height();
                      const std::uint32_t factor =
                          inside ? alpha->bitmap->premultipliedAt(std::int32_t(ax), std::int32_t(ay)) >> 24 : 0;
                      std::uint32_t scaled = 0;
                      for (int shift = 0; shift < 32; shift += 8)
                          scaled |= (channelOf(pixel, shift) * factor / 255) << shift;
                      pixel = scaled;
                  }
                  if (mergeAlpha || alpha)
                      pixel = sourceOver(pixel, target.premultipliedAt(tx, ty));
                  target.storeDrawn(tx, ty, pixel);
              });
}

namespace {

int shiftOfChannel(int channel)
{
    switch (channel) {
    case 1: return 16;
    case 2: return 8;
    case 4: return 0;
    case 8: return 24;
    default: return -1;
    }
}

} // namespace

void copyChannel(BitmapBuffer& target, const BitmapBuffer& source, const PixelRect& sourceRect,
                 PixelPoint destination, int sourceChannel, int targetChannel)
{
    // A source channel that is none of the four reads as 0.
    const int from = shiftOfChannel(sourceChannel);
    const int to = shiftOfChannel(targetChannel);
    if (to < 0)
        return;
    eachPixel(target, source, sourceRect, destination,
              [&](const BitmapBuffer& bitmap, std::int32_t sx, std::int32_t sy, std::int32_t tx, std::int32_t ty) {
                  const std::uint32_t value = from < 0 ? 0 : channelOf(bitmap.straightAt(sx, sy), from);
                  const std::uint32_t old = target.straightAt(tx, ty);
                  target.setStraight(tx, ty, (old & ~(0xFFu << to)) | (value << to));
              });
}

void applyColorTransform(BitmapBuffer& target, const PixelRect& rect, const ColorTransformFields& transform)
{
    const PixelRect area = rect.intersected(target.rect());
    static constexpr std::array<int, 4> shifts{16, 8, 0, 24};
    for (std::int32_t y = area.y; y < area.y + area.height; ++y) {
        for (std::int32_t x = area.x; x < area.x + area.width; ++x) {
            const std::uint32_t old = target.straightAt(x, y);
            std::uint32_t out = 0;
            for (int channel = 0; channel < 4; ++channel) {
                const double value = channelOf(old, shifts[channel]) * transform[channel] + transform[channel + 4];
                out |= clampChannel(value) << shifts[channel];
            }
            target.setStraight(x, y, out);
        }
    }
    target.markChanged();
}

void scroll(BitmapBuffer& target, std::int32_t dx, std::int32_t dy)
{
    const PixelRect whole = target.rect();
    copyPixels(target, target, whole, {dx, dy}, std::nullopt, false);
}

std::int32_t threshold(BitmapBuffer& target, const BitmapBuffer& source, const PixelRect& sourceRect,
                       PixelPoint destination, ThresholdTest test, std::uint32_t thresholdValue,
                       std::uint32_t color, std::uint32_t mask, bool copySource)
{
    std::int32_t passed = 0;
    const std::uint32_t limit = thresholdValue & mask;
    // Written as stored, alpha and all, even into an opaque bitmap.
    const std::uint32_t stored = premultiply(color);
    eachPixel(target, source, sourceRect, destination,
              [&](const BitmapBuffer& from, std::int32_t sx, std::int32_t sy, std::int32_t tx, std::int32_t ty) {
                  // Flash Player tests the stored (premultiplied) colour.
                  const std::uint32_t value = from.premultipliedAt(sx, sy) & mask;
                  bool passes = false;
                  switch (test) {
                  case ThresholdTest::Less: passes = value < limit; break;
                  case ThresholdTest::LessOrEqual: passes = value <= limit; break;
                  case ThresholdTest::Greater: passes = value > limit; break;
                  case ThresholdTest::GreaterOrEqual: passes = value >= limit; break;
                  case ThresholdTest::Equal: passes = value == limit; break;
                  case ThresholdTest::NotEqual: passes = value != limit; break;
                  }
                  if (passes) {
                      target.setPremultiplied(tx, ty, stored);
                      ++passed;
                  } else if (copySource) {
                      target.setPremultiplied(tx, ty, from.premultipliedAt(sx, sy));
                  }
              });
    return passed;
}

PixelRect colorBounds(const BitmapBuffer& bitmap, std::uint32_t mask, std::uint32_t color, bool findColor)
{
    // Flash Player compares the stored pixels with the colour as it would
    // store it; an opaque bitmap compares colours without alpha.
    const std::uint32_t wanted = bitmap.transparent() ? premultiply(color) : color & 0xFFFFFF;
    if (!bitmap.transparent())
        mask &= 0xFFFFFF;
    std::int32_t left = bitmap.width(), top = bitmap.height(), right = -1, bottom = -1;
    for (std::int32_t y = 0; y < bitmap.height(); ++y) {
        for (std::int32_t x = 0; x < bitmap.width(); ++x) {
            if (((bitmap.premultipliedAt(x, y) & mask) == wanted) != findColor)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // Flash Player takes a box that ends at the top left pixel for none
    // found: a lone match there gives an empty box too.
    if (right <= 0 && bottom <= 0)
        return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

void merge(BitmapBuffer& target, const BitmapBuffer& source, const PixelRect& sourceRect, PixelPoint destination,
           const std::array<std::uint32_t, 4>& multipliers)
{
    static constexpr std::array<int, 4> shifts{16, 8, 0, 24};
    eachPixel(target, source, sourceRect, destination,
              [&](const BitmapBuffer& from, std::int32_t sx, std::int32_t sy, std::int32_t tx, std::int32_t ty) {
                  const std::uint32_t over = from.straightAt(sx, sy);
                  const std::uint32_t under = target.straightAt(tx, ty);
                  std::uint32_t out = 0;
                  for (int channel = 0; channel < 4; ++channel) {
                      const std::int64_t m = std::min<std::uint32_t>(multipliers[channel], 256);
                      const std::int64_t value = (std::int64_t(channelOf(over, shifts[channel])) * m +
                                                  std::int64_t(channelOf(under, shifts[channel])) * (256 - m)) /
                                                 256;
                      out |= std::uint32_t(value & 0xFF) << shifts[channel];
                  }
                  target.setStraight(tx, ty, out);
              });
}

void paletteMap(BitmapBuffer& target, const BitmapBuffer& source, const PixelRect& sourceRect,
                PixelPoint destination, const PaletteTables& tables)
{
    eachPixel(target, source, sourceRect, destination,
              [&](const BitmapBuffer& from, std::int32_t sx, std::int32_t sy, std::int32_t tx, std::int32_t ty) {
                  const std::uint32_t pixel = from.straightAt(sx, sy);
                  const auto look = [&](const std::optional<std::array<std::uint32_t, 256>>& table, int shift) {
                      const std::uint32_t value = channelOf(pixel, shift);
                      return table ? (*table)[value] : value << shift;
                  };
                  target.setStraight(tx, ty,
                                     look(tables.red, 16) + look(tables.green, 8) + look(tables.blue, 0) +
                                         look(tables.alpha, 24));
              });
}

namespace {

// noise() scales its colours by alpha / 256, rounded, where setPixel32
// scales by alpha / 255: a bright colour under a high alpha reads back one
// below (214 under 0xF7 reads 213), as in Flash Player.
std::uint32_t noisePremultiplied(std::uint32_t rgb, std::uint32_t alpha)
{
    if (alpha == 0xFF)
        return rgb | 0xFF000000u;
    std::uint32_t pixel = alpha << 24;
    for (int shift = 0; shift < 24; shift += 8)
        pixel |= ((((rgb >> shift) & 0xFF) * alpha + 128) >> 8) << shift;
    return pixel;
}

} // namespace

void noise(BitmapBuffer& target, std::int32_t seed, std::uint32_t low, std::uint32_t high, int channels,
           bool grayScale)
{
    ParkMillerRandom random(seed);
    const auto next = [&] { return high < low ? low : low + random.next() % (high - low + 1); };
    for (std::int32_t y = 0; y < target.height(); ++y) {
        for (std::int32_t x = 0; x < target.width(); ++x) {
            std::uint32_t pixel = 0;
            if (grayScale) {
                const std::uint32_t value = next();
                pixel = (value << 16) | (value << 8) | value;
            } else {
                for (const auto& [channel, shift] : {std::pair{1, 16}, std::pair{2, 8}, std::pair{4, 0}}) {
                    if (channels & channel)
                        pixel |= next() << shift;
                }
            }
            // An opaque bitmap draws no alpha values at all.
            const std::uint32_t alpha = (channels & 8) && target.transparent() ? next() : 0xFF;
            target.setPremultiplied(x, y, noisePremultiplied(pixel, alpha));
        }
    }
    target.markChanged();
}

std::int32_t pixelDissolve(BitmapBuffer& target, const BitmapBuffer& source, const PixelRect& sourceRect,
                           PixelPoint destination, std::int32_t seed, std::int32_t numPixels, std::uint32_t fill)
{
    const std::optional<Span> span = clip(target, source, sourceRect, destination);
    if (!span)
        return 0;
    const std::int64_t count = std::int64_t(span->source.width) * span->source.height;
    // A step coprime with the count walks a permutation of the pixels.
    std::int64_t step = count * 5 / 8 + 1;
    while (std::gcd(step, count) != 1)
        ++step;
    std::int64_t index = ((std::int64_t(seed) % count) + count) % count;
    const std::int64_t writes = std::min<std::int64_t>(std::max(numPixels, 0), count - 1) + 1;
    const bool sameBuffer = &source == &target;
    for (std::int64_t written = 0; written < writes; ++written) {
        if (written > 0)
            index = (index + step) % count;
        const auto column = std::int32_t(index % span->source.width);
        const auto row = std::int32_t(index / span->source.width);
        const std::int32_t tx = span->destination.x + column;
        const std::int32_t ty = span->destination.y + row;
        if (sameBuffer)
            target.setStraight(tx, ty, fill);
        else
            target.setPremultiplied(tx, ty, source.premultipliedAt(span->source.x + column, span->source.y + row));
    }
    target.markChanged();
    return static_cast<std::int32_t>(index);
}

std::optional<BitmapBuffer> compare(const BitmapBuffer& first, const BitmapBuffer& second)
{
    std::optional<BitmapBuffer> difference =
        BitmapBuffer::make(10, first.width(), first.height(), true, 0);
    bool any = false;
    for (std::int32_t y = 0; y < first.height(); ++y) {
        for (std::int32_t x = 0; x < first.width(); ++x) {
            const std::uint32_t a = first.straightAt(x, y);
            const std::uint32_t b = second.straightAt(x, y);
            std::uint32_t out = 0;
            if ((a & 0xFFFFFF) != (b & 0xFFFFFF)) {
                out = 0xFF000000u;
                for (int shift = 0; shift < 24; shift += 8)
                    out |= ((channelOf(a, shift) - channelOf(b, shift)) & 0xFF) << shift;
            } else if (a != b) {
                out = (((channelOf(a, 24) - channelOf(b, 24)) & 0xFF) << 24) | 0xFFFFFF;
            }
            if (out != 0) {
                any = true;
                difference->setStraight(x, y, out);
            }
        }
    }
    if (!any)
        return std::nullopt;
    return difference;
}

} // namespace vdn::core
