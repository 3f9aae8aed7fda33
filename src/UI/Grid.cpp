/*
 * Places child views in columns, with the arithmetic left to gridLayout. Grid only stores its
 * arguments in a view; resolving that view makes one node and hangs the children's nodes under it.
 * Measuring and arranging pass gridLayout the same columns, spacings and alignment, so a size and
 * the places within it follow the same rules. The node draws nothing itself.
 */
#include <ostream>

#include "UI/Build.hpp"
#include "UI/Internal.hpp"
#include "UI/Stacks.hpp"

namespace ui {

using base::Rect;
using base::Size;

namespace {

class GridNode final : public Node {
 public:
  GridNode(std::string path, std::vector<GridItem> columns, double spacing, double rowSpacing, Alignment alignment)
      : Node(std::move(path)),
        columns_(std::move(columns)),
        spacing_(spacing),
        rowSpacing_(rowSpacing),
        alignment_(alignment) {}
  std::string_view kind() const override { return "grid"; }
  bool drawsAlike(const Node& earlier) const override { return detail::drawsNothingOwn(*this, earlier); }
  std::optional<base::Rect> ownInk() const override { return base::Rect{}; }
  void describe(std::ostream& out) const override { out << " columns=" << columns_.size(); }

 protected:
  Size measure(const Proposal& proposal) override {
    return gridLayout(columns_, spacing_, rowSpacing_, alignment_, proposal, detail::measurables(children_)).size;
  }
  void arrange(const Rect& visible) override {
    // The layout is computed again here because measure keeps only the size; this call also
    // collects the offers that placeAll needs for the children.
    std::vector<Proposal> offers;
    const LayoutResult layout =
        gridLayout(columns_, spacing_, rowSpacing_, alignment_, proposal_, detail::measurables(children_), &offers);
    detail::placeAll(children_, layout, offers, frame_.origin, visible);
  }

 private:
  std::vector<GridItem> columns_;
  double spacing_;
  double rowSpacing_;
  Alignment alignment_;
};

class GridView final : public ViewNode {
 public:
  GridView(std::vector<GridItem> columns, double spacing, double rowSpacing, std::vector<View> children,
           Alignment alignment)
      : columns_(std::move(columns)),
        spacing_(spacing),
        rowSpacing_(rowSpacing),
        children_(std::move(children)),
        alignment_(alignment) {}

  void resolve(Builder& builder, const BuildScope& scope, std::vector<NodePtr>& out) const override {
    // The node gets copies, as resolve is const and the view keeps its own values.
    auto node = builder.make<GridNode>(scope, columns_, spacing_, rowSpacing_, alignment_);
    std::vector<NodePtr> children;
    // Collected in a list first, since one view can yield several nodes or none: a ForEach over
    // three items fills three places in the grid.
    builder.resolveChildren(children_, scope.inStack(std::nullopt), children);
    for (NodePtr& child : children) node->addChild(std::move(child));
    out.push_back(std::move(node));
  }

 private:
  std::vector<GridItem> columns_;
  double spacing_;
  double rowSpacing_;
  std::vector<View> children_;
  Alignment alignment_;
};

}  // namespace

View Grid(std::vector<GridItem> columns, double spacing, double rowSpacing, std::vector<View> children,
          Alignment alignment) {
  return View(std::make_shared<GridView>(std::move(columns), spacing, rowSpacing, std::move(children), alignment));
}

}  // namespace ui
