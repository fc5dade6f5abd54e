/*
 * Runs a chart pane that shows one instrument as a minute trend, a tick chart or one of two list
 * pages, chosen by the bits of attributes.viewFlags. Data agents announce new data with
 * WM_AGENT_DATA; RedrawChart then fetches the items, lays them out and paints them into a back
 * bitmap, which CopyToWindow and FormPaint copy to the window. FormResize owns that bitmap and
 * does nothing until InitView has run. Keys and mouse go to TrendInput, which acts on the pane
 * through InputLink. Series attached by SubscribeSeries are held under the window handle until
 * DetachAll gives them back.
 */
#include "analysis/charts/trend_form.h"

#include <QAction>
#include <QMenu>
#include <algorithm>

#include "analysis/charts/kline_series.h"
#include "analysis/charts/tick_chart.h"
#include "analysis/charts/trend_keys.h"
#include "analysis/charts/trend_paint.h"
#include "analysis/controls/draw_grid.h"
#include "analysis/controls/panel.h"
#include "analysis/core/data_agent.h"
#include "analysis/core/date_util.h"
#include "analysis/core/info_requests.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/quote_account.h"
#include "analysis/core/user_settings.h"
#include "analysis/formula/paint/paint_support.h"
#include "analysis/core/zen_messages.h"
#include "analysis/shell/cmd_box.h"
#include "analysis/shell/multi_view_main.h"
#include "analysis/shell/page_frame.h"
#include "analysis/shell/shell_context.h"
#include "analysis/shell/row_list.h"
#include "analysis/shell/shell_fonts.h"
#include "analysis/shell/view_factory.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/keystate.h"
#include "platform/text.h"
#include "platform/vkeys.h"

namespace zenterm {

namespace {

// Either bit puts a list page in place of the chart. Both pages need the full tick series, as the
// tick chart does.
constexpr std::uint32_t kListFlags = kTrendDetailPage | kTrendDistributionPage;

// WM_KEYDOWN does not carry the modifier keys, so their state is read while the message is being
// handled.
unsigned KeyShift() {
  unsigned shift = 0;
  if (plat::IsKeyDown(plat::VK_SHIFT)) shift |= kShiftKey;
  if (plat::IsKeyDown(plat::VK_CONTROL)) shift |= kCtrlKey;
  if (plat::IsKeyDown(plat::VK_MENU)) shift |= kAltKey;
  return shift;
}

// A shown instrument's row list: the view's own one goes unless the list moved it there, and a
// list the opener hands over (it added a reference for it) takes its place.
void TakeRowList(const RowLists& lists, RowList*& rowList, int& rowListPos, bool listMoved,
                 const VIEW_ATTR_12* handed) {
  // When the list itself moved the view, StepBrowseList has already set the new position, so both
  // list and position have to survive.
  if (!listMoved) {
    if (rowList) ReleaseRowList(rowList);
    rowList = nullptr;
    rowListPos = 0;
  }
  if (!handed) return;
  // A handle that no longer resolves to a list changes nothing further here.
  if (RowList* list = lists.Of(handed->rowList)) {
    // If the handed list is the one already held, this gives back the older reference and the
    // opener's takes its place, so the view still holds exactly one.
    if (rowList) ReleaseRowList(rowList);
    rowList = list;
    rowListPos = handed->rowListPos;
  }
}

}  // namespace

// Gives an empty string for an instrument without a name entry. The name is a fixed-size field, so
// its size is passed along.
std::string InstrumentNameOf(const MarketRegistry& markets, const STKPTR& stock) {
  const NameTableEntry* e = markets.GetNameEntry(stock.Packed());
  return e ? plat::FieldToUtf8(e->name, sizeof e->name) : std::string();
}

// The view as its keys' host.
class TRendForm::InputLink final : public TrendInputHost {
 public:
  // A plain reference is enough, because the view owns the link and so outlives it.
  explicit InputLink(TRendForm& view) : view_(view) {}
  void CrossHairAtPoint(int x, int y, const ChartPoint* point, bool history) override {
    view_.TrendCrossHairAt(x, y, point, history);
  }
  void CrossHairAtTick(int x, int y, const TickRecord* tick, bool fromKey) override {
    view_.TickCrossHairAt(x, y, tick, fromKey);
  }
  void Redraw(bool reload) override { view_.RedrawChart(reload); }
  ShellContext& InputShell() const override { return view_.Shell(); }
  void PageTicks(int by) override { view_.PageTicks(by); }
  void CycleInfoPanel() override { view_.MenuItems().klineForm->trigger(); }
  bool InfoListScrolling() const override { return view_.InfoListScrolling(); }
  bool InfoPanelShown() const override { return view_.QuotePart().Visible(); }
  bool StepBrowseList(bool forward, STKPTR& next) override {
    // Without a list, or with an empty one, next stays untouched and the caller learns that there
    // is nowhere to step.
    if (!view_.rowList_ || view_.rowList_->count == 0) return false;
    view_.rowListPos_ = BrowseStep(view_.rowListPos_, static_cast<int>(view_.rowList_->count), forward);
    next = view_.rowList_->items[view_.rowListPos_];
    return true;
  }
  void ShowInstrument(const STKPTR& stock, bool fromList) override {
    // ViewCommand runs to its end within this call and reads the flag to keep the row list and to
    // hold back the subscription message. It is reset right after, so that a later instrument from
    // another source is not taken for a list step.
    view_.listMoved = fromList;
    view_.ViewCommand(kCmdShowStock, stock, static_cast<int>(view_.attributes.currentBlock), 0);
    view_.listMoved = false;
    plat::SetFocus(view_.Handle());
  }
  void LeaveListPages() override {
    view_.listPages_->DetailPage->setVisible(false);
    view_.listPages_->DistributionPage->setVisible(false);
    // RedrawChart chooses what to show from viewFlags, so the list bits must already be clear
    // here; otherwise it would bring the list page back.
    view_.RedrawChart(true);
    if (view_.cmdBox) view_.cmdBox->setVisible(true);
  }
  void HideWatchPage() override {
    if (view_.WatchPanel()) view_.WatchPanel()->setVisible(false);
  }
  void GoBack() override {
    if (view_.ownerPage) {
      // Posted rather than sent, so the key handler that asked for it finishes before the page
      // acts on this pane.
      plat::PostMessage(view_.ownerPage->Handle(), WM_PANE_BACK, 0, reinterpret_cast<plat::LPARAM>(&view_));
    }
  }
  plat::HWND Window() const override { return view_.Handle(); }
  TrendAttr Attr() const override { return view_.Attr(); }
  void ActivateView() override { view_.Activate(); }

 private:
  TRendForm& view_;
};

// input_ is built from *inputLink_, and members are initialised in the order of their declaration,
// so inputLink_ must stay declared ahead of input_ in the class.
TRendForm::TRendForm(PaneOwner page, VIEW_ATTR_12* attr, MVCDATA_12* paneData,
                     EArray<VIEW_ATTR_12>* paneHistory, SplitNode* node)
    : TDrawView(page, attr, paneData, paneHistory, node),
      Trend(Shell().App().Markets()),
      inputLink_(std::make_unique<InputLink>(*this)),
      input_(std::make_unique<TrendInput>(*inputLink_, TrendInputState{attributes, Trend, TickChart, crossHair_, days_,
                                                                     CrossVisible, SkipMouseMove, KeyCrossX, KeyCrossY,
                                                                     lastCrossX_, lastCrossY_, CrossDrawn, LastDragY,
                                                                     MouseTracking})) {
  // A record of another kind is replaced by the caller's attributes or by fresh defaults. The kind
  // is set afterwards because the caller's record may carry a different one.
  if (attributes.kind != kViewTrend) {
    if (attr) {
      attributes = *attr;
    } else {
      InitViewAttr(Shell(), kViewTrend, &attributes);
    }
    attributes.kind = kViewTrend;
  }
  // The pane count of the position's record; pages of other chart kinds may leave 3 or 4.
  const std::uint32_t count = data ? (data->trendIndicatorCount ? data->trendIndicatorCount : 2) : 2;
  // Without a data record, or with a stored count of 0, the pane starts with two parts. The
  // default branch takes 1 and anything above 4.
  switch (count) {
    case 2:
      paneCount_ = 2;
      PaneRatios[0] = 0.7;
      PaneRatios[1] = 0.3;
      break;
    case 3:
      paneCount_ = 3;
      PaneRatios[0] = 0.6;
      PaneRatios[1] = 0.16;
      break;
    case 4:
      paneCount_ = 4;
      PaneRatios[0] = 0.52;
      PaneRatios[1] = 0.16;
      break;
    default:
      paneCount_ = 1;
      PaneRatios[0] = 1.0;
      PaneRatios[1] = 0;
      break;
  }
  // Trend and tick chart receive a single price share, so counts of 3 and 4 give them the same 0.7
  // as 2; just the one-part view hands the full height to prices.
  const float share = paneCount_ == 1 ? 1.0f : 0.7f;
  Trend.SetPriceRatio(share);
  TickChart.PriceRatio = share;
  const DrawViewMenuItems& items = MenuItems();
  items.panes[0]->setChecked(paneCount_ == 1);
  items.panes[1]->setChecked(paneCount_ == 2);
  items.panes[2]->setVisible(false);
  items.panes[3]->setVisible(false);
  items.analysis->setVisible(false);
  items.print->setVisible(true);

  if (WatchPanel()) {
    WatchPanel()->Font().SetColor(ThemeColor(Shell().App().Settings(), colour::kCaptionText));
    WatchPanel()->SetBounds(WatchPanel()->Left(), WatchPanel()->Top(), 56, WatchPanel()->Height());
  }
  BuildHistoryMenu();
  const TrendAttr a = Attr();
  // Must come before the flags are read below: RedrawChart paints nothing when a tick view is
  // asked for on an instrument without tick detail, so a saved tick or list page falls back to the
  // trend.
  if (a.NoTickDetail()) attributes.viewFlags = 0;
  // A pane saved as a tick chart comes up as a trend and switches once it is initialised.
  if (attributes.viewFlags & kTrendTickChart) {
    attributes.viewFlags = (attributes.viewFlags & ~kTrendTickChart) | kTrendTickAfterInit;
  }
  // A set bit switches the average off, hence the inversion. EditProperties keeps this copy in
  // step later.
  TickChart.ShowAverage = (attributes.property & 0x400) ? 0 : 1;
  // Has to exist before the detail page is opened and before ApplyColors reaches it further down.
  listPages_ = std::make_unique<TrendListPages>(static_cast<TrendListHost&>(*this), this);
  // Clicks on the watch page (and the detail header) make the pane active.
  if (WatchPanel()) WatchPanel()->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { Activate(); };
  if (attributes.viewFlags & kTrendDetailPage) {
    listPages_->DetailPage->setVisible(true);
    listPages_->DetailGrid->SetFocus();
  }
  ApplyColors();
  UpdateHotkeyCaptions();
}

TRendForm::~TRendForm() { DetachAll(); }

// Takes a new snapshot on every call. Code that needs several matching facts keeps one copy, as
// RedrawChart does.
TrendAttr TRendForm::Attr() const { return TrendAttrOf(Markets(), attributes.stock.Get(), attributes.property); }

plat::FileCache& TRendForm::TrendFiles() const { return Shell().App().TrendFiles(); }

IInfoRequests* TRendForm::ConnectedClient() const { return Shell().App().InfoClient(); }

// Can be called repeatedly: a detached series becomes -1 and is skipped next time, so the
// destructor has nothing left to do after FormClose.
void TRendForm::DetachAll() {
  // Agents know the subscriber by this handle, so it must be the same value that was used for
  // Attach.
  const std::uint32_t self = static_cast<std::uint32_t>(Handle());
  for (int* series : {&minuteSeries_, &RecentSeries, &tickSeries_}) {
    if (*series >= 0) Shell().App().Agents().Detach(*series, self, kSubscriberWindow);
    *series = -1;
  }
}

// ---- Initialisation and series

void TRendForm::InitView() {
  // Set first because FormResize returns early without it, and the RedrawChart call below needs
  // the back bitmap that FormResize creates.
  viewReady_ = true;
  TDrawView::InitView();
  SubscribeSeries(0);
  FormResize();
  RedrawChart(true);
  QuotePart().PaintSheet();
  // Until this point RedrawChart masks the bit out and paints the trend. It is cleared before the
  // message is posted, so the switch is requested once.
  if (attributes.viewFlags & kTrendTickAfterInit) {
    attributes.viewFlags &= ~kTrendTickAfterInit;
    if (ownerPage) {
      plat::PostMessage(ownerPage->Handle(), WM_PANE_SHOW + 1, 0, reinterpret_cast<plat::LPARAM>(this));
    }
  }
}

// Mode 0 drops the old subscriptions and attaches the current instrument, so attributes.stock and
// viewFlags must be final before the call. Any other mode keeps the subscriptions and asks their
// agents to refresh.
void TRendForm::SubscribeSeries(int mode) {
  const STKPTR stock = attributes.stock.Get();
  const std::uint32_t self = static_cast<std::uint32_t>(Handle());
  if (mode == 0) {
    if (minuteSeries_ >= 0) Shell().App().Agents().Detach(minuteSeries_, self, kSubscriberWindow);
    minuteSeries_ = Shell().App().Agents().Attach(stock, kSeriesMinutes, 0, self, kSubscriberWindow);
    if (RecentSeries >= 0) Shell().App().Agents().Detach(RecentSeries, self, kSubscriberWindow);
    RecentSeries = Shell().App().Agents().Attach(stock, kSeriesRecentTicks, 0, self, kSubscriberWindow);
    if (tickSeries_ >= 0) Shell().App().Agents().Detach(tickSeries_, self, kSubscriberWindow);
    tickSeries_ = -1;
    // The full tick series is attached just for the views that use it. Otherwise tickSeries_ stays
    // -1, and WM_AGENT_DATA lets the recent ticks drive the short detail instead.
    if (attributes.viewFlags & (kListFlags | kTrendTickChart)) {
      tickSeries_ = Shell().App().Agents().Attach(stock, kSeriesTicks, 0, self, kSubscriberWindow);
    }
    // Forgets the scroll position, which counted ticks of the previous series.
    TickChart.FirstIndex = -1;
    RefreshShortDetail(true);
    const TrendAttr a = Attr();
    listPages_->DetailGrid->SetColCount(a.IsFutures() ? 7 : 4);
    // Shrinks the grid and moves its selection back, so rows of the previous instrument do not
    // linger.
    listPages_->DetailGrid->SetRowCount(2);
    listPages_->DetailGrid->SetRow(1);
  } else {
    for (int series : {minuteSeries_, RecentSeries, tickSeries_}) {
      if (series >= 0) Shell().App().Agents().Refresh(series);
    }
  }
  QuotePart().RequestBrokerQueue();
}

void TRendForm::RefreshShortDetail(bool reload) {
  QuotePart().Refresh(reload);
  RepaintDetailGrid();
}

// ---- Messages

plat::LRESULT TRendForm::WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) {
  // Decoded for every message but meaningful just for the mouse ones. The macros keep the sign, so
  // positions left of or above the window come out negative while the mouse is captured.
  const int x = plat::GET_X_LPARAM(lParam), y = plat::GET_Y_LPARAM(lParam);
  // Keys and double clicks end here. Button and move messages leave the switch with break, so the
  // base class sees them as well.
  switch (msg) {
    case plat::WM_KEYDOWN:
      FormKeyDown(static_cast<std::uint16_t>(wParam), KeyShift());
      return 0;
    case plat::WM_KEYUP:
      input_->KeyUp(static_cast<std::uint16_t>(wParam));
      return 0;
    case plat::WM_LBUTTONDOWN:
    case plat::WM_RBUTTONDOWN:
    case plat::WM_MBUTTONDOWN:
      // Button numbers are 0 for left, 1 for right and 2 for middle.
      input_->MouseDown(msg == plat::WM_LBUTTONDOWN ? 0 : msg == plat::WM_RBUTTONDOWN ? 1 : 2, x, y);
      break;
    case plat::WM_LBUTTONUP:
    case plat::WM_RBUTTONUP:
    case plat::WM_MBUTTONUP:
      input_->MouseUp(y);
      break;
    case plat::WM_LBUTTONDBLCLK:
      input_->DblClick();
      return 0;
    case plat::WM_MOUSEMOVE:
      mouseX = x;
      mouseY = y;
      input_->MouseMove(x, y);
      break;
    case plat::WM_MOUSELEAVE:
      if (MouseTracking) {
        // Cleared so that leaving is handled once, until mouse tracking starts again.
        MouseTracking = 0;
        crossHair_.Erase(CrossVisible != 0);
        if (CrossVisible) FillWatchPage(0, nullptr, nullptr, false);
      }
      break;
    case plat::WM_NCMOUSEMOVE:
      // The application hook: the mouse is over another window.
      crossHair_.Erase(CrossVisible != 0);
      break;
    case plat::WM_SETCURSOR:
      // The message also arrives for child windows; those go on to the base class and keep their
      // own cursor.
      if (static_cast<plat::HWND>(wParam) != Handle()) break;
      plat::SetCursor(plat::LoadCursor(CursorKind == 1 ? plat::IDC_SIZENS : CursorKind == 2 ? plat::IDC_SIZEWE
                                                                                          : plat::IDC_ARROW));
      return 1;
    default:
      break;
  }
  if (msg == WM_AGENT_DATA) {
    const int series = static_cast<int>(lParam);
    // wParam is a load percentage, and the values between 0 and 100 report progress alone: 40
    // updates the progress display and returns. Both 0 and 100 mean that data can be read, with
    // 100 marking a completed load.
    if (wParam != 0 && wParam != 100) {
      SetLoadProgress(static_cast<std::uint32_t>(wParam));
      return 0;
    }
    LoadProgress = 100;
    // Recent ticks count just while no full tick series is attached; otherwise the short detail
    // would be refreshed for both.
    if (series == tickSeries_ || (tickSeries_ < 0 && series == RecentSeries)) RefreshShortDetail(wParam == 100);
    // A completed load may have replaced the whole series, so the old first index no longer
    // applies. An update with 0 keeps the user's scroll position.
    if (wParam == 100) TickChart.FirstIndex = -1;
    RedrawChart(true);
    if (series == minuteSeries_ && QuotePart().Visible()) QuotePart().PaintSheet();
    return 0;
  }
  return TDrawView::WndProc(hwnd, msg, wParam, lParam);
}

void TRendForm::FormClose(CloseAction& action) {
  TDrawView::FormClose(action);
  // Set after the base class call, so it overrides whatever the base chose.
  action = CloseAction::caFree;
  DetachAll();
  // A bitmap cannot be deleted while it is selected into a device context. The original one is
  // therefore selected back first, then the context goes, then the bitmap; FormResize follows the
  // same order.
  if (backDC_ && oldBitmap_) plat::SelectObject(backDC_.get(), oldBitmap_);
  oldBitmap_ = nullptr;
  backDC_.reset();
  OffscreenBitmap.reset();
}

// ---- Load progress

void TRendForm::SetLoadProgress(std::uint32_t percent) {
  if (percent == LoadProgress) return;
  LoadProgress = percent;
  // At 100 the progress picture is not painted, because the redraw that follows the data replaces
  // it.
  if (percent != 100 && backDC_) {
    PaintLoadProgress(Shell().App().Settings(), backDC_.get(), ChartRect, LoadProgress);
    CopyToWindow();
  }
  if (listPages_->DetailShown()) listPages_->ShowDetailTitle(percent);
  if (listPages_->DistributionShown()) listPages_->ShowDistributionTitle(percent);
}

// ---- Geometry and painting

void TRendForm::FormResize() {
  TDrawView::FormResize();
  // Nothing is laid out before the page first shows the pane.
  if (!viewReady_) return;
  if ((attributes.viewFlags & kListFlags) && cmdBox) cmdBox->setVisible(false);
  plat::RECT client;
  plat::GetClientRect(Handle(), client);
  const plat::RECT chart =
      ChartRectOf(client.Width(), client.Height(), QuotePart().Visible(), (attributes.property & 4) != 0, QuotePart().Width());
  // The bitmap is rebuilt when the size or the left edge changes, or when there is none yet. Other
  // resizes reuse it and just lay out again.
  if (chart.Width() != ChartRect.Width() || chart.Height() != ChartRect.Height() || !backDC_ ||
      chart.left != ChartRect.left) {
    ChartRect = chart;
    if (backDC_ && oldBitmap_) plat::SelectObject(backDC_.get(), oldBitmap_);
    oldBitmap_ = nullptr;
    backDC_.reset();
    OffscreenBitmap.reset();
    if (chart.right > 0 && client.Height() > 0) {
      plat::HDC windowDC = plat::GetDC(Handle());
      backDC_.reset(plat::CreateCompatibleDC(windowDC));
      // The bitmap reaches from the window's left edge to the chart's right edge, so window
      // coordinates work in it unchanged. A chart from x 200 to 800 gets a bitmap 800 wide, and
      // the copies use 200 as the left edge on both sides.
      OffscreenBitmap.reset(plat::CreateCompatibleBitmap(windowDC, chart.right, client.Height()));
      plat::ReleaseDC(Handle(), windowDC);
      // If either object fails, both are dropped. A non-null backDC_ therefore means that a bitmap
      // is selected, and the painting methods test nothing else.
      if (backDC_ && OffscreenBitmap) {
        oldBitmap_ = plat::SelectObject(backDC_.get(), static_cast<plat::HGDIOBJ>(OffscreenBitmap.get()));
      } else {
        backDC_.reset();
        OffscreenBitmap.reset();
      }
    }
    if (WatchPanel()) WatchPanel()->SetBounds(ChartRect.left + 1, WatchPanel()->Top(), WatchPanel()->Width(), WatchPanel()->Height());
  }
  if (listPages_) listPages_->Place(ChartRect);
  // A chart that follows the newest tick must choose its first tick again, since a different width
  // holds a different number of them.
  if (TickChart.FollowNewest) TickChart.FirstIndex = -1;
  RedrawChart(false);
}

void TRendForm::FormPaint(plat::HDC dc) {
  TDrawView::FormPaint(dc);
  if (!backDC_) return;
  plat::BitBlt(dc, ChartRect.left, ChartRect.top, ChartRect.Width(), ChartRect.Height(), backDC_.get(),
               ChartRect.left, ChartRect.top, plat::SRCCOPY);
}

void TRendForm::CopyToWindow() {
  if (!backDC_) return;
  plat::HDC dc = plat::GetDC(Handle());
  plat::BitBlt(dc, ChartRect.left, ChartRect.top, ChartRect.Width(), ChartRect.Height(), backDC_.get(),
               ChartRect.left, ChartRect.top, plat::SRCCOPY);
  plat::ReleaseDC(Handle(), dc);
}

// Sizes the chart margins from wide sample texts in the configured fonts. Without a back bitmap
// all three widths are 0.
void TRendForm::MeasureLabels(int& valueWidth, int& percentWidth, int& timeWidth) {
  valueWidth = percentWidth = timeWidth = 0;
  if (!backDC_) return;
  const FontSetting& f6 = Shell().App().Settings().fonts[5];
  const FontSetting& f7 = Shell().App().Settings().fonts[6];
  plat::SIZE size{};
  {
    plat::GdiHandle font = CreateSwissFont(f6.height, f6.bold == 1, plat::FieldToUtf8(f6.face, sizeof f6.face));
    plat::HFONT old = plat::SelectObject(backDC_.get(), font.get());
    plat::GetTextExtentPoint32(backDC_.get(), "88888.88", size);
    valueWidth = size.cx;
    plat::GetTextExtentPoint32(backDC_.get(), "-100.00%", size);
    percentWidth = size.cx;
    // The font must leave the context before its handle is destroyed at the end of this block.
    plat::SelectObject(backDC_.get(), old);
  }
  plat::GdiHandle font = CreateSwissFont(f7.height, f7.bold == 1, plat::FieldToUtf8(f7.face, sizeof f7.face));
  plat::HFONT old = plat::SelectObject(backDC_.get(), font.get());
  plat::GetTextExtentPoint32(backDC_.get(), "88:88", size);
  timeWidth = size.cx;
  plat::SelectObject(backDC_.get(), old);
  // The percent margin is settled last because it also depends on the value width and the chart
  // width.
  percentWidth = PercentMargin(valueWidth, percentWidth, ChartRect.Width());
}

void TRendForm::LayoutTrend() {
  int valueWidth = 0, percentWidth = 0, timeWidth = 0;
  MeasureLabels(valueWidth, percentWidth, timeWidth);
  Trend.SetArea(ChartRect);
  Trend.Layout(Attr(), Shell().App().Settings().timeZones, valueWidth, percentWidth, 18, timeWidth, 16);
}

// Draws whichever view is active and afterwards restores the cross-hair. With reload the tick
// chart takes its ticks from the agent again; without it the ticks already held are laid out anew,
// which is enough for scrolling, resizing and colours.
void TRendForm::RedrawChart(bool reload) {
  const TrendAttr a = Attr();
  const std::uint32_t flags = attributes.viewFlags & ~kTrendTickAfterInit;
  // The list pages come before the bitmap test because they do not paint into the back bitmap.
  if ((flags & kTrendDetailPage) && !a.NoTickDetail()) {
    listPages_->ShowDetail(ChartRect);
    return;
  }
  if ((flags & kTrendDistributionPage) && !a.NoTickDetail()) {
    listPages_->ShowDistribution(ChartRect);
    return;
  }
  // While CrossDrawn is set the picture stays as it is: copying the bitmap would paint over the
  // lines although the flag still says they are there.
  if (!backDC_ || CrossDrawn) return;
  ChartPaintInput in{Shell().App().Settings()};
  in.chart = ChartRect;
  // Points at the local snapshot, which therefore has to live until the paint call returns.
  in.attr = &a;
  in.nameUtf8 = InstrumentNameOf(Markets(), a.stock);
  in.code = a.code;
  in.panelVisible = QuotePart().Visible();
  in.panelOnLeft = (attributes.property & 4) != 0;
  plat::RECT client;
  plat::GetClientRect(Handle(), client);
  in.clientWidth = client.right;
  in.loadProgress = LoadProgress;
  // The list pages have been dealt with above, so a bit still set here leads to the tick chart.
  if (flags != 0) {
    if (a.NoTickDetail()) return;
    if (listPages_) listPages_->Hide();
    int valueWidth = 0, percentWidth = 0, timeWidth = 0;
    MeasureLabels(valueWidth, percentWidth, timeWidth);
    if (reload) {
      const void* items = nullptr;
      int count = 0;
      // Without a tick series items stays null and count 0, so the chart is given an empty set
      // instead of keeping old ticks.
      if (tickSeries_ >= 0) Shell().App().Agents().GetItems(tickSeries_, items, count);
      TickChart.SetTicks(static_cast<const TickRecord*>(items), count, a);
    }
    TickChart.SetArea(ChartRect, valueWidth, percentWidth, 18, 16);
    TickChart.Layout(a);
    PaintTick(backDC_.get(), TickChart, in);
  } else {
    // Unlike the ticks, the minutes are fetched on every redraw, whatever reload says.
    if (minuteSeries_ >= 0) {
      const void* items = nullptr;
      int count = 0;
      Shell().App().Agents().GetItems(minuteSeries_, items, count);
      Trend.SetToday(static_cast<const MinuteRecord*>(items), count, a);
    }
    if (listPages_) listPages_->Hide();
    LayoutTrend();
    PaintTrend(backDC_.get(), Trend, in);
  }
  // The copy below wipes the old cross-hair off the window, so its remembered position and labels
  // are forgotten rather than erased.
  lastCrossX_ = lastCrossY_ = 0;
  crossHair_.ForgetLabels();
  CopyToWindow();
  // The cross-hair and its labels go over the new picture.
  if (CrossVisible && (KeyCrossX != 0 || KeyCrossY != 0)) {
    if (flags & kTrendTickChart) {
      TickCrossHairAt(KeyCrossX, KeyCrossY, TickChart.PointAtX(KeyCrossX), false);
    } else {
      std::uint8_t history = 0;
      const ChartPoint* point = Trend.PointAtX(KeyCrossX, history);
      TrendCrossHairAt(KeyCrossX, KeyCrossY, point, history != 0);
    }
  }
}

void TRendForm::ApplyColors() {
  TDrawView::ApplyColors();
  if (WatchPanel()) {
    WatchPanel()->SetColor(ThemeColor(Shell().App().Settings(), colour::kBackground));
    WatchPanel()->Font().SetColor(ThemeColor(Shell().App().Settings(), colour::kCaptionText));
  }
  if (listPages_) listPages_->ApplyColors();
  if (backDC_) RedrawChart(false);
}

// ---- Pane operations

void TRendForm::AddRealtimeCodes(EArray<STKMS>* list) {
  // Only what the quote account may see, once, and never past the subscription's limit.
  if (!list || attributes.stock.Get().IsEmpty()) return;
  const QuoteAccount& account = Shell().App().Account();
  AddSubscriptionKey(*list, attributes.stock.Get(),
                     [&account](std::uint32_t market, std::uint32_t group) { return account.HasMarketRight(market, group); });
}

const DataAgentTable& TRendForm::ListSeries() const { return Shell().App().Agents(); }

const MarketRegistry& TRendForm::Markets() const { return Shell().App().Markets(); }

// own is read before any command changes the instrument, so the comparisons below are against the
// one shown so far. The result is 0 for every command.
int TRendForm::ViewCommand(int code, STKPTR stock, int p1, std::intptr_t p2) {
  const STKPTR own = attributes.stock.Get();
  switch (code) {
    case kCmdQuoteChanged:
      if (stock == own) TDrawView::ViewCommand(code, stock, p1, p2);
      break;
    case kCmdShowStock: {
      if (stock == own) {
        // Nothing changes, so the reference the opener added for a handed list goes back.
        if (p2) ReleaseRowList(Shell().rowLists.Of(reinterpret_cast<const VIEW_ATTR_12*>(p2)->rowList));
        break;
      }
      // Done before SubscribeSeries, which reads viewFlags to decide whether the full tick series
      // is needed.
      if (TrendAttrOf(Markets(), stock).NoTickDetail()) attributes.viewFlags = 0;
      TakeRowList(Shell().rowLists, rowList_, rowListPos_, listMoved, reinterpret_cast<const VIEW_ATTR_12*>(p2));
      // From here on Attr() describes the new instrument, so the subscriptions, the past days and
      // the redraw below must follow this line.
      attributes.stock.Set(stock);
      attributes.currentBlock = static_cast<std::uint32_t>(p1);
      if (active) {
        if (PageFrame* frame = Shell().pageFrame) frame->SetTradeContract(stock);
      }
      SubscribeSeries(0);
      days_.Reload();
      TickChart.FirstIndex = -1;
      RedrawChart(true);
      QuotePart().ResetScroll();
      QuotePart().PaintSheet();
      if (PageFrame* frame = Shell().pageFrame) {
        // Sent, so linked charts are told before this command returns, whereas the subscription
        // request is posted. The latter is skipped during list steps and paging.
        plat::SendMessage(frame->FrameHandle(), WM_LINK_CHARTS, 0, reinterpret_cast<plat::LPARAM>(this));
        if (!listMoved && !Shell().input.paging) plat::PostMessage(frame->FrameHandle(), WM_SUBSCRIBE, 0, 0);
      }
      break;
    }
    case kCmdTimer:
      // Moves on by posting a Page Down key press and release, so the timer takes the same path as
      // the keyboard.
      if (p1 == 0) {
        plat::PostMessage(Handle(), plat::WM_KEYDOWN, plat::VK_NEXT, 0);
        plat::PostMessage(Handle(), plat::WM_KEYUP, plat::VK_NEXT, 0);
      }
      break;
    case kCmdFontStep:
      if (p1 == 1) plat::PostMessage(Handle(), plat::WM_KEYDOWN, plat::VK_UP, 0);
      if (p1 == -1) plat::PostMessage(Handle(), plat::WM_KEYDOWN, plat::VK_DOWN, 0);
      break;
    case kCmdStatic:
      if (!staticLoaded) {
        const TMarketData* store = Markets().GetMarket(own.market);
        // The tests run from left to right: the market, its static table and the entry for the
        // index must exist before the table is indexed.
        staticLoaded = store && store->staticInfo && store->Entry(own.index) && store->staticInfo[own.index].loaded;
        if (staticLoaded) {
          if (QuotePart().Visible()) RefreshInfoPanel();
          if (attributes.viewFlags & kListFlags) RedrawChart(false);
        }
      }
      break;
    case kCmdHistoryTrend:
      // Redraws just when the day list reports that it took the day.
      if (days_.DayArrived(static_cast<PackedTime>(p1))) {
        RedrawChart(false);
      }
      break;
    default:
      break;
  }
  return 0;
}

const UtilSettings& TRendForm::CrossSettings() const { return Shell().App().Settings(); }

void TRendForm::RequestData() {
  const STKPTR stock = attributes.stock.Get();
  const std::uint32_t now = plat::TickCount();
  // The same instrument is asked again after 2 s at the soonest, whichever chart asks.
  ShellContext::ChartReload& last = Shell().lastChartReload;
  // Market in the low 16 bits, index above them: market 2 with index 5 gives 5 * 65536 + 2 =
  // 327682.
  const std::uint32_t packed = stock.market | static_cast<std::uint32_t>(stock.index) << 16;
  // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFF00 to 0x00000100
  // is 512 ms. The made flag keeps the initial, empty record from blocking the first request.
  if (last.made && packed == last.stock && now - last.tick < 2000) return;
  last = {packed, now, true};
  IInfoRequests* client = ConnectedClient();
  if (!client || !Markets().GetNameEntry(stock.Packed())) return;
  // The local files stay until the answers replace them: a request that fails keeps the cache.
  TickChart.FirstIndex = -1;
  SubscribeSeries(1);
  for (int i = 0; i < Trend.DayCount(); ++i) {
    const TickData& day = *Trend.Day(i);
    // Past days are requested one by one by date; today's minutes come through the series
    // refreshed above.
    if (day.IsHistory) client->RequestTrend(stock.market, stock.index, day.TradeDate, paneId);
  }
  days_.Reload();
  RedrawChart(true);
}

// Codes 28 and 29 open the detail page, 30 and 31 the distribution page; other codes are ignored.
void TRendForm::HandleViewKey(int code) {
  if (Attr().NoTickDetail()) return;
  const bool detail = code == 28 || code == 29;
  if (!detail && code != 30 && code != 31) return;
  // A plain trend has no full tick series attached, so it is fetched on the first switch to a list
  // page.
  if (tickSeries_ < 0) {
    tickSeries_ = Shell().App().Agents().Attach(attributes.stock.Get(), kSeriesTicks, 0, static_cast<std::uint32_t>(Handle()),
                                 kSubscriberWindow);
  }
  RefreshShortDetail(true);
  // Both list bits are cleared before one is set, so the pages exclude each other. The tick chart
  // bit is left alone and still tells which chart lies beneath.
  attributes.viewFlags &= ~kListFlags;
  attributes.viewFlags |= detail ? kTrendDetailPage : kTrendDistributionPage;
  (detail ? listPages_->DistributionPage : listPages_->DetailPage)->setVisible(false);
  if (WatchPanel()) WatchPanel()->setVisible(false);
  // Cleared before the redraw, so that the cross-hair is not restored on a later chart from the
  // old key position.
  CrossVisible = 0;
  HideCrossHair();
  RedrawChart(false);
  (detail ? listPages_->DetailGrid : listPages_->DistributionGrid)->SetFocus();
}

void TRendForm::PageTicks(int by) {
  TickChart.FirstIndex = PagedFirstIndex(TickChart.FirstIndex, by, TickChart.TickCount);
  // Paging moves within the ticks already held, so no reload is needed.
  RedrawChart(false);
}

TMultiViewChild* CreateTrendView(TMultiViewMain* page, VIEW_ATTR_12* attr, MVCDATA_12* data,
                                 EArray<VIEW_ATTR_12>* history, SplitNode* node) {
  // The caller gets a bare pointer. FormClose answers with caFree, so the view is meant to be
  // freed by closing it.
  return new TRendForm(page, attr, data, history, node);
}

}  // namespace zenterm
