#include "engine/core/BitmapObject.h"

namespace vdn::core {

namespace {

template <typename Side>
std::int32_t characterSide(const swf::Bitmap& character, Side side)
{
    return std::visit([&](const auto& image) { return std::int32_t(side(image)); }, character.image);
}

} // namespace

std::int32_t BitmapObject::width() const
{
    if (m_character)
        return characterSide(*m_character, [](const auto& image) { return image.width; });
    const std::shared_ptr<const BitmapBuffer> shown = pixels();
    return shown ? shown->width() : 0;
}

std::int32_t BitmapObject::height() const
{
    if (m_character)
        return characterSide(*m_character, [](const auto& image) { return image.height; });
    const std::shared_ptr<const BitmapBuffer> shown = pixels();
    return shown ? shown->height() : 0;
}

} // namespace vdn::core
