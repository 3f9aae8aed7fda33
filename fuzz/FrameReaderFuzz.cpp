// The bridge's frame reader on any bytes, cut into reads of any sizes: every
// frame it hands out is one that the bytes hold, in order, and none is longer
// than the limit.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "SidebarCore/FrameReader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first byte chooses the read size and a small limit, so that the
  // limit's edge is reached often.
  std::size_t chunk = 1 + data[0] % 97;
  std::uint32_t limit = data[0] & 0x80 ? 64 : sidebar::FrameReader::maxBody;
  std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);

  sidebar::FrameReader reader(limit);
  std::size_t fed = 0;
  std::size_t consumed = 0;  // bytes of the input accounted for by frames
  while (fed < input.size()) {
    auto room = reader.space();
    std::size_t n = std::min({chunk, input.size() - fed, room.size()});
    std::memcpy(room.data(), input.data() + fed, n);
    reader.commit(n);
    fed += n;
    std::string_view body;
    sidebar::FrameReader::Next next;
    while ((next = reader.next(body)) == sidebar::FrameReader::Next::frame) {
      std::uint32_t length;
      std::memcpy(&length, input.data() + consumed, 4);
      if (length != body.size() || body.size() > limit ||
          input.substr(consumed + 4, body.size()) != body)
        std::abort();
      consumed += 4 + body.size();
    }
    if (next == sidebar::FrameReader::Next::oversize) return 0;
  }
  if (consumed > fed) std::abort();
  return 0;
}
