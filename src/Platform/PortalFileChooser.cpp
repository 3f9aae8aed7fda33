/*
 * Opens the desktop portal's file chooser from a background job and hands its answer to the
 * caller's callback on the loop. ask stores the callback and a shared Conversation, then starts a
 * job that runs converse; converse connects, subscribes to the Response signal, sends the request
 * and iterates its private context until onResponse records an answer or stopping is set.
 * answerFrom turns the code and results into an Answer, which finish logs if it failed and then
 * delivers. The stored callback doubles as the busy flag, and the stopping flag decides whether a
 * late answer still counts.
 */
#include "Platform/PortalFileChooser.hpp"

#include <gio/gio.h>

#include <atomic>
#include <optional>
#include <utility>

#include "Base/Log.hpp"

namespace platform {

namespace {

struct Unref {
  void operator()(gpointer p) const { g_object_unref(p); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, Unref>;

struct VariantUnref {
  void operator()(GVariant* v) const { g_variant_unref(v); }
};
using VariantPtr = std::unique_ptr<GVariant, VariantUnref>;

struct ErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

std::string messageOf(GError* error) { return error ? error->message : "unknown error"; }

// The portal's response codes.
constexpr guint32 responseSuccess = 0;
constexpr guint32 responseCancelled = 1;

// Tokens differ within a connection; each conversation has its own, so a
// counter is enough.
std::atomic<unsigned> tokens{0};

}  // namespace

// What the main thread and the conversation's thread share. The context and
// the cancellable are made before the thread starts and freed after it ends.
struct PortalFileChooser::Conversation {
  // Empty means the session bus, whose address converse looks up.
  std::string busAddress;
  // "SaveFile" or "OpenFile".
  std::string method;
  std::string title;
  std::string currentName;
  GMainContext* context = g_main_context_new();
  GCancellable* cancellable = g_cancellable_new();
  // Set on the loop's thread and read by converse on its own, hence atomic; the completion in ask
  // reads it too and drops the answer once it is set.
  std::atomic<bool> stopping{false};

  ~Conversation() {
    g_object_unref(cancellable);
    g_main_context_unref(context);
  }
};

namespace {

// Waiting for the Response on the request object.
struct Waiting {
  std::string owner;  // the unique name of the portal's peer
  std::string expectedPath;
  std::string handlePath;
  bool answered = false;
  guint32 code = 2;
  VariantPtr results;
};

void onResponse(GDBusConnection*, const gchar* sender, const gchar* path, const gchar*, const gchar*,
                GVariant* parameters, gpointer data) {
  auto* waiting = static_cast<Waiting*>(data);
  // The first match wins and later signals are ignored; an empty owner means the request has not
  // been accepted yet.
  if (waiting->answered || waiting->owner.empty()) return;
  // Another peer could send a signal that looks like the portal's: only the
  // owner of the portal's name is listened to, on our request's path.
  if (!sender || waiting->owner != sender) return;
  if (!path || (waiting->expectedPath != path && waiting->handlePath != path)) return;
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) return;
  GVariant* results = nullptr;
  // The @ hands over a new reference to the dictionary, which waiting->results then releases.
  g_variant_get(parameters, "(u@a{sv})", &waiting->code, &results);
  waiting->results.reset(results);
  waiting->answered = true;
}

// The unique name owning the portal's name; empty when there is none.
std::string ownerOf(GDBusConnection* bus, GCancellable* cancellable) {
  VariantPtr reply(g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetNameOwner",
      g_variant_new("(s)", std::string(PortalFileChooser::busName).c_str()), G_VARIANT_TYPE("(s)"),
      G_DBUS_CALL_FLAGS_NONE, 2000, cancellable, nullptr));
  // The call passes no error pointer, so a timeout, a cancellation and a missing owner all come
  // back as an empty name.
  if (!reply) return {};
  const gchar* owner = nullptr;
  g_variant_get(reply.get(), "(&s)", &owner);
  return owner ? owner : "";
}

PortalFileChooser::Answer failure(std::string why) {
  return {.outcome = PortalFileChooser::Outcome::failed, .path = {}, .problem = std::move(why)};
}

PortalFileChooser::Answer noPortal() {
  PortalFileChooser::Answer answer = failure("no desktop portal");
  answer.noPortal = true;
  return answer;
}

// The errors of a bus on which nobody owns, or can be started for, the
// portal's name.
bool isMissingService(const GError* error) {
  return error && (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
                   g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER));
}

// Code 0 goes on to the address, 1 is a cancel and any other, such as 2, a failure. A success
// without a usable local file becomes refused, not failed.
PortalFileChooser::Answer answerFrom(guint32 code, GVariant* results) {
  using Outcome = PortalFileChooser::Outcome;
  if (code == responseCancelled) return {.outcome = Outcome::cancelled, .path = {}, .problem = {}};
  if (code != responseSuccess) return failure("the file chooser ended without an answer");
  const gchar** uris = nullptr;
  std::optional<std::string> first;
  if (results && g_variant_lookup(results, "uris", "^a&s", &uris) && uris) {
    // Only the first address is used. The ^a&s format allocates the array but borrows its strings
    // from results, so the string is copied here and only the array is freed.
    if (uris[0]) first = uris[0];
    g_free(uris);
  }
  if (!first) return {.outcome = Outcome::refused, .path = {}, .problem = "the file chooser gave no file"};
  base::Result<std::filesystem::path> path = PortalFileChooser::pathFromURI(*first);
  if (!path) return {.outcome = Outcome::refused, .path = {}, .problem = path.message()};
  return {.outcome = Outcome::chosen, .path = *path, .problem = {}};
}

// The whole conversation, on its own thread: connect, listen for the
// response, ask, wait. Returns the answer to post back.
PortalFileChooser::Answer converse(const std::string& busAddress, const std::string& method, const std::string& title,
                                   const std::string& currentName, GMainContext* context, GCancellable* cancellable,
                                   const std::atomic<bool>& stopping) {
  GError* raw = nullptr;
  std::string address = busAddress;
  if (address.empty()) {
    // Getting no address counts as having no portal, not as a failure with a message of its own.
    gchar* session = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, cancellable, &raw);
    if (!session) {
      g_clear_error(&raw);
      return noPortal();
    }
    address = session;
    g_free(session);
  }
  // A connection of our own: its signals are delivered to this thread's
  // context, and nothing of it is shared with the rest of the process.
  GObjectPtr<GDBusConnection> bus(g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, cancellable, &raw));
  if (!bus) return failure("cannot reach the session bus: " + messageOf(ErrorPtr(raw).get()));

  const std::string token = "quorvel" + std::to_string(++tokens);
  const gchar* unique = g_dbus_connection_get_unique_name(bus.get());
  std::string sender = unique ? unique : "";
  // The request path uses the unique name without its colon and with dots as underscores: :1.42
  // with the first token gives a path ending in /request/1_42/quorvel1.
  if (!sender.empty() && sender.front() == ':') sender.erase(0, 1);
  for (char& c : sender) {
    if (c == '.') c = '_';
  }
  Waiting waiting;
  waiting.expectedPath = std::string(PortalFileChooser::objectPath) + "/request/" + sender + "/" + token;
  // Listening starts before asking, so a quick answer is not missed.
  const guint subscription = g_dbus_connection_signal_subscribe(
      bus.get(), std::string(PortalFileChooser::busName).c_str(),
      std::string(PortalFileChooser::requestInterface).c_str(), "Response", nullptr, nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE, onResponse, &waiting, nullptr);

  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  if (method == "SaveFile") {
    g_variant_builder_add(&options, "{sv}", "current_name", g_variant_new_string(currentName.c_str()));
  }
  g_variant_builder_add(&options, "{sv}", "modal", g_variant_new_boolean(TRUE));
  // Blocks this thread without running its context, so a Response arriving meanwhile stays queued
  // until the loop below, when owner and handlePath are set. g_variant_new also consumes the
  // options builder.
  VariantPtr reply(g_dbus_connection_call_sync(
      bus.get(), std::string(PortalFileChooser::busName).c_str(), std::string(PortalFileChooser::objectPath).c_str(),
      std::string(PortalFileChooser::interfaceName).c_str(), method.c_str(),
      g_variant_new("(ssa{sv})", "", title.c_str(), &options), G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE,
      PortalFileChooser::callTimeoutMs, cancellable, &raw));
  PortalFileChooser::Answer answer;
  if (!reply) {
    ErrorPtr error(raw);
    answer = isMissingService(error.get()) ? noPortal()
                                           : failure("the desktop's file chooser did not answer: " + messageOf(error.get()));
  } else {
    const gchar* handle = nullptr;
    g_variant_get(reply.get(), "(&o)", &handle);
    // Older portals choose the path themselves: theirs counts too.
    waiting.handlePath = handle ? handle : "";
    // Asked after the call, because the call itself may have started the portal and so given the
    // name its owner.
    waiting.owner = ownerOf(bus.get(), cancellable);
    if (waiting.owner.empty()) {
      answer = failure("the desktop's file chooser went away");
    } else {
      while (!waiting.answered && !stopping.load()) g_main_context_iteration(context, TRUE);
      answer = waiting.answered ? answerFrom(waiting.code, waiting.results.get())
                                : failure("the file chooser was abandoned");
    }
  }
  // The subscription points at waiting on this stack, so it must go before the function returns.
  g_dbus_connection_signal_unsubscribe(bus.get(), subscription);
  // No cancellable is passed: one already cancelled would make the close fail at once.
  g_dbus_connection_close_sync(bus.get(), nullptr, nullptr);
  return answer;
}

}  // namespace

PortalFileChooser::PortalFileChooser(base::RunLoop& loop, std::string busAddress)
    : loop_(loop), busAddress_(std::move(busAddress)) {}

PortalFileChooser::~PortalFileChooser() { stopConversation(); }

void PortalFileChooser::stopConversation() {
  if (conversation_) {
    // The flag is set before the wakeup, so a loop woken by it sees the flag; cancelling also
    // breaks off a blocking D-Bus call.
    conversation_->stopping = true;
    g_cancellable_cancel(conversation_->cancellable);
    g_main_context_wakeup(conversation_->context);
  }
  // The cancelled conversation ends on its own thread; nobody waits for it.
  conversation_.reset();
}

void PortalFileChooser::saveFile(const std::string& title, const std::string& currentName, Done done) {
  ask("SaveFile", title, currentName, std::move(done));
}

void PortalFileChooser::openFile(const std::string& title, Done done) { ask("OpenFile", title, {}, std::move(done)); }

void PortalFileChooser::ask(const char* method, const std::string& title, const std::string& currentName, Done done) {
  if (busy()) {
    // Runs before ask returns; done_ and the open conversation are left alone.
    done(Answer{.outcome = Outcome::cancelled, .path = {}, .problem = {}});
    return;
  }
  // The last conversation has posted its answer and is ending.
  stopConversation();
  done_ = std::move(done);
  conversation_ = std::make_shared<Conversation>();
  conversation_->busAddress = busAddress_;
  conversation_->method = method;
  conversation_->title = title;
  conversation_->currentName = currentName;
  conversations_.start(
      [conversation = conversation_] {
        // Signal subscriptions deliver to the context that is the thread's default when they are
        // made, so this must be the same context converse iterates.
        g_main_context_push_thread_default(conversation->context);
        Answer answer = converse(conversation->busAddress, conversation->method, conversation->title, conversation->currentName,
                                 conversation->context, conversation->cancellable, conversation->stopping);
        g_main_context_pop_thread_default(conversation->context);
        return answer;
      },
      [this, conversation = conversation_](Answer answer) {
        // Both lambdas hold the conversation, so its context and cancellable outlive the reset in
        // stopConversation. The flag is checked through that copy before this is used, since the
        // destructor sets it.
        if (!conversation->stopping.load()) finish(std::move(answer));
      });
}

void PortalFileChooser::finish(Answer answer) {
  if (answer.noPortal) {
    base::logLine("file chooser: no desktop portal here, our own dialog is used");
  } else if (answer.outcome == Outcome::failed) {
    base::logLine("file chooser: " + answer.problem);
  }
  Done done = std::move(done_);
  // Cleared before the call, so busy() is already false inside the callback, which may then start
  // another request; a moved-from std::function need not be empty.
  done_ = nullptr;
  if (done) done(std::move(answer));
}

base::Result<std::filesystem::path> PortalFileChooser::pathFromURI(std::string_view uri) {
  const std::string text(uri);
  gchar* scheme = g_uri_parse_scheme(text.c_str());
  const bool isFile = scheme && g_ascii_strcasecmp(scheme, "file") == 0;
  g_free(scheme);
  if (!isFile) return base::Error{"the chosen place is not a file on this computer"};
  gchar* host = nullptr;
  GError* raw = nullptr;
  gchar* name = g_filename_from_uri(text.c_str(), &host, &raw);
  ErrorPtr error(raw);
  const std::string hostName = host ? host : "";
  g_free(host);
  if (!name) return base::Error{"the chosen place is not a well-formed file address"};
  std::filesystem::path path(name);
  g_free(name);
  if (!hostName.empty() && hostName != "localhost") {
    return base::Error{"the chosen place is on another computer"};
  }
  if (!path.is_absolute()) return base::Error{"the chosen place is not a well-formed file address"};
  return path;
}

}  // namespace platform
