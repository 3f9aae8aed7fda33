/*
 * Keeps the record of browser windows, their frames and the pages each one owns, and reports what
 * it alters as `Change` values for the caller to carry out. Pages enter through `show`, and
 * `placed` notes where they were put so that `pageFrame` can tell an echo from a real move. Real
 * moves wait in `moving_` until `settle` finds them at rest and joins, splits off or fits the
 * page. Closing a window hands its pages to another window of the same profile where there is one.
 * The clock, the screens and the set of live pages are passed in by the caller; a null `live`
 * makes every owned page count.
 */
#include "SidebarCore/SidebarWindows.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ostream>

namespace sidebar {

using base::Rect;

namespace {

// Area shared by two rectangles; 0 when they do not overlap.
double area(const Rect& a, const Rect& b) {
  Rect common = a.intersection(b);
  return common.width() * common.height();
}

// A number as the change log writes it: always with a fractional part for
// whole numbers ("261.0"), the shortest exact form otherwise ("0.5", "1e+16").
std::string number(double value) {
  // Below 1e16 a whole number takes at most a sign, 16 digits and ".0", which fits the buffer.
  // Infinities and NaN fail the first test and go to `to_chars`.
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e16) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
  }
  char text[64];
  auto [end, error] = std::to_chars(text, text + sizeof text, value);
  if (error != std::errc{}) return "nan";
  return std::string(text, end);
}

std::string rect(const Rect& r) {
  return "(" + number(r.x()) + ", " + number(r.y()) + ", " + number(r.width()) + ", " +
         number(r.height()) + ")";
}

// A string in double quotes, with quotes, backslashes and control characters
// escaped so that one change stays on one log line.
std::string quoted(const std::string& s) {
  std::string out = "\"";
  // Read as unsigned so that the bytes of non-ASCII UTF-8 text are not negative, which would make
  // them look like control characters.
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char text[16];
          std::snprintf(text, sizeof text, "\\u{%x}", c);
          out += text;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

}  // namespace

// --- Change -----------------------------------------------------------------

std::string SidebarWindows::Change::description() const {
  // One overload for each kind of change: `std::visit` will not compile if a new kind is added
  // without its own.
  struct Describe {
    std::string operator()(const Opened& c) const {
      return "opened(id: " + std::to_string(c.id) + ", profile: " + quoted(c.profile) +
             ", frame: " + rect(c.frame) + ")";
    }
    std::string operator()(const Followed& c) const {
      return "followed(id: " + std::to_string(c.id) + ", frame: " + rect(c.frame) + ")";
    }
    std::string operator()(const Fitted& c) const {
      return "fitted(id: " + std::to_string(c.id) + ", frame: " + rect(c.frame) + ")";
    }
    std::string operator()(const Joined& c) const {
      return "joined(key: " + quoted(c.key) + ", id: " + std::to_string(c.id) + ")";
    }
    std::string operator()(const Closed& c) const {
      std::string into = c.into ? "Optional(" + std::to_string(*c.into) + ")" : "nil";
      return "closed(id: " + std::to_string(c.id) + ", into: " + into + ")";
    }
  };
  return std::visit(Describe{}, value);
}

std::ostream& operator<<(std::ostream& out, const SidebarWindows::Change& change) {
  return out << change.description();
}

// --- Geometry ---------------------------------------------------------------

bool SidebarWindows::same(const Rect& a, const Rect& b) {
  // Each of the four values may differ by up to 2, so 100 and 102 match but 100 and 103 do not.
  // Since small differences can add up, compare with a fixed frame and not step by step.
  return std::fabs(a.minX() - b.minX()) <= 2 && std::fabs(a.minY() - b.minY()) <= 2 &&
         std::fabs(a.width() - b.width()) <= 2 && std::fabs(a.height() - b.height()) <= 2;
}

// The screen with the largest overlap wins, and the earlier one on a tie. A frame that merely
// touches a screen's edge shares no area with it and so is on no screen.
std::optional<std::size_t> SidebarWindows::screen(const Rect& frame,
                                                  const std::vector<Rect>& screens) {
  if (screens.empty()) return std::nullopt;
  std::size_t best = 0;
  double bestArea = area(screens[0], frame);
  for (std::size_t i = 1; i < screens.size(); ++i) {
    double a = area(screens[i], frame);
    if (a > bestArea) {
      best = i;
      bestArea = a;
    }
  }
  if (bestArea > 0) return best;
  return std::nullopt;
}

Rect SidebarWindows::fullPage(const Rect& screen) {
  // A screen narrower than the panel's strip leaves an empty page rather than
  // one of negative width.
  double width = std::max(0.0, screen.width() - sidebarWidth - gap);
  return Rect{screen.minX() + sidebarWidth + gap, screen.minY(), width, screen.height()};
}

// The inverse of `fullPage`: for a full page the panel starts exactly at the screen's left edge.
Rect SidebarWindows::sidebarFrame(const Rect& page) {
  return Rect{page.minX() - gap - sidebarWidth, page.minY(), sidebarWidth, page.height()};
}

// The order of steps matters: x is settled before the width is measured from it, and the height
// before y. For a screen ending at 1440, a page at x 1300 and 600 wide has room for 140, gets 320
// and so reaches 180 past the edge.
Rect SidebarWindows::fit(const Rect& frame, const std::vector<Rect>& screens) {
  if (screens.empty()) return frame;
  // A frame on no screen goes to the first screen whole, whatever the number
  // of screens: clamping it into a single remaining screen could leave it
  // mostly off that screen.
  std::optional<std::size_t> index = screen(frame, screens);
  if (!index) return fullPage(screens[0]);
  const Rect& s = screens[*index];

  double x = frame.minX();
  double y = frame.minY();
  double width = frame.width();
  double height = frame.height();

  double left = s.minX() + sidebarWidth + gap;
  if (x < left) x = left;
  // Never moved left to make room, and never narrower than 320.
  if (x + width > s.maxX()) width = std::max(s.maxX() - x, 320.0);
  // With the height capped first, aligning to `maxY` below cannot push y back under `minY`.
  if (height > s.height()) height = s.height();
  if (y < s.minY()) y = s.minY();
  if (y + height > s.maxY()) y = s.maxY() - height;
  return Rect{x, y, width, height};
}

// --- Reading ----------------------------------------------------------------

std::optional<SidebarWindows::Window> SidebarWindows::window(std::optional<WindowID> id) const {
  if (!id) return std::nullopt;
  for (const Window& w : windows_) {
    if (w.id == *id) return w;
  }
  return std::nullopt;
}

// The pointer leads into `windows_`, so adding or closing a window invalidates it. Look the window
// up again after either.
SidebarWindows::Window* SidebarWindows::find(WindowID id) {
  for (Window& w : windows_) {
    if (w.id == id) return &w;
  }
  return nullptr;
}

// Returns copies in opening order, which lets `profileGone` close windows while walking the
// result.
std::vector<SidebarWindows::Window> SidebarWindows::windows(const std::string& profile) const {
  std::vector<Window> result;
  for (const Window& w : windows_) {
    if (w.profile == profile) result.push_back(w);
  }
  return result;
}

std::vector<std::string> SidebarWindows::pages(WindowID id) const {
  // The map keeps its keys ascending, so the result is sorted.
  std::vector<std::string> result;
  for (const auto& [key, owner] : owner_) {
    if (owner == id) result.push_back(key);
  }
  return result;
}

std::size_t SidebarWindows::count(WindowID id, const Live* live) const {
  std::size_t n = 0;
  for (const auto& [key, owner] : owner_) {
    // With a `live` set given, a window whose owned pages are all missing from it counts as empty.
    if (owner == id && (!live || live->contains(key))) ++n;
  }
  return n;
}

// --- Activation ---------------------------------------------------------------

void SidebarWindows::activate(WindowID id) {
  if (find(id)) active_ = id;
}

void SidebarWindows::used(WindowID id, double now) { used_ = Use{id, now}; }

// Focus on another window is ignored until `intent` has passed since the last use. After use of
// window 5 at time 10, window 7 may become active from 10 + `intent` on, while window 5 may at
// once.
bool SidebarWindows::focusMayActivate(WindowID id, double now) const {
  if (!used_ || used_->id == id) return true;
  return now - used_->at >= intent;
}

// --- Opening ----------------------------------------------------------------

SidebarWindows::Change::Opened SidebarWindows::append(const std::string& profile,
                                                      const Rect& frame) {
  // Ids only count up, so a closed window's id is not given out again. New windows go to the back,
  // which `close` and `profileInFront` rely on to find the newest.
  WindowID id = nextID_++;
  windows_.push_back(Window{id, profile, frame});
  active_ = id;
  return Change::Opened{id, profile, frame};
}

// The frame is stored as given; unlike `newWindow`, this does not fit it to a screen.
SidebarWindows::Change SidebarWindows::open(const std::string& profile, const Rect& frame) {
  return append(profile, frame);
}

std::optional<SidebarWindows::Change> SidebarWindows::newWindow(WindowID like,
                                                                const std::vector<Rect>& screens) {
  // A copy, since `append` may reallocate `windows_` while the source's profile is still being
  // read.
  std::optional<Window> source = window(like);
  if (!source) return std::nullopt;
  return append(source->profile, fit(source->frame.offsetBy(30, -30), screens));
}

// An empty result does not mean nothing happened: `active_` may have moved to the window chosen
// here.
std::optional<SidebarWindows::Change> SidebarWindows::profileInFront(
    const std::string& profile, const std::optional<Rect>& frame, const std::vector<Rect>& screens,
    const Live* live, double now) {
  std::vector<Window> ws = windows(profile);
  if (ws.empty()) {
    // With neither a frame nor a screen, the window starts with an empty rectangle.
    Rect page = frame ? *frame : screens.empty() ? Rect{} : fullPage(screens[0]);
    return append(profile, fit(page, screens));
  }

  std::optional<WindowID> target;
  if (frame) {
    double bestArea = 0;
    for (const Window& w : ws) {
      double a = area(w.frame, *frame);
      if (a > bestArea) {
        bestArea = a;
        target = w.id;
      }
    }
  }
  if (!target) {
    // No window overlaps the frame: the newest of the profile is the default, and the active
    // window replaces it if it belongs to the profile.
    target = ws.back().id;
    for (const Window& w : ws) {
      if (active_ && w.id == *active_) target = w.id;
    }
  }

  // Recent use of another window blocks both the activation and the new frame, so the user is not
  // pulled away.
  if (used_ && used_->id != *target && now - used_->at < intent) return std::nullopt;
  active_ = target;

  // Only a window without counted pages takes the given frame; one with pages stays where they
  // are.
  if (!frame || count(*target, live) > 0) return std::nullopt;
  Rect fitted = fit(*frame, screens);
  Window* w = find(*target);
  // If fitting altered the given frame, a change is reported even when the record already matches,
  // because the frame passed in still differs from it.
  if (same(w->frame, fitted) && same(*frame, fitted)) return std::nullopt;
  w->frame = fitted;
  return Change::Fitted{*target, fitted};
}

// --- Pages --------------------------------------------------------------------

std::optional<SidebarWindows::WindowID> SidebarWindows::show(const std::string& key, WindowID id) {
  // An unknown window is refused before ownership is touched. The result is the previous owner,
  // and only when the page really changed windows; the previous window stays open even if this was
  // its last page.
  if (!find(id)) return std::nullopt;
  std::optional<WindowID> old;
  if (auto it = owner_.find(key); it != owner_.end()) old = it->second;
  owner_[key] = id;
  if (old && *old != id) return old;
  return std::nullopt;
}

// The latest placement replaces the earlier one, and `pageFrame` ignores reports that match it.
void SidebarWindows::placed(const std::string& key, const Rect& frame) { placedAt_[key] = frame; }

std::optional<SidebarWindows::Change> SidebarWindows::closed(const std::string& key,
                                                             const Live* live) {
  std::optional<WindowID> w;
  if (auto it = owner_.find(key); it != owner_.end()) {
    w = it->second;
    owner_.erase(it);
  }
  placedAt_.erase(key);
  moving_.erase(key);
  // Ownership was removed above, so the closed page no longer counts. The last remaining window
  // stays open even when empty.
  if (w && windows_.size() >= 2 && count(*w, live) == 0) return close(*w);
  return std::nullopt;
}

// Closes even the last window; callers that must keep one check the number first.
std::optional<SidebarWindows::Change> SidebarWindows::close(WindowID id) {
  const Window* closing = find(id);
  if (!closing) return std::nullopt;

  std::optional<WindowID> heir;
  // Walked from the back so the newest other window of the profile inherits. This must come before
  // the erase below, since `closing` points into `windows_`.
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
    if (it->id != id && it->profile == closing->profile) {
      heir = it->id;
      break;
    }
  }

  // Each branch advances the iterator itself, because erasing an entry invalidates it. Pages that
  // are not live are handed over too.
  for (auto it = owner_.begin(); it != owner_.end();) {
    if (it->second != id) {
      ++it;
    } else if (heir) {
      it->second = *heir;
      ++it;
    } else {
      it = owner_.erase(it);
    }
  }

  std::erase_if(windows_, [id](const Window& w) { return w.id == id; });

  // The active window must still exist: the heir takes over, else the newest window of any
  // profile, else none is active.
  if (active_ == id) {
    if (heir) {
      active_ = heir;
    } else if (!windows_.empty()) {
      active_ = windows_.back().id;
    } else {
      active_.reset();
    }
  }
  return Change::Closed{id, heir};
}

// --- Moves --------------------------------------------------------------------

std::optional<SidebarWindows::Change> SidebarWindows::pageFrame(const std::string& key,
                                                                const Rect& frame, double now) {
  if (auto it = placedAt_.find(key); it != placedAt_.end()) {
    // The browser reporting where we put it: keep the record for later echoes.
    if (same(it->second, frame)) return std::nullopt;
    // The first report that differs ends the echo check. From then on even a return to the placed
    // position counts as a move.
    placedAt_.erase(it);
  }

  auto owned = owner_.find(key);
  if (owned == owner_.end()) return std::nullopt;
  Window* w = find(owned->second);
  if (!w) return std::nullopt;

  // A drag arrives as many reports, and `w->frame` follows each one, so the start is carried over
  // from the first. For x going 0, 100, 200 the start stays 0, while the time is renewed and the
  // wait in `settle` begins again.
  Rect start = w->frame;
  if (auto it = moving_.find(key); it != moving_.end()) start = it->second.start;
  moving_[key] = Moving{frame, now, start};

  // Tested after the move is recorded, so a small shift that reports no change is still settled
  // later.
  if (same(w->frame, frame)) return std::nullopt;
  w->frame = frame;
  return Change::Followed{w->id, frame};
}

std::vector<SidebarWindows::Change> SidebarWindows::settle(double now,
                                                           const std::vector<Rect>& screens,
                                                           const Live* live) {
  std::vector<Change> out;
  // Work on a snapshot: handling one move may close windows, never add moves.
  const std::map<std::string, Moving> snapshot = moving_;
  for (const auto& [key, m] : snapshot) {
    // A page counts as at rest once `settleDelay` has passed since its last report.
    if (now - m.at < settleDelay) continue;
    moving_.erase(key);
    settleOne(key, m, screens, live, out);
  }
  return out;
}

// Tries three outcomes in order: joining another window, splitting off onto another screen, and
// fitting in place. The first that applies ends the move.
void SidebarWindows::settleOne(const std::string& key, const Moving& m,
                               const std::vector<Rect>& screens, const Live* live,
                               std::vector<Change>& out) {
  auto owned = owner_.find(key);
  // Closing a window without an heir drops its pages but leaves their pending moves, which end
  // here.
  if (owned == owner_.end()) return;
  const WindowID from = owned->second;
  const Window* fromWindow = find(from);
  if (!fromWindow) return;
  // Copied because `append` below can move the windows in memory, which would leave a reference
  // dangling.
  const std::string profile = fromWindow->profile;

  // Dropped onto another window of the same profile: the page joins it.
  const base::Point centre = m.frame.center();
  std::optional<WindowID> into;
  for (const Window& w : windows_) {
    if (w.id != from && w.profile == profile && w.frame.contains(centre)) {
      into = w.id;
      break;
    }
  }
  if (into) {
    // Ownership changes before the count, so the moved page no longer keeps its old window open.
    owner_[key] = *into;
    active_ = into;
    out.push_back(Change::Joined{key, *into});
    if (count(from, live) == 0) {
      // The window just joined has the same profile, so `close` finds an heir.
      if (auto change = close(from)) out.push_back(*change);
    } else {
      // The window keeps its other pages where they were; its panel followed
      // the dragged page and must go back to them rather than stay over the
      // window the page joined.
      find(from)->frame = m.start;
      out.push_back(Change::Followed{from, m.start});
    }
    return;
  }

  // Dragged to another screen from a window that keeps other pages: the page
  // splits off into a new window there, and the old window stays where it was.
  std::optional<std::size_t> before = screen(m.start, screens);
  std::optional<std::size_t> after = screen(m.frame, screens);
  // Leaving all screens also makes `before` and `after` differ; `fit` then gives the new window
  // the first screen's full page. The count includes the dragged page, so 2 means at least one
  // other stays behind.
  if (before != after && count(from, live) >= 2) {
    find(from)->frame = m.start;
    out.push_back(Change::Followed{from, m.start});
    // `append` also makes the new window active. `Opened` is reported before `Joined`, so the id
    // is known when the page is assigned to it.
    Change::Opened opened = append(profile, fit(m.frame, screens));
    out.push_back(opened);
    owner_[key] = opened.id;
    out.push_back(Change::Joined{key, opened.id});
    return;
  }

  // Reached when the page stays with its window. Nothing is reported if the drop position already
  // fits within the tolerance of `same`.
  Rect fitted = fit(m.frame, screens);
  if (!same(fitted, m.frame)) {
    find(from)->frame = fitted;
    out.push_back(Change::Fitted{from, fitted});
  }
}

// --- Other --------------------------------------------------------------------

std::optional<SidebarWindows::Change> SidebarWindows::refit(WindowID id, const Rect& frame) {
  // The frame is taken as it is, without fitting. An unknown window, or a frame within tolerance,
  // changes nothing.
  Window* w = find(id);
  if (!w || same(w->frame, frame)) return std::nullopt;
  w->frame = frame;
  return Change::Fitted{id, frame};
}

std::vector<SidebarWindows::Change> SidebarWindows::profileGone(const std::string& profile) {
  std::vector<Change> out;
  // Walks a copy, since `close` erases from `windows_`. With windows 1 and 2 of this profile and 3
  // of another, 1 closes into 2 and then 2 closes with no heir. Without window 3, window 2 would
  // stay as the last one.
  for (const Window& w : windows(profile)) {
    if (windows_.size() < 2) break;
    if (auto change = close(w.id)) out.push_back(*change);
  }
  return out;
}

std::vector<SidebarWindows::Change> SidebarWindows::dropStale(const std::set<std::string>& keep,
                                                              const Live* live) {
  // Ids are gathered first because closing inside the loop would invalidate its iterator.
  std::vector<WindowID> stale;
  for (const Window& w : windows_) {
    if (!keep.contains(w.profile) && count(w.id, live) == 0) stale.push_back(w.id);
  }
  std::vector<Change> out;
  for (WindowID id : stale) {
    // The last window stays even when it is stale, so this cannot leave the record without
    // windows.
    if (windows_.size() < 2) break;
    if (auto change = close(id)) out.push_back(*change);
  }
  return out;
}

}  // namespace sidebar
