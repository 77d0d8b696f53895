#pragma once

#include "engine/swf/Color.h"

#include <array>
#include <cstdint>
#include <variant>
#include <vector>

namespace vdn::swf {

class Reader;

// The filters of PlaceObject3 (SWF 8). Blur sizes, angles (radians) and
// distances (pixels) are 16.16 fixed point in the file, strengths 8.8.

struct DropShadowFilter {
    Rgba color;
    double blurX = 0;
    double blurY = 0;
    double angle = 0;
    double distance = 0;
    double strength = 0;
    bool innerShadow = false;
    bool knockout = false;
    bool compositeSource = false;
    std::uint8_t passes = 0;

    bool operator==(const DropShadowFilter&) const = default;
};

struct BlurFilter {
    double blurX = 0;
    double blurY = 0;
    std::uint8_t passes = 0;

    bool operator==(const BlurFilter&) const = default;
};

struct GlowFilter {
    Rgba color;
    double blurX = 0;
    double blurY = 0;
    double strength = 0;
    bool innerGlow = false;
    bool knockout = false;
    bool compositeSource = false;
    std::uint8_t passes = 0;

    bool operator==(const GlowFilter&) const = default;
};

struct BevelFilter {
    Rgba shadowColor;
    Rgba highlightColor;
    double blurX = 0;
    double blurY = 0;
    double angle = 0;
    double distance = 0;
    double strength = 0;
    bool innerShadow = false;
    bool knockout = false;
    bool compositeSource = false;
    bool onTop = false;
    std::uint8_t passes = 0;

    bool operator==(const BevelFilter&) const = default;
};

struct GradientFilterStop {
    Rgba color;
    std::uint8_t ratio = 0;

    bool operator==(const GradientFilterStop&) const = default;
};

// GradientGlowFilter and GradientBevelFilter share one layout.
struct GradientFilter {
    enum class Kind : std::uint8_t { Glow, Bevel };
    Kind kind = Kind::Glow;
    std::vector<GradientFilterStop> stops;
    double blurX = 0;
    double blurY = 0;
    double angle = 0;
    double distance = 0;
    double strength = 0;
    bool innerShadow = false;
    bool knockout = false;
    bool compositeSource = false;
    bool onTop = false;
    std::uint8_t passes = 0;

    bool operator==(const GradientFilter&) const = default;
};

struct ConvolutionFilter {
    std::uint8_t matrixX = 0;
    std::uint8_t matrixY = 0;
    float divisor = 1;
    float bias = 0;
    std::vector<float> matrix; // matrixX * matrixY, row by row
    Rgba defaultColor;
    bool clamp = false;
    bool preserveAlpha = false;

    bool operator==(const ConvolutionFilter&) const = default;
};

struct ColorMatrixFilter {
    std::array<float, 20> matrix{}; // 4 rows of 5: red, green, blue, alpha

    bool operator==(const ColorMatrixFilter&) const = default;
};

using Filter = std::variant<DropShadowFilter, BlurFilter, GlowFilter, BevelFilter, GradientFilter,
                            ConvolutionFilter, ColorMatrixFilter>;

// FILTERLIST.
std::vector<Filter> readFilterList(Reader& reader);

} // namespace vdn::swf
