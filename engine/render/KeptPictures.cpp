#include "engine/render/KeptPictures.h"

namespace vdn::render {

namespace {

// Exactly equal: QTransform's own comparison allows for rounding, and a
// picture drawn a rounding away may differ in an edge pixel.
bool sameTransform(const QTransform& a, const QTransform& b)
{
    return a.m11() == b.m11() && a.m12() == b.m12() && a.m13() == b.m13() && a.m21() == b.m21() &&
           a.m22() == b.m22() && a.m23() == b.m23() && a.m31() == b.m31() && a.m32() == b.m32() &&
           a.m33() == b.m33();
}

} // namespace

bool PictureKey::operator==(const PictureKey& other) const
{
    return content == other.content && sameTransform(toLayer, other.toLayer) && layerSize == other.layerSize &&
           color == other.color && quality == other.quality && stageScale == other.stageScale &&
           inBlendLayer == other.inBlendLayer && placement == other.placement;
}

const KeptPictures::Picture* KeptPictures::find(const core::DisplayObject& object, const PictureKey& key)
{
    const auto found = m_entries.find(&object);
    if (found == m_entries.end() || !(found->second.key == key))
        return nullptr;
    found->second.frame = m_frame;
    return &found->second.picture;
}

void KeptPictures::keep(const core::DisplayObject& object, PictureKey key, Picture picture)
{
    if (const auto old = m_entries.find(&object); old != m_entries.end()) {
        m_pixels -= pixelsOf(old->second.picture);
        m_entries.erase(old);
    }
    if (m_pixels + pixelsOf(picture) > maximumKeptPixels)
        return;
    m_pixels += pixelsOf(picture);
    m_entries.insert_or_assign(&object, Entry{std::move(key), std::move(picture), m_frame});
}

void KeptPictures::endFrame()
{
    std::erase_if(m_entries, [&](const auto& entry) {
        if (entry.second.frame == m_frame)
            return false;
        m_pixels -= pixelsOf(entry.second.picture);
        return true;
    });
}

qint64 KeptPictures::pixelsOf(const Picture& picture)
{
    return qint64(picture.image.width()) * picture.image.height();
}

} // namespace vdn::render
