#pragma once

// The favicons of the sidebar's nodes. The application fetches none itself:
// it reads the files the Arc browser keeps for its sidebar items, named by
// the MD5 digest of the item's id (ArcImport::faviconFile), and nodes
// imported from Arc keep Arc's ids. Each id is looked up on disk once per
// cache: the result, an image or nothing (missing, unreadable, not an image),
// stays in the table for the life of the cache and is never replaced by the
// cache itself. Other parts may put images of their own into the table.
//
// The application uses the one shared cache over Arc's folder; views reach
// it through the environment (FaviconCacheKey), so tests give their own.
// Main thread only: the table has no lock.
//
// While the cache reads away from the loop (`readOffLoop`; the application
// has it do so for its whole run), a file is read and decoded on a thread of
// its own and its image handed back on the loop: `image` answers nothing
// until then, and a view that asked redraws when it arrives. Otherwise files
// are read where they are asked for.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "Base/Observed.hpp"
#include "Base/OffLoop.hpp"
#include "Base/RunLoop.hpp"
#include "UI/Bitmap.hpp"

namespace app {

class FaviconCache {
 public:
  using Image = std::shared_ptr<const ui::Bitmap>;  // null: no image
  using Loader = std::function<Image(const std::filesystem::path& file)>;

  // Favicon files larger than this, in pixels along either edge, are scaled
  // down while decoding: the largest favicon is drawn at 20 points.
  static constexpr int maxImageSize = 256;

  // A cache over the favicon files of an Arc data folder, read with `loader`
  // (which must be safe to run on any thread and own all it uses).
  explicit FaviconCache(std::filesystem::path arcFolder, Loader loader = readImage);
  ~FaviconCache();
  FaviconCache(const FaviconCache&) = delete;
  FaviconCache& operator=(const FaviconCache&) = delete;

  // Reading away from the loop, for as long as it lives. Must go before the
  // loop does; reads still running then are abandoned.
  class [[nodiscard]] Reading {
   public:
    Reading(Reading&& other) noexcept
        : cache_(std::exchange(other.cache_, nullptr)), jobs_(std::exchange(other.jobs_, nullptr)) {}
    Reading& operator=(Reading&&) = delete;
    ~Reading();

   private:
    friend class FaviconCache;
    Reading(FaviconCache* cache, base::OffLoopJobs* jobs) : cache_(cache), jobs_(jobs) {}
    FaviconCache* cache_;
    // What it set up: a later reading replaces it, and this one's going
    // then leaves the later one alone.
    base::OffLoopJobs* jobs_;
  };
  // From now on reads files on threads of their own (at once, on the loop's
  // next turn, with `Running::atOnce`) and hands their images back on `loop`.
  Reading readOffLoop(base::RunLoop& loop, base::OffLoopJobs::Running running = base::OffLoopJobs::Running::onThreads);

  // The process's cache over ArcImport::folder(), made on first use.
  static FaviconCache& shared();

  // The favicon of the node id: from the table when the id has an entry
  // (image or nothing) without touching the disk, else read from its file
  // and recorded, also when there is none. While reading away from the loop,
  // an id without an entry answers nothing and has its file read once; a
  // view that asked redraws when the image arrives.
  Image image(const std::string& id);
  // How many reads away from the loop have not come back yet.
  std::size_t pending() const { return reading_.size(); }

  // The table itself, for parts that store images of their own.
  std::unordered_map<std::string, Image>& images() { return images_; }
  const std::filesystem::path& arcFolder() const { return arcFolder_; }

  // Decodes an image file of any format the platform reads; null for a
  // missing, unreadable or undecodable file.
  static Image readImage(const std::filesystem::path& file);

 private:
  void arrived(const std::string& id, Image image);

  std::filesystem::path arcFolder_;
  Loader loader_;
  std::unordered_map<std::string, Image> images_;
  // The ids whose files are being read away from the loop.
  std::unordered_set<std::string> reading_;
  // Counts arrivals, so that views that asked redraw on each.
  base::Observed<std::uint64_t> arrivals_{0};
  // Set while reading away from the loop.
  std::unique_ptr<base::OffLoopJobs> jobs_;
};

// The cache views read favicons from.
struct FaviconCacheKey {
  using Value = FaviconCache*;
  static Value defaultValue() { return &FaviconCache::shared(); }
};

}  // namespace app
