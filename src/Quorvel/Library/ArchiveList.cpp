/*
 * Draws the archive as a searchable list by day beside a preview, both working on indices into the
 * shared archive and not on copies of its entries. A search narrows the archive to indices, these
 * are grouped by day, and a row looks its entry up again when it is built. The selection is state
 * held by the list and read by the preview, which therefore follows a tap without being told.
 * Button and double click go through one restore function, which clears the selection, restores
 * the entry and closes the Library.
 */
#include "Quorvel/Library/LibraryLook.hpp"
#include "Quorvel/Library/ArchiveList.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "Base/Text.hpp"
#include "Base/Url.hpp"
#include "Quorvel/Common/Favicon.hpp"
#include "Quorvel/Files/RelativeDate.hpp"
#include "Quorvel/Library/ListParts.hpp"
#include "Quorvel/Windows/ViewEnvironment.hpp"
#include "SidebarCore/CommandSearch.hpp"

namespace app {

using ui::Color;
using ui::Font;
using ui::State;
using ui::View;

namespace {

constexpr Color kSecondary = library::secondary;

std::string without(std::string text, std::string_view part) {
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) text.erase(at, part.size());
  return text;
}

struct Preview {
  sidebar::SidebarState* state;
  std::function<void(std::size_t)> restore;
  State<std::optional<std::size_t>> selected;

  View body(ui::Ctx& ctx) const {
    const std::vector<sidebar::Closed>& archive = state->archive();
    const std::optional<std::size_t> index = selected.get();
    // The index was stored at an earlier tap, so it is checked against the archive as it is now
    // before it is used; one past the end shows the placeholder, as no selection does.
    if (!index || *index >= archive.size()) {
      return PreviewPlaceholder{std::string(ArchiveList::placeholderText)};
    }
    const sidebar::Closed& entry = archive[*index];
    std::vector<View> items{
        Favicon{entry.tab.id, 32, libraryTheme()},
        ui::Text(plainText(entry.tab.title)).font(Font::system(20, Font::Weight::bold)).lineLimit(3),
    };
    if (entry.tab.url) {
      // The address is cleaned for display only; the menu below copies it as stored. It captures
      // its own copy, so a later change to the archive cannot reach a menu that is already open.
      items.push_back(ui::Text(plainText(*entry.tab.url))
                          .font(Font::system(12))
                          .foreground(kSecondary)
                          .lineLimit(2)
                          .contextMenu([copy = ctx.environment<CopyTextKey>(), url = *entry.tab.url] {
                            return ui::Menu{{ui::MenuItem::command("Copy", [copy, url] { copy(url); })}};
                          }));
    }
    if (entry.closedAt) {
      const base::Date now = ctx.environment<ClockKey>()->now();
      items.push_back(ui::Text("Archived " + RelativeDate::named(*entry.closedAt, now))
                          .font(Font::system(12))
                          .foreground(kSecondary));
    }
    // The button keeps the index shown at this drawing and does not read the selection again when
    // pressed, so it restores the entry the user was looking at.
    const std::size_t i = *index;
    items.push_back(ui::Button(ui::Text(std::string(ArchiveList::restoreTitle))
                                   .font(Font::system(13, Font::Weight::medium))
                                   .foreground(library::buttonText)
                                   .padding(ui::EdgeInsets{.top = 4, .leading = 12, .bottom = 4, .trailing = 12})
                                   .background(ui::RoundedRectangle(6).fill(library::buttonFill)),
                               [restore = restore, i] { restore(i); })
                        .padding(ui::Edges::top, 6));
    items.push_back(ui::Spacer());
    return ui::VStack(ui::HorizontalAlignment::leading, 10, std::move(items))
        .padding(32)
        .frame({.maxWidth = ui::infinity, .maxHeight = ui::infinity, .alignment = ui::Alignment::topLeading()});
  }
};

}  // namespace

// Walks from the end because new entries are added there: three entries and an empty query give 2,
// 1, 0. The query is lowered once, before the loop. The results are places in the archive, not in
// the filtered list, and can go straight to restore.
std::vector<std::size_t> ArchiveList::filtered(const std::vector<sidebar::Closed>& archive, std::string_view query) {
  const std::string q = base::lowercased(query);
  std::vector<std::size_t> out;
  for (std::size_t i = archive.size(); i-- > 0;) {
    const sidebar::Node& tab = archive[i].tab;
    if (q.empty() || sidebar::CommandSearch::lowercasedContains(tab.title, q) ||
        (tab.url && sidebar::CommandSearch::lowercasedContains(*tab.url, q))) {
      out.push_back(i);
    }
  }
  return out;
}

std::string ArchiveList::rowTitle(const sidebar::Node& tab) {
  if (!tab.title.empty()) return tab.title;
  if (tab.url) return *tab.url;
  return "Tab";
}

std::string ArchiveList::rowDetail(const sidebar::Node& tab) {
  if (!tab.url) return {};
  std::optional<base::Url> url = base::Url::parse(*tab.url);
  if (!url) return {};
  std::optional<std::string> host = url->host();
  if (!host) return {};
  // The port stays: two servers on one machine are told apart by it.
  std::string shown = host->find(':') == std::string::npos ? without(*host, "www.") : "[" + *host + "]";
  if (std::optional<std::uint16_t> port = url->port()) shown += ":" + std::to_string(*port);
  return shown + url->path();
}

View ArchiveList::body(ui::Ctx& ctx) const {
  const State<std::string> query = ctx.state<std::string>("query");
  const State<std::optional<std::size_t>> selected = ctx.state<std::optional<std::size_t>>("selected");
  sidebar::SidebarState* s = state;
  const std::vector<sidebar::Closed>& archive = s->archive();
  const std::vector<std::size_t> shown = filtered(archive, query.get());

  // Restoring closes the Library whatever the state made of the index.
  auto restore = [s, selected, close = close](std::size_t index) {
    // Cleared first, so that no selection is held over while the restore works on the archive. The
    // close function may be unset, hence the test before the call.
    selected.set(std::nullopt);
    s->restore(index);
    if (close) close();
  };

  // The indices travel with their dates through the grouping, so a day's items are still archive
  // indices.
  std::vector<std::pair<std::size_t, std::optional<base::Date>>> dated;
  dated.reserve(shown.size());
  for (std::size_t i : shown) dated.emplace_back(i, archive[i].closedAt);
  const DayTitles titles(ctx.environment<ClockKey>()->now(), ctx.environment<DayCalendarKey>());
  using Groups = DayGroup<std::size_t>;
  // Shared and constant, because the closure that builds the days runs after this body has
  // returned and its copies should not each copy the groups.
  auto groups = std::make_shared<const std::vector<Groups>>(Groups::groups(dated, titles));
  std::vector<std::string> keys = Groups::keys(*groups);
  for (std::string& key : keys) key.insert(0, "day:");

  const std::optional<std::size_t> current = selected.get();
  // Captures the state and not the archive reference, so a row built late reads the entries of
  // that moment.
  auto row = [s, selected, current, restore](std::size_t i) {
    // Rows of a lazy list are built later as they scroll into view: the
    // archive may have shrunk by then.
    if (i >= s->archive().size()) return ui::EmptyView();
    const sidebar::Node& tab = s->archive()[i].tab;
    return View(ListRow{
                    .selected = current == i,
                    .title = plainText(rowTitle(tab)),
                    .detail = plainText(rowDetail(tab)),
                    .icon = Favicon{tab.id, 16, libraryTheme()},
                })
        .onTap([selected, i] { selected.set(i); })
        .onTap(2, [restore, i] { restore(i); })
        .accessibilityLabel("Entry " + std::to_string(i));
  };
  // One item per day, its header over a lazy stack of its rows: a keystroke
  // then names the days again, not every entry of the archive, and only the
  // days in view name their rows. The rows stand as in one list of headers
  // and rows, `rowSpacing` apart.
  std::vector<std::size_t> order(groups->size());
  for (std::size_t g = 0; g < order.size(); ++g) order[g] = g;
  // The days are named by key and not by position, so a day keeps its identity when a search
  // removes another one above it. The inner rows are named by archive index, which new entries at
  // the end leave unchanged.
  View content = ui::ForEach(
      order, [keys = std::move(keys)](std::size_t g) { return keys[g]; },
      [groups, row](std::size_t g) {
        const Groups& group = (*groups)[g];
        return ui::VStack(ui::HorizontalAlignment::leading, ListColumn::rowSpacing,
                          {
                              DayHeader{group.title},
                              ui::LazyVStack(ui::HorizontalAlignment::leading, ListColumn::rowSpacing,
                                             {ui::ForEach(group.items, [](std::size_t i) { return i; }, row)}),
                          });
      });

  // Nothing shown has two causes, told apart by the text below: an archive without entries, or a
  // query that none of them passes.
  const bool empty = shown.empty();
  return ui::HStack(0, {
                           ListColumn{
                               .placeholder = std::string(placeholder),
                               .query = query,
                               .empty = empty,
                               .emptyIcon = "archivebox",
                               .emptyText = std::string(archive.empty() ? emptyArchiveText : noMatchText),
                               .content = content,
                           },
                           previewPane(Preview{s, restore, selected}),
                       });
}

}  // namespace app
