/*
 * Presents the waiting and the fired condition orders as rows of text and turns selected rows into
 * edits, deletions or immediate orders; a second page shows the day's trade-log text. One list
 * view serves both kinds of rows: TabChanged picks the filler, the visible buttons and the caption
 * of the delete button. Waiting rows run from the last element of tables_.conditionOrders to the
 * first, so a handler turns row r back into element count - 1 - r. Saving and triggering are left
 * to the functions that the quote checks use as well.
 */
#include "analysis/trading/condition_list.h"

#include <QAbstractItemView>
#include <QTreeWidget>

#include <algorithm>
#include <cstring>

#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/controls/xp_list_view.h"
#include "analysis/controls/xp_tabs.h"
#include "analysis/core/market_registry.h"
#include "analysis/shell/form_helpers.h"
#include "analysis/trading/condition_editor.h"
#include "analysis/trading/pending_orders.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_lists.h"
#include "analysis/trading/trade_log_writer.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/text.h"

namespace zenterm {

namespace {

constexpr std::string_view kFiredMagic = "ZKDD11";
constexpr std::size_t kMagicSize = 6;
constexpr std::size_t kHistoryShown = 100;
// The gap between 100 and 151 spares rewriting: a file cut to 100 records takes 51 more before the
// next cut.
constexpr std::size_t kHistoryCut = 151;   // records from which the file is cut to those shown
constexpr unsigned kQuestion = plat::MB_ICONQUESTION | plat::MB_YESNO | plat::MB_TOPMOST;
constexpr unsigned kInformation = plat::MB_ICONINFORMATION | plat::MB_TOPMOST;

const char* HedgeText(char hedge) { return hedge == '1' ? "投机" : "保值"; }

}  // namespace

int InstrumentDecimals(const MarketRegistry& markets, const STKPTR& stock) {
  const NameTableEntry* entry = stock.IsEmpty() ? nullptr : markets.GetNameEntry(stock.Packed());
  return entry ? std::min<int>(entry->decimals, 8) : 2;
}

std::string ConditionText(const ConditionOrder& order, int decimals) {
  return TradeFormat("%s(%s) %s %.*f", plat::FieldToUtf8(order.ContractCode, 8).c_str(), PriceSourceName(order.PriceSource),
                     CompareName(order.Compare), decimals, order.TriggerPrice);
}

std::string ConditionPriceText(const ConditionOrder& order, int decimals) {
  if (order.PriceMode == 2) return TradeFormat("%.*f", decimals, order.OrderPrice);
  // A buy, Direction '0', meets the sellers, so its opposite price is the best ask; a sell gets
  // the best bid.
  const char* opposite = order.Direction == '0' ? "卖一价" : "买一价";
  return order.Adjust != 0 ? TradeFormat("%s 调整%i价位", opposite, order.Adjust) : std::string(opposite);
}

std::string ConditionVolumeText(const ConditionOrder& order) {
  return TradeFormat("%s%s %u (%s)", order.Direction == '0' ? "买" : "卖", OffsetText(order.OffsetFlag), order.Volume,
                     HedgeText(order.HedgeFlag));
}

// The records stay in file order, so FillHistory walks the result backwards to show the newest
// first.
std::vector<FiredCondition> ReadConditionHistory(const std::string& accountDir) {
  std::vector<FiredCondition> fired;
  if (accountDir.empty()) return fired;
  const std::string path = accountDir + "Dealed.dat";
  const std::optional<std::string> bytes = plat::ReadFileBytes(path);
  if (!bytes || bytes->size() < kMagicSize || std::string_view(*bytes).substr(0, kMagicSize) != kFiredMagic) return fired;
  // The division drops a record cut short at the end of the file.
  const std::size_t count = (bytes->size() - kMagicSize) / kFiredRecordSize;
  // With 130 records first is 30 and the file stays as it is; with 151 it is 51, so records 51 to
  // 150 are returned and kept.
  const std::size_t first = count > kHistoryShown ? count - kHistoryShown : 0;
  for (std::size_t i = first; i < count; ++i) {
    const char* record = bytes->data() + kMagicSize + i * kFiredRecordSize;
    FiredCondition f;
    // Only the first 72 bytes of the order were stored; the fields behind them keep their initial
    // values.
    std::memcpy(static_cast<void*>(&f.order), record, 72);
    f.order.ContractCode[7] = 0;
    std::memcpy(&f.firedAt, record + 72, sizeof f.firedAt);
    fired.push_back(f);
  }
  if (count >= kHistoryCut) {
    // Replaced in one step: a failed write keeps every record.
    std::string kept(kFiredMagic);
    kept.append(*bytes, kMagicSize + first * kFiredRecordSize, (count - first) * kFiredRecordSize);
    plat::WriteFileAtomic(path, kept);
  }
  return fired;
}

std::string EventLogFile(const std::string& accountDir, const std::string& tradeDate, int tab) {
  if (accountDir.empty() || tradeDate.empty() || tab < 0 || tab > 3) return {};
  if (tab == 0) return accountDir + "tradelog/" + tradeDate + "traderec.txt";
  // Tab 1 ends in tradere0.txt, tab 2 in tradere1.txt and tab 3 in tradere2.txt; the range check
  // above keeps the digit within 0 to 2.
  return accountDir + "tradelog/" + tradeDate + "tradere" + char('0' + tab - 1) + ".txt";
}

TConditionPages::TConditionPages(QWidget* parent, TradingTables& tables, ConditionEditorHost& host)
    : QWidget(parent), tables_(tables), host_(host) {
  XPTabControl4 = new TXPTabControl(this);
  XPTabControl4->SetTabs({"价格触发", "条件单列表", "已触发的条件单"});
  XPTabControl4->SetTabIndex(0);
  // Set after the first SetTabIndex, since TabChanged touches the list and the buttons, which do
  // not exist yet at that point.
  XPTabControl4->OnChange = [this](TObject*) { TabChanged(); };
  Panel18 = new TConditionEditor(XPTabControl4, tables, host);
  // ShowTab refills the list first; the order placed last then stands in row 0, because FillList
  // starts from the end of the table.
  Panel18->onPlaced = [this] {
    ShowTab(1);
    XPListView4->SetFocus();
    if (XPListView4->ItemCount() > 0) XPListView4->SetItemIndex(0);
  };
  XPListView4 = new TXPListView(XPTabControl4);
  XPListView4->SetRowSelect(true);
  XPListView4->Tree()->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Column 0 is the row's caption and column n holds sub-item n - 1. The fillers switch the widths
  // of columns 0 and 6 between the two tabs.
  XPListView4->AddColumn("触发时间", 0);
  XPListView4->AddColumn("类型", 0);
  XPListView4->AddColumn("条件", 180);
  XPListView4->AddColumn("下单价格", 110);
  XPListView4->AddColumn("下单手数", 110);
  XPListView4->AddColumn("分批", 0);
  XPListView4->AddColumn("有效", 42);
  headerProc_ = std::make_unique<TXPFlatHeaderProc>(XPListView4->HeaderHandle());
  Button6 = MakeButton(XPTabControl4, "修改", 5, 0, 64, 24, [this] { EditSelected(); });
  Button5 = MakeButton(XPTabControl4, "删除", 75, 0, 64, 24, [this] { DeleteOrders(); });
  XPButton29 = MakeButton(XPTabControl4, "立即下单", 145, 0, 76, 24, [this] { SendSelectedNow(); });
  TabChanged();
}

// Defined here because the header only forward-declares TXPFlatHeaderProc, and unique_ptr needs
// the complete type to destroy it.
TConditionPages::~TConditionPages() = default;

// The event is not used, which lets TabChanged pass nullptr to lay the page out again.
void TConditionPages::resizeEvent(QResizeEvent*) {
  XPTabControl4->SetBounds(0, 0, width(), height());
  const plat::RECT body = XPTabControl4->DisplayRect();
  Panel18->setGeometry(body.left, body.top, std::max(0, int(body.right - body.left)), std::max(0, int(body.bottom - body.top)));
  XPListView4->SetBounds(5, 26, std::max(0, width() - 10), std::max(0, height() - 60));
  const int buttons = std::max(0, height() - 30);
  Button6->SetBounds(5, buttons, 64, 24);
  // The caption decides the place: beside 修改 on the list tab, or at the left edge on the history
  // tab, where 修改 is hidden. TabChanged must therefore set the caption before the layout runs.
  Button5->SetBounds(Button5->Caption() == "删除" ? 75 : 5, buttons, 64, 24);
  XPButton29->SetBounds(145, buttons, 76, 24);
}

int TConditionPages::Box(const char* text, unsigned flags) { return host_.Conditions().ShowBox(text, "提示", flags); }

int TConditionPages::Tab() const { return XPTabControl4->TabIndex(); }

void TConditionPages::ShowTab(int tab) {
  XPTabControl4->SetTabIndex(tab);
  TabChanged();
}

void TConditionPages::RefreshIfListing() {
  if (Tab() == 1 && isVisible()) FillList();
}

void TConditionPages::TabChanged() {
  const int tab = Tab();
  Panel18->setVisible(tab == 0);
  XPListView4->setVisible(tab != 0);
  Button6->setVisible(tab == 1);
  XPButton29->setVisible(tab == 1);
  Button5->setVisible(tab != 0);
  Button5->SetCaption(tab == 2 ? "全部删除" : "删除");
  resizeEvent(nullptr);
  if (tab == 1) FillList();
  if (tab == 2) FillHistory();
}

// Rebuilds the waiting rows from the table. The selection handlers rely on this reversed order, so
// sorting or filtering here would break their row-to-element arithmetic.
void TConditionPages::FillList() {
  XPListView4->Column(0)->SetWidth(0);
  XPListView4->Column(6)->SetWidth(42);
  XPListView4->Clear();
  const EArray<ConditionOrder>& list = tables_.conditionOrders;
  for (int i = list.GetCount() - 1; i >= 0; --i) {
    const ConditionOrder& o = list.GetData()[i];
    const int decimals = InstrumentDecimals(host_.Conditions().Library().Markets(), o.stock);
    TListItem* row = XPListView4->AddItem("");
    row->SetSubItem(0, "价格");
    row->SetSubItem(1, ConditionText(o, decimals));
    row->SetSubItem(2, ConditionPriceText(o, decimals));
    row->SetSubItem(3, ConditionVolumeText(o));
    row->SetSubItem(4, "1");
    row->SetSubItem(5, o.ValidDate != 0 ? "当日" : "永久");
  }
}

void TConditionPages::FillHistory() {
  XPListView4->Clear();
  XPListView4->Column(0)->SetWidth(164);
  XPListView4->Column(6)->SetWidth(0);
  const std::vector<FiredCondition> fired = ReadConditionHistory(host_.ConditionAccountDir());
  for (auto it = fired.rbegin(); it != fired.rend(); ++it) {
    const StoredTime& t = it->firedAt;
    TListItem* row = XPListView4->AddItem(TradeFormat("%u-%02u-%02u %02u:%02u:%02u", unsigned(t.year), unsigned(t.month),
                                                      unsigned(t.day), unsigned(t.hour), unsigned(t.minute),
                                                      unsigned(t.second)));
    row->SetSubItem(0, "价格");
    row->SetSubItem(1, ConditionText(it->order, 2));
    row->SetSubItem(2, ConditionPriceText(it->order, 2));
    row->SetSubItem(3, ConditionVolumeText(it->order));
    row->SetSubItem(4, "1");
    row->SetSubItem(5, "-");
  }
}

std::vector<std::vector<std::string>> TConditionPages::ListRows() const {
  std::vector<std::vector<std::string>> rows;
  for (int i = 0; i < XPListView4->ItemCount(); ++i) {
    const TListItem* item = XPListView4->Item(i);
    std::vector<std::string> cells{item->Caption()};
    for (int c = 0; c < 6; ++c) cells.push_back(item->SubItem(c));
    rows.push_back(cells);
  }
  return rows;
}

// Row numbers come out ascending, which means descending elements; DeleteOrders depends on that
// order.
std::vector<int> TConditionPages::SelectedRows() const {
  std::vector<int> rows;
  for (int i = 0; i < XPListView4->ItemCount(); ++i)
    if (XPListView4->Item(i)->Selected()) rows.push_back(i);
  return rows;
}

void TConditionPages::SelectRows(const std::vector<int>& rows) {
  XPListView4->Tree()->clearSelection();
  for (int r : rows)
    if (r >= 0 && r < XPListView4->ItemCount()) XPListView4->Item(r)->SetSelected(true);
}

void TConditionPages::EditSelected() {
  if (Tab() != 1) return;
  const std::vector<int> selected = SelectedRows();
  if (selected.empty()) {
    if (XPListView4->ItemCount() > 0) Box("请先选中要修改的条件单。  ", kInformation);
    XPListView4->SetFocus();
    return;
  }
  const EArray<ConditionOrder>& list = tables_.conditionOrders;
  // Only the topmost selected row is edited: with 5 orders, row 0 is element 4.
  const int element = list.GetCount() - 1 - selected.front();
  if (element < 0 || element >= list.GetCount()) return;
  Panel18->EditOrder(list.GetData()[element]);
  ShowTab(0);
}

void TConditionPages::DeleteOrders() {
  // On the history tab the button clears everything: the file goes whatever rows are selected.
  if (Tab() == 2) {
    const std::string account = host_.ConditionAccountDir();
    if (!account.empty()) plat::RemoveFile(account + "Dealed.dat");
    XPListView4->Clear();
    return;
  }
  if (Tab() != 1) return;
  if (SelectedRows().empty()) {
    if (XPListView4->ItemCount() > 0) Box("请先选中要删除的条件单。按住 Ctrl 键可进行多选。  ", kInformation);
    XPListView4->SetFocus();
    return;
  }
  const int answer = Box("删除选中的条件单？  ", kQuestion);
  Button5->SetFocus();
  if (answer != plat::IDYES) return;
  EArray<ConditionOrder>& list = tables_.conditionOrders;
  // The rows are numbered from the newest element against the count before this deletion; the
  // first row names the highest element, which goes first so that the lower ones keep their place.
  const std::vector<int> selected = SelectedRows();
  // Count and selection are both read after the answer, so the row numbers are not older than the
  // question. With 5 orders and rows 0 and 2 selected, element 4 goes first and element 2 second;
  // the other direction would shift 4 down to 3 before its turn.
  const int count = list.GetCount();
  for (int row : selected) {
    const int element = count - 1 - row;
    if (element >= 0 && element < list.GetCount()) list.RemoveAt(element, 1);
  }
  FillList();
  TradeLogWrite(host_.Conditions().Library(), 's', "删除条件单。", true);
  SaveConditionOrders(tables_, host_.ConditionAccountDir(), host_.Conditions());
  host_.Conditions().ConditionInstrumentsChanged();
}

void TConditionPages::SendSelectedNow() {
  if (Tab() != 1) return;
  if (SelectedRows().empty()) {
    if (XPListView4->ItemCount() > 0) Box("请先选中要立即发出的条件单。按住 Ctrl 键可进行多选。  ", kInformation);
    XPListView4->SetFocus();
    return;
  }
  const int answer =
      Box("立即触发选中的条件单，根据其设定的参数（买卖、开平、投保、数量、价格）下单？  ", kQuestion);
  XPButton29->SetFocus();
  if (answer != plat::IDYES) return;
  TradeLogWrite(host_.Conditions().Library(), 'c', "用户点击“立即下单”，手工触发条件单。", true);
  TradeLogWrite(host_.Conditions().Library(), '2', "用户点击“立即下单”，手工触发条件单。", true);
  // Each fired element leaves the list; the highest element (the first selected row) goes first.
  std::vector<ConditionOrder> chosen;
  // Copies are taken because a trigger can remove an element and open a box, after which stored
  // element numbers could point at other orders.
  const EArray<ConditionOrder>& list = tables_.conditionOrders;
  for (int row : SelectedRows()) {
    const int element = list.GetCount() - 1 - row;
    if (element >= 0) chosen.push_back(list.GetData()[element]);
  }
  for (const ConditionOrder& order : chosen) {
    for (int i = 0; i < tables_.conditionOrders.GetCount(); ++i) {
      // Finds the order again by the bytes of its stored record. An order that has left the table
      // meanwhile is skipped; of two identical ones the first match is taken, and the second copy
      // finds the other after the first is removed.
      if (std::memcmp(tables_.conditionOrders.GetData() + i, &order, kConditionRecordSize) != 0) continue;
      // The order goes without its price condition being tested; nullptr makes the trigger look up
      // the contract itself.
      ConditionOrderTrigger(tables_, host_.ConditionAccountDir(), i, nullptr, host_.Conditions());
      break;
    }
  }
  FillList();
  // Started once, after the chosen orders have had their turn, and not at all with an empty script
  // queue.
  if (tables_.scripts.GetCount() > 0) host_.StartConditionScripts();
}

TEventLogPage::TEventLogPage(QWidget* parent) : QWidget(parent) {
  XPTabControl5 = new TXPTabControl(this);
  XPTabControl5->SetTabs({"全部", "快捷操作", "止损止盈", "条件单"});
  XPTabControl5->SetTabIndex(0);
  XPMemo2 = new TXPMemo(XPTabControl5);
  XPMemo2->SetReadOnly(true);
  XPTabControl5->OnChange = [this](TObject*) {
    // A callback that is not set gives an empty string, for which EventLogFile returns no path and
    // the memo stays empty.
    LoadLog(accountDir ? accountDir() : std::string(), tradeDate ? tradeDate() : std::string());
  };
}

void TEventLogPage::resizeEvent(QResizeEvent*) {
  XPTabControl5->SetBounds(0, 0, width(), height());
  XPMemo2->SetBounds(7, 28, std::max(0, width() - 14), std::max(0, height() - 36));
}

void TEventLogPage::SetTab(int tab) { XPTabControl5->SetTabIndex(tab); }

std::string TEventLogPage::Text() const { return XPMemo2->Text(); }

void TEventLogPage::LoadLog(const std::string& account, const std::string& date) {
  // Cleared before the read, so a missing file leaves no text of the tab shown before.
  XPMemo2->SetText("");
  XPMemo2->SetFocus();
  const std::string path = EventLogFile(account, date, XPTabControl5->TabIndex());
  const std::optional<std::string> bytes = path.empty() ? std::nullopt : plat::ReadFileBytes(path, 16u << 20);
  if (!bytes) return;
  XPMemo2->SetText(plat::GbkToUtf8(*bytes) + "\r\n");
}

}  // namespace zenterm
