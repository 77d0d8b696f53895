#pragma once

#include "engine/avm1/Object.h"
#include "engine/core/BitmapBuffer.h"

#include <memory>

namespace vdn::avm1 {

// A flash.display.BitmapData: the script's handle on pixels that bitmaps
// on the stage may share. dispose() lets go of them; the handle stays.
class BitmapDataObject : public Object {
public:
    using Object::Object;

    // Null once disposed (or for an object made without the constructor).
    [[nodiscard]] const std::shared_ptr<core::BitmapBuffer>& buffer() const { return m_buffer; }
    void setBuffer(std::shared_ptr<core::BitmapBuffer> buffer) { m_buffer = std::move(buffer); }

private:
    std::shared_ptr<core::BitmapBuffer> m_buffer;
};

// The BitmapData a value holds, if it is one (disposed or not).
[[nodiscard]] inline BitmapDataObject* bitmapDataOf(const Value& value)
{
    return dynamic_cast<BitmapDataObject*>(value.objectOrNull());
}

// A new BitmapData over these pixels, shared with whoever holds them.
[[nodiscard]] Value newBitmapData(Vm& vm, std::shared_ptr<core::BitmapBuffer> buffer);

} // namespace vdn::avm1
