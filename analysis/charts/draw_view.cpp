/*
 * Runs a pane's drawing window and joins it to its quote panel, context menu, step buttons,
 * cross-hair, text drops and printing. Window messages enter through WndProc, which deals with
 * some itself and hands the others on to TChildView. The panel and the menu are separate objects
 * that reach the view only through two small link classes, so those links must exist first. The
 * constructor builds these parts, while InitView adds the drop target and step box, so code that
 * can run earlier tests for them. Data series are held by number, negative meaning not attached,
 * and ReleaseResources gives everything back once.
 */
#include "analysis/charts/draw_view.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "analysis/charts/chart_print.h"
#include "analysis/controls/owner_draw_panel.h"
#include "analysis/controls/draw_grid.h"
#include "analysis/core/blocks.h"
#include "analysis/core/data_agent.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/normal_client.h"
#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"
#include "analysis/shell/alarm_engine.h"
#include "analysis/shell/alarm_modify_dialog.h"
#include "analysis/shell/alarm_windows.h"
#include "analysis/shell/block_steps.h"
#include "analysis/shell/cell_text.h"
#include "analysis/shell/cmd_box.h"
#include "analysis/shell/hotkey_captions.h"
#include "analysis/shell/page_frame.h"
#include "analysis/shell/row_list.h"
#include "analysis/shell/shell_context.h"
#include "analysis/shell/tooltip.h"
#include "platform/gdi_handles.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "platform/printer.h"
#include "platform/text.h"
#include "platform/vkeys.h"

namespace zenterm {

namespace {

// Colour numbers count from 1 while the settings array counts from 0, so n must be at least 1.
plat::COLORREF Colour(const ShellContext& shell, int n) { return shell.App().Settings().colors[n - 1]; }

constexpr int kStepButton = 17;

}  // namespace

// The menu's way back to the view.
class TDrawView::MenuLink final : public DrawViewMenuHost {
 public:
  // Holds the view by reference, so it must not be used after the view is gone. As a nested class
  // it may call the view's private members.
  explicit MenuLink(TDrawView& view) : view_(view) {}
  QWidget* MenuParent() override { return &view_; }
  plat::HWND ViewHandle() const override { return view_.Handle(); }
  STKPTR MenuStock() const override { return view_.attributes.stock.Get(); }
  InstrumentPicker* MenuPicker() const override { return view_.ActivePicker(); }
  ShellContext& MenuShell() const override { return view_.Shell(); }
  // The form number travels inside the message number, as an offset from WM_PANE_SHOW.
  void ShowPaneForm(int form) override { view_.PostToPage(WM_PANE_SHOW + form); }
  void RunViewKey(int key) override { view_.HandleViewKey(key); }
  void ShowInstrument(const STKPTR& stock) override { view_.ViewCommand(kCmdShowStock, stock, stock.market, 0); }
  void AddToBlock(int block) override { view_.AddToBlock(block); }
  bool IsLinked() const override { return view_.linked != 0; }
  void ToggleLinked() override { view_.ToggleLinked(); }
  bool InfoWindowChecked() const override { return view_.quotePart_->InfoChecked(); }
  void ToggleInfoWindow() override { view_.ToggleInfoWindow(); }
  void ExtractBigOrders() override { view_.quotePart_->ExtractBigOrders(); }
  void ToggleBrokerQueue() override { view_.quotePart_->ToggleBrokerQueue(); }
  void PrintChart() override { view_.PrintView(); }

 private:
  TDrawView& view_;
};

// The quote panel's way back to the view.
class TDrawView::PanelLink final : public QuotePanelHost {
 public:
  explicit PanelLink(TDrawView& view) : view_(view) {}
  QWidget* PanelParent() override { return &view_; }
  plat::HWND PanelViewHandle() const override { return view_.Handle(); }
  const VIEW_ATTR_12& PanelAttributes() const override { return view_.attributes; }
  int PanelMinuteSeries() const override { return view_.minuteSeries_; }
  // The tick series, else the latest ticks.
  int PanelTradeSeries() const override { return view_.tickSeries_ >= 0 ? view_.tickSeries_ : view_.RecentSeries; }
  void AttachPanelTicks() override { view_.AttachTickSeries(); }
  bool PanelPaneActive() const override { return view_.active; }
  void ActivatePane() override { view_.Activate(); }
  void PopupPanelMenu(int x, int y) override { view_.PopupContextMenu(x, y); }
  ShellContext& PanelShell() const override { return view_.Shell(); }
  // The constructor makes menu_ after the quote panel, so the panel must not call this while it is
  // still being constructed.
  void ShowBrokerQueueCheck(bool shown) override { view_.menu_->ShowBrokerQueue(shown); }

 private:
  TDrawView& view_;
};

TDrawView::TDrawView(PaneOwner page, VIEW_ATTR_12* attr, MVCDATA_12* paneData, EArray<VIEW_ATTR_12>* paneHistory,
                     SplitNode* node)
    : TChildView(page, attr, paneData, paneHistory, node) {
  // Without attributes from an opener the view keeps its defaults and has no row list.
  if (attr) {
    attributes = *attr;
    // The opener's list comes with the attributes and the reference the page added for this
    // view; the copies are cleared once it is taken.
    rowList_ = Shell().rowLists.Of(attr->rowList);
    if (rowList_) rowListPos_ = attr->rowListPos;
    attr->rowList = 0;
    attr->rowListPos = 0;
    attributes.rowList = 0;
    attributes.rowListPos = 0;
  }
  // The detail items and the property come from the pane's own data and override what was just
  // copied from the opener.
  std::memcpy(attributes.detailItems, data->detailItems, sizeof attributes.detailItems);
  attributes.property = data->property;
  watchPage_ = new TPanel(this);
  watchPage_->SetBevelOuter(bvNone);
  watchPage_->SetColor(plat::RGB(255, 255, 255));
  watchPage_->setVisible(false);
  // Each link is made before the part that receives a reference to it.
  panelLink_ = std::make_unique<PanelLink>(*this);
  quotePart_ = std::make_unique<QuotePanelPart>(*panelLink_, data->infoVisible != 0);
  menuLink_ = std::make_unique<MenuLink>(*this);
  menu_ = std::make_unique<DrawViewMenu>(*menuLink_);
  // The menu's check mark is taken from the panel, whose starting state came from
  // data->infoVisible, so the two agree from the start.
  menu_->ShowInfoWindow(quotePart_->InfoChecked());
  plat::GetClientRect(Handle(), crossHairArea_);
  // Comes last because it uses quotePart_. The step box does not exist yet, and ApplyColors allows
  // for that.
  ApplyColors();
}

// Covers a view destroyed without FormClose; after a normal close the released_ flag makes this do
// nothing.
TDrawView::~TDrawView() { ReleaseResources(); }

int TDrawView::ViewCommand(int code, STKPTR stock, int, std::intptr_t) {
  // Commands about another instrument are ignored, but still answered with 1.
  if (!(stock == attributes.stock.Get())) return 1;
  if (code == kCmdQuoteChanged) {
    const TMarketData* market = Shell().App().Markets().GetMarket(stock.market);
    if (market && market->info.marketType == kMarketStockHk) {
      // The extended quote is requested only for Hong Kong stock markets, and only when the
      // information client is of the normal kind; with another kind the step is skipped.
      if (TNormalClnt* client = AsNormalClient(Shell().App().InfoClient())) client->RequestExtQuote(stock.market, stock.index);
    }
    if (quotePart_->Visible()) quotePart_->PaintSheet();
  } else if (code == kCmdStatic) {
    RefreshInfoPanel();
  }
  return 1;
}

void TDrawView::InitView() {
  // The drop target and the step box are each made only when missing, so a second call just places
  // and refreshes the box and initialises the panel again.
  if (!dropTarget_) {
    dropTarget_ = std::make_unique<CDrawViewDropTarget>(Handle(), Shell().drops);
    // A window that cannot take drops simply goes without.
    if (!plat::RegisterDragDrop(Handle(), dropTarget_.get())) dropTarget_.reset();
  }
  if (!stepBox_) {
    const std::uint32_t codes[2] = {kCmdStepLeft, kCmdStepRight};
    stepBox_ = std::make_unique<TMVCmdBox>(this, codes, 2);
    stepBox_->background = Colour(Shell(), colour::kBackground);
  }
  PlaceStepBox();
  stepBox_->Refresh();
  quotePart_->Init();
}

void TDrawView::ApplyColors() {
  // With no class brush, filling the background is left to FormPaint.
  SetClassBackground(nullptr);
  quotePart_->ApplyColors();
  if (stepBox_) {
    stepBox_->background = Colour(Shell(), colour::kBackground);
    stepBox_->Refresh();
  }
  TChildView::ApplyColors();
}

void TDrawView::UpdateHotkeyCaptions() {
  menu_->UpdateHotkeyCaptions();
  TChildView::UpdateHotkeyCaptions();
}

// Cases that break still reach TChildView at the end; those that return 0 are finished here and
// the base class never sees them.
plat::LRESULT TDrawView::WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) {
  switch (msg) {
    case plat::WM_SIZE:
      // The old picture no longer fits the new size, so MouseMoveOverForm draws no cross-hair
      // until chartReady_ is set again.
      chartReady_ = false;
      plat::InvalidateRect(hwnd, nullptr, false);
      break;
    case plat::WM_PAINT:
      // Widens the update to the whole window. The cross spans the whole area, so a partial
      // repaint could leave pieces of its lines behind.
      if (crossHairDrawn_) plat::InvalidateRect(hwnd, nullptr, true);
      break;
    case plat::WM_NCPAINT:
    case plat::WM_NCMOUSEMOVE:
      // The pointer is over the frame or the frame is being redrawn, so the cross is taken off the
      // chart.
      HideCrossHair();
      break;
    case plat::WM_MOUSEMOVE:
      MouseMoveOverForm(plat::GET_X_LPARAM(lParam), plat::GET_Y_LPARAM(lParam));
      break;
    case plat::WM_CONTEXTMENU: {
      plat::POINT p{plat::GET_X_LPARAM(lParam), plat::GET_Y_LPARAM(lParam)};
      if (lParam == -1) {
        // From the keyboard: at the last mouse point.
        p = plat::POINT{mouseX, mouseY};
        plat::ClientToScreen(hwnd, p);
      }
      PopupContextMenu(p.x, p.y);
      return 0;
    }
    case WM_AGENT_DATA:
      // The list's own tick series (big orders, the expanded list); the charts take theirs.
      if (tickSeries_ >= 0 && static_cast<int>(lParam) == tickSeries_) quotePart_->FillDetailList(false);
      break;
    case WM_DETAIL_SCROLL:
      quotePart_->DetailScroll();
      return 0;
    case WM_DROP_CODES: {
      Activate();
      // The text is taken whatever happens to it, so nothing waits behind a refused drop.
      const std::optional<std::string> text = Shell().drops.Take(static_cast<std::uint32_t>(wParam));
      if (text) TakeDroppedText(*text);
      return 0;
    }
    default:
      break;
  }
  return TChildView::WndProc(hwnd, msg, wParam, lParam);
}

// Expects a market name, a comma and a code. The split is at the first comma, and a later one
// belongs to the code. The length is checked before any parsing, and each failed lookup returns
// false with the view unchanged.
bool TDrawView::TakeDroppedText(std::string_view gbk) {
  if (gbk.size() > kMaxDropText) return false;
  const std::size_t comma = gbk.find(',');
  if (comma == std::string_view::npos) return false;
  const TMarketData* market = Shell().App().Markets().FindMarketByName(gbk.substr(0, comma));
  if (!market) return false;
  const NameTableEntry* entry = MarketRegistry::FindCodeEntry(gbk.substr(comma + 1), market);
  if (!entry || !market->nameTable) return false;
  // The index is the entry's distance from the start of the market's name table, so the entry must
  // lie in that table; the fourth entry gives 3.
  const auto index = static_cast<std::uint16_t>(entry - market->nameTable);
  const STKPTR stock(market->marketIndex, entry->group, index);
  ViewCommand(kCmdShowStock, stock, stock.market, 0);
  return true;
}

void TDrawView::PopupContextMenu(int x, int y) { menu_->Popup(x, y); }

void TDrawView::AddToBlock(int block) {
  const STKPTR stock = attributes.stock.Get();
  if (TBlockGroup* blocks = Shell().blockTable) {
    if (BlockGroupEntry* entry = blocks->FindGroup(block)) {
      // Market and index alone decide whether the stock is already in the block; the group is not
      // compared.
      bool held = false;
      for (int i = 0; i < entry->itemCount && !held; ++i) {
        held = entry->items[i].market == stock.market && entry->items[i].index == stock.index;
      }
      // The blocks are saved only when an item was really added, not for a duplicate or a full
      // block.
      if (!held && entry->itemCount < kMaxBlockItems && entry->AddItem(stock.market, stock.group, stock.index)) {
        blocks->SaveUserBlocks();
      }
    }
  }
  // Sent in every case where there is a page frame, even if the block did not change.
  if (PageFrame* frame = Shell().pageFrame) frame->BroadcastViewCommand(kCmdBlockChanged, stock, block, 0);
}

// The view's own picker wins over the page frame's. The result is null when there is neither, so
// callers must test it.
InstrumentPicker* TDrawView::ActivePicker() const {
  if (picker_) return picker_;
  PageFrame* frame = Shell().pageFrame;
  return frame ? frame->Picker() : nullptr;
}

void TDrawView::ToggleLinked() {
  linked = linked ? 0 : 1;
  // The pane data gets the new state as well, so it agrees with the view.
  data->linked = linked;
  menu_->ShowLinked(linked != 0);
  // The frame is told only when the link is switched off, and by a posted message, so this handler
  // finishes before the frame reacts.
  if (!linked)
    if (PageFrame* frame = Shell().pageFrame) plat::PostMessage(frame->FrameHandle(), WM_PANE_UNLINKED, 0, 0);
}

void TDrawView::RepaintDetailGrid() { quotePart_->DetailList()->Invalidate(); }

void TDrawView::RefreshInfoPanel() {
  staticLoaded = true;
  quotePart_->Refresh(false);
}

void TDrawView::PlaceStepBox() {
  // FormResize can come before InitView has made the box.
  if (!stepBox_) return;
  plat::RECT client{};
  plat::GetClientRect(Handle(), client);
  const int n = stepBox_->count;
  const int m = cmdBox ? cmdBox->count : 0;
  const bool left = (attributes.property & 4) != 0;
  // The box goes just left of a visible panel unless property bit 4 is set; otherwise it goes to
  // the right end, leaving room for the command box's own buttons. With 2 step and 3 command
  // buttons in a client 800 wide, x is 800 - 17 * 5 - 3 = 712; beside a panel starting at 600 it
  // is 600 - 34 - 1 = 565.
  const int x = quotePart_->Visible() && !left ? quotePart_->Panel()->Left() - kStepButton * n - 1 : client.right - kStepButton * (m + n) - 3;
  stepBox_->MoveTo(x, client.top + 1);
}

void TDrawView::ToggleInfoWindow() {
  const bool show = !quotePart_->InfoChecked();
  menu_->ShowInfoWindow(show);
  data->infoVisible = show ? 1 : 0;
  // The panel must change before PlaceStepBox, which reads its visibility and left edge.
  quotePart_->ShowInfo(show);
  PlaceStepBox();
  PanelToggled();
  plat::InvalidateRect(Handle(), nullptr, true);
}

void TDrawView::FormResize() {
  plat::RECT client{};
  plat::GetClientRect(Handle(), client);
  // A view using a supplied area keeps its cross-hair limits; the others follow the client area.
  if (!useSuppliedArea_) crossHairArea_ = client;
  // The panel is fitted first because the step box is placed against its left edge.
  quotePart_->FitTo(client.right - client.left);
  PlaceStepBox();
}

void TDrawView::FormPaint(plat::HDC dc) {
  // Must come before the fill. Hiding draws the cross a second time, which on a freshly filled
  // background would leave a new one instead of removing the old.
  HideCrossHair();
  plat::RECT client{};
  plat::GetClientRect(Handle(), client);
  plat::GdiHandle background(plat::CreateSolidBrush(Colour(Shell(), colour::kBackground)));
  plat::FillRect(dc, client, background.get());
}

// Draws in XOR mode, where the same lines drawn twice restore the pixels below. Moving the cross
// therefore means drawing the last one again and then the new one; noErase skips the first step
// when no old cross is showing. A position outside the area draws nothing but is still remembered
// as the last one.
void TDrawView::DrawCrossHair(int x, int y, bool noErase) {
  plat::HDC dc = plat::GetDC(Handle());
  if (!dc) return;
  plat::GdiHandle pen(plat::CreatePen(plat::PS_SOLID, 1, Colour(Shell(), colour::kCrossHair)));
  plat::HPEN oldPen = plat::SelectObject(dc, pen.get());
  const int oldRop = plat::SetROP2(dc, plat::R2_XORPEN);
  auto inside = [](const plat::RECT& r, int px, int py) {
    return px >= r.left && px <= r.right && py >= r.top && py <= r.bottom;
  };
  auto cross = [&](const plat::RECT& r, int px, int py) {
    plat::MoveToEx(dc, r.left, py, nullptr);
    plat::LineTo(dc, r.right, py);
    plat::MoveToEx(dc, px, r.top, nullptr);
    plat::LineTo(dc, px, r.bottom);
  };
  plat::RECT area = crossHairArea_;
  if (!noErase && inside(area, lastCrossX_, lastCrossY_)) cross(area, lastCrossX_, lastCrossY_);
  if (useSuppliedArea_ && suppliedArea_) area = *suppliedArea_;
  if (inside(area, x, y)) cross(area, x, y);
  lastCrossX_ = x;
  lastCrossY_ = y;
  // The old pen is put back before the context is released and before the new pen is destroyed on
  // return.
  plat::SetROP2(dc, oldRop);
  plat::SelectObject(dc, oldPen);
  plat::ReleaseDC(Handle(), dc);
}

void TDrawView::MouseMoveOverForm(int x, int y) {
  // Recorded even when the cross-hair is off, because a context menu opened from the keyboard
  // appears at this point.
  mouseX = x;
  mouseY = y;
  // A repeated position is skipped, since erasing and redrawing the same cross would only flicker.
  if (!crossHairMode_ || !chartReady_ || (x == lastCrossX_ && y == lastCrossY_)) return;
  if (crossHairDrawn_) {
    DrawCrossHair(x, y, false);
  } else {
    DrawCrossHair(x, y, true);
    crossHairDrawn_ = true;
  }
}

void TDrawView::HideCrossHair() {
  if (!crossHairDrawn_) return;
  // Passing noErase draws a single cross, and over the one on screen that removes it. This relies
  // on the mouse point being where the cross was last drawn.
  DrawCrossHair(mouseX, mouseY, true);
  crossHairDrawn_ = false;
}

void TDrawView::PrintView() {
  plat::Printer& printer = plat::GlobalPrinter();
  if (!plat::PrintDialog(Handle(), printer)) return;
  // The window is repainted for printing first, and UpdateWindow makes that happen at once, so the
  // printing picture is in place when PrintWindowPicture runs. Cancelling the dialog returns
  // before anything changes.
  redrawFlags = kRedrawPrinting | kRedrawRebuild;
  plat::InvalidateRect(Handle(), nullptr, true);
  plat::UpdateWindow(Handle());
  // The printing flag is dropped before the picture is taken, so the final repaint below, reached
  // after success and failure alike, brings back the normal screen.
  redrawFlags = kRedrawRebuild;
  const std::vector<plat::COLORREF> whites = {Colour(Shell(), colour::kBackground), plat::GetSysColor(plat::COLOR_BTNFACE),
                                              Colour(Shell(), colour::kRowBackground), Colour(Shell(), colour::kHeaderBackground),
                                              Colour(Shell(), colour::kEvenRow), Colour(Shell(), colour::kSelectedRow)};
  const PrintOutcome outcome = PrintWindowPicture(printer, Handle(), whites);
  if (outcome != PrintOutcome::Printed) {
    const char* text = outcome == PrintOutcome::NotPrepared ? "准备打印时出现错误。  " : "系统资源不足，打印失败。  ";
    plat::MessageBox(Handle(), text, "错误", plat::MB_OK | plat::MB_ICONERROR | plat::MB_TOPMOST);
  }
  plat::InvalidateRect(Handle(), nullptr, true);
  plat::UpdateWindow(Handle());
}

void TDrawView::AttachTickSeries() {
  // Attaches at most once. The subscription is made under this window's handle, and
  // ReleaseResources must detach with the same handle.
  if (tickSeries_ >= 0) return;
  tickSeries_ = Shell().App().Agents().Attach(attributes.stock.Get(), kSeriesTicks, 0, static_cast<std::uint32_t>(Handle()),
                               kSubscriberWindow);
}

void TDrawView::ReleaseResources() {
  // FormClose and the destructor both come here, and the flag lets only the first call do the
  // work.
  if (released_) return;
  released_ = true;
  if (dropTarget_) {
    // Registration is withdrawn before the object is destroyed, so no drag can reach a deleted
    // target.
    plat::RevokeDragDrop(Handle());
    dropTarget_.reset();
  }
  ReleaseRowList(rowList_);
  rowList_ = nullptr;
  rowListPos_ = 0;
  attributes.rowList = 0;
  attributes.rowListPos = 0;
  const auto self = static_cast<std::uint32_t>(Handle());
  // The four series share one treatment: detach if attached, then set to -1 so that no later code
  // takes an old number for a live series.
  for (int* series : {&minuteSeries_, &RecentSeries, &tickSeries_, &trendSeries_}) {
    if (*series >= 0) Shell().App().Agents().Detach(*series, self, kSubscriberWindow);
    *series = -1;
  }
  quotePart_->Release();
  stepBox_.reset();
}

void TDrawView::FormClose(CloseAction& action) {
  // The drop target goes before the base class closes the form; ReleaseResources then finds it
  // gone and skips that step.
  if (dropTarget_) {
    plat::RevokeDragDrop(Handle());
    dropTarget_.reset();
  }
  TChildView::FormClose(action);
  ReleaseResources();
  // Set after the base class has run, so it overrides any action chosen there.
  action = CloseAction::caFree;
}

}  // namespace zenterm
