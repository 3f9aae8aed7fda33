/*
 * Exercises a field that stores a value and signals its observers, and a scope that records which
 * fields are read and then calls back once at the first change to one of them. The early tests
 * attach observers directly and compare what a write returns with how many notifications it
 * caused. The scope tests go in the order read, subscribe, write, because subscribing ends the
 * recording. Dropping a subscription ends its callback, so the tests keep it in a local for as
 * long as it should fire.
 */
#include "Base/Observed.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

using base::ObservationScope;
using base::Observed;
using base::Subscription;

namespace {

struct Record {
  int number = 0;
  std::string name;
  bool operator==(const Record&) const = default;
};

// Counts the notifications of one field.
template <class T>
struct Counter {
  // The slot holds this object's address, so a Counter must stay where it was built: a copy or a
  // move would leave the slot counting in the old object.
  explicit Counter(const Observed<T>& field) : subscription(field.changed().connect([this] { ++count; })) {}
  int count = 0;
  // Declared after count and so destroyed before it, which disconnects the slot while the number
  // it increments still exists.
  Subscription subscription;
};

// A model written the way the application's models are: observed fields
// behind accessors, with hooks owned by the class. `index` runs `onChange`
// after every write, equal or not; `open` runs `onOpen` only when it changes;
// `titles` is an aggregate changed in place, which always notifies and runs
// `onChange`.
class Model {
 public:
  int index() const { return index_(); }
  void setIndex(int value) {
    index_.set(value);
    if (onChange) onChange();
  }

  bool open() const { return open_(); }
  void setOpen(bool value) {
    // The write has to be the left operand. With the operands swapped, a model without a hook
    // would skip the write altogether.
    if (open_.set(value) && onOpen) onOpen(value);
  }

  const std::vector<std::string>& titles() const { return titles_(); }
  void renameAt(std::size_t i, std::string title) {
    // An index past the end throws from at() instead of writing outside the vector.
    titles_.modify([&](std::vector<std::string>& titles) { titles.at(i) = std::move(title); });
    if (onChange) onChange();
  }

  const Observed<int>& indexField() const { return index_; }
  const Observed<bool>& openField() const { return open_; }
  const Observed<std::vector<std::string>>& titlesField() const { return titles_; }

  std::function<void()> onChange;
  std::function<void(bool)> onOpen;

 private:
  Observed<int> index_{0};
  Observed<bool> open_{false};
  Observed<std::vector<std::string>> titles_{{"Home", "Work"}};
};

}  // namespace

TEST(Observed, SetNotifiesOnlyWhenTheValueDiffersMemberByMember) {
  Observed<Record> field(Record{1, "a"});
  Counter counter(field);

  EXPECT_FALSE(field.set(Record{1, "a"}));
  EXPECT_EQ(counter.count, 0);

  // This write differs from the stored record in the name alone, and the next in the number alone,
  // so a comparison that ignored either member would fail one of them.
  EXPECT_TRUE(field.set(Record{1, "b"}));
  EXPECT_EQ(counter.count, 1);
  EXPECT_EQ(field().name, "b");

  EXPECT_TRUE(field.set(Record{2, "b"}));
  EXPECT_FALSE(field.set(Record{2, "b"}));
  EXPECT_EQ(counter.count, 2);
}

TEST(Observed, SetAlwaysAndModifyNotifyEvenWithoutAChange) {
  Observed<std::optional<std::string>> field;
  Counter counter(field);
  // The field starts as nullopt, so this write equals what is stored; set would stay silent here.
  field.setAlways(std::nullopt);
  EXPECT_EQ(counter.count, 1);

  field.modify([](std::optional<std::string>&) {});
  EXPECT_EQ(counter.count, 2);

  // The change may return nothing, as above, or a result; here its true comes back to the caller
  // of modify.
  const bool emplaced = field.modify([](std::optional<std::string>& v) {
    v.emplace("x");
    return true;
  });
  EXPECT_TRUE(emplaced);
  EXPECT_EQ(counter.count, 3);
  EXPECT_EQ(field.get(), "x");
}

TEST(Observed, ObserversSeeTheNewValueWhenNotified) {
  Observed<std::set<std::string>> field;
  std::vector<std::size_t> sizes;
  // The slot reads the field itself, so the value must be stored before the signal goes out.
  // Notifying first would record sizes 0 and 1 instead of 1 and 2.
  auto subscription = field.changed().connect([&] { sizes.push_back(field().size()); });
  field.set({"a"});
  field.modify([](auto& s) { s.insert("b"); });
  EXPECT_EQ(sizes, (std::vector<std::size_t>{1, 2}));
}

TEST(Observed, AHookAfterEveryWriteRunsOnEqualWritesThatNotifyNoObserver) {
  Model model;
  int hooks = 0;
  model.onChange = [&] { ++hooks; };
  Counter index(model.indexField());

  model.setIndex(0);  // equal
  EXPECT_EQ(hooks, 1);
  EXPECT_EQ(index.count, 0);

  model.setIndex(1);
  EXPECT_EQ(hooks, 2);
  EXPECT_EQ(index.count, 1);

  Counter titles(model.titlesField());
  model.renameAt(0, "Home");  // in place, equal: still notifies
  EXPECT_EQ(hooks, 3);
  EXPECT_EQ(titles.count, 1);
}

TEST(Observed, AHookOnChangeRunsOnceForTwoEqualWrites) {
  Model model;
  std::vector<bool> opened;
  model.onOpen = [&](bool value) { opened.push_back(value); };
  // From false, the three writes are a change, a repeat and a change back, so the hook hears true
  // and then false.
  model.setOpen(true);
  model.setOpen(true);
  model.setOpen(false);
  EXPECT_EQ(opened, (std::vector<bool>{true, false}));
}

TEST(Observed, ObserverAndFieldEndInEitherOrder) {
  auto field = std::make_unique<Observed<int>>(0);
  {
    // Ends at the closing brace, before the write below; a slot left connected would then
    // increment a count that no longer exists.
    Counter gone(*field);
  }
  EXPECT_TRUE(field->set(1));  // its observer is gone

  auto outliving = std::make_unique<Counter<int>>(*field);
  field.reset();
  outliving.reset();  // its field is gone
}

TEST(Observed, ANotificationThatDestroysTheFieldIsSurvivable) {
  auto field = std::make_unique<Observed<std::string>>("a");
  bool laterCalled = false;
  // Connected first, so it runs first and frees the field while set is still on the stack. After
  // the notification set must still return its result without touching the field, and the emission
  // must stop before the second slot.
  auto destroyer = field->changed().connect([&] { field.reset(); });
  auto later = field->changed().connect([&] { laterCalled = true; });
  EXPECT_TRUE(field->set("b"));
  EXPECT_FALSE(field);
  EXPECT_FALSE(laterCalled);  // the field it observed is gone
}

TEST(ObservationScope, RecordsExactlyTheFieldsReadWhileItIsAlive) {
  Observed<int> a(1), b(2), c(3), before(4), after(5);
  before.get();
  std::optional<ObservationScope> scope(std::in_place);
  // Reads a three times and b once: the sum is 1 + 2 + 1 + 1 = 5, but the scope counts distinct
  // fields, hence 2.
  int sum = a() + b() + a.get() + a();
  EXPECT_EQ(sum, 5);
  EXPECT_EQ(scope->readCount(), 2u);
  int fired = 0;
  Subscription subscription = scope->subscribe([&] { ++fired; });
  after.get();  // recording ended with subscribe
  scope.reset();  // the subscription outlives its scope
  EXPECT_EQ(fired, 0);

  // One field was not read, one was read before the scope and one after the recording ended.
  // Adding 10 makes each write a real change, so silence here means the field was not recorded.
  for (auto* unread : {&c, &before, &after}) unread->set(unread->get() + 10);
  b.set(2);  // equal: nothing changed
  EXPECT_EQ(fired, 0);

  a.set(10);
  EXPECT_EQ(fired, 1);
  b.set(20);  // once only
  a.set(11);
  EXPECT_EQ(fired, 1);
}

TEST(ObservationScope, NestedScopesEachRecordTheirOwnReadsAndTheOuterAlsoTheInner) {
  enum Field { beforeInner, inInner, afterInner };
  struct Case {
    Field changed;
    bool innerFires;
  };
  for (const Case& c : {Case{beforeInner, false}, Case{inInner, true}, Case{afterInner, false}}) {
    // Fresh fields and counters for each case, since a scope's subscription is spent after one
    // call and could not serve the next case.
    Observed<int> fields[3];
    int outerFired = 0, innerFired = 0;
    // Declared outside the scopes' block so that they outlive both scopes, and after the fields
    // and counters so that they end before what their callbacks use.
    Subscription outerSubscription, innerSubscription;
    {
      ObservationScope outer;
      fields[beforeInner].get();
      {
        ObservationScope inner;
        fields[inInner].get();
        EXPECT_EQ(inner.readCount(), 1u);
        // Subscribing the inner scope stops its own recording but not the outer's, which still
        // picks up the read after this block and reaches 3.
        innerSubscription = inner.subscribe([&] { ++innerFired; });
      }
      fields[afterInner].get();
      EXPECT_EQ(outer.readCount(), 3u);
      outerSubscription = outer.subscribe([&] { ++outerFired; });
    }
    fields[c.changed].set(1);
    EXPECT_EQ(outerFired, 1) << c.changed;
    EXPECT_EQ(innerFired, c.innerFires ? 1 : 0) << c.changed;
  }
}

TEST(ObservationScope, ItsSubscriptionFiresOnceAndNeverAfterItEnds) {
  Observed<int> field(0);
  int fired = 0;
  {
    ObservationScope scope;
    field.get();
    // Ends with this block, so the write that follows finds no callback although the field was
    // read and subscribed.
    Subscription subscription = scope.subscribe([&] { ++fired; });
  }
  field.set(1);
  EXPECT_EQ(fired, 0);

  {
    ObservationScope unsubscribed;  // read but never subscribed
    field.get();
  }
  field.set(2);

  ObservationScope scope;
  field.get();
  Subscription subscription = scope.subscribe([&] {
    ++fired;
    // Reads 3 and writes 4 from inside the callback. The subscription is already spent by then,
    // otherwise this write would call it again without end.
    field.set(field.get() + 1);  // a change made by the callback does not call it again
  });
  field.set(3);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(field.get(), 4);
}

TEST(ObservationScope, AChangeBetweenTheReadAndTheSubscriptionIsReportedAtOnce) {
  Observed<int> field(0);
  ObservationScope scope;
  field.get();
  field.set(1);  // what was read is already stale
  int fired = 0;
  // The callback runs inside subscribe, before the returned subscription is assigned, so it must
  // not rely on that variable yet. This call is the one it gets, and the next write stays silent.
  Subscription subscription = scope.subscribe([&] { ++fired; });
  EXPECT_EQ(fired, 1);
  field.set(2);
  EXPECT_EQ(fired, 1);
}

TEST(ObservationScope, AFieldDestroyedAfterItWasReadLeavesTheSubscriptionSound) {
  auto gone = std::make_unique<Observed<int>>(0);
  Observed<int> kept(0);
  ObservationScope scope;
  gone->get();
  kept.get();
  int fired = 0;
  Subscription subscription = scope.subscribe([&] { ++fired; });
  // The subscription still covers both recorded fields when one of them goes; the change to the
  // other must reach the callback all the same.
  gone.reset();
  kept.set(1);
  EXPECT_EQ(fired, 1);
}

TEST(ObservationScope, TheCallbackMayDestroyTheFieldAndEndItsOwnSubscription) {
  auto field = std::make_unique<Observed<int>>(0);
  Observed<int> other(0);
  ObservationScope scope;
  field->get();
  other.get();
  Subscription subscription;
  // Assigned separately from its declaration so the callback can capture the variable and reset
  // it. The callback thus removes both the field being written and its own connection while they
  // are in use.
  subscription = scope.subscribe([&] {
    field.reset();
    subscription.reset();
  });
  field->set(1);
  EXPECT_FALSE(field);
  // This field was read too; after the reset its write must find nothing left to call.
  other.set(1);
}

TEST(ObservationScope, ReadsOnAnotherThreadAreNotRecorded) {
  Observed<int> field(0);
  ObservationScope scope;
  // Joined before the checks, so the read has surely happened. Recording belongs to the thread
  // that made the scope, and the empty signal shows that the read left no connection behind.
  std::thread([&] { field.get(); }).join();
  EXPECT_EQ(scope.readCount(), 0u);
  EXPECT_TRUE(field.changed().empty());
}

TEST(ObservationScope, ReadsThroughAConstModelAreRecorded) {
  Model model;
  const Model& view = model;
  ObservationScope scope;
  // The const accessors read through the fields, so the scope sees titles and open. The index is
  // not read, which is why setting it stays silent while renaming a title fires.
  EXPECT_EQ(view.titles().size(), 2u);
  EXPECT_FALSE(view.open());
  int fired = 0;
  Subscription subscription = scope.subscribe([&] { ++fired; });
  model.setIndex(3);  // not read
  EXPECT_EQ(fired, 0);
  model.renameAt(1, "Play");
  EXPECT_EQ(fired, 1);
}
