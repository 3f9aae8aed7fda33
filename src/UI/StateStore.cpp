#include "UI/StateStore.hpp"

#include <vector>

namespace ui {

StateStore::StateStore() : onChange_(std::make_shared<std::function<void()>>()) {}

void StateStore::setOnChange(std::function<void()> onChange) { *onChange_ = std::move(onChange); }

void StateStore::beginPass() {
  ++pass_;
  marked_ = 0;
  retained_.clear();
}

std::shared_ptr<detail::StateSlot> StateStore::slot(const std::string& path, std::string_view type,
                                                    std::string_view name) {
  auto [found, fresh] = views_.try_emplace(path);
  if (fresh) order_.emplace(found->first, &found->second);
  ViewState& view = found->second;
  if (view.type != type) {
    drop(view);
    view.slots.clear();
    view.type = std::string(type);
  }
  mark(view);
  auto [it, made] = view.slots.try_emplace(std::string(name));
  if (made) {
    it->second = std::make_shared<detail::StateSlot>();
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

void StateStore::retain(std::string path) { retained_.insert(std::move(path)); }

void StateStore::retainUnseenBelow(std::string_view path, const std::function<bool(std::string_view rest)>& keep) {
  visitFrom(path, false, [&](std::string_view key, ViewState& view) {
    // Seen now is kept now: every view under a retained path exists already
    // (views made later in the pass are seen), so marking each is enough.
    if (view.seen != pass_ && keep(key.substr(path.size() + 1))) mark(view);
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

void StateStore::endPass() {
  for (const std::string& path : retained_) {
    visitFrom(path, true, [&](std::string_view, ViewState& view) { mark(view); });
  }
  // Every view seen or kept: nothing left the tree, and nothing need be
  // looked at to know it.
  if (marked_ == views_.size()) return;
  for (auto it = order_.begin(); it != order_.end();) {
    ViewState& view = *it->second;
    if (view.seen == pass_) {
      ++it;
      continue;
    }
    drop(view);
    auto gone = views_.find(it->first);
    it = order_.erase(it);
    views_.erase(gone);
  }
}

}  // namespace ui
