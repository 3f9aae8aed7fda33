/*
 * Draws the icon panel and holds the tables it offers: symbol names for one tab, emoji with search
 * keywords for the other. The body keeps the chosen tab, the query and the category as view
 * states; each run turns the query and category into a list through emojis() and hands it to
 * grid(), which makes one tappable cell per value. A tap passes the value to the presenter's
 * callback, and the trash button passes nothing, which stands for removal. The lit cell follows
 * the current icon the presenter gives, not the last tap.
 */
#include "Quorvel/Sidebar/IconPicker.hpp"

#include <array>

#include "Base/Text.hpp"
#include "Quorvel/Common/SpaceIcon.hpp"
#include "Quorvel/Sidebar/SidebarLook.hpp"

namespace app {

namespace {

// The order here is the display order, and 56 names fill seven rows of eight. Each name is both
// the value handed to the presenter and the id of its cell, so a name must not occur twice. The
// size is written out: a name too many fails to compile, but one too few would leave an empty name
// at the end.
constexpr std::array<std::string_view, 56> kGlyphs = {
    "star.fill", "bookmark.fill", "heart.fill", "flag.fill", "bolt.fill", "triangle", "cross.case.fill",
    "bell.fill", "lightbulb.fill", "square.on.circle.fill", "grid", "square.grid.3x3.fill",
    "square.3.layers.3d", "server.rack", "rectangle.stack.fill", "doc.on.doc.fill", "folder.fill",
    "tray.full.fill", "calendar", "envelope.fill", "checkmark.square.fill", "doc.fill", "book",
    "ellipsis.bubble.fill", "person.2.fill", "terminal.fill", "hammer.fill", "square.fill",
    "oval.portrait.fill", "circle.fill", "moon.fill", "sun.max.fill", "planet", "leaf.fill", "cloud.fill",
    "pawprint.fill", "bag.fill", "gift.fill", "bed.double.fill", "fork.knife", "dumbbell.fill", "airplane",
    "music.note", "paintpalette.fill", "video.fill", "bandage.fill", "chevron.left.forwardslash.chevron.right",
    "baseball.fill", "cloud", "map.fill", "flame.fill", "takeoutbag.and.cup.and.straw.fill",
    "theatermasks.fill", "doc.plaintext.fill", "hand.thumbsup.fill", "tram.fill",
};

using Emoji = IconPicker::Emoji;

// The last two entries are sequences of two emoji tied by the joiner U+200D and shown as one
// picture, so an entry must be handled as a string, never as a single character. The 24 entries
// fill three rows of the grid.
constexpr std::array<Emoji, 24> kCategory0 = {{
    {"\U0001F600", "grin smile happy"},  // 😀
    {"\U0001F604", "smile happy"},  // 😄
    {"\U0001F60A", "blush smile"},  // 😊
    {"\U0001F60E", "cool sunglasses"},  // 😎
    {"\U0001F913", "nerd"},  // 🤓
    {"\U0001F973", "party"},  // 🥳
    {"\U0001F60D", "love heart eyes"},  // 😍
    {"\U0001F914", "think"},  // 🤔
    {"\U0001F634", "sleep"},  // 😴
    {"\U0001F92F", "mind blown"},  // 🤯
    {"\U0001F607", "angel"},  // 😇
    {"\U0001F642", "slight smile"},  // 🙂
    {"\U0001F602", "laugh joy"},  // 😂
    {"\U0001F970", "love"},  // 🥰
    {"\U0001F60C", "relieved calm"},  // 😌
    {"\U0001F917", "hug"},  // 🤗
    {"\U0001F44B", "wave hello"},  // 👋
    {"\U0001F44D", "thumbs up"},  // 👍
    {"\U0001F64C", "hands celebrate"},  // 🙌
    {"\U0001F4AA", "strong muscle"},  // 💪
    {"\U0001F9E0", "brain"},  // 🧠
    {"\U0001F440", "eyes look"},  // 👀
    {"\U0001F9D1\u200D\U0001F4BB", "coder developer work"},  // 🧑‍💻
    {"\U0001F469\u200D\U0001F3EB", "teacher school"},  // 👩‍🏫
}};

// U+FE0F after a character asks for its coloured emoji form. It is part of the stored value: a
// current icon saved without it would not equal the entry here, and its cell would stay unlit.
constexpr std::array<Emoji, 20> kCategory1 = {{
    {"\U0001F334", "palm beach vacation"},  // 🌴
    {"\U0001F332", "tree forest"},  // 🌲
    {"\U0001F338", "flower blossom"},  // 🌸
    {"\U0001F33B", "sunflower"},  // 🌻
    {"\U0001F319", "moon night"},  // 🌙
    {"\u2600\uFE0F", "sun"},  // ☀️
    {"\u2B50\uFE0F", "star"},  // ⭐️
    {"\U0001F308", "rainbow"},  // 🌈
    {"\U0001F525", "fire"},  // 🔥
    {"\U0001F30A", "wave ocean sea"},  // 🌊
    {"\U0001F340", "clover luck"},  // 🍀
    {"\U0001F335", "cactus"},  // 🌵
    {"\U0001F436", "dog"},  // 🐶
    {"\U0001F431", "cat"},  // 🐱
    {"\U0001F98A", "fox"},  // 🦊
    {"\U0001F43C", "panda"},  // 🐼
    {"\U0001F41D", "bee"},  // 🐝
    {"\U0001F98B", "butterfly"},  // 🦋
    {"\U0001F422", "turtle"},  // 🐢
    {"\U0001F30D", "earth world"},  // 🌍
}};

// Sixteen entries fill two rows of eight, as in the next four tables.
constexpr std::array<Emoji, 16> kCategory2 = {{
    {"\u2615\uFE0F", "coffee"},  // ☕️
    {"\U0001F355", "pizza"},  // 🍕
    {"\U0001F354", "burger"},  // 🍔
    {"\U0001F35C", "noodles ramen"},  // 🍜
    {"\U0001F363", "sushi"},  // 🍣
    {"\U0001F957", "salad"},  // 🥗
    {"\U0001F34E", "apple"},  // 🍎
    {"\U0001F369", "donut"},  // 🍩
    {"\U0001F36A", "cookie"},  // 🍪
    {"\U0001F370", "cake"},  // 🍰
    {"\U0001F377", "wine"},  // 🍷
    {"\U0001F37A", "beer"},  // 🍺
    {"\U0001F9CB", "boba tea"},  // 🧋
    {"\U0001F951", "avocado"},  // 🥑
    {"\U0001F32E", "taco"},  // 🌮
    {"\U0001F373", "cooking egg"},  // 🍳
}};

// Keywords match anywhere inside a word: "ball" finds both "soccer football" and "basketball", and
// "art" finds "art paint" here but also "earth world", "chart growth" and "shopping cart".
constexpr std::array<Emoji, 16> kCategory3 = {{
    {"\u26BD\uFE0F", "soccer football"},  // ⚽️
    {"\U0001F3C0", "basketball"},  // 🏀
    {"\U0001F3BE", "tennis"},  // 🎾
    {"\U0001F3CB\uFE0F", "gym weights"},  // 🏋️
    {"\U0001F9D8", "yoga"},  // 🧘
    {"\U0001F6B4", "bike cycling"},  // 🚴
    {"\U0001F3C3", "run"},  // 🏃
    {"\U0001F3AE", "game controller"},  // 🎮
    {"\U0001F3A8", "art paint"},  // 🎨
    {"\U0001F3B5", "music"},  // 🎵
    {"\U0001F3AC", "movie film"},  // 🎬
    {"\U0001F4F8", "camera photo"},  // 📸
    {"\U0001F3AF", "target goal"},  // 🎯
    {"\U0001F3C6", "trophy win"},  // 🏆
    {"\U0001F3B2", "dice"},  // 🎲
    {"\U0001F3B8", "guitar"},  // 🎸
}};

// An entry may carry words it shares with other tables; "school" finds one entry here, one among
// the faces and one among the objects.
constexpr std::array<Emoji, 16> kCategory4 = {{
    {"\u2708\uFE0F", "plane travel flight"},  // ✈️
    {"\U0001F697", "car"},  // 🚗
    {"\U0001F686", "train"},  // 🚆
    {"\U0001F680", "rocket launch"},  // 🚀
    {"\U0001F3E0", "home house"},  // 🏠
    {"\U0001F3E2", "office building work"},  // 🏢
    {"\U0001F3EB", "school university"},  // 🏫
    {"\U0001F3D6\uFE0F", "beach"},  // 🏖️
    {"\U0001F3D4\uFE0F", "mountain"},  // 🏔️
    {"\U0001F5FD", "new york"},  // 🗽
    {"\U0001F5FA\uFE0F", "map"},  // 🗺️
    {"\u26FA\uFE0F", "camping tent"},  // ⛺️
    {"\U0001F6B2", "bicycle"},  // 🚲
    {"\U0001F306", "city"},  // 🌆
    {"\U0001F3DD\uFE0F", "island"},  // 🏝️
    {"\U0001F9F3", "luggage trip"},  // 🧳
}};

// A search runs through the tables in order, so "work" lists the developer first, then the office
// building, then the laptop and the briefcase from this table.
constexpr std::array<Emoji, 16> kCategory5 = {{
    {"\U0001F4BB", "laptop computer work"},  // 💻
    {"\U0001F4F1", "phone"},  // 📱
    {"\U0001F4DA", "books study read"},  // 📚
    {"\U0001F4DD", "notes write"},  // 📝
    {"\U0001F4BC", "briefcase work job"},  // 💼
    {"\U0001F4C5", "calendar"},  // 📅
    {"\U0001F4C8", "chart growth"},  // 📈
    {"\U0001F4B0", "money"},  // 💰
    {"\U0001F6D2", "shopping cart"},  // 🛒
    {"\U0001F381", "gift"},  // 🎁
    {"\U0001F511", "key"},  // 🔑
    {"\U0001F527", "wrench tool"},  // 🔧
    {"\U0001F4A1", "idea bulb"},  // 💡
    {"\U0001F4E6", "package box"},  // 📦
    {"\U0001F9FE", "receipt"},  // 🧾
    {"\U0001F393", "graduation school"},  // 🎓
}};

// The check mark, the cross and the sparkles have no U+FE0F because they are shown as emoji by
// default. As matching ignores word borders, "red" finds the red heart and the red circle, but
// also "hundred" here and "checkered flag" in the next table.
constexpr std::array<Emoji, 16> kCategory6 = {{
    {"\u2764\uFE0F", "heart love red"},  // ❤️
    {"\U0001F9E1", "orange heart"},  // 🧡
    {"\U0001F49B", "yellow heart"},  // 💛
    {"\U0001F49A", "green heart"},  // 💚
    {"\U0001F499", "blue heart"},  // 💙
    {"\U0001F49C", "purple heart"},  // 💜
    {"\u2705", "check done"},  // ✅
    {"\u274C", "cross no"},  // ❌
    {"\u26A0\uFE0F", "warning"},  // ⚠️
    {"\u2B55\uFE0F", "circle"},  // ⭕️
    {"\U0001F4AF", "hundred"},  // 💯
    {"\u267B\uFE0F", "recycle"},  // ♻️
    {"\u2728", "sparkles"},  // ✨
    {"\U0001F534", "red circle"},  // 🔴
    {"\U0001F7E2", "green circle"},  // 🟢
    {"\U0001F535", "blue circle"},  // 🔵
}};

// A country's flag is a pair of regional indicator letters, such as U and S, which must stay
// together and in this order to show as one flag.
constexpr std::array<Emoji, 12> kCategory7 = {{
    {"\U0001F3C1", "checkered flag"},  // 🏁
    {"\U0001F6A9", "red flag"},  // 🚩
    {"\U0001F3F3\uFE0F", "white flag"},  // 🏳️
    {"\U0001F3F4", "black flag"},  // 🏴
    {"\U0001F1FA\U0001F1F8", "usa united states"},  // 🇺🇸
    {"\U0001F1EE\U0001F1F3", "india"},  // 🇮🇳
    {"\U0001F1EC\U0001F1E7", "uk britain"},  // 🇬🇧
    {"\U0001F1E8\U0001F1E6", "canada"},  // 🇨🇦
    {"\U0001F1EF\U0001F1F5", "japan"},  // 🇯🇵
    {"\U0001F1E9\U0001F1EA", "germany"},  // 🇩🇪
    {"\U0001F1EB\U0001F1F7", "france"},  // 🇫🇷
    {"\U0001F1F2\U0001F1FD", "mexico"},  // 🇲🇽
}};

// The position in this array is the category number kept in the view state, the place of its
// button and its rank in search results. The length must equal categoryCount, which bounds both
// the button loop and the range check in emojis(). The spans point into the tables above and so
// take their lengths from them.
constexpr std::array<IconPicker::Category, 8> kEmojiSets = {{
    {"face.smiling", kCategory0},
    {"sun.max", kCategory1},
    {"cup.and.saucer", kCategory2},
    {"medal", kCategory3},
    {"car", kCategory4},
    {"gift", kCategory5},
    {"heart", kCategory6},
    {"flag", kCategory7},
}};

}  // namespace

namespace {

using ui::Color;
using ui::Font;
using ui::View;

constexpr Color kSegmentOn = sidebarlook::segmentOn;
constexpr Color kSegmentOff = sidebarlook::segmentOff;
// Fills the cell whose value equals the current icon; the other cells get a clear fill.
constexpr Color kCurrentCell = Color::rgb255(106, 113, 131);
constexpr Color kCategoryOff = Color::gray(0.5);
// Eight columns take 240 points, which leaves 24 of the 264-point scroll view for the gaps between
// them.
constexpr double kCell = 30;

// Both segments accept unlimited width and height, so the two share the 106 by 24 points of the
// switch evenly, 53 points each. The content shape comes before the tap so that the whole half
// responds, not just the letters.
View segment(const std::string& title, bool on, std::function<void()> action) {
  return ui::Text(title)
      .font(Font::system(13, Font::Weight::semibold))
      .foreground(on ? Color::white() : sidebarlook::segmentOffText)
      .frame({.maxWidth = ui::infinity, .maxHeight = ui::infinity})
      .background(on ? kSegmentOn : kSegmentOff)
      .contentShape(ui::Shape::rectangle())
      .onTap(std::move(action))
      .accessibilityLabel(title);
}

// The icon grid: 8 columns of 30-point cells, each the icon as SpaceIcon
// draws it, lit when it is the current icon.
template <class Values>
View grid(const Values& values, double fontSize, const std::optional<std::string>& current,
          const std::function<void(std::optional<std::string>)>& pick) {
  // Values are drawn in the order given, and an empty list gives an empty grid.
  std::vector<View> cells;
  for (std::string_view v : values) {
    // Copied into a string of its own because the tap handler keeps it beyond this loop.
    const std::string value(v);
    // The comparison is with an optional, so no cell is lit while there is no current icon.
    cells.push_back(View(SpaceIcon{value})
                        .font(Font::system(fontSize))
                        .frame(kCell, kCell)
                        .background(ui::RoundedRectangle(6).fill(current == value ? kCurrentCell : Color::clear()))
                        .contentShape(ui::Shape::rectangle())
                        .onTap([pick, value] {
                          // Cells always pass a value; removal comes from the trash button alone.
                          if (pick) pick(value);
                        })
                        .id(value));
  }
  // A last row may be short: 20 emoji give two full rows and four cells.
  return ui::Grid(std::vector<ui::GridItem>(8, ui::GridItem::fixed(kCell)), 1, 3, std::move(cells));
}

}  // namespace

// The span refers to static data, so callers may keep it.
std::span<const std::string_view> IconPicker::glyphs() { return kGlyphs; }

std::span<const IconPicker::Category> IconPicker::emojiSets() { return kEmojiSets; }

// A query of "  Art " is searched as "art". Blanks inside it count, so "heart  eyes" with two
// blanks finds nothing.
std::vector<std::string_view> IconPicker::emojis(std::string_view query, int category) {
  // Lower-cased first, then stripped of blanks and tabs (line breaks stay).
  const std::string q = base::trimmedWhitespace(base::lowercased(query));
  // The results are views into the static tables, not into the local query string, and stay valid
  // after the return.
  std::vector<std::string_view> out;
  if (q.empty()) {
    // An unknown category gives an empty list. The check must come before the cast, which would
    // turn -1 into a huge index.
    if (category < 0 || category >= categoryCount) return out;
    for (const Emoji& entry : kEmojiSets[static_cast<std::size_t>(category)].entries) out.push_back(entry.emoji);
    return out;
  }
  // The keywords are searched as one string, blanks included, so "heart eyes"
  // finds the entry whose words are "love heart eyes".
  for (const Category& set : kEmojiSets) {
    // The category plays no part in a search. Each entry is tested once, so it is listed once even
    // if the query occurs twice in its keywords.
    for (const Emoji& entry : set.entries) {
      if (entry.keywords.find(q) != std::string_view::npos) out.push_back(entry.emoji);
    }
  }
  return out;
}

// The handlers capture the state handles by value and write through them. The states are declared
// outside the tab branch, so the query and category don't depend on which tab is drawn.
ui::View IconPicker::body(ui::Ctx& ctx) const {
  auto emojiTab = ctx.state<bool>("emojiTab", true);
  auto query = ctx.state<std::string>("query");
  auto category = ctx.state<int>("category", 0);
  auto searchFocused = ctx.state<bool>("searchFocused", false);

  View header = ui::HStack(ui::VerticalAlignment::center, 8,
                           {
                               ui::HStack(0, {segment("Emoji", emojiTab.get(), [emojiTab] { emojiTab.set(true); }),
                                              segment("Icon", !emojiTab.get(), [emojiTab] { emojiTab.set(false); })})
                                   .frame(106, 24)
                                   .clipShape(ui::RoundedRectangle(6)),
                               ui::If(canRemove, ui::Button(ui::Symbol("trash")
                                                                .font(Font::system(12))
                                                                .frame(24, 24)
                                                                .contentShape(ui::Shape::rectangle()),
                                                            [pick = pick] {
                                                              // An empty optional tells the presenter to remove
                                                              // the icon.
                                                              if (pick) pick(std::nullopt);
                                                            })
                                                     .help("Remove icon")
                                                     .accessibilityLabel("Remove icon")),
                           });

  View content;
  if (emojiTab.get()) {
    std::vector<View> bar;
    // The eight buttons, 31 points wide each, make a bar of 248 points.
    for (int i = 0; i < categoryCount; ++i) {
      // No button is lit once the query holds any character, since a search is not tied to a
      // category.
      const bool lit = i == category.get() && query.get().empty();
      bar.push_back(ui::Symbol(std::string(kEmojiSets[static_cast<std::size_t>(i)].symbol))
                        .font(Font::system(13))
                        .foreground(lit ? Color::white() : kCategoryOff)
                        .frame(31, 30)
                        .contentShape(ui::Shape::rectangle())
                        .onTap([category, query, i] {
                          // Clearing the query belongs to the choice: with search text left in
                          // place, emojis() would go on ignoring the category.
                          category.set(i);
                          query.set("");
                        })
                        .accessibilityLabel("Category " + std::to_string(i + 1)));
    }
    content = ui::Group({
        ui::TextField("Search", query)
            .focused(searchFocused)
            .placeholderColor(sidebarlook::placeholder)
            .padding(ui::EdgeInsets{3, 6, 3, 6})
            .background(ui::RoundedRectangle(5).fill(sidebarlook::searchField))
            .overlay(ui::RoundedRectangle(5).strokeBorder(Color::gray(1, 0.22), {.lineWidth = 1}))
            .frame({.width = 252}),
        ui::ScrollView(grid(emojis(query.get(), category.get()), 22, current, pick)).frame({.width = 264}),
        ui::HStack(0, std::move(bar)),
    });
  } else {
    // Symbol names are drawn at size 15 against 22 for emoji, and this tab has neither search
    // field nor category bar.
    content = ui::ScrollView(grid(glyphs(), 15, current, pick)).frame({.width = 264});
  }

  // The fixed size keeps the panel the same on both tabs. The centred 264-point scroll view leaves
  // 17 points on either side.
  return ui::VStack(ui::HorizontalAlignment::center, 10, {header, content})
      .padding(ui::EdgeInsets{15, 0, 8, 0})
      .frame(298, 298)
      .foreground(Color::white())
      .colorScheme(ui::ColorScheme::dark)
      .task(0.1, [searchFocused] { searchFocused.set(true); });
}

}  // namespace app
