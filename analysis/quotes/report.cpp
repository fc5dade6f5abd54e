/*
 * Builds the quote-list pane and keeps its grid, tabs, sort model and stored attributes in step.
 * The constructor restores tabs, columns and sort column; InitView then opens the tabs whose
 * blocks exist and loads the current one. TabsChange is the path by which a block reaches the
 * grid: it applies the column table, loads the rows, places the selection and starts the sort.
 * Server sorts finish later in WndProc, where the answer re-orders the rows. Grid row r shows
 * model row r - 1, because grid row 0 is the header, and attributes.stock remembers the selected
 * instrument across re-ordering.
 */
#include "analysis/quotes/report.h"

#include <QMenu>
#include <algorithm>

#include "analysis/core/blocks.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"
#include "analysis/quotes/report_drop.h"
#include "analysis/shell/cmd_box.h"
#include "analysis/shell/main_frame.h"
#include "analysis/shell/multi_view_main.h"
#include "analysis/shell/page_frame.h"
#include "analysis/shell/shell_fonts.h"
#include "analysis/shell/shell_context.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "platform/vkeys.h"
#include "platform/text.h"

namespace zenterm {

namespace {

constexpr plat::UINT_PTR kChangeTimer = 1;
constexpr std::size_t kAttrTabSlots = sizeof(VIEW_ATTR_12::tabIds) / sizeof(VIEW_ATTR_12::tabIds[0]);

// Compares market and index; the group plays no part.
bool BlockHolds(const BlockGroupEntry* block, const STKPTR& stock) {
  if (!block || !block->items) return false;
  for (int i = 0; i < block->itemCount; ++i) {
    if (block->items[i].market == stock.market && block->items[i].index == stock.index) return true;
  }
  return false;
}

std::string CodeOf(const MarketRegistry& markets, const StkField& s) {
  const TMarketData* store = markets.GetMarket(s.market);
  if (!store || !store->nameTable || s.index >= store->instrumentCount) return {};
  const NameTableEntry& e = store->nameTable[s.index];
  // The code field may fill its array without a terminating zero, hence the bounded length.
  return std::string(e.code, strnlen(e.code, sizeof e.code));
}

}  // namespace

// The list as its input part's host.
class TReport::InputLink final : public ReportInputHost {
 public:
  explicit InputLink(TReport& view) : view_(view) {}
  int VisibleRows() const override { return view_.VisibleRows(); }
  void SelectRow(int row, bool handOver) override { view_.SelectGridRow(row, handOver); }
  void HandOver(const STKPTR& stock) override { view_.HandToTrading(stock); }
  void RepaintRow(int row) override { view_.RepaintRow(row); }
  // Passing the tab control as sender makes TabsChange treat this as a user's action, with focus
  // and the trading hand-over.
  void LoadShownTab() override { view_.TabsChange(view_.Tabs.get()); }
  void OpenChart() override { view_.OpenChart(); }
  void GoBack() override {
    if (view_.ownerPage) {
      // Posted, so that the page acts after the input handler of this view has returned.
      plat::PostMessage(view_.ownerPage->Handle(), WM_PANE_BACK, 0, reinterpret_cast<plat::LPARAM>(&view_));
    }
  }
  void RemoveFromBlock() override { view_.Commands().RemoveFromBlock(); }
  void ActivateList() override { view_.Activate(); }
  void RefreshSort(bool feedback) override { view_.RefreshSort(feedback); }
  ISortRequests* SortRequests() override { return NormalSortRequests(view_.Shell().App()); }
  void BlockChanged(int block) override { view_.TellBlockChanged(block); }
  plat::HWND Owner() const override { return view_.Handle(); }

 private:
  TReport& view_;
};

// Restores from the pane position's record when it has tabs, otherwise from the view attributes.
// The controls are built here, but the tabs stay closed until InitView.
TReport::TReport(PaneOwner page, VIEW_ATTR_12* attr, MVCDATA_12* paneData, EArray<VIEW_ATTR_12>* hist,
                 SplitNode* node, ColumnTableSet& tables)
    : TChildView(page, attr, paneData, hist, node), tables_(tables) {
  model_.resetToTop = false;
  AdoptAttributes(attr, kViewReport);
  attributes.kind = kViewReport;
  // The pane position's record keeps all 64 tabs; the view attributes have room for 60.
  std::vector<std::uint16_t> ids;
  int current = static_cast<int>(attributes.currentBlock);
  if (data && data->tabCount > 0) {
    const int n = std::min<int>(static_cast<int>(data->tabCount), kMaxReportTabs);
    ids.assign(data->tabIds, data->tabIds + n);
    // The recorded block counts only if it is still among the tabs; otherwise the first tab
    // becomes current.
    current = std::find(ids.begin(), ids.end(), data->currentBlock) != ids.end() ? static_cast<int>(data->currentBlock) : ids[0];
    if (data->columnCount > 0) {
      attributes.columnCount = data->columnCount;
      std::copy(data->columns, data->columns + 64, attributes.columns);
      attributes.sortColumn = data->sortColumn;
      attributes.fixedColumns = data->fixedColumns;
    }
  } else {
    const int n = static_cast<int>(std::min<std::size_t>(attributes.tabCount, kAttrTabSlots));
    ids.assign(attributes.tabIds, attributes.tabIds + n);
  }
  // The instrument must be reachable: its block, another tab holding it, or its market's tab.
  const STKPTR stock = attributes.stock.Get();
  if (!stock.IsEmpty() && !BlockHolds(FindBlock(Shell().blockTable, current), stock)) {
    auto holder = std::find_if(ids.begin(), ids.end(),
                               [&](std::uint16_t id) { return BlockHolds(FindBlock(Shell().blockTable, id), stock); });
    if (holder != ids.end()) {
      current = *holder;
    } else {
      // The market number doubles as the id of the market's own block. With 64 tabs already
      // listed, the last gives way to it.
      if (static_cast<int>(ids.size()) >= kMaxReportTabs) ids.pop_back();
      ids.push_back(stock.market);
      current = stock.market;
    }
  }
  for (std::size_t i = 0; i < ids.size(); ++i) tabBlocks[i] = ids[i];
  tabCount = static_cast<int>(ids.size());
  attributes.currentBlock = static_cast<std::uint32_t>(current);
  StoreTabIds(attributes, tabBlocks, tabCount);
  // Tabs is still empty at this point, so the count must be 0 too; pendingTabs_ carries the ids
  // over to InitView.
  tabCount = 0;   // InitView opens the tabs whose blocks exist
  pendingTabs_ = ids;

  MVCDATA_12 fresh(Shell().App().Settings());
  tables_.LoadTableDefs(data ? *data : fresh);
  model_.rows.reserve(kMaxBlockItems);
  model_.sortKeys.reserve(kMaxBlockItems);
  if (TMFrame* frame = Frame()) gridLines = frame->menu.reportGridding;
  invertDisplay = static_cast<std::uint32_t>(
      plat::IniGetInt(ProgramFile("..\\CFG\\SETTING.INI"), "Parameter", "InvertDisplay", 0));
  // The controls must exist before the menus are attached to them and before ApplyColors sets
  // columns and colours on the grid. The menu in turn is given the commands object, which is
  // therefore made first.
  BuildControls();
  commands_ = std::make_unique<PopupCommands>(*this);
  menu_ = std::make_unique<ReportMenu>(static_cast<ReportViewOps&>(*this), *commands_, this);
  Grid->SetPopupMenu(menu_->Menu());
  Tabs->SetPopupMenu(menu_->Menu());
  // Taken before ApplyColors, which runs ApplyColumnTable and so replaces the sort column with the
  // table's. It is put back below only if the list still shows that column.
  const std::uint32_t sort = attributes.sortColumn;
  ApplyColors();
  if (std::find(attributes.columns, attributes.columns + std::min<std::uint32_t>(attributes.columnCount, 64), sort) !=
      attributes.columns + std::min<std::uint32_t>(attributes.columnCount, 64)) {
    model_.sortColumn = static_cast<int>(sort);
  }
  model_.descending = true;
  model_.SortRequestId = 0;
  model_.paneId = paneId;
  UpdateHotkeyCaptions();
  // Fires every 100 ms and drives TimerTick, which ends the marking of changed quotes.
  plat::SetTimer(Handle(), kChangeTimer, 100);
}

TReport::~TReport() {
  // FormClose resets dropTarget_, so this takes effect only when the view is destroyed without
  // having been closed that way.
  if (dropTarget_ && Grid) plat::RevokeDragDrop(Grid->Handle());
}

// The order follows the dependencies: the input part is given the tabs part and the link, and the
// scroll bars are given the grid. The handlers are set before those parts exist, and they use the
// members at the time of the call.
void TReport::BuildControls() {
  Grid = std::make_unique<TMsgDrawGrid>(this);
  Grid->SetBorderStyle(bsNone);
  Grid->SetColor(clBlack);
  Grid->SetDefaultRowHeight(20);
  Grid->SetDefaultColWidth(80);
  Grid->SetDefaultDrawing(false);
  Grid->SetFixedRows(1);
  Grid->SetOptions(goColSizing | goColMoving | goThumbTracking);
  Grid->SetRowCount(2);
  Grid->OnDrawCell = [this](TObject*, int c, int r, const plat::RECT& rect, TGridDrawState) {
    // Selection is drawn on the scrolling cells of the current row; the header row and the fixed
    // columns are left out.
    if (plat::HDC dc = Grid->Canvas()) {
      cells_.Draw(dc, c, r, rect, r > 0 && r == Grid->Row() && c >= Grid->FixedCols());
    }
  };
  Grid->OnKeyDown2 = [this](TObject*, plat::WPARAM key, bool& handled) { input_->ScrollKeyDown(key, handled); };
  Grid->OnKeyUp2 = [this](TObject*, plat::WPARAM key, bool& handled) {
    handled = false;
    if (key == plat::VK_PRIOR || key == plat::VK_NEXT || key == plat::VK_UP || key == plat::VK_DOWN) {
      // While a scroll key is held down, OnTopLeftChanged does not subscribe. The release makes up
      // for it with one subscription for the rows finally shown.
      keyScrolling_ = false;
      Subscribe();
    }
  };
  Grid->OnKeyDown = [this](TObject*, plat::WORD& key, TShiftState shift) { input_->KeyDown(key, shift); };
  Grid->OnLButtonDown = [this](TObject*, int x, int y, bool& handled) { input_->MouseDown(x, y, true, handled); };
  Grid->OnLButtonUp = [this](TObject*, int, int, bool& handled) {
    // A release that ends a press tracked by the input part goes no further; otherwise the grid
    // handles it and may have changed a column width.
    if (input_->ReleasePress()) {
      handled = true;
      return;
    }
    handled = false;
    if (bars_) bars_->UpdateColumns();   // the column may have been sized
    Grid->Invalidate();
  };
  Grid->OnRButtonDown = [this](TObject*, int x, int y, bool& handled) {
    input_->MouseDown(x, y, false, handled);
    // Overrides the input part's answer, so the grid still gets the right press.
    handled = false;
  };
  Grid->OnRButtonUp = [](TObject*, int, int, bool& handled) { handled = false; };
  Grid->OnMouseMove = [this](TObject*, TShiftState shift, int, int) { input_->MouseMove(shift); };
  Grid->OnDblClick = [this](TObject*) { input_->DblClick(); };
  Grid->OnTopLeftChanged = [this](TObject*) {
    if (bars_) {
      bars_->UpdateRows();
      bars_->UpdateColumns();
    }
    if (!keyScrolling_) Subscribe();
  };
  Grid->OnColumnMoved = [this](TObject*, int from, int to) {
    // The column table keeps the new order for every list of its kind.
    ColumnTable& table = tables_.Table(ChooseColumnTable(Shell().App().Markets(), currentBlock));
    table.MoveColumn(from, to);
    // The view's own attributes mirror the table's columns and need the same move, or the saved
    // pane state would keep the old order.
    MoveAttrColumn(attributes, from, to);
    Grid->Invalidate();
  };
  Tabs = std::make_unique<TTabSet>(this);
  Tabs->Font().SetName("Verdana");
  Tabs->Font().SetHeight(-12);
  Tabs->SetEndMargin(0);
  Tabs->OnChange = [this](TObject* sender) { TabsChange(sender); };
  Tabs->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { Activate(); };
  tabs_ = std::make_unique<ReportTabs>(ReportTabState{*Tabs, tabBlocks, tabCount, loadedTab, attributes, Shell()});
  inputLink_ = std::make_unique<InputLink>(*this);
  input_ = std::make_unique<ReportInput>(*inputLink_,
                                         ReportInputState{*Grid, *tabs_, model_, attributes, currentBlock, Shell(), keyScrolling_});
  bars_ = std::make_unique<ReportScrollBars>(static_cast<ReportScrollHost&>(*this), *Grid, this, keyScrolling_);
  // Has no effect until bars_ exists, so it comes after the last part is made.
  FormResize();
  Grid->show();
  Tabs->show();
}

// A resize can arrive while the controls are still being built; without the scroll bars there is
// nothing to lay out yet.
void TReport::FormResize() {
  if (!bars_) return;
  LayOut();
  bars_->UpdateRows();
  bars_->UpdateColumns();
}

void TReport::BarMoved() {
  Grid->SetFocus();
  Activate();
}

// Gives at least 1, even when the grid is too low to show a data row.
int TReport::VisibleRows() const { return std::max(1, Grid->VisibleRowCount()); }

STKPTR TReport::RowStock(int row) const {
  if (row < 0 || row >= RowCount()) return STKPTR();
  return model_.rows[static_cast<std::size_t>(row)].stock.Get();
}

// Grid row 0 is the header, so 0 can stand for an instrument that is not listed.
int TReport::FindGridRow(const STKPTR& stock) const {
  const int i = model_.FindRow(stock);
  return i < 0 ? 0 : i + 1;
}

void TReport::Subscribe() {
  // Posted, so the frame handles it after the current change of rows and top row is complete.
  if (PageFrame* frame = Shell().pageFrame) plat::PostMessage(frame->FrameHandle(), WM_SUBSCRIBE, 0, 0);
}

void TReport::HandToTrading(const STKPTR& stock) {
  // Of several panes, an inactive one must not change the contract in the trading window.
  if (!active) return;
  if (PageFrame* frame = Shell().pageFrame) frame->SetTradeContract(stock);
}

// An empty list still has grid row 1. Selecting it moves the cursor but keeps attributes.stock, so
// the remembered instrument is not lost. Both the old and the new row are repainted because the
// highlight spans the row.
void TReport::SelectGridRow(int row, bool handOver) {
  row = std::clamp(row, 1, std::max(1, Grid->RowCount() - 1));
  const int old = Grid->Row();
  Grid->SetRow(row);
  if (row - 1 < RowCount()) attributes.stock = model_.rows[static_cast<std::size_t>(row - 1)].stock;
  if (handOver && row - 1 < RowCount()) HandToTrading(attributes.stock.Get());
  RepaintRow(old);
  RepaintRow(row);
}

void TReport::RepaintRow(int row) {
  if (row < 0 || row >= Grid->RowCount()) return;
  for (int c = 0; c < Grid->ColCount(); ++c) {
    const plat::RECT r = Grid->CellRect(c, row);
    // Columns scrolled out of view have an empty rectangle and are skipped.
    if (r.right > r.left) plat::InvalidateRect(Grid->Handle(), &r, false);
  }
}

void TReport::RepaintGrid() { Grid->Invalidate(); }

void TReport::SetGridLines(bool on) {
  gridLines = on;
  Grid->Invalidate();
}

// Overwrites the attributes' columns and the model's sort column with those of the table for the
// current block. A caller that wants another sort column must save it first or set it afterwards.
// Column widths come from measured text, so the fonts have to be made before this runs.
void TReport::ApplyColumnTable() {
  const int t = ChooseColumnTable(Shell().App().Markets(), currentBlock);
  ColumnTable& table = tables_.Table(t);
  ApplyColumnTableTo(table, attributes);
  model_.sortColumn = table.sortColumn;
  ColumnFontMetrics m;
  plat::HDC dc = plat::GetDC(Handle());
  if (dc) {
    const auto measure = [dc](plat::HFONT font, std::string_view text, int& w, int& h) {
      plat::HGDIOBJ old = plat::SelectObject(dc, font);
      plat::SIZE s{};
      plat::GetTextExtentPoint32(dc, text, s);
      w = s.cx;
      h = s.cy;
      plat::SelectObject(dc, old);
    };
    measure(cells_.HeaderFont(), "字", m.headerCharWidth, m.headerHeight);
    measure(cells_.CellFont(), "8", m.digitWidth, m.cellHeight);
    // Per-character widths of a run of eight, rounded up: a name of Chinese and digits (沪铜2702)
    // then fits whatever fractional advances the font has.
    int run = 0, digitHeight = 0;
    measure(cells_.NameFont(), "字字字字字字字字", run, m.nameHeight);
    // Adding 7 before dividing rounds up: a run of 113 pixels gives 15 per character.
    m.nameCharWidth = (run + 7) / 8;
    measure(cells_.NameFont(), "88888888", run, digitHeight);
    m.nameDigitWidth = (run + 7) / 8;
    plat::ReleaseDC(Handle(), dc);
  }
  const int count = std::max(1, table.count);
  Grid->SetColCount(count);
  // At least one column stays outside the fixed part, so there is something to scroll and select.
  Grid->SetFixedCols(std::clamp(table.fixedColumns, 0, count - 1));
  Grid->SetDefaultRowHeight(std::max(DefaultRowHeight(m), 1));
  for (int c = 0; c < count; ++c) Grid->SetColWidths(c, ColumnPixelWidth(table, c, t, m));
}

void TReport::ApplyColors() {
  // The new fonts come first, since ApplyColumnTable measures them for widths and row height.
  cells_.MakeFonts();
  ApplyColumnTable();
  if (bars_) bars_->UpdateColumns();
  Grid->SetFixedColor(ListColour(Shell().App().Settings(), colour::kHeaderBackground));
  Grid->SetColor(ListColour(Shell().App().Settings(), colour::kRowBackground));
  Grid->Invalidate();
  Tabs->Invalidate();
  if (cmdBox) {
    cmdBox->background = ListColour(Shell().App().Settings(), colour::kRowBackground);
    cmdBox->Refresh();
  }
}

void TReport::LoadRowsOfBlock() {
  model_.LoadRows(currentBlock);
  // Hiding applies to the kinds below kBlockUser; a user's own block shows its members in full.
  if (currentBlock && currentBlock->kind < kBlockUser) RemoveHiddenRows();
}

// Looks up the hidden codes under the block's name. The rows are walked from the end so that an
// erase does not shift rows still to be visited, and the matching key goes too, keeping both
// arrays parallel. FindRow notices the changed row count and rebuilds its index.
void TReport::RemoveHiddenRows() {
  if (!currentBlock) return;
  const std::string value = plat::IniGetString(UserFile(Shell().App().Settings(), "HideCode.ini"), "Hide", currentBlock->NameUtf8(), "");
  if (value.empty()) return;
  const MarketRegistry& markets = Shell().App().Markets();
  for (int i = RowCount() - 1; i >= 0; --i) {
    if (CodeListed(value, CodeOf(markets, model_.rows[static_cast<std::size_t>(i)].stock))) {
      model_.rows.erase(model_.rows.begin() + i);
      if (i < static_cast<int>(model_.sortKeys.size())) model_.sortKeys.erase(model_.sortKeys.begin() + i);
    }
  }
}

void TReport::InitView() {
  if (!dropTarget_) {
    dropTarget_ = std::make_unique<InstrumentDropTarget>(Handle(), Shell().drops);
    // A target that could not be registered is dropped, so there is nothing to revoke on closing
    // and a later InitView tries again.
    if (!plat::RegisterDragDrop(Grid->Handle(), dropTarget_.get())) dropTarget_.reset();
  }
  const std::vector<std::uint16_t> open =
      OpenTabs(pendingTabs_.data(), static_cast<int>(pendingTabs_.size()),
               [this](int id) { return FindBlock(Shell().blockTable, id) != nullptr; });
  tabCount = 0;
  const TNotifyEvent change = std::move(Tabs->OnChange);
  // With the handler detached, clearing and refilling the tabs does not load a block at each step.
  // The chosen tab is loaded once, explicitly, after the handler is back.
  Tabs->OnChange = nullptr;
  Tabs->Clear();
  for (std::uint16_t id : open) {
    tabBlocks[tabCount++] = id;
    Tabs->Add(BlockTabTitle(FindBlock(Shell().blockTable, id)->NameUtf8()));
  }
  StoreTabIds(attributes, tabBlocks, tabCount);
  // Saved here because TabsChange and ApplyColumnTable both put the table's sort column in its
  // place; it is restored below if the column is shown.
  const std::uint32_t sort = static_cast<std::uint32_t>(model_.sortColumn);
  const int savedTop = attributes.topRow;
  int tab = static_cast<int>(std::find(tabBlocks, tabBlocks + tabCount, attributes.currentBlock) - tabBlocks);
  // When the remembered block has no tab, the first tab is taken, or -1 when no tab could be
  // opened.
  if (tab >= tabCount) tab = tabCount > 0 ? 0 : -1;
  Tabs->SetTabIndex(tab);
  Tabs->OnChange = change;
  if (tab >= 0) TabsChange(nullptr);
  ApplyColumnTable();
  const int count = std::min<int>(static_cast<int>(attributes.columnCount), 64);
  if (std::find(attributes.columns, attributes.columns + count, sort) != attributes.columns + count) {
    model_.sortColumn = static_cast<int>(sort);
  }
  const int r = FindGridRow(attributes.stock.Get());
  if (r > 0) {
    const GridPlace place = PlaceAfterSort(r, RowCount(), VisibleRows(), savedTop);
    Grid->SetTopRow(place.topRow);
    SelectGridRow(place.row, true);
  } else {
    Grid->SetTopRow(1);
    SelectGridRow(1, true);
  }
  // A new id makes answers to earlier requests stale before the sort is asked for again.
  ++model_.SortRequestId;
  RefreshSort(true);
  Grid->Invalidate();
  Subscribe();
}

// A null sender means the program changed the tab: the trading contract and the focus then stay as
// they are. Another sender stands for the user.
void TReport::TabsChange(TObject* sender) {
  const bool user = sender != nullptr;
  Tabs->SetSelectedColor(clBtnFace);
  // Raised before the block changes, so that a late answer for the previous block is discarded
  // instead of being matched to the new block's members.
  ++model_.SortRequestId;
  loadedTab = Tabs->TabIndex();
  if (loadedTab < 0 || loadedTab >= tabCount) return;
  attributes.currentBlock = tabBlocks[loadedTab];
  currentBlock = FindBlock(Shell().blockTable, tabBlocks[loadedTab]);
  if (!currentBlock || !currentBlock->items) return;
  ApplyColumnTable();
  LoadRowsOfBlock();
  int row = FindGridRow(attributes.stock.Get());
  if (row <= 0) row = 1;
  // One row more than the instruments for the header, and at least 2 so that a data row remains
  // below the fixed one: 40 instruments give 41, none give 2.
  Grid->SetRowCount(std::max(RowCount() + 1, 2));
  Grid->SetCol(Grid->FixedCols());
  const int visible = VisibleRows();
  int top = std::max(1, row - visible / 3);
  // Fills the last page. For row 38 of 40 with 30 visible, the top is first 38 - 10 = 28, which
  // would leave 13 rows on show, so it becomes 40 + 1 - 30 = 11.
  if (RowCount() - top + 1 < visible) top = std::max(1, RowCount() + 1 - visible);
  Grid->SetTopRow(top);
  Grid->SetRow(row);
  if (row - 1 < RowCount()) attributes.stock = model_.rows[static_cast<std::size_t>(row - 1)].stock;
  // The newly selected instrument is not handed over; trading gets a kNone stock in its place.
  if (user) HandToTrading(STKPTR(255, 255, STKPTR::kNone));
  bars_->UpdateRows();
  bars_->UpdateColumns();
  // Before the pane is initialised neither is done here; InitView sorts and subscribes at its end.
  if (initialised) {
    RefreshSort(user);
    Subscribe();
  }
  Grid->Invalidate();
  if (user) Grid->SetFocus();
}

void TReport::RefreshSort(bool feedback) {
  const SortAction action = model_.RefreshSort(currentBlock, NormalSortRequests(Shell().App()));
  // A server sort has not moved any rows yet; WM_SORTED_LIST_READY places them when the answer
  // arrives. Keep leaves order and selection alone.
  if (action == SortAction::Server || action == SortAction::Keep) return;
  Grid->SetRowCount(std::max(RowCount() + 1, 2));
  GridPlace place;
  if (model_.resetToTop && (action == SortAction::Position || loadedTab >= 0)) {
    // The wish is used up by one placement, and the default place of row 1 and top 1 stands.
    model_.resetToTop = false;
  } else {
    const int r = FindGridRow(attributes.stock.Get());
    // A saved top row has meaning only in position order, where the same rows come back in the
    // same places.
    place = PlaceAfterSort(r, RowCount(), VisibleRows(), action == SortAction::Position ? attributes.topRow : 0);
  }
  Grid->SetTopRow(place.topRow);
  Grid->SetRow(place.row);
  if (place.row - 1 < RowCount()) attributes.stock = model_.rows[static_cast<std::size_t>(place.row - 1)].stock;
  if (feedback) HandToTrading(STKPTR(255, 255, STKPTR::kNone));
  Grid->Invalidate();
}

// Opens the block's tab if there is none yet, selects it, then sorts by the given column. When no
// further tab fits, the user is told and nothing changes, the sort included.
void TReport::ShowBlockTab(int block, std::intptr_t column) {
  int tab = tabs_->Find(block);
  if (tab < 0) {
    if (tabCount >= kMaxReportTabs) {
      plat::MessageBox(Handle(), kTooManyBlocksText, "提示", plat::MB_OK | plat::MB_ICONINFORMATION);
      return;
    }
    tabs_->Add(block);
    tab = tabCount - 1;
  }
  if (Tabs->TabIndex() != tab) Tabs->SetTabIndex(tab);
  // Panes reused for a new content get a record's address here instead; it names no column.
  if (column < 0 || column >= kQuoteColumnIds) return;
  // A tab change brings in the column table's own sort column, so the requested one is set after
  // it.
  model_.sortColumn = static_cast<int>(column);
  ++model_.SortRequestId;
  RefreshSort(true);
  if (column == 0 || column == 1 || column == 9) Grid->Invalidate();
}

// Tick 0 pages the list forward and returns to the first row from the last. Tick 1 repeats the
// current sort with fresh values, and tick 2 asks for the speeds of the visible rows.
void TReport::PaneTimer(int tick) {
  if (tick == 0) {
    if (Grid->Row() != Grid->RowCount() - 1) {
      // Down and up, as a pressed key, so that the scroll-key state ends with it.
      plat::PostMessage(Grid->Handle(), plat::WM_KEYDOWN, plat::VK_NEXT, 0);
      plat::PostMessage(Grid->Handle(), plat::WM_KEYUP, plat::VK_NEXT, 0);
    } else {
      SelectGridRow(1, true);
      Grid->SetTopRow(1);
      Subscribe();
    }
  } else if (tick == 1) {
    const int s = model_.sortColumn;
    bool zoomOk = true;
    if (ownerPage) {
      for (int i = 0; i < ownerPage->panes.GetCount(); ++i) {
        TMultiViewChild* pane = ownerPage->panes.GetAt(i);
        if (pane && pane != this && pane->zoomed) zoomOk = false;
      }
    }
    // The repeated sort is left out while another pane of the page is zoomed or when there is
    // nobody to send the request to.
    if (zoomOk && s != 0 && s != 1 && s != 9 && NormalSortRequests(Shell().App())) {
      ++model_.SortRequestId;
      RefreshSort(true);
    }
  } else if (tick == 2) {
    const int count = std::min<int>(static_cast<int>(attributes.columnCount), 64);
    const bool hasSpeed = std::find(attributes.columns, attributes.columns + count, kColSpeed) != attributes.columns + count;
    // A sort by speed already writes the speeds into the stores when its answer is read, so a
    // separate request is needed only for other sort columns.
    if (loadedTab >= 0 && hasSpeed && model_.sortColumn != kColSpeed) {
      TMFrame* frame = Frame();
      // The top grid row counts from 1 and RequestSpeeds expects an index into the rows, hence the
      // - 1.
      RequestSpeeds(model_.rows, Grid->TopRow() - 1, VisibleRows(),
                    [frame](int m, int g) { return !frame || frame->HasMarketRight(m, g); }, NormalSortRequests(Shell().App()),
                    paneId);
    }
  }
}

int TReport::ViewCommand(int code, STKPTR stock, int p1, std::intptr_t p2) {
  switch (code) {
    case kCmdQuoteChanged: {
      const int r = FindGridRow(stock);
      if (r <= 0) break;
      // A non-zero p2 is kept as the row's change mark together with the current clock, and
      // TimerTick clears it once it is no longer fresh. With 0 the row is just repainted.
      if (p2 != 0) {
        ReportRow& row = model_.rows[static_cast<std::size_t>(r - 1)];
        row.key32 = static_cast<std::uint32_t>(p2);
        row.key16 = ChangeClock;
      }
      // The additional row covers one that is partly visible at the bottom edge.
      if (r >= Grid->TopRow() && r < Grid->TopRow() + VisibleRows() + 1) RepaintRow(r);
      break;
    }
    case kCmdShowStock:
      ShowBlockTab(p1 & 0xFFFF, p2);
      break;
    case kCmdTimer:
      PaneTimer(p1);
      break;
    case kCmdBlockChanged: {
      const int tab = static_cast<int>(std::find(tabBlocks, tabBlocks + tabCount, p1) - tabBlocks);
      if (tab >= tabCount) break;
      if (BlockGroupEntry* b = FindBlock(Shell().blockTable, p1)) Tabs->SetTitle(tab, BlockTabTitle(b->NameUtf8()));
      // Only the tab on display has its rows in the model; another tab reads the block when it is
      // selected.
      if (tab == loadedTab) TabsChange(Tabs.get());
      break;
    }
    case kCmdFontStep: {
      const int before = attributes.fontStep;
      if (p1 > 0 && attributes.fontStep < 10) ++attributes.fontStep;
      if (p1 < 0 && attributes.fontStep > 0) --attributes.fontStep;
      // The step stays between 0 and 10. At either end nothing changes, and fonts and columns are
      // not rebuilt.
      if (attributes.fontStep != before) {
        cells_.MakeFonts();
        ApplyColumnTable();
        bars_->UpdateRows();
        bars_->UpdateColumns();
        Grid->Invalidate();
      }
      break;
    }
    default:
      break;
  }
  return 1;
}

// Looks at the rows on screen only. A marked row that has scrolled away keeps its mark, which is
// checked again at the first tick after it comes back into view.
void TReport::TimerTick() {
  ChangeClock = NextChangeClock(ChangeClock);
  const int top = Grid->TopRow();
  const int last = std::min(RowCount(), top + VisibleRows());
  for (int r = top; r <= last; ++r) {
    ReportRow& row = model_.rows[static_cast<std::size_t>(r - 1)];
    if (row.key32 != 0 && !ChangeIsFresh(ChangeClock, row.key16)) {
      row.key32 = 0;
      RepaintRow(r);
    }
  }
}

// Appends the visible instruments to a list that may already hold entries. The limit therefore
// applies to the list as a whole, and an instrument found in it is not added twice. Markets
// without rights are left out when there is a frame to ask.
void TReport::CollectCodes(EArray<STKMS>* list, bool missingStatsOnly) {
  if (!list) return;
  TMFrame* frame = Frame();
  const int top = Grid->TopRow();
  const int last = std::min(RowCount(), top + VisibleRows());
  for (int r = top; r <= last && list->GetCount() < kMaxSubscribed; ++r) {
    const StkField& s = model_.rows[static_cast<std::size_t>(r - 1)].stock;
    if (frame && !frame->HasMarketRight(s.market, s.group)) continue;
    if (missingStatsOnly) {
      const TMarketData* store = Shell().App().Markets().GetMarket(s.market);
      // Skips an instrument only when its static data is known to be loaded; without a store or
      // static table it is still asked for.
      if (store && store->staticInfo && s.index < store->instrumentCount && store->staticInfo[s.index].loaded) continue;
    }
    const STKMS key{s.market, s.index};
    bool known = false;
    for (int i = list->GetCount() - 1; i >= 0 && !known; --i) known = list->GetAt(i) == key;
    if (!known) list->Add(key);
  }
}

void TReport::AddRealtimeCodes(EArray<STKMS>* list) {
  if (ownerPage) {
    for (int i = 0; i < ownerPage->panes.GetCount(); ++i) {
      TMultiViewChild* pane = ownerPage->panes.GetAt(i);
      // While another pane of the page is zoomed, this list adds no codes to the realtime
      // subscription.
      if (pane && pane != this && pane->zoomed) return;
    }
  }
  CollectCodes(list, false);
}

void TReport::AddMissingStatCodes(EArray<STKMS>* list) { CollectCodes(list, true); }

plat::LRESULT TReport::WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) {
  switch (msg) {
    case plat::WM_TIMER:
      if (wParam == kChangeTimer) {
        TimerTick();
        return 0;
      }
      break;
    case WM_SORTED_LIST_READY: {
      // The low word of wParam is the number of the answer file and lParam is the request id it
      // belongs to. The model deletes the file or leaves it, depending on the outcome.
      const auto answer = model_.OnSortedListReady(currentBlock, static_cast<int>(wParam & 0xFFFF),
                                                   static_cast<std::uint32_t>(lParam));
      if (answer != ReportSortModel::Answer::Sorted) {
        if (answer == ReportSortModel::Answer::Unreadable) Grid->SetFocus();
        return 0;
      }
      // Loading the answer refills the rows from the block, which brings the hidden ones back.
      // They can be removed only now, because the file's records are matched to members by
      // position.
      if (currentBlock && currentBlock->kind < kBlockUser) RemoveHiddenRows();
      Grid->SetRowCount(std::max(RowCount() + 1, 2));
      GridPlace place;
      if (model_.resetToTop) {
        model_.resetToTop = false;
      } else {
        // Follows the selected instrument to its new row. No saved top row is passed, so the row
        // lands near the top third.
        place = PlaceAfterSort(FindGridRow(attributes.stock.Get()), RowCount(), VisibleRows());
      }
      Grid->SetTopRow(place.topRow);
      Grid->SetRow(place.row);
      if (place.row - 1 < RowCount()) attributes.stock = model_.rows[static_cast<std::size_t>(place.row - 1)].stock;
      HandToTrading(STKPTR(255, 255, STKPTR::kNone));
      Grid->Invalidate();
      Subscribe();
      Grid->SetFocus();
      return 0;
    }
    case WM_REPORT_SORT:
      // For a server column the wish outlives this call: RefreshSort returns early, and the answer
      // message uses it when it places the rows.
      model_.resetToTop = true;
      model_.descending = true;
      model_.sortColumn = static_cast<int>(wParam);
      ++model_.SortRequestId;
      RefreshSort(true);
      return 0;
    case WM_DROP_CODES: {
      Activate();
      // The message carries a ticket for the text rather than the text itself; if Take gives
      // nothing back, the drop is answered with -1.
      const std::optional<std::string> text = Shell().drops.Take(static_cast<std::uint32_t>(wParam));
      if (!text) return -1;
      return input_->DropCodes(*text, plat::POINT{plat::GET_X_LPARAM(lParam), plat::GET_Y_LPARAM(lParam)});
    }
    case plat::WM_LBUTTONDOWN:
    case plat::WM_RBUTTONDOWN:
      Activate();
      break;
    case plat::WM_ACTIVATE:
      Grid->SetFocus();
      break;
    default:
      break;
  }
  return TChildView::WndProc(hwnd, msg, wParam, lParam);
}

// Tries the list on display first, then the other tabs in order, and finally opens the tab of the
// instrument's market. Trading is not told in any of these cases.
void TReport::LocateStock(const STKPTR& stock) {
  const int r = FindGridRow(stock);
  if (r > 0 && currentBlock) {
    SelectGridRow(r, false);
    return;
  }
  for (int t = 0; t < tabCount; ++t) {
    // The loaded tab's rows have just been searched.
    if (t == loadedTab && Tabs->TabIndex() >= 0) continue;
    if (!BlockHolds(FindBlock(Shell().blockTable, tabBlocks[t]), stock)) continue;
    tabs_->SelectQuietly(t);
    // Set before the load, because TabsChange picks its row from attributes.stock.
    attributes.stock.Set(stock);
    TabsChange(nullptr);
    SelectGridRow(std::max(FindGridRow(stock), 1), false);
    return;
  }
  if (tabCount >= kMaxReportTabs) {
    // The first tab is loaded before the last is deleted, so the deleted tab is not the one on
    // display.
    tabs_->SelectQuietly(0);
    TabsChange(nullptr);
    Tabs->Delete(tabCount - 1);
    --tabCount;
  }
  tabs_->Add(stock.market);
  tabs_->SelectQuietly(tabCount - 1);
  attributes.stock.Set(stock);
  TabsChange(nullptr);
  // Falls back to row 1 when the market's list does not show the instrument, for example because
  // its code is hidden.
  SelectGridRow(std::max(FindGridRow(stock), 1), false);
}

// The loaded tab is closed if others remain. A sole loaded tab is replaced by the first system
// block, so the pane does not end up without tabs. A tab that is not loaded is simply removed.
void TReport::RemoveBlockTab(int block) {
  const bool loaded = loadedTab >= 0 && loadedTab < tabCount && tabBlocks[loadedTab] == block;
  if (loaded && tabCount > 1) {
    tabs_->CloseLoaded();
    return;
  }
  if (loaded) {
    const std::string sys = plat::IniGetString(ProgramFile("..\\CFG\\SETTING.INI"), "PARAMETER", "SysBlocks",
                                               "上海期货 大连商品 郑州商品 美汇 上海黄金 LME");
    TBlockGroup* blocks = Shell().blockTable;
    // The names are separated by blanks and the first is taken: the default text yields 上海期货. A
    // text without a blank is used whole. If no block has that name, the tab is reset to id 0.
    BlockGroupEntry* first = blocks ? blocks->FindGroupByName(sys.substr(0, sys.find(' '))) : nullptr;
    tabs_->ResetTo(first ? first->id : 0);
    TabsChange(Tabs.get());
    return;
  }
  RemoveTab(tabs_->Find(block));
}

void TReport::RemoveTab(int tab) {
  if (tab < 0 || tab >= tabCount) return;
  tabs_->Remove(tab);
  // Tabs to the right of the removed one move down by one, so the loaded index is read back from
  // the control.
  if (loadedTab > tab) loadedTab = Tabs->TabIndex();
}

void TReport::AppendTab(int block, std::string_view captionUtf8) {
  tabs_->Append(block, captionUtf8);
}

// Tabs and sort column come from the live members, since the attributes may lag behind them; the
// column count is capped at the 64 slots of the array.
ReportPaneState TReport::ReportState() const {
  ReportPaneState s;
  s.topRow = Grid->TopRow();
  s.tabIds.assign(tabBlocks, tabBlocks + tabCount);
  s.currentBlock = attributes.currentBlock;
  s.columns.assign(attributes.columns, attributes.columns + std::min<std::uint32_t>(attributes.columnCount, 64));
  s.sortColumn = static_cast<std::uint32_t>(model_.sortColumn);
  s.fixedColumns = attributes.fixedColumns;
  return s;
}

void TReport::FormClose(CloseAction& action) {
  // Timer and drop registration end while the window handles still exist. Resetting dropTarget_
  // also tells the destructor that nothing is left to revoke.
  plat::KillTimer(Handle(), kChangeTimer);
  if (dropTarget_) {
    plat::RevokeDragDrop(Grid->Handle());
    dropTarget_.reset();
  }
  TChildView::FormClose(action);
  // Set after the base call so that it prevails over whatever action the base chose.
  action = CloseAction::caFree;
}

TMultiViewChild* CreateReportView(TMultiViewMain* page, VIEW_ATTR_12* attr, MVCDATA_12* data,
                                  EArray<VIEW_ATTR_12>* history, SplitNode* node, ColumnTableSet& tables) {
  return new TReport(page, attr, data, history, node, tables);
}

}  // namespace zenterm
