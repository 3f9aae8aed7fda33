/*
 * Connects the application to the desktop session: it opens addresses and files through xdg-open,
 * talks to the file manager, notification and power-profile services over D-Bus, decides whether a
 * clicked file is opened or only shown, maintains the autostart entry and decodes images. The
 * D-Bus helpers treat a missing bus or service as an ordinary answer and fall back to another
 * route or to false. Opening leaves child processes behind, whose ids are kept until a later
 * request collects them. The autostart text is written and read back by mirrored steps, which must
 * change together. Images pass through one descriptor-holding type that applies the limits before
 * any pixels are decoded.
 */
#include "Platform/DesktopServices.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "Base/Clock.hpp"
#include "Base/Errno.hpp"
#include "Base/Files.hpp"
#include "Base/Log.hpp"
#include "Base/Spawn.hpp"
#include "Base/Text.hpp"

namespace platform {

namespace {

// Drops one reference when the owning pointer goes. std::unique_ptr skips its deleter for null, so
// a GLib call that returned null can be wrapped directly and tested afterwards.
template <class T>
struct GFree {
  void operator()(T* p) const { g_object_unref(p); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GFree<T>>;

// For strings that GLib hands over to the caller. Strings borrowed from another object, such as
// the content type inside a GFileInfo, must not be put in one of these.
struct GCharFree {
  void operator()(gchar* p) const { g_free(p); }
};
using GString_ = std::unique_ptr<gchar, GCharFree>;


}  // namespace

// --- Opening ---

DesktopServices::~DesktopServices() { reapFinished(); }

bool DesktopServices::isOpenableURL(std::string_view url) {
  auto colon = url.find(':');
  // A colon in first place would leave an empty scheme, and scheme[0] below needs at least one
  // character.
  if (colon == std::string_view::npos || colon == 0) return false;
  std::string_view scheme = url.substr(0, colon);
  if (!std::isalpha(static_cast<unsigned char>(scheme[0]))) return false;
  for (char c : scheme) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
  }
  // Schemes are compared in lower case, so "HTTPS:" passes like "https:", while "file:" and "ftp:"
  // are refused although they are well formed.
  std::string s = base::asciiLowercased(scheme);
  if (s != "http" && s != "https" && s != "mailto") return false;
  // One argument, one line: no control characters reach the opener.
  return std::ranges::none_of(url, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// Finished children are collected before a new one is started, so the list holds little more than
// the openers still running. Success means that xdg-open was started, not that it found a program
// for the argument: its exit status is never looked at.
base::Status DesktopServices::start(const std::string& argument) {
  reapFinished();
  auto pid = base::spawn({"xdg-open", argument});
  if (!pid) return pid.error();
  children_.push_back(pid.value());
  return base::success();
}

void DesktopServices::reapFinished() {
  // xdg-open hands over and ends at once; its exit is collected here, on the
  // next request, so no finished child lingers for long.
  std::erase_if(children_, [](pid_t pid) {
    int status = 0;
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    // With WNOHANG, waitpid returns the pid once the child has ended, 0 while it still runs and -1
    // when there is no such child to wait for. Only the 0 case keeps the entry, so the call never
    // blocks and no pid is waited for again after it was collected.
    return done == pid || done < 0;
  });
}

base::Status DesktopServices::openURL(std::string_view url) {
  if (!isOpenableURL(url)) return base::Status::failure("not an address to open: " + base::escapeControl(url));
  return start(std::string(url));
}

base::Status DesktopServices::openFile(const std::filesystem::path& path) {
  // An absolute path starts with a slash, so xdg-open cannot take it for an option, and its
  // meaning does not depend on the working directory.
  if (!path.is_absolute()) return base::Status::failure("not an absolute path: " + path.string());
  return start(path.string());
}

// Asks the file manager over D-Bus to show the file selected in its folder. If the URI, the bus or
// the call fails, it opens the parent folder instead, which loses the selection, and only when
// opensFolders is set and returns true.
base::Status DesktopServices::reveal(const std::filesystem::path& path) {
  if (!path.is_absolute()) return base::Status::failure("not an absolute path: " + path.string());
  GError* error = nullptr;
  GString_ uri(g_filename_to_uri(path.c_str(), nullptr, &error));
  if (uri) {
    GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    if (bus) {
      const gchar* uris[] = {uri.get(), nullptr};
      // Any reply counts as success, as its content is not used. The call blocks, so the 1000 ms
      // limit bounds how long a silent file manager can delay the fallback.
      GVariant* reply = g_dbus_connection_call_sync(
          bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
          "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
      if (reply) {
        g_variant_unref(reply);
        return base::success();
      }
    }
  }
  // Only the URI conversion can have set this; the bus calls are passed no error pointer.
  if (error) g_error_free(error);
  if (!opensFolders || !opensFolders()) {
    return base::Status::failure("no file manager is installed to show " + base::escapeControl(path.string()));
  }
  return openFile(path.parent_path());
}

bool DesktopServices::hasFolderProgram() {
  // FALSE accepts a program that takes only local paths, not URIs. The returned object carries a
  // reference that has to be dropped even though only its existence matters.
  GAppInfo* program = g_app_info_get_default_for_type("inode/directory", FALSE);
  if (!program) return false;
  g_object_unref(program);
  return true;
}

void DesktopServices::notify(const std::string& title, const std::string& body) {
  GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (!bus) return;
  // The body may carry markup on some servers: our text is escaped so it
  // shows as written.
  gchar* escaped = g_markup_escape_text(body.c_str(), -1);
  GVariantBuilder actions;
  // Left empty, so the notification offers no buttons. g_variant_new consumes both builders when
  // it packs the message, so neither is cleared afterwards.
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  // The notification specification types this hint as a byte, where 2 is the critical level; a
  // plain integer would have the wrong type.
  g_variant_builder_add(&hints, "{sv}", "urgency", g_variant_new_byte(2));
  g_dbus_connection_call(bus.get(), "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                         "org.freedesktop.Notifications", "Notify",
                         g_variant_new("(susssasa{sv}i)", "Quorvel", 0u, "dialog-warning", title.c_str(), escaped,
                                       &actions, &hints, -1),
                         nullptr, G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr, nullptr);
  // The message holds its own copy of the text, so the escaped string can go before the call has
  // been sent.
  g_free(escaped);
  // Sent before the connection may go: the call is queued on the bus's own
  // thread, which the flush waits for.
  g_dbus_connection_flush_sync(bus.get(), nullptr, nullptr);
}

bool DesktopServices::reduceMotion() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (!source) return false;
  // g_settings_new aborts the process when its schema is not installed, and reading an unknown key
  // aborts too. Both are therefore looked up first, and on a desktop without them motion is simply
  // not reduced. TRUE searches the parent schema sources as well.
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE);
  if (!schema) return false;
  bool has = g_settings_schema_has_key(schema, "enable-animations");
  g_settings_schema_unref(schema);
  if (!has) return false;
  GObjectPtr<GSettings> settings(g_settings_new("org.gnome.desktop.interface"));
  return !g_settings_get_boolean(settings.get(), "enable-animations");
}

namespace {

// The ActiveProfile property of one power-profiles service on the system
// bus; nothing when the service does not answer.
std::optional<std::string> activeProfile(GDBusConnection* bus, const char* name, const char* path) {
  // NO_AUTO_START keeps the question from launching a service that is not running, and 250 ms
  // bounds the wait for one that does not answer. The "(v)" reply type makes a differently shaped
  // reply fail the call, so the unpacking below can rely on it.
  GVariant* reply = g_dbus_connection_call_sync(
      bus, name, path, "org.freedesktop.DBus.Properties", "Get", g_variant_new("(ss)", name, "ActiveProfile"),
      G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, 250, nullptr, nullptr);
  if (!reply) return std::nullopt;
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  std::optional<std::string> profile;
  // The string belongs to the variant, so it is copied into the result before the variant is
  // released. A value of another type leaves the result empty, as if the service had not answered.
  if (value && g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) profile = g_variant_get_string(value, nullptr);
  if (value) g_variant_unref(value);
  g_variant_unref(reply);
  return profile;
}

bool askPowerSaver() {
  GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr));
  if (!bus) return false;
  // The service's newer name first, then the one older releases own.
  auto profile = activeProfile(bus.get(), "org.freedesktop.UPower.PowerProfiles",
                               "/org/freedesktop/UPower/PowerProfiles");
  if (!profile) profile = activeProfile(bus.get(), "net.hadess.PowerProfiles", "/net/hadess/PowerProfiles");
  // An empty optional never equals a string, so no answer from either service counts as not saving
  // power.
  return profile == "power-saver";
}

}  // namespace

bool DesktopServices::powerSaver() {
  // Asked on every animation frame: the bus is asked again only after this
  // long, so a change of profile shows within a few seconds.
  constexpr double refresh = 5;
  // Shared by every instance. Being empty at first, it makes the first call ask whatever the clock
  // says. A failed query is remembered as false and also holds for the full interval, so a missing
  // service is not asked on each frame. The call that does ask blocks its caller meanwhile.
  static std::optional<double> askedAt;
  static bool saving = false;
  const double now = base::SystemClock().monotonic();
  if (!askedAt || now - *askedAt >= refresh) {
    saving = askPowerSaver();
    askedAt = now;
  }
  return saving;
}

// --- What a click does with a file ---

namespace {

// Names that a desktop's opener hands to an interpreter or a program loader
// rather than to a viewer.
bool runsByName(const std::filesystem::path& path) {
  static constexpr std::string_view kRunnable[] = {
      ".desktop", ".sh",  ".bash", ".zsh", ".ksh", ".csh", ".tcsh", ".fish", ".py",  ".pyw", ".pl",
      ".rb",      ".lua", ".tcl",  ".php", ".run", ".bin", ".appimage", ".jar", ".exe", ".msi", ".bat",
      ".cmd",     ".com", ".ps1",  ".vbs",
  };
  // Only the last extension counts, in lower case: "Setup.EXE" gives ".exe" and "notes.txt.sh"
  // gives ".sh", both runnable, while ".bashrc" has no extension at all.
  const std::string extension = base::asciiLowercased(path.extension().string());
  return std::ranges::find(kRunnable, std::string_view(extension)) != std::end(kRunnable);
}

}  // namespace

// Tests the cheap evidence first: the name, the name behind any links, the execute bits, then the
// first bytes. One sign that the file would run is enough for reveal; open is the answer when none
// is found.
FileActivation activationOf(const std::filesystem::path& path) {
  if (runsByName(path)) return FileActivation::reveal;
  std::error_code error;
  // A link may hide the real name: "report.pdf" pointing at "install.sh" passes the first test and
  // is caught here. A path that cannot be resolved goes on to the tests below.
  const std::filesystem::path target = std::filesystem::canonical(path, error);
  if (!error && runsByName(target)) return FileActivation::reveal;
  // Opened without blocking and without becoming a terminal's: a pipe or a
  // device named like a document must not hold the main thread.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    struct stat info {};
    // A file that cannot be opened for reading may still be executable, and stat needs no read
    // permission on the file itself. Directories are left out because their execute bits mean
    // permission to enter.
    if (::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) && (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0) {
      return FileActivation::reveal;
    }
    return FileActivation::open;
  }
  struct stat info {};
  std::string head;
  bool runs = false;
  if (::fstat(fd, &info) == 0) {
    if (S_ISDIR(info.st_mode)) {
      ::close(fd);
      return FileActivation::open;
    }
    // Any of the three execute bits counts, whether or not it applies to this user.
    runs = (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
    // Only regular files are read, so a pipe or device loses no data to this check.
    if (!runs && S_ISREG(info.st_mode)) {
      head.resize(512);
      const ssize_t got = ::read(fd, head.data(), head.size());
      // A failed read gives -1, which must become an empty head before the conversion to an
      // unsigned size. A short file keeps just the bytes that were read.
      head.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    }
  }
  ::close(fd);
  if (runs) return FileActivation::reveal;
  // The literal is split because a hex escape takes every hex digit that follows, and the E of
  // "ELF" is one.
  if (head.starts_with("\x7f" "ELF") || head.starts_with("#!")) return FileActivation::reveal;
  // A launcher under another name: the opener knows it by its group header
  // as well, so one in the first bytes is enough to be careful.
  if (head.find("[Desktop Entry]") != std::string::npos) return FileActivation::reveal;
  return FileActivation::open;
}

// --- Login item ---

namespace {

// Characters that make an Exec argument need quotes.
bool reserved(char c) {
  return std::string_view(" \t\n\"'\\><~|&;$*?#()`").find(c) != std::string_view::npos;
}

// Writes one argument by the Exec quoting rules. Inside quotes a backslash goes before ", `, $ and
// \; the other reserved characters need only the quotes. An empty argument becomes "" so that it
// does not vanish.
std::string quoteArgument(const std::string& argument) {
  std::string quoted;
  bool needsQuotes = argument.empty() || std::ranges::any_of(argument, reserved);
  if (needsQuotes) quoted += '"';
  for (char c : argument) {
    if (needsQuotes && (c == '"' || c == '`' || c == '$' || c == '\\')) quoted += '\\';
    if (c == '%') {
      quoted += "%%";  // a lone % would start a field code
      continue;
    }
    quoted += c;
  }
  if (needsQuotes) quoted += '"';
  return quoted;
}

// The string escapes every desktop-entry value has.
std::string escapeValue(const std::string& value) {
  std::string out;
  for (char c : value) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

std::string unescapeValue(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept. For a pair not listed below,
    // the backslash is dropped and the second character stays.
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    char next = value[++i];
    switch (next) {
      case 's': out += ' '; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      default: out += next;
    }
  }
  return out;
}

// Returns the first value of the key inside the [Desktop Entry] group, unescaped, or nothing. The
// same key in another group, such as one for an action, is passed over.
std::optional<std::string> entryValue(std::string_view text, std::string_view key) {
  bool inEntry = false;
  while (!text.empty()) {
    auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.starts_with('[')) {
      inEntry = line == "[Desktop Entry]";
      continue;
    }
    if (!inEntry || !line.starts_with(key)) continue;
    std::string_view rest = line.substr(key.size());
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    // The key matched only as a prefix so far. Looking for "Exec", a line "ExecOther=x" leaves
    // "Other=x" here and is skipped, while "Exec = x" is accepted.
    if (rest.empty() || rest.front() != '=') continue;
    rest.remove_prefix(1);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    return unescapeValue(rest);
  }
  return std::nullopt;
}

}  // namespace

LoginItem::LoginItem(std::filesystem::path folder, std::string executable)
    : folder_(std::move(folder)), executable_(std::move(executable)) {}

std::filesystem::path LoginItem::defaultFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored, as the base directory specification asks, and the
  // folder under HOME is used.
  if (config && *config == '/') return std::filesystem::path(config) / "autostart";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home ? home : "") / ".config" / "autostart";
}

std::string LoginItem::entryText(const std::string& executable) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Quorvel\n"
         "Exec=" + escapeValue(quoteArgument(executable)) + "\n"
         "X-GNOME-Autostart-enabled=true\n";
}

// Recovers the program from the Exec line, ignoring any arguments after it. It returns nothing
// when the key is missing, a quote is left open or the program is empty.
std::optional<std::string> LoginItem::executableOf(std::string_view entryText) {
  auto exec = entryValue(entryText, "Exec");
  if (!exec) return std::nullopt;
  std::string_view line = *exec;
  std::string argument;
  std::size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  if (i < line.size() && line[i] == '"') {
    for (++i; i < line.size() && line[i] != '"'; ++i) {
      // Steps over the backslash, so an escaped quote is added to the argument and does not end
      // it.
      if (line[i] == '\\' && i + 1 < line.size()) ++i;
      argument += line[i];
    }
    if (i == line.size()) return std::nullopt;  // no closing quote
  } else {
    for (; i < line.size() && line[i] != ' '; ++i) argument += line[i];
  }
  std::string plain;
  for (std::size_t k = 0; k < argument.size(); ++k) {
    plain += argument[k];
    // Undoes the doubling from quoteArgument: "50%%" becomes "50%". A single % is kept as it is.
    if (argument[k] == '%' && k + 1 < argument.size() && argument[k + 1] == '%') ++k;
  }
  if (plain.empty()) return std::nullopt;
  return plain;
}

bool LoginItem::enabled() const {
  auto text = base::readFileIfPresent(file(), 64 * 1024);
  if (!text || !text.value()) return false;
  // A missing key compares unequal to any string, so only an explicit "true" here, or "false" on
  // the next line, turns the entry off.
  if (entryValue(**text, "Hidden") == "true") return false;
  if (entryValue(**text, "X-GNOME-Autostart-enabled") == "false") return false;
  // An entry that starts another executable, such as a copy of the program elsewhere, does not
  // count as enabled; setEnabled(true) would replace it.
  return executableOf(**text) == executable_;
}

base::Status LoginItem::setEnabled(bool enabled) {
  std::error_code error;
  // The entry is ours to write only in a real folder: through a link it
  // would land wherever the link points.
  if (std::filesystem::symlink_status(folder_, error).type() == std::filesystem::file_type::symlink) {
    return base::Status::failure("cannot change " + file().string() + ": " + folder_.string() +
                                 " is a symbolic link, which is not followed");
  }
  if (!enabled) {
    // Removing a file that is not there is no error, so disabling twice succeeds.
    std::filesystem::remove(file(), error);
    if (error) return base::Status::failure("cannot remove " + file().string() + ": " + error.message());
    return base::success();
  }
  std::filesystem::create_directories(folder_, error);
  if (error) return base::Status::failure("cannot create " + folder_.string() + ": " + error.message());
  return base::atomicWrite(file(), entryText(executable_), 0644);
}

// --- Files ---

std::string contentTypeOf(const std::filesystem::path& path) {
  GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
  GObjectPtr<GFileInfo> info(g_file_query_info(file.get(), G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                               G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
  // The string belongs to info, which therefore has to live until the last use of type. Without
  // file information, for example when the file does not exist, the type is guessed from the name
  // alone.
  const char* type = info ? g_file_info_get_content_type(info.get()) : nullptr;
  if (!type) {
    gboolean uncertain = FALSE;
    GString_ guessed(g_content_type_guess(path.c_str(), nullptr, 0, &uncertain));
    GString_ mime(guessed ? g_content_type_get_mime_type(guessed.get()) : nullptr);
    return mime ? mime.get() : "application/octet-stream";
  }
  GString_ mime(g_content_type_get_mime_type(type));
  return mime ? mime.get() : type;
}

std::string describeContentType(const std::string& contentType) {
  GString_ description(g_content_type_get_description(contentType.c_str()));
  return description ? description.get() : contentType;
}

std::string iconNameOf(const std::string& contentType) {
  GString_ name(g_content_type_get_generic_icon_name(contentType.c_str()));
  return name ? name.get() : "text-x-generic";
}

bool isImageType(const std::string& contentType) { return contentType.starts_with("image/"); }

namespace {

// The pixbuf turned upright by its embedded orientation, in the window
// surface's pixel format.
ImageBuffer bufferFrom(GdkPixbuf* loaded) {
  GObjectPtr<GdkPixbuf> oriented(gdk_pixbuf_apply_embedded_orientation(loaded));
  GdkPixbuf* pixbuf = oriented.get();
  int width = gdk_pixbuf_get_width(pixbuf);
  int height = gdk_pixbuf_get_height(pixbuf);
  int channels = gdk_pixbuf_get_n_channels(pixbuf);
  bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
  int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
  ImageBuffer image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Rows are stride bytes apart, which may be more than width * channels because of padding,
      // so a pixel's address cannot be computed from the width.
      const guchar* p = pixels + y * stride + x * channels;
      std::uint32_t a = alpha ? p[3] : 255;
      // Adding 127 rounds to the nearest value: a channel of 200 at alpha 128 gives (25600 + 127)
      // / 255 = 100. At alpha 255 the channel is unchanged.
      auto premultiplied = [a](guchar c) { return static_cast<std::uint32_t>((c * a + 127) / 255); };
      image.setPixel(x, y, (a << 24) | (premultiplied(p[0]) << 16) | (premultiplied(p[1]) << 8) | premultiplied(p[2]));
    }
  }
  return image;
}

// Takes over the error and frees it, so the message is copied first and the caller must not touch
// the error again. Null is accepted.
base::Error loadError(const std::filesystem::path& path, GError* error) {
  std::string message = error ? error->message : "cannot read the image";
  if (error) g_error_free(error);
  return base::Error{"no image in " + path.string() + ": " + message};
}

}  // namespace

namespace {

// An image file held open for decoding. The decoder is given the path of the
// open descriptor, so it reads exactly the regular file checked here, never
// whatever the name points at a moment later.
class ImageFile {
 public:
  ImageFile(const ImageFile&) = delete;
  ImageFile& operator=(const ImageFile&) = delete;
  ~ImageFile() {
    if (fd_ >= 0) ::close(fd_);
  }

  // Opens `path` if it is a regular file within the size limit and its
  // header declares an image within the pixel limit.
  static base::Result<std::unique_ptr<ImageFile>> open(const std::filesystem::path& path) {
    auto fail = [&](const std::string& why) { return base::Error{"no image in " + path.string() + ": " + why}; };
    // O_NONBLOCK: opening a FIFO for reading would wait for a writer.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return fail(base::errnoText(errno));
    // Owns the descriptor from here on, so every early return below closes it.
    std::unique_ptr<ImageFile> file(new ImageFile(fd));
    struct stat info {};
    if (::fstat(fd, &info) != 0) return fail(base::errnoText(errno));
    if (!S_ISREG(info.st_mode)) return fail("not a regular file");
    if (info.st_size > maxImageFileBytes) return fail("larger than " + std::to_string(maxImageFileBytes) + " bytes");
    // Fills in the declared size without decoding the pixels, so an oversized image is turned down
    // before memory is spent on it.
    if (!gdk_pixbuf_get_file_info(file->path(), &file->width, &file->height)) return fail("not an image");
    if (file->width <= 0 || file->height <= 0 ||
        static_cast<std::int64_t>(file->width) * file->height > maxImagePixels) {
      return fail("declares " + std::to_string(file->width) + "x" + std::to_string(file->height) +
                  " pixels, more than " + std::to_string(maxImagePixels));
    }
    return file;
  }

  const char* path() const { return path_.c_str(); }
  int width = 0;
  int height = 0;

 private:
  // The path is valid only while the descriptor is open, so the object must outlive every decoder
  // call that uses it. Copying is disabled because two owners would close the same descriptor.
  explicit ImageFile(int fd) : fd_(fd), path_("/proc/self/fd/" + std::to_string(fd)) {}
  int fd_;
  std::string path_;
};

}  // namespace

base::Result<ImageBuffer> thumbnail(const std::filesystem::path& path, int maxSize) {
  if (maxSize <= 0) return base::Error{"a thumbnail needs a size"};
  auto file = ImageFile::open(path);
  if (!file) return file.error();
  GError* error = nullptr;
  // TRUE keeps the proportions, so maxSize bounds the longer side: 4000x3000 at 200 gives 200x150.
  // Turning that upright afterwards only swaps the sides, so it still fits. A smaller image is
  // enlarged to the bound.
  GObjectPtr<GdkPixbuf> loaded(gdk_pixbuf_new_from_file_at_scale((*file)->path(), maxSize, maxSize, TRUE, &error));
  if (!loaded) return loadError(path, error);
  return bufferFrom(loaded.get());
}

base::Result<ImageBuffer> loadImage(const std::filesystem::path& path, int maxSize) {
  if (maxSize <= 0) return base::Error{"an image needs a size"};
  auto file = ImageFile::open(path);
  if (!file) return file.error();
  const ImageFile& image = **file;
  GError* error = nullptr;
  // Scales only when a side exceeds the bound; unlike in thumbnail, a smaller image keeps its own
  // size.
  GObjectPtr<GdkPixbuf> loaded(image.width > maxSize || image.height > maxSize
                                   ? gdk_pixbuf_new_from_file_at_scale(image.path(), maxSize, maxSize, TRUE, &error)
                                   : gdk_pixbuf_new_from_file(image.path(), &error));
  if (!loaded) return loadError(path, error);
  return bufferFrom(loaded.get());
}

std::string contentTypeForName(std::string_view fileName) {
  const std::string name(fileName);
  // Judged by the name alone, with no data passed, so the file need not exist. GLib requires
  // somewhere to report its doubt only if asked; the flag is not used here.
  gboolean uncertain = FALSE;
  GString_ guessed(g_content_type_guess(name.c_str(), nullptr, 0, &uncertain));
  GString_ mime(guessed ? g_content_type_get_mime_type(guessed.get()) : nullptr);
  return mime ? mime.get() : "application/octet-stream";
}

bool isMovieType(const std::string& contentType) { return contentType.starts_with("video/"); }

}  // namespace platform
