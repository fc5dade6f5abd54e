/*
 * Keeps the state of a list window and fills its grids. The filter bar and the query choice write
 * into Filter, RefreshData follows, and PartChanged tells the views which part to redraw.
 * ReloadWithGauge rebuilds a grid from records and hands the accepted ones to a write function;
 * OrderRowWriter can fill such a row, matching columns to record fields by name. SaveSpot and
 * RestoreSpot carry focus and selection over a rebuild by key, as row numbers do not survive it.
 */
#include "orderclient/windows/list_window.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

#include <QHeaderView>

#include "orderclient/share/dictionaries.h"
#include "orderclient/share/global.h"
#include "orderclient/share/list_head_setup.h"
#include "orderclient/windows/list_grids.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/vkeys.h"

namespace corvord {

// ---- filter bar

void TfamQueryBar::ResetAccounts() {
  // A personal user's accounts stay as they are. For others the focus is asked for only when the
  // bar, its window and the main window are all visible, so a hidden list does not pull it; the
  // view acts on the request when PartChanged runs.
  if (TOrderWork::IsPersonalUser(owner_.Engine().UserType())) return;
  edQuery.clear();
  edQuery2.clear();
  if (Visible && owner_.Visible() && owner_.Host().MainVisible()) FocusedEdit = 1;
  owner_.PartChanged(ListPart::FilterBar);
}

// The edits keep the padded accounts while the filter gets them trimmed. Filter is set before the
// refresh that uses it; without a grid the range is stored and nothing is reloaded.
void TfamQueryBar::ApplyAccountRange() {
  edQuery = PadAccount(edQuery, owner_.Options());
  edQuery2 = PadAccount(edQuery2, owner_.Options());
  owner_.Filter.StartUserNo = TrimText(edQuery);
  owner_.Filter.EndUserNo = TrimText(edQuery2);
  owner_.PartChanged(ListPart::FilterBar);
  if (grid_) owner_.RefreshData();
}

void TfamQueryBar::sbtnQueryClick() {
  if (!grid_) return;
  if (auto choice = owner_.Host().AskQuery(owner_.OffersOperatorRow())) owner_.SetOwnerFilter(*choice);
}

void TfamQueryBar::sbtnStatClick() {
  if (grid_) ShowStatistics();
}

void TfamQueryBar::sbtnRefClick() { owner_.RefreshData(); }

void TfamQueryBar::edQuery2Enter() {
  edQuery2 = edQuery;
  FocusedEdit = 2;
}

void TfamQueryBar::edQueryExit(int which) {
  std::string& t = which == 2 ? edQuery2 : edQuery;
  t = PadAccount(t, owner_.Options());
}

TfamQueryBar::KeyAction TfamQueryBar::edQueryKeyDown(int which, int vk, bool ctrl) {
  // With Ctrl held every key passes, Enter included. Otherwise Enter steps on from the start
  // account and applies the range in the end account; arrow keys act as Tab only where the
  // settings turn that on.
  if (ctrl) return KeyAction::Pass;
  const TConfig& c = Global().Config;
  if (vk == plat::VK_RETURN) {
    if (which == 2) {
      ApplyAccountRange();
      return KeyAction::ApplyRange;
    }
    return KeyAction::Tab;
  }
  if ((vk == plat::VK_DOWN && c.UpDownIsTab) || (vk == plat::VK_RIGHT && c.LeftRightIsTab)) return KeyAction::Tab;
  if ((vk == plat::VK_UP && c.UpDownIsTab) || (vk == plat::VK_LEFT && c.LeftRightIsTab)) return KeyAction::ShiftTab;
  return KeyAction::Pass;
}

void TfamQueryBar::ShowStatistics() {
  // The range is applied first, so the totals are counted after the refresh for the typed
  // accounts. If there are no totals, no message appears and the last text is kept.
  ApplyAccountRange();
  if (!grid_) return;
  const std::optional<GridTotals> t = CountGridVolumes(grid_->Model());
  if (!t) return;
  lastStatistics_ = StatisticsText(*t);
  owner_.Host().Inform(lastStatistics_);
}

// ---- base form

TFatherForm::TFatherForm(ListEngine& engine, ListHost& host, std::string name, std::string caption, int tag)
    : Tag(tag), engine_(engine), host_(host), name_(std::move(name)), caption_(std::move(caption)), filterBar_(*this) {
  options_ = ReadListOptions(engine.ConfigFile());
}

TFatherForm::~TFatherForm() = default;

// The base refresh renews the two text lines and no rows. Passing the stored flag leaves the
// footer's visibility as it was.
void TFatherForm::RefreshData() {
  ShowFilterText();
  ShowFooter(footerVisible_);
}

void TFatherForm::DoShow() {
  // visible_ comes first, since later steps may ask Visible(), as ResetAccounts does. ClearFilter
  // runs before OnShow, so a filter that OnShow sets is not wiped.
  visible_ = true;
  ApplyGridStyles();
  ClearFilter();
  OnShow();
  // The show steps decide whether the bar is there.
  PartChanged(ListPart::FilterBar);
}

void TFatherForm::ClearFilter() {
  Filter.Clear();
  RefreshData();
}

bool TFatherForm::MatchRecord(const TOrderRec& r) const {
  // Each one-character field gets a terminating zero to be passed as text; a field that is 0
  // becomes an empty string.
  const char trade[2] = {r.Trade, 0}, direct[2] = {r.Direct, 0}, offset[2] = {r.Offset, 0};
  return Filter.Match(r.UserNO.view(), trade, r.Commodity.view(), direct, offset, r.OrderOperator.Utf8());
}

void TFatherForm::ShowFilterText() {
  filterPanelMade_ = true;
  filterLabel_ = FilterText(Filter);
  filterPanelVisible_ = !filterLabel_.empty();
  PartChanged(ListPart::FilterText);
}

void TFatherForm::ShowFooter(bool visible) {
  footerMade_ = true;
  footerVisible_ = visible;
  // The handler writes into a fresh string, so one that writes nothing empties the footer; with no
  // handler the old text stays.
  if (OnGatFooterText) {
    std::string text;
    OnGatFooterText(text);
    footerText_ = text;
  }
  PartChanged(ListPart::Footer);
}

void TFatherForm::SetGaugeVisible(bool visible) {
  if (visible) {
    // timesShown counts appearances, so a second call with true while the gauge exists adds
    // nothing.
    if (!gauge_.exists) ++gauge_.timesShown;
    gauge_.exists = true;
  } else {
    gauge_.exists = false;
    gauge_.max = gauge_.position = 0;
  }
  PartChanged(ListPart::Gauge);
}

void TFatherForm::SetGaugeMax(int count) {
  if (!gauge_.exists) return;
  gauge_.max = count;
  PartChanged(ListPart::Gauge);
}

void TFatherForm::SetGaugeProgress(int position) {
  // Without a gauge this does nothing, so a reload can report its progress whether or not
  // StartGauge made one.
  if (!gauge_.exists) return;
  gauge_.position = position;
  PartChanged(ListPart::Gauge);
}

void TFatherForm::StartGauge(int count) {
  // No message pumping while the gauge moves: the rows change under the data lock.
  if (count <= Global().Settings.MaxRefCount) return;
  // The gauge must exist before its range is set, as SetGaugeMax ignores a missing one. If
  // MaxRefCount were 500, 500 records would show no gauge and 501 would.
  SetGaugeVisible(true);
  SetGaugeMax(count);
}

void TFatherForm::KeepTopRowFocused(plat::TreeList& grid) {
  if (grid.RowCount() == 0) return;
  const bool personal = TOrderWork::IsPersonalUser(engine_.UserType());
  // Personal users go to the top row in any case; others only if row 1 is selected, which is where
  // the old top row stands after one row came in above it. A single selected row is deselected
  // first, so a selection of 1 becomes 0; with two or more the loop is skipped and row 0 is
  // selected besides.
  if (!personal && !(grid.RowCount() > 1 && grid.IsRowSelected(1))) return;
  if (grid.SelectedRows().size() < 2)
    for (int r : grid.SelectedRows()) grid.SelectRow(r, false);
  grid.SetFocusedRow(0);
  grid.SelectRow(0, true);
}

void TFatherForm::ApplyGridStyles() {
  if (Tag == 1000) return;
  int n = 0;
  for (plat::TreeList* g : Grids()) {
    if (!g) continue;
    host_.CopyGridStyle(*g);
    if (++n == 2) break;
  }
  // Captions stay whole in the header font the style gave ("平仓盯市盈亏" is wider than 80 pixels).
  for (plat::TreeList* g : Grids()) {
    if (!g) continue;
    for (int c = 0; c < g->ColumnCount(); ++c) {
      // Columns are only widened: one of 60 pixels whose caption needs 95 becomes 95, while one of
      // 120 stays. Hidden columns are left alone.
      const int whole = g->horizontalHeader()->sectionSizeHint(c);
      if (g->Column(c).visible && g->columnWidth(c) < whole) g->SetColumnWidth(c, whole);
    }
  }
}

void TFatherForm::FitColumnsClick(plat::TreeList& grid) {
  grid.resizeColumnsToContents();
  // The layout file keeps the widths the grid's columns hold.
  for (int c = 0; c < grid.ColumnCount(); ++c)
    if (grid.Column(c).visible) grid.SetColumnWidth(c, grid.columnWidth(c));
}

void TFatherForm::SetOwnerFilter(const QueryChoice& choice) {
  if (!TakesQueryFilter()) return;
  ApplyQueryChoice(Filter, choice);
  RefreshData();
}

std::string TFatherForm::LayoutFile(std::string_view stem) const {
  return engine_.StyleFolder() + std::string(stem) + "cxGrid.Ini";
}

bool TFatherForm::RestoreLayout(plat::TreeList& grid, std::string_view gridName, std::string_view stem) {
  const std::string file = LayoutFile(stem);
  if (!plat::FileExists(file)) return false;
  // Window and grid name form the key, so windows given the same stem can share one file.
  // SaveLayout builds the same key; change both together or saved layouts are no longer found.
  return grid.LoadLayout(file, name_ + "_" + std::string(gridName));
}

bool TFatherForm::SaveLayout(const plat::TreeList& grid, std::string_view gridName, std::string_view stem) const {
  return grid.SaveLayout(LayoutFile(stem), name_ + "_" + std::string(gridName));
}

void TFatherForm::ReloadWithGauge(plat::TreeList& grid, const std::vector<TOrderRec*>& records, bool capped,
                                  const std::function<bool(const TOrderRec&)>& accept,
                                  const std::function<void(int, const TOrderRec&)>& write) {
  plat::TreeListModel& m = grid.Model();
  // The record pointers must be non-null and stay valid until the loop ends. The focus is set only
  // after EndUpdate, when the rows are final.
  m.BeginUpdate();
  const int count = static_cast<int>(records.size());
  StartGauge(count);
  m.Clear();
  for (int i = 0; i < count; ++i) {
    // The cap counts rows, not records, so refused records use none of it; the progress counts
    // records and moves for refused ones too.
    if (capped && ReachedListMaxCount(m.RowCount())) break;
    SetGaugeProgress(i);
    const TOrderRec& r = *records[static_cast<std::size_t>(i)];
    if (!accept(r)) continue;
    write(m.AddRow(), r);
  }
  m.EndUpdate();
  if (m.RowCount() > 0) grid.SetFocusedRow(0);
  SetGaugeVisible(false);
}

// ---- columns

OrderField OrderFieldOf(std::string_view columnName) {
  // Built once, on the first call. Keys must be in lower case, because the column name is lowered
  // before the lookup. A name with no entry gives None, and OrderRowWriter leaves such a column's
  // cells alone.
  static const std::unordered_map<std::string, OrderField> kFields = {
      {"dxorderno", OrderField::OrderNo},         {"dxuserno", OrderField::UserNo},
      {"dxorderstatus", OrderField::OrderStatus}, {"dxcommodity", OrderField::Commodity},
      {"dxcommodity2", OrderField::Commodity2},   {"dxdirect", OrderField::Direct},
      {"dxoffset", OrderField::Offset},           {"dxhedge", OrderField::Hedge},
      {"dxtrade", OrderField::Trade},             {"dxprice", OrderField::Price},
      {"dxvol", OrderField::Vol},                 {"dxcvol", OrderField::CVol},
      {"dxcprice", OrderField::CPrice},           {"dxordertype", OrderField::Ordertype},
      {"dxorderdate", OrderField::OrderDate},     {"dxordertime", OrderField::OrderTime},
      {"dxvalidtime", OrderField::ValidTime},     {"dxcommittime", OrderField::CommitTime},
      {"dxwdtime", OrderField::WDTime},           {"dxtriggermode", OrderField::TriggerMode},
      {"dxtriggercondition", OrderField::TriggerCondition},
      {"dxtriggerprice", OrderField::TriggerPrice},
      {"dxstoploseprice", OrderField::StopLosePrice},
      {"dxstopprofitprice", OrderField::StopProfitPrice},
      {"dxopenprice", OrderField::OpenPrice},     {"dxorderoperator", OrderField::OrderOperator},
      {"dxordercanceler", OrderField::OrderCanceler},
      {"dxorderecho", OrderField::OrderEcho},     {"dxlocalno", OrderField::LocalNo},
      {"dxlocal", OrderField::LocalNo},           {"dxsysno", OrderField::SysNo},
      {"dxtradeno", OrderField::TradeNo},         {"dxmember", OrderField::Member},
      {"dxpos", OrderField::Pos},                 {"dxmanualflag", OrderField::ManualFlag},
      {"dxcovertype", OrderField::CoverType},     {"dxmatchno", OrderField::MatchNo},
      {"dxopenmatchno", OrderField::OpenMatchNo}, {"dxctime", OrderField::CTime},
      {"dxcmbtype", OrderField::CmbType},         {"dxctype", OrderField::CType},
      {"dxstreamno", OrderField::StreamNO},       {"dxliquidateno", OrderField::LiquidateNo},
      {"dxliquidatedate", OrderField::LiquidateDate},
      {"dxprofit", OrderField::Profit},           {"dxdayprofit", OrderField::DayProfit},
      {"dxkey", OrderField::Key},
  };
  std::string lower(columnName);
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  auto it = kFields.find(lower);
  return it == kFields.end() ? OrderField::None : it->second;
}

OrderRowWriter::OrderRowWriter(const plat::TreeListModel& grid, TOrderWork& work, CPriceStyle cprice)
    : work_(work), cprice_(cprice) {
  // The position in fields_ is the column index. It is worked out once here, so the grid given to
  // Write needs the same columns in the same order.
  fields_.reserve(static_cast<std::size_t>(grid.ColumnCount()));
  for (int c = 0; c < grid.ColumnCount(); ++c) fields_.push_back(OrderFieldOf(grid.Column(c).name));
}

void OrderRowWriter::Write(plat::TreeListModel& grid, int row, const TOrderRec& rec) const {
  for (std::size_t c = 0; c < fields_.size(); ++c)
    if (fields_[c] != OrderField::None) grid.SetCell(row, static_cast<int>(c), Text(fields_[c], rec));
}

namespace {

// A 0 character gives an empty cell, not a text holding a zero byte.
std::string Char1(char c) { return c ? std::string(1, c) : std::string(); }

std::string Number(double v) { return Fixed2(v); }

}  // namespace

std::string OrderRowWriter::Text(OrderField f, const TOrderRec& r) const {
  const std::string_view code = r.Commodity.view();
  auto price = [&](double v) { return work_.FormatPrice(code, {}, "UnUses", v); };
  switch (f) {
    case OrderField::None: return {};
    case OrderField::OrderNo: return r.OrderNO.str();
    case OrderField::UserNo: return r.UserNO.str();
    case OrderField::OrderStatus: return r.OrderStatus.str();
    case OrderField::Commodity: return r.Commodity.str();
    case OrderField::Commodity2: return r.Commodity2.str();
    case OrderField::Direct: return Char1(r.Direct);
    case OrderField::Offset: return Char1(r.Offset);
    case OrderField::Hedge: return Char1(r.Hedge);
    case OrderField::Trade: return Char1(r.Trade);
    case OrderField::Price: return price(r.Price);
    case OrderField::Vol: return std::to_string(r.Vol);
    case OrderField::CVol: return std::to_string(r.CVol);
    case OrderField::CPrice: return cprice_ == CPriceStyle::Fixed2 ? Fixed2(r.CPrice) : price(r.CPrice);
    case OrderField::Ordertype: return std::to_string(r.OrderType);
    case OrderField::OrderDate: return r.OrderDate.str();
    case OrderField::OrderTime: return r.OrderTime.str();
    case OrderField::ValidTime: return DatePart(r.ValidTime.view());
    case OrderField::CommitTime: return r.CommitTime.str();
    case OrderField::WDTime: return r.WDTime.str();
    case OrderField::TriggerMode: return Char1(r.TriggerMode);
    case OrderField::TriggerCondition: return Char1(r.TriggerCondition);
    case OrderField::TriggerPrice: return price(r.TriggerPrice);
    case OrderField::StopLosePrice: return price(r.StopLosePrice);
    case OrderField::StopProfitPrice: return price(r.StopProfitPrice);
    case OrderField::OpenPrice: return price(r.OpenPrice);
    case OrderField::OrderOperator: return r.OrderOperator.Utf8();
    case OrderField::OrderCanceler: return r.OrderCanceler.Utf8();
    case OrderField::OrderEcho: return r.OrderEcho.Utf8();
    case OrderField::LocalNo: return r.LocalNO.str();
    case OrderField::SysNo: return r.SysNO.str();
    case OrderField::TradeNo: return r.TradeNO.str();
    case OrderField::Member: return r.Member.str();
    case OrderField::Pos: return r.POS.str();
    case OrderField::ManualFlag: return Char1(r.ManualFlag);
    case OrderField::CoverType: return std::to_string(r.UserIndex);
    case OrderField::MatchNo: return r.CmbMatchNO.str();   // the engine keeps the one match number here
    case OrderField::OpenMatchNo: return {};   // not kept by the engine
    case OrderField::CTime: return r.CTime.str();
    case OrderField::CmbType: return std::to_string(r.CmbType);
    case OrderField::CType: return Char1(r.CType);
    case OrderField::StreamNO: return r.StreamNO.str();
    case OrderField::LiquidateNo: return r.LiquidateNO.str();
    case OrderField::LiquidateDate: return r.LiquidateDate.str();
    case OrderField::Profit: return Number(r.Profit);
    case OrderField::DayProfit: return Number(r.Dayprofit);
    case OrderField::Key: return r.Key.str();
  }
  // The switch has no default, which lets a compiler warn about a field without a case; this line
  // serves a value outside the enum.
  return {};
}

namespace {

}  // namespace

// True when a comes before b in a descending list. The keys are trimmed, case is ignored, and text
// is compared, not numbers: 9 comes before 10 because '9' is above '1', and A12 before A1 because
// it is longer. Equal keys give false, which std::stable_sort needs.
bool KeyAfter(std::string_view a, std::string_view b) {
  a = plat::Trim(a);
  b = plat::Trim(b);
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const int x = std::tolower(static_cast<unsigned char>(a[i]));
    const int y = std::tolower(static_cast<unsigned char>(b[i]));
    if (x != y) return x > y;
  }
  return a.size() > b.size();
}

void SortByOrderNoDesc(std::vector<TOrderRec*>& records) {
  // Records with equal order numbers keep the order they came in.
  std::stable_sort(records.begin(), records.end(),
                   [](const TOrderRec* a, const TOrderRec* b) { return KeyAfter(a->OrderNO.view(), b->OrderNO.view()); });
}

void SortByKeyDesc(std::vector<TOrderRec*>& records) {
  std::stable_sort(records.begin(), records.end(),
                   [](const TOrderRec* a, const TOrderRec* b) { return KeyAfter(a->Key.view(), b->Key.view()); });
}

// Remembers rows by key text, so it has to run before the reload. With no key column the spot
// stays empty, and an empty focused text makes RestoreSpot leave the focus alone.
GridSpot SaveSpot(const plat::TreeList& grid) {
  GridSpot spot;
  const int key = grid.Model().KeyColumn();
  if (key < 0) return spot;
  if (const int f = grid.FocusedRow(); f >= 0) spot.focused = grid.Cell(f, key);
  for (int r : grid.SelectedRows()) spot.selected.push_back(grid.Cell(r, key));
  return spot;
}

namespace {

int RowOfKey(const plat::TreeListModel& m, std::string_view key) {
  const int c = m.KeyColumn();
  // The binary search works only while the key column is sorted in descending order. LowerBound
  // gives just the place where the key would stand, possibly past the last row, so the cell there
  // is compared; a miss falls back to FindKey.
  if (m.SortedColumn() == c && m.SortMarkOf(c) == plat::SortMark::Descending) {
    const int r = m.LowerBound(c, key, plat::SortMark::Descending);
    if (r < m.RowCount() && plat::Utf8EqualNoCase(m.Cell(r, c), key)) return r;
  }
  return m.FindKey(key);
}

}  // namespace

void RestoreSpot(plat::TreeList& grid, const GridSpot& spot) {
  if (grid.Model().KeyColumn() < 0) return;
  if (!spot.focused.empty()) grid.SetFocusedRow(RowOfKey(grid.Model(), spot.focused));
  // Selected keys that are gone after the reload are skipped. This loop deselects nothing, so it
  // only adds to the selection.
  for (const std::string& k : spot.selected)
    if (const int r = RowOfKey(grid.Model(), k); r >= 0) grid.SelectRow(r, true);
}

void AddColumns(plat::TreeList& grid, std::initializer_list<std::pair<const char*, const char*>> columns,
                const char* keyColumn) {
  for (const auto& [name, caption] : columns) grid.AddColumn(name, caption);
  // Set after the loop, because the key column is looked up by name among the columns the grid has
  // by then.
  grid.Model().SetKeyColumn(grid.ColumnByName(keyColumn));
}

// Asks for the visible part of the grid only. In a window captioned 委托, a grid named SumGrid
// proposes the file name "委托 合计".
void TFatherForm::ExportClick(plat::TreeList& grid) {
  // The save dialog proposes the window's caption (with the view a sum or self-trade grid is).
  host_.ExportGrid(grid, true, ExportFileName(Caption(), grid.objectName().toStdString()));
}

}  // namespace corvord
