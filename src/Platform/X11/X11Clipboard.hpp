#pragma once

// The CLIPBOARD selection, both ways.
//
// - Setting text takes the selection for our owner window and keeps the
//   text while we own it; other programs are offered it as UTF-8 (under
//   UTF8_STRING, text/plain;charset=utf-8 and TEXT) and as Latin-1 (STRING).
// - Reading asks the owner for UTF-8, then for Latin-1 from an older
//   program; while we own the selection our own text is given without a
//   round trip. Reads made while one is under way share its answer. An owner
//   that does not answer within `wait`, or answers with the incremental
//   protocol, gives nothing.
//
// Times are server times (0: CurrentTime).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Base/RunLoop.hpp"
#include "Base/WeakPtrFactory.hpp"

union _XEvent;

namespace platform::x11 {

class Connection;

class Clipboard {
 public:
  // How long another program may take to hand over the clipboard.
  static constexpr double wait = 1.0;

  // `owner` is our unmapped window that owns the selection and receives the
  // text other programs send.
  Clipboard(Connection& connection, base::RunLoop& loop, unsigned long owner);
  ~Clipboard();
  Clipboard(const Clipboard&) = delete;
  Clipboard& operator=(const Clipboard&) = delete;

  void setText(const std::string& text, unsigned long time);
  // `done` runs on a later turn of the loop, with nothing when no text came.
  void readText(std::function<void(std::optional<std::string>)> done, unsigned long time);

  // Events on the owner window.
  void handleSelectionRequest(const _XEvent& event);
  void handleSelectionNotify(const _XEvent& event);
  void handleSelectionClear(const _XEvent& event);

 private:
  void finishRead(std::optional<std::string> text);

  Connection& connection_;
  base::RunLoop& loop_;
  unsigned long owner_;

  std::optional<std::string> text_;  // while we own CLIPBOARD
  std::vector<std::function<void(std::optional<std::string>)>> waiters_;
  unsigned long target_ = 0;  // the target asked for, while a read is in flight
  base::Timer timeout_;

  // Last: its handles expire before the other members go.
  base::WeakPtrFactory<Clipboard> weak_{this};
};

}  // namespace platform::x11
