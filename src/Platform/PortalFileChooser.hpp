#pragma once

// Asking where to save a file, or which file to open, through the desktop's
// own file chooser: the FileChooser interface of the desktop portal
// (org.freedesktop.portal.Desktop on the session bus). The conversation runs off the loop (base::OffLoopJobs) with
// its own D-Bus connection, so the main loop keeps running while the chooser is
// open; the answer is posted back to the loop's thread.
//
// The portal answers on a request object whose path it derives from our
// connection's name and a token of ours; only a Response from the peer that
// owns the portal's name, on that path, is taken. Only a local file:// address
// is accepted as the place to save or the file to open: anything else is
// refused with a reason, and the caller writes or reads nothing.
//
// One request at a time: a request made while the chooser is open is answered
// at once as cancelled and the open chooser stays. Destroying the chooser
// cancels its conversation without answering and without waiting for it to
// end (base::OffLoopJobs). Main thread only, apart from the thread it runs
// itself.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Base/OffLoop.hpp"
#include "Base/Result.hpp"
#include "Base/RunLoop.hpp"

namespace platform {

class PortalFileChooser {
 public:
  static constexpr std::string_view busName = "org.freedesktop.portal.Desktop";
  static constexpr std::string_view objectPath = "/org/freedesktop/portal/desktop";
  static constexpr std::string_view interfaceName = "org.freedesktop.portal.FileChooser";
  static constexpr std::string_view requestInterface = "org.freedesktop.portal.Request";
  // How long the portal may take to take the request (it may first have to
  // be started); the user's time with the chooser is not bounded.
  static constexpr int callTimeoutMs = 15000;

  enum class Outcome {
    chosen,     // `path` is where to save, or the file to open
    cancelled,  // the user closed the chooser without choosing
    refused,    // a place was chosen that is no local file; `problem` says why
    failed,     // no portal, or it could not ask: the caller asks another way
  };
  struct Answer {
    Outcome outcome = Outcome::failed;
    std::filesystem::path path;
    std::string problem;
    // Failed only because the desktop has no portal (or no session bus): the
    // common case on a plain window manager, logged as a plain line.
    bool noPortal = false;
  };
  using Done = std::function<void(Answer)>;

  // A chooser over the session bus, or over the bus at `busAddress` when one
  // is given.
  explicit PortalFileChooser(base::RunLoop& loop, std::string busAddress = {});
  ~PortalFileChooser();
  PortalFileChooser(const PortalFileChooser&) = delete;
  PortalFileChooser& operator=(const PortalFileChooser&) = delete;

  // Opens the chooser titled `title` proposing `currentName`; `done` runs
  // once on the loop's thread.
  void saveFile(const std::string& title, const std::string& currentName, Done done);
  // Opens the chooser titled `title` for one existing file to open; `done`
  // runs once on the loop's thread.
  void openFile(const std::string& title, Done done);
  // A chooser is open (its answer has not come back yet).
  bool busy() const { return static_cast<bool>(done_); }

  // The local path a file:// address names (percent escapes decoded); an
  // error for any other scheme, another host, or an address that is not
  // well formed.
  static base::Result<std::filesystem::path> pathFromURI(std::string_view uri);

 private:
  struct Conversation;

  // `method` is the portal's "SaveFile" or "OpenFile".
  void ask(const char* method, const std::string& title, const std::string& currentName, Done done);
  void finish(Answer answer);
  void stopConversation();

  base::RunLoop& loop_;
  std::string busAddress_;
  Done done_;
  std::shared_ptr<Conversation> conversation_;
  // Last: answers reach only the chooser that is alive.
  base::OffLoopJobs conversations_{loop_};
};

}  // namespace platform
