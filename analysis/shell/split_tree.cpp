/*
 * Keeps a page as a binary tree in which a node's rectangle follows from its parent's rectangle,
 * its side and its ratio. Layout therefore runs from parent to child, and a changed ratio shows in
 * the rectangles only after LayoutNode has run on that node again. Splits and removals move child
 * links and pane pointers together, so that a pane's splitNode names the leaf that now holds it.
 * Drags change ratios or insert a leaf and recompute rectangles without moving pane windows;
 * LayoutPage does move them.
 */
#include "analysis/shell/split_tree.h"

#include <algorithm>
#include <cstdlib>

namespace zenterm {

namespace {

// Halves go up for values that are not negative: 50.5 gives 51 and 50.4 gives 50.
int Round(double v) { return static_cast<int>(v + 0.5); }

bool Across(int side) { return side == 1 || side == 2; }
bool VerticalEdge(int edge) { return edge == kEdgeLeft || edge == kEdgeRight; }

int Extent(const SplitNode& node, bool widths) { return widths ? node.width : node.height; }

// Null for the root and also for an only child, so callers must test the result.
SplitNode* SiblingOf(const SplitNode* node) {
  const SplitNode* parent = node->parent;
  if (!parent) return nullptr;
  return parent->first.get() == node ? parent->second.get() : parent->first.get();
}

// The parent's link that holds the child.
std::unique_ptr<SplitNode>& LinkOf(SplitNode* parent, const SplitNode* child) {
  // Whatever is not the first child is taken for the second, so the child must belong to this
  // parent.
  return parent->first.get() == child ? parent->first : parent->second;
}

}  // namespace

SplitTree::SplitTree(SplitHost& host) : host_(host) { Reset(); }

void SplitTree::Reset() {
  root_ = std::make_unique<SplitNode>();
  root_->width = 1;
  root_->height = 1;
}

void SplitTree::ComputeRect(SplitNode& node) {
  const SplitNode* p = node.parent;
  // The root has no parent to derive from; it keeps the size LayoutPage or Reset gave it.
  if (!p) return;
  switch (node.side) {
    case 1:
      node.x = p->x;
      node.y = p->y;
      node.width = Round(p->width * static_cast<double>(node.ratio));
      node.height = p->height;
      break;
    case 2:
      node.width = Round(static_cast<double>(node.ratio) * p->width);
      // Measured back from the parent's far edge, so the right part ends exactly there whatever
      // the rounding: with x 0, width 101 and ratio 0.3, the width is 30 and x is 71.
      node.x = p->x + p->width - node.width;
      node.y = p->y;
      node.height = p->height;
      break;
    case 3:
      node.x = p->x;
      node.y = p->y;
      node.width = p->width;
      node.height = Round(static_cast<double>(node.ratio) * p->height);
      break;
    case 4:
      node.x = p->x;
      node.width = p->width;
      node.height = Round(static_cast<double>(node.ratio) * p->height);
      node.y = p->y + p->height - node.height;
      break;
    default:
      break;
  }
}

void SplitTree::LayoutNode(SplitNode* node, bool apply, bool fill) {
  ComputeRect(*node);
  if (apply && !host_.PaneZoomed() && node->pane) host_.PlacePane(*node);
  // The second part goes first. The list holds pointers read before the loop, so it does not
  // notice when a child is removed inside it.
  for (SplitNode* child : {node->second.get(), node->first.get()}) {
    if (!child) continue;
    if (!fill || child->pane || child->HasChildren()) {
      LayoutNode(child, apply, fill);
      continue;
    }
    // A new empty leaf: it gets at least the minimum size, or goes when there is no room for it.
    SplitNode* other = SiblingOf(child);
    const bool widths = Across(child->side);
    const int extent = widths ? node->width : node->height;
    const int minimum = widths ? 100 : 50;
    if (other && static_cast<int>(extent * static_cast<double>(child->ratio)) < minimum) {
      // Both parts need the minimum. At width 180 two panes of 100 do not fit, so the new leaf
      // goes and its sibling's content fills the node. At width 300 a ratio of 0.2 gives only 60,
      // so it is raised to 100 / 300.
      if (extent < 2 * minimum) {
        const std::unique_ptr<SplitNode> gone = std::move(LinkOf(node, child));
        TakeOver(node, std::move(LinkOf(node, other)));
        LayoutNode(node, apply, fill);
        // Both child nodes are gone now and the call above has laid out what replaced them, so the
        // loop must not go on with its old pointers.
        return;
      }
      child->ratio = static_cast<float>(minimum) / static_cast<float>(extent);
      other->ratio = 1.0f - child->ratio;
      // The second part was already laid out with its old ratio, so it needs another pass. When
      // the sibling is the first part, its turn in the loop is still to come.
      if (other == node->second.get()) LayoutNode(other, apply, fill);
    }
    // The pane must exist before the layout, or PlacePane would be skipped, and it starts only
    // once the leaf has its final rectangle.
    host_.FillLeaf(*child);
    LayoutNode(child, apply, fill);
    if (child->pane) host_.StartPane(*child);
  }
}

void SplitTree::LayoutPage(int clientWidth, int clientHeight) {
  root_->width = clientWidth;
  root_->height = clientHeight;
  LayoutNode(root_.get(), true, true);
}

// Splits along the direction add up, splits across it count the larger part. A pane beside a part
// split top/bottom gives 1 + max(1, 1) = 2 horizontally, a minimum width of 200, and max(1, 2) = 2
// vertically, a minimum height of 100.
int SplitTree::CountPanesAcross(const SplitNode* node, int direction) {
  if (!node) return 0;
  if (!node->HasChildren()) return 1;
  // Both parts of a split lie on the same axis, so the side of either one tells it.
  const SplitNode* any = node->first ? node->first.get() : node->second.get();
  const bool along = (direction == kHorizontal) == Across(any->side);
  const int a = CountPanesAcross(node->first.get(), direction);
  const int b = CountPanesAcross(node->second.get(), direction);
  return along ? a + b : std::max(a, b);
}

int SplitTree::ClampExtent(int proposed, const SplitNode* node, int direction, bool* clamped) {
  if (clamped) *clamped = false;
  // An empty leaf has no minimum, so one opened by dragging a page border can follow the mouse
  // until a fill pass settles its size.
  if (!node->pane && !node->HasChildren()) return proposed;
  const int panes = node->HasChildren() ? CountPanesAcross(node, direction) : 1;
  const int minimum = panes * (direction == kHorizontal ? 100 : 50);
  if (proposed >= minimum) return proposed;
  if (clamped) *clamped = true;
  return minimum;
}

SplitNode* SplitTree::FindSplitEdge(int px, int py, int* edge) const {
  struct Walk {
    static SplitNode* Find(SplitNode* n, int px, int py, int* edge) {
      if (!n) return nullptr;
      const int r = n->x + n->width;
      const int b = n->y + n->height;
      const bool rows = n->y <= py && py < b;
      const bool columns = n->x <= px && px < r;
      int e = kEdgeNone;
      // Each edge is two pixels deep: with x 0 and width 100, columns 0 and 1 hit the left edge,
      // 98 and 99 the right. In a corner the left or right edge wins over the top or bottom.
      if (rows && n->x <= px && px < n->x + 2) e = kEdgeLeft;
      else if (rows && r - 3 < px && px <= r - 1) e = kEdgeRight;
      else if (columns && n->y <= py && py < n->y + 2) e = kEdgeTop;
      else if (columns && b - 3 < py && py <= b - 1) e = kEdgeBottom;
      // A node is tested before its children, so the outermost one wins where edges coincide; a
      // page border gives the root.
      if (e != kEdgeNone) {
        *edge = e;
        return n;
      }
      if (SplitNode* found = Find(n->first.get(), px, py, edge)) return found;
      return Find(n->second.get(), px, py, edge);
    }
  };
  *edge = kEdgeNone;
  return Walk::Find(root_.get(), px, py, edge);
}

std::unique_ptr<SplitNode> SplitTree::NewLeaf(SplitNode* node) {
  auto leaf = std::make_unique<SplitNode>();
  leaf->parent = node;
  return leaf;
}

SplitNode* SplitTree::AttachLeaf(SplitNode* node, std::unique_ptr<SplitNode> owned, float ratio, int direction) {
  SplitNode* leaf = owned.get();
  leaf->parent = node;
  // A node without a pane must have no first child here, because the assignment would destroy it.
  if (!node->pane) {
    node->first = std::move(owned);
    leaf->side = 1;
    leaf->ratio = 1.0f;
    leaf->x = node->x;
    leaf->y = node->y;
    leaf->width = node->width;
    leaf->height = node->height;
    return leaf;
  }
  // The pane moves down into a new leaf and node itself becomes the inner node, so its parent's
  // link and its place on the page stay valid.
  node->first = std::make_unique<SplitNode>();
  SplitNode* old = node->first.get();
  old->parent = node;
  old->pane = node->pane;
  old->pane->splitNode = old;
  node->pane = nullptr;
  node->second = std::move(owned);
  old->x = leaf->x = node->x;
  old->y = leaf->y = node->y;
  old->width = leaf->width = node->width;
  old->height = leaf->height = node->height;
  if (direction == kSplitTopBottom) {
    leaf->side = 4;
    leaf->height = Round(static_cast<double>(ratio) * node->height);
    leaf->y = node->y + node->height - leaf->height;
    old->side = 3;
    // The old part takes the remainder instead of being rounded itself, so the two fill the node
    // exactly: height 101 at ratio 0.5 gives 51 and 50.
    old->height = node->height - leaf->height;
  } else {
    leaf->side = 2;
    leaf->width = Round(static_cast<double>(ratio) * node->width);
    leaf->x = node->x + node->width - leaf->width;
    old->side = 1;
    old->width = node->width - leaf->width;
  }
  leaf->ratio = ratio;
  old->ratio = 1.0f - ratio;
  return leaf;
}

// The node keeps its own side, ratio and rectangle, and so its place under its parent. Since from
// arrives by value, the link it came from is already empty when node's links are overwritten.
void SplitTree::TakeOver(SplitNode* node, std::unique_ptr<SplitNode> from) {
  node->pane = from->pane;
  if (node->pane) node->pane->splitNode = node;
  node->first = std::move(from->first);
  node->second = std::move(from->second);
  if (node->first) node->first->parent = node;
  if (node->second) node->second->parent = node;
}

SplitNode* SplitTree::RemoveLeaf(SplitNode* leaf) {
  SplitNode* parent = leaf->parent;
  SplitNode* sibling = SiblingOf(leaf);
  // The root or an only child has no sibling to fill the space, so the tree stays as it is and the
  // result is null.
  if (!parent || !sibling) return nullptr;
  const std::unique_ptr<SplitNode> gone = std::move(LinkOf(parent, leaf));
  TakeOver(parent, std::move(LinkOf(parent, sibling)));
  // No rectangle has been recomputed; the returned node is the one to lay out again.
  return parent;
}

DragStep SplitTree::LineOf(const SplitNode& node, int edge, int pos) {
  DragStep line;
  line.vertical = VerticalEdge(edge);
  line.oldPos = line.newPos = pos;
  line.spanStart = line.vertical ? node.y : node.x;
  line.spanLength = line.vertical ? node.height : node.width;
  return line;
}

DragStep SplitTree::DragSplitter(Drag& drag, int mouseX, int mouseY) {
  SplitNode* node = drag.node;
  const int edge = drag.edge;
  if (!node || edge == kEdgeNone) return {};
  const bool vertical = VerticalEdge(edge);
  int d = vertical ? mouseX - drag.lastX : mouseY - drag.lastY;
  if (d == 0) return {};
  const int direction = vertical ? kHorizontal : kVertical;
  const bool leading = edge == kEdgeLeft || edge == kEdgeTop;   // the node lies after the splitter

  if (node != root_.get()) {
    SplitNode* parent = node->parent;
    // Only the edge shared with the sibling can move: left or top of a second part, right or
    // bottom of a first. Outer edges end the step here.
    if (!parent || (leading ? parent->second : parent->first).get() != node) return {};
    SplitNode* sibling = SiblingOf(node);
    if (!sibling) return {};
    const int own = Extent(*node, vertical);
    const int other = Extent(*sibling, vertical);
    const int whole = Extent(*parent, vertical);
    if (whole <= 0) return {};
    if (leading) {
      // The part that shrinks limits the move. With own 150, other 250 and d 80, the proposed 70
      // is raised to 100, so d becomes 50 and the sibling's ratio 300 / 400.
      if (d > 0) d = own - ClampExtent(own - d, node, direction);
      else d = ClampExtent(other + d, sibling, direction) - other;
      sibling->ratio = static_cast<float>(other + d) / static_cast<float>(whole);
      node->ratio = 1.0f - sibling->ratio;
    } else {
      if (d < 0) d = ClampExtent(own + d, node, direction) - own;
      else d = other - ClampExtent(other - d, sibling, direction);
      node->ratio = static_cast<float>(own + d) / static_cast<float>(whole);
      sibling->ratio = 1.0f - node->ratio;
    }
    const int last = vertical ? drag.lastX : drag.lastY;
    // Without apply only the rectangles follow the mouse; the pane windows stay where they are.
    LayoutNode(node, false, true);
    LayoutNode(sibling, false, true);
    DragStep step = LineOf(*node, edge, last + d);
    step.moved = true;
    step.oldPos = last;
    // Keeps the line's clamped position, not the mouse's, so after an overshoot the line waits for
    // the mouse to come back. A fully clamped step still reports moved, with equal positions.
    drag.lastX = vertical ? last + d : 0;
    drag.lastY = vertical ? 0 : last + d;
    return step;
  }

  // A page border dragged into the page opens a new leaf N beside the old top node C.
  if (host_.PaneZoomed() || !root_->first) return {};
  // Only a move into the page counts: right or down from the left or top border, left or up from
  // the others.
  if (leading ? d <= 0 : d >= 0) return {};
  SplitNode* top = root_->first.get();
  const int size = Extent(*top, vertical);
  if (size <= 0) return {};
  // Taken out first, because assigning the new middle node to root_->first would otherwise destroy
  // the top node.
  std::unique_ptr<SplitNode> topLink = std::move(root_->first);
  root_->first = std::make_unique<SplitNode>();
  SplitNode* middle = root_->first.get();
  middle->parent = root_.get();
  middle->x = top->x;
  middle->y = top->y;
  middle->width = top->width;
  middle->height = top->height;
  middle->side = 1;
  middle->ratio = 1.0f;
  top->parent = middle;
  std::unique_ptr<SplitNode> leafLink = NewLeaf(middle);
  SplitNode* leaf = leafLink.get();
  middle->first = std::move(leading ? leafLink : topLink);
  middle->second = std::move(leading ? topLink : leafLink);
  // Edge and side numbers agree, so a leaf opened at the left edge (1) is the left part (1).
  leaf->side = edge;
  top->side = edge == kEdgeLeft ? 2 : edge == kEdgeRight ? 1 : edge == kEdgeTop ? 4 : 3;
  // A drag of 40 into a width of 800 gives the leaf 0.05 and the old top node 0.95.
  leaf->ratio = static_cast<float>(std::abs(d)) / static_cast<float>(size);
  top->ratio = 1.0f - leaf->ratio;
  const int last = vertical ? drag.lastX : drag.lastY;
  // Filling now would give this still tiny leaf a pane, or merge it away while the drag still
  // needs it.
  LayoutNode(middle, false, false);
  drag.node = leaf;
  // The leaf is moved on by its inner edge: one opened at the left border has its right edge
  // dragged, and the next step takes the branch for inner splitters.
  drag.edge = edge == kEdgeLeft ? kEdgeRight : edge == kEdgeRight ? kEdgeLeft : edge == kEdgeTop ? kEdgeBottom : kEdgeTop;
  drag.lastX = mouseX;
  drag.lastY = mouseY;
  DragStep step = LineOf(*leaf, edge, vertical ? mouseX : mouseY);
  step.moved = true;
  step.oldPos = last;
  return step;
}

}  // namespace zenterm
