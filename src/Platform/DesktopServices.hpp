#pragma once

// What the application asks of the desktop beyond windows: opening addresses
// and files in the user's programs (xdg-open, one argument, never a shell),
// showing a file in the file manager, the login item (an XDG autostart
// entry), the reduce-motion preference, and what a file is (its content type,
// a description, a thumbnail).

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Base/Result.hpp"
#include "Platform/ImageBuffer.hpp"

namespace platform {

class DesktopServices {
 public:
  DesktopServices() = default;
  ~DesktopServices();
  DesktopServices(const DesktopServices&) = delete;
  DesktopServices& operator=(const DesktopServices&) = delete;

  // Opens an address in the user's programs. Only http, https and mailto
  // addresses are opened; anything else fails without starting a program.
  base::Status openURL(std::string_view url);
  // Opens a file or folder the application listed itself; the path must be
  // absolute.
  base::Status openFile(const std::filesystem::path& path);
  // Shows the file selected in the file manager (its D-Bus FileManager1
  // interface), else opens the folder that holds it with the program the
  // desktop names for folders; fails, starting nothing, where it names none.
  base::Status reveal(const std::filesystem::path& path);
  // Whether the desktop names a program that opens folders: the default for
  // "inode/directory" among its applications, which xdg-open uses outside a
  // desktop session. Without one xdg-open fails unseen, or hands the folder
  // to a web browser. Tests replace it.
  std::function<bool()> opensFolders = hasFolderProgram;
  static bool hasFolderProgram();

  // Shows a desktop notification (org.freedesktop.Notifications on the
  // session bus), without waiting for it; plain text, never markup. Nothing
  // happens when the desktop has no notification service.
  static void notify(const std::string& title, const std::string& body);

  // Whether the user asked for less motion (GNOME's enable-animations off).
  // False when the setting is not installed.
  static bool reduceMotion();
  // Whether the desktop runs a power-saving profile (the ActiveProfile of
  // the power-profiles service is "power-saver"). False when no such service
  // answers. Asked of the system bus at most every few seconds; otherwise the
  // last answer, so it is cheap to call on every frame. Main thread only.
  static bool powerSaver();

  // Addresses that may be handed to xdg-open.
  static bool isOpenableURL(std::string_view url);

 private:
  base::Status start(const std::string& argument);
  void reapFinished();
  std::vector<pid_t> children_;
};

// The login item: an autostart entry that starts the application at login.
class LoginItem {
 public:
  // `folder` is the autostart folder; `executable` the program to start.
  LoginItem(std::filesystem::path folder, std::string executable);
  // $XDG_CONFIG_HOME/autostart, else ~/.config/autostart.
  static std::filesystem::path defaultFolder();

  // Whether an entry of ours starts this executable and is not hidden.
  bool enabled() const;
  // Fails, touching nothing, when the autostart folder is a symbolic link.
  base::Status setEnabled(bool enabled);
  std::filesystem::path file() const { return folder_ / "dev.drennick.quorvel.desktop"; }

  // The entry's text, with the executable quoted as desktop entries require
  // (so a path with blanks, quotes or "%" starts exactly that program).
  static std::string entryText(const std::string& executable);
  // The executable an entry starts (the first argument of its Exec line);
  // nothing when there is none or it cannot be read.
  static std::optional<std::string> executableOf(std::string_view entryText);

 private:
  std::filesystem::path folder_;
  std::string executable_;
};

// What a click on a file the application listed does with it. Documents and
// folders open with the user's program for them; what would run instead of
// opening (a file with an execute bit, an ELF program, a script by its "#!"
// line or its name, a desktop launcher by its name or its first lines) is
// only shown in the file manager, so that one click on a downloaded file never
// starts it. Symbolic links are judged by what they point to as well as by
// their own name. A file that cannot be read is judged by its name alone.
enum class FileActivation { open, reveal };
FileActivation activationOf(const std::filesystem::path& path);

// What a file is, from its name and first bytes: a content type such as
// "image/png" ("application/octet-stream" when unknown).
std::string contentTypeOf(const std::filesystem::path& path);
// A description a person reads ("PNG image").
std::string describeContentType(const std::string& contentType);
// The name of the icon that stands for a content type ("image-x-generic").
std::string iconNameOf(const std::string& contentType);
bool isImageType(const std::string& contentType);
bool isMovieType(const std::string& contentType);
// The content type a file's name suggests, without reading the file: quick
// enough for listing a whole folder. Safe on any thread (the type tables are
// read under their own lock).
std::string contentTypeForName(std::string_view fileName);
// Images are read only from regular files of at most maxImageFileBytes
// (opened without blocking: a FIFO or device named like an image fails at
// once), and decoded only when their header declares at most maxImagePixels:
// a small file may declare an image of gigabytes.
inline constexpr std::int64_t maxImagePixels = 16 * 1024 * 1024;
inline constexpr std::int64_t maxImageFileBytes = 256 * 1024 * 1024;
// An image file scaled to fit `maxSize` (keeping its proportions), in the
// window surface's pixel format. Fails for files that are not images.
base::Result<ImageBuffer> thumbnail(const std::filesystem::path& path, int maxSize);
// An image file at its own size, or scaled down to fit `maxSize` when it is
// larger (keeping its proportions), upright, in the window surface's pixel
// format. Fails for files that are missing, unreadable or not images.
base::Result<ImageBuffer> loadImage(const std::filesystem::path& path, int maxSize);

}  // namespace platform
