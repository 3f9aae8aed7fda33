/*
 * Checks a contiguous list that can keep free slots at both ends, so that edits near either end
 * move few elements. Tests on contents and lifetimes use Counted, whose live count the fixture
 * sets to zero before each test and expects at zero afterwards. Tests on growth use int and
 * compare data() before and after an edit to detect a reallocation. Free room is read from two
 * figures that both include the elements: frontCapacity() - size() is the room in front,
 * capacity() - size() the room behind.
 */
#include "SidebarCore/FrontVector.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <random>
#include <ranges>
#include <span>
#include <string>
#include <vector>

namespace {

using sidebar::FrontVector;

// An element that counts how many of it are alive and refuses to be used
// once moved from, so that a slot built twice, never ended, or read after
// its value left shows.
struct Counted {
  // Signed, so that destroying an element twice shows as a count below the expected one instead of
  // wrapping round.
  static inline int alive = 0;
  std::string value;
  bool movedFrom = false;

  Counted(std::string text = "") : value(std::move(text)) { ++alive; }  // NOLINT: built from text in tables
  Counted(const Counted& other) : value(other.value) {
    EXPECT_FALSE(other.movedFrom) << "copied from a moved-from element";
    ++alive;
  }
  Counted(Counted&& other) noexcept : value(std::move(other.value)) {
    EXPECT_FALSE(other.movedFrom) << "moved from a moved-from element";
    other.movedFrom = true;
    // The source stays counted until its own destructor runs. A list that moves elements elsewhere
    // without ending the old slots therefore leaves the count too high.
    ++alive;
  }
  Counted& operator=(const Counted& other) {
    EXPECT_FALSE(other.movedFrom) << "assigned from a moved-from element";
    value = other.value;
    // Assigning to a moved-from element makes it usable again, which is how a list may fill the
    // gap left by a shift.
    movedFrom = false;
    return *this;
  }
  Counted& operator=(Counted&& other) noexcept {
    EXPECT_FALSE(other.movedFrom) << "assigned from a moved-from element";
    value = std::move(other.value);
    movedFrom = false;
    // Set last, so an element moved onto itself ends up marked as moved from and is noticed at its
    // next use.
    other.movedFrom = true;
    return *this;
  }
  ~Counted() { --alive; }
  bool operator==(const Counted& other) const { return value == other.value; }
};

std::vector<std::string> valuesOf(const FrontVector<Counted>& list) {
  std::vector<std::string> values;
  for (const Counted& element : list) {
    EXPECT_FALSE(element.movedFrom);
    values.push_back(element.value);
  }
  return values;
}

std::vector<std::string> valuesOf(const std::deque<std::string>& model) { return {model.begin(), model.end()}; }

class FrontVectorTest : public ::testing::Test {
 protected:
  void SetUp() override { Counted::alive = 0; }
  // The lists are locals of the test bodies, so they are gone by the time this runs.
  void TearDown() override { EXPECT_EQ(Counted::alive, 0) << "elements left alive or ended twice"; }
};

TEST_F(FrontVectorTest, InsertsAtBothEndsAndInTheMiddleInOrder) {
  FrontVector<Counted> list;
  list.push_back(Counted("c"));
  list.insert(list.begin(), Counted("a"));
  list.emplace_back("e");
  list.emplace(list.begin() + 1, "b");
  // end() - 1 is the position of "e", so "d" goes in before it.
  list.insert(list.end() - 1, Counted("d"));
  list.emplace_front("^");
  list.push_front(Counted("<"));
  EXPECT_EQ(valuesOf(list), (std::vector<std::string>{"<", "^", "a", "b", "c", "d", "e"}));
  EXPECT_EQ(list.front().value, "<");
  EXPECT_EQ(list.back().value, "e");
  EXPECT_EQ(list[3].value, "b");
  EXPECT_EQ(list.size(), 7u);
  EXPECT_EQ(Counted::alive, 7);
}

TEST_F(FrontVectorTest, ErasesSingleElementsAndRangesAnywhere) {
  struct Case {
    std::size_t from, to;
    std::vector<std::string> left;
  };
  // Ranges are half-open. The rows cover both ends, the middle, the whole list, and the empty
  // range {3, 3}, which must change nothing.
  const std::vector<Case> cases = {
      {0, 1, {"b", "c", "d", "e", "f"}},  {5, 6, {"a", "b", "c", "d", "e"}}, {1, 2, {"a", "c", "d", "e", "f"}},
      {4, 5, {"a", "b", "c", "d", "f"}},  {1, 4, {"a", "e", "f"}},           {2, 5, {"a", "b", "f"}},
      {0, 6, {}},                         {3, 3, {"a", "b", "c", "d", "e", "f"}},
  };
  for (const auto& c : cases) {
    FrontVector<Counted> list = {Counted("a"), Counted("b"), Counted("c"), Counted("d"), Counted("e"), Counted("f")};
    auto next = list.erase(list.begin() + static_cast<std::ptrdiff_t>(c.from),
                           list.begin() + static_cast<std::ptrdiff_t>(c.to));
    EXPECT_EQ(valuesOf(list), c.left) << "erasing [" << c.from << ", " << c.to << ")";
    // The iterator returned points at what followed the erased range.
    EXPECT_EQ(next - list.begin(), static_cast<std::ptrdiff_t>(c.from));
    // The six temporaries in the initialiser list ended with that statement, so only the list's
    // own elements are counted here.
    EXPECT_EQ(Counted::alive, static_cast<int>(c.left.size()));
  }
}

// Erasing and inserting move the shorter side only, so elements on the
// longer side keep their addresses.
TEST_F(FrontVectorTest, MovesOnlyTheShorterSide) {
  FrontVector<Counted> list;
  for (int i = 0; i < 100; ++i) list.emplace_back(std::to_string(i));
  const Counted* last = &list.back();
  // Only two elements stand before this one, so they shift back by one and leave a free slot at
  // the front.
  list.erase(list.begin() + 2);
  EXPECT_EQ(&list.back(), last);
  // The three elements before the position move forward into that free slot, and the 96 behind it
  // stay put.
  list.emplace(list.begin() + 3, "new");  // front room was left by the erase
  EXPECT_EQ(&list.back(), last);
  const Counted* first = &list.front();
  // Now the back is the shorter side: the last two elements close the gap.
  list.erase(list.end() - 3);
  EXPECT_EQ(&list.front(), first);
  EXPECT_EQ(list.size(), 99u);
  EXPECT_EQ(list[3].value, "new");
}

// Pushing n elements at one end reallocates about log n times: each growth
// doubles the storage and gives the end that ran out room for half of it.
TEST_F(FrontVectorTest, GrowsAtEitherEndInAmortisedConstantTime) {
  constexpr int count = 100'000;
  // log2(100000) is about 16.6, cut to 16, so at most 36 reallocations are allowed.
  const int bound = 2 * static_cast<int>(std::log2(count)) + 4;
  struct Case {
    const char* name;
    bool front;
  };
  for (const Case c : {Case{"front", true}, Case{"back", false}}) {
    FrontVector<int> list;
    int moves = 0;
    for (int i = 0; i < count; ++i) {
      const int* before = list.data();
      if (c.front) {
        list.push_front(i);
        // Without a reallocation a push at the front lowers data() by exactly one element. The
        // null check skips the first allocation, when there was no storage to move from.
        if (before && list.data() != before - 1) ++moves;
      } else {
        list.push_back(i);
        if (before && list.data() != before) ++moves;
      }
    }
    EXPECT_LE(moves, bound) << c.name;
    EXPECT_EQ(list.size(), static_cast<std::size_t>(count));
    // Pushing at the front reverses the order, so the last value pushed, 99999, comes first.
    EXPECT_EQ(list.front(), c.front ? count - 1 : 0) << c.name;
    EXPECT_EQ(list.back(), c.front ? 0 : count - 1) << c.name;
  }
}

// A list that takes new elements at the top while losing others anywhere,
// as a Today list does, keeps room at the front and stays small.
TEST_F(FrontVectorTest, KeepsRoomAtTheFrontForAListThatTurnsOver) {
  FrontVector<int> list;
  for (int i = 0; i < 200; ++i) list.push_back(i);
  // The fixed seed gives the same edits on every run, so a failure can be repeated.
  std::mt19937 random(3);
  int moves = 0;
  for (int i = 0; i < 100'000; ++i) {
    // Every round removes one element and adds one, so the size here is always 200 and the modulus
    // is never zero.
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(random() % list.size()));
    // Taken after the erase, which may itself shift the start of the list, so only the insertion
    // is judged.
    const int* before = list.data();
    list.insert(list.begin(), i);
    if (list.data() != before - 1) ++moves;
  }
  EXPECT_EQ(list.size(), 200u);
  // At most 2000 reallocations, one in fifty insertions.
  EXPECT_LE(moves, 100'000 / 50);
  // The sum counts the elements once plus the room at both ends, so it is the whole storage: at
  // most 800 slots for 200 elements.
  EXPECT_LE(list.capacity() + list.frontCapacity() - list.size(), 4 * list.size());
}

TEST_F(FrontVectorTest, AListOnlyPushedAtTheBackKeepsNoRoomAtTheFront) {
  FrontVector<int> list;
  for (int i = 0; i < 1000; ++i) list.push_back(i);
  EXPECT_EQ(list.frontCapacity(), list.size());
}

// Random edits against a deque, the same edits on both.
TEST_F(FrontVectorTest, MatchesADequeUnderRandomEdits) {
  std::mt19937 random(7);
  FrontVector<Counted> list;
  std::deque<std::string> model;
  for (int step = 0; step < 20'000; ++step) {
    const std::string value = std::to_string(step);
    const std::size_t size = model.size();
    // Any position up to and including the end is a valid place to insert, hence size + 1.
    const auto at = static_cast<std::ptrdiff_t>(size == 0 ? 0 : random() % (size + 1));
    switch (random() % 9) {
      case 0:
        list.push_front(Counted(value));
        model.push_front(value);
        break;
      case 1:
        list.emplace_back(value);
        model.push_back(value);
        break;
      case 2:
        list.insert(list.begin() + at, Counted(value));
        model.insert(model.begin() + at, value);
        break;
      case 3:
      case 4:
        if (size > 0) {
          const auto from = static_cast<std::ptrdiff_t>(random() % size);
          list.erase(list.begin() + from);
          model.erase(model.begin() + from);
        }
        break;
      case 5:
        if (size > 0) {
          const auto from = static_cast<std::ptrdiff_t>(random() % size);
          // The end is drawn from `from` up to size inclusive, so empty ranges and ranges reaching
          // the end both occur.
          const auto to = from + static_cast<std::ptrdiff_t>(random() % (size - static_cast<std::size_t>(from) + 1));
          list.erase(list.begin() + from, list.begin() + to);
          model.erase(model.begin() + from, model.begin() + to);
        }
        break;
      case 6: {
        // The block ends these three elements before the live count is checked below, where they
        // would otherwise be counted as well.
        const std::vector<Counted> more = {Counted(value + "x"), Counted(value + "y"), Counted(value + "z")};
        list.insert(list.begin() + at, more.begin(), more.end());
        model.insert(model.begin() + at, {value + "x", value + "y", value + "z"});
        break;
      }
      case 7:
        if (size > 0 && random() % 2 == 0) {
          list.pop_front();
          model.pop_front();
        } else if (size > 0) {
          list.pop_back();
          model.pop_back();
        }
        break;
      case 8:
        // Cuts a list longer than 60 down to its first and last ten elements, which exercises
        // large erasures from the middle and keeps the sizes bounded.
        if (size > 60) {
          list.erase(list.begin() + 10, list.end() - 10);
          model.erase(model.begin() + 10, model.end() - 10);
        }
        break;
    }
    // Stops at once on a mismatch, since later positions are computed from the model's size and
    // could be out of range for the list.
    ASSERT_EQ(list.size(), model.size()) << "step " << step;
    ASSERT_EQ(Counted::alive, static_cast<int>(model.size())) << "step " << step;
  }
  EXPECT_EQ(valuesOf(list), valuesOf(model));
}

TEST_F(FrontVectorTest, InsertsCopiesOfItsOwnElements) {
  FrontVector<Counted> list = {Counted("a"), Counted("b"), Counted("c")};
  list.shrink_to_fit();  // full at both ends: every insertion below grows
  // The argument refers into the storage being replaced, so its value must be taken before the old
  // element is moved or ended.
  list.insert(list.begin(), list[2]);
  list.insert(list.end(), list[0]);
  // The source range is the list itself, as it was before the call: the five elements c, a, b, c,
  // c go in after the first, making ten.
  list.insert(list.begin() + 1, list.begin(), list.end());
  EXPECT_EQ(valuesOf(list), (std::vector<std::string>{"c", "c", "a", "b", "c", "c", "a", "b", "c", "c"}));
  list.push_back(list.front());
  list.push_front(list.back());
  EXPECT_EQ(list.front().value, "c");
  EXPECT_EQ(list.size(), 12u);
}

TEST_F(FrontVectorTest, CopiesMovesComparesAndResizes) {
  FrontVector<Counted> list = {Counted("a"), Counted("b")};
  list.push_front(Counted("z"));
  FrontVector<Counted> copy = list;
  EXPECT_EQ(copy, list);
  // A change to the copy must not reach the original, so the two compare unequal afterwards.
  copy.back().value = "changed";
  EXPECT_FALSE(copy == list);
  FrontVector<Counted> moved = std::move(copy);
  EXPECT_TRUE(copy.empty());  // NOLINT: a moved-from list is left empty
  EXPECT_EQ(moved.back().value, "changed");
  moved = list;
  EXPECT_EQ(moved, list);
  moved.resize(5);
  // The slots added by resize hold default-built elements, whose text is empty.
  EXPECT_EQ(valuesOf(moved), (std::vector<std::string>{"z", "a", "b", "", ""}));
  moved.resize(1);
  EXPECT_EQ(valuesOf(moved), (std::vector<std::string>{"z"}));
  moved.clear();
  EXPECT_TRUE(moved.empty());
  moved.assign(list.begin() + 1, list.end());
  EXPECT_EQ(valuesOf(moved), (std::vector<std::string>{"a", "b"}));
  // Unqualified, so the list's own swap is found by argument-dependent lookup.
  swap(moved, list);
  EXPECT_EQ(list.size(), 2u);
  EXPECT_EQ(moved.size(), 3u);
}

TEST_F(FrontVectorTest, ReservesRoomAtTheBackAndKeepsTheFront) {
  FrontVector<int> list = {1, 2, 3};
  list.push_front(0);
  // The free slots before the first element, which reserve() must leave as they are.
  const std::size_t front = list.frontCapacity() - list.size();
  list.reserve(100);
  EXPECT_GE(list.capacity(), 100u);
  EXPECT_EQ(list.frontCapacity() - list.size(), front);
  const int* data = list.data();
  // Four elements plus 96 make exactly the 100 reserved, so none of these pushes may move the
  // storage.
  for (int i = 0; i < 96; ++i) list.push_back(i);
  EXPECT_EQ(list.data(), data);
}

TEST_F(FrontVectorTest, IsSeenThroughASpanAfterEdits) {
  // Being a contiguous and sized range is what lets the list convert to a span without a copy.
  static_assert(std::ranges::contiguous_range<FrontVector<int>>);
  static_assert(std::ranges::sized_range<const FrontVector<int>>);
  FrontVector<int> list = {3, 4};
  list.push_front(2);
  list.insert(list.begin(), 1);
  // The list is 1, 2, 3, 4 at this point, so this removes the 3.
  list.erase(list.begin() + 2);
  std::span<const int> view = list;
  ASSERT_EQ(view.size(), 3u);
  EXPECT_EQ(view.data(), list.data());
  EXPECT_EQ(std::vector<int>(view.begin(), view.end()), (std::vector<int>{1, 2, 4}));
  std::span<int> writable = list;
  writable[0] = 10;
  EXPECT_EQ(list.front(), 10);
  const FrontVector<int> empty;
  // A list that never held an element must still convert, giving a span of size zero.
  EXPECT_TRUE(std::span<const int>(empty).empty());
}

}  // namespace
