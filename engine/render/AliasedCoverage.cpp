#include "engine/render/AliasedCoverage.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vdn::render {

namespace {

// How far a straight piece of a curve may stray from it, in device pixels.
constexpr double flatness = 0.1;
// Positions are held to 1/256 of a pixel before coverage is decided, so an
// edge the movie puts through a pixel centre is exactly on it, whatever
// rounding the transform brought (twips are twentieths).
constexpr double subpixel = 256;
// A curve is never cut into more pieces than this, however large.
constexpr int maximumPieces = 1024;

// Beyond this, in device pixels, a point is as far as the device cares.
constexpr double farthest = 1 << 24;

double snapped(double position)
{
    if (!(std::abs(position) <= farthest))
        return std::isnan(position) ? 0 : std::copysign(farthest, position);
    return std::round(position * subpixel) / subpixel;
}

QPointF snapped(QPointF point)
{
    return {snapped(point.x()), snapped(point.y())};
}

struct Edge {
    double x0, y0, x1, y1; // y0 < y1
    int winding;           // +1 downwards, -1 upwards
};

class EdgeList {
public:
    explicit EdgeList(std::vector<Edge>& edges) : m_edges(edges) {}

    void moveTo(QPointF point)
    {
        close();
        m_start = m_last = snapped(point);
    }
    void lineTo(QPointF point)
    {
        const QPointF to = snapped(point);
        if (to.y() > m_last.y())
            m_edges.push_back({m_last.x(), m_last.y(), to.x(), to.y(), 1});
        else if (to.y() < m_last.y())
            m_edges.push_back({to.x(), to.y(), m_last.x(), m_last.y(), -1});
        m_last = to;
    }
    // A cubic cut into equal steps of its parameter: the pieces stray at
    // most 1/8 of the curve's second derivative over the square of their
    // number, and that derivative is at most 6 times the larger second
    // difference of the control points.
    void cubicTo(QPointF c1, QPointF c2, QPointF to)
    {
        const QPointF from = m_last;
        const QPointF d1 = from - 2 * c1 + c2;
        const QPointF d2 = c1 - 2 * c2 + to;
        const double bend = std::max(std::hypot(d1.x(), d1.y()), std::hypot(d2.x(), d2.y()));
        const double wanted = std::ceil(std::sqrt(0.75 * bend / flatness));
        const int pieces = std::isfinite(wanted) ? std::clamp(int(wanted), 1, maximumPieces) : 1;
        for (int i = 1; i < pieces; ++i) {
            const double t = double(i) / pieces;
            const double s = 1 - t;
            lineTo(s * s * s * from + 3 * s * s * t * c1 + 3 * s * t * t * c2 + t * t * t * to);
        }
        lineTo(to);
    }
    // Levien's parabola-based subdivision of a quadratic: pieces spaced so
    // that each strays about equally.
    void quadTo(QPointF control, QPointF to)
    {
        const QPointF from = m_last;
        const auto integral = [](double x) {
            constexpr double d = 0.67;
            return x / (1 - d + std::sqrt(std::sqrt(d * d * d * d + 0.25 * x * x)));
        };
        const auto inverseIntegral = [](double x) {
            constexpr double b = 0.39;
            return x * (1 - b + std::sqrt(b * b + 0.25 * x * x));
        };
        const QPointF d01 = control - from;
        const QPointF d12 = to - control;
        const QPointF dd = d01 - d12;
        const QPointF d02 = to - from;
        const double cross = d02.x() * dd.y() - d02.y() * dd.x();
        const double x0 = (d01.x() * dd.x() + d01.y() * dd.y()) / cross;
        const double x2 = (d12.x() * dd.x() + d12.y() * dd.y()) / cross;
        const double scale = std::abs(cross / (std::hypot(dd.x(), dd.y()) * (x2 - x0)));
        const double a0 = integral(x0);
        const double a2 = integral(x2);
        const double sqrtTolerance = std::sqrt(flatness);
        double value = 0;
        if (std::isfinite(scale)) {
            const double da = std::abs(a2 - a0);
            const double sqrtScale = std::sqrt(scale);
            if ((x0 < 0) == (x2 < 0))
                value = da * sqrtScale;
            else
                value = sqrtTolerance * da / integral(sqrtTolerance / sqrtScale);
        }
        const double wanted = std::ceil(0.5 * value / sqrtTolerance);
        const int pieces = std::isfinite(wanted) ? std::clamp(int(wanted), 1, maximumPieces) : 1;
        const double u0 = inverseIntegral(a0);
        const double u2 = inverseIntegral(a2);
        for (int i = 1; i < pieces; ++i) {
            const double u = inverseIntegral(a0 + (a2 - a0) * i / pieces);
            const double t = (u - u0) / (u2 - u0);
            const double s = 1 - t;
            lineTo(s * s * from + 2 * s * t * control + t * t * to);
        }
        lineTo(to);
    }
    void close()
    {
        if (m_last != m_start)
            lineTo(m_start);
    }

private:
    std::vector<Edge>& m_edges;
    QPointF m_start, m_last;
};

std::vector<Edge> deviceEdges(const QPainterPath& path, const QTransform& toDevice)
{
    std::vector<Edge> edges;
    EdgeList list(edges);
    QPointF current;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        const QPointF point = toDevice.map(QPointF(element));
        switch (element.type) {
        case QPainterPath::MoveToElement:
            list.moveTo(point);
            break;
        case QPainterPath::LineToElement:
            list.lineTo(point);
            break;
        case QPainterPath::CurveToElement: {
            if (i + 2 >= path.elementCount())
                break;
            const QPointF c2 = toDevice.map(QPointF(path.elementAt(i + 1)));
            const QPointF to = toDevice.map(QPointF(path.elementAt(i + 2)));
            i += 2;
            // Qt keeps a quadratic as the cubic of the same curve. The
            // movie's curves are all quadratics; other cubics (device
            // fonts') are cut evenly.
            const QPointF control = (3 * point - current) / 2;
            const QPointF fromEnd = (3 * c2 - to) / 2;
            if (std::abs(control.x() - fromEnd.x()) + std::abs(control.y() - fromEnd.y()) < 1.0 / subpixel)
                list.quadTo(control, to);
            else
                list.cubicTo(point, c2, to);
            current = to;
            continue;
        }
        case QPainterPath::CurveToDataElement:
            break;
        }
        current = point;
    }
    list.close();
    return edges;
}

// The first pixel (row or column) whose centre is at or past `position`.
int firstCentreFrom(double position)
{
    return int(std::ceil(position - 0.5));
}

} // namespace

QRegion aliasedCoverage(const QPainterPath& path, const QTransform& toDevice, const QRect& area)
{
    std::vector<Edge> edges = deviceEdges(path, toDevice);
    // Rows are walked top to bottom; an edge joins at the first row whose
    // centre it reaches and leaves before the first row its bottom reaches.
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
    const bool evenOdd = path.fillRule() == Qt::OddEvenFill;
    std::vector<QRect> rects;
    std::vector<const Edge*> active;
    struct Crossing {
        double x;
        int winding;
    };
    std::vector<Crossing> crossings;
    std::vector<std::pair<int, int>> spans, previousSpans;
    std::size_t bandStart = 0; // the rects of the rows spans were last merged into
    std::size_t next = 0;
    const double lastRowLimit = area.bottom() + 1;
    int row = area.top();
    if (!edges.empty())
        row = std::max(row, firstCentreFrom(edges.front().y0));
    for (; row < lastRowLimit; ++row) {
        const double centre = row + 0.5;
        while (next < edges.size() && edges[next].y0 <= centre)
            active.push_back(&edges[next++]);
        std::erase_if(active, [&](const Edge* edge) { return edge->y1 <= centre; });
        if (active.empty() && next == edges.size())
            break;
        crossings.clear();
        for (const Edge* edge : active) {
            const double x = edge->x0 + (centre - edge->y0) * (edge->x1 - edge->x0) / (edge->y1 - edge->y0);
            crossings.push_back({x, edge->winding});
        }
        std::sort(crossings.begin(), crossings.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
        spans.clear();
        int winding = 0;
        for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
            winding += crossings[i].winding;
            const bool inside = evenOdd ? (winding & 1) != 0 : winding != 0;
            if (!inside)
                continue;
            const int first = std::max(firstCentreFrom(crossings[i].x), area.left());
            const int end = std::min(firstCentreFrom(crossings[i + 1].x), area.right() + 1);
            if (first >= end)
                continue;
            if (!spans.empty() && spans.back().second >= first)
                spans.back().second = std::max(spans.back().second, end);
            else
                spans.emplace_back(first, end);
        }
        // Rows with the same spans as the row above grow its rects, so a
        // rectangle is one rect and not one per row.
        if (!spans.empty() && spans == previousSpans && rects.size() > bandStart &&
            rects.back().bottom() == row - 1) {
            for (std::size_t i = bandStart; i < rects.size(); ++i)
                rects[i].setBottom(row);
            continue;
        }
        bandStart = rects.size();
        for (const auto& [first, end] : spans)
            rects.emplace_back(first, row, end - first, 1);
        std::swap(spans, previousSpans);
    }
    QRegion region;
    region.setRects(rects.data(), int(rects.size()));
    return region;
}

void fillAliased(QPainter& painter, const QPainterPath& path, const QBrush& brush)
{
    const QTransform toDevice = painter.transform();
    const QRect device(0, 0, painter.device()->width(), painter.device()->height());
    const QRegion covered = aliasedCoverage(path, toDevice, device);
    if (covered.isEmpty())
        return;
    QBrush deviceBrush = brush;
    deviceBrush.setTransform(brush.transform() * toDevice);
    painter.save();
    painter.resetTransform();
    // Rect by rect: a clip of many rects costs Qt more than the fills.
    for (const QRect& rect : covered)
        painter.fillRect(rect, deviceBrush);
    painter.restore();
}

QPainterPath strokeOutline(const QPainterPath& path, const QTransform& toDevice, const QPen& pen)
{
    QPainterPathStroker stroker(pen);
    QPainterPath outline = pen.isCosmetic() ? stroker.createStroke(toDevice.map(path))
                                            : toDevice.map(stroker.createStroke(path));
    outline.setFillRule(Qt::WindingFill);
    return outline;
}

} // namespace vdn::render
