#pragma once

#include "engine/core/Filter.h"
#include "engine/swf/Filters.h"

#include <QImage>
#include <QMargins>

namespace vdn::render {

// The bitmap filters of SWF 8, as pure functions over pictures, used both by
// the renderer (an object with filters is drawn apart, then filtered) and by
// BitmapData.applyFilter. Pictures are QImage::Format_ARGB32_Premultiplied;
// another format is converted first.
//
// `scale` is how many pixels of the picture make one stage pixel: blur sizes
// and distances are in stage pixels, so a movie zoomed to twice its size
// blurs twice as far, as Flash Player does.

// How far the filter's result reaches beyond its source picture on each
// side, in the picture's pixels (zero for the filters that keep the size).
[[nodiscard]] QMargins filterGrowth(const core::Filter& filter, double scale = 1);

// Whether a filtered picture of this size is within Flash Player's bitmap
// limits: 8191 pixels a side and 16,777,215 in all.
[[nodiscard]] bool withinFilterLimits(QSize size);

// The work of filtering a picture of `size`, counted in pixel-channel
// steps: each pass of a blur reads every pixel of the grown picture once per
// channel it blurs (a box costs the same whatever its size), plus one step
// to put the colour back; a convolution reads its whole matrix per pixel
// and channel. The renderer budgets its filters by it.
[[nodiscard]] double filterWork(const core::Filter& filter, QSize size, double scale = 1);

// The most filterWork one object's filters, or one BitmapData.applyFilter,
// may cost (some 0.3 s here); past it the pixels go unfiltered. Flash
// Player sets no bound beyond its bitmap limits, and a blur of a bitmap as
// large as they allow would take it seconds.
inline constexpr double MaximumFilterWorkPerObject = double(1 << 26);

// The source filtered. The result is larger than the source by
// filterGrowth(filter, scale): the source's corner sits at
// (growth.left(), growth.top()) of the result. A result past the limits is
// the source unfiltered, as in Flash Player.
[[nodiscard]] QImage applyFilter(const QImage& source, const core::Filter& filter, double scale = 1);

// The same size as the source. The map's pixels are stage pixels: at a zoom
// each covers `scale` of the picture's, and moves pixels `scale` as far.
[[nodiscard]] QImage applyDisplacementMap(const QImage& source, const core::DisplacementMapFilter& filter,
                                          double scale = 1);

} // namespace vdn::render
