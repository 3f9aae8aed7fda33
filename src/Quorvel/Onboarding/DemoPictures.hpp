#pragma once

// Pictures of the onboarding window's still layers. A mock page or a
// sidebar built on a demo state looks the same in every frame; only where it
// stands and how opaque it is change. Building, laying out and painting such
// a layer again 60 times a second was most of a frame's cost, so the layer
// is drawn once into a picture and the picture is shown from then on.
//
//   Still("page Product Roadmap 514 310", {514, 310}, 24, DemoPage{...})
//
// A picture is drawn where the layer stands, with the window's own matrix
// and device pixels, so that a layer at rest shows exactly what drawing its
// content there shows (text lands on the same pixels; only the rounding of
// compositing the layer at once, and the soft edge of a clip around it, may
// differ by a shade). A gliding layer shows the picture it had, moved by
// whole device pixels, as text always moves; once it rests where no picture
// was drawn, one is drawn there. Turned or stretched one way, the content is
// drawn as it is.
//
// The pictures live in a DemoPictures under DemoPicturesKey: the welcome
// window keeps one for its lifetime, so a page shown again finds its
// pictures; a demonstration clock without one makes its own. Main thread
// only, like all drawing.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "Base/Geometry.hpp"
#include "UI/Environment.hpp"
#include "UI/View.hpp"

typedef struct _cairo_surface cairo_surface_t;

namespace ui {
class TextEngine;
}

namespace app {

class DemoPictures {
 public:
  // How many pictures are kept; the least recently shown goes first. A
  // demonstration shows a few at a time; the rest of the room keeps the
  // other pages' pictures and the odd picture of a layer that grows.
  static constexpr std::size_t kept = 16;

  // A layer drawn onto the window's device pixels, from their top left
  // corner (or the layer's, when it stands out of the window there) down to
  // the layer's far corner; the rest stays clear.
  struct Picture {
    std::shared_ptr<cairo_surface_t> surface;  // ARGB32, premultiplied
    int left = 0;        // the device pixel of the surface's first column
    int top = 0;         // and of its first row
    base::Point origin;  // the layer's top left corner, in device pixels
  };

  // What decides a picture: the caller's name (what the content shows), the
  // layer's size, the device scale, and the text engine and the colour
  // scheme it was drawn with.
  struct Key {
    std::string name;
    base::Size size;
    double scale = 1;
    const ui::TextEngine* text = nullptr;
    ui::ColorScheme scheme = ui::ColorScheme::light;
    bool operator==(const Key&) const = default;
  };

  // The picture under `key` drawn with the layer's corner at `origin`, else
  // the one last shown under `key` while the layer moves, marked as shown;
  // null when there is none, or when the layer stands still where no
  // picture was drawn (then it needs one drawn there).
  const Picture* find(const Key& key, base::Point origin);
  const Picture& add(Key key, Picture picture);

  std::size_t size() const { return entries_.size(); }
  // How many pictures were drawn (not found), for tests and benchmarks.
  std::size_t drawn() const { return drawn_; }

 private:
  struct Entry {
    Key key;
    Picture picture;
    base::Point shownAt;  // where the layer stood when last shown
  };
  std::vector<Entry> entries_;  // most recently shown first
  std::size_t drawn_ = 0;
};

struct DemoPicturesKey {
  using Value = std::shared_ptr<DemoPictures>;
  static Value defaultValue() { return nullptr; }
};

// `content` laid out at `size` and shown from a picture of it, `margin`
// points of room left round it for what it draws outside its frame (a
// shadow). `name` says what the content shows: two layers under one name
// must draw the same. Without a DemoPictures in the environment the content
// is drawn anew in every frame. Takes no input.
ui::View Still(std::string name, base::Size size, double margin, ui::View content);
// The same shown at `opacity`: the picture itself is laid on faded, so a
// layer that fades costs no layer of its own.
ui::View Still(std::string name, base::Size size, double margin, double opacity, ui::View content);

}  // namespace app
