#include "UI/StateStore.hpp"

#include <vector>

namespace ui {

StateStore::StateStore() : onChange_(std::make_shared<std::function<void()>>()) {}

void StateStore::setOnChange(std::function<void()> onChange) { *onChange_ = std::move(onChange); }

void StateStore::beginPass() {
  ++pass_;
  retained_.clear();
}

std::shared_ptr<detail::StateSlot> StateStore::slot(const std::string& path, std::string_view type,
                                                    std::string_view name) {
  ViewState& view = views_[path];
  if (view.type != type) {
    drop(view);
    view.slots.clear();
    view.type = std::string(type);
  }
  view.seen = pass_;
  auto [it, made] = view.slots.try_emplace(std::string(name));
  if (made) {
    it->second = std::make_shared<detail::StateSlot>();
    it->second->changed = std::weak_ptr<const std::function<void()>>(
        std::shared_ptr<const std::function<void()>>(onChange_, onChange_.get()));
  }
  if (recording_) recording_->push_back(it->second);
  return it->second;
}

void StateStore::retain(std::string path) { retained_.insert(std::move(path)); }

void StateStore::retainUnseenBelow(std::string_view path, const std::function<bool(std::string_view rest)>& keep) {
  for (auto& [key, view] : views_) {
    if (view.seen == pass_ || key.size() <= path.size() + 1) continue;
    if (key[path.size()] != '/' || key.compare(0, path.size(), path) != 0) continue;
    // Seen now is kept now: every view under a retained path exists already
    // (views made later in the pass are seen), so marking each is enough.
    if (keep(std::string_view(key).substr(path.size() + 1))) view.seen = pass_;
  }
}

bool StateStore::isRetained(const std::string& path) const {
  if (retained_.empty()) return false;
  std::string_view p = path;
  while (!p.empty()) {
    if (retained_.contains(p)) return true;
    const std::size_t slash = p.rfind('/');
    if (slash == std::string_view::npos) break;
    p = p.substr(0, slash);
  }
  return false;
}

void StateStore::drop(ViewState& view) {
  for (auto& [name, slot] : view.slots) slot->live = false;
}

void StateStore::endPass() {
  for (auto it = views_.begin(); it != views_.end();) {
    if (it->second.seen == pass_ || isRetained(it->first)) {
      it->second.seen = pass_;
      ++it;
    } else {
      drop(it->second);
      it = views_.erase(it);
    }
  }
}

}  // namespace ui
