#pragma once

// What a drag source hands over, what a drop target sees of a drag inside
// the application (see DragSession.hpp), and how it answers.

#include <functional>
#include <string>
#include <vector>

#include "Base/Geometry.hpp"

namespace ui {

// What a drag carries. `items` are plain-text strings for drop targets in
// our own windows; `files` are absolute paths offered to other programs when
// the drag leaves our windows. A drag with neither still happens (its
// preview follows the pointer) but nothing takes it.
struct DragPayload {
  std::vector<std::string> items;
  std::vector<std::string> files;
  bool operator==(const DragPayload&) const = default;
};

struct DropInfo {
  // The pointer in the drop target's own coordinates: origin at its top
  // leading corner, y down.
  base::Point location;
  // The plain-text items the drag carries (one for drags of our views).
  std::vector<std::string> items;

  // The first item; empty when there is none.
  const std::string& text() const;
};

// A drop target's answers. The innermost view under the pointer whose
// `validate` accepts the drag is its target; the target sees `entered`, then
// `updated` on every move over it, then `exited` when the drag leaves it or
// ends elsewhere, or `perform` when it is dropped on it (no `exited` then).
struct DropDelegate {
  std::function<bool(const DropInfo&)> validate;  // absent: every drag
  std::function<void(const DropInfo&)> entered;
  std::function<void(const DropInfo&)> updated;
  std::function<void(const DropInfo&)> exited;
  // Answers whether the drop was taken.
  std::function<bool(const DropInfo&)> perform;
  // The drag's preview stands clear of this target while the drag is over
  // it (Host::dropTargetInSight): for a small target the pointer aims at,
  // which a preview held under the pointer would hide.
  bool keepInSight = false;
};

// The handler of a drop target written as a value that answers the calls
// itself (validateDrop, dropEntered, dropUpdated, dropExited, performDrop);
// each answer holds its own copy of the value.
template <class Target>
DropDelegate dropDelegateOf(const Target& target) {
  DropDelegate out;
  out.validate = [target](const DropInfo& info) { return target.validateDrop(info); };
  out.entered = [target](const DropInfo& info) { target.dropEntered(info); };
  out.updated = [target](const DropInfo& info) { target.dropUpdated(info); };
  out.exited = [target](const DropInfo& info) { target.dropExited(info); };
  out.perform = [target](const DropInfo& info) { return target.performDrop(info); };
  return out;
}

}  // namespace ui
