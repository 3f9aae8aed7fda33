#pragma once

// Runs scripts that drive another application by Apple Events. One script at
// a time, on the main thread, blocking until the application answers.
//
// Apple Events exist only on macOS. On Linux the system runner makes no
// script object at all (Outcome::notMade), which callers treat as "nothing
// came back" without logging; tests put a scripted stand-in behind this
// interface.

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "Quorvel/Browsers/ScriptValue.hpp"

namespace app {

class ScriptRunner {
 public:
  // What running one script gave.
  struct Outcome {
    enum class Status {
      done,     // the script ran; `value` is its result
      failed,   // it did not compile or failed while running; `error` says why
      notMade,  // no script object could be made from the text
    };
    Status status = Status::notMade;
    ScriptValue value;
    std::string error;

    static Outcome done(ScriptValue value) { return {Status::done, std::move(value), {}}; }
    static Outcome failed(std::string error) { return {Status::failed, {}, std::move(error)}; }
    static Outcome notMade() { return {}; }
    bool ok() const { return status == Status::done; }
  };

  virtual ~ScriptRunner() = default;

  // Makes a script object from `source`, compiles and runs it. A failure's
  // `error` is the script error's message, or the whole error information
  // when it carries no message.
  virtual Outcome run(std::string_view source) = 0;

  // The platform's runner. On Linux there are no Apple Events: every script
  // gives Outcome::notMade.
  static std::unique_ptr<ScriptRunner> system();
};

}  // namespace app
