/*
 * Checks how a stream of length-prefixed frames is put back together and how bodies over a limit
 * are refused. The number given to the constructor is the largest body accepted, not counting the
 * four length bytes. Tests push raw bytes in through feed and take whole frames out through
 * takeReady, so one buffer goes through several rounds of filling and emptying.
 */
#include "tavelin/FrameBuffer.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "tavelin/HostSupport.hpp"

namespace tavelin {
namespace {

using test::frame;
using test::lengthOnly;

void feed(FrameBuffer& buffer, std::string_view bytes) {
  // space and commit form a pair: the bytes count as received only once committed, with the same
  // size that was copied.
  auto room = buffer.space(bytes.size());
  std::memcpy(room.data(), bytes.data(), bytes.size());
  buffer.commit(bytes.size());
}

std::string takeReady(FrameBuffer& buffer) {
  // Copied before consumeReady, so the result does not rest on the buffer's own storage.
  std::string ready(buffer.ready());
  buffer.consumeReady();
  return ready;
}

TEST(FrameBuffer, HoldsAFrameUntilItIsWholeWhicheverWayItIsCut) {
  std::string stream = frame("{\"a\":1}") + frame("") + frame("{\"bb\":22}");
  // The stream is 11 + 4 + 13 = 28 bytes, so the cuts 1 to 27 fall inside lengths, inside bodies
  // and between frames.
  for (std::size_t cut = 1; cut < stream.size(); ++cut) {
    SCOPED_TRACE(cut);
    FrameBuffer buffer(100);
    std::string out;
    feed(buffer, stream.substr(0, cut));
    out += takeReady(buffer);
    feed(buffer, stream.substr(cut));
    out += takeReady(buffer);
    EXPECT_EQ(out, stream);
    EXPECT_FALSE(buffer.holdsPartial());
  }
}

TEST(FrameBuffer, ReadyHoldsOnlyWholeFrames) {
  FrameBuffer buffer(100);
  feed(buffer, frame("one") + frame("two") + lengthOnly(9) + "par");
  EXPECT_EQ(takeReady(buffer), frame("one") + frame("two"));
  EXPECT_TRUE(buffer.holdsPartial());
  buffer.clear();
  EXPECT_FALSE(buffer.holdsPartial());
  feed(buffer, frame("next"));
  EXPECT_EQ(takeReady(buffer), frame("next")) << "a cleared partial frame leaves no trace";
}

TEST(FrameBuffer, AcceptsTheLimitAndReportsOneByteMore) {
  FrameBuffer buffer(8);
  feed(buffer, frame("12345678"));
  EXPECT_FALSE(buffer.oversize());
  EXPECT_EQ(takeReady(buffer), frame("12345678"));
  feed(buffer, lengthOnly(9));
  EXPECT_TRUE(buffer.oversize());
  EXPECT_EQ(buffer.oversizeLength(), 9u);
  EXPECT_TRUE(buffer.ready().empty());
}

TEST(FrameBuffer, SkipsAnOversizeFrameAsItsBytesArriveAndGoesOn) {
  FrameBuffer buffer(4);
  feed(buffer, frame("ok") + lengthOnly(10) + "0123");
  ASSERT_TRUE(buffer.oversize());
  buffer.skipOversize();
  EXPECT_EQ(takeReady(buffer), frame("ok"));
  // Seven of the ten announced bytes have now come, so the skip must still be pending.
  feed(buffer, "456");
  EXPECT_TRUE(buffer.holdsPartial());
  feed(buffer, std::string("789") + frame("next"));
  EXPECT_FALSE(buffer.oversize());
  EXPECT_EQ(takeReady(buffer), frame("next"));
}

}  // namespace
}  // namespace tavelin
