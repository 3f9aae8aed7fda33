/*
 * Registers a set of shortcuts in one request and leads each press back to its action through the
 * key's id. enable() fills the action map first, then matches the answers to the ids by position
 * and takes out the actions that got no registration. disable() empties everything but the taken
 * labels.
 */
#include "Quorvel/Controller/HotKeys.hpp"

#include "Base/Log.hpp"

namespace app {

HotKeys::HotKeys(platform::WindowSystem& system, std::uint32_t idBase) : system_(system), base_(idBase) {}

bool HotKeys::usable(const platform::KeyChord& chord) {
  return chord.key != platform::Key::unknown && !chord.modifiers.empty();
}

void HotKeys::enable(std::vector<Key> keys) {
  // Ids repeat from one set to the next, so the old registrations and actions must be gone before
  // new ones are filled in.
  disable();
  std::vector<platform::WindowSystem::HotKeyRequest> requests;
  std::vector<std::uint32_t> ids;
  requests.reserve(keys.size());
  base::WeakPtr<HotKeys> alive = weak_.weak();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // Counted by position in `keys`, skipped ones included: with base 100 and an unusable second
    // key, the ids are 101 and 103.
    const std::uint32_t id = base_ + static_cast<std::uint32_t>(i) + 1;
    if (!usable(keys[i].chord)) {
      base::logLine("hot key " + std::to_string(id) + " skipped: " + label(keys[i].chord) + " is no shortcut");
      continue;
    }
    actions_[id] = std::move(keys[i].action);
    ids.push_back(id);
    requests.push_back({keys[i].chord, [this, alive, id] {
                          if (alive) pressed(id);
                        }});
  }
  std::vector<base::Result<base::Subscription>> answers = system_.registerHotKeys(std::move(requests));
  std::set<std::string> taken;
  for (std::size_t k = 0; k < answers.size() && k < ids.size(); ++k) {
    const std::uint32_t id = ids[k];
    if (answers[k].ok()) {
      registrations_.push_back(std::move(answers[k]).value());
      // Leads back from the id to the position in `keys`: 103 - 100 - 1 = 2. Only the action was
      // moved out above, so the chord is still there.
      names_[id] = label(keys[id - base_ - 1].chord);
    } else {
      // Another program holds it: the key does nothing, the rest work.
      actions_.erase(id);
      if (platform::WindowSystem::takenElsewhere(answers[k].error())) taken.insert(label(keys[id - base_ - 1].chord));
    }
  }
  active_ = true;
  // Comes last, so the callback sees the finished set.
  if (taken != taken_) {
    taken_ = std::move(taken);
    if (onTakenChanged) onTakenChanged();
  }
}

void HotKeys::disable() {
  registrations_.clear();
  actions_.clear();
  names_.clear();
  active_ = false;
}

void HotKeys::pressed(std::uint32_t id) {
  auto found = actions_.find(id);
  if (found == actions_.end()) return;
  // A copy: the action may replace the set it belongs to.
  std::function<void()> action = found->second;
  if (onPress) {
    auto name = names_.find(id);
    onPress(name != names_.end() ? name->second : "?");
  }
  if (action) action();
}

}  // namespace app
