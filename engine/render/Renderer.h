#pragma once

#include "engine/core/MovieClip.h"
#include "engine/core/MovieContext.h"
#include "engine/render/ColorMatrix.h"
#include "engine/render/KeptPictures.h"
#include "engine/render/Quality.h"
#include "engine/render/ScalingGrid.h"
#include "engine/render/ShapeGeometry.h"
#include "engine/render/TextDrawing.h"
#include "engine/swf/Movie.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QTransform>

#include <functional>
#include <map>
#include <tuple>
#include <memory>
#include <span>
#include <unordered_map>

namespace vdn::render {

// Draws a running movie into an image. It keeps, for the movie it was made
// for, the paths of each shape (and of each morph ratio in use) and the
// decoded bitmaps, so a frame that shows the same shapes again costs only
// the painting. One renderer per loaded movie: the caches are keyed by its
// definitions.
class Renderer {
public:
    explicit Renderer(std::shared_ptr<const swf::MovieDefinition> movie);
    ~Renderer();

    // Fills `target` with `background`, then draws the main timeline mapped
    // by stageToDevice (stage pixels to the image's pixels).
    void render(QImage& target, const core::MovieClip& root, const QTransform& stageToDevice, QColor background,
                Quality quality);
    // The same for every level of the running movie, in the order of their
    // numbers, over one background.
    void render(QImage& target, const core::MovieContext& stage, const QTransform& stageToDevice, QColor background,
                Quality quality);

private:
    struct DrawState {
        QTransform transform; // twips of the object to device pixels
        ColorMatrix color;
        bool asMask = false; // coverage only: every fill opaque
        // Drawing into the layer of an ancestor with a blend mode, the only
        // place the Alpha and Erase modes have something to act on.
        bool inBlendLayer = false;
        // The movie whose characters the object uses: the main one, or the
        // one loaded into a clip above it.
        const swf::MovieDefinition* movie = nullptr;
        // Twips of the main timeline to device pixels, where a script's mask
        // is drawn from wherever it sits.
        QTransform rootTransform;
        // A script's drawing being drawn, whose bitmap fills name its own
        // pixels rather than the movie's characters.
        const core::Drawing* drawing = nullptr;
        // The shapes of a clip with a 9-slice grid have their points moved by
        // the grid and then mapped to the device by gridToDevice.
        const ScalingGrid* scalingGrid = nullptr;
        QTransform gridToDevice;

        // The same state for a layer whose corner sits at `origin`.
        [[nodiscard]] DrawState inLayerAt(QPoint origin) const;
    };
    using ListIterator = core::MovieClip::DisplayList::const_iterator;

    void renderLevels(QImage& target, std::span<const core::MovieClip* const> levels, const QTransform& stageToDevice,
                      QColor background, Quality quality);
    void drawRange(QPainter& painter, ListIterator begin, ListIterator end, const DrawState& parent);
    // Draws what `drawInside` draws cut to the coverage of `mask`, which
    // sits in a parent whose twips map to the device by `maskParent`.
    void drawMasked(QPainter& painter, const core::DisplayObject& mask, const QTransform& maskParent,
                    const std::function<void(QPainter&, const DrawState&)>& drawInside, const DrawState& parent);
    void drawObject(QPainter& painter, const core::DisplayObject& object, const DrawState& parent);
    void drawUnmasked(QPainter& painter, const core::DisplayObject& object, const DrawState& parent);
    void drawContent(QPainter& painter, const core::DisplayObject& object, const DrawState& state);
    void fillOpaqueBackground(QPainter& painter, const core::DisplayObject& object, const DrawState& state,
                              const swf::Rgba& color);
    void drawGeometry(QPainter& painter, const ShapeGeometry& geometry, const DrawState& state);
    // A shape's geometry, at `toClip` in a clip with a 9-slice grid, so moved.
    void drawInGrid(QPainter& painter, const ShapeGeometry& geometry, FillRule rule, const QTransform& toClip,
                    const DrawState& state);
    void fillLayer(QPainter& painter, const QPainterPath& path, const swf::FillStyle& fill, const DrawState& state);
    void strokeLayer(QPainter& painter, const QPainterPath& path, const swf::LineStyle& line, const DrawState& state);
    void fillWithBitmap(QPainter& painter, const QPainterPath& path, const swf::BitmapFill& fill,
                        const DrawState& state);
    // An image to draw part of the picture apart (a masked range, an object
    // with a blend mode or filters), covering `bounds` of the painter's
    // device and of the `reach` around it.
    struct Layer {
        QImage image;
        QPoint origin; // where its corner sits on the device
    };
    [[nodiscard]] static QRect layerArea(const QPainter& painter, const QRectF& bounds, const QMargins& reach);
    [[nodiscard]] Layer newLayer(const QPainter& painter, const QRectF& bounds, const QMargins& reach = {}) const;
    void beginPainter(QPainter& painter) const;
    // Puts an object's picture, drawn apart, over what is below it.
    static void composeLayer(QPainter& painter, const QImage& layer, QPoint origin, swf::BlendMode mode);
    // Whether the object's filters fit the budget, which then pays for them.
    [[nodiscard]] bool affordFilters(const std::vector<core::Filter>& filters, QSize layer);
    [[nodiscard]] const ShapeGeometry& shapeGeometry(const swf::Shape& shape);
    [[nodiscard]] const ShapeGeometry& morphGeometry(const swf::MorphShape& morph, std::uint16_t ratio);
    [[nodiscard]] QImage bitmap(const swf::MovieDefinition& movie, std::uint16_t id, const ColorMatrix& color);
    // The picture a bitmap fill shows, from the drawing's pixels or the
    // movie's characters.
    [[nodiscard]] QImage bitmapOfFill(const swf::BitmapFill& fill, const DrawState& state);

    std::shared_ptr<const swf::MovieDefinition> m_movie;
    TextDrawing m_textDrawing{*m_movie};
    Quality m_quality = Quality::High;
    double m_stageScale = 1; // device pixels per stage pixel
    double m_filterWorkLeft = 0; // of this picture's budget (filterWork's steps)
    std::unordered_map<const swf::Shape*, ShapeGeometry> m_shapes;
    std::map<std::pair<const swf::MorphShape*, std::uint16_t>, ShapeGeometry> m_morphs;
    // By the movie's serial and the character id.
    std::map<std::pair<std::uint64_t, std::uint16_t>, QImage> m_bitmaps;
    std::map<std::tuple<std::uint64_t, std::uint16_t, std::array<double, 8>>, QImage> m_tintedBitmaps;
    KeptPictures m_keptPictures;
};

} // namespace vdn::render
