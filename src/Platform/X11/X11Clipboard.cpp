/*
 * Takes, serves and reads the CLIPBOARD selection through one owner window. Setting text claims
 * the selection and keeps a copy, from which other programs' requests are answered until a
 * SelectionClear drops it. Reading another program's text is asynchronous: the callback is queued,
 * a conversion is requested, and a SelectionNotify or the timeout ends the read for the whole
 * queue. The owner window's selection events must be passed to the three handlers, or such a read
 * ends only by timeout.
 */
#include "Platform/X11/X11Clipboard.hpp"

#include "Platform/X11/Xlib.hpp"

#include <utility>

#include "Base/Log.hpp"
#include "Platform/X11/X11Connection.hpp"

namespace platform::x11 {

namespace {

unsigned long orCurrentTime(unsigned long time) { return time ? time : CurrentTime; }

// Decodes one- and two-byte sequences; a three- or four-byte one becomes a single '?', as does a
// codepoint above 0xFF. For é, the bytes C3 A9 give (3 << 6) | 0x29 = 0xE9, one Latin-1 byte.
std::string latin1FromUtf8(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    unsigned long codepoint = 0;
    std::size_t length = 1;
    if (c < 0x80) {
      codepoint = c;
    } else if ((c & 0xE0) == 0xC0 && i + 1 < text.size()) {
      codepoint = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
      length = 2;
    } else {
      length = (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
      codepoint = '?';
    }
    out += codepoint <= 0xFF ? static_cast<char>(codepoint) : '?';
    i += length;
  }
  return out;
}

// Latin-1 bytes are the first 256 codepoints, so two UTF-8 bytes are enough: E9 becomes C0 | 3 =
// C3, then 80 | 29 = A9.
std::string utf8FromLatin1(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace

Clipboard::Clipboard(Connection& connection, base::RunLoop& loop, unsigned long owner)
    : connection_(connection), loop_(loop), owner_(owner) {}

Clipboard::~Clipboard() { weak_.invalidate(); }

void Clipboard::setText(const std::string& text, unsigned long time) {
  Display* d = connection_.display();
  const Atoms& atoms = connection_.atoms();
  XSetSelectionOwner(d, atoms.CLIPBOARD, owner_, orCurrentTime(time));
  // The server ignores a claim older than the selection's last change without raising an error, so
  // only asking for the owner tells whether it worked.
  if (XGetSelectionOwner(d, atoms.CLIPBOARD) != owner_) {
    base::logLine("could not take the clipboard");
    text_.reset();
    return;
  }
  text_ = text;
}

void Clipboard::handleSelectionRequest(const XEvent& event) {
  const Atoms& atoms = connection_.atoms();
  const XSelectionRequestEvent& request = event.xselectionrequest;
  std::vector<Atom> offered;
  // For anything else the list stays empty, and answerSelection() then sends a refusal rather than
  // leaving the requestor waiting.
  if (request.selection == atoms.CLIPBOARD && text_ && request.owner == owner_) {
    offered = {atoms.TARGETS, atoms.UTF8_STRING, atoms.TEXT_PLAIN_UTF8, atoms.TEXT, XA_STRING};
  }
  connection_.answerSelection(request, offered, [&](Atom target) {
    if (target == XA_STRING) return Connection::SelectionData{XA_STRING, latin1FromUtf8(*text_)};
    return Connection::SelectionData{target == atoms.TEXT_PLAIN_UTF8 ? atoms.TEXT_PLAIN_UTF8 : atoms.UTF8_STRING,
                                     *text_};
  });
}

void Clipboard::handleSelectionClear(const XEvent& event) {
  if (event.xselectionclear.selection == connection_.atoms().CLIPBOARD) text_.reset();
}

void Clipboard::readText(std::function<void(std::optional<std::string>)> done, unsigned long time) {
  Display* d = connection_.display();
  const Atoms& atoms = connection_.atoms();
  if (XGetSelectionOwner(d, atoms.CLIPBOARD) == owner_ && text_) {
    base::WeakPtr<Clipboard> alive = weak_.weak();
    // The task carries its own copy, so a setText() made before it runs does not change this
    // answer.
    loop_.post([alive, done = std::move(done), text = *text_] {
      if (alive) done(text);
    });
    return;
  }
  waiters_.push_back(std::move(done));
  if (waiters_.size() > 1) return;  // a read is under way; this one shares its answer
  target_ = atoms.UTF8_STRING;
  XConvertSelection(d, atoms.CLIPBOARD, atoms.UTF8_STRING, atoms.QV_SELECTION, owner_, orCurrentTime(time));
  XFlush(d);
  base::WeakPtr<Clipboard> alive = weak_.weak();
  timeout_ = loop_.schedule(wait, [this, alive] {
    if (alive) finishRead(std::nullopt);
  });
}

void Clipboard::handleSelectionNotify(const XEvent& event) {
  const Atoms& atoms = connection_.atoms();
  const XSelectionEvent& notice = event.xselection;
  if (notice.selection != atoms.CLIPBOARD || notice.requestor != owner_ || waiters_.empty()) return;
  if (notice.property == None) {
    if (target_ == atoms.UTF8_STRING) {
      // An older program may offer Latin-1 text only.
      target_ = XA_STRING;
      // The timer started by readText() keeps running, so both attempts together must fit in one
      // `wait`.
      XConvertSelection(connection_.display(), atoms.CLIPBOARD, XA_STRING, atoms.QV_SELECTION, owner_,
                        notice.time);
      XFlush(connection_.display());
      return;
    }
    finishRead(std::nullopt);
    return;
  }
  Atom type = None;
  auto data = connection_.bytes(owner_, notice.property, &type, true);
  if (!data || type == atoms.INCR) {
    finishRead(std::nullopt);  // large transfers are not taken
    return;
  }
  finishRead(type == XA_STRING ? utf8FromLatin1(*data) : *data);
}

void Clipboard::finishRead(std::optional<std::string> text) {
  timeout_.cancel();
  target_ = 0;
  // The queue is emptied before the callbacks run, so one that calls readText() again starts a new
  // read instead of joining the finished one.
  auto waiters = std::exchange(waiters_, {});
  for (auto& done : waiters) done(text);
}

}  // namespace platform::x11
