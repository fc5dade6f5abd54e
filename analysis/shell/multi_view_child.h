// A page pane: a borderless child window of the page that shows one content view. A bare
// TMultiViewChild is the empty pane (view kind 0) that invites the user to choose a content;
// TChildView derives from it and is the base of every content view.
//
// The data record and the history belong to the pane position, not to the view object: the page
// hands them to the next view when the content changes and frees them when the pane closes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <QString>
#include <memory>

#include "analysis/core/earray.h"
#include "analysis/core/market_records.h"
#include "analysis/shell/split_tree.h"
#include "analysis/shell/view_attr.h"
#include "platform/msgwindow.h"

class QMenu;
class QAction;

namespace zenterm {

class ShellContext;
class TMFrame;
class TMultiViewMain;
class TMVCmdBox;

// Codes of ViewCommand that the shell sends.
enum : int {
  kCmdQuoteChanged = 0,
  kCmdShowStock = 1,
  kCmdTimer = 8,
  kCmdBlockChanged = 10,
  kCmdInfoMine = 14,
  kCmdFontStep = 15,
  kCmdAdvice = 16,
  kCmdStatic = 17,
  kCmdExRights = 18,
  kCmdHistoryTrend = 19,
  kCmdOpenInfoMines = 20,
};

// How a form closes.
enum class CloseAction { caNone, caHide, caFree, caMinimize };

// Where a pane is made: in its page (never null), or outside any page (a test's view) in the
// shell it works in.
struct PaneOwner {
  PaneOwner(TMultiViewMain* page);   // NOLINT: implicit on purpose
  PaneOwner(ShellContext& shell) : shell(&shell) {}   // NOLINT
  PaneOwner(std::nullptr_t) = delete;
  TMultiViewMain* page = nullptr;
  ShellContext* shell = nullptr;
};

class TMultiViewChild : public plat::MsgWindow, public SplitPane {
 public:
  // data and history: the pane position's records, or null for fresh ones.
  TMultiViewChild(PaneOwner page, MVCDATA_12* data, EArray<VIEW_ATTR_12>* history, SplitNode* node);
  ~TMultiViewChild() override;

  // The pane operations every content view builds on, in this order.
  // ViewCommand: p2 is 0 or, for code 1, the VIEW_ATTR_12 of the new content.
  virtual int ViewCommand(int code, STKPTR stock, int p1, std::intptr_t p2);
  virtual void PrintView();
  virtual void InitView();
  // Caption strip background COLOR01, strip redrawn, pane invalidated.
  virtual void ApplyColors();
  virtual void AddRealtimeCodes(EArray<STKMS>* list);
  virtual void ViewActivated();
  virtual void ViewDeactivated();
  virtual void UpdateHotkeyCaptions();

  // Makes the pane the page's active pane and adjusts the main frame's tools to it.
  void Activate();
  int ViewKind() const { return attributes.kind; }
  // What the pane shares with the frame: its page's, or the one it was made in.
  ShellContext& Shell() const { return shell_; }
  // The frame the pane's page belongs to; null while there is none.
  TMFrame* Frame() const;
  bool IsChartKind() const { return ViewKind() == kViewTrend || ViewKind() == kViewKLine; }

  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;

  // The empty pane's menu items (MVCPM1): each posts its page message.
  void MVCPM1Popup();
  void NMVCReportClick();
  void NMVCTickClick();
  void NMVCMinClick();
  void NMVCDayClick();
  void NMVCBGClick();
  void NMVCNEWSClick();
  void NMVCZoomClick();
  void NHMVCSplitClick();
  void NVMVCSplitClick();
  void NMVCCloseClick();
  // Caption of the zoom item as the last popup set it.
  QString ZoomCaption() const;

  std::uint8_t mouseInside = 0;
  std::uint32_t paneId;
  std::uint8_t active = 0;
  std::uint8_t zoomed = 0;
  TMultiViewMain* ownerPage;
  std::unique_ptr<TMVCmdBox> cmdBox;
  VIEW_ATTR_12 attributes;
  std::uint8_t linked = 0;
  EArray<VIEW_ATTR_12>* history;
  MVCDATA_12* data;
  std::uint8_t initialised = 0;

 protected:
  virtual void FormPaint(plat::HDC dc);
  virtual void FormResize();
  virtual void FormClose(CloseAction& action);
  // Content views bring their own menus.
  void RemovePopupMenu();
  void PostToPage(plat::UINT msg);

 private:
  friend class TMultiViewMain;
  void BuildPopupMenu();

  std::unique_ptr<QMenu> MVCPM1;
  QAction* NMVCZoom = nullptr;
  bool detached_ = false;   // left the page's pane list
  ShellContext& shell_;
};

}  // namespace zenterm
