#include "engine/core/ContentSignature.h"

#include "engine/core/BitmapObject.h"
#include "engine/core/ButtonObject.h"
#include "engine/core/MovieClip.h"

namespace vdn::core {

namespace {

class Signature {
public:
    void add(std::uint64_t value)
    {
        // FNV-1a over the value's bytes: each step is one-to-one, so two
        // stamps added after the same ones give different sums.
        for (int shift = 0; shift < 64; shift += 8) {
            m_sum ^= (value >> shift) & 0xff;
            m_sum *= 0x100000001b3ULL;
        }
    }
    void addPixels(const BitmapBuffer* pixels)
    {
        add(reinterpret_cast<std::uintptr_t>(pixels));
        add(pixels ? pixels->revision() : 0);
    }
    void addFilterMaps(const Placement& placement)
    {
        for (const Filter& filter : placement.filters)
            if (const auto* displacement = std::get_if<DisplacementMapFilter>(&filter))
                addPixels(displacement->map.get());
    }
    [[nodiscard]] std::uint64_t sum() const { return m_sum; }

private:
    std::uint64_t m_sum = 0xcbf29ce484222325ULL;
};

bool addContent(const DisplayObject& object, Signature& signature)
{
    signature.add(object.contentStamp());
    const MovieClip::DisplayList* children = nullptr;
    switch (object.kind()) {
    case DisplayObject::Kind::Video:
        return false;
    case DisplayObject::Kind::Bitmap:
        signature.addPixels(static_cast<const BitmapObject&>(object).pixels().get());
        break;
    case DisplayObject::Kind::Button:
        children = &static_cast<const ButtonObject&>(object).displayList();
        break;
    case DisplayObject::Kind::MovieClip: {
        const auto& clip = static_cast<const MovieClip&>(object);
        children = &clip.displayList();
        if (const Drawing* drawing = clip.drawing())
            for (std::size_t id = 0; id < drawing->bitmapCount(); ++id)
                signature.addPixels(drawing->bitmap(static_cast<std::uint16_t>(id)).get());
        break;
    }
    default:
        break;
    }
    if (!children)
        return true;
    for (const auto& [depth, child] : *children) {
        if (child->mask() || child->masked())
            return false;
        signature.add(reinterpret_cast<std::uintptr_t>(child.get()));
        signature.add(child->placementStamp());
        signature.addFilterMaps(child->placement());
        if (!addContent(*child, signature))
            return false;
    }
    return true;
}

} // namespace

std::optional<std::uint64_t> contentSignature(const DisplayObject& object)
{
    Signature signature;
    signature.addFilterMaps(object.placement());
    if (!addContent(object, signature))
        return std::nullopt;
    return signature.sum();
}

} // namespace vdn::core
