/*
 * Runs one page: a split tree whose leaves each hold a pane, plus a flat list of the same panes.
 * Panes and menus ask for changes by posted messages that carry a pane pointer; WndProc checks it
 * against the list and hands it to the split, zoom, close or content method. Those methods change
 * the tree first, then lay out the panes and repaint the frames between them. The page owns the
 * panes' data records and frees them when a pane closes or the tree is destroyed. While a pane is
 * zoomed it covers the page, and splitting, closing that pane and dragging are refused.
 */
#include "analysis/shell/multi_view_main.h"

#include <algorithm>
#include <vector>

#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"
#include "analysis/shell/cmd_box.h"
#include "analysis/shell/multi_view_child.h"
#include "analysis/shell/page_frame.h"
#include "analysis/shell/page_storage.h"
#include "analysis/shell/shell_context.h"
#include "analysis/shell/transp_wnd.h"
#include "analysis/shell/view_factory.h"
#include "analysis/shell/window_helpers.h"
#include "platform/gdi_handles.h"
#include "platform/input.h"
#include "platform/msgbox.h"
#include "platform/screen.h"

namespace zenterm {

namespace {

// Colour keys start at 1 and the array at 0, so key 1 reads colors[0].
plat::COLORREF Colour(const UtilSettings& settings, int key) { return settings.colors[key - 1]; }

// Gathers the leaves in tree order, first child before second. Callers get a list of their own, so
// they can discard panes without walking the tree at the same time.
void CollectLeaves(SplitNode* node, std::vector<SplitNode*>& out) {
  if (!node) return;
  if (!node->HasChildren()) {
    out.push_back(node);
    return;
  }
  CollectLeaves(node->first.get(), out);
  CollectLeaves(node->second.get(), out);
}

}  // namespace

// SplitPane is a second base of TMultiViewChild, so its address can differ from the pane's;
// static_cast adjusts it and keeps null as null. The cast relies on this page's tree holding no
// other kind of pane.
TMultiViewChild* PaneOf(const SplitNode* leaf) { return leaf ? static_cast<TMultiViewChild*>(leaf->pane) : nullptr; }

// The page state is set before the window is created, since creation can already deliver messages
// that read it. The overlay belongs to the owner if there is one and otherwise to the page, which
// BeginDrag has to take into account.
TMultiViewMain::TMultiViewMain(ShellContext& shell, QWidget* owner, std::uint32_t kind, std::string_view path,
                               const QRect& place)
    : plat::MsgWindow(owner, "MultiViewMain"), shell_(shell), tree_(*this) {
  ResetPage(kind, path);
  if (owner) setGeometry(place.isEmpty() ? owner->rect() : place);
  CreateHandle();
  overlay_ = std::make_unique<TTranspWnd>(owner ? owner : static_cast<QWidget*>(this));
  FormCreate();
  // The panes came after the first size message; at its place the page hears of no other.
  if (owner && !place.isEmpty()) LayoutPage();
}

// Nothing is saved here; FormClose saves before it destroys the tree.
TMultiViewMain::~TMultiViewMain() {
  DestroyTree();
  overlay_.reset();
}

// The pane pointers are simply dropped, so an existing tree must have been destroyed before. For
// kPageDefault the path passed in is ignored.
void TMultiViewMain::ResetPage(std::uint32_t kind, std::string_view path) {
  sourceKind = kind;
  pagePath = kind == kPageDefault ? std::string("Default") : std::string(path);
  dragging = false;
  drag = {};
  activePane = nullptr;
  zoomedPane = nullptr;
}

void TMultiViewMain::FormCreate() {
  if (sourceKind == kPageNew) {
    VIEW_ATTR_12 empty(shell_.App().Settings());
    empty.kind = kViewEmpty;
    if (TMultiViewChild* pane = InsertPane(tree_.Root(), &empty, 1.0f, kSplitTopBottom)) pane->Activate();
    return;
  }
  LoadPage(StartPagePath(shell_.App().Settings(), sourceKind, pagePath));
}

void TMultiViewMain::LoadDefaultPage() {
  pagePath = "Default";
  VIEW_ATTR_12 attr;
  InitViewAttr(shell_, kViewReport, &attr);
  if (TMultiViewChild* pane = InsertPane(tree_.Root(), &attr, 1.0f, kSplitTopBottom)) pane->Activate();
}

// The order matters: saving needs the old panes and the old pagePath, and the new state may only
// be set once the old tree is gone. The window keeps its size and so gets no size message, which
// is why FormResize is called directly.
void TMultiViewMain::OpenPage(std::string_view path, std::uint32_t kind) {
  AutoSave();
  DestroyTree();
  ResetPage(kind, path);
  FormCreate();
  FormResize();
}

void TMultiViewMain::FormClose() {
  AutoSave();
  DestroyTree();
}

void TMultiViewMain::AutoSave() {
  PageFrame* frame = shell_.pageFrame;
  if (frame && frame->AutoSavePage()) SavePage(2);
}

void TMultiViewMain::DestroyTree() {
  std::vector<SplitNode*> leaves;
  CollectLeaves(tree_.Root()->first.get(), leaves);
  for (SplitNode* leaf : leaves) {
    TMultiViewChild* pane = PaneOf(leaf);
    if (!pane) continue;
    // Sent and not posted, so the pane has released its command strip before its window is
    // destroyed. The records are freed last, because the pane's destructor does not free them.
    plat::SendMessage(pane->Handle(), plat::WM_CLOSE, 0, 0);
    DiscardPane(pane);
    FreePaneRecords(pane);
  }
  panes.RemoveAll();
  tree_.Reset();
  activePane = nullptr;
  zoomedPane = nullptr;
}

void TMultiViewMain::AddPane(TMultiViewChild* pane) { panes.Add(pane); }

// Clearing both pointers here keeps the page from using a pane that has left the list.
void TMultiViewMain::RemovePane(TMultiViewChild* pane) {
  panes.Remove(pane);
  if (activePane == pane) activePane = nullptr;
  if (zoomedPane == pane) zoomedPane = nullptr;
}

bool TMultiViewMain::HasPane(const TMultiViewChild* pane) const {
  for (int i = 0; i < panes.GetCount(); ++i) {
    if (panes.GetAt(i) == pane) return true;
  }
  return false;
}

// The value is only compared with the list and not dereferenced, so a message from a pane closed
// in the meantime gives null instead of a stale pointer.
TMultiViewChild* TMultiViewMain::PaneOfParam(plat::LPARAM lParam) const {
  auto* pane = reinterpret_cast<TMultiViewChild*>(lParam);
  return pane && HasPane(pane) ? pane : nullptr;
}

// Takes the pane out of the page at once but leaves the object to the event loop, since one of its
// own handlers may still be running. Setting detached_ keeps its destructor from calling back into
// the page. The records stay untouched, so they can be freed or passed on separately.
void TMultiViewMain::DiscardPane(TMultiViewChild* pane) {
  RemovePane(pane);
  pane->detached_ = true;
  pane->splitNode = nullptr;
  pane->hide();
  pane->Destroy();
  pane->deleteLater();
}

void TMultiViewMain::FreePaneRecords(TMultiViewChild* pane) {
  delete pane->history;
  delete pane->data;
  pane->history = nullptr;
  pane->data = nullptr;
}

// Does not return null: an unknown kind, or one for which the factory gives nothing, becomes an
// empty pane. The pane's constructor creates any record passed as null.
TMultiViewChild* TMultiViewMain::CreateView(int kind, VIEW_ATTR_12* attr, MVCDATA_12* paneData,
                                            EArray<VIEW_ATTR_12>* paneHistory, SplitNode* node) {
  if (IsKnownViewKind(kind)) {
    if (TMultiViewChild* view = shell_.views.Create(kind, this, attr, paneData, paneHistory, node)) return view;
  }
  return new TMultiViewChild(this, paneData, paneHistory, node);
}

// ---- Layout

void TMultiViewMain::LayoutPage() {
  plat::RECT client;
  plat::GetClientRect(Handle(), client);
  tree_.LayoutPage(client.Width(), client.Height());
  // The tree places panes by their leaves, but a zoomed pane fills the page, so its position is
  // set again afterwards.
  if (zoomedPane) {
    MoveToClient(zoomedPane);
    if (!zoomedPane->initialised) plat::PostMessage(zoomedPane->Handle(), WM_PANE_INIT, 0, 0);
  }
}

void TMultiViewMain::FormResize() {
  LayoutPage();
  plat::InvalidateRect(Handle(), nullptr, false);
}

void TMultiViewMain::MoveToClient(TMultiViewChild* pane) {
  plat::RECT client;
  plat::GetClientRect(Handle(), client);
  // Leaves 2 pixels at the left and top and 3 at the right and bottom for the frame rings. A
  // client area of 800 by 600 gives a pane of 795 by 595 at (2, 2); a tiny page gives size 0 and
  // not a negative one.
  plat::SetWindowPos(pane->Handle(), plat::HWND_TOP, client.left + 2, client.top + 2, std::max(0, client.Width() - 5),
                     std::max(0, client.Height() - 5),
                     plat::SWP_SHOWWINDOW | plat::SWP_NOACTIVATE | plat::SWP_NOZORDER);
}

// The leaf must already have a pane. The margins match MoveToClient: a leaf at x = 100 with width
// 300 gives a pane from 102 to 397, so a two-pixel ring at 398 and 399 stays visible.
void TMultiViewMain::PlacePane(SplitNode& leaf) {
  TMultiViewChild* pane = PaneOf(&leaf);
  plat::SetWindowPos(pane->Handle(), plat::HWND_TOP, leaf.x + 2, leaf.y + 2, std::max(0, leaf.width - 5),
                     std::max(0, leaf.height - 5), plat::SWP_SHOWWINDOW | plat::SWP_NOACTIVATE | plat::SWP_NOZORDER);
  StartPane(leaf);
}

void TMultiViewMain::FillLeaf(SplitNode& leaf) { leaf.pane = new TMultiViewChild(this, nullptr, nullptr, &leaf); }

void TMultiViewMain::StartPane(SplitNode& leaf) {
  TMultiViewChild* pane = PaneOf(&leaf);
  // Posted so that InitView runs after the current layout is finished. Repeated posts do no harm,
  // as the pane ignores all but the first.
  if (pane && !pane->initialised) plat::PostMessage(pane->Handle(), WM_PANE_INIT, 0, 0);
}

// ---- Frames

void TMultiViewMain::DrawRings(plat::HDC dc, const SplitNode& leaf, int rings, plat::COLORREF colour) {
  plat::GdiHandle brush(plat::CreateSolidBrush(colour));
  for (int i = 0; i < rings; ++i) {
    // Each ring is one pixel wide and lies inside the previous one: a leaf of 100 by 80 at (0, 0)
    // gives (0, 0, 100, 80) and then (1, 1, 99, 79).
    plat::FrameRect(dc, plat::RECT{leaf.x + i, leaf.y + i, leaf.x + leaf.width - i, leaf.y + leaf.height - i},
                    brush.get());
  }
}

void TMultiViewMain::DrawClientRings(plat::HDC dc, int rings, plat::COLORREF colour) {
  plat::RECT client;
  plat::GetClientRect(Handle(), client);
  SplitNode whole;
  whole.width = client.Width();
  whole.height = client.Height();
  DrawRings(dc, whole, rings, colour);
}

// Draws the changed frames directly instead of invalidating the page. The old pane is told while
// activePane still names it, and the new one after activePane has changed. The focus moves last,
// when both panes and the page agree on which one is active.
void TMultiViewMain::SetActiveChild(TMultiViewChild* pane) {
  if (!pane || pane == activePane) return;
  const UtilSettings& settings = shell_.App().Settings();
  plat::HDC dc = plat::GetDC(Handle());
  if (TMultiViewChild* old = activePane) {
    old->active = 0;
    old->ViewDeactivated();
    if (!zoomedPane && old->splitNode) {
      // An active frame is two pixels wide and an inactive one only one, so both rings are wiped
      // with the background before the outer one is drawn again.
      DrawRings(dc, *old->splitNode, 2, Colour(settings, colour::kBackground));
      DrawRings(dc, *old->splitNode, 1, Colour(settings, colour::kPaneFrame));
    }
  }
  activePane = pane;
  pane->active = 1;
  pane->ViewActivated();
  if (zoomedPane) {
    DrawClientRings(dc, 2, Colour(settings, colour::kActivePaneFrame));
  } else if (pane->splitNode) {
    DrawRings(dc, *pane->splitNode, 2, Colour(settings, colour::kActivePaneFrame));
  }
  plat::ReleaseDC(Handle(), dc);
  plat::ShowWindow(pane->Handle(), plat::SW_SHOW);
  plat::SetFocus(pane->Handle());
}

void TMultiViewMain::FormPaint(plat::HDC dc) {
  plat::RECT client;
  plat::GetClientRect(Handle(), client);
  const UtilSettings& settings = shell_.App().Settings();
  // The whole client area is filled here because WM_ERASEBKGND is answered without erasing.
  plat::GdiHandle background(plat::CreateSolidBrush(Colour(settings, colour::kBackground)));
  plat::FillRect(dc, client, background.get());
  if (zoomedPane) {
    DrawClientRings(dc, 1, Colour(settings, colour::kActivePaneFrame));
    return;
  }
  std::vector<SplitNode*> leaves;
  CollectLeaves(tree_.Root()->first.get(), leaves);
  for (SplitNode* leaf : leaves) {
    TMultiViewChild* pane = PaneOf(leaf);
    if (!pane) continue;
    if (pane == activePane) {
      DrawRings(dc, *leaf, 2, Colour(settings, colour::kActivePaneFrame));
    } else {
      DrawRings(dc, *leaf, 1, Colour(settings, colour::kPaneFrame));
    }
  }
}

// ---- Splitting, zooming and closing

TMultiViewChild* TMultiViewMain::InsertPane(SplitNode* node, VIEW_ATTR_12* attr, float ratio, int direction) {
  std::unique_ptr<SplitNode> leaf = SplitTree::NewLeaf(node);
  const int kind = attr ? static_cast<int>(attr->kind) : kViewEmpty;
  // The view gets the node's address before the tree takes the leaf over; moving the unique_ptr
  // does not move the node, so the address stays valid.
  TMultiViewChild* view = CreateView(kind, attr, nullptr, nullptr, leaf.get());
  leaf->pane = view;
  // Read before AttachLeaf, which may rearrange the node. A node that already holds a pane is
  // being split, and its old frame must be repainted.
  const bool split = node->pane != nullptr;
  tree_.AttachLeaf(node, std::move(leaf), ratio, direction);
  if (split) plat::InvalidateRect(Handle(), nullptr, false);
  return view;
}

void TMultiViewMain::HandleSplit(TMultiViewChild* pane, bool leftRight) {
  if (zoomedPane || !pane || !pane->splitNode) return;
  SplitNode* leaf = pane->splitNode;
  // Only the side to be halved is tested: a leaf 190 wide and 120 high cannot be split left and
  // right, but can be split top and bottom.
  if (leftRight ? leaf->width < 200 : leaf->height < 100) {
    PageFrame* frame = shell_.pageFrame;
    plat::MessageBox(frame ? frame->FrameHandle() : Handle(), "已有窗口太小，无法切分。  ", "提示",
                     plat::MB_ICONERROR | plat::MB_TOPMOST);
    return;
  }
  VIEW_ATTR_12 empty(shell_.App().Settings());
  empty.kind = kViewEmpty;
  TMultiViewChild* added = InsertPane(leaf, &empty, 0.5f, leftRight ? kSplitLeftRight : kSplitTopBottom);
  // The pane that was split becomes or stays the active one, not the new empty one. Only the node
  // that now holds both needs a new layout.
  pane->Activate();
  tree_.LayoutNode(added->splitNode->parent, true, true);
}

// Flag 1 zooms and any other value restores; asking for the state a pane already has does nothing.
// Zooming while another pane is zoomed first resets that pane's flag and button, and the hiding
// loop then removes it from view.
void TMultiViewMain::ZoomPane(TMultiViewChild* pane, int flag) {
  if (!pane) return;
  if (flag == 1) {
    if (pane->zoomed) return;
    if (TMultiViewChild* old = zoomedPane) {
      old->zoomed = 0;
      if (old->cmdBox) old->cmdBox->SwapCode(kCmdRestore, kCmdZoom);
    }
    zoomedPane = pane;
    if (pane->cmdBox) pane->cmdBox->SwapCode(kCmdZoom, kCmdRestore);
    pane->zoomed = 1;
    for (int i = 0; i < panes.GetCount(); ++i) {
      if (panes.GetAt(i) != pane) plat::ShowWindow(panes.GetAt(i)->Handle(), plat::SW_HIDE);
    }
    MoveToClient(pane);
    if (!pane->initialised) plat::PostMessage(pane->Handle(), WM_PANE_INIT, 0, 0);
    if (pane != activePane) pane->Activate();
  } else {
    if (pane != zoomedPane) return;
    if (pane->cmdBox) pane->cmdBox->SwapCode(kCmdRestore, kCmdZoom);
    pane->zoomed = 0;
    // Must be cleared before LayoutPage, which would otherwise stretch the pane over the page
    // again.
    zoomedPane = nullptr;
    for (int i = 0; i < panes.GetCount(); ++i) plat::ShowWindow(panes.GetAt(i)->Handle(), plat::SW_SHOW);
    LayoutPage();
  }
  plat::InvalidateRect(Handle(), nullptr, false);
}

void TMultiViewMain::ClosePane(TMultiViewChild* pane) {
  if (!pane || pane == zoomedPane || !pane->splitNode) return;
  SplitNode* leaf = pane->splitNode;
  // The last pane stays: its leaf hangs directly under the root, which has no second child.
  if (leaf->parent == tree_.Root() && !tree_.Root()->second) return;
  if (pane == activePane && panes.GetCount() > 1) {
    // Another pane takes over first, while the closing one still has its node and window, so
    // SetActiveChild can deactivate it normally. The choice is the first other pane in the list,
    // not the nearest on screen.
    TMultiViewChild* next = panes.GetAt(0) == pane ? panes.GetAt(1) : panes.GetAt(0);
    next->Activate();
  }
  SplitNode* parent = tree_.RemoveLeaf(leaf);
  if (!parent) return;
  plat::SendMessage(pane->Handle(), plat::WM_CLOSE, 0, 0);
  DiscardPane(pane);
  FreePaneRecords(pane);
  tree_.LayoutNode(parent, true, true);
  plat::InvalidateRect(Handle(), nullptr, false);
}

// ---- Splitter drags

void TMultiViewMain::BeginDrag(int x, int y) {
  int edge = kEdgeNone;
  SplitNode* node = tree_.FindSplitEdge(x, y, &edge);
  if (!node) return;
  plat::RECT client;
  plat::GetClientRect(Handle(), client);
  // The overlay's coordinates are those of its parent. If that is the owner and the page starts at
  // (0, 30) in it, the cover starts at (0, 30) too.
  QPoint origin = overlay_->parentWidget() == this ? QPoint(0, 0) : mapTo(overlay_->parentWidget(), QPoint(0, 0));
  // The overlay shows a picture of the page, so the split line can move over the panes while they
  // stay where they are.
  overlay_->Cover(plat::RECT{origin.x(), origin.y(), origin.x() + client.Width(), origin.y() + client.Height()},
                  plat::GrabWindow(Handle()));
  drag = SplitTree::Drag{node, edge, x, y};
  dragging = true;
  const bool vertical = edge == kEdgeLeft || edge == kEdgeRight;
  const DragStep line = SplitTree::LineOf(*node, edge, vertical ? x : y);
  overlay_->DrawLines(line, line.newPos);
  // With the mouse captured, the button-up that ends the drag arrives even when the pointer has
  // left the page.
  plat::SetCapture(Handle());
}

// The panes get their new places only here; during the drag just the line moved.
void TMultiViewMain::EndDrag() {
  plat::ShowWindow(overlay_->Handle(), plat::SW_HIDE);
  LayoutPage();
  dragging = false;
  drag = {};
  plat::ReleaseCapture();
  plat::InvalidateRect(Handle(), nullptr, false);
}

// ---- Window procedure

plat::LRESULT TMultiViewMain::WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) {
  // The coordinates are signed, since a captured mouse can be left of or above the page.
  const int x = plat::GET_X_LPARAM(lParam);
  const int y = plat::GET_Y_LPARAM(lParam);
  switch (msg) {
    case plat::WM_ERASEBKGND:
      return 1;
    case plat::WM_SYSCOMMAND:
      // The low four bits of the command are used by the system and must be masked off before
      // comparing.
      if ((wParam & 0xFFF0) == plat::SC_RESTORE || (wParam & 0xFFF0) == plat::SC_MINIMIZE) return 0;
      break;
    case plat::WM_KEYDOWN:
      if (activePane) plat::PostMessage(activePane->Handle(), msg, wParam, lParam);
      break;
    case plat::WM_MOUSEMOVE:
      if (zoomedPane) {
        plat::SetCursor(plat::LoadCursor(plat::IDC_ARROW));
      } else if (wParam == plat::MK_LBUTTON && dragging) {
        const DragStep step = tree_.DragSplitter(drag, x, y);
        if (step.moved) {
          overlay_->DrawLines(step, step.oldPos);
          overlay_->DrawLines(step, step.newPos);
        }
      } else {
        int edge = kEdgeNone;
        tree_.FindSplitEdge(x, y, &edge);
        const bool across = edge == kEdgeLeft || edge == kEdgeRight;
        plat::SetCursor(plat::LoadCursor(edge == kEdgeNone ? plat::IDC_ARROW : across ? plat::IDC_SIZEWE : plat::IDC_SIZENS));
      }
      break;
    case plat::WM_LBUTTONDOWN:
      if (!zoomedPane) BeginDrag(x, y);
      break;
    case plat::WM_LBUTTONUP:
      if (dragging) EndDrag();
      break;
    case plat::WM_PAINT:
      return PaintWith(hwnd, [this](plat::HDC dc) { FormPaint(dc); });
    case plat::WM_SIZE:
      FormResize();
      break;
    case WM_PANE_CLOSE:
      // Close, zoom and split accept the null that PaneOfParam gives for an unknown pane; the
      // other requests test for it here.
      ClosePane(PaneOfParam(lParam));
      return 0;
    case WM_PANE_ZOOM:
    case WM_PANE_ZOOM + 1:
      ZoomPane(PaneOfParam(lParam), msg == WM_PANE_ZOOM ? 1 : 0);
      // Zooming changes which panes are visible, so the frame is notified through its queue after
      // the change.
      if (PageFrame* frame = shell_.pageFrame) plat::PostMessage(frame->FrameHandle(), WM_SUBSCRIBE, 0, 0);
      return 0;
    case WM_PANE_SPLIT_H:
    case WM_PANE_SPLIT_H + 1:
      HandleSplit(PaneOfParam(lParam), msg != WM_PANE_SPLIT_H);
      return 0;
    case WM_PANE_BACK:
      if (TMultiViewChild* pane = PaneOfParam(lParam)) GoBack(pane);
      return 0;
    case WM_PANE_PREV:
    case WM_PANE_PREV + 1:
      if (TMultiViewChild* pane = PaneOfParam(lParam)) StepChart(pane, msg != WM_PANE_PREV);
      return 0;
    default:
      // These are the six content messages of the pane menu. The message number is passed on, as
      // it tells which content was chosen.
      if (msg >= WM_PANE_SHOW && msg <= WM_PANE_SHOW + 5) {
        if (TMultiViewChild* pane = PaneOfParam(lParam)) ShowPaneContent(msg, wParam, pane);
        return 0;
      }
      break;
  }
  return plat::MsgWindow::WndProc(hwnd, msg, wParam, lParam);
}

}  // namespace zenterm
