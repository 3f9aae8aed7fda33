/*
 * Holds view state in views_, with order_ as a sorted index whose keys and pointers refer into its
 * nodes, so the two must gain and lose entries together. A pass is beginPass, then slot, retain
 * and forget calls, then endPass. slot marks views as seen; the others only note half-open ranges
 * of paths. endPass subtracts the forgotten ranges from the retained ones and sweeps the index
 * outside what is left, dropping views not seen.
 */
#include "UI/StateStore.hpp"

#include <algorithm>
#include <vector>

namespace ui {

StateStore::StateStore() : onChange_(std::make_shared<std::function<void()>>()) {}

// Writes through the shared function instead of replacing it, so slots made earlier reach the new
// callback too.
void StateStore::setOnChange(std::function<void()> onChange) { *onChange_ = std::move(onChange); }

void StateStore::beginPass() {
  ++pass_;
  marked_ = 0;
  retained_.clear();
  forgotten_.clear();
  inPass_ = true;
}

std::shared_ptr<detail::StateSlot> StateStore::slot(const std::string& path, std::string_view type,
                                                    std::string_view name) {
  auto [found, fresh] = views_.try_emplace(path);
  if (fresh) order_.emplace(found->first, &found->second);
  ViewState& view = found->second;
  if (view.type != type) {
    // Holders of the old slots keep them through their shared pointers, so they are flagged dead
    // before the map lets go of them.
    drop(view);
    view.slots.clear();
    view.type = std::string(type);
  }
  mark(view);
  auto [it, made] = view.slots.try_emplace(std::string(name));
  if (made) {
    it->second = std::make_shared<detail::StateSlot>();
    // Weak, so that a slot outliving the store does not keep the callback alive.
    it->second->changed = std::weak_ptr<const std::function<void()>>(
        std::shared_ptr<const std::function<void()>>(onChange_, onChange_.get()));
  }
  if (recording_) recording_->push_back(it->second);
  return it->second;
}

template <class Each>
void StateStore::visitFrom(std::string_view path, bool andItself, Each&& each) {
  if (andItself) {
    if (auto itself = order_.find(path); itself != order_.end()) each(itself->first, *itself->second);
  }
  // Between `path` and the paths below it in order stand its siblings whose
  // names go on past it ("/0." before "/0/"): the run below starts at "path/".
  std::string below;
  below.reserve(path.size() + 1);
  below.append(path).push_back('/');
  for (auto it = order_.lower_bound(std::string_view(below)); it != order_.end() && it->first.starts_with(below);
       ++it) {
    each(it->first, *it->second);
  }
}

void StateStore::runsOf(std::string_view path, bool itself, bool below, std::vector<Run>& into) {
  // The path alone runs up to itself followed by the least character; the
  // paths below it start with "path/" and end before "path0", '0' coming
  // right after '/'.
  if (itself) {
    std::string to(path);
    to.push_back('\0');
    into.push_back(Run{std::string(path), std::move(to)});
  }
  // For "/0/2" this gives "/0/2/" up to "/0/20": "/0/2/#a" lies inside, "/0/20" does not.
  if (below) {
    std::string from(path);
    from.push_back('/');
    std::string to(path);
    to.push_back('/' + 1);
    into.push_back(Run{std::move(from), std::move(to)});
  }
}

void StateStore::join(std::vector<Run>& runs) {
  std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.from < b.from; });
  std::size_t kept = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    // Runs are sorted and half-open, so one starting at the last end touches it: [a,c), [b,d) and
    // [d,e) become [a,e).
    if (kept > 0 && runs[i].from <= runs[kept - 1].to) {
      if (runs[kept - 1].to < runs[i].to) runs[kept - 1].to = std::move(runs[i].to);
      continue;
    }
    if (kept != i) runs[kept] = std::move(runs[i]);
    ++kept;
  }
  runs.resize(kept);
}

std::vector<StateStore::Run> StateStore::without(const std::vector<Run>& runs, const std::vector<Run>& holes) {
  std::vector<Run> left;
  // h stops at a hole that may reach into the next run, hence the separate k. Run [a,m) less [c,e)
  // and [g,i) leaves [a,c), [e,g) and [i,m).
  std::size_t h = 0;
  for (const Run& run : runs) {
    std::string from = run.from;
    while (h < holes.size() && holes[h].to <= from) ++h;
    for (std::size_t k = h; k < holes.size() && holes[k].from < run.to; ++k) {
      if (from < holes[k].from) left.push_back(Run{from, holes[k].from});
      if (from < holes[k].to) from = holes[k].to;
    }
    if (from < run.to) left.push_back(Run{std::move(from), run.to});
  }
  return left;
}

void StateStore::retain(std::string_view path) {
  if (inPass_) runsOf(path, true, true, retained_);
}

void StateStore::retainBelow(std::string_view path, std::vector<std::string_view> except) {
  if (!inPass_) return;
  std::vector<Run> whole;
  runsOf(path, false, true, whole);
  if (except.empty()) {
    retained_.push_back(std::move(whole.front()));
    return;
  }
  std::vector<Run> holes;
  holes.reserve(except.size() * 2);
  std::string at(path);
  at.push_back('/');
  for (std::string_view rest : except) {
    at.resize(path.size() + 1);
    at.append(rest);
    runsOf(at, true, true, holes);
  }
  // without needs its holes sorted and apart. Below "/0" save "3" leaves "/0/" to "/0/3", the
  // siblings between "/0/3" and "/0/3/", and "/0/30" to "/00".
  join(holes);
  for (Run& run : without(whole, holes)) retained_.push_back(std::move(run));
}

void StateStore::forget(std::string_view path, bool andBelow) {
  if (inPass_) runsOf(path, true, andBelow, forgotten_);
}

void StateStore::forgetUnseenBelow(std::string_view path, const std::function<bool(std::string_view rest)>& gone) {
  if (!inPass_) return;
  visitFrom(path, false, [&](std::string_view key, ViewState& view) {
    ++visits_;
    // Only the view itself is noted, as those below it are visited and asked about in turn. One
    // marked seen later in the pass still stays, since dropAt checks again.
    if (view.seen != pass_ && gone(key.substr(path.size() + 1))) runsOf(key, true, false, forgotten_);
  });
}

std::vector<std::string> StateStore::pathsBelow(std::string_view path) const {
  std::vector<std::string> paths;
  const_cast<StateStore*>(this)->visitFrom(path, false,
                                          [&](std::string_view key, ViewState&) { paths.emplace_back(key); });
  return paths;
}

void StateStore::drop(ViewState& view) {
  for (auto& [name, slot] : view.slots) slot->live = false;
}

void StateStore::dropAt(Order::iterator& it) {
  ++visits_;
  ViewState& view = *it->second;
  if (view.seen == pass_) {
    ++it;
    return;
  }
  drop(view);
  // The index key is a view of the string inside the views_ node, so the node is found through it
  // first and erased last.
  auto gone = views_.find(it->first);
  it = order_.erase(it);
  views_.erase(gone);
}

void StateStore::endPass() {
  inPass_ = false;
  // Every view seen: nothing left the tree, and nothing need be looked at
  // to know it.
  if (marked_ == views_.size()) return;
  join(retained_);
  join(forgotten_);
  const std::vector<Run> kept = without(retained_, forgotten_);
  // Only the views between the runs kept are looked at: those seen, and
  // those that go.
  auto it = order_.begin();
  for (const Run& run : kept) {
    // The loop stops before end, so erasing never invalidates it; the jump after it passes the
    // kept views without visiting them.
    for (auto end = order_.lower_bound(std::string_view(run.from)); it != end;) dropAt(it);
    it = order_.lower_bound(std::string_view(run.to));
  }
  while (it != order_.end()) dropAt(it);
  retained_.clear();
  forgotten_.clear();
}

}  // namespace ui
