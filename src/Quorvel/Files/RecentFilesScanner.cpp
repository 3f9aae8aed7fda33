/*
 * Runs named listings off the loop and keeps the last result of each name; a counter bumped on
 * arrival redraws the views that read it.
 */
#include "Quorvel/Files/RecentFilesScanner.hpp"

#include <system_error>
#include <utility>

#include "Base/Log.hpp"

namespace app {

RecentFilesScanner::RecentFilesScanner(base::RunLoop& loop, base::OffLoopJobs::Running running)
    : jobs_(loop, running) {}

const std::vector<RecentFiles::File>& RecentFilesScanner::latest(const std::string& scan) const {
  static const std::vector<RecentFiles::File> none;
  arrivals_.get();  // a view that read a result redraws when any scan ends
  auto found = results_.find(scan);
  return found == results_.end() ? none : found->second;
}

bool RecentFilesScanner::listed(const std::string& scan) const {
  arrivals_.get();
  return results_.contains(scan);
}

void RecentFilesScanner::scan(const std::string& scan, Listing listing) {
  // Inserting the name both tests and marks it: a second scan of a name still running is dropped,
  // not queued.
  if (!listing || !running_.insert(scan).second) return;
  try {
    jobs_.start(std::move(listing), [this, scan](std::vector<RecentFiles::File> files) {
      arrived(scan, std::move(files));
    });
  } catch (const std::system_error& error) {
    // Otherwise the name would stay marked and later scans of it would be refused.
    running_.erase(scan);
    base::logLine(std::string("couldn't list the recent files: ") + error.what());
  }
}

void RecentFilesScanner::arrived(const std::string& scan, std::vector<RecentFiles::File> files) {
  running_.erase(scan);
  results_[scan] = std::move(files);
  // Comes last, so that a view woken by the change finds the new files.
  arrivals_.set(arrivals_.get() + 1);
}

}  // namespace app
