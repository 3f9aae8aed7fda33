#pragma once

// Browser input that cannot be used: a page key that may not stand as one
// (PageKey), a profile identity that is no lower-case UUID
// (ProfileIdentity), or a whole frame that is no JSON text (the text is then
// the reader's reason). Whoever reads browser input (the socket server, the
// Safari driver) ignores such input and tells its RefusedInputLog, which logs
// the first refusal of each kind, quoting the peer's text with its control
// characters escaped. A peer can send bad input by the thousand; one line per
// kind says what happened without flooding the log.

#include <atomic>
#include <string>
#include <string_view>

namespace sidebar {

struct RefusedInput {
  enum class Kind : unsigned { pageKey = 1u << 0, profileIdentity = 1u << 1, frame = 1u << 2 };
  Kind kind;
  std::string text;  // as the peer sent it
  bool operator==(const RefusedInput&) const = default;
};

class RefusedInputLog {
 public:
  // How much of the peer's text a line quotes, in bytes.
  static constexpr std::size_t quoted = 200;

  // Logs `input` if it is the first of its kind this log has seen. Safe from
  // any thread.
  void refused(const RefusedInput& input);

 private:
  std::atomic<unsigned> logged_{0};  // the kinds already logged, as bits
};

}  // namespace sidebar
