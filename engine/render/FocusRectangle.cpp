#include "engine/render/FocusRectangle.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace vdn::render {

namespace {

constexpr double frameWidth = 3;
const QColor frameColour(255, 255, 0);

} // namespace

void drawFocusRectangle(QPainter& painter, const core::MovieContext& movie, const QTransform& stageToDevice)
{
    const auto& box = movie.focusRectangle();
    if (!box)
        return;
    // Whole stage pixels, as Flash Player snaps it.
    const QRectF outer(QPointF(std::round((*box)[0]), std::round((*box)[2])),
                       QPointF(std::round((*box)[1]), std::round((*box)[3])));
    if (outer.isEmpty())
        return;
    const double inset = std::min({frameWidth, outer.width() / 2, outer.height() / 2});
    QPainterPath frame;
    frame.setFillRule(Qt::OddEvenFill);
    frame.addRect(outer);
    frame.addRect(outer.adjusted(inset, inset, -inset, -inset));
    painter.save();
    painter.setTransform(stageToDevice);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillPath(frame, frameColour);
    painter.restore();
}

} // namespace vdn::render
