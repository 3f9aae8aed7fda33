#pragma once

// Writes sealed states on a thread of its own, one at a time and in order, so
// that the main thread never waits for the disk: it encodes the state and
// hands over the bytes; sealing, writing and syncing happen here.
//
// Only the newest state matters: a state handed over while another waits its
// turn replaces the waiting one (the one being written is finished). How each
// write ended is told on the run loop's thread; a replaced state is never
// written and never told. Quitting waits for the last write (finish()).
//
// The thread starts with the first write. Everything but the writing itself
// belongs to the run loop's thread.
//
//   SaveWriter writer(loop, [&](std::string& box, const Key& key, base::Date now) {
//     return store.writeSealed(box, key, now);
//   }, [](base::Status written) { ... });
//   writer.submit(std::move(box), key, now);

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "Base/Clock.hpp"
#include "Base/Result.hpp"
#include "Base/RunLoop.hpp"
#include "SidebarCore/SymmetricKey.hpp"

namespace sidebar {

// Gives the memory the heap holds free back to the system, where the
// allocator can (glibc); else does nothing. Takes a few milliseconds over a
// large heap: for after large, rare work such as loading or saving a big
// state.
void returnFreeMemory();

class SaveWriter {
 public:
  // Seals and writes one box, on the writer's thread.
  using Write = std::function<base::Status(std::string& box, const SymmetricKey& key, base::Date now)>;
  // How a write ended, on the run loop's thread.
  using Done = std::function<void(const base::Status& written)>;

  SaveWriter(base::RunLoop& loop, Write write, Done done);
  // Waits for the write under way and the one waiting, then ends the thread.
  ~SaveWriter();
  SaveWriter(const SaveWriter&) = delete;
  SaveWriter& operator=(const SaveWriter&) = delete;

  // Hands over a box (the room for the nonce, then the JSON) to be sealed
  // under `key` and written; replaces a box still waiting. After finish(),
  // the box is written at once on the caller's thread.
  void submit(std::string box, const SymmetricKey& key, base::Date now);

  // The memory of a finished write of up to `keptBoxBytes`, to encode the
  // next state into (a state of some thousand tabs then costs no fresh
  // allocation per save); empty when there is none. A larger box is freed
  // once written and the heap's free memory given back to the system: a
  // state of a hundred thousand tabs would otherwise hold tens of megabytes
  // between saves, minutes apart.
  std::string takeSpare();
  static constexpr std::size_t keptBoxBytes = std::size_t{4} << 20;

  // Blocks until nothing is being written or waits to be.
  void waitUntilIdle();
  // waitUntilIdle(), then ends the thread. Safe to call more than once.
  void finish();

  // Boxes written since the start, and boxes replaced before their turn.
  int written() const;
  int replaced() const;

 private:
  struct Job {
    std::string box;
    SymmetricKey key;
    base::Date now;
  };

  void run();
  void report(base::Status status);

  base::RunLoop& loop_;
  Write write_;
  Done done_;
  // Reports posted to the loop check this, so none runs after the writer is
  // gone. A std::weak_ptr token rather than a base::WeakPtr because the
  // handles are made on the writing thread (report()), which base::WeakPtr
  // does not allow.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);

  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::optional<Job> waiting_;
  bool busy_ = false;
  bool stopping_ = false;
  bool finished_ = false;
  std::string spare_;
  int written_ = 0;
  int replaced_ = 0;
  std::thread thread_;
};

}  // namespace sidebar
