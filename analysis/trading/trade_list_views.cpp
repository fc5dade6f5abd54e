/*
 * Turns order, fill and position records into rows of text cells and puts them on three list
 * views. It also works out how many lots of each position are held by closing orders. Cell
 * builders make the texts, row builders filter, order or sum them, and TradeListViews copies the
 * result to the widgets. A cell's place in its vector is its column number, so the cell builders,
 * SummaryMatch and the column tables in the constructor have to change together. Frozen volumes
 * have to be recalculated before position rows are drawn, because the available lots are derived
 * from them.
 */
#include "analysis/trading/trade_list_views.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>

#include "analysis/controls/xp_list_view.h"
#include "analysis/core/market_data.h"
#include "analysis/core/market_registry.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_list_draw.h"
#include "analysis/trading/trade_list_layout.h"
#include "platform/text.h"

namespace zenterm {
namespace {

std::string Fixed2(double value) {
  char text[48];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

std::string Int(std::int64_t value) { return std::to_string(value); }

// The records hold fixed-size char arrays that may be filled to the last byte without a
// terminator, so the length is bounded by the array size.
std::string Field(const char* text, std::size_t size) { return std::string(text, strnlen(text, size)); }

bool SameText(std::string_view a, std::string_view b) { return plat::Utf8EqualNoCase(a, b); }

const char* DirectionText(char d) { return d == '0' ? "买入" : d == '1' ? "卖出" : ""; }

const char* ListOffsetText(char o) {
  switch (o) {
    case '0': return "开仓";
    case '1': return "平仓";
    case '2': return "强平";
    case '3': return "平今";
    case '4': return "平昨";
    default: return "";
  }
}

const char* HedgeText(char h) { return h == '1' ? "投机" : h == '3' ? "保值" : ""; }

// Decides whether a fill belongs to an existing summary row, by comparing TradeCells texts.
// ByOrder needs the same order number (7) and contract (1). ByContract needs the same contract,
// direction (2), offset (3) and hedge (6), so buys and sells of one contract stay apart.
bool SummaryMatch(const TradeListRow& row, const std::vector<std::string>& cells, TradeListMode mode) {
  if (row.cells.size() < 8) return false;
  if (mode == TradeListMode::ByOrder) return SameText(row.cells[7], cells[7]) && SameText(row.cells[1], cells[1]);
  return SameText(row.cells[1], cells[1]) && row.cells[2] == cells[2] && row.cells[3] == cells[3] &&
         row.cells[6] == cells[6];
}

}  // namespace

// Cells in the column order of the orders list. Price types '1' and '3' show a word instead of the
// limit price. The status text is converted from GBK because the lists take UTF-8, and an order in
// status 'p' shows "-" for its number, though its row key keeps the real one.
std::vector<std::string> OrderCells(const CZentrikOrderField& o) {
  char status[kOrderStatusTextSize];
  GetOrderStatusText(o, status);
  const std::string price = o.PriceType == '1' ? "市价" : o.PriceType == '3' ? "最优价" : Fixed2(o.LimitPrice);
  return {Field(o.InsertTime, sizeof o.InsertTime),
          Field(o.ContractCode, sizeof o.ContractCode),
          DirectionText(o.Direction),
          ListOffsetText(o.OffsetFlag),
          price,
          Int(o.VolumeTotal),
          Int(o.VolumeTraded),
          status,
          plat::GbkToUtf8(Field(o.StatusText, sizeof o.StatusText)),
          HedgeText(o.HedgeFlag),
          o.OrderStatus == 'p' ? std::string("-") : Field(o.OrderNo, sizeof o.OrderNo)};
}

std::vector<std::string> TradeCells(const Trade_Lite& t) {
  return {Field(t.TradeTime, sizeof t.TradeTime), Field(t.ContractCode, sizeof t.ContractCode),
          DirectionText(t.Direction),             ListOffsetText(t.OffsetFlag),
          Fixed2(t.TradePrice),                   Int(t.TradeVolume),
          HedgeText(t.HedgeFlag),                 Field(t.OrderNo, sizeof t.OrderNo)};
}

std::vector<std::string> PositionCells(const InvestorPosition_Lite& p, const PositionPricing& pricing) {
  std::vector<std::string> cells(11);
  cells[0] = Field(p.ContractCode, sizeof p.ContractCode);
  cells[1] = p.PosiDirection == '2' ? "买" : p.PosiDirection == '3' ? "卖" : p.PosiDirection == '1' ? "净" : "";
  cells[2] = p.DateKind == 0 ? "-" : p.DateKind == 2 ? "今仓" : "昨仓";
  cells[3] = Int(p.Volume);
  // Widened before subtracting, so the difference is taken in 64 bits. ShowAvailableVolumes
  // repeats this formula for the same column.
  cells[4] = Int(std::int64_t(p.Volume) - p.FrozenVolume);
  const bool sided = p.PosiDirection == '2' || p.PosiDirection == '3';
  // Without a contract, a long or short side, or lots, the price and profit cells stay empty
  // rather than showing zeros.
  if (pricing.contract && sided && p.Volume > 0) {
    const bool kobalt = pricing.tradeSystem == 2;   // its position average is not a price
    cells[5] = Fixed2(p.OpenAvgPrice);
    if (!kobalt) cells[6] = Fixed2(p.PositionAvgPrice);
    if (pricing.last != 0 || pricing.previousClose != 0) {
      // The previous close stands in until there is a last price. If both are 0 the averages still
      // show, but the profits stay empty.
      const double price = pricing.last != 0 ? pricing.last : pricing.previousClose;
      const double side = p.PosiDirection == '2' ? 1.0 : -1.0;
      const double lots = double(p.Volume) * double(pricing.contract->VolumeMultiple);
      // A long position of 2 lots opened at 3500 with multiplier 10 and a price of 3512 gives 1 *
      // 12 * 20 = 240.00; the same position held short gives -240.00.
      cells[7] = Fixed2(side * (price - p.OpenAvgPrice) * lots);
      if (!kobalt) cells[8] = Fixed2(side * (price - p.PositionAvgPrice) * lots);
    }
  }
  cells[9] = CountStopItems(p) > 0 ? "√" : "";
  cells[10] = HedgeText(p.HedgeFlag);
  return cells;
}

// Fills in what is known and returns early otherwise, leaving both prices at 0, which
// PositionCells reads as no quote. The contract is set before the market checks, so the average
// prices still show when the market has no quotes loaded.
PositionPricing LivePricing(const MarketRegistry& markets, const CContractInfo* contract, int tradeSystem) {
  PositionPricing pricing;
  pricing.contract = contract;
  pricing.tradeSystem = tradeSystem;
  if (!contract) return pricing;
  const TMarketData* market = markets.GetMarket(contract->stock.market);
  const int index = contract->stock.index;
  if (!market || !market->quotes || !market->nameTable || index >= market->instrumentCount) return pricing;
  // Quotes are stored as scaled numbers: 35125 with divisor 10 is 3512.5. A divisor of 0 counts as
  // 1, which avoids dividing by zero.
  const std::uint32_t divisor = market->nameTable[index].priceDivisor ? market->nameTable[index].priceDivisor : 1;
  pricing.last = double(market->quotes[index].last) / divisor;
  pricing.previousClose = double(market->quotes[index].previousClose) / divisor;
  return pricing;
}

std::vector<TradeListRow> BuildOrderRows(const EArray<CZentrikOrderField>& orders, bool cancellableOnly) {
  std::vector<TradeListRow> rows;
  for (int i = 0; i < orders.GetCount(); ++i) {
    const CZentrikOrderField& o = orders.GetData()[i];
    if (cancellableOnly && !IsOrderActive(o)) continue;
    // Inserting at the front reverses the array, so records A, B, C are listed as C, B, A.
    rows.insert(rows.begin(), TradeListRow{Field(o.OrderNo, sizeof o.OrderNo), OrderCells(o)});
  }
  return rows;
}

// In the summary modes a fill is added to the first matching row, which keeps its place in the
// list and its key, the number of its first fill. In Detail mode, or when nothing matches, the
// fill gets its own row at the top.
void AddTradeRow(std::vector<TradeListRow>& rows, const Trade_Lite& t, TradeListMode mode) {
  std::vector<std::string> cells = TradeCells(t);
  if (mode != TradeListMode::Detail) {
    for (TradeListRow& row : rows) {
      if (!SummaryMatch(row, cells, mode)) continue;
      row.volume += t.TradeVolume;
      row.amount += t.TradePrice * t.TradeVolume;
      // The average is weighted by lots and taken from the running totals, so rounding in the
      // texts does not build up: 2 lots at 100 and 1 at 103 give 303 / 3 = 101.00. A zero total
      // falls back to this fill's price.
      row.cells[4] = Fixed2(row.volume != 0 ? row.amount / double(row.volume) : t.TradePrice);
      row.cells[5] = Int(row.volume);
      // The row shows the time of the fill added last.
      row.cells[0] = cells[0];
      return;
    }
  }
  TradeListRow row{Field(t.TradeNo, sizeof t.TradeNo), std::move(cells)};
  row.volume = t.TradeVolume;
  row.amount = t.TradePrice * t.TradeVolume;
  rows.insert(rows.begin(), std::move(row));
}

std::vector<TradeListRow> BuildTradeRows(const EArray<Trade_Lite>& trades, TradeListMode mode) {
  std::vector<TradeListRow> rows;
  for (int i = 0; i < trades.GetCount(); ++i) AddTradeRow(rows, trades.GetData()[i], mode);
  return rows;
}

// ---- Frozen volumes

namespace {

// '1' or '3' for an order that closes, 0 for one that opens.
char ClosingKind(const TradeLibrary& library, const CZentrikOrderField& o) {
  // Close today counts as its own kind only where the contract is found and its exchange needs it.
  // Elsewhere, and for an unknown contract, it is treated as a plain close.
  switch (o.OffsetFlag) {
    case '3': {
      const CContractInfo* c = library.FindContract(Field(o.ContractCode, sizeof o.ContractCode));
      return c && NeedCloseToday(library.Table(), Field(c->ExchangeCode, sizeof c->ExchangeCode).c_str()) ? '3' : '1';
    }
    case '1':
    case '2':
    case '4': return '1';
    default: return 0;
  }
}

// Only orders in these two statuses hold lots; in other statuses even untraded lots freeze
// nothing.
bool Freezes(const CZentrikOrderField& o) { return o.OrderStatus == '1' || o.OrderStatus == '3'; }

// The position side an order closes: a sell closes longs, a buy shorts.
char ClosedSide(const CZentrikOrderField& o) { return o.Direction == '1' ? '2' : o.Direction == '0' ? '3' : 0; }

bool SameSide(const InvestorPosition_Lite& p, const CZentrikOrderField& o) {
  return p.PosiDirection == ClosedSide(o) && p.HedgeFlag == o.HedgeFlag &&
         SameText(Field(p.ContractCode, sizeof p.ContractCode), Field(o.ContractCode, sizeof o.ContractCode));
}

// Adds one order's untraded lots to the positions it can close. It only adds, so callers must zero
// the volumes first or the lots count twice.
void AddFrozen(const TradeLibrary& library, EArray<InvestorPosition_Lite>& positions, const CZentrikOrderField& o) {
  const char kind = ClosingKind(library, o);
  if (!kind || !Freezes(o)) return;
  for (int i = 0; i < positions.GetCount(); ++i) {
    InvestorPosition_Lite& p = positions.GetData()[i];
    // Kind '3' matches only today's part (DateKind 2), kind '1' only the records that are not
    // today's, including those with DateKind 0.
    if (!SameSide(p, o) || (p.DateKind == 2) != (kind == '3')) continue;
    // An order for 10 lots with 4 traded freezes 6.
    p.FrozenVolume += o.VolumeTotal - o.VolumeTraded;
  }
}

}  // namespace

void RecalcFrozenVolumes(const TradeLibrary& library, EArray<InvestorPosition_Lite>& positions,
                         const EArray<CZentrikOrderField>& orders) {
  for (int i = 0; i < positions.GetCount(); ++i) positions.GetData()[i].FrozenVolume = 0;
  for (int i = 0; i < orders.GetCount(); ++i) AddFrozen(library, positions, orders.GetData()[i]);
}

// Recalculates only the side that the changed order closes. That order merely selects the
// positions: the lots are summed from orders, so its new state must already be stored there. An
// opening order touches nothing and returns an empty list.
std::vector<int> UpdateFrozenForOrder(const TradeLibrary& library, EArray<InvestorPosition_Lite>& positions,
                                      const EArray<CZentrikOrderField>& orders, const CZentrikOrderField& changed) {
  std::vector<int> touched;
  if (!ClosingKind(library, changed)) return touched;
  for (int i = 0; i < positions.GetCount(); ++i) {
    InvestorPosition_Lite& p = positions.GetData()[i];
    if (!SameSide(p, changed)) continue;
    // Today's and yesterday's parts are both reset, whichever kind the order is, because the loop
    // below adds up the orders of both kinds again.
    p.FrozenVolume = 0;
    touched.push_back(i);
  }
  for (int i = 0; i < orders.GetCount(); ++i) {
    const CZentrikOrderField& o = orders.GetData()[i];
    // Orders for other contracts, directions or hedge flags are skipped: their positions were not
    // reset, and adding them again would double their frozen lots.
    if (o.Direction != changed.Direction || o.HedgeFlag != changed.HedgeFlag ||
        !SameText(Field(o.ContractCode, sizeof o.ContractCode), Field(changed.ContractCode, sizeof changed.ContractCode)))
      continue;
    AddFrozen(library, positions, o);
  }
  return touched;
}

// ---- The list views

namespace {

struct Column {
  const char* title;
  int width;
};

void AddColumns(TXPListView& list, std::initializer_list<Column> columns) {
  // The widths are the trader's, narrow ones included: the header does not widen them.
  list.Tree()->header()->setMinimumSectionSize(1);
  for (const Column& c : columns) list.AddColumn(c.title, c.width);
  list.SetRowSelect(true);
}

}  // namespace

// The labels, buttons and groups belong to their Qt parents, while the lists are held by
// unique_ptr. The fills list is also a child of tradePage, so this object has to be destroyed
// before that page, or the list would be deleted twice.
TradeListViews::TradeListViews(QWidget* listsArea, QWidget* tradePage, const TradeLibrary& library)
    : library_(library),
      orders_(std::make_unique<TXPListView>(listsArea)),
      trades_(std::make_unique<TXPListView>(tradePage)),
      positions_(std::make_unique<TXPListView>(listsArea)) {
  AddColumns(*orders_, {{"委托时间", 78}, {"合约", 60}, {"买卖", 42}, {"开平", 42}, {"委托价格", 78}, {"委手", 46},
                        {"成手", 46}, {"状态", 148}, {"备注", 200}, {"投保", 42}, {"委托号", 108}});
  AddColumns(*trades_, {{"成交时间", 78}, {"合约", 60}, {"买卖", 42}, {"开平", 42}, {"成交价格", 78}, {"手数", 42},
                        {"投保", 42}, {"委托号", 108}});
  // The two columns of width 0 still take up indexes 6 and 8, which keeps the later cells under
  // their titles.
  AddColumns(*positions_, {{"合约", 60}, {"方向", 42}, {"属性", 42}, {"持仓", 60}, {"可用", 60}, {"开仓均价", 76},
                           {"持仓均价", 0}, {"浮动盈亏", 116}, {"持仓盈亏", 0}, {"止损止盈", 72}, {"投保", 42}});

  Label13 = new QLabel(listsArea);
  Label14 = new QLabel(listsArea);
  Label15 = new QLabel(tradePage);
  Label15->hide();
  XPRadioButton1 = new QRadioButton(QString::fromUtf8("全部"), listsArea);
  XPRadioButton2 = new QRadioButton(QString::fromUtf8("可撤单"), listsArea);
  XPRadioButton3 = new QRadioButton(QString::fromUtf8("成交明细"), tradePage);
  XPRadioButton4 = new QRadioButton(QString::fromUtf8("按委托汇总"), tradePage);
  XPRadioButton5 = new QRadioButton(QString::fromUtf8("按合约汇总"), tradePage);
  // Separate groups make each set of radio buttons exclusive by itself, whatever other buttons
  // share the parent widget.
  auto* orderGroup = new QButtonGroup(listsArea);
  orderGroup->addButton(XPRadioButton1);
  orderGroup->addButton(XPRadioButton2);
  auto* tradeGroup = new QButtonGroup(tradePage);
  for (QRadioButton* b : {XPRadioButton3, XPRadioButton4, XPRadioButton5}) tradeGroup->addButton(b);
  XPRadioButton1->setChecked(true);
  XPRadioButton3->setChecked(true);

  // Positions above, orders below on their panels; the fills with their views on their own page.
  InstallTradeListPainter(*orders_, TradeListKind::Orders);
  InstallTradeListPainter(*trades_, TradeListKind::Trades);
  InstallTradeListPainter(*positions_, TradeListKind::Positions);
  // The area receives this object, so the lists, labels and buttons are created before it.
  area_ = std::make_unique<TradeListArea>(listsArea, *this);
  auto* page = new QVBoxLayout(tradePage);
  page->setContentsMargins(0, 0, 0, 0);
  auto* tradeBar = new QHBoxLayout;
  for (QRadioButton* b : {XPRadioButton3, XPRadioButton4, XPRadioButton5}) tradeBar->addWidget(b);
  tradeBar->addStretch(1);
  page->addLayout(tradeBar);
  page->addWidget(Label15);
  page->addWidget(trades_.get(), 1);
}

// Defined here because the header only forward-declares the list and area classes, and unique_ptr
// needs their full types to delete them.
TradeListViews::~TradeListViews() = default;

bool TradeListViews::CancellableOnly() const { return XPRadioButton2->isChecked(); }

TradeListMode TradeListViews::TradeMode() const {
  if (XPRadioButton4->isChecked()) return TradeListMode::ByOrder;
  if (XPRadioButton5->isChecked()) return TradeListMode::ByContract;
  return TradeListMode::Detail;
}

// Rows without cells are skipped, which would shift the later list rows against the model.
// OrderCells fills every row, so orderRows and the order list keep the same indexes.
void TradeListViews::Show(TXPListView& list, const std::vector<TradeListRow>& rows) {
  list.Clear();
  for (const TradeListRow& row : rows) {
    if (row.cells.empty()) continue;
    TListItem* item = list.AddItem(row.cells[0]);
    for (std::size_t i = 1; i < row.cells.size(); ++i) item->SetSubItem(int(i) - 1, row.cells[i]);
  }
}

void TradeListViews::SetCell(TXPListView& list, int row, int column, const std::string& text) {
  if (row < 0 || row >= list.ItemCount()) return;
  TListItem* item = list.Item(row);
  // Sub-items are counted from 0 after the caption, so column 4 is sub-item 3.
  if (column == 0)
    item->SetCaption(text);
  else
    item->SetSubItem(column - 1, text);
}

void TradeListViews::SetLabel(QLabel* label, std::string_view text, std::uint32_t color) {
  label->setText(QString::fromUtf8(text.data(), int(text.size())));
  // The lowest byte is red, whereas the style sheet wants red first: 0x0000FF becomes #ff0000.
  // Each part is padded to two hex digits.
  label->setStyleSheet(QStringLiteral("color: #%1%2%3")
                           .arg(color & 0xFF, 2, 16, QLatin1Char('0'))
                           .arg((color >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
                           .arg((color >> 16) & 0xFF, 2, 16, QLatin1Char('0')));
}

// Goes through the order number, because the array may have changed since the rows were built. The
// result is -1 for a row outside the model or an order no longer in the array.
int TradeListViews::OrderIndexOfRow(int row, const EArray<CZentrikOrderField>& orders) const {
  if (row < 0 || row >= int(orderRows.size())) return -1;
  return FindOrderIndex(orders, orderRows[std::size_t(row)].key.c_str());
}

// Gives one entry for each selected row in list order. An entry is -1 when its order is not found,
// so callers have to check before indexing.
std::vector<int> TradeListViews::SelectedOrders(const EArray<CZentrikOrderField>& orders) {
  std::vector<int> out;
  for (int i = 0; i < orders_->ItemCount(); ++i)
    if (orders_->Item(i)->Selected()) out.push_back(OrderIndexOfRow(i, orders));
  return out;
}

// List rows serve directly as position indexes, which holds only while the list was built from the
// current array.
std::vector<int> TradeListViews::SelectedPositions() {
  std::vector<int> out;
  for (int i = 0; i < positions_->ItemCount(); ++i)
    if (positions_->Item(i)->Selected()) out.push_back(i);
  return out;
}

std::vector<std::string> PositionRowCells(const TradeLibrary& library, const InvestorPosition_Lite& p, int tradeSystem) {
  const CContractInfo* c = library.FindContract(std::string(p.ContractCode, strnlen(p.ContractCode, sizeof p.ContractCode)));
  return PositionCells(p, LivePricing(library.Markets(), c, tradeSystem));
}

void TradeListViews::ShowOrders(const EArray<CZentrikOrderField>& orders, bool cancellableOnly) {
  // The model is replaced before the list is filled, so OrderIndexOfRow looks rows up in the same
  // set that is shown.
  orderRows = BuildOrderRows(orders, cancellableOnly);
  Show(*orders_, orderRows);
}

void TradeListViews::ShowTrades(const EArray<Trade_Lite>& trades) {
  tradeRows = BuildTradeRows(trades, TradeMode());
  Show(*trades_, tradeRows);
}

void TradeListViews::ShowPositions(const EArray<InvestorPosition_Lite>& positions, int tradeSystem) {
  std::vector<TradeListRow> rows;
  for (int i = 0; i < positions.GetCount(); ++i)
    rows.push_back(TradeListRow{"", PositionRowCells(library_, positions.GetData()[i], tradeSystem)});
  Show(*positions_, rows);
}

void TradeListViews::RefreshPositionRow(int index, const EArray<InvestorPosition_Lite>& positions, int tradeSystem) {
  // Position rows have no key and are matched by index alone, so nothing is written when the list
  // and the array differ in length.
  if (index < 0 || index >= positions.GetCount() || positions_->ItemCount() != positions.GetCount()) return;
  const std::vector<std::string> cells = PositionRowCells(library_, positions.GetData()[index], tradeSystem);
  // Writing cell by cell avoids the Clear in Show, so the row itself stays in place.
  for (int column = 0; column < int(cells.size()); ++column) SetCell(*positions_, index, column, cells[column]);
}

void TradeListViews::ShowAvailableVolumes(const EArray<InvestorPosition_Lite>& positions) {
  // A list of another length is about to be rebuilt.
  if (positions_->ItemCount() != positions.GetCount()) return;
  for (int i = 0; i < positions.GetCount(); ++i) {
    const InvestorPosition_Lite& p = positions.GetData()[i];
    SetCell(*positions_, i, 4, std::to_string(std::int64_t(p.Volume) - p.FrozenVolume));
  }
}

// An error is shown even when keepWarning is set. With no error and keepWarning set, the label
// keeps whatever it shows.
void TradeListViews::SetOrderHint(std::string_view error, bool keepWarning) {
  if (!error.empty()) SetLabel(Label13, error, 0x0000FF);
  else if (!keepWarning) SetLabel(Label13, "提示: 双击未完成的委托即可撤单", 0xFF0000);
}

}  // namespace zenterm
