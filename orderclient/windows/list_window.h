// The base of the order terminal's list windows: the seven filter values with their row test, the
// filter-text and footer panels (kept as their texts and visibility), the reload gauge (its
// state; a reload never pumps messages), the focus rule after a single-row write, the common grid
// style, the grid layout files, and the filter bar with the account range, query and statistics.
// Also the cell texts of the order record that every list column of a given name shows.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "orderclient/share/trading_records.h"
#include "orderclient/windows/list_filters.h"
#include "orderclient/windows/list_host.h"
#include "platform/tree_list.h"

namespace corvord {

class TFatherForm;

// A part of a list window that a view over it redraws when its state changes.
enum class ListPart { FilterBar, FilterText, Footer, Gauge };

// The filter bar of a list window: start and end account, query, statistics and refresh.
class TfamQueryBar {
 public:
  explicit TfamQueryBar(TFatherForm& owner) : owner_(owner) {}

  bool Visible = false;
  // The bar's buttons "查询(F)", "统计(T)" and "刷新(R)"; a window that only reloads swaps the first
  // two for the third.
  bool QueryButtonVisible = true;
  bool StatButtonVisible = true;
  bool RefreshButtonVisible = false;
  std::string edQuery;    // start account (upper case, at most 16)
  std::string edQuery2;   // end account
  // Which edit has the focus: 0 none, 1 edQuery, 2 edQuery2. A view gives the focus to the edit
  // named here when the bar asks it to (ResetAccounts).
  int FocusedEdit = 0;

  void SetTreeList(plat::TreeList* grid) { grid_ = grid; }
  plat::TreeList* TreeList() const { return grid_; }
  void ResetAccounts();
  void ApplyAccountRange();
  void sbtnQueryClick();
  void sbtnStatClick();
  void sbtnRefClick();
  void edQuery2Enter();
  // which: 1 edQuery, 2 edQuery2.
  void edQueryExit(int which);
  // What a key in an edit does.
  enum class KeyAction { Pass, ApplyRange, Tab, ShiftTab };
  KeyAction edQueryKeyDown(int which, int vk, bool ctrl);
  void ShowStatistics();
  // The text the last statistics box showed.
  const std::string& LastStatistics() const { return lastStatistics_; }

 private:
  TFatherForm& owner_;
  plat::TreeList* grid_ = nullptr;
  std::string lastStatistics_;
};

// What the gauge went through, for the window and its tests.
struct GaugeState {
  bool exists = false;
  int max = 0;
  int position = 0;
  int timesShown = 0;
};

class TFatherForm {
 public:
  TFatherForm(ListEngine& engine, ListHost& host, std::string name, std::string caption, int tag = 0);
  virtual ~TFatherForm();
  TFatherForm(const TFatherForm&) = delete;
  TFatherForm& operator=(const TFatherForm&) = delete;

  const std::string& Name() const { return name_; }
  const std::string& Caption() const { return caption_; }
  int Tag = 0;

  ListFilter Filter;

  // Base: the filter text and the footer; every window reloads its rows after it.
  virtual void RefreshData();
  // Style, then ClearFilter (which reloads), then the window's own show steps.
  void DoShow();
  void Hide() { visible_ = false; }
  bool Visible() const { return visible_; }
  void ClearFilter();
  bool MatchFilter(std::string_view account, std::string_view trade, std::string_view contract,
                   std::string_view direct, std::string_view offset, std::string_view oper) const {
    return Filter.Match(account, trade, contract, direct, offset, oper);
  }
  bool MatchRecord(const TOrderRec& r) const;

  void ShowFilterText();
  bool FilterPanelMade() const { return filterPanelMade_; }
  bool FilterPanelVisible() const { return filterPanelVisible_; }
  const std::string& FilterLabel() const { return filterLabel_; }

  void ShowFooter(bool visible);
  bool FooterMade() const { return footerMade_; }
  bool FooterVisible() const { return footerVisible_; }
  const std::string& FooterText() const { return footerText_; }
  std::function<void(std::string&)> OnGatFooterText;

  void SetGaugeVisible(bool visible);
  void SetGaugeMax(int count);
  void SetGaugeProgress(int position);
  // A reload of `count` records shows the gauge when they are more than MaxRefCount.
  void StartGauge(int count);
  const GaugeState& Gauge() const { return gauge_; }

  void KeepTopRowFocused(plat::TreeList& grid);
  // Unless Tag is 1000: the common style onto the first two grids.
  void ApplyGridStyles();

  TfamQueryBar& FilterBar() { return filterBar_; }
  // Told when the bar, the filter text, the footer or the gauge changed, so that the window's
  // view shows the new state; the reload never waits for it.
  std::function<void(ListPart)> OnPartChanged;
  void PartChanged(ListPart part) {
    if (OnPartChanged) OnPartChanged(part);
  }
  bool IsCurrent() { return host_.CurrentListForm() == this; }
  bool IsTrader() { return TOrderWork::IsTraderUser(engine_.UserType()); }
  // The popup menu's common items: "设置列头显示", "自适应列宽", "查询" (Ctrl+F), "统计" (Ctrl+T) and
  // "数据导出" (visible columns, the save dialog proposing the caption).
  void ColumnHeadsClick(plat::TreeList& grid) { host_.ShowColumnHeads(grid); }
  void FitColumnsClick(plat::TreeList& grid);
  void QueryClick() { filterBar_.sbtnQueryClick(); }
  void StatisticsClick() { filterBar_.sbtnStatClick(); }
  void ExportClick(plat::TreeList& grid);
  // Whether the query dialog offers the operator row; whether it writes this window's filter.
  virtual bool OffersOperatorRow() const { return false; }
  virtual bool TakesQueryFilter() const { return true; }
  // The query dialog's choices into the filter, then a reload.
  void SetOwnerFilter(const QueryChoice& choice);

  // The grids of the window in component order.
  virtual std::vector<plat::TreeList*> Grids() = 0;
  // Style folder + stem + "cxGrid.Ini".
  std::string LayoutFile(std::string_view stem) const;
  // Section "<form name>_<grid name>"; restoring a missing file changes nothing.
  bool RestoreLayout(plat::TreeList& grid, std::string_view gridName, std::string_view stem);
  bool SaveLayout(const plat::TreeList& grid, std::string_view gridName, std::string_view stem) const;

  ListEngine& Engine() { return engine_; }
  ListHost& Host() { return host_; }
  const ListOptions& Options() const { return options_; }
  void SetOptions(const ListOptions& o) { options_ = o; }

 protected:
  virtual void OnShow() {}
  // Shared by the windows: writes the data of "reload with gauge": a gauge above MaxRefCount,
  // the ListMaxCount cap when `capped`, a row for each record `accept` takes. The records stay
  // the engine's.
  void ReloadWithGauge(plat::TreeList& grid, const std::vector<TOrderRec*>& records, bool capped,
                       const std::function<bool(const TOrderRec&)>& accept,
                       const std::function<void(int row, const TOrderRec&)>& write);

  ListEngine& engine_;
  ListHost& host_;

 private:
  std::string name_, caption_;
  bool visible_ = false;
  bool filterPanelMade_ = false, filterPanelVisible_ = false;
  std::string filterLabel_;
  bool footerMade_ = false, footerVisible_ = false;
  std::string footerText_;
  GaugeState gauge_;
  TfamQueryBar filterBar_;
  ListOptions options_;
};

// ---- the columns of the order record

// The record field a column named "dx..." shows; None for a column of no field.
enum class OrderField : std::uint8_t {
  None, OrderNo, UserNo, OrderStatus, Commodity, Commodity2, Direct, Offset, Hedge, Trade, Price, Vol, CVol, CPrice,
  Ordertype, OrderDate, OrderTime, ValidTime, CommitTime, WDTime, TriggerMode, TriggerCondition, TriggerPrice,
  StopLosePrice, StopProfitPrice, OpenPrice, OrderOperator, OrderCanceler, OrderEcho, LocalNo, SysNo, TradeNo,
  Member, Pos, ManualFlag, CoverType, MatchNo, OpenMatchNo, CTime, CmbType, CType, StreamNO, LiquidateNo,
  LiquidateDate, Profit, DayProfit, Key
};
OrderField OrderFieldOf(std::string_view columnName);

// How a window writes the fill price column.
enum class CPriceStyle { ContractFormat, Fixed2 };

// The field of every column of a grid, worked out once per reload.
class OrderRowWriter {
 public:
  OrderRowWriter(const plat::TreeListModel& grid, TOrderWork& work, CPriceStyle cprice);
  void Write(plat::TreeListModel& grid, int row, const TOrderRec& rec) const;
  std::string Text(OrderField field, const TOrderRec& rec) const;

 private:
  std::vector<OrderField> fields_;
  TOrderWork& work_;
  CPriceStyle cprice_;
};

// The focused and selected rows by their keys: a write under the grid's update lock rebuilds the
// view, and the user's place is put back before the focus rule looks at it.
struct GridSpot {
  std::string focused;
  std::vector<std::string> selected;
};
GridSpot SaveSpot(const plat::TreeList& grid);
void RestoreSpot(plat::TreeList& grid, const GridSpot& spot);

// Case-insensitive (ASCII) descending order of trimmed texts.
bool KeyAfter(std::string_view a, std::string_view b);
// The order records sorted by trimmed order number, newest first.
void SortByOrderNoDesc(std::vector<TOrderRec*>& records);
void SortByKeyDesc(std::vector<TOrderRec*>& records);

// A grid's columns from (name, caption) pairs; the key column by name.
void AddColumns(plat::TreeList& grid, std::initializer_list<std::pair<const char*, const char*>> columns,
                const char* keyColumn);

}  // namespace corvord
