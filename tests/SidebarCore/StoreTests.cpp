/*
 * Checks that Store keeps a state encrypted on disk and gets it back after damage, a missing key
 * or an interrupted save. A save seals the text once, writes state.bin and then a backup named
 * after the local day, and trims the backups to fourteen. A load tries state.bin first and then
 * the backups from the last name to the first, but stops at once when the key cannot be had.
 * `saveBytes` and `loadBytes` carry raw text, `save` and `load` a SavedState as JSON. The fixture
 * gives each test its own folder, a fixed key and the UTC zone, and the tests plant or damage
 * files between calls.
 */
#include "SidebarCore/Store.hpp"

#include <sys/stat.h>

#include <cstdlib>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Base/Files.hpp"
#include "Base/Log.hpp"
#include "Base/Json.hpp"
#include "SidebarCore/BridgeWire.hpp"
#include "SidebarCore/FileKeys.hpp"
#include "SidebarCore/NodeTree.hpp"
#include "SidebarCore/KeychainKeys.hpp"
#include "SidebarCore/SidebarData.hpp"
#include "SidebarCore/SidebarState.hpp"
#include "ModelSupport.hpp"
#include "Support/MemorySecretStore.hpp"
#include "Support/TempFolder.hpp"

namespace {

using ::testing::HasSubstr;
using sidebar::Store;
using sidebar::SymmetricKey;
using testsupport::contentOf;
using testsupport::modeOf;
using testsupport::TempFolder;

// Unix times, UTC.
constexpr double may9Noon = 1715256000;   // 2024-05-09 12:00
constexpr double may10Noon = 1715342400;  // 2024-05-10 12:00
// Adding this moves the date by exactly one day only because the fixture sets the zone to UTC,
// where no day is longer or shorter.
constexpr double day = 86400;

base::Date at(double unixSeconds) { return base::Date::fromUnix(unixSeconds); }

// One repeated byte is enough to tell keys apart. The fixture uses 7, and tests that need a key
// that does not match take 8 or 9.
SymmetricKey keyFilledWith(unsigned char byte) {
  SymmetricKey key;
  key.bytes.fill(byte);
  return key;
}

// A key source that tests steer while the store is using it: setting `refusal` makes each request
// fail with that text, and clearing it brings the same key back.
class FixedKeys final : public sidebar::KeyProvider {
 public:
  explicit FixedKeys(SymmetricKey key) : key_(key) {}
  std::optional<std::string> refusal;
  int asked = 0;

  base::Result<SymmetricKey> key() override {
    // Counted before the refusal is looked at, so refused requests show up in `asked` too.
    ++asked;
    if (refusal) return base::Error{*refusal};
    return key_;
  }

 private:
  SymmetricKey key_;
};

// Replaces what the file held. The temporary stream closes at the end of the statement, so the
// bytes are written before the next call reads them. A missing parent folder is not reported, so
// the folder must exist.
void put(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> namesIn(const std::filesystem::path& folder) {
  // Directories are listed in no fixed order; the set sorts the names so that they can be compared
  // with a list. Folders are included.
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return {names.begin(), names.end()};
}

// With year, month and day in this order, sorting by name is sorting by date, which the order of
// loading and pruning depends on.
std::string backupName(const std::string& day) { return "state-" + day + ".bin"; }

// Sets TZ for the life of the object; the store reads the zone afresh on
// every call.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    // Copied right away, because the text `getenv` points to may be overwritten by the `setenv`
    // that follows.
    if (const char* old = std::getenv("TZ")) previous_ = old;
    ::setenv("TZ", zone, 1);
  }
  ~ScopedTimeZone() {
    // A variable that was not set must be removed again and not set to an empty text, which the C
    // library treats differently. Scopes can be nested: the inner one puts back the zone of the
    // outer.
    if (previous_) {
      ::setenv("TZ", previous_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  std::optional<std::string> previous_;
};

// Gives each test a store in a fresh temporary folder. The data folder itself does not exist until
// the test or a save creates it, so a first launch needs no preparation.
class StoreTest : public ::testing::Test {
 protected:
  StoreTest() : store(folder.path() / "Drennick", keys) {}

  // Asks the store each time, so the paths stay right in a test that points `store.folder`
  // elsewhere.
  std::filesystem::path dataFolder() const { return store.folder; }
  std::filesystem::path backups() const { return store.backupsFolder(); }

  // A state sealed as the store seals it, written straight to `path`.
  void plant(const std::filesystem::path& path, const std::string& json) {
    // Bypasses the store's own save: no backup is made and nothing is pruned. The key must be the
    // one the fixture hands to the store, or the planted file would not open.
    std::filesystem::create_directories(path.parent_path());
    put(path, Store::seal(json, keyFilledWith(7)).value());
  }

  std::optional<std::string> loaded() {
    auto result = store.loadBytes();
    // A load that fails is recorded as a test failure here, so an empty result that passes quietly
    // means there was nothing to load. Tests that expect an error call `loadBytes` themselves.
    EXPECT_TRUE(result) << result.message();
    return result ? *result : std::nullopt;
  }

  ScopedTimeZone utc{"UTC0"};
  // Members are built in the order they are declared, and the constructor passes the folder's path
  // and the keys to the store. Both must therefore stand above `store`.
  TempFolder folder;
  // Shared with the store, so a test can refuse the key or read the count while the store holds
  // it.
  std::shared_ptr<FixedKeys> keys = std::make_shared<FixedKeys>(keyFilledWith(7));
  Store store;
};

TEST(StoreFormat, OpensTheStandardAes256GcmVectorInTheCombinedForm) {
  // NIST GCM test case 14: zero key, zero 96-bit nonce, one zero block, no AAD.
  const std::string nonce(12, '\0');
  const std::string cipher("\xce\xa7\x40\x3d\x4d\x60\x6b\x6e\x07\x4e\xc5\xd3\xba\xf3\x9d\x18", 16);
  const std::string tag("\xd0\xd1\xc8\xa7\x99\x99\x6b\xf0\x26\x5b\x98\xb5\xd4\x8a\xb9\x19", 16);

  // Fixes the order nonce, ciphertext, tag against a published result. Sealing and opening again
  // would also succeed if both sides agreed on some other order, and existing files would then no
  // longer open.
  auto plain = Store::open(nonce + cipher + tag, keyFilledWith(0));

  ASSERT_TRUE(plain) << plain.message();
  EXPECT_EQ(*plain, std::string(16, '\0'));
}

TEST(StoreFormat, SealsWithAFreshNonceAndAddsExactly28Bytes) {
  const auto key = keyFilledWith(1);
  // The empty text is the smallest sealed file, 12 + 0 + 16 = 28 bytes. Anything shorter cannot be
  // a sealed state.
  for (const std::string& json : {std::string(), std::string("{}"), std::string(100000, 'x')}) {
    auto first = Store::seal(json, key);
    auto second = Store::seal(json, key);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->size(), 12 + json.size() + 16);
    // GCM loses its protection when a nonce is used twice under one key, so two seals of the same
    // text must begin differently.
    EXPECT_NE(first->substr(0, 12), second->substr(0, 12)) << "nonces repeat";
    EXPECT_EQ(Store::open(*first, key).value(), json);
  }
}

TEST_F(StoreTest, SavesAndLoadsTheSameBytesInTwoEqualFilesOf12PlusNPlus16Bytes) {
  // The characters outside ASCII take more than one byte each; the expected file size counts
  // bytes, as `size()` does.
  const std::string json = R"({"version":1,"spaceIndex":2,"title":"Ünïcode ✓"})";

  ASSERT_TRUE(store.saveBytes(json, at(may10Noon)));

  const auto state = contentOf(store.stateFile());
  EXPECT_EQ(state.size(), 12 + json.size() + 16);
  // The same bytes and not just the same content: with a fresh nonce for each seal, equality shows
  // that the text was sealed once and written twice.
  EXPECT_EQ(contentOf(backups() / backupName("2024-05-10")), state);
  EXPECT_EQ(state.find("spaceIndex"), std::string::npos) << "the state is stored in the clear";
  EXPECT_EQ(loaded(), json);
}

TEST_F(StoreTest, SavesAndLoadsASavedStateWhole) {
  auto state = base::decodeJson<sidebar::SavedState>(sidebar::testing::fixture("saved-state.json"));
  ASSERT_TRUE(state) << state.message();
  // Adds a nested folder, a tab without an address and a title outside ASCII, so that these too
  // pass through the file.
  state.value().layout.spaces.push_back(sidebar::testing::space(
      "S2", {sidebar::testing::folder("F", {sidebar::testing::tab("P1", "https://a.example/")})},
      {sidebar::testing::tab("T9", std::nullopt, "Tab \u2014 nine")}));
  state.value().spaceIndex = 1;

  ASSERT_TRUE(store.save(*state, at(may10Noon)));
  auto loadedState = store.load();

  ASSERT_TRUE(loadedState) << loadedState.message();
  ASSERT_TRUE(loadedState->has_value());
  // The first star takes the value out of the result, the second the state out of the optional,
  // which is empty when nothing was saved.
  EXPECT_EQ(**loadedState, *state);
  EXPECT_EQ(contentOf(store.stateFile()).size(), 12 + base::encodeJson(*state)->size() + 16);
}

// A state written in a form the quick reader leaves alone (a member it does
// not know, a key repeated) loads all the same, as the document reader
// reads it: the first of a repeated key counts.
TEST_F(StoreTest, LoadsAStateInAFormTheQuickReaderLeavesToTheDocumentReader) {
  auto read = base::decodeJson<sidebar::SavedState>(sidebar::testing::fixture("saved-state.json"));
  ASSERT_TRUE(read) << read.message();
  sidebar::SavedState state = read.value();
  std::string json = base::encodeJson(state).value();
  // Position 1 is just behind the opening brace, so both additions come before whatever the
  // encoder wrote, and this selectedTab is the first one in the text.
  json.insert(1, R"("written by a later version":[{"x":null}],"selectedTab":"T1",)");

  ASSERT_TRUE(store.saveBytes(json, at(may10Noon)));
  auto loadedState = store.load();

  ASSERT_TRUE(loadedState) << loadedState.message();
  ASSERT_TRUE(loadedState->has_value());
  state.selectedTab = "T1";
  EXPECT_EQ(**loadedState, state);
}

// The largest texts a browser can put into the model and the deepest
// nesting the model allows, in the worst case for the file (every byte of a
// title escaped), come back from the file exactly.
TEST_F(StoreTest, AStateAtTheModelsLimitsReadsBackWhole) {
  using sidebar::BridgeEvent;
  // What the wire keeps of an overlong title and address: cut at the limit,
  // never inside a character.
  struct Texts {
    std::optional<std::string> title, url;
  };
  auto updatedFromWire = [](const std::string& titleJson, const std::string& url) {
    auto incoming = sidebar::BridgeWire::decode(R"({"type":"updated","key":"k","url":")" + url +
                                                R"(","title":")" + titleJson + "\"}");
    const auto* updated = incoming.event ? incoming.event->as<BridgeEvent::Updated>() : nullptr;
    EXPECT_NE(updated, nullptr);
    // The empty texts keep the test from dereferencing missing values further down once the
    // expectation above has failed.
    return updated ? Texts{updated->title, updated->url} : Texts{std::string(), std::string()};
  };
  // Six characters of wire text decode to one byte. A text of 6 * 2 * maxTextBytes characters
  // therefore gives a title of twice the limit, which the wire has to cut in half.
  std::string escaped;  // every character one that the file writes as \u00XX
  while (escaped.size() < 6 * 2 * BridgeEvent::maxTextBytes) escaped += "\\u0001";
  auto worst = updatedFromWire(escaped, "https://a.example/" + std::string(3 * BridgeEvent::maxTextBytes, 'a'));
  ASSERT_EQ(worst.title->size(), BridgeEvent::maxTextBytes);
  ASSERT_EQ(worst.url->size(), BridgeEvent::maxTextBytes);
  std::string wide;  // three bytes a character, so the limit falls inside one
  while (wide.size() < 2 * BridgeEvent::maxTextBytes) wide += "\u20ac";
  auto cut = updatedFromWire(wide, "https://b.example/");
  // Integer division drops the partial character: with a limit of 100 bytes, 33 characters or 99
  // bytes would remain.
  ASSERT_EQ(cut.title->size(), BridgeEvent::maxTextBytes / 3 * 3);
  // This compares single bytes with the three bytes of the character. Together with a length
  // divisible by three it shows that no foreign byte came in at the cut.
  ASSERT_EQ(cut.title->find_first_not_of("\u20ac"), std::string::npos);

  using sidebar::testing::folder;
  using sidebar::testing::split;
  using sidebar::testing::tab;
  // Builds from the inside out: the folder numbered 64 holds the tabs and the split, and each turn
  // wraps it in one more, so level 1 ends up outermost. The prefix keeps the ids of the pinned and
  // the Today tree apart.
  auto deepFolders = [&](const std::string& prefix) {
    sidebar::Node inner = folder(prefix + "64", {tab(prefix + "t", *worst.url, *worst.title),
                                                 split(prefix + "s", {tab(prefix + "s1", *cut.url, *cut.title),
                                                                      tab(prefix + "s2", *worst.url, *worst.title)})});
    for (std::size_t level = sidebar::tree::maxFolderDepth - 1; level >= 1; --level) {
      inner = folder(prefix + std::to_string(level), {std::move(inner)}, *worst.title);
    }
    return inner;
  };
  sidebar::SavedState state;
  state.layout.favoritesByProfile["Default"] = {tab("fav", *worst.url, *worst.title)};
  state.layout.spaces.push_back(sidebar::testing::space("S", {deepFolders("p")}, {deepFolders("d")}));
  state.archive.push_back(sidebar::Closed{tab("closed", *worst.url, *worst.title), 0, std::nullopt, std::nullopt});
  // One collapsed folder from each end of the nesting: the outermost of the pinned tree and the
  // innermost of the Today tree.
  state.collapsed = {"p1", "d64"};

  ASSERT_TRUE(store.save(state, at(may10Noon)));
  auto loadedState = store.load();
  ASSERT_TRUE(loadedState) << loadedState.message();
  ASSERT_TRUE(loadedState->has_value());
  // EXPECT_EQ would print both of these very large states on a failure.
  EXPECT_TRUE(**loadedState == state);
}

// Nested folders around one tab, `folders` deep, in Today; the tab is "t".
sidebar::SavedState nestedAround(std::size_t folders, sidebar::Node inner) {
  using sidebar::testing::folder;
  // Wraps from the innermost level outwards, so \"f1\" is the outermost folder. The plain tab
  // \"other\" stands beside it at the top and gives the tests a partner for a split and a
  // neighbour that must not move.
  for (std::size_t level = folders; level >= 1; --level) {
    inner = folder("f" + std::to_string(level), {std::move(inner)});
  }
  sidebar::SavedState state;
  state.layout.spaces.push_back(sidebar::testing::space("S", {}, {std::move(inner), sidebar::testing::tab("other")}));
  return state;
}

// What an older version could make: 253 folders around a tab is the
// deepest state the reader takes (254 levels). The model no longer makes a
// split there, and a state one level deeper, however it came about, is
// written with its deepest tabs in the deepest folder allowed: never a file
// that no start can read.
TEST_F(StoreTest, AStateTooDeepToReadBackIsNeverWrittenSoAndLosesNoTab) {
  using sidebar::testing::split;
  using sidebar::testing::tab;
  const sidebar::SavedState readable = nestedAround(253, tab("t"));

  // The deepest readable state round-trips as it is.
  Store::EncodeReport report;
  ASSERT_TRUE(store.save(readable, at(may10Noon), &report));
  EXPECT_EQ(report.movedUp, 0u);
  auto loaded = store.load();
  ASSERT_TRUE(loaded) << loaded.message();
  ASSERT_TRUE(loaded->has_value());
  EXPECT_TRUE(**loaded == readable);

  // A split of its innermost tab is refused by the model, and what is saved
  // then reads back.
  auto data = std::make_shared<sidebar::SidebarData>(readable.layout);
  sidebar::SidebarState state(data);
  // The join would put the tab below a split inside folder 253, which makes 253 + 1 + 1 = 255
  // levels, one more than can be read. The model has to refuse it and leave the layout as it was.
  state.makeSplit("t", "other", sidebar::SidebarState::JoinAt::end);
  EXPECT_EQ(state.layout(), readable.layout);
  EXPECT_FALSE(state.canMerge("other", "t"));
  sidebar::SavedState afterSplit = readable;
  afterSplit.layout = state.layout();
  // Saved and loaded again, to show that the refusal left a state the store can still read.
  ASSERT_TRUE(store.save(afterSplit, at(may10Noon)));
  loaded = store.load();
  ASSERT_TRUE(loaded) << loaded.message();
  EXPECT_TRUE(loaded->has_value());

  // The split made anyway (255 levels), through the store's own saves and
  // through a live state's encoding: written flattened, with every tab.
  const sidebar::SavedState tooDeep = nestedAround(253, split("s", {tab("t"), tab("u")}));
  ASSERT_TRUE(store.save(tooDeep, at(may10Noon), &report));
  // Both tabs of the split count as moved. The untouched state above reported 0, so this number
  // tells a caller that the file differs in shape from the state in memory.
  EXPECT_EQ(report.movedUp, 2u);
  loaded = store.load();
  ASSERT_TRUE(loaded) << loaded.message();
  ASSERT_TRUE(loaded->has_value());
  // Follows the first child down as long as it is a folder and counts the levels on the way,
  // starting at 1 for the outermost.
  const sidebar::Node* deepest = &(*loaded)->layout.spaces[0].today[0];
  std::size_t folders = 1;
  while (!deepest->children.empty() && deepest->children[0].isFolder()) {
    deepest = &deepest->children[0];
    ++folders;
  }
  EXPECT_EQ(folders, sidebar::tree::maxFolderDepth);
  // The split itself is dissolved: its two tabs lie directly in the deepest folder allowed, in
  // their old order.
  EXPECT_EQ(sidebar::testing::shape(deepest->children), "t, u");
  EXPECT_EQ(sidebar::testing::shape((*loaded)->layout.spaces[0].today).substr(0, 3), "f1[");
  EXPECT_EQ((*loaded)->layout.spaces[0].today[1].id, "other");

  const std::map<std::string, base::Date> lastActive;
  const Store::SavedStateView view{.layout = tooDeep.layout,
                                   .archive = tooDeep.archive,
                                   .spaceIndex = tooDeep.spaceIndex,
                                   .collapsed = tooDeep.collapsed,
                                   .selectedTab = tooDeep.selectedTab,
                                   .lastActive = lastActive};
  std::string box;
  // Cleared, so that the count below comes from this encoding and not from the save before it.
  report = {};
  ASSERT_TRUE(Store::encode(view, box, &report));
  EXPECT_EQ(report.movedUp, 2u);
  // The encoder leaves room for the nonce in front, so the JSON begins `nonceBytes` into the
  // buffer. That it parses shows the nesting is within what the reader takes.
  auto document = base::parseJson(std::string_view(box).substr(Store::nonceBytes));
  EXPECT_TRUE(document) << document.message();
}

// There are two ways to encode: from a SavedState copy, and from a view of the parts where they
// live. Both must give the same bytes, or a digest taken one way would report a change where there
// is none.
TEST_F(StoreTest, AStateEncodedWhereItLivesIsTheJsonOfItsSnapshotAndItsDigestTellsChanges) {
  auto state = base::decodeJson<sidebar::SavedState>(sidebar::testing::fixture("saved-state.json"));
  ASSERT_TRUE(state) << state.message();
  state.value().collapsed = {"F1"};
  // With and without a selection and last-active times, as a live state has
  // them or not.
  for (bool full : {true, false}) {
    SCOPED_TRACE(full ? "with a selection" : "without one");
    sidebar::SavedState snapshot = *state;
    snapshot.selectedTab = full ? std::optional<std::string>("T1") : std::nullopt;
    // An empty map and not a missing one: the view always has last-active times, so the snapshot
    // needs them as well for the texts to match.
    snapshot.lastActive = std::map<std::string, base::Date>{};
    if (full) (*snapshot.lastActive)["T1"] = base::Date{787000000.5};
    const sidebar::Store::SavedStateView view{.layout = snapshot.layout,
                                              .archive = snapshot.archive,
                                              .spaceIndex = snapshot.spaceIndex,
                                              .collapsed = snapshot.collapsed,
                                              .selectedTab = snapshot.selectedTab,
                                              .lastActive = *snapshot.lastActive};
    std::string fromView;
    std::string fromSnapshot;
    ASSERT_TRUE(sidebar::Store::encode(view, fromView));
    ASSERT_TRUE(sidebar::Store::encode(snapshot, fromSnapshot));
    EXPECT_EQ(fromView, fromSnapshot);

    // What a load reports of the file is the digest of that JSON, and one
    // changed byte changes it.
    ASSERT_TRUE(store.save(snapshot, at(may10Noon)));
    sidebar::Store::LoadReport report;
    ASSERT_TRUE(store.load(&report));
    const std::string json = fromView.substr(sidebar::Store::nonceBytes);
    // The digest is taken over the JSON and not over the file. A fresh nonce makes the file
    // different with every save, even when the state has not changed.
    EXPECT_EQ(report.loadedDigest, sidebar::Store::digest(json));
    std::string changed = json;
    // Flips the lowest bit of a byte in the middle and leaves the length alone.
    changed[changed.size() / 2] ^= 1;
    EXPECT_NE(sidebar::Store::digest(changed), sidebar::Store::digest(json));
  }
}

// The store seals in the memory of its last save: a smaller state after a
// larger one, a failed encoding and raw bytes in between must each still
// write exactly their own file.
TEST_F(StoreTest, EachSaveWritesExactlyItsOwnStateWhateverCameBefore) {
  sidebar::SavedState large = base::decodeJson<sidebar::SavedState>(sidebar::testing::fixture("saved-state.json")).value();
  // Fifty more spaces make this state much longer than the empty one, so leftovers in a reused
  // buffer would show in the file size.
  for (int i = 0; i < 50; ++i) {
    large.layout.spaces.push_back(sidebar::testing::space(
        "S" + std::to_string(i), {}, {sidebar::testing::tab("T" + std::to_string(i), "https://a.example/")}));
  }
  const sidebar::SavedState small;
  const auto sizeOf = [](const sidebar::SavedState& state) { return 12 + base::encodeJson(state)->size() + 16; };

  ASSERT_TRUE(store.save(large, at(may10Noon)));
  ASSERT_TRUE(store.save(small, at(may10Noon)));
  EXPECT_EQ(contentOf(store.stateFile()).size(), sizeOf(small));
  // The fallback is the other state, so a load that finds nothing fails the comparison instead of
  // matching by accident.
  EXPECT_EQ(store.load()->value_or(large), small);

  sidebar::SavedState unwritable = small;
  // JSON has no way to write a number that is not finite, so this state fails while it is being
  // encoded.
  unwritable.lastActive = std::map<std::string, base::Date>{{"t", base::Date{std::nan("")}}};
  const std::string before = contentOf(store.stateFile());
  EXPECT_THAT(store.save(unwritable, at(may10Noon)).message(),
              HasSubstr("cannot encode the state: lastActive.t: a number that is not finite"));
  // Encoding comes before any write, so a state that cannot be encoded leaves the old file as it
  // was.
  EXPECT_EQ(contentOf(store.stateFile()), before);

  ASSERT_TRUE(store.saveBytes("{}", at(may10Noon)));
  EXPECT_EQ(loaded(), "{}");
  const Store copy = store;
  // A copied store works on the same folder and can save although it is const. The original then
  // loads what the copy wrote.
  ASSERT_TRUE(copy.save(large, at(may10Noon)));
  EXPECT_EQ(store.load()->value_or(small), large);
  EXPECT_EQ(contentOf(backups() / backupName("2024-05-10")).size(), sizeOf(large));
}

TEST_F(StoreTest, PassesOverAFileThatOpensButIsNotASavedState) {
  // The newest backup lacks the optional members; it is taken.
  const std::string minimal =
      R"({"version":1,"layout":{"spaces":[],"favoritesByProfile":{},"rules":[]},)"
      R"("archive":[],"spaceIndex":0,"collapsed":[]})";
  // Each text opens under the right key and fails only at decoding: no JSON, an array in place of
  // an object, an object lacking members, and a complete one without its version. Decryption alone
  // must not end the search for a file.
  for (const char* json : {"not json", "[]", R"({"layout":{},"archive":[]})",
                           R"({"layout":{"spaces":[],"favoritesByProfile":{},"rules":[]},)"
                           R"("archive":[],"spaceIndex":0,"collapsed":[]})"}) {
    SCOPED_TRACE(json);
    std::filesystem::remove_all(dataFolder());
    plant(backups() / backupName("2024-05-09"), sidebar::testing::fixture("saved-state.json"));
    plant(backups() / backupName("2024-05-10"), minimal);
    plant(store.stateFile(), json);

    auto result = store.load();

    ASSERT_TRUE(result) << result.message();
    ASSERT_TRUE(result->has_value());
    EXPECT_EQ((*result)->selectedTab, std::nullopt);
    EXPECT_EQ((*result)->lastActive, std::nullopt);
  }
}

TEST_F(StoreTest, FailsWithTheDecodingErrorWhenNoFileHoldsASavedState) {
  // There are no backups, so the error of this one file is what the caller gets, and it names the
  // missing member.
  plant(store.stateFile(), R"({"spaceIndex":0})");

  auto result = store.load();

  ASSERT_FALSE(result);
  EXPECT_THAT(result.message(), HasSubstr("cannot decode"));
  EXPECT_THAT(result.message(), HasSubstr("version"));
}

TEST_F(StoreTest, FirstLaunchLoadsNothingAndAsksForNoKey) {
  EXPECT_EQ(loaded(), std::nullopt) << "no data folder";
  std::filesystem::create_directories(backups());
  EXPECT_EQ(loaded(), std::nullopt) << "empty folders";
  // Asking for the key can involve the system's key store, so it waits until there is a file that
  // could be opened with it.
  EXPECT_EQ(keys->asked, 0);
}

TEST_F(StoreTest, FallsBackToTheNewestBackupThatOpensWhenStateBinIsDamaged) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> damage;
  };
  // A negative offset counts from the end of the file, so -1 is the last byte of the tag whatever
  // the length of the text.
  auto flipByteAt = [](long offset) {
    return [offset](const std::filesystem::path& path) {
      auto bytes = contentOf(path);
      auto at = offset >= 0 ? static_cast<std::size_t>(offset) : bytes.size() - static_cast<std::size_t>(-offset);
      bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
      put(path, bytes);
    };
  };
  auto truncateTo = [](std::size_t size) {
    return [size](const std::filesystem::path& path) { put(path, contentOf(path).substr(0, size)); };
  };
  // At 27 bytes a file is too short to be a sealed state. At 28 and 30 it is long enough to be
  // tried, and only the tag shows that it was cut. The file under key 9 is sealed correctly and
  // fails for the key alone, and the folder cannot be read as a file.
  const Case cases[] = {
      {"empty", truncateTo(0)},
      {"27 bytes", truncateTo(27)},
      {"28 bytes", truncateTo(28)},
      {"cut in the ciphertext", truncateTo(30)},
      {"nonce bit flipped", flipByteAt(3)},
      {"ciphertext bit flipped", flipByteAt(20)},
      {"tag bit flipped", flipByteAt(-1)},
      {"sealed under another key",
       [](const std::filesystem::path& path) {
         put(path, Store::seal(R"({"version":1})", keyFilledWith(9)).value());
       }},
      {"a folder in its place",
       [](const std::filesystem::path& path) {
         std::filesystem::remove(path);
         std::filesystem::create_directory(path);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dataFolder());
    // Two backups are needed: the result \"today\" shows that the newest one is taken and not just
    // any that opens.
    plant(backups() / backupName("2024-05-09"), "yesterday");
    plant(backups() / backupName("2024-05-10"), "today");
    plant(store.stateFile(), "current");
    c.damage(store.stateFile());

    EXPECT_EQ(loaded(), "today");
  }
}

// The caller's check runs on each text that decrypts, and its refusal sends the load on to the
// next file just as damage would.
TEST_F(StoreTest, FallsBackWhenTheCallerRejectsTheJson) {
  plant(backups() / backupName("2024-05-09"), R"({"version":1})");
  plant(backups() / backupName("2024-05-10"), R"({"layout":[]})");
  plant(store.stateFile(), "not json");
  std::vector<std::string> offered;

  auto result = store.loadBytes([&](const std::string& json) -> base::Status {
    // Room for the parser to read past the end: the text is parsed in place.
    EXPECT_GE(json.capacity() - json.size(), base::jsonPadding) << json;
    // Recording each text shows the order: state.bin, then the newer backup, then the older one,
    // each offered once.
    offered.push_back(json);
    if (json.find("version") == std::string::npos) return base::Error{"no version"};
    return base::success();
  });

  ASSERT_TRUE(result) << result.message();
  EXPECT_EQ(*result, R"({"version":1})");
  EXPECT_EQ(offered, (std::vector<std::string>{"not json", R"({"layout":[]})", R"({"version":1})"}));
}

TEST_F(StoreTest, LoadsAnyStateFileInBackupsByItsNameAndIgnoresOtherFiles) {
  plant(backups() / backupName("2024-05-10"), "dated");
  // Backups are recognised by the beginning of the name and ordered as text. A \"z\" sorts after
  // the digits of a year, so this file comes ahead of dated ones when loading.
  plant(backups() / "state-zz-manual.copy", "named last");
  plant(backups() / "other-2099-01-01.bin", "not a backup");
  // What an interrupted atomic write leaves behind.
  plant(backups() / ".state-2099-01-01.bin.Ab12Cd", "temporary");

  EXPECT_EQ(loaded(), "named last");
  auto files = store.backupFiles();
  ASSERT_TRUE(files);
  // The file with another beginning and the temporary one with a leading dot are left out; the two
  // that remain are in ascending order.
  ASSERT_EQ(files->size(), 2u);
  EXPECT_EQ((*files)[0].filename(), backupName("2024-05-10"));
  EXPECT_EQ((*files)[1].filename(), "state-zz-manual.copy");
}

TEST_F(StoreTest, FailsWithTheErrorOfTheLastFileTriedWhenNothingOpens) {
  std::filesystem::create_directories(backups());
  put(backups() / backupName("2024-05-09"), "short");
  plant(backups() / backupName("2024-05-10"), "today");
  plant(store.stateFile(), "current");
  // Replaced in the fixture and in the store, so that the count read at the end belongs to the
  // source the store really asks.
  keys = std::make_shared<FixedKeys>(keyFilledWith(8));
  store.keys = keys;

  auto result = store.loadBytes();

  ASSERT_FALSE(result);
  EXPECT_THAT(result.message(), HasSubstr(backupName("2024-05-09")));
  EXPECT_THAT(result.message(), HasSubstr("too short"));
  // state.bin and the backup of the 10th are long enough to be tried. The five bytes of the 9th
  // are rejected on their length before a key is needed, and being last, they supply the error.
  EXPECT_EQ(keys->asked, 2) << "the key is asked for each file that could open";
}

TEST_F(StoreTest, WrongKeyFailsWithTheTagError) {
  ASSERT_TRUE(store.saveBytes("{}", at(may10Noon)));
  // Both state.bin and the backup were sealed under the old key, so falling back does not help.
  store.keys = std::make_shared<FixedKeys>(keyFilledWith(8));

  auto result = store.loadBytes();

  ASSERT_FALSE(result);
  EXPECT_THAT(result.message(), HasSubstr("does not verify"));
}

TEST_F(StoreTest, BackupsThatCannotBeListedNeverCostAGoodStateBin) {
  plant(store.stateFile(), "current");
  // The file stands where the folder belongs, so listing fails. state.bin opens first, and the
  // load must not depend on a list it does not need.
  put(backups(), "a file where the folder should be");

  EXPECT_EQ(loaded(), "current");
  EXPECT_FALSE(store.backupFiles());
}

TEST_F(StoreTest, BackupsThatCannotBeListedCountAsNoneWhenStateBinFails) {
  plant(store.stateFile(), "current");
  // Seven bytes are too short for a sealed state, so the load has to turn to the backups, which
  // cannot be listed.
  put(store.stateFile(), "damaged");
  put(backups(), "a file where the folder should be");
  std::vector<std::string> lines;
  base::ScopedLogCapture capture([&](std::string_view line) { lines.emplace_back(line); });

  auto result = store.loadBytes();

  ASSERT_FALSE(result);
  // The caller is told about the file that failed, while the trouble with the folder goes to the
  // log, once.
  EXPECT_THAT(result.message(), HasSubstr("state.bin"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_THAT(lines[0], HasSubstr("cannot list the backups"));
}

TEST_F(StoreTest, ASecondSaveOnTheSameDayReplacesThatDaysBackup) {
  // 09:00 and 21:00 UTC on the same day, so both saves produce the same backup name and the second
  // replaces the first.
  ASSERT_TRUE(store.saveBytes("morning", at(may10Noon - 3 * 3600)));
  ASSERT_TRUE(store.saveBytes("evening", at(may10Noon + 9 * 3600)));

  EXPECT_EQ(namesIn(backups()), std::vector<std::string>{backupName("2024-05-10")});
  EXPECT_EQ(Store::open(contentOf(backups() / backupName("2024-05-10")), keyFilledWith(7)).value(),
            "evening");
}

TEST_F(StoreTest, NamesTheBackupAfterTheLocalDayAcrossMidnight) {
  struct Case {
    const char* zone;
    double unixSeconds;
    const char* day;
  };
  // In this form of TZ the number is what must be added to local time to reach UTC, the reverse of
  // the usual notation: XST8 lies west and YST-9 east. The pairs stand on either side of a local
  // midnight.
  const Case cases[] = {
      // Eight hours west of UTC: 07:30 UTC is 23:30 the day before.
      {"XST8", 1710055800, "2024-03-09"},
      {"XST8", 1710055800 + 3600, "2024-03-10"},
      // Nine hours east: 14:30 UTC is 23:30, 15:30 UTC is 00:30 the next day.
      {"YST-9", 1709998200 - 3600, "2024-03-09"},
      {"YST-9", 1709998200, "2024-03-10"},
      // With summer time rules: midnight is 05:00 UTC in winter, 04:00 UTC in summer.
      {"EST5EDT,M3.2.0,M11.1.0", 1710046800 - 1, "2024-03-09"},
      {"EST5EDT,M3.2.0,M11.1.0", 1710046800, "2024-03-10"},
      {"EST5EDT,M3.2.0,M11.1.0", 1719806400 - 1, "2024-06-30"},
      {"EST5EDT,M3.2.0,M11.1.0", 1719806400, "2024-07-01"},
      {"UTC0", 1735687800, "2024-12-31"},
      {"UTC0", 1735687800 + 1800, "2025-01-01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + c.day);
    // Overrides the fixture's UTC for one round and puts it back at the end of it.
    ScopedTimeZone zone(c.zone);
    std::filesystem::remove_all(dataFolder());

    EXPECT_EQ(Store::day(at(c.unixSeconds)), c.day);
    ASSERT_TRUE(store.saveBytes("{}", at(c.unixSeconds)));
    EXPECT_EQ(namesIn(backups()), std::vector<std::string>{backupName(c.day)});
  }
}

TEST_F(StoreTest, KeepsTheFourteenNewestBackupsByName) {
  // Fourteen older days, plus the day of the save: fifteen files.
  for (int i = 14; i >= 1; --i) {
    // Saves from the oldest day to the newest, April 26 to May 9. Fourteen files are exactly the
    // limit, so nothing has been pruned yet.
    ASSERT_TRUE(store.saveBytes("day", at(may10Noon - i * day)));
  }
  put(backups() / "notes.txt", "not a backup");
  // The text file lies in the folder but is not counted, so it takes up none of the fourteen
  // places.
  ASSERT_EQ(store.backupFiles()->size(), 14u);

  ASSERT_TRUE(store.saveBytes("today", at(may10Noon)));

  auto files = store.backupFiles();
  ASSERT_TRUE(files);
  ASSERT_EQ(files->size(), 14u);
  EXPECT_EQ(files->front().filename(), backupName("2024-04-27")) << "2024-04-26 was the oldest";
  EXPECT_EQ(files->back().filename(), backupName("2024-05-10"));
  EXPECT_TRUE(std::filesystem::exists(backups() / "notes.txt"));
}

TEST_F(StoreTest, PrunesOtherStateFilesByTheirNameToo) {
  // Thirteen days, the two files below and today's backup make sixteen, so two have to go: the
  // first by name, and then April 27 as the oldest date.
  for (int i = 13; i >= 1; --i) {
    ASSERT_TRUE(store.saveBytes("day", at(may10Noon - i * day)));
  }
  put(backups() / "state-0-first", "sorts first");
  // Always sorts last, so it keeps its place at every save, however old it is. Contents do not
  // matter to pruning: these files are not sealed.
  put(backups() / "state-zz-last", "sorts last");

  ASSERT_TRUE(store.saveBytes("today", at(may10Noon)));

  auto files = store.backupFiles();
  ASSERT_TRUE(files);
  ASSERT_EQ(files->size(), 14u);
  EXPECT_FALSE(std::filesystem::exists(backups() / "state-0-first"));
  EXPECT_FALSE(std::filesystem::exists(backups() / backupName("2024-04-27")));
  EXPECT_EQ(files->back().filename(), "state-zz-last");
}

// Modes are set at each save and not only when something is created, so folders and files that
// were opened up in between are closed again.
TEST_F(StoreTest, FoldersAre0700AndFiles0600AfterEverySave) {
  struct Case {
    const char* name;
    mode_t folderMode;  // 0 when the folders do not exist before the save
    mode_t fileMode;
  };
  const Case cases[] = {
      {"new folders and files", 0, 0},
      {"wider modes before", 0755, 0644},
      {"everything open before", 0777, 0666},
      {"narrower file modes before", 0700, 0400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dataFolder());
    if (c.folderMode != 0) {
      // A first save creates the files, whose modes are then changed to those of the case before
      // the save under test.
      ASSERT_TRUE(store.saveBytes("before", at(may10Noon)));
      for (const auto& file : {store.stateFile(), store.backupFile(at(may10Noon))}) {
        ::chmod(file.c_str(), c.fileMode);
      }
      ::chmod(backups().c_str(), c.folderMode);
      ::chmod(dataFolder().c_str(), c.folderMode);
    }

    ASSERT_TRUE(store.saveBytes("after", at(may10Noon)));

    EXPECT_EQ(modeOf(dataFolder()), 0700u);
    EXPECT_EQ(modeOf(backups()), 0700u);
    EXPECT_EQ(modeOf(store.stateFile()), 0600u);
    EXPECT_EQ(modeOf(store.backupFile(at(may10Noon))), 0600u);
  }
}

TEST_F(StoreTest, CreatesMissingFoldersAboveTheDataFolderOwnerOnly) {
  // None of these three folders exists. Each one the store has to create on the way gets the
  // narrow mode, not only the last.
  store.folder = folder / "a" / "b" / "Drennick";

  ASSERT_TRUE(store.saveBytes("{}", at(may10Noon)));

  EXPECT_EQ(modeOf(folder / "a"), 0700u);
  EXPECT_EQ(modeOf(folder / "a" / "b"), 0700u);
  EXPECT_EQ(loaded(), "{}");
}

// A save that stops at any step leaves a state that loads: the one before, or
// the new one once state.bin is in place.
TEST_F(StoreTest, ASaveStoppedAtAnyStepLeavesALoadableState) {
  struct Case {
    const char* name;
    int failingWrite;  // 1: state.bin, 2: the backup; 0: none
    bool keyRefused;
    const char* loads;
  };
  // A refused key stops the save before any write. When state.bin fails, the old one still stands
  // and is tried first at loading. When only the backup fails, the new state.bin is already in
  // place, so the save reports an error although the new state loads.
  const Case cases[] = {
      {"the key is refused", 0, true, "yesterday"},
      {"writing state.bin fails", 1, false, "yesterday"},
      {"writing the backup fails", 2, false, "today"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dataFolder());
    // The last round leaves a failing writer or a refused key behind; both must be reset before
    // the state of the day before can be saved.
    store.writer = &base::atomicWrite;
    keys->refusal.reset();
    ASSERT_TRUE(store.saveBytes("yesterday", at(may9Noon)));
    int writes = 0;
    store.writer = [&](const std::filesystem::path& path, std::string_view bytes, mode_t mode) {
      // Fails before touching the disk and only at the chosen write. The others go to the real
      // function, so the files on disk are what an interrupted save leaves.
      if (++writes == c.failingWrite) return base::Status::failure("cannot write " + path.string());
      return base::atomicWrite(path, bytes, mode);
    };
    if (c.keyRefused) keys->refusal = "no key";

    EXPECT_FALSE(store.saveBytes("today", at(may10Noon)));

    // Loading needs the key as well, so the refusal has to end before the result can be read.
    keys->refusal.reset();
    EXPECT_EQ(loaded(), c.loads);
  }
}

TEST_F(StoreTest, LeftoversOfAnInterruptedWriteAreIgnored) {
  ASSERT_TRUE(store.saveBytes("saved", at(may10Noon)));
  put(dataFolder() / ".state.bin.Xy12Zw", "half a sta");
  // Bears the name of the next day's backup with a dot in front. It neither counts as a backup nor
  // stops the save of that day, which brings the count to two.
  put(backups() / ".state-2024-05-11.bin.Qr34St", "half");

  EXPECT_EQ(loaded(), "saved");
  ASSERT_TRUE(store.saveBytes("again", at(may10Noon + day)));
  EXPECT_EQ(store.backupFiles()->size(), 2u);
}

TEST_F(StoreTest, AnInterruptedStateBinStillLoadsFromTheBackup) {
  ASSERT_TRUE(store.saveBytes("saved", at(may10Noon)));
  // As a copy made by another tool and cut short would leave it.
  put(store.stateFile(), contentOf(store.stateFile()).substr(0, 30));

  EXPECT_EQ(loaded(), "saved");
}

TEST_F(StoreTest, TheKeychainRefusingFailsSavingAndLoadingWithItsError) {
  auto secrets = std::make_shared<testsupport::MemorySecretStore>();
  // Without a key file to adopt, the secret store is the only source of the key.
  store.keys = std::make_shared<sidebar::KeychainKeys>(secrets, "Drennick", std::nullopt);
  ASSERT_TRUE(store.saveBytes("saved", at(may10Noon)));
  secrets->refuseGet = true;

  auto saved = store.saveBytes("lost", at(may10Noon));
  // A refusing key store also ends the load, although both files are intact.
  auto loadedResult = store.loadBytes();

  ASSERT_FALSE(saved);
  EXPECT_THAT(saved.message(), HasSubstr("the secret service is not available"));
  ASSERT_FALSE(loadedResult);
  EXPECT_THAT(loadedResult.message(), HasSubstr("the secret service is not available"));
  EXPECT_EQ(namesIn(dataFolder()), (std::vector<std::string>{"Backups", "state.bin"}))
      << "nothing falls back to a key file";
  secrets->refuseGet = false;
  // Neither failed call changed the files, so the state saved before the refusal comes back.
  EXPECT_EQ(loaded(), "saved");
}

TEST_F(StoreTest, AStateWrittenUnderTheTestKeyFileOpensAfterTheKeychainAdoptsIt) {
  store.keys = std::make_shared<sidebar::FileKeys>(dataFolder() / "dev.key");
  ASSERT_TRUE(store.saveBytes("sealed with dev.key", at(may10Noon)));
  auto secrets = std::make_shared<testsupport::MemorySecretStore>();
  // The path names the key file to adopt: its key moves into the secret store.
  store.keys = std::make_shared<sidebar::KeychainKeys>(secrets, "Drennick", dataFolder() / "dev.key");

  // Loading is what triggers the move. The old key must be taken over and not replaced by a new
  // one, or the state sealed with it could no longer be opened. The file is gone afterwards.
  EXPECT_EQ(loaded(), "sealed with dev.key");
  EXPECT_FALSE(std::filesystem::exists(dataFolder() / "dev.key"));
  ASSERT_TRUE(store.saveBytes("sealed with the keychain key", at(may10Noon)));
  EXPECT_EQ(loaded(), "sealed with the keychain key");
}

TEST_F(StoreTest, AKeyFileOfTheWrongLengthMakesTheOldStateFailWithTheTagError) {
  auto fileKeys = std::make_shared<sidebar::FileKeys>(dataFolder() / "dev.key");
  store.keys = fileKeys;
  ASSERT_TRUE(store.saveBytes("saved", at(may10Noon)));
  // One byte short of the 32 that AES-256 needs.
  put(dataFolder() / "dev.key", std::string(31, 'k'));

  auto result = store.loadBytes();

  ASSERT_FALSE(result);
  // The error comes from the tag and not from the length of the key file, so the load went ahead
  // with a key other than the one that sealed the state.
  EXPECT_THAT(result.message(), HasSubstr("does not verify"));
}

// A key that cannot be had says nothing about the files: the load stops at
// once, reports it, and the same files load once the key is back.
TEST_F(StoreTest, AKeyThatCannotBeHadIsNotADamagedStateAndLoadsOnceItReturns) {
  // Leaves a backup of the day before, so there would be another file to turn to. The test shows
  // that the load does not go there.
  ASSERT_TRUE(store.saveBytes("yesterday", at(may9Noon)));
  ASSERT_TRUE(store.saveBytes("saved", at(may10Noon)));
  const std::string stateBytes = contentOf(store.stateFile());
  keys->refusal = "the key store is locked";
  keys->asked = 0;

  Store::LoadReport report;
  auto failed = store.loadBytes({}, &report);

  ASSERT_FALSE(failed);
  // Lets a caller tell a missing key from a damaged file. With the flag set the files are as good
  // as before and must not be moved away or replaced.
  EXPECT_TRUE(report.keyUnavailable);
  EXPECT_THAT(failed.message(), HasSubstr("the key store is locked"));
  EXPECT_TRUE(report.passedOver.empty());
  EXPECT_EQ(keys->asked, 1) << "no backup is tried with a key that is not there";
  EXPECT_EQ(contentOf(store.stateFile()), stateBytes);

  keys->refusal.reset();
  // The same report is passed again, so the flag from the failed load has to be cleared by this
  // one.
  auto loadedAgain = store.loadBytes({}, &report);
  ASSERT_TRUE(loadedAgain);
  EXPECT_EQ(**loadedAgain, "saved");
  EXPECT_FALSE(report.keyUnavailable);
  EXPECT_EQ(report.loadedFrom, store.stateFile());
  EXPECT_FALSE(report.stateFileDamaged);
}

TEST_F(StoreTest, AFallbackReportsWhichFileFailedWhyAndWhichLoaded) {
  plant(backups() / backupName("2024-05-09"), "yesterday");
  // Longer than 28 bytes, so it gets past the length check and is rejected by the tag.
  put(store.stateFile(), "garbage that is long enough to be tried");

  Store::LoadReport report;
  auto result = store.loadBytes({}, &report);

  ASSERT_TRUE(result);
  EXPECT_EQ(**result, "yesterday");
  EXPECT_TRUE(report.stateFileDamaged);
  EXPECT_EQ(report.loadedFrom, backups() / backupName("2024-05-09"));
  // Only the file that failed is listed, with its name and the reason. The load stopped at the
  // backup that opened, and the result is still a success.
  ASSERT_EQ(report.passedOver.size(), 1u);
  EXPECT_THAT(report.passedOver[0], HasSubstr("state.bin"));
  EXPECT_THAT(report.passedOver[0], HasSubstr("does not verify"));
}

TEST_F(StoreTest, SetsADamagedFileAsideUnderAFreeName) {
  put(dataFolder().parent_path() / "unused", "");
  std::filesystem::create_directories(dataFolder());
  put(store.stateFile(), "damaged");
  // Takes the name that would be chosen first, so the store has to find another.
  put(dataFolder() / "state.bin.damaged-1715342400", "an earlier one");

  // The name uses whole seconds: the 0.75 is dropped. As that name is taken, a counter beginning
  // with 2 is added.
  auto aside = store.setAside(store.stateFile(), at(may10Noon + 0.75));

  ASSERT_TRUE(aside) << aside.message();
  EXPECT_EQ(aside->filename(), "state.bin.damaged-1715342400-2");
  // The file is renamed with its content, and the one set aside earlier is not overwritten.
  EXPECT_EQ(contentOf(*aside), "damaged");
  EXPECT_EQ(contentOf(dataFolder() / "state.bin.damaged-1715342400"), "an earlier one");
  EXPECT_FALSE(std::filesystem::exists(store.stateFile()));
}

// Something planted where the store writes costs only that file: the other is
// still written, and the save reports the failure.
TEST_F(StoreTest, AnObstacleAtOneFileStillLetsTheOtherBeWritten) {
  struct Case {
    const char* name;
    std::function<void()> plantObstacle;
    const char* failure;
    bool stateWritten;
    bool backupWritten;
  };
  // One obstacle for each target: the folder blocks state.bin, the file and the link block the
  // backup. The failure is reported under the name of the system's error code.
  const Case cases[] = {
      {"a folder at state.bin", [&] { std::filesystem::create_directories(store.stateFile() / "inside"); },
       "EISDIR", false, true},
      {"a file at Backups", [&] { put(backups(), "not a folder"); }, "ENOTDIR", true, false},
      {"a link at Backups",
       [&] {
         std::filesystem::create_directories(folder.path() / "their folder");
         std::filesystem::create_directory_symlink(folder.path() / "their folder", backups());
       },
       "ELOOP", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dataFolder());
    // Lies outside the data folder and so has to be cleared separately for each round.
    std::filesystem::remove_all(folder.path() / "their folder");
    std::filesystem::create_directories(dataFolder());
    c.plantObstacle();

    auto saved = store.saveBytes("today", at(may10Noon));

    ASSERT_FALSE(saved);
    EXPECT_THAT(saved.message(), HasSubstr(c.failure));
    // `symlink_status` looks at the entry itself, so a link standing at this name would not pass
    // for a written file.
    EXPECT_EQ(std::filesystem::is_regular_file(std::filesystem::symlink_status(store.stateFile())), c.stateWritten);
    EXPECT_EQ(std::filesystem::is_regular_file(std::filesystem::symlink_status(store.backupFile(at(may10Noon)))),
              c.backupWritten);
    // One good file is enough: with a folder at state.bin the load falls back to the backup, and
    // in the other cases state.bin opens directly.
    EXPECT_EQ(loaded(), "today");
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder.path() / "their folder")) << "nothing written through the link";
}

TEST_F(StoreTest, ALinkAtBackupsIsNeitherListedNorPrunedNorChanged) {
  const auto theirs = folder.path() / "their folder";
  std::filesystem::create_directories(theirs);
  ::chmod(theirs.c_str(), 0755);
  // Twenty names that look like backups, six more than the limit, so pruning through the link
  // would delete some of them.
  for (int n = 1; n <= 20; ++n) put(theirs / ("state-" + std::to_string(1000 + n)), "theirs");
  std::filesystem::create_directories(dataFolder());
  std::filesystem::create_directory_symlink(theirs, backups());

  EXPECT_FALSE(store.backupFiles());
  // The save reports the backup it could not write, yet state.bin has been written by then and
  // loads below.
  EXPECT_FALSE(store.saveBytes("saved", at(may10Noon)));

  EXPECT_EQ(namesIn(theirs).size(), 20u);
  // The store narrows its own folders to 0700 at each save; the folder behind the link must keep
  // its mode.
  EXPECT_EQ(modeOf(theirs), 0755u);
  EXPECT_EQ(loaded(), "saved");
}

TEST_F(StoreTest, ClearsObstaclesAsideAndSavesWholeAfterwards) {
  std::filesystem::create_directories(store.stateFile() / "inside");
  put(backups(), "not a folder");

  // Moves aside whatever is not of the kind the store writes there: a folder at state.bin and a
  // file at Backups. Nothing is deleted, the nested folder included.
  auto moved = store.clearObstacles(at(may10Noon));

  ASSERT_EQ(moved.size(), 2u);
  EXPECT_TRUE(std::filesystem::exists(dataFolder() / "state.bin.damaged-1715342400" / "inside"));
  EXPECT_EQ(contentOf(dataFolder() / "Backups.damaged-1715342400"), "not a folder");
  // Now both files can be written, whereas an obstacle at either name would have made the save
  // report a failure.
  EXPECT_TRUE(store.saveBytes("saved", at(may10Noon)));
  EXPECT_TRUE(store.clearObstacles(at(may10Noon)).empty()) << "our own files are no obstacle";
}

TEST_F(StoreTest, SweepsOnlyTheTemporaryFilesOfAnInterruptedSave) {
  ASSERT_TRUE(store.saveBytes("saved", at(may10Noon)));
  const std::vector<std::filesystem::path> leftovers = {
      dataFolder() / ".state.bin.Xy12Zw",
      backups() / ".state-2024-05-11.bin.Qr34St",
  };
  // Each name misses the pattern in one way: an ending of eight characters in place of six, a file
  // the store does not write, no leading dot, and a name in Backups that does not begin like a
  // backup.
  const std::vector<std::filesystem::path> kept = {
      dataFolder() / ".state.bin.toolong1",
      dataFolder() / ".other.bin.Xy12Zw",
      dataFolder() / "state.bin.damaged-1",
      backups() / ".notes.Qr34St",
  };
  for (const auto& path : leftovers) put(path, "half");
  for (const auto& path : kept) put(path, "keep");
  // The name fits the pattern, but the entry is a link, and only plain files are swept. Its target
  // does not exist, which is why the check below asks for the link itself and not whether the path
  // exists.
  std::filesystem::create_symlink(folder.path() / "elsewhere", dataFolder() / ".state.bin.Ln56Ks");

  // The result is the number of files removed: one in the data folder and one among the backups.
  EXPECT_EQ(store.sweepLeftovers(), 2);

  for (const auto& path : leftovers) EXPECT_FALSE(std::filesystem::exists(path)) << path;
  for (const auto& path : kept) EXPECT_EQ(contentOf(path), "keep") << path;
  EXPECT_TRUE(std::filesystem::is_symlink(dataFolder() / ".state.bin.Ln56Ks"));
  EXPECT_EQ(loaded(), "saved");
}

}  // namespace
