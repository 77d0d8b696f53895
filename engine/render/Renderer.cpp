#include "engine/render/Renderer.h"

#include "engine/core/Affine.h"
#include "engine/core/ButtonObject.h"
#include "engine/core/ContentSignature.h"
#include "engine/core/EditTextObject.h"
#include "engine/core/ShapeObject.h"
#include "engine/core/StaticTextObject.h"
#include "engine/core/TextBounds.h"
#include "engine/render/AliasedCoverage.h"
#include "engine/render/BitmapImage.h"
#include "engine/render/CoverageFill.h"
#include "engine/render/BitmapObjectDrawing.h"
#include "engine/render/VideoDrawing.h"
#include "engine/render/FillStyles.h"
#include "engine/render/FocusRectangle.h"
#include "engine/render/Filters.h"

#include <cmath>

namespace vdn::render {

namespace {

// Filters cost their pixels times their passes (filterWork), and a movie
// can ask for 255 filters of 15 passes on a picture of 16.7 M pixels, or
// hundreds of filtered objects: tens of seconds for one frame. Flash Player
// sets no cost limit beyond its bitmap limits; this player bounds the work
// as it bounds bitmaps, drawing past the bounds the object unfiltered, as
// past the bitmap limits. One object's filters may cost 2^26 steps
// (MaximumFilterWorkPerObject; a full-HD stage's blur at high quality is
// half of that), one picture's 2^27 in all, so no frame's filters take more
// than about 0.6 s.
constexpr double maximumFilterWorkPerPicture = double(1 << 27);

// Morph ratios a movie shows are few (one per frame of a tween); the cache
// is dropped when a movie keeps finding new ones, so memory stays bounded.
constexpr std::size_t maximumMorphGeometries = 512;
// Colour-transformed copies of bitmaps: a fading bitmap makes one per frame.
constexpr std::size_t maximumTintedBitmaps = 64;

// Flash Player keeps a matrix's translation in whole twips, as the format
// does (MATRIX holds it so), and so also the translation an object gets
// from its parents' matrices put together, rounded to the nearest, halves
// away from zero: a square 500 pixels down a clip scaled by 0.55545 starts
// at 5555 twips, not 5554.5, and its lower edge passes the centre of the
// pixel row it would have stopped short of.
QTransform inWholeTwips(const QTransform& transform)
{
    constexpr double perPixel = swf::Twips::perPixel;
    const auto whole = [](double pixels) {
        return std::abs(pixels) < double(1 << 24) ? std::round(pixels * perPixel) / perPixel : pixels;
    };
    return QTransform(transform.m11(), transform.m12(), transform.m13(), transform.m21(), transform.m22(),
                      transform.m23(), whole(transform.dx()), whole(transform.dy()), transform.m33());
}

Qt::PenCapStyle capOf(swf::CapStyle cap)
{
    switch (cap) {
    case swf::CapStyle::None:
        return Qt::FlatCap;
    case swf::CapStyle::Square:
        return Qt::SquareCap;
    case swf::CapStyle::Round:
        break;
    }
    return Qt::RoundCap;
}

Qt::PenJoinStyle joinOf(swf::JoinStyle join)
{
    switch (join) {
    case swf::JoinStyle::Bevel:
        return Qt::BevelJoin;
    case swf::JoinStyle::Miter:
        return Qt::MiterJoin;
    case swf::JoinStyle::Round:
        break;
    }
    return Qt::RoundJoin;
}

std::optional<QPainter::CompositionMode> compositionOf(swf::BlendMode mode)
{
    switch (mode) {
    case swf::BlendMode::Normal:
    case swf::BlendMode::Layer:
        return QPainter::CompositionMode_SourceOver;
    case swf::BlendMode::Multiply:
        return QPainter::CompositionMode_Multiply;
    case swf::BlendMode::Screen:
        return QPainter::CompositionMode_Screen;
    case swf::BlendMode::Lighten:
        return QPainter::CompositionMode_Lighten;
    case swf::BlendMode::Darken:
        return QPainter::CompositionMode_Darken;
    case swf::BlendMode::Difference:
        return QPainter::CompositionMode_Difference;
    case swf::BlendMode::Add:
        return QPainter::CompositionMode_Plus;
    case swf::BlendMode::Alpha:
        return QPainter::CompositionMode_DestinationIn;
    case swf::BlendMode::Erase:
        return QPainter::CompositionMode_DestinationOut;
    case swf::BlendMode::Overlay:
        return QPainter::CompositionMode_Overlay;
    case swf::BlendMode::HardLight:
        return QPainter::CompositionMode_HardLight;
    case swf::BlendMode::Subtract:
    case swf::BlendMode::Invert:
        break;
    }
    return std::nullopt; // no QPainter mode: done by hand
}

// Subtract and Invert, which QPainter lacks, on premultiplied pixels.
void blendByHand(QImage& target, const QImage& layer, QPoint origin, swf::BlendMode mode)
{
    const QRect area = QRect(origin, layer.size()) & target.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(target.scanLine(y));
        const auto* in = reinterpret_cast<const QRgb*>(layer.constScanLine(y - origin.y())) - origin.x();
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb source = in[x];
            const int alpha = qAlpha(source);
            if (alpha == 0)
                continue;
            const QRgb dest = out[x];
            const auto channel = [&](int d, int s) {
                // Subtract takes the layer's colour, already weighted by its
                // coverage, from what is there; Invert turns what is there
                // inside out where the layer covers it.
                if (mode == swf::BlendMode::Subtract)
                    return std::max(d - s, 0);
                return ((qAlpha(dest) - d) * alpha + d * (255 - alpha)) / 255;
            };
            out[x] = qRgba(channel(qRed(dest), qRed(source)), channel(qGreen(dest), qGreen(source)),
                           channel(qBlue(dest), qBlue(source)), qAlpha(dest));
        }
    }
}

// A clipped bitmap fill's edge pixels reach on without end. Qt's texture
// brush tiles, so the fill gets a copy of its bitmap bordered by its edge
// pixels as far as the outline it fills reaches past the bitmap, and at
// least a narrow border, which the smoothed edge blends with rather than
// with the far side. A border past a picture of maximumBorderedPixels is
// kept to the narrow one.
constexpr int edgeBorder = 2;
constexpr qint64 maximumBorderedPixels = qint64(1) << 24;

// `area` is the outline's bounds in the bitmap's pixels.
QMargins edgeReach(QSize bitmap, const QRectF& area)
{
    const auto reach = [](double past) {
        return std::isfinite(past) ? int(std::clamp(std::ceil(past), double(edgeBorder), 8191.0)) : edgeBorder;
    };
    const QMargins margins(reach(-area.left()), reach(-area.top()), reach(area.right() - bitmap.width()),
                           reach(area.bottom() - bitmap.height()));
    const QSize bordered = bitmap.grownBy(margins);
    if (qint64(bordered.width()) * bordered.height() > maximumBorderedPixels)
        return {edgeBorder, edgeBorder, edgeBorder, edgeBorder};
    return margins;
}

QImage withEdgeBorder(const QImage& image, const QMargins& border)
{
    QImage bordered(image.size().grownBy(border), image.format());
    for (int y = 0; y < bordered.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(
            image.constScanLine(std::clamp(y - border.top(), 0, image.height() - 1)));
        auto* out = reinterpret_cast<QRgb*>(bordered.scanLine(y));
        for (int x = 0; x < bordered.width(); ++x)
            out[x] = in[std::clamp(x - border.left(), 0, image.width() - 1)];
    }
    return bordered;
}

void drawLayer(QPainter& painter, const QImage& layer, QPoint origin, QPainter::CompositionMode mode)
{
    painter.save();
    painter.resetTransform();
    painter.setCompositionMode(mode);
    painter.drawImage(origin, layer);
    painter.restore();
}

QRectF twipsRect(const swf::Rect& rect)
{
    return QRectF(QPointF(rect.xMin.value, rect.yMin.value), QPointF(rect.xMax.value, rect.yMax.value)).normalized();
}

// A clip's scrollRect in its twips; nothing a script wrote there that is
// not a number, or is negative, shows anything.
std::optional<QRectF> scrollRectOf(const core::MovieClip& clip)
{
    const std::optional<core::ScrollRect>& rect = clip.placement().scrollRect;
    if (!rect)
        return std::nullopt;
    const auto twips = [](double pixels) {
        return std::isfinite(pixels) ? std::clamp(pixels, -1e7, 1e7) * swf::Twips::perPixel : 0.0;
    };
    return QRectF(twips(rect->x), twips(rect->y), std::max(twips(rect->width), 0.0), std::max(twips(rect->height), 0.0));
}

// Twips of an object's parent to twips of the main timeline: the parents'
// matrices and the scrollRects that move their content. The main timeline's
// own placement is not applied (the stage transform stands in for it).
QTransform parentToRoot(const core::DisplayObject& object)
{
    QTransform transform;
    for (const core::MovieClip* parent = object.parent(); parent; parent = parent->parent()) {
        if (const std::optional<QRectF> scroll = scrollRectOf(*parent))
            transform *= QTransform::fromTranslate(-scroll->x(), -scroll->y());
        if (parent->parent())
            transform *= toQTransform(parent->placement().matrix);
    }
    return transform;
}

// Where an object can draw, in the device pixels of `transform` (its own
// twips to device). Layers are cut to it: what lies outside is empty.
QRectF deviceBounds(const core::DisplayObject& object, const QTransform& transform)
{
    switch (object.kind()) {
    case core::DisplayObject::Kind::Shape:
        return transform.mapRect(twipsRect(static_cast<const core::ShapeObject&>(object).shape().bounds));
    case core::DisplayObject::Kind::MorphShape: {
        const swf::MorphShape& morph = static_cast<const core::MorphShapeObject&>(object).morph();
        return transform.mapRect(twipsRect(morph.startBounds).united(twipsRect(morph.endBounds)));
    }
    case core::DisplayObject::Kind::Button: {
        QRectF bounds;
        for (const auto& [depth, child] : static_cast<const core::ButtonObject&>(object).displayList())
            bounds |= deviceBounds(*child, toQTransform(child->placement().matrix) * transform);
        return bounds;
    }
    case core::DisplayObject::Kind::StaticText:
    case core::DisplayObject::Kind::EditText: {
        const auto box = core::textBounds(object);
        return transform.mapRect(QRectF(QPointF((*box)[0], (*box)[2]), QPointF((*box)[1], (*box)[3])));
    }
    case core::DisplayObject::Kind::Bitmap:
        return bitmapObjectBounds(static_cast<const core::BitmapObject&>(object), transform);
    case core::DisplayObject::Kind::Video:
        return videoObjectBounds(static_cast<const core::VideoObject&>(object), transform);
    case core::DisplayObject::Kind::MovieClip:
        break;
    }
    if (const std::optional<QRectF> scroll = scrollRectOf(static_cast<const core::MovieClip&>(object)))
        return transform.mapRect(QRectF(QPointF(), scroll->size()));
    QRectF bounds;
    if (const core::Drawing* drawing = static_cast<const core::MovieClip&>(object).drawing();
        drawing && !drawing->empty())
        bounds = transform.mapRect(twipsRect(drawing->shape().bounds));
    for (const auto& [depth, child] : static_cast<const core::MovieClip&>(object).displayList())
        bounds |= deviceBounds(*child, toQTransform(child->placement().matrix) * transform);
    return bounds;
}

// The 9-slice grid a clip is drawn with, if any: a grid scales a clip placed
// in another (the main timeline's zoom is the stage's); this player leaves it
// off a clip with a scrollRect, whose cut is in the pixels the grid moves.
std::optional<ScalingGrid> scalingGridOf(const core::MovieClip& clip)
{
    const std::optional<core::ScrollRect>& grid = clip.placement().scale9Grid;
    if (!grid || !clip.parent() || clip.placement().scrollRect)
        return std::nullopt;
    const auto twips = [](double pixels) {
        return std::isfinite(pixels) ? std::clamp(pixels, -1e7, 1e7) * swf::Twips::perPixel : 0.0;
    };
    const QRectF gridTwips(twips(grid->x), twips(grid->y), twips(grid->width), twips(grid->height));
    const QTransform own = toQTransform(clip.placement().matrix);
    // The regions are cut across the bounds of all the clip holds.
    QRectF bounds;
    if (const core::Drawing* drawing = clip.drawing(); drawing && !drawing->empty())
        bounds = twipsRect(drawing->shape().bounds);
    for (const auto& [depth, child] : clip.displayList())
        bounds |= deviceBounds(*child, toQTransform(child->placement().matrix));
    return ScalingGrid::of(bounds, gridTwips, own);
}

} // namespace

Renderer::Renderer(std::shared_ptr<const swf::MovieDefinition> movie) : m_movie(std::move(movie)) {}

Renderer::~Renderer() = default;

void Renderer::render(QImage& target, const core::MovieClip& root, const QTransform& stageToDevice, QColor background,
                      Quality quality)
{
    const core::MovieClip* const levels[] = {&root};
    renderLevels(target, levels, stageToDevice, background, quality);
}

void Renderer::render(QImage& target, const core::MovieContext& stage, const QTransform& stageToDevice,
                      QColor background, Quality quality)
{
    std::vector<const core::MovieClip*> levels;
    for (const auto& [number, level] : stage.levels())
        levels.push_back(level.get());
    renderLevels(target, levels, stageToDevice, background, quality);
}

void Renderer::renderLevels(QImage& target, std::span<const core::MovieClip* const> levels,
                            const QTransform& stageToDevice, QColor background, Quality quality)
{
    m_quality = quality;
    m_stageScale = std::sqrt(std::abs(stageToDevice.determinant()));
    m_filterWorkLeft = maximumFilterWorkPerPicture;
    QPainter painter(&target);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(target.rect(), background);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    beginPainter(painter);
    // The stage's rectangle may start anywhere; its corner is the picture's.
    const swf::Rect& stage = m_movie->header.frameSize;
    const QTransform twipsToStage = QTransform::fromTranslate(-stage.xMin.value, -stage.yMin.value) *
                                    QTransform::fromScale(1.0 / swf::Twips::perPixel, 1.0 / swf::Twips::perPixel);
    const QTransform rootTransform = twipsToStage * stageToDevice;
    m_keptPictures.beginFrame();
    for (const core::MovieClip* level : levels)
        drawContent(painter, *level, DrawState{rootTransform, {}, false, false, &level->movie(), rootTransform, nullptr, nullptr, {}});
    m_keptPictures.endFrame();
    if (!levels.empty())
        drawFocusRectangle(painter, levels.front()->context(), stageToDevice);
}

void Renderer::beginPainter(QPainter& painter) const
{
    painter.setRenderHint(QPainter::Antialiasing, m_quality != Quality::Low);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, m_quality == Quality::High);
}

QRect Renderer::layerArea(const QPainter& painter, const QRectF& bounds, const QMargins& reach)
{
    // A pixel more on each side for the antialiased edges. What lies up to
    // `reach` outside the device still counts: a filter may bring it in.
    const QRect device(0, 0, painter.device()->width(), painter.device()->height());
    return bounds.toAlignedRect().adjusted(-1, -1, 1, 1) & device.marginsAdded(reach);
}

Renderer::Layer Renderer::newLayer(const QPainter& painter, const QRectF& bounds, const QMargins& reach) const
{
    const QRect area = layerArea(painter, bounds, reach);
    Layer layer{QImage(area.size().expandedTo({1, 1}), QImage::Format_ARGB32_Premultiplied), area.topLeft()};
    layer.image.fill(Qt::transparent);
    return layer;
}

Renderer::DrawState Renderer::DrawState::inLayerAt(QPoint origin) const
{
    DrawState state = *this;
    const QTransform shift = QTransform::fromTranslate(-origin.x(), -origin.y());
    state.transform *= shift;
    state.rootTransform *= shift;
    state.gridToDevice *= shift;
    return state;
}

void Renderer::drawRange(QPainter& painter, ListIterator begin, ListIterator end, const DrawState& parent)
{
    for (auto it = begin; it != end;) {
        const core::DisplayObject& object = *it->second;
        const std::uint16_t clipDepth = object.placement().clipDepth;
        if (clipDepth == 0) {
            drawObject(painter, object, parent);
            ++it;
            continue;
        }
        // A mask covers the objects above it up to its clip depth; itself
        // it is not drawn.
        auto last = std::next(it);
        while (last != end && last->first <= clipDepth)
            ++last;
        const auto first = std::next(it);
        if (parent.asMask)
            drawRange(painter, first, last, parent);
        else if (first != last)
            drawMasked(painter, object, parent.transform,
                       [&](QPainter& inside, const DrawState& state) { drawRange(inside, first, last, state); },
                       parent);
        it = last;
    }
}

void Renderer::drawMasked(QPainter& painter, const core::DisplayObject& mask, const QTransform& maskParent,
                          const std::function<void(QPainter&, const DrawState&)>& drawInside, const DrawState& parent)
{
    if (!mask.placement().visible)
        return; // an invisible mask shows nothing of what it masks
    const QTransform maskTransform = toQTransform(mask.placement().matrix) * maskParent;
    if (mask.kind() == core::DisplayObject::Kind::Shape || mask.kind() == core::DisplayObject::Kind::MorphShape) {
        // A mask covers what its fills cover, whatever their styles; its lines
        // cover nothing (a stroked ellipse masks exactly as the ellipse's
        // fill), in every kind of mask. A shape mask clips with its fills'
        // outline: no layers to fill and blend.
        const ShapeGeometry& geometry = mask.kind() == core::DisplayObject::Kind::Shape
            ? shapeGeometry(static_cast<const core::ShapeObject&>(mask).shape())
            : morphGeometry(static_cast<const core::MorphShapeObject&>(mask).morph(), mask.placement().ratio);
        painter.save();
        if (m_quality == Quality::Low) {
            painter.resetTransform();
            const QRect device(0, 0, painter.device()->width(), painter.device()->height());
            painter.setClipRegion(aliasedCoverage(geometry.coverage, maskTransform, device), Qt::IntersectClip);
        } else {
            painter.setTransform(maskTransform);
            painter.setClipPath(geometry.coverage, Qt::IntersectClip);
        }
        drawInside(painter, parent);
        painter.restore();
        return;
    }
    Layer content = newLayer(painter, deviceBounds(mask, maskTransform));
    if (content.image.isNull())
        return;
    const DrawState inLayer = parent.inLayerAt(content.origin);
    {
        QPainter contentPainter(&content.image);
        beginPainter(contentPainter);
        drawInside(contentPainter, inLayer);
        QImage coverage(content.image.size(), QImage::Format_ARGB32_Premultiplied);
        coverage.fill(Qt::transparent);
        {
            QPainter maskPainter(&coverage);
            beginPainter(maskPainter);
            DrawState maskState = inLayer;
            maskState.transform = maskParent * QTransform::fromTranslate(-content.origin.x(), -content.origin.y());
            maskState.asMask = true;
            // A mask covers wherever it draws, opaque whatever its alpha,
            // its colours' or its bitmaps'.
            maskState.color = ColorMatrix{{1, 1, 1, 0}, {0, 0, 0, 255}};
            drawObject(maskPainter, mask, maskState);
        }
        drawLayer(contentPainter, coverage, {}, QPainter::CompositionMode_DestinationIn);
    }
    drawLayer(painter, content.image, content.origin, QPainter::CompositionMode_SourceOver);
}

void Renderer::drawObject(QPainter& painter, const core::DisplayObject& object, const DrawState& parent)
{
    // A script's mask (setMask) is drawn only as the mask of what it masks,
    // from where it sits on the stage, whatever list that object is in.
    if (!parent.asMask) {
        if (object.masked())
            return;
        if (const core::DisplayObject* mask = object.mask()) {
            drawMasked(painter, *mask, parentToRoot(*mask) * parent.rootTransform,
                       [&](QPainter& inside, const DrawState& state) { drawUnmasked(inside, object, state); },
                       parent);
            return;
        }
    }
    drawUnmasked(painter, object, parent);
}

void Renderer::drawUnmasked(QPainter& painter, const core::DisplayObject& object, const DrawState& parent)
{
    const core::Placement& placement = object.placement();
    if (!placement.visible || !core::affineOf(placement.matrix).isFinite())
        return;
    DrawState state{inWholeTwips(toQTransform(placement.matrix) * parent.transform),
                    parent.color.after(ColorMatrix::of(placement.colorTransform)), parent.asMask,
                    parent.inBlendLayer, parent.movie, parent.rootTransform, nullptr, nullptr, {}};
    // A clip's timeline and a button's states name the characters of the
    // movie that defines them (a loaded movie's, a library's).
    if (object.kind() == core::DisplayObject::Kind::MovieClip)
        state.movie = &static_cast<const core::MovieClip&>(object).movie();
    else if (object.kind() == core::DisplayObject::Kind::Button)
        state.movie = &static_cast<const core::ButtonObject&>(object).movie();
    // The grid acts on the shapes the clip itself holds, not on its clips.
    const bool isShape = object.kind() == core::DisplayObject::Kind::Shape ||
                         object.kind() == core::DisplayObject::Kind::MorphShape;
    if (isShape && parent.scalingGrid) {
        state.scalingGrid = parent.scalingGrid;
        state.gridToDevice = parent.gridToDevice;
    }
    // A cached or filtered object is drawn into a picture of its own whose
    // corner is the corner of its bounds on the device, fractions and all;
    // the picture then goes to the nearest whole pixel (halves go right and
    // down). So the content moves by the corner's rounding, not the origin's.
    const bool cached = !placement.filters.empty() || placement.cacheAsBitmap;
    if (cached) {
        const QPointF corner = deviceBounds(object, state.transform).topLeft();
        const QPointF shift(std::floor(corner.x() + 0.5) - corner.x(), std::floor(corner.y() + 0.5) - corner.y());
        if (std::isfinite(shift.x()) && std::isfinite(shift.y()))
            state.transform *= QTransform::fromTranslate(shift.x(), shift.y());
    }
    if (placement.opaqueBackground && !state.asMask)
        fillOpaqueBackground(painter, object, state, *placement.opaqueBackground);
    if ((placement.blendMode == swf::BlendMode::Normal && !cached) || state.asMask) {
        drawContent(painter, object, state);
        return;
    }
    const bool cutsOut = placement.blendMode == swf::BlendMode::Alpha || placement.blendMode == swf::BlendMode::Erase;
    if (cutsOut && !parent.inBlendLayer)
        return; // with no layer below to cut, Flash Player draws nothing of it
    // Filters and blend modes apply to the object as a whole, drawn apart
    // first. Filters work in stage pixels: the stage's zoom scales them, the
    // object's own scale does not.
    QMargins growth;
    for (const core::Filter& filter : placement.filters)
        growth += filterGrowth(filter, m_stageScale);
    const QRectF bounds = deviceBounds(object, state.transform);
    // Past the bitmap limits, Flash Player draws the object unfiltered; the
    // check comes before any picture is made, so filters cannot make one of
    // any size a movie asks for.
    const QRect area = layerArea(painter, bounds, growth);
    const QSize layerSize = area.marginsAdded(growth).size();
    const bool withinLimits = withinFilterLimits(layerSize);
    // A cached or filtered picture is kept, and drawn again while its key
    // holds. One inside a 9-slice grid, whose moved points the key does not
    // follow, is not kept, nor one drawn past the filters' bounds.
    std::optional<PictureKey> key;
    if (cached && withinLimits && !state.scalingGrid) {
        if (const std::optional<std::uint64_t> content = core::contentSignature(object)) {
            key = PictureKey{*content, state.transform * QTransform::fromTranslate(-area.left(), -area.top()),
                             area.size(), state.color, placement, m_quality, m_stageScale, parent.inBlendLayer};
            key->placement.matrix = {};
            if (const KeptPictures::Picture* kept = m_keptPictures.find(object, *key)) {
                composeLayer(painter, kept->image, area.topLeft() + kept->offset, placement.blendMode);
                return;
            }
        }
    }
    const bool filtered = withinLimits && affordFilters(placement.filters, layerSize);
    if (!filtered) {
        if (placement.blendMode == swf::BlendMode::Normal) {
            drawContent(painter, object, state);
            return;
        }
        growth = {};
        key.reset();
    }
    Layer layer = newLayer(painter, bounds, growth);
    DrawState inLayer = state.inLayerAt(layer.origin);
    inLayer.inBlendLayer = placement.blendMode != swf::BlendMode::Normal;
    {
        QPainter layerPainter(&layer.image);
        beginPainter(layerPainter);
        drawContent(layerPainter, object, inLayer);
    }
    const QPoint drawnAt = layer.origin;
    if (filtered) {
        for (const core::Filter& filter : placement.filters) {
            const QMargins grown = filterGrowth(filter, m_stageScale);
            layer.image = applyFilter(layer.image, filter, m_stageScale);
            layer.origin -= QPoint(grown.left(), grown.top());
        }
    }
    if (key)
        m_keptPictures.keep(object, std::move(*key), {layer.image, layer.origin - drawnAt});
    composeLayer(painter, layer.image, layer.origin, placement.blendMode);
}

void Renderer::composeLayer(QPainter& painter, const QImage& layer, QPoint origin, swf::BlendMode mode)
{
    if (const auto composition = compositionOf(mode)) {
        drawLayer(painter, layer, origin, *composition);
    } else if (auto* target = dynamic_cast<QImage*>(painter.device())) {
        blendByHand(*target, layer, origin, mode);
    }
}

bool Renderer::affordFilters(const std::vector<core::Filter>& filters, QSize layer)
{
    double work = 0;
    for (const core::Filter& filter : filters) {
        work += filterWork(filter, layer, m_stageScale);
        layer = layer.grownBy(filterGrowth(filter, m_stageScale));
    }
    if (work > MaximumFilterWorkPerObject || work > m_filterWorkLeft)
        return false;
    m_filterWorkLeft -= work;
    return true;
}

void Renderer::fillOpaqueBackground(QPainter& painter, const core::DisplayObject& object, const DrawState& state,
                                    const swf::Rgba& color)
{
    // The colour fills the object's bounds, opaque whatever its alpha, in
    // whole pixels: each side goes to the nearest pixel boundary, halves up
    // and left, so bounds from 272.5 to 487.5 fill the pixels 272 to 486.
    const QRectF bounds = deviceBounds(object, state.transform);
    if (bounds.isEmpty())
        return;
    const auto boundary = [](double side) { return int(std::ceil(std::clamp(side, -1e9, 1e9) - 0.5)); };
    const QRect pixels(QPoint(boundary(bounds.left()), boundary(bounds.top())),
                       QPoint(boundary(bounds.right()) - 1, boundary(bounds.bottom()) - 1));
    painter.save();
    painter.resetTransform();
    painter.fillRect(pixels, state.color.apply(swf::Rgba{color.red, color.green, color.blue, 255}));
    painter.restore();
}

void Renderer::drawContent(QPainter& painter, const core::DisplayObject& object, const DrawState& state)
{
    switch (object.kind()) {
    case core::DisplayObject::Kind::Shape: {
        const swf::Shape& shape = static_cast<const core::ShapeObject&>(object).shape();
        if (state.scalingGrid)
            drawInGrid(painter, shapeGeometry(shape),
                       shape.usesFillWindingRule ? FillRule::NonZero : FillRule::EvenOdd,
                       toQTransform(object.placement().matrix), state);
        else
            drawGeometry(painter, shapeGeometry(shape), state);
        break;
    }
    case core::DisplayObject::Kind::MorphShape: {
        const ShapeGeometry& geometry =
            morphGeometry(static_cast<const core::MorphShapeObject&>(object).morph(), object.placement().ratio);
        if (state.scalingGrid)
            drawInGrid(painter, geometry, FillRule::EvenOdd, toQTransform(object.placement().matrix), state);
        else
            drawGeometry(painter, geometry, state);
        break;
    }
    case core::DisplayObject::Kind::MovieClip: {
        const auto& clip = static_cast<const core::MovieClip&>(object);
        DrawState inside = state;
        const std::optional<QRectF> scroll = scrollRectOf(clip);
        if (scroll) {
            painter.save();
            painter.setTransform(state.transform);
            painter.setClipRect(QRectF(QPointF(), scroll->size()), Qt::IntersectClip);
            inside.transform = QTransform::fromTranslate(-scroll->x(), -scroll->y()) * state.transform;
        }
        const std::optional<ScalingGrid> grid = scalingGridOf(clip);
        if (grid) {
            // The clip's matrix is whole and unskewed here, so it inverts.
            const QTransform own = toQTransform(clip.placement().matrix);
            inside.scalingGrid = &*grid;
            inside.gridToDevice = grid->unscaled() * own.inverted() * inside.transform;
        }
        // A script's drawing changes from frame to frame, so it is not cached.
        if (const core::Drawing* drawing = clip.drawing(); drawing && !drawing->empty()) {
            DrawState drawn = inside;
            drawn.drawing = drawing;
            const ShapeOutline outline = shapeOutline(drawing->closedShape());
            if (grid)
                drawInGrid(painter, buildShapeGeometry(outline, FillRule::EvenOdd), FillRule::EvenOdd, {}, drawn);
            else
                drawGeometry(painter, buildShapeGeometry(outline, FillRule::EvenOdd), drawn);
        }
        const auto& list = clip.displayList();
        drawRange(painter, list.begin(), list.end(), inside);
        if (scroll)
            painter.restore();
        break;
    }
    case core::DisplayObject::Kind::Button: {
        const auto& list = static_cast<const core::ButtonObject&>(object).displayList();
        drawRange(painter, list.begin(), list.end(), state);
        break;
    }
    case core::DisplayObject::Kind::StaticText:
        m_textDrawing.drawStaticText(painter, static_cast<const core::StaticTextObject&>(object), state.transform,
                                     state.color, m_quality);
        break;
    case core::DisplayObject::Kind::EditText:
        m_textDrawing.drawEditText(painter, static_cast<const core::EditTextObject&>(object), state.transform,
                                   state.color, m_quality);
        break;
    case core::DisplayObject::Kind::Bitmap: {
        const auto& shown = static_cast<const core::BitmapObject&>(object);
        drawBitmapObject(painter, shown, state.transform, state.color,
                         shown.character() ? bitmap(*state.movie, shown.character()->id, state.color) : QImage(),
                         m_quality == Quality::High);
        break;
    }
    case core::DisplayObject::Kind::Video:
        drawVideoObject(painter, static_cast<const core::VideoObject&>(object), state.transform, state.color,
                        m_quality == Quality::High);
        break;
    }
}

void Renderer::drawGeometry(QPainter& painter, const ShapeGeometry& geometry, const DrawState& state)
{
    painter.setTransform(state.transform);
    for (const ShapeLayer& layer : geometry.layers) {
        const swf::ShapeStyles& styles = geometry.outline[layer.group].styles;
        if (layer.kind == ShapeLayer::Kind::Fill)
            fillLayer(painter, layer.path, styles.fills[layer.styleIndex], state);
        else
            strokeLayer(painter, layer.path, styles.lines[layer.styleIndex], state);
    }
}

void Renderer::drawInGrid(QPainter& painter, const ShapeGeometry& geometry, FillRule rule, const QTransform& toClip,
                          const DrawState& state)
{
    DrawState moved = state;
    moved.transform = state.gridToDevice;
    drawGeometry(painter, buildShapeGeometry(state.scalingGrid->map(geometry.outline, toClip), rule), moved);
}

void Renderer::fillLayer(QPainter& painter, const QPainterPath& path, const swf::FillStyle& fill,
                         const DrawState& state)
{
    if (state.asMask)
        fillCovered(painter, path, Qt::black, m_quality);
    else if (const auto* bitmapFill = std::get_if<swf::BitmapFill>(&fill))
        fillWithBitmap(painter, path, *bitmapFill, state);
    else
        fillCovered(painter, path, solidOrGradientBrush(fill, state.color), m_quality);
}

void Renderer::fillWithBitmap(QPainter& painter, const QPainterPath& path, const swf::BitmapFill& fill,
                              const DrawState& state)
{
    const QImage image = bitmapOfFill(fill, state);
    if (image.isNull())
        return;
    QBrush brush;
    if (fill.repeating) {
        brush = QBrush(image);
        brush.setTransform(toQTransform(fill.matrix));
    } else {
        bool invertible = false;
        const QTransform toBitmap = toQTransform(fill.matrix).inverted(&invertible);
        const QMargins border = invertible ? edgeReach(image.size(), toBitmap.mapRect(path.boundingRect()))
                                           : QMargins(edgeBorder, edgeBorder, edgeBorder, edgeBorder);
        brush = QBrush(withEdgeBorder(image, border));
        brush.setTransform(QTransform::fromTranslate(-border.left(), -border.top()) * toQTransform(fill.matrix));
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, fill.smoothed && m_quality == Quality::High);
    fillCovered(painter, path, brush, m_quality);
    painter.restore();
}

void Renderer::strokeLayer(QPainter& painter, const QPainterPath& path, const swf::LineStyle& line,
                           const DrawState& state)
{
    if (state.asMask)
        return; // a mask's lines cover nothing (drawMasked)
    QBrush brush;
    if (const auto* bitmapFill = std::get_if<swf::BitmapFill>(&line.fill)) {
        brush = QBrush(bitmapOfFill(*bitmapFill, state));
        brush.setTransform(toQTransform(bitmapFill->matrix));
    } else {
        brush = solidOrGradientBrush(line.fill, state.color);
    }
    QPen pen(brush, line.width.value);
    const QTransform& t = state.transform;
    double deviceWidth = line.width.value * std::sqrt(std::abs(t.determinant()));
    // LINESTYLE2 strokes may keep their width when the object is scaled:
    // in neither direction (only the stage's zoom applies), or only in one.
    if (line.noHorizontalScale && line.noVerticalScale)
        deviceWidth = line.width.value / double(swf::Twips::perPixel) * m_stageScale;
    else if (line.noHorizontalScale)
        deviceWidth = line.width.value * std::hypot(t.m21(), t.m22());
    else if (line.noVerticalScale)
        deviceWidth = line.width.value * std::hypot(t.m11(), t.m12());
    // Flash Player draws no line thinner than a pixel: hairlines (width 0)
    // and lines scaled below a pixel come out one pixel wide.
    if (deviceWidth < 1.0 || line.noHorizontalScale || line.noVerticalScale) {
        pen.setCosmetic(true);
        pen.setWidthF(std::max(deviceWidth, 1.0));
    }
    pen.setCapStyle(capOf(line.startCap));
    pen.setJoinStyle(joinOf(line.join));
    if (line.miterLimitFactor)
        pen.setMiterLimit(*line.miterLimitFactor);
    // A line is its outline filled, covered as fills are.
    const QPainterPath outline = strokeOutline(path, state.transform, pen);
    brush.setTransform(brush.transform() * state.transform);
    painter.save();
    painter.resetTransform();
    fillCovered(painter, outline, brush, m_quality);
    painter.restore();
}

const ShapeGeometry& Renderer::shapeGeometry(const swf::Shape& shape)
{
    auto found = m_shapes.find(&shape);
    if (found == m_shapes.end()) {
        const FillRule rule = shape.usesFillWindingRule ? FillRule::NonZero : FillRule::EvenOdd;
        found = m_shapes.emplace(&shape, buildShapeGeometry(shapeOutline(shape), rule)).first;
    }
    return found->second;
}

const ShapeGeometry& Renderer::morphGeometry(const swf::MorphShape& morph, std::uint16_t ratio)
{
    const auto key = std::make_pair(&morph, ratio);
    auto found = m_morphs.find(key);
    if (found == m_morphs.end()) {
        if (m_morphs.size() >= maximumMorphGeometries)
            m_morphs.clear();
        found = m_morphs.emplace(key, buildShapeGeometry(morphOutline(morph, ratio), FillRule::EvenOdd)).first;
    }
    return found->second;
}

QImage Renderer::bitmapOfFill(const swf::BitmapFill& fill, const DrawState& state)
{
    if (!state.drawing)
        return bitmap(*state.movie, fill.bitmapId, state.color);
    const std::shared_ptr<const core::BitmapBuffer> pixels = state.drawing->bitmap(fill.bitmapId);
    if (!pixels)
        return {};
    const QImage image = imageOfPixels(*pixels);
    return state.color.isIdentity() ? image : state.color.apply(image);
}

QImage Renderer::bitmap(const swf::MovieDefinition& movie, std::uint16_t id, const ColorMatrix& color)
{
    auto decoded = m_bitmaps.find({movie.serial, id});
    if (decoded == m_bitmaps.end()) {
        QImage image;
        if (const swf::Character* character = movie.character(id)) {
            if (const auto* bitmapCharacter = std::get_if<swf::Bitmap>(character))
                image = decodeBitmap(*bitmapCharacter);
        }
        decoded = m_bitmaps.emplace(std::make_pair(movie.serial, id), std::move(image)).first;
    }
    if (color.isIdentity() || decoded->second.isNull())
        return decoded->second;
    std::array<double, 8> terms{};
    std::copy(color.multiply.begin(), color.multiply.end(), terms.begin());
    std::copy(color.add.begin(), color.add.end(), terms.begin() + 4);
    const auto key = std::make_tuple(movie.serial, id, terms);
    auto tinted = m_tintedBitmaps.find(key);
    if (tinted == m_tintedBitmaps.end()) {
        if (m_tintedBitmaps.size() >= maximumTintedBitmaps)
            m_tintedBitmaps.clear();
        tinted = m_tintedBitmaps.emplace(key, color.apply(decoded->second)).first;
    }
    return tinted->second;
}

} // namespace vdn::render
