// The split tree of a page: every inner node divides its rectangle into two parts, left/right or
// top/bottom, and every leaf holds one pane. The model knows rectangles, sides and ratios, the
// minimum sizes, the splitter hit test and drags, inserting and removing leaves; the page window
// (through SplitHost) moves the pane windows and creates the panes of new leaves.
#pragma once

#include <memory>

namespace zenterm {

struct SplitNode;

// What the tree knows of a pane: the leaf that holds it.
class SplitPane {
 public:
  virtual ~SplitPane() = default;
  SplitNode* splitNode = nullptr;
};

// A node owns its children, never its pane.
struct SplitNode {
  SplitNode* parent = nullptr;
  std::unique_ptr<SplitNode> first;    // left or top part
  std::unique_ptr<SplitNode> second;   // right or bottom part
  SplitPane* pane = nullptr;     // null for inner nodes and for a leaf waiting for its pane
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int side = 1;                  // 1 left, 2 right, 3 top, 4 bottom part of the parent
  float ratio = 1.0f;            // share of the parent's width (sides 1, 2) or height (3, 4)

  bool HasChildren() const { return first || second; }
};

// Splitter edges of a node.
enum : int { kEdgeNone = 0, kEdgeLeft = 1, kEdgeRight = 2, kEdgeTop = 3, kEdgeBottom = 4 };
// Directions of CountPanesAcross and ClampExtent: widths (minimum 100 per pane) or heights (50).
enum : int { kHorizontal = 1, kVertical = 2 };
// Directions of a split: a new leaf at the bottom or at the right.
enum : int { kSplitTopBottom = 1, kSplitLeftRight = 2 };

class SplitHost {
 public:
  virtual ~SplitHost() = default;
  // A pane fills the page: layout moves no pane windows.
  virtual bool PaneZoomed() const = 0;
  // Moves the leaf's pane window into the leaf (inset by the frame) and starts a new pane.
  virtual void PlacePane(SplitNode& leaf) = 0;
  // Creates an empty pane for a new leaf (sets leaf.pane).
  virtual void FillLeaf(SplitNode& leaf) = 0;
  // Starts the leaf's pane (its deferred initialisation) unless it has started.
  virtual void StartPane(SplitNode& leaf) = 0;
};

// One step of a splitter drag: where the line was and where it is now (page client pixels along
// the dragged axis), and the span it covers across.
struct DragStep {
  bool moved = false;
  bool vertical = true;   // edges 1 and 2: a vertical line at x
  int oldPos = 0;
  int newPos = 0;
  int spanStart = 0;      // y (vertical line) or x
  int spanLength = 0;
};

class SplitTree {
 public:
  explicit SplitTree(SplitHost& host);
  SplitTree(const SplitTree&) = delete;
  SplitTree& operator=(const SplitTree&) = delete;

  // The page itself: its first child is the top node. A new root is (0, 0, 1, 1).
  SplitNode* Root() const { return root_.get(); }
  // Drops every node (not the panes) and starts a new root.
  void Reset();

  // A node's rectangle from its parent by its side (R(v) = v + 0.5 truncated).
  static void ComputeRect(SplitNode& node);
  // Lays a node and its subtree out. apply moves pane windows (unless a pane is zoomed); fill
  // gives new empty leaves their minimum size and a pane, or removes them when there is no room.
  void LayoutNode(SplitNode* node, bool apply, bool fill);
  // The root takes the client size; its children are laid out with apply and fill.
  void LayoutPage(int clientWidth, int clientHeight);

  static int CountPanesAcross(const SplitNode* node, int direction);
  // A proposed width (across) or height (down) raised to the node's minimum; clamped tells.
  static int ClampExtent(int proposed, const SplitNode* node, int direction, bool* clamped = nullptr);
  // Pre-order hit test of splitter edges; the root's edges are the page borders.
  SplitNode* FindSplitEdge(int px, int py, int* edge) const;

  // A new leaf whose parent is node, the caller's until AttachLeaf links it as a child.
  static std::unique_ptr<SplitNode> NewLeaf(SplitNode* node);
  // Splits node's pane with the leaf (kSplitTopBottom: the leaf at the bottom, kSplitLeftRight: at
  // the right, with that ratio of node's extent) or, for a node without a pane, makes the leaf its
  // only child. Returns the leaf.
  SplitNode* AttachLeaf(SplitNode* node, std::unique_ptr<SplitNode> leaf, float ratio, int direction);
  // The leaf's parent takes over the sibling's content; both nodes go. Returns the parent.
  SplitNode* RemoveLeaf(SplitNode* leaf);

  // The drag state of a splitter: node and edge being dragged, last mouse position.
  struct Drag {
    SplitNode* node = nullptr;
    int edge = kEdgeNone;
    int lastX = 0;
    int lastY = 0;
  };
  // One mouse move of a drag. Inner splitters move within the minimum sizes; a page border
  // dragged into the page opens a new empty leaf there and the drag goes on at its inner edge.
  DragStep DragSplitter(Drag& drag, int mouseX, int mouseY);
  // The line of an edge at a position: which axis and the span of the node it covers.
  static DragStep LineOf(const SplitNode& node, int edge, int pos);

 private:
  // The node takes over from's pane and children; from goes.
  static void TakeOver(SplitNode* node, std::unique_ptr<SplitNode> from);

  SplitHost& host_;
  std::unique_ptr<SplitNode> root_;
};

}  // namespace zenterm
