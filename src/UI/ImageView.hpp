#pragma once

// A decoded bitmap as a view. By default it keeps its pixel size (a pixel is
// a point at scale 1); `resizable()` stretches it to what it is offered, and
// `scaledToFit()` / `scaledToFill()` keep its aspect ratio while fitting in,
// or covering, what it is offered (a filled image may stand out of it:
// clip it).

#include <memory>

#include "UI/Bitmap.hpp"
#include "UI/View.hpp"

namespace ui {

enum class ImageScaling { natural, stretch, fit, fill };

class ImageView : public View {
 public:
  ImageView(std::shared_ptr<const Bitmap> bitmap, ImageScaling scaling);

  ImageView resizable() const;
  ImageView scaledToFit() const;
  ImageView scaledToFill() const;

 private:
  std::shared_ptr<const Bitmap> bitmap_;
};

ImageView Image(std::shared_ptr<const Bitmap> bitmap);

}  // namespace ui
