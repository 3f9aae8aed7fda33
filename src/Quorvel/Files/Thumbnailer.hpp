#pragma once

// Thumbnails of files, made away from the main thread and kept for the life
// of the thumbnailer (the application makes one): a file shown again is
// never decoded again, even when it changed since. Images are decoded by the
// platform (gdk-pixbuf); a file that cannot be shown as an image gives no
// thumbnail, and the view keeps its file icon.
//
// A request runs the decoding on the work pool (or at once, for tests)
// and hands the result to the main thread through the run loop; only the
// main thread touches the cache. Nothing waits for a decoding thread: one
// stuck in a read (a file on a stalled network share) holds up neither the
// main thread nor quitting; its result is dropped if it ever comes. Views read the cache through `cached`, which
// inside a view body makes the host redraw when a thumbnail arrives.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Base/Observed.hpp"
#include "Base/OffLoop.hpp"
#include "Base/RunLoop.hpp"
#include "UI/Bitmap.hpp"

namespace app {

class Thumbnailer {
 public:
  using Image = std::shared_ptr<const ui::Bitmap>;  // null: none
  // Makes the thumbnail of a file at most `pixels` wide and high. Runs on the
  // decoding thread, which may outlive the thumbnailer: it must own all it
  // uses and touch nothing of the main thread's.
  using Generator = std::function<Image(const std::string& path, int pixels)>;
  enum class Decoding { background, immediate };

  explicit Thumbnailer(base::RunLoop& loop, Decoding decoding = Decoding::background,
                       Generator generate = decode);
  // Waits for no decoding: those still running are abandoned and their
  // results dropped.
  ~Thumbnailer();
  Thumbnailer(const Thumbnailer&) = delete;
  Thumbnailer& operator=(const Thumbnailer&) = delete;

  // The thumbnail made for the file, if any.
  Image cached(const std::string& path) const;
  // Starts making the file's thumbnail unless it is cached or being made.
  void request(const std::string& path, int pixels);
  // How many decodings have not come back yet.
  std::size_t pending() const { return inFlight_.size(); }

  // The platform's thumbnail of an image file; null for anything else.
  static Image decode(const std::string& path, int pixels);

 private:
  void deliver(const std::string& path, Image image);

  base::RunLoop& loop_;
  Decoding decoding_;
  Generator generate_;
  std::unordered_map<std::string, Image> cache_;
  std::unordered_set<std::string> inFlight_;
  // Counts arrivals, so that views reading the cache redraw on each.
  base::Observed<std::uint64_t> arrivals_{0};
  // Last: no result arrives once the rest is going.
  base::OffLoopJobs jobs_{loop_, decoding_ == Decoding::immediate ? base::OffLoopJobs::Running::atOnce
                                                                  : base::OffLoopJobs::Running::onThreads};
};

// The thumbnailer views use; none: files show their icons.
struct ThumbnailerKey {
  using Value = Thumbnailer*;
  static Value defaultValue() { return nullptr; }
};

}  // namespace app
