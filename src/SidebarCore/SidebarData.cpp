#include "SidebarCore/SidebarData.hpp"

#include <atomic>

namespace sidebar {

namespace {
std::shared_ptr<const base::Clock> systemClock() {
  static const auto clock = std::make_shared<const base::SystemClock>();
  return clock;
}
}  // namespace

SidebarData::SidebarData(ArcLayout layout, std::shared_ptr<const base::Clock> clock)
    : layout_(std::move(layout)), clock_(clock ? std::move(clock) : systemClock()) {
  renumberLists();
}

void SidebarData::renumberLists() {
  // One counter for every store of the process, so that a view moved from
  // one store's lists to another's cannot meet a number it saw before.
  static std::atomic<std::uint64_t> last{0};
  listsRevision_ = ++last;
}

void SidebarData::setLayout(ArcLayout layout) {
  renumberLists();
  noteChange({});
  index_.reset();
  layout_.set(std::move(layout));
  reportChange();
}

void SidebarData::noteChange(const LayoutChange& change) {
  ++layoutWrites_;
  changes_.push_back(change);
  if (changes_.size() > keptChanges) changes_.pop_front();
}

std::optional<std::vector<SidebarData::LayoutChange>> SidebarData::layoutChangesSince(std::uint64_t writes) const {
  if (writes > layoutWrites_ || layoutWrites_ - writes > changes_.size()) return std::nullopt;
  return std::vector<LayoutChange>(changes_.end() - static_cast<std::ptrdiff_t>(layoutWrites_ - writes),
                                   changes_.end());
}

const NodeIndex& SidebarData::index() const {
  const ArcLayout& layout = layout_.get();
  if (!index_) index_.emplace(layout);
  return *index_;
}

void SidebarData::setCollapsed(std::set<std::string> collapsed) {
  collapsed_.set(std::move(collapsed));
  reportChange();
}

void SidebarData::setArchive(std::vector<Closed> archive) {
  archive_.set(std::move(archive));
  reportChange();
}

void SidebarData::reportChange() {
  ++savedRevision_;
  // A copy: the hook may replace itself while it runs.
  if (auto hook = onChange) hook();
}

}  // namespace sidebar
