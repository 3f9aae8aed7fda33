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

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "UI/Bitmap.hpp"

namespace app {

class FaviconCache {
 public:
  using Image = std::shared_ptr<const ui::Bitmap>;  // null: no image
  using Loader = std::function<Image(const std::filesystem::path& file)>;

  // Favicon files larger than this, in pixels along either edge, are scaled
  // down while decoding: the largest favicon is drawn at 20 points.
  static constexpr int maxImageSize = 256;

  // A cache over the favicon files of an Arc data folder, read with `loader`.
  explicit FaviconCache(std::filesystem::path arcFolder, Loader loader = readImage);

  // The process's cache over ArcImport::folder(), made on first use.
  static FaviconCache& shared();

  // The favicon of the node id: from the table when the id has an entry
  // (image or nothing) without touching the disk, else read from its file
  // and recorded, also when there is none.
  Image image(const std::string& id);

  // The table itself, for parts that store images of their own.
  std::unordered_map<std::string, Image>& images() { return images_; }
  const std::filesystem::path& arcFolder() const { return arcFolder_; }

  // Decodes an image file of any format the platform reads; null for a
  // missing, unreadable or undecodable file.
  static Image readImage(const std::filesystem::path& file);

 private:
  std::filesystem::path arcFolder_;
  Loader loader_;
  std::unordered_map<std::string, Image> images_;
};

// The cache views read favicons from.
struct FaviconCacheKey {
  using Value = FaviconCache*;
  static Value defaultValue() { return &FaviconCache::shared(); }
};

}  // namespace app
