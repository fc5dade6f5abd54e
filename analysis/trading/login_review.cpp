/*
 * Turns the pending orders, stop items and condition orders of the trading tables into review rows
 * and deletes them singly or together. ReviewRows gives each row a number that encodes its kind
 * and its list index; the page keeps these rows in rows_ in the same order as the list widget, so
 * one row index serves both. A click or a menu choice goes through DeleteRow to DeleteReviewItem,
 * which decodes the number, changes the tables and saves. The rows are then rebuilt, because a
 * removal shifts the indexes that later numbers stand for.
 */
#include "analysis/trading/login_review.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QTreeWidget>

#include <algorithm>
#include <set>

#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_list_view.h"
#include "analysis/shell/form_helpers.h"
#include "analysis/trading/condition_list.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_list_draw.h"
#include "analysis/trading/trade_lists.h"
#include "analysis/trading/trade_log_writer.h"
#include "platform/input.h"
#include "platform/menu.h"
#include "platform/msgwindow.h"
#include "platform/text.h"

namespace zenterm {

namespace {

constexpr int kActionColumn = 4;

// The field's byte width counts its stored (GBK) bytes, as the list's fixed columns expect.
std::string PaddedField(const char* label, double value, std::size_t width) {
  // "止损: 3000.00" is 15 bytes in UTF-8 but 13 in GBK, so a width of 16 adds 3 spaces. A text
  // already at or over the width is returned uncut.
  const std::string utf8 = value > kStopPriceSet ? TradeFormat("%s: %.2f", label, value) : TradeFormat("%s: ---", label);
  const std::size_t stored = plat::Utf8ToGbk(utf8).size();
  return stored < width ? utf8 + std::string(width - stored, ' ') : utf8;
}

// The first record of each shared store, so that a store shows once.
bool FirstOfStore(const TradingTables& tables, int p) {
  // The caller has ruled out a null store; otherwise positions without a store would count as
  // sharing one.
  const StopStore* store = tables.positions.GetData()[p].stops;
  for (int i = 0; i < p; ++i)
    if (tables.positions.GetData()[i].stops == store) return false;
  return true;
}

}  // namespace

// The position walk comes last and runs only when the two flat lists hold nothing. Shared stores
// need no filtering here, since meeting one twice gives the same answer.
bool HasAutomaticItems(const TradingTables& tables) {
  if (tables.conditionOrders.GetCount() > 0 || HasPendingOrders(tables.orders)) return true;
  for (int i = 0; i < tables.positions.GetCount(); ++i)
    if (CountStopItems(tables.positions.GetData()[i]) > 0) return true;
  return false;
}

std::string StopTriggerText(const StopItem& item) {
  return PaddedField("止损", item.stopLoss, 16) + PaddedField("浮动止损", item.trailing, 20) +
         PaddedField("止盈", item.takeProfit, 16);
}

std::string ReviewConditionText(const ConditionOrder& order, int decimals) {
  return TradeFormat("当 %s%s%.*f 时以 ", PriceSourceName(order.PriceSource), CompareName(order.Compare), decimals,
                     order.TriggerPrice) +
         ConditionPriceText(order, decimals) +
         TradeFormat(" %s%s", order.Direction == '0' ? "买" : "卖", OffsetText(order.OffsetFlag));
}

// The index put into a number is the one in the full table, not the count of rows shown, so
// DeleteReviewItem can use it directly. Stop item 3 of position 2 becomes 200000000 + 20000 + 3 =
// 200020003. The layout leaves room for indexes 0 to 9999 in each part.
std::vector<ReviewRow> ReviewRows(const MarketRegistry& markets, const TradingTables& tables) {
  std::vector<ReviewRow> rows;
  for (int i = 0; i < tables.orders.GetCount(); ++i) {
    const CZentrikOrderField& o = tables.orders.GetData()[i];
    if (o.OrderStatus != kPendingStatus) continue;
    rows.push_back({kReviewPending + std::int64_t(i) * 10000, "预埋", plat::FieldToUtf8(o.ContractCode, 8),
                    TradeFormat("%i", o.VolumeTotal),
                    TradeFormat("开盘后, 以价格 %.2f %s%s", o.LimitPrice, o.Direction == '0' ? "买" : "卖",
                                OffsetText(o.OffsetFlag)),
                    "-"});
  }
  // Taken while rows holds nothing but pending orders; after the stop loop the test would mean
  // something else.
  const bool pending = !rows.empty();
  bool stops = false;
  for (int p = 0; p < tables.positions.GetCount(); ++p) {
    const InvestorPosition_Lite& position = tables.positions.GetData()[p];
    if (!position.stops || !FirstOfStore(tables, p)) continue;
    for (int k = 0; k < position.stops->items.GetCount(); ++k) {
      // A default row has data 0 and empty texts. It is added before the first stop item found,
      // not per position, and stops then remembers that the section has begun.
      if (!stops && pending) rows.push_back({});
      stops = true;
      const StopItem& item = position.stops->items.GetData()[k];
      rows.push_back({kReviewStop + std::int64_t(p) * 10000 + k, "止损止盈", plat::FieldToUtf8(position.ContractCode, 8),
                      TradeFormat("%i", item.volume), StopTriggerText(item), "-"});
    }
  }
  const EArray<ConditionOrder>& conditions = tables.conditionOrders;
  // Walking backwards puts the newest first while c stays the true index that goes into the
  // number.
  for (int c = conditions.GetCount() - 1; c >= 0; --c) {
    const ConditionOrder& order = conditions.GetData()[c];
    if (c == conditions.GetCount() - 1 && stops) rows.push_back({});
    rows.push_back({kReviewCondition + std::int64_t(c) * 10000, "价格触发", plat::FieldToUtf8(order.ContractCode, 8),
                    TradeFormat("%u", order.Volume), ReviewConditionText(order, InstrumentDecimals(markets, order.stock)), "-"});
  }
  return rows;
}

// Indexes are checked against the tables as they are now, not as they were when the row was built.
// False means that nothing was changed or saved.
bool DeleteReviewItem(TradingTables& tables, std::int64_t data, LoginReviewHost& host) {
  // Blank rows carry 0 and end here. The upper bound leaves kinds 1 to 3, so what passes the two
  // branches below is a condition order.
  if (data < kReviewPending || data > 399999999) return false;
  const int kind = int(data / 100000000);
  // 200020003 gives kind 2, then 20003 / 10000 = position 2, and below 20003 % 10000 = item 3.
  const int index = int(data % 100000000 / 10000);
  const std::string account = host.ReviewAccountDir();
  if (kind == 1) {
    if (index >= tables.orders.GetCount() || tables.orders.GetData()[index].OrderStatus != kPendingStatus) return false;
    DeletePendingOrder(tables, host, index);
    return true;
  }
  if (kind == 2) {
    const int item = int(data % 10000);
    if (index >= tables.positions.GetCount()) return false;
    const InvestorPosition_Lite& position = tables.positions.GetData()[index];
    if (!position.stops || item >= position.stops->items.GetCount()) return false;
    // The store is reached through a pointer, so another position record sharing it loses the item
    // as well.
    position.stops->items.RemoveAt(item, 1);
    SaveStopStore(tables.positions, &position, account, host.StopLog());
    return true;
  }
  if (index >= tables.conditionOrders.GetCount()) return false;
  // The removal comes first so that the saved file and the notified host both see the shortened
  // list.
  tables.conditionOrders.RemoveAt(index, 1);
  TradeLogWrite(host.Library(), 's', "登录时删除条件单。", true);
  SaveConditionOrders(tables, account, host.ConditionHost());
  host.ConditionHost().ConditionInstrumentsChanged();
  return true;
}

void DeleteAllReviewItems(TradingTables& tables, LoginReviewHost& host) {
  // Runs from the end because RemoveAt shifts the later entries down; going forward would skip the
  // neighbour of a removed order. Orders with another status stay.
  for (int i = tables.orders.GetCount() - 1; i >= 0; --i)
    if (tables.orders.GetData()[i].OrderStatus == kPendingStatus) tables.orders.RemoveAt(i, 1);
  TradeLogWrite(host.Library(), 's', "所有预埋单、止损止盈、条件单已被删除。", true);
  host.RefreshOrderList();
  SavePendingOrders(tables, host);
  // Empties the stores but leaves them attached to their positions. A store shared by two records
  // is simply emptied twice.
  for (int p = 0; p < tables.positions.GetCount(); ++p)
    if (StopStore* store = tables.positions.GetData()[p].stops) store->items.RemoveAll();
  SaveStopStore(tables.positions, nullptr, host.ReviewAccountDir(), host.StopLog());
  tables.conditionOrders.RemoveAll();
  SaveConditionOrders(tables, host.ReviewAccountDir(), host.ConditionHost());
  host.ConditionHost().ConditionInstrumentsChanged();
}

// Builds the controls and their connections but loads no rows; the list stays empty until
// FillReviewList is called. The children are parented to the page, so Qt deletes them with it.
TLoginReviewPage::TLoginReviewPage(QWidget* parent, TradingTables& tables, LoginReviewHost& host)
    : QWidget(parent), tables_(tables), host_(host) {
  setObjectName("Panel21");
  Label47 = MakeLabel(this,
                      "为防止误触发，请检查以下各项“预埋单”、“止损止盈”或“条件单”。要删除其中某项，点击其右侧的“删除”"
                      "即可。检查完毕请点击“确认”按钮。",
                      8, 4, 600, 34);
  Label47->setObjectName("Label47");
  Label47->setWordWrap(true);
  XPListView5 = new TXPListView(this);
  XPListView5->SetRowSelect(true);
  XPListView5->AddColumn("类型", 60);
  XPListView5->AddColumn("合约", 64);
  XPListView5->AddColumn("数量", 37);
  XPListView5->AddColumn("触发条件", 284);
  XPListView5->AddColumn("操作", 48, taCenter);
  headerProc_ = std::make_unique<TXPFlatHeaderProc>(XPListView5->HeaderHandle());
  // Alternate shades, the selection in the highlight colours only while the list has the focus.
  InstallReviewListPainter(*XPListView5);
  XPButton50 = MakeButton(this, "确认", 0, 0, 76, 24);
  XPButton51 = MakeButton(this, "全部删除", 0, 0, 76, 24, [this] { DeleteAll(); });
  XPButton52 = MakeButton(this, "退出", 0, 0, 76, 24);
  QTreeWidget* tree = XPListView5->Tree();
  // The 删除 link is the whole 操作 cell of a row.
  QObject::connect(tree, &QTreeWidget::itemClicked, this, [this, tree](QTreeWidgetItem* item, int column) {
    if (column == kActionColumn) DeleteRow(tree->indexOfTopLevelItem(item));
  });
  // The item is null when no row is current; indexOfTopLevelItem then gives -1, which RowSelected
  // ignores. A menu request over empty space reaches RowMenu as -1 in the same way.
  QObject::connect(tree, &QTreeWidget::currentItemChanged, this,
                   [this, tree](QTreeWidgetItem* item, QTreeWidgetItem*) { RowSelected(tree->indexOfTopLevelItem(item)); });
  tree->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint& at) {
    RowMenu(tree->indexOfTopLevelItem(tree->itemAt(at)));
  });
}

// Defined here because the header only forward-declares TXPFlatHeaderProc, and unique_ptr needs
// the complete type to delete it.
TLoginReviewPage::~TLoginReviewPage() = default;

// At a width of 600 the list spans 8 to 508 and the buttons 516 to 592. The max calls keep sizes
// from going negative while the page is very small.
void TLoginReviewPage::resizeEvent(QResizeEvent*) {
  const int w = width(), h = height();
  Label47->setGeometry(8, 4, std::max(0, w - 16), 34);
  XPListView5->SetBounds(8, 40, std::max(0, w - 100), std::max(0, h - 44));
  XPButton50->SetBounds(std::max(0, w - 84), 40, 76, 24);
  XPButton51->SetBounds(std::max(0, w - 84), 70, 76, 24);
  XPButton52->SetBounds(std::max(0, w - 84), 100, 76, 24);
}

int TLoginReviewPage::RowCount() const { return XPListView5->ItemCount(); }

void TLoginReviewPage::FillReviewList() {
  // Replaced before the widget is touched, so a row handler running during the refill looks up the
  // new rows.
  rows_ = ReviewRows(host_.Library().Markets(), tables_);
  XPListView5->Clear();
  for (const ReviewRow& r : rows_) {
    TListItem* item = XPListView5->AddItem(r.caption);
    // Subitem n is column n + 1, the caption being column 0; subitem 3 is therefore kActionColumn.
    item->SetSubItem(0, r.contract);
    item->SetSubItem(1, r.volume);
    item->SetSubItem(2, r.trigger);
    item->SetSubItem(3, r.action);
    // The list's painter shows this as the 删除 link.
    if (!r.action.empty() && r.action[0] == '-') item->QtItem()->setText(kActionColumn, Q("删除"));
  }
}

// A refill would lose the scroll position, so the last visible row is worked out beforehand and
// scrolled back into view afterwards.
void TLoginReviewPage::DeleteRow(int row) {
  if (row < 0 || row >= int(rows_.size())) return;
  if (!DeleteReviewItem(tables_, rows_[std::size_t(row)].data, host_)) return;
  QTreeWidget* tree = XPListView5->Tree();
  QTreeWidgetItem* top = tree->itemAt(0, 0);
  // sizeHintForRow can return -1, and the lower bound of 1 keeps the division valid.
  const int visible = tree->viewport()->height() / std::max(1, tree->sizeHintForRow(0));
  // With row 12 on top and 10 rows visible this is 21; if 15 rows remain after the refill, the
  // scroll goes to row 14.
  const int last = std::max(0, (top ? tree->indexOfTopLevelItem(top) : 0) + visible - 1);
  FillReviewList();
  if (RowCount() > 0) tree->scrollToItem(tree->topLevelItem(std::min(last, RowCount() - 1)));
}

void TLoginReviewPage::DeleteAll() {
  DeleteAllReviewItems(tables_, host_);
  rows_.clear();
  XPListView5->Clear();
}

void TLoginReviewPage::RowMenu(int row) {
  if (row < 0 || row >= int(rows_.size()) || rows_[std::size_t(row)].data == 0) return;
  // The menu opens only on the row that is already current, so the deletion hits the row the user
  // sees selected.
  if (XPListView5->ItemIndex() != row) return;
  plat::HMENU menu = plat::CreatePopupMenu();
  plat::AppendMenu(menu, plat::MF_STRING, 1, "删除    (&D)");
  plat::AppendMenu(menu, plat::MF_SEPARATOR, 0, "");
  plat::AppendMenu(menu, plat::MF_STRING, 2, "全部删除(&A)");
  plat::POINT at{};
  plat::GetCursorPos(at);
  // TPM_RETURNCMD makes the call return the chosen id, or 0 when the menu is dismissed, in which
  // case neither branch below runs.
  const unsigned chosen = plat::TrackPopupMenu(menu, plat::TPM_RETURNCMD, at.x, at.y, 0, plat::HandleOf(this));
  plat::DestroyMenu(menu);
  if (chosen == 1) DeleteRow(row);
  else if (chosen == 2) DeleteAll();
}

// Finds the kind by number range and rechecks the index against the live table. Blank rows have
// data 0, match no range and leave the active instrument alone.
void TLoginReviewPage::RowSelected(int row) {
  if (row < 0 || row >= int(rows_.size())) return;
  const std::int64_t data = rows_[std::size_t(row)].data;
  const int index = int(data % 100000000 / 10000);
  STKPTR stock;
  if (data >= kReviewCondition && index < tables_.conditionOrders.GetCount()) {
    stock = tables_.conditionOrders.GetData()[index].stock;
  } else if (data >= kReviewStop && data < kReviewCondition && index < tables_.positions.GetCount()) {
    stock = tables_.positions.GetData()[index].stock;
  } else if (data >= kReviewPending && data < kReviewStop && index < tables_.orders.GetCount()) {
    const CZentrikOrderField& o = tables_.orders.GetData()[index];
    if (const CContractInfo* c = host_.Library().FindContract(plat::FieldToString(o.ContractCode, 8))) stock = c->stock;
  } else {
    return;
  }
  if (!stock.IsEmpty()) host_.SyncInstrument(stock);
}

}  // namespace zenterm
