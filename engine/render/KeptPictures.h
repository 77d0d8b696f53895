#pragma once

#include "engine/core/DisplayObject.h"
#include "engine/render/ColorMatrix.h"
#include "engine/render/Quality.h"

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QTransform>

#include <cstdint>
#include <unordered_map>

namespace vdn::render {

// What a cached or filtered object's picture was drawn from. Equal keys
// draw equal pictures: the object's content (contentSignature), how its
// twips fall on the layer's pixels (a move by whole pixels leaves that as
// it was; a scale, a rotation or a fraction of a pixel do not), the layer's
// size (what the stage's edges cut off), the colours it was drawn in, its
// own placement but for its matrix (filters, scrollRect, 9-slice grid,
// blend mode), and the drawing's quality and zoom.
struct PictureKey {
    std::uint64_t content = 0;
    QTransform toLayer;
    QSize layerSize;
    ColorMatrix color;
    core::Placement placement; // its matrix left at identity
    Quality quality = Quality::High;
    double stageScale = 1;
    bool inBlendLayer = false;

    [[nodiscard]] bool operator==(const PictureKey& other) const;
};

// The pictures of cached and filtered objects, kept from one frame to the
// next as Flash Player keeps a cached object's bitmap until what it shows
// changes. A picture lives while its object is drawn: one not drawn in a
// frame is dropped after it, and a new object at a dead one's address has
// new stamps, so cannot take its picture. Pictures beyond
// maximumKeptPixels in all are drawn each time rather than kept.
class KeptPictures {
public:
    struct Picture {
        QImage image; // filtered
        QPoint offset; // of its corner from the layer's, by the filters' growth
    };
    static constexpr qint64 maximumKeptPixels = qint64(1) << 24;

    // The picture kept for `object` if it was drawn from `key`.
    [[nodiscard]] const Picture* find(const core::DisplayObject& object, const PictureKey& key);
    void keep(const core::DisplayObject& object, PictureKey key, Picture picture);
    // Around each frame's drawing: what was not drawn in it is dropped.
    void beginFrame() { ++m_frame; }
    void endFrame();

private:
    struct Entry {
        PictureKey key;
        Picture picture;
        std::uint64_t frame;
    };
    [[nodiscard]] static qint64 pixelsOf(const Picture& picture);

    std::unordered_map<const core::DisplayObject*, Entry> m_entries;
    qint64 m_pixels = 0;
    std::uint64_t m_frame = 0;
};

} // namespace vdn::render
