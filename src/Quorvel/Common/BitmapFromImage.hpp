#pragma once

// The platform's decoded images as bitmaps the views can draw. Both keep
// cairo's premultiplied ARGB, so the pixels are copied row by row unchanged.

#include <memory>

#include "Platform/ImageBuffer.hpp"
#include "UI/Bitmap.hpp"

namespace app {

std::shared_ptr<const ui::Bitmap> bitmapFrom(const platform::ImageBuffer& image);

}  // namespace app
