/*
 * Joins the parts of a K-line chart view: commands, painting, keys, mouse, line files, bar loading
 * and overlays. The parts work on the view's shared data, panes, lines and state, and reach the
 * view itself through small link objects that forward their calls. The constructor restores
 * indicators and settings; InitView then attaches the bar series, loads bars, calculates indexes
 * and lets input through. From then on WndProc hands messages to the parts, and OnAgentData
 * reloads, recalculates and repaints when a series changes. FormClose and the destructor both give
 * up the subscriptions.
 */
#include "analysis/charts/tech_form.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QMenu>

#include "analysis/charts/line_object.h"
#include "analysis/charts/tech_form_paint.h"
#include "analysis/controls/draw_grid.h"
#include "analysis/core/data_agent.h"
#include "analysis/core/market_data.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/quote_account.h"
#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"
#include "analysis/formula/index_manager.h"
#include "analysis/shell/block_steps.h"
#include "analysis/shell/multi_view_main.h"
#include "analysis/shell/page_frame.h"
#include "analysis/shell/row_list.h"
#include "analysis/shell/shell_context.h"
#include "analysis/shell/start_log.h"
#include "platform/msgbox.h"
#include "platform/msgwindow.h"
#include "platform/input.h"
#include "platform/keystate.h"
#include "platform/vkeys.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace zenterm {

namespace {

constexpr char kParameter[] = "PARAMETER";


// The section is fixed to PARAMETER in the user's SETTING.INI; def is the fallback handed to the
// reader for the key.
int ReadParameter(const UtilSettings& settings, const char* key, int def) {
  return plat::IniGetInt(UserFile(settings, "SETTING.INI"), kParameter, key, def);
}

// Taking the array by reference keeps its length in the type: sizeof gives 16, not a pointer's
// size, and a field of another length does not compile.
std::string PaneName(const char (&field)[16]) { return plat::FieldToString(field, sizeof field); }

// The pointer's cursors by KLinePointer::cursor: stand-ins for the program's own cross, hand,
// rubber and drag cursors.
void LoadPointerCursors(plat::HCURSOR (&cursors)[8]) {
  // The position in this table is the pointer's cursor number, so the order matters. WndProc
  // clamps the number to 0..7, which relies on there being eight entries.
  static constexpr std::uintptr_t kCursorIds[8] = {plat::IDC_ARROW, plat::IDC_CROSS,  plat::IDC_HAND,
                                                   plat::IDC_HAND,  plat::IDC_SIZENS, plat::IDC_CROSS,
                                                   plat::IDC_SIZEALL, plat::IDC_SIZEWE};
  for (int i = 0; i < 8; ++i) cursors[i] = plat::LoadCursor(kCursorIds[i]);
}

// The first drawn output's value at the bar, NaN without one.
double FirstOutputValue(const CZkIndex& index, std::uint32_t bar) {
  // The first output flagged visible decides. If it holds no values the answer is NaN, and later
  // outputs are not tried.
  for (const CZkIndexVariable* v = index.Variables.get(); v; v = v->Next.get())
    if (v->Flags & VariableVisibleOutput) return v->HoldsValues() ? v->GetValue(bar) : NAN;
  return NAN;
}

}  // namespace

namespace {

// The view no longer a subscriber of its own series or its overlays'.
void FreeSeries(TTechForm& view) {
  // The overlays leave their series while their nodes still exist; the reset after that destroys
  // the list. Setting the series to -1 lets this run again without a second detach, which happens
  // when FormClose is followed by the destructor.
  KLineBarData& data = view.Data();
  if (data.overlays) view.Overlays().DetachSeries(data.overlays.get());
  data.overlays.reset();
  if (data.series >= 0) view.Shell().App().Agents().Detach(data.series, view.Handle(), kSubscriberWindow);
  data.series = -1;
}

}  // namespace

// The view as its keys' host.
class TTechForm::KeyLink final : public KLineKeyHost {
 public:
  explicit KeyLink(TTechForm& view) : view_(view) {}
  bool BarTableShown() const override { return view_.state_.barTableShown; }
  void CloseBarTable() override {
    // Keeps bits 0, 2 and 3 and clears the rest, among them bit 1, from which the constructor
    // takes whether the bar table is shown. Flags of 0x0F become 0x0D.
    view_.attributes.viewFlags &= 0x0D;
    ShowInfoGrid(view_, false);
    FocusView();
  }
  KLineGeometry Geometry() const override { return view_.Geometry(); }
  bool IsDayCycle() const override { return view_.Period().IsDay(); }
  bool SpreadOn() const override { return view_.overlays_->SpreadOn(); }
  bool EnterTogglesCrossHair() const override { return (view_.attributes.property & 0x200) != 0; }
  bool DetailListShown() const override { return view_.QuotePart().Expanded() && view_.QuotePart().Visible(); }
  void MoveDetailSelection(std::uint16_t key) override { view_.QuotePart().MoveSelection(static_cast<plat::WORD>(key)); }
  void Repaint() override { view_.paint_->Repaint(); }
  void UpdateValuePanel() override { view_.paint_->UpdateValuePanel(); }
  void ToggleCrossHair(int x, int y) override { view_.mouse_->ToggleCrossHair(x, y); }
  void CrossHairOff() override { view_.paint_->CrossHairOff(); }
  // Finds the pixel row for the cross hair at a slot. With a spread on, the row comes from the
  // main index's first visible output; otherwise it comes from the close of the instrument's own
  // bar at that slot's time. The fallback is returned when there is no usable value.
  int CrossHairRowAt(int bar, int fallback) const override {
    const KLineBarData& data = view_.data_;
    // The cast turns a negative bar into a huge number, so this one test covers both ends of the
    // range.
    if (static_cast<std::size_t>(bar) >= data.slotTimes.size()) return fallback;
    if (view_.overlays_->SpreadOn() && view_.panes_.primary[0]) {
      const double v = FirstOutputValue(*view_.panes_.primary[0], static_cast<std::uint32_t>(bar));
      return std::isfinite(v) ? view_.Geometry().MainPaneY(v) : fallback;
    }
    // A slot is a position on the shared time axis, not an index into bars, so its time has to be
    // looked up. A negative result means the instrument has no bar at that time.
    const int own = OwnBarAt(data, data.slotTimes[static_cast<std::size_t>(bar)]);
    if (own < 0 || !view_.state_.nameEntry) return fallback;
    // Closes are stored scaled: 12345 with a divisor of 100 is a price of 123.45.
    const double close = static_cast<double>(data.bars[static_cast<std::size_t>(own)].close) / DivisorOf(*view_.state_.nameEntry);
    return view_.Geometry().MainPaneY(close);
  }
  // SetCursorPos works in screen coordinates, hence the conversion, while the mouse handler takes
  // the client ones. Calling Move directly brings the chart up to date without waiting for the
  // system's own mouse message.
  void MovePointerTo(int x, int y) override {
    plat::POINT screen{x, y};
    plat::ClientToScreen(view_.Handle(), screen);
    plat::SetCursorPos(screen.x, screen.y);
    view_.mouse_->Move(x, y);
  }
  void ShowDayDetail(PackedTime time) override { PostToPage(WM_PANE_SHOW + 2, time); }
  void ShowReport() override { view_.MenuItems().reportForm->trigger(); }
  void FocusView() override { plat::SetFocus(view_.Handle()); }
  void DropOverlays() override {
    // Read before the overlays go, because what counts is whether a spread was on until now. Only
    // then are the indexes recalculated after the reload.
    const bool spread = view_.overlays_->SpreadOn();
    view_.overlays_->RemoveAll();
    view_.bars_->LoadBars(false, false, 2);
    if (spread) view_.bars_->RecalcIndexes(nullptr, false);
    view_.paint_->Repaint();
    PostSubscribe(view_);
  }
  void GoBack() override { PostToPage(WM_PANE_BACK, 0); }
  // Indicators are recalculated after the load because the older bars change the data they run
  // over. In this class the last LoadBars argument is 1 for older bars, 0 after attaching a series
  // and 2 for a reload.
  void LoadOlderBars(bool resetScroll) override {
    view_.bars_->LoadBars(false, resetScroll, 1);
    view_.bars_->RecalcIndicators();
  }
  void DeleteSelected() override { view_.commands_->DeleteSelected(); }
  // Looks for the neighbour in the view's row list if that has rows, else in the current block,
  // else in the market. An empty STKPTR tells the caller that there is nothing else to step to.
  STKPTR NextInstrument(int step) override {
    const STKPTR current = view_.attributes.stock.Get();
    STKPTR next = current;
    if (view_.rowList_ && view_.rowList_->count > 0) {
      const int n = static_cast<int>(view_.rowList_->count);
      // The second modulo wraps steps below zero, since % keeps the sign in C++. With 5 rows,
      // position 0 and step -1, -1 becomes 4, the last row.
      view_.rowListPos_ = ((view_.rowListPos_ + step) % n + n) % n;
      next = view_.rowList_->items[view_.rowListPos_];
    } else {
      const auto block = static_cast<std::uint16_t>(view_.attributes.currentBlock);
      const ShellContext& shell = view_.Shell();
      next = step > 0 ? NextStockInBlock(shell, block, current) : PrevStockInBlock(shell, block, current);
      // Getting the current instrument back means the block offers no neighbour in this direction,
      // so the market's own order is tried.
      if (next == current) {
        if (const TMarketData* market = view_.Shell().App().Markets().GetMarket(current.market))
          next = step > 0 ? GetNextStock(current, *market) : GetPrevStock(current, *market);
      }
    }
    // Also catches a row list whose next entry is the current instrument, such as a list of one
    // row.
    return next == current ? STKPTR{} : next;
  }
  void ShowSteppedInstrument(const STKPTR& stock) override {
    view_.SetInstrument(stock);
    // Only the page's active pane may change the frame's trade contract; stepping in another pane
    // leaves it alone.
    if (view_.ownerPage && view_.ownerPage->ActivePane() == &view_)
      if (PageFrame* frame = view_.Shell().pageFrame) (void)frame->SetTradeContract(stock);
    view_.QuotePart().PaintSheet();
    FocusView();
  }
  void LoadInstrumentData() override { view_.LoadInstrumentData(); }

 private:
  // Posting returns at once, so the page handles the message after the key handler has gone on.
  // The view's address travels in lParam to tell the page which pane asked. A view without a page
  // posts nothing.
  void PostToPage(plat::UINT msg, plat::WPARAM wParam) {
    if (view_.ownerPage)
      plat::PostMessage(view_.ownerPage->Handle(), msg, wParam, reinterpret_cast<plat::LPARAM>(&view_));
  }

  TTechForm& view_;
};

// The view as its mouse's host.
class TTechForm::MouseLink final : public KLineMouseHost {
 public:
  explicit MouseLink(TTechForm& view) : view_(view) {}
  bool BarTableShown() const override { return view_.state_.barTableShown; }
  void Activate() override { view_.Activate(); }
  KLineGeometry Geometry() const override { return view_.Geometry(); }
  int PaneCount() const override { return view_.PaneCount(); }
  bool SpreadOn() const override { return view_.overlays_->SpreadOn(); }
  bool PaneReversed(int pane) const override { return view_.paint_->PaneReversed(pane); }
  // The one given for the view, else the frame's.
  LinePalette* Palette() const override {
    if (view_.state_.palette) return view_.state_.palette;
    PageFrame* frame = view_.Shell().pageFrame;
    return frame ? frame->DrawingPalette() : nullptr;
  }
  // Windows drops a hover or leave request once it has been delivered, so it has to be asked for
  // again. The resulting messages reach OnKLineHover and the mouse handler's Leave through
  // WndProc.
  void TrackPointer() override {
    if (!view_.Handle()) return;
    plat::TRACKMOUSEEVENT track;
    track.dwFlags = plat::TME_LEAVE | plat::TME_HOVER;
    track.hwndTrack = view_.Handle();
    plat::TrackMouseEvent(track);
  }
  void Repaint() override { view_.paint_->Repaint(); }
  void Present() override { view_.paint_->PresentChart(true); }
  void DrawMarks(unsigned marks) override { view_.paint_->DrawMarks(marks, nullptr); }
  void DrawCrossHairLabels(bool erase) override { view_.paint_->DrawCrossHairLabels(erase, nullptr); }
  void PaintPaneTitles() override { view_.paint_->PaintPaneTitles(nullptr, false); }
  void UpdateValuePanel() override { view_.paint_->UpdateValuePanel(); }
  void ShowBarInfoPanel(bool shown) override { view_.paint_->ShowBarInfoPanel(shown); }
  void CrossHairOff() override { view_.paint_->CrossHairOff(); }
  void HideHoverTip() override { HideKLineHoverTip(view_); }
  // The namespace is needed because this member hides the free function of the same name; an
  // unqualified call would find the member and fail to compile.
  bool OpenInfoMineAt(int bar) override { return zenterm::OpenInfoMineAt(view_, bar); }
  void LayoutLines() override { view_.paint_->LayoutLines(); }
  void SaveLines() override { view_.lineFiles_->Save(); }
  void LoadOlderBars() override {
    view_.bars_->LoadBars(false, false, 1);
    view_.bars_->RecalcIndicators();
  }
  void Inform(const char* text) override {
    plat::MessageBox(view_.Handle(), text, "提示", plat::MB_OK | plat::MB_ICONINFORMATION | plat::MB_TOPMOST);
  }
  void FocusView() override { plat::SetFocus(view_.Handle()); }
  InputState& Input() override { return view_.Shell().input; }

 private:
  TTechForm& view_;
};

// The view as its line files' host.
class TTechForm::LineFilesLink final : public KLineLineFilesHost {
 public:
  explicit LineFilesLink(TTechForm& view) : view_(view) {}
  STKPTR Instrument() const override { return view_.attributes.stock.Get(); }
  const NameTableEntry* InstrumentEntry() const override { return view_.state_.nameEntry; }
  std::uint8_t Cycle() const override { return view_.Cycle(); }
  int PaneCount() const override { return view_.PaneCount(); }
  void LayoutLines() override { view_.paint_->LayoutLines(); }
  const UtilSettings& UserSettings() const override { return view_.Shell().App().Settings(); }
  const MarketRegistry& Markets() const override { return view_.Shell().App().Markets(); }

 private:
  TTechForm& view_;
};

// The view as its menu commands' host.
class TTechForm::CommandsLink final : public KLineCommandsHost {
 public:
  explicit CommandsLink(TTechForm& view) : view_(view) {}
  QWidget* Window() override { return &view_; }
  plat::HWND Handle() const override { return view_.Handle(); }
  std::uint8_t Market() const override { return view_.attributes.stock.market; }
  std::uint8_t Cycle() const override { return view_.Cycle(); }
  int PaneCount() const override { return view_.PaneCount(); }
  InstrumentPicker* Picker() const override { return view_.ActivePicker(); }
  const CZkIndexManager* Library() const override { return view_.Library(); }
  void Repaint() override { view_.paint_->Repaint(); }
  void ReloadBars(bool recalculate) override {
    view_.bars_->LoadBars(false, false, 2);
    if (recalculate) view_.bars_->RecalcIndexes(nullptr, false);
  }
  void Redraw() override {
    view_.paint_->PaintChart();
    view_.paint_->PresentChart(true);
    view_.paint_->UpdateValuePanel();
  }
  void RemoveOverlays() override { view_.overlays_->RemoveAll(); }
  void AddOverlay(const STKPTR& stock, bool relative) override { view_.overlays_->Add(stock, relative, true); }
  void StartSpread(const STKPTR& partner, std::uint32_t priceField, std::uint8_t mode) override {
    view_.overlays_->StartSpread(partner, priceField, mode, true);
  }
  void CalcIndex(CZkIndex& index) override { CalcOwnIndex(view_, index, false, false); }
  void CalcOverlayIndex(COverlappedStock& node) override { zenterm::CalcOverlayIndex(view_, node, false); }
  void SaveRefLines() override { view_.lineFiles_->SaveRefLines(); }
  bool IsActive() const override { return view_.active; }
  // Switches the view to another period. The attributes are written first so that the steps after
  // them work with the new period, and the parameters are loaded before the recalculation that
  // uses them. Bars come in between, from the newly attached series.
  void ApplyCycle(int code, int count) override {
    // The two free cycles need a count besides their code, and it is kept in topRow. For other
    // cycles count is ignored and topRow stays as it was.
    if (code == kCycleAnyMin || code == kCycleAnyDay) view_.attributes.topRow = count;
    view_.attributes.cycle = static_cast<std::uint8_t>(code);
    const std::uint8_t cycle = view_.Cycle();
    for (int p = 0; p < view_.PaneCount(); ++p) view_.indexes_.LoadUserParamsChain(view_.panes_.primary[p].get(), cycle);
    // Overlay nodes may carry no index of their own; those that do need the parameters for the new
    // cycle too.
    for (COverlappedStock* n = view_.data_.overlays.get(); n; n = n->Next.get())
      if (n->Index) view_.indexes_.LoadUserParams(*n->Index, cycle);
    view_.bars_->AttachSeries(0, true);
    view_.bars_->LoadBars(true, true, 0);
    view_.bars_->RecalcIndicators();
  }
  void SelectIndex(std::string_view name) override { view_.SelectIndex(name); }
  const UtilSettings& UserSettings() const override { return view_.Shell().App().Settings(); }
  void Present() override { view_.paint_->PresentChart(true); }
  void SaveLines() override { view_.lineFiles_->Save(); }
  void DetachOverlay(COverlappedStock& node) override { DetachOverlaySeries(view_, &node); }
  void ReloadBarsKeepingView() override { zenterm::ReloadBarsKeepingView(view_); }
  void Resubscribe() override { PostSubscribe(view_); }
  PageFrame* Frame() const override { return view_.Shell().pageFrame; }
  ChartShared& Charts() override { return view_.Shell().charts; }
  InputState& Input() const override { return view_.Shell().input; }
  // Removes a sub-pane and closes the gap in lines, panes and names. Pane 0, the main pane, is
  // refused, as is a number past the last pane. The old count is held in n because the stored
  // count changes on the way.
  void RemovePane(int pane) override {
    const int n = view_.PaneCount();
    if (pane <= 0 || pane >= n) return;
    KLineLines& lines = view_.lines_;
    lines.RemoveOfPane(pane);
    // Lines in higher panes move down with their pane. This has to follow RemoveOfPane: done
    // earlier, lines from the next pane would take the removed number and be deleted as well.
    for (auto& line : lines.lines)
      if (line && static_cast<int>(line->Context.Pane) > pane) --line->Context.Pane;
    view_.lineFiles_->Save();
    view_.panes_.Remove(pane, n);
    auto& names = view_.attributes.indicatorNames;
    // Moves the later names down by one and clears the last. With four panes and pane 1 removed,
    // names 2 and 3 move to 1 and 2, entry 3 is zeroed and the count becomes 3.
    for (int p = pane; p + 1 < n; ++p) std::memcpy(names[p], names[p + 1], sizeof names[p]);
    std::memset(names[n - 1], 0, sizeof names[n - 1]);
    view_.attributes.indicatorCount = static_cast<std::uint32_t>(n - 1);
    view_.menus_.CheckPaneCount(view_.PaneCount());
  }

 private:
  TTechForm& view_;
};

// The view as its painting's host.
class TTechForm::PaintLink final : public KLineChartPaintHost {
 public:
  explicit PaintLink(TTechForm& view) : view_(view) {}
  plat::HWND Handle() const override { return view_.Handle(); }
  KLineGeometry Geometry() const override { return view_.Geometry(); }
  int PaneCount() const override { return view_.PaneCount(); }
  STKPTR Instrument() const override { return view_.attributes.stock.Get(); }
  KLinePeriod Period() const override { return view_.Period(); }
  bool SpreadOn() const override { return view_.overlays_->SpreadOn(); }
  QuotePanelPlace QuotePanel() const override { return QuotePanelOf(view_); }
  bool Printing() const override { return ViewPrinting(view_); }
  void RefreshBarTable() override { RefreshInfoGrid(view_); }
  void PlaceBarTable() override { PlaceInfoGrid(view_); }
  void NoteStartPaint() override { zenterm::NoteStartPaint(static_cast<const TMultiViewChild*>(&view_)); }

 private:
  TTechForm& view_;
};

// The view as the host of its data side and of its overlays.
class TTechForm::DataLink final : public KLineBarLoaderHost, public KLineOverlaysHost {
 public:
  explicit DataLink(TTechForm& view) : view_(view) {}
  STKPTR Instrument() const override { return view_.attributes.stock.Get(); }
  std::uint32_t PaneId() const override { return view_.paneId; }
  plat::HWND Handle() const override { return view_.Handle(); }
  DataAgentTable& Series() override { return view_.Shell().App().Agents(); }
  const MarketRegistry& Markets() const override { return view_.Shell().App().Markets(); }
  ICoreNotices* CalcNotices() override { return &view_.Shell().formulaNotices; }
  std::uint32_t MaxBars() const override { return view_.Shell().App().Settings().maxDataRecords; }
  bool HasMarketRight(std::uint32_t market, std::uint32_t group) const override {
    return view_.Shell().App().Account().HasMarketRight(market, group);
  }
  IInfoFileRequests* InfoFiles() const override { return view_.Shell().App().InfoFiles(); }
  KLinePeriod Period() const override { return view_.Period(); }
  int PaneCount() const override { return view_.PaneCount(); }
  bool SpreadOn() const override { return view_.overlays_->SpreadOn(); }
  void ComputeSpread() override { view_.overlays_->ComputeSpread(); }
  void CalcIndex(CZkIndex& index, bool follow, bool incremental) override { CalcOwnIndex(view_, index, follow, incremental); }
  void CalcOverlayIndex(COverlappedStock& node, bool incremental) override {
    zenterm::CalcOverlayIndex(view_, node, incremental);
  }
  void LoadLines() override {
    view_.lineFiles_->Load();
    view_.lineFiles_->LoadRefLines();
  }
  void Redraw() override {
    view_.paint_->PaintChart();
    view_.paint_->PresentChart(true);
  }
  // Moves the quote panel's subscriptions to another instrument. All three old series are given up
  // first, so none goes on reporting the previous one. Recent ticks and minutes are attached only
  // if named is set; tickSeries_ stays at -1, which makes OnAgentData listen to RecentSeries
  // instead.
  void AttachQuoteSeries(const STKPTR& stock, bool named) override {
    const auto self = static_cast<std::uint32_t>(view_.Handle());
    // The loop goes over addresses so that the view's own fields are set to -1, not copies of
    // them.
    for (int* series : {&view_.tickSeries_, &view_.RecentSeries, &view_.minuteSeries_}) {
      if (*series >= 0) Series().Detach(*series, self, kSubscriberWindow);
      *series = -1;
    }
    if (named) {
      view_.RecentSeries = Series().Attach(stock, kSeriesRecentTicks, 0, self, kSubscriberWindow);
      view_.minuteSeries_ = Series().Attach(stock, kSeriesMinutes, 0, self, kSubscriberWindow);
    }
    view_.QuotePart().FillDetailList(true);
  }
  void RefreshQuoteSeries(int barsSeries) override {
    // A valid bars series takes the place of the recent ticks in this round. Entries of -1 are not
    // attached and are skipped.
    for (int series : {view_.minuteSeries_, view_.tickSeries_, barsSeries >= 0 ? barsSeries : view_.RecentSeries})
      if (series >= 0) Series().Refresh(series);
  }
  void PaintQuoteSheet() override { view_.QuotePart().PaintSheet(); }
  std::string MainIndexName() const override { return PaneName(view_.attributes.indicatorNames[0]); }
  void ReloadBarsKeepingView() override { zenterm::ReloadBarsKeepingView(view_); }
  void Subscribe() override { PostSubscribe(view_); }

 private:
  TTechForm& view_;
};

// Each link is built from a view still under construction, which works because its constructor
// only stores the reference. C++ initialises members in the order the class declares them,
// whatever this list says, so a link must be declared before the part that takes it.
TTechForm::TTechForm(PaneOwner page, VIEW_ATTR_12* attr, MVCDATA_12* data, EArray<VIEW_ATTR_12>* history,
                     SplitNode* node, const CZkIndexManager* library)
    : TechFormBase(page, attr, data, history, node), indexes_{library, Shell().App().Settings()}, commandsLink_(std::make_unique<CommandsLink>(*this)),
      commands_(std::make_unique<KLineCommands>(*commandsLink_, data_, panes_, state_, KLineCommandLines{lines_, pointer_})),
      menus_(*this, library), paintLink_(std::make_unique<PaintLink>(*this)),
      paint_(std::make_unique<KLineChartPaint>(
          *paintLink_,
          KLineChartPaintState{state_, data_, panes_, lines_, pointer_, Shell().App().Agents(), Shell().charts.kline,
                               Shell().App().Markets()}, this,
          Shell().App().Settings())),
      keyLink_(std::make_unique<KeyLink>(*this)),
      keys_(std::make_unique<KLineKeyInput>(*keyLink_, KLineKeyState{data_, pointer_, state_.selectedSlot,
                                                                     state_.firstVisibleOverride, state_.zoomLevel})),
      mouseLink_(std::make_unique<MouseLink>(*this)),
      mouse_(std::make_unique<KLineMouseInput>(*mouseLink_, KLineMouseState{data_, panes_, lines_, pointer_, state_.selectedSlot,
                                                                           state_.firstVisibleOverride, state_.zoomLevel},
                                               Shell().App().Settings())),
      lineFilesLink_(std::make_unique<LineFilesLink>(*this)),
      lineFiles_(std::make_unique<KLineLineFiles>(*lineFilesLink_, lines_, panes_)),
      dataLink_(std::make_unique<DataLink>(*this)),
      bars_(std::make_unique<KLineBarLoader>(*dataLink_, data_, panes_, state_, indexes_)),
      overlays_(std::make_unique<KLineOverlays>(*dataLink_, data_, panes_, state_, indexes_)) {
  LoadPointerCursors(Cursors);
  // The setting comes from a file the user can edit, so it is forced into 0..kZoomLevels - 1; a
  // stored -3 becomes 0.
  state_.zoomLevel = static_cast<std::uint32_t>(std::clamp(ReadParameter(Shell().App().Settings(), "ZoomLevel", kDefaultZoomLevel), 0,
                                                           static_cast<int>(kZoomLevels) - 1));
  ChartSettings& cs = Shell().charts.kline;
  // These settings are shared through the shell, and a KLineMode of -1 marks them as not yet read.
  // ApplyColors reads three of them again later, but ReverseSub is read only here. MaOnK must be
  // known before the main index is chosen below.
  if (cs.KLineMode == -1) {
    cs.ReverseSub = ReadParameter(Shell().App().Settings(), "ReverseSub", 1) != 0;
    cs.KLineMode = ReadParameter(Shell().App().Settings(), "KLineMode", 0);
    cs.MaOnK = ReadParameter(Shell().App().Settings(), "MaOnK", 1);
    cs.AntiAlias = ReadParameter(Shell().App().Settings(), "AntiAlias", 1);
  }

  MVCDATA_12& d = *this->data;
  // Six panes at most: a larger stored count would name panes the view cannot hold.
  const int panes = std::clamp(static_cast<int>(d.indicatorCount), 1, kMaxKLinePanes);
  attributes.indicatorCount = static_cast<std::uint32_t>(panes);
  std::memcpy(attributes.indicatorNames, d.indicatorNames, sizeof attributes.indicatorNames);
  // Selects the last pane, or the main pane when it is the only one.
  panes_.selected = panes > 1 ? panes - 1 : 0;

  for (int i = 0; i < panes; ++i) {
    panes_.primary[i] = std::make_unique<CZkIndex>();
    CZkIndex& head = *panes_.primary[i];
    bool loaded = indexes_.Load(PaneName(attributes.indicatorNames[i]).c_str(), head);
    // A name the library can't load is replaced by K in the main pane and by VOL in the others.
    // The stored name is changed too, so that it matches the index actually shown.
    if (!loaded) {
      plat::CopyToField(attributes.indicatorNames[i], 16, i == 0 ? "K" : "VOL");
      loaded = indexes_.Load(i == 0 ? "K" : "VOL", head);
    }
    if (loaded) {
      indexes_.LoadUserParams(head, Cycle());
      // The main pane's index keeps no reference lines.
      if (i == 0) head.RefLineCount = 0;
      // Extra indexes are chained to the main one only when the first overlaid entry has market
      // 0xFF.
      if (i == 0 && d.overlaid[0].market == 0xFF) {
        CZkIndex* tail = &head;
        // The first empty name ends the list. A name that fails to load is skipped without moving
        // tail, so the chain has no gap: with the second of three names unknown, the third follows
        // the first.
        for (int k = 0; k < 8 && d.overlayNames[k][0]; ++k) {
          auto extra = std::make_unique<CZkIndex>();
          if (!indexes_.Load(PaneName(d.overlayNames[k]).c_str(), *extra)) continue;
          indexes_.LoadUserParams(*extra, Cycle());
          tail->Next = std::move(extra);
          // The move has left extra empty, so the new tail is taken from the chain, which now owns
          // the node.
          tail = tail->Next.get();
        }
      }
    }
  }
  // A first assignment for the indexes just loaded; ApplyColors repeats it further down, once the
  // stored overlays have been restored.
  panes_.AssignColors(Shell().App().Settings(), PaneCount(), overlays_->SpreadOn(), data_.overlays.get());

  // With MaOnK set, a plain K main pane gets MA instead. This includes a pane that fell back to K
  // in the loop above.
  if (cs.MaOnK && SameIndexName(PaneName(attributes.indicatorNames[0]), "K")) SelectIndex("MA", false);

  overlays_->Restore(d);

  panes_.SetDefaultRatios(PaneCount(), d.areaFractions);
  // The same bit that CloseBarTable clears.
  state_.barTableShown = (attributes.viewFlags & 2) != 0;
  ApplyColors();
  UpdateHotkeyCaptions();
  // The menus are built only if the context menu exists; m is declared here just to shorten the
  // call.
  if (const DrawViewMenuItems& m = MenuItems(); ContextMenu().Menu()) {
    menus_.Build({ContextMenu().Menu(), m.analysis, m.combinations, {m.panes[0], m.panes[1], m.panes[2], m.panes[3]}, m.properties}, this);
    menus_.CheckPaneCount(PaneCount());
  }
}

// The subscriptions go first, while the overlays part and the window handle they are registered
// under can still be reached; members are destroyed only after this body.
TTechForm::~TTechForm() {
  FreeSeries(*this);
  paint_->Release();
}

TechViewOps& TTechForm::TechOps() { return *commands_; }

void TTechForm::FormCreate() {
  // InitView turns these on one by one as the view becomes ready.
  PaintAttached = ResizeAttached = state_.inputAttached = false;
}

// The order matters: the series is attached before bars are loaded from it, and indexes are
// calculated once the bars are there. Input is let through last, so key presses and mouse clicks
// can't reach the handlers while the chart is still empty.
void TTechForm::InitView() {
  TechFormBase::InitView();
  PaintAttached = true;
  bars_->LoadWeights();
  bars_->AttachSeries(0, true);
  bars_->LoadBars(true, true, 0);
  bars_->LoadInfoMines(true);
  bars_->RecalcIndexes(nullptr, false);
  ResizeAttached = true;
  FormResize();
  state_.inputAttached = true;
}

// Takes over the chart settings and theme colours again. The constructor calls this too, before
// there are bars to draw.
void TTechForm::ApplyColors() {
  ChartSettings& cs = Shell().charts.kline;
  cs.KLineMode = ReadParameter(Shell().App().Settings(), "KLineMode", 0);
  cs.MaOnK = ReadParameter(Shell().App().Settings(), "MaOnK", 1);
  cs.AntiAlias = ReadParameter(Shell().App().Settings(), "AntiAlias", 1);
  TechFormBase::ApplyColors();
  if (TDrawGrid* grid = InfoGridOf(*this, false)) ApplyInfoGridColors(Shell().App().Settings(), *grid);
  // A bar-info window that is shown takes the new theme now, not at the next cross-hair move.
  paint_->UpdateValuePanel();
  panes_.AssignColors(Shell().App().Settings(), PaneCount(), overlays_->SpreadOn(), data_.overlays.get());
  // InitView sets this flag after loading the bars. Until then the new colours are only stored,
  // and layout and drawing wait.
  if (ResizeAttached) {
    FormResize();
    paint_->PresentChart(true);
  }
}

// Calculates an index over the view's own bars. An index with an empty name is left untouched.
void CalcOwnIndex(const TTechForm& view, CZkIndex& index, bool follow, bool incremental) {
  if (!index.Name[0]) return;
  std::uint8_t kind;
  std::uint32_t multiplier;
  // The period is split into a base series kind and a multiplier, the form Calculate takes; both
  // variables are filled by this call.
  view.Period().SeriesType(kind, multiplier);
  index.Calculate(&view.Shell().App().Agents(), &view.Shell().App().Markets(), view.Handle(), view.State().code, kind, static_cast<std::int32_t>(multiplier), view.State().nameEntry, view.Data().bars.data(), view.Data().barCount,
                  follow, incremental, &view.Shell().formulaNotices);
}

// Works like CalcOwnIndex, but with the overlaid instrument's code, name entry and bars. The bars
// come from the shared series table, not from the view's data. An overlay without a series is
// calculated over zero bars.
void CalcOverlayIndex(const TTechForm& view, COverlappedStock& node, bool incremental) {
  if (!node.Index || !node.Index->Name[0]) return;
  const void* items = nullptr;
  int count = 0;
  if (node.SeriesIndex >= 0) view.Shell().App().Agents().GetItems(node.SeriesIndex, items, count);
  std::uint8_t kind;
  std::uint32_t multiplier;
  view.Period().SeriesType(kind, multiplier);
  // The lower bound of 0 comes before the unsigned cast, since a count of -1 would otherwise turn
  // into 4294967295 bars.
  node.Index->Calculate(&view.Shell().App().Agents(), &view.Shell().App().Markets(), view.Handle(), node.Code, kind, static_cast<std::int32_t>(multiplier), node.NameEntry,
                        static_cast<const BarRecord*>(items), static_cast<std::uint32_t>(std::max(count, 0)), false,
                        incremental, &view.Shell().formulaNotices);
}

// Returning ends a message here, while break passes it on to the base class. Most input cases
// check inputAttached first, so before InitView has finished those messages go to the base class.
plat::LRESULT TTechForm::WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) {
  switch (msg) {
    case plat::WM_SETCURSOR:
      // wParam names the window under the pointer. A child window can pass this message up to its
      // parent, and its cursor is then left to the base class.
      if (static_cast<plat::HWND>(wParam) != Handle()) break;
      plat::SetCursor(Cursors[std::clamp(pointer_.cursor, 0, 7)]);
      // A nonzero result stops Windows from setting another cursor afterwards.
      return 1;
    case plat::WM_LBUTTONDBLCLK:
      if (!state_.inputAttached) break;
      mouse_->DoubleClick(plat::GET_X_LPARAM(lParam), plat::GET_Y_LPARAM(lParam));
      return 0;
    case plat::WM_KEYDOWN: {
      if (!state_.inputAttached) break;
      // The key message doesn't say which modifiers are down, so they are asked for separately;
      // VK_MENU is the Alt key.
      unsigned shift = 0;
      if (plat::IsKeyDown(plat::VK_SHIFT)) shift |= kShiftKey;
      if (plat::IsKeyDown(plat::VK_CONTROL)) shift |= kCtrlKey;
      if (plat::IsKeyDown(plat::VK_MENU)) shift |= kAltKey;
      FormKeyDown(static_cast<std::uint16_t>(wParam), shift);
      return 0;
    }
    case plat::WM_KEYUP:
      // Unlike a key press, a release ends here even while input is off.
      if (state_.inputAttached) keys_->KeyUp(static_cast<std::uint16_t>(wParam));
      return 0;
    case plat::WM_LBUTTONDOWN:
    case plat::WM_RBUTTONDOWN:
      if (!state_.inputAttached) break;
      mouse_->Down(msg == plat::WM_LBUTTONDOWN, plat::GET_X_LPARAM(lParam), plat::GET_Y_LPARAM(lParam));
      // A right press also goes on to the base class after the chart has handled it; a left press
      // ends here.
      if (msg == plat::WM_RBUTTONDOWN) break;
      return 0;
    case plat::WM_LBUTTONUP:
      if (!state_.inputAttached) break;
      mouse_->Up(plat::GET_X_LPARAM(lParam), plat::GET_Y_LPARAM(lParam));
      return 0;
    case plat::WM_MOUSEMOVE:
      if (state_.inputAttached) mouse_->Move(plat::GET_X_LPARAM(lParam), plat::GET_Y_LPARAM(lParam));
      // Pointer moves go on to the base class whether or not the chart used them.
      break;
    case plat::WM_MOUSEHOVER:
      OnKLineHover(*this, lParam);
      return 0;
    case plat::WM_MOUSELEAVE:
      mouse_->Leave();
      return 0;
    case WM_INDEX_CHANGED:
      // wParam is the address of the index name, so the text must stay valid until this call
      // returns. Zero is ignored.
      if (wParam) bars_->ReloadIndex(reinterpret_cast<const char*>(wParam));
      return 0;
    case WM_INDEX_PARAM_CHANGED:
      bars_->ReloadUserParams(static_cast<plat::HWND>(wParam), lParam);
      return 0;
    case WM_AGENT_DATA:
      OnAgentData(wParam, lParam);
      return 0;
    default: break;
  }
  return TechFormBase::WndProc(hwnd, msg, wParam, lParam);
}

// Sorts series messages by kind: 0 is live data, 100 a finished load, and other values are a
// progress figure, so 40 only updates the progress display. The series number then decides how
// much has to be redone, from a quote line to the whole chart.
void TTechForm::OnAgentData(plat::WPARAM kind, plat::LPARAM series) {
  if (kind != 0 && kind != 100) {
    paint_->SetLoadProgress(static_cast<int>(kind));
    return;
  }
  state_.loadProgress = 100;
  const bool live = kind == 0;
  const int index = static_cast<int>(series);
  // Must come before the comparisons below, because unattached series are held as -1 and a
  // negative number would match them.
  if (index < 0) return;
  // The tick series counts if attached, otherwise the recent ticks. Such a change touches only the
  // quote panel and the quote line; bars and indexes are left alone.
  if (index == (tickSeries_ >= 0 ? tickSeries_ : RecentSeries)) {
    QuotePart().Refresh(kind == 100);
    paint_->PaintQuoteLine(0);
    return;
  }
  if (index == minuteSeries_) {
    QuotePart().PaintSheet();
    return;
  }
  if (live) bars_->DeferRecalc();
  // Bars are reloaded before indexes are recalculated, so that the calculation runs over the new
  // data.
  bars_->LoadBars(false, false, 2);
  if (index == data_.series) {
    // The view's own series: the recalculation is told which instrument changed, and the value
    // panel is updated as well, which the path for other series doesn't do.
    const STKPTR own = attributes.stock.Get();
    bars_->RecalcIndexes(&own, live);
    paint_->PaintChart();
    paint_->PresentChart(true);
    paint_->UpdateValuePanel();
    return;
  }
  // For another series the table tells which instrument it belongs to. If there is no entry, the
  // recalculation is skipped, but the chart is still painted with the reloaded bars.
  const CDataAgent* agent = Shell().App().Agents().At(index);
  if (agent) {
    const STKPTR stock = agent->stock;
    bars_->RecalcIndexes(&stock, live);
  }
  paint_->PaintChart();
  paint_->PresentChart(true);
}

// Gives up the subscriptions before emptying the data they feed. The destructor repeats the first
// part, which FreeSeries allows for.
void TTechForm::FormClose(CloseAction& action) {
  TechFormBase::FormClose(action);
  FreeSeries(*this);
  for (auto& head : panes_.primary) head.reset();
  data_.slotTimes.clear();
  // clear keeps the vector's memory; this asks for it to be given back.
  data_.slotTimes.shrink_to_fit();
  data_.slotCount = 0;
  data_.bars.clear();
  data_.bars.shrink_to_fit();
  // The count is kept apart from the vector, and CalcOwnIndex passes it along with the data
  // pointer. Left at its old value, it would promise bars that are gone.
  data_.barCount = 0;
  data_.infoMines.clear();
  data_.weights.clear();
  lines_.lines.clear();
  lines_.count = 0;
  paint_->Release();
  // Set last, so it overrides whatever the base class chose.
  action = CloseAction::caFree;
}

}  // namespace zenterm
