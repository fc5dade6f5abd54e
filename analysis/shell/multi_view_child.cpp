/*
 * Implements one pane of a page: its window, its command strip, its context menu and the hint
 * shown while it has no content. The constructor enters the pane in the page's list, and the first
 * WM_PANE_INIT runs InitView once. Menu choices change nothing here; they are posted to the page
 * with the pane's pointer, and the page does the split, zoom, close or change of content. The data
 * record and history outlive the view object, so the destructor leaves them alone.
 */
#include "analysis/shell/multi_view_child.h"

#include <QAction>
#include <QMenu>

#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"
#include "analysis/shell/cmd_box.h"
#include "analysis/shell/multi_view_main.h"
#include "analysis/shell/page_frame.h"
#include "analysis/shell/shell_context.h"
#include "analysis/shell/window_helpers.h"
#include "platform/gdi_handles.h"

namespace zenterm {

namespace {

constexpr char kEmptyPaneHint[] = "点击鼠标右键，在弹出的菜单中指定窗口内容。";

plat::COLORREF PaneBackground(const UtilSettings& settings) { return settings.colors[ColorIndex(colour::kBackground)]; }

}  // namespace

// The owner is dereferenced at once, so it must not be null.
PaneOwner::PaneOwner(TMultiViewMain* owner) : page(owner), shell(&owner->Shell()) {}

// The settings come from the page parameter and not from Shell(), because attributes is declared
// before shell_ and is therefore initialised first. The window exists before cmdBox does, so
// message handling has to accept a null cmdBox.
TMultiViewChild::TMultiViewChild(PaneOwner page, MVCDATA_12* paneData, EArray<VIEW_ATTR_12>* paneHistory,
                                 SplitNode* node)
    : plat::MsgWindow(page.page, "MultiViewChild"), ownerPage(page.page), attributes(page.shell->App().Settings()), shell_(*page.shell) {
  setGeometry(0, 0, 0, 0);
  splitNode = node;
  // Owned by the pane position; the page frees them when the pane closes.
  history = paneHistory ? paneHistory : new EArray<VIEW_ATTR_12>(20);
  // Each pane takes a block of 16 ids: if the counter stands at 32, this pane gets 32 and the next
  // one 48.
  paneId = Shell().nextPaneId;
  Shell().nextPaneId += 16;
  if (paneData) {
    data = paneData;
  } else {
    data = new MVCDATA_12;
    FillPaneDataDefaults(Shell(), *data);
  }
  linked = data->linked;
  attributes.kind = kViewEmpty;
  if (ownerPage) ownerPage->AddPane(this);
  CreateHandle();
  setVisible(true);
  BuildPopupMenu();
  const std::uint32_t zoom = kCmdZoom;
  cmdBox = std::make_unique<TMVCmdBox>(this, &zoom, 1);
  cmdBox->background = PaneBackground(Shell().App().Settings());
  cmdBox->Refresh();
}

TMFrame* TMultiViewChild::Frame() const { return Shell().frame; }

TMultiViewChild::~TMultiViewChild() {
  // DiscardPane has already removed a detached pane from the page, and the page may be gone by the
  // time a deferred delete runs. A pane destroyed in any other way takes itself off the list here.
  if (!detached_ && ownerPage) ownerPage->RemovePane(this);
  cmdBox.reset();
}

int TMultiViewChild::ViewCommand(int, STKPTR, int, std::intptr_t) { return 0; }
void TMultiViewChild::PrintView() {}
void TMultiViewChild::InitView() {}

void TMultiViewChild::ApplyColors() {
  if (cmdBox) {
    cmdBox->background = PaneBackground(Shell().App().Settings());
    cmdBox->Refresh();
  }
  plat::InvalidateRect(Handle(), nullptr, true);
}

void TMultiViewChild::AddRealtimeCodes(EArray<STKMS>*) {}
void TMultiViewChild::ViewActivated() {}
void TMultiViewChild::ViewDeactivated() {}
void TMultiViewChild::UpdateHotkeyCaptions() {}

// A pane that is already active only passes its contract on again and takes the focus, both
// depending on its kind. Otherwise SetActiveChild does the switch, including the active flag and
// the focus, before the frame's tools follow the new pane. The input's modal state is cleared in
// both cases.
void TMultiViewChild::Activate() {
  PageFrame* frame = Shell().pageFrame;
  const int kind = ViewKind();
  if (active) {
    if (frame && IsChartKind()) frame->SetTradeContract(attributes.stock.Get());
    if (IsChartKind() || kind == kViewRanking) plat::SetFocus(Handle());
  } else {
    if (ownerPage) ownerPage->SetActiveChild(this);
    if (frame) {
      frame->ShowToolsForPane(*this);
      if (IsChartKind() || kind == kViewReport) frame->SetTradeContract(attributes.stock.Get());
    }
  }
  Shell().input.modal = 0;
}

plat::LRESULT TMultiViewChild::WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) {
  switch (msg) {
    case plat::WM_MOUSEMOVE:
      RequestLeaveNotice(hwnd, mouseInside);
      break;
    case plat::WM_MOUSELEAVE:
      mouseInside = 0;
      break;
    case plat::WM_LBUTTONDOWN:
      Activate();
      break;
    case plat::WM_MOVE:
    case plat::WM_SIZE:
      if (cmdBox) {
        plat::RECT client;
        plat::GetClientRect(hwnd, client);
        // Keeps the strip at the top right, 16 pixels for each button. With a client width of 400
        // and one button it starts at x = 383.
        cmdBox->MoveTo(client.right - 1 - 16 * cmdBox->count, client.top + 1);
      }
      if (msg == plat::WM_SIZE) FormResize();
      break;
    case WM_PANE_INIT:
      // Layout posts this message to a pane until it is initialised, so several can be queued.
      // Setting the flag before InitView makes the later ones do nothing.
      if (!initialised) {
        initialised = 1;
        if (ownerPage) {
          plat::RECT empty{};
          // The page's and the other panes' pending paints are carried out before InitView starts.
          plat::RedrawWindow(ownerPage->Handle(), &empty, nullptr, plat::RDW_FRAME | plat::RDW_UPDATENOW);
          for (int i = ownerPage->panes.GetCount() - 1; i >= 0; --i) {
            TMultiViewChild* other = ownerPage->panes.GetAt(i);
            if (other != this) plat::UpdateWindow(other->Handle());
          }
        }
        InitView();
        if (PageFrame* frame = Shell().pageFrame) plat::PostMessage(frame->FrameHandle(), WM_SUBSCRIBE, 0, 0);
      }
      return 0;
    case plat::WM_PAINT:
      return PaintWith(hwnd, [this](plat::HDC dc) { FormPaint(dc); });
    case plat::WM_CLOSE: {
      CloseAction action = CloseAction::caHide;
      FormClose(action);
      // The page destroys the pane itself once it has left the tree.
      return 0;
    }
    case plat::WM_CONTEXTMENU:
      if (MVCPM1) {
        MVCPM1Popup();
        MVCPM1->exec(QPoint(plat::GET_X_LPARAM(lParam), plat::GET_Y_LPARAM(lParam)));
        return 0;
      }
      break;
    default:
      break;
  }
  return plat::MsgWindow::WndProc(hwnd, msg, wParam, lParam);
}

void TMultiViewChild::FormPaint(plat::HDC dc) {
  if (ViewKind() != kViewEmpty) return;
  plat::RECT client;
  plat::GetClientRect(Handle(), client);
  plat::GdiHandle background(plat::CreateSolidBrush(PaneBackground(Shell().App().Settings())));
  plat::FillRect(dc, client, background.get());
  const plat::COLORREF inverted = plat::ColorToRGB(PaneBackground(Shell().App().Settings())) ^ 0xFFFFFF;
  plat::SetTextColor(dc, inverted);
  plat::SetBkMode(dc, plat::TRANSPARENT);
  // The text ends at x = 150 in a wide pane and 30 pixels before the edge in a narrow one: a width
  // of 160 gives 130. Both rules give 150 at a width of 180.
  plat::RECT text{15, 15, client.right <= 180 ? client.right - 30 : 150, 40};
  // The first call only measures and adjusts the rectangle to the wrapped text; the second draws,
  // and the frame below uses the same measured size.
  plat::DrawText(dc, kEmptyPaneHint, text, plat::DT_WORDBREAK | plat::DT_CALCRECT);
  plat::DrawText(dc, kEmptyPaneHint, text, plat::DT_WORDBREAK);
  plat::GdiHandle frame(plat::CreateSolidBrush(inverted));
  plat::FrameRect(dc, plat::RECT{text.left - 5, text.top - 5, text.right + 5, text.bottom + 5}, frame.get());
}

void TMultiViewChild::FormResize() { plat::InvalidateRect(Handle(), nullptr, true); }

// From here on cmdBox is null although the pane still exists, which is why its users test it.
void TMultiViewChild::FormClose(CloseAction& action) {
  cmdBox.reset();
  action = CloseAction::caFree;
}

// Posting lets the menu or click handler return before the page acts, which matters because the
// page may destroy this pane. The page checks the pointer against its list before using it.
void TMultiViewChild::PostToPage(plat::UINT msg) {
  if (ownerPage) plat::PostMessage(ownerPage->Handle(), msg, 0, reinterpret_cast<plat::LPARAM>(this));
}

void TMultiViewChild::BuildPopupMenu() {
  MVCPM1 = std::make_unique<QMenu>();
  QMenu* shift = MVCPM1->addMenu(QStringLiteral("变换画面(&P)"));
  auto item = [this](QMenu* menu, const char* caption, void (TMultiViewChild::*handler)()) {
    QAction* action = menu->addAction(QString::fromUtf8(caption));
    // The connection ends with its action, which the menu owns and the pane owns in turn, so the
    // captured pointer is not used after the pane has gone.
    QObject::connect(action, &QAction::triggered, [this, handler] { (this->*handler)(); });
    return action;
  };
  item(shift, "报价画面(&P)", &TMultiViewChild::NMVCReportClick);
  item(shift, "闪电图(&T)", &TMultiViewChild::NMVCTickClick);
  item(shift, "分时图(&M)", &TMultiViewChild::NMVCMinClick);
  item(shift, "K线图(&K)", &TMultiViewChild::NMVCDayClick);
  item(shift, "背景资料(&B)", &TMultiViewChild::NMVCBGClick);
  item(shift, "新闻画面(&N)", &TMultiViewChild::NMVCNEWSClick);
  NMVCZoom = item(MVCPM1.get(), "放大          F7", &TMultiViewChild::NMVCZoomClick);
  NMVCZoom->setVisible(false);
  QMenu* split = MVCPM1->addMenu(QStringLiteral("切分窗口(&D)"));
  item(split, "横切(&H)", &TMultiViewChild::NHMVCSplitClick);
  item(split, "竖切(&V)", &TMultiViewChild::NVMVCSplitClick);
  item(MVCPM1.get(), "关闭窗口      Ctrl+F4", &TMultiViewChild::NMVCCloseClick);
}

void TMultiViewChild::RemovePopupMenu() {
  // The menu owns this action, so the pointer is cleared first; MVCPM1Popup and ZoomCaption test
  // it.
  NMVCZoom = nullptr;
  MVCPM1.reset();
}

void TMultiViewChild::MVCPM1Popup() {
  if (NMVCZoom) NMVCZoom->setText(zoomed ? QStringLiteral("还原") : QStringLiteral("放大"));
}

QString TMultiViewChild::ZoomCaption() const { return NMVCZoom ? NMVCZoom->text() : QString(); }

// The offsets 0 to 5 select the content, and the page's WndProc accepts exactly this range. A new
// content needs both ends changed.
void TMultiViewChild::NMVCReportClick() { PostToPage(WM_PANE_SHOW); }
void TMultiViewChild::NMVCTickClick() { PostToPage(WM_PANE_SHOW + 1); }
void TMultiViewChild::NMVCMinClick() { PostToPage(WM_PANE_SHOW + 2); }
void TMultiViewChild::NMVCDayClick() { PostToPage(WM_PANE_SHOW + 3); }
void TMultiViewChild::NMVCBGClick() { PostToPage(WM_PANE_SHOW + 4); }
void TMultiViewChild::NMVCNEWSClick() { PostToPage(WM_PANE_SHOW + 5); }
// The message follows the state at the moment of the click: the base value zooms and the next
// value restores.
void TMultiViewChild::NMVCZoomClick() { PostToPage(zoomed ? WM_PANE_ZOOM + 1 : WM_PANE_ZOOM); }
void TMultiViewChild::NHMVCSplitClick() { PostToPage(WM_PANE_SPLIT_H); }
void TMultiViewChild::NVMVCSplitClick() { PostToPage(WM_PANE_SPLIT_H + 1); }
void TMultiViewChild::NMVCCloseClick() { PostToPage(WM_PANE_CLOSE); }

}  // namespace zenterm
