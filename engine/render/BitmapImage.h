#pragma once

#include "engine/swf/Bitmap.h"

#include <QImage>

namespace vdn::render {

// A bitmap character as a premultiplied image: JPEG, PNG and GIF through
// Qt's decoders, with a DefineBitsJPEG3/4 alpha plane applied; lossless
// pixels as they are. A bitmap the decoder rejects is a null image, which
// draws nothing.
[[nodiscard]] QImage decodeBitmap(const swf::Bitmap& bitmap);

} // namespace vdn::render
