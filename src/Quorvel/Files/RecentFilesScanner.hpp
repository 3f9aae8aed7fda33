#pragma once

// The recent-files scans of the views, made away from the main thread: a
// Downloads folder of a hundred thousand entries takes a second to list, and
// a folder on a stalled share may never answer. Each scan has a name (what
// it lists: the sidebar's stack, the Library's downloads, its media); a view
// shows the last result of its scan at once and asks for a new one, and
// redraws when that arrives. A scan that is still running is not started
// again: the view is answered by the one under way.
//
// The listing runs on the work pool (or at once, for tests) and hands
// its files to the main thread through the run loop; only the main thread
// touches the results. Nothing waits for a listing: one stuck in a folder
// holds up neither the main thread nor quitting, and its result is dropped
// if it comes after the scanner went. Views read results through `latest`,
// which inside a view body makes the host redraw when a scan ends.

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Base/Observed.hpp"
#include "Base/OffLoop.hpp"
#include "Base/RunLoop.hpp"
#include "Quorvel/Files/RecentFiles.hpp"

namespace app {

class RecentFilesScanner {
 public:
  // Lists the files of a scan, newest first. Runs on the listing thread,
  // which may outlive the scanner: it must own all it uses and touch nothing
  // of the main thread's.
  using Listing = std::function<std::vector<RecentFiles::File>()>;

  explicit RecentFilesScanner(base::RunLoop& loop,
                              base::OffLoopJobs::Running running = base::OffLoopJobs::Running::onThreads);
  RecentFilesScanner(const RecentFilesScanner&) = delete;
  RecentFilesScanner& operator=(const RecentFilesScanner&) = delete;

  // The files the scan last found, newest first; empty before it first
  // ends.
  const std::vector<RecentFiles::File>& latest(const std::string& scan) const;
  // Whether the scan has ended at least once.
  bool listed(const std::string& scan) const;
  // Starts the scan with `listing` unless it is running already.
  void scan(const std::string& scan, Listing listing);
  // Whether the scan is running.
  bool scanning(const std::string& scan) const { return running_.contains(scan); }

 private:
  void arrived(const std::string& scan, std::vector<RecentFiles::File> files);

  std::unordered_map<std::string, std::vector<RecentFiles::File>> results_;
  std::unordered_set<std::string> running_;
  // Counts arrivals, so that views reading results redraw on each.
  base::Observed<std::uint64_t> arrivals_{0};
  // Last: no result arrives once the rest is going.
  base::OffLoopJobs jobs_;
};

// The scanner views use; none: they list nothing.
struct RecentFilesScannerKey {
  using Value = RecentFilesScanner*;
  static Value defaultValue() { return nullptr; }
};

}  // namespace app
