/*
 * Tests a split tree, which divides a page into nested panes, with no real windows behind it. The
 * fixture builds a tree in a fixed order: a leaf is linked to its pane both ways, attached, and
 * then laid out, which gives it its size. The tests compare rectangles, edges and parent links,
 * and read from the host's counters what the tree asked of its owner. Splitter drags change sizes
 * at once, while the pane of a newly opened leaf comes with the next page layout.
 */
#include "analysis/shell/split_tree.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

namespace zenterm {
namespace {

struct Pane : SplitPane {};

// Plays the tree's owner and counts its calls, so a test can tell whether panes were placed,
// filled or started. Setting zoomed makes the tree refuse border drags.
class Host : public SplitHost {
 public:
  bool PaneZoomed() const override { return zoomed; }
  void PlacePane(SplitNode&) override { ++placed; }
  // Links leaf and pane in both directions, as Start and Split do by hand. The tests reach nodes
  // through pane->splitNode, so the back link matters as much as leaf.pane.
  void FillLeaf(SplitNode& leaf) override {
    panes.push_back(std::make_unique<Pane>());
    panes.back()->splitNode = &leaf;
    leaf.pane = panes.back().get();
    ++filled;
  }
  void StartPane(SplitNode&) override { ++started; }

  bool zoomed = false;
  int placed = 0;
  int filled = 0;
  int started = 0;
  // Holds the panes until the fixture goes, even after their leaves are removed. Growing the
  // vector moves the unique_ptrs and not the Pane objects, so raw pointers in the leaves stay
  // valid.
  std::vector<std::unique_ptr<Pane>> panes;
};

using Rect = std::tuple<int, int, int, int>;
// Packs a node's box into one comparable value, in the order x, y, width, height.
Rect RectOf(const SplitNode* n) { return {n->x, n->y, n->width, n->height}; }

class SplitTreeTest : public ::testing::Test {
 protected:
  // A page of one pane.
  Pane* Start(int width, int height) {
    Pane* a = NewPane();
    std::unique_ptr<SplitNode> leaf = tree.NewLeaf(tree.Root());
    leaf->pane = a;
    a->splitNode = leaf.get();
    // a->splitNode was taken before the move, which leaves leaf null; it is the node the attach is
    // expected to return.
    EXPECT_EQ(tree.AttachLeaf(tree.Root(), std::move(leaf), 1.0f, kSplitTopBottom), a->splitNode);
    tree.LayoutPage(width, height);
    return a;
  }
  Pane* Split(Pane* pane, float ratio, int direction) {
    Pane* added = NewPane();
    // Read before the attach, because afterwards the pane may sit in a child node. The kept node
    // then covers both halves, so laying it out sizes the old and the new pane together.
    SplitNode* node = pane->splitNode;
    std::unique_ptr<SplitNode> leaf = tree.NewLeaf(node);
    leaf->pane = added;
    added->splitNode = leaf.get();
    EXPECT_EQ(tree.AttachLeaf(node, std::move(leaf), ratio, direction), added->splitNode);
    tree.LayoutNode(node, true, true);
    return added;
  }
  Pane* NewPane() {
    host.panes.push_back(std::make_unique<Pane>());
    return host.panes.back().get();
  }
  SplitNode* Top() { return tree.Root()->first.get(); }

  // Declared before the tree, which is built with it. Members are destroyed in reverse order, so
  // the panes outlive the leaves that point at them.
  Host host;
  SplitTree tree{host};
};

TEST_F(SplitTreeTest, SplitsPutTheNewLeafAtTheBottomOrRightWithRoundedSizes) {
  Pane* a = Start(1000, 600);
  EXPECT_EQ(RectOf(a->splitNode), (Rect{0, 0, 1000, 600}));
  Pane* b = Split(a, 0.5f, kSplitLeftRight);
  EXPECT_EQ(b->splitNode->side, 2);
  EXPECT_EQ(a->splitNode->side, 1);
  EXPECT_EQ(RectOf(b->splitNode), (Rect{500, 0, 500, 600}));
  Pane* c = Split(b, 0.3f, kSplitTopBottom);
  // The ratio belongs to the new leaf: 0.3 of 600 is 180, set against the bottom at 600 - 180 =
  // 420, and b keeps the upper 420.
  EXPECT_EQ(RectOf(c->splitNode), (Rect{500, 420, 500, 180}));
  EXPECT_EQ(RectOf(b->splitNode), (Rect{500, 0, 500, 420}));
  EXPECT_FLOAT_EQ(b->splitNode->ratio + c->splitNode->ratio, 1.0f);

  // R(v) = v + 0.5 truncated: both halves of 1001 round up and overlap by a pixel.
  tree.LayoutPage(1001, 601);
  EXPECT_EQ(RectOf(a->splitNode), (Rect{0, 0, 501, 601}));
  EXPECT_EQ(b->splitNode->parent->x, 500);
  // The second part is measured back from the far edge: 1001 - 501 gives x 500, and 601 * 0.3 =
  // 180.3 rounds to 180, which puts y at 421.
  EXPECT_EQ(RectOf(c->splitNode), (Rect{500, 601 - 180, 501, 180}));
}

TEST_F(SplitTreeTest, MinimumSizesCountThePanesAcross) {
  // A column of three stacked panes next to a single pane.
  Pane* single = Start(1000, 600);
  Pane* top = Split(single, 0.5f, kSplitLeftRight);
  Pane* middle = Split(top, 0.66f, kSplitTopBottom);
  Split(middle, 0.5f, kSplitTopBottom);
  // Holds top and, below it, the node that middle was split into, which makes three panes down and
  // one across.
  SplitNode* column = top->splitNode->parent;
  EXPECT_EQ(SplitTree::CountPanesAcross(column, kVertical), 3);
  EXPECT_EQ(SplitTree::CountPanesAcross(column, kHorizontal), 1);
  // Counts add up along the asked direction, and the larger side wins across it: 1 + 1 = 2
  // horizontally, the larger of 1 and 3 vertically.
  EXPECT_EQ(SplitTree::CountPanesAcross(Top(), kHorizontal), 2);
  EXPECT_EQ(SplitTree::CountPanesAcross(Top(), kVertical), 3);
  bool clamped = false;
  // A pane needs 50 of height and 100 of width, so the column's floor is 3 * 50 = 150 high but 100
  // wide. The flag is also written when nothing is clamped: 160 passes and leaves it false.
  EXPECT_EQ(SplitTree::ClampExtent(120, column, kVertical, &clamped), 150);
  EXPECT_TRUE(clamped);
  EXPECT_EQ(SplitTree::ClampExtent(60, column, kHorizontal, &clamped), 100);
  EXPECT_EQ(SplitTree::ClampExtent(160, column, kVertical, &clamped), 160);
  EXPECT_FALSE(clamped);
  EXPECT_EQ(SplitTree::ClampExtent(10, single->splitNode, kVertical), 50);
  SplitNode empty;
  EXPECT_EQ(SplitTree::ClampExtent(3, &empty, kHorizontal), 3);   // a leaf waiting for its pane
}

TEST_F(SplitTreeTest, HitTestFindsPageBordersBeforeInnerEdges) {
  Pane* a = Start(1000, 600);
  Pane* b = Split(a, 0.5f, kSplitLeftRight);
  struct Case {
    int x, y;
    const SplitNode* node;
    int edge;
  };
  // Left and right edges are caught two pixels deep on their own side: 0 and 1 or 998 and 999 for
  // the page, 498 and 499 for a, 500 and 501 for b. At 997 the pointer is already inside b.
  const Case cases[] = {
      {0, 300, tree.Root(), kEdgeLeft},     {1, 300, tree.Root(), kEdgeLeft},
      {999, 300, tree.Root(), kEdgeRight},  {998, 300, tree.Root(), kEdgeRight},
      {250, 0, tree.Root(), kEdgeTop},      {250, 599, tree.Root(), kEdgeBottom},
      {499, 300, a->splitNode, kEdgeRight}, {498, 300, a->splitNode, kEdgeRight},
      {500, 300, b->splitNode, kEdgeLeft},  {501, 300, b->splitNode, kEdgeLeft},
      {250, 300, nullptr, kEdgeNone},       {997, 300, nullptr, kEdgeNone},
  };
  for (const Case& c : cases) {
    int edge = -1;
    EXPECT_EQ(tree.FindSplitEdge(c.x, c.y, &edge), c.node) << c.x << "," << c.y;
    EXPECT_EQ(edge, c.edge) << c.x << "," << c.y;
  }
}

TEST_F(SplitTreeTest, InnerSplitterDragsStopAtTheMinimumWidth) {
  Pane* a = Start(200, 300);
  Pane* b = Split(a, 0.5f, kSplitLeftRight);
  // B's left edge moved right would make B 50 wide: it stays at 100.
  SplitTree::Drag drag{b->splitNode, kEdgeLeft, 100, 150};
  DragStep step = tree.DragSplitter(drag, 150, 150);
  // moved does not mean that the position changed: the edge is held at 100, where it began.
  EXPECT_TRUE(step.moved);
  EXPECT_EQ(step.newPos, 100);
  EXPECT_EQ(b->splitNode->width, 100);
  // A's right edge moved left stops likewise.
  SplitTree::Drag left{a->splitNode, kEdgeRight, 99, 0};
  tree.DragSplitter(left, 20, 0);
  EXPECT_EQ(a->splitNode->width, 100);

  tree.LayoutPage(1000, 300);
  // Taken after LayoutPage, which may place panes itself, so the comparison below covers the drag
  // alone.
  const int placed = host.placed;
  SplitTree::Drag wide{b->splitNode, kEdgeLeft, 500, 10};
  step = tree.DragSplitter(wide, 950, 40);
  EXPECT_EQ(step.oldPos, 500);
  // b ends at 1000 and needs 100, so a pointer at 950 is held at 900. lastX stores the held
  // position as well, not the pointer's.
  EXPECT_EQ(step.newPos, 900);
  EXPECT_TRUE(step.vertical);
  EXPECT_EQ(step.spanLength, 300);
  EXPECT_EQ(RectOf(b->splitNode), (Rect{900, 0, 100, 300}));
  EXPECT_EQ(a->splitNode->width, 900);
  EXPECT_EQ(wide.lastX, 900);
  EXPECT_EQ(wide.lastY, 0);
  EXPECT_EQ(host.placed, placed);   // drag steps never move windows
  // An edge the node does not own as a splitter does nothing.
  SplitTree::Drag wrong{a->splitNode, kEdgeLeft, 0, 0};
  EXPECT_FALSE(tree.DragSplitter(wrong, 40, 0).moved);
}

TEST_F(SplitTreeTest, DraggingABorderInwardsOpensAPaneThatLayoutSizesOrRemoves) {
  Pane* a = Start(1000, 600);
  SplitTree::Drag drag{tree.Root(), kEdgeLeft, 0, 300};
  DragStep step = tree.DragSplitter(drag, 30, 300);
  ASSERT_TRUE(step.moved);
  // The step rewrites the drag it is given: it goes in with the root and its left edge and comes
  // out with the new leaf and its right edge, so the same drag can be continued.
  SplitNode* added = drag.node;
  EXPECT_EQ(drag.edge, kEdgeRight);
  EXPECT_EQ(added->pane, nullptr);
  EXPECT_EQ(added->parent->first.get(), added);
  EXPECT_EQ(a->splitNode->side, 2);
  EXPECT_EQ(added->width, 30);
  // The drag goes on at the new pane's inner edge.
  tree.DragSplitter(drag, 45, 300);
  EXPECT_EQ(added->width, 45);

  // The layout raises the leaf from 45 to the minimum width of 100 and has the host fill and start
  // its pane once; a gives up the space and keeps 900.
  tree.LayoutPage(1000, 600);
  EXPECT_EQ(host.filled, 1);
  EXPECT_EQ(host.started, 1);
  ASSERT_NE(added->pane, nullptr);
  EXPECT_EQ(RectOf(added), (Rect{0, 0, 100, 600}));
  EXPECT_EQ(RectOf(a->splitNode), (Rect{100, 0, 900, 600}));

  // Dragging a border outwards, or any border while a pane is zoomed, does nothing.
  SplitTree::Drag outwards{tree.Root(), kEdgeRight, 999, 300};
  EXPECT_FALSE(tree.DragSplitter(outwards, 1005, 300).moved);
  host.zoomed = true;
  SplitTree::Drag zoomed{tree.Root(), kEdgeTop, 500, 0};
  EXPECT_FALSE(tree.DragSplitter(zoomed, 500, 40).moved);
}

TEST_F(SplitTreeTest, ABorderPaneOnAPageTooSmallForItDisappears) {
  // 150 x 80 has room for neither a second column (2 x 100) nor a second row (2 x 50); the new
  // leaf comes first for the left and top borders, second for the others.
  struct Case {
    int edge;
    int fromX, fromY, toX, toY;
  };
  for (const Case& k : {Case{kEdgeBottom, 40, 79, 40, 60}, Case{kEdgeTop, 40, 0, 40, 20},
                        Case{kEdgeLeft, 0, 40, 20, 40}, Case{kEdgeRight, 149, 40, 130, 40}}) {
    // Each case starts from an empty tree and a zero count; the panes of earlier cases stay with
    // the host.
    tree.Reset();
    host.filled = 0;
    Pane* a = Start(150, 80);
    SplitTree::Drag drag{tree.Root(), k.edge, k.fromX, k.fromY};
    // Opening the leaf succeeds even where it cannot fit. The layout that follows drops it without
    // calling FillLeaf, and the surviving pane sits in the top node again.
    ASSERT_TRUE(tree.DragSplitter(drag, k.toX, k.toY).moved) << k.edge;
    tree.LayoutPage(150, 80);
    EXPECT_EQ(host.filled, 0) << k.edge;
    EXPECT_EQ(Top()->pane, a) << k.edge;
    EXPECT_EQ(a->splitNode, Top()) << k.edge;
    EXPECT_FALSE(Top()->HasChildren()) << k.edge;
    EXPECT_EQ(RectOf(Top()), (Rect{0, 0, 150, 80})) << k.edge;
  }
}

TEST_F(SplitTreeTest, RemovingALeafHandsTheSiblingsContentToTheParent) {
  Pane* a = Start(1000, 600);
  Pane* b = Split(a, 0.5f, kSplitLeftRight);
  Pane* c = Split(b, 0.5f, kSplitTopBottom);
  // Kept to compare addresses and not dereferenced after the removal, when its children hang from
  // the top node.
  SplitNode* bc = b->splitNode->parent;
  SplitNode* parent = tree.RemoveLeaf(a->splitNode);
  EXPECT_EQ(parent, Top());
  EXPECT_EQ(Top()->first.get(), b->splitNode);
  EXPECT_EQ(b->splitNode->parent, Top());
  EXPECT_EQ(c->splitNode->parent, Top());
  EXPECT_NE(Top(), bc);
  // The parent takes over the split direction along with the children, so b and c now share the
  // full width with 300 of height each.
  tree.LayoutPage(1000, 600);
  EXPECT_EQ(RectOf(b->splitNode), (Rect{0, 0, 1000, 300}));

  // The sibling is a leaf this time, so the parent takes its pane and becomes a leaf itself.
  tree.RemoveLeaf(c->splitNode);
  EXPECT_EQ(Top()->pane, b);
  EXPECT_EQ(b->splitNode, Top());
  EXPECT_EQ(tree.RemoveLeaf(b->splitNode), nullptr);   // the page's only pane stays
}

}  // namespace
}  // namespace zenterm
