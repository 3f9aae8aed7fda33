/*
 * Checks that a byte stream is split back into frames, each a 4-byte length followed by a body.
 * The caller writes into the buffer from space(), reports the amount with commit(), and then calls
 * next() until it yields no more frames.
 */
#include "SidebarCore/FrameReader.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Support/BridgePeer.hpp"

namespace sidebar {
namespace {

namespace test = ::testsupport;

using test::frame;
using test::lengthOnly;

// Feeds `bytes` in reads of at most `chunk` bytes, as a socket might deliver
// them, and collects every frame read.
std::vector<std::string> readAll(FrameReader& reader, std::string_view bytes, std::size_t chunk,
                                 FrameReader::Next* last = nullptr) {
  std::vector<std::string> bodies;
  FrameReader::Next next = FrameReader::Next::needMore;
  while (!bytes.empty()) {
    auto room = reader.space();
    // The reader may offer less room than the chunk, so each copy is also capped by that.
    std::size_t n = std::min({chunk, bytes.size(), room.size()});
    std::memcpy(room.data(), bytes.data(), n);
    reader.commit(n);
    bytes.remove_prefix(n);
    std::string_view body;
    while ((next = reader.next(body)) == FrameReader::Next::frame) bodies.emplace_back(body);
    // Nothing after an oversize length is fed, so the result reported is the one that stopped the
    // reading.
    if (next == FrameReader::Next::oversize) break;
  }
  if (last) *last = next;
  return bodies;
}

TEST(FrameReader, ReadsFramesHoweverTheBytesAreCut) {
  // Chunks of 1 and 3 bytes cut through the length itself, and the 70000-byte body needs more than
  // one read even at 65536. An empty body still counts as a frame.
  std::string stream = frame("{\"a\":1}") + frame("") + frame(std::string(70000, 'x')) + frame("z");
  for (std::size_t chunk : {1u, 3u, 4u, 5u, 4096u, 65536u, 1u << 20}) {
    SCOPED_TRACE(chunk);
    FrameReader reader;
    auto bodies = readAll(reader, stream, chunk);
    ASSERT_EQ(bodies.size(), 4u);
    EXPECT_EQ(bodies[0], "{\"a\":1}");
    EXPECT_EQ(bodies[1], "");
    EXPECT_EQ(bodies[2], std::string(70000, 'x'));
    EXPECT_EQ(bodies[3], "z");
  }
}

TEST(FrameReader, AcceptsTheLimitAndReportsOneByteMoreBeforeItsBodyArrives) {
  FrameReader reader;
  FrameReader::Next last;
  auto bodies = readAll(reader, frame(std::string(FrameReader::maxBody, 'm')), 65536, &last);
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0].size(), FrameReader::maxBody);

  // Only the 4 length bytes are fed, in one read, so the verdict cannot depend on any body.
  readAll(reader, lengthOnly(FrameReader::maxBody + 1), 4, &last);
  EXPECT_EQ(last, FrameReader::Next::oversize);
}

TEST(FrameReader, GivesRoomForAWholeAnnouncedFrameInOneRead) {
  FrameReader reader;
  std::string header = lengthOnly(200000);
  auto room = reader.space();
  std::memcpy(room.data(), header.data(), 4);
  reader.commit(4);
  // next() has not been called since the commit, so space() itself must take the announced length
  // into account.
  EXPECT_GE(reader.space().size(), 200000u);
}

}  // namespace
}  // namespace sidebar
