#pragma once

// The fonts text is laid out and drawn with: one pango font map over
// fontconfig, with the system font, emoji and symbols found, opened and made
// ready for shaping and drawing.
//
// Making them is most of what a first frame would otherwise cost: reading
// fontconfig's configuration and caches, matching the families, opening the
// font files, and building harfbuzz's shaping plans for each weight. So the
// application asks for its fonts once, at start (`shared()`), and they are
// loaded on a thread of their own while it reads its state; every text
// engine shares them, and the first to use them waits only for what is left.
//
//   ui::FontMap::shared();                       // at start: loading begins
//   ...
//   ui::PangoTextEngine text;                    // shares them, waits at first use

#include <memory>
#include <mutex>
#include <thread>

using PangoFontMap = struct _PangoFontMap;
using PangoContext = struct _PangoContext;

namespace ui {

class FontMap {
 public:
  // Fonts of their own, loading on a new thread from now on.
  static std::shared_ptr<FontMap> load();
  // The process's fonts: loading from the first call on, shared by every
  // later one.
  static std::shared_ptr<FontMap> shared();

  ~FontMap();
  FontMap(const FontMap&) = delete;
  FontMap& operator=(const FontMap&) = delete;

  // The loaded font map, waiting for the loading to end. From then on the
  // fonts belong to the thread that asked (the main thread): pango's objects
  // are used by one thread at a time.
  PangoFontMap* map();

  // A new context over `map()` with the rendering every text engine uses
  // (grey antialiasing, slight hinting, unhinted metrics). The caller
  // releases it with g_object_unref.
  PangoContext* newContext();

 private:
  FontMap();

  PangoFontMap* map_ = nullptr;
  std::thread loading_;
  std::once_flag loaded_;
};

}  // namespace ui
