// The page window: one page of split panes shown by the main frame. It owns the split tree, the
// panes (in creation order), the active and the zoomed pane; it lays the panes out, paints their
// frames, lets the user drag splitters (a page border dragged inwards opens a new pane), and
// splits, zooms, closes and replaces the content of panes on their messages.
#pragma once

#include <QRect>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "analysis/core/earray.h"
#include "analysis/shell/split_tree.h"
#include "analysis/shell/view_attr.h"
#include "platform/msgwindow.h"

namespace zenterm {

class ShellContext;
class TMultiViewChild;
class TTranspWnd;
struct PageFileNode;

// How a page was opened.
enum : std::uint32_t { kPageFromFile = 0, kPageNew = 1, kPageDefault = 2 };

class TMultiViewMain : public plat::MsgWindow, private SplitHost {
 public:
  // shell: what the page's views share with the frame. owner: the main frame's client area
  // (null: a window of its own). path: the page file, or "Default" for the default page. place:
  // where in the owner the page goes (its whole area when empty); a page made there at once has
  // its panes laid out once, before it shows.
  TMultiViewMain(ShellContext& shell, QWidget* owner, std::uint32_t sourceKind, std::string_view path,
                 const QRect& place = QRect());
  ~TMultiViewMain() override;

  // Fills the empty tree: a new empty pane, or the page file.
  void FormCreate();
  // Replaces the page (after the autosave when the frame asks for it).
  void OpenPage(std::string_view path, std::uint32_t sourceKind);
  void FormClose();
  void LayoutPage();
  void SetActiveChild(TMultiViewChild* pane);
  // A content view for the record's kind (an empty pane for kind 0 and kinds without a view) on
  // a new leaf under node: a split of node's pane, or the first pane of an empty page.
  TMultiViewChild* InsertPane(SplitNode* node, VIEW_ATTR_12* attr, float ratio, int direction);
  void ZoomPane(TMultiViewChild* pane, int flag);
  void ClosePane(TMultiViewChild* pane);
  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;

  // Content switching and lookups.
  TMultiViewChild* ShowViewInPane(SplitNode* leaf, VIEW_ATTR_12* attr, int store);
  void GoBack(TMultiViewChild* pane);
  TMultiViewChild* FindPane(std::int16_t kind, bool any);
  int ShowInLinkedPanes(VIEW_ATTR_12* attr, bool zoom);
  // Writes the view's current settings into its pane's data record.
  void StorePaneState(TMultiViewChild* pane);

  // Page files. LoadPage builds the page from a file, or the default page when the file cannot
  // be read. SavePage: mode 1 saves as a new or chosen page through the page manager, mode 2
  // (autosave) saves in place only, any other mode in place or, without a path, as mode 1.
  void LoadPage(std::string_view path);
  void SavePage(int mode);

  // Pane list upkeep (the panes call these).
  void AddPane(TMultiViewChild* pane);
  void RemovePane(TMultiViewChild* pane);
  bool HasPane(const TMultiViewChild* pane) const;

  ShellContext& Shell() const { return shell_; }
  SplitTree& Tree() { return tree_; }
  TMultiViewChild* ActivePane() const { return activePane; }
  TMultiViewChild* ZoomedPane() const { return zoomedPane; }
  TTranspWnd* Overlay() const { return overlay_.get(); }

  EArray<TMultiViewChild*> panes{20};
  TMultiViewChild* activePane = nullptr;
  TMultiViewChild* zoomedPane = nullptr;
  std::uint32_t sourceKind;
  std::string pagePath;
  bool dragging = false;
  SplitTree::Drag drag;

 protected:
  void FormPaint(plat::HDC dc);
  void FormResize();

 private:
  // SplitHost
  bool PaneZoomed() const override { return zoomedPane != nullptr; }
  void PlacePane(SplitNode& leaf) override;
  void FillLeaf(SplitNode& leaf) override;
  void StartPane(SplitNode& leaf) override;

  void ResetPage(std::uint32_t kind, std::string_view path);
  void LoadDefaultPage();
  std::unique_ptr<SplitNode> ReadPaneTree(SplitNode* parent, PageFileNode& node);
  // The page as a file at path, under the name; false when it could not be written.
  bool WritePageFile(std::string_view path, const char (&name)[64]);
  void AutoSave();
  void DestroyTree();
  // Takes a pane out of the page: frees nothing of its position, destroys its window at once
  // and the object once control is back in the loop (it may be the caller).
  void DiscardPane(TMultiViewChild* pane);
  void FreePaneRecords(TMultiViewChild* pane);
  void MoveToClient(TMultiViewChild* pane);
  void DrawRings(plat::HDC dc, const SplitNode& leaf, int rings, plat::COLORREF colour);
  void DrawClientRings(plat::HDC dc, int rings, plat::COLORREF colour);
  void HandleSplit(TMultiViewChild* pane, bool leftRight);
  void ShowPaneContent(plat::UINT msg, plat::WPARAM wParam, TMultiViewChild* pane);
  void StepChart(TMultiViewChild* pane, bool right);
  void BeginDrag(int x, int y);
  void EndDrag();
  // The pane a posted message names, when it is still one of this page's panes.
  TMultiViewChild* PaneOfParam(plat::LPARAM lParam) const;
  TMultiViewChild* CreateView(int kind, VIEW_ATTR_12* attr, MVCDATA_12* data, EArray<VIEW_ATTR_12>* history,
                              SplitNode* node);

  ShellContext& shell_;
  SplitTree tree_;
  std::unique_ptr<TTranspWnd> overlay_;
};

// The pane a leaf holds.
TMultiViewChild* PaneOf(const SplitNode* leaf);

}  // namespace zenterm
