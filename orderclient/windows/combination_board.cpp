/*
 * Shows quotes for the chosen combinations in a grid and holds the model behind choosing them.
 * FillRows turns the host's list of entries into rows and has the engine rebuild its watched list,
 * after which quotes can be requested. Quotes arrive as pending records, which are matched to rows
 * by the key "leg1/leg2" and written as text, while cell painting reads change marks from the
 * engine's own records, cached per row. A double click leads from the focused row through the
 * engine's quote to the general ticket. An accepted choice of combinations starts again at
 * FillRows.
 */
#include "orderclient/windows/combination_board.h"

#include <QHBoxLayout>
#include <QMenu>

#include <algorithm>

#include "orderclient/share/trading_records.h"
#include "orderclient/windows/board_dialogs.h"
#include "orderclient/windows/quote_board_window.h"

namespace corvord {

namespace {

// These numbers index grid cells, column bands and markSlot_, so their order must match kColumns
// in the constructor. A column added in one place only would shift the cells of those behind it.
enum Col {
  cLeg1, cLeg2, cBid, cBidLot, cAsk, cAskLot, cDBid, cDBidLot, cDAsk, cDAskLot, cVolBid, cVolAsk, cType, cCode, kCount
};

}  // namespace

// Splits at the first slash. "a1/a2 " gives leg1 "a1", leg2 "a2" and local true, because trimming
// changed the second part; "a1/a2" gives local false. Without a slash the whole text becomes leg1,
// leg2 stays empty and local is false.
CmbEntry ParseCmbEntry(std::string_view entry) {
  CmbEntry e;
  const auto slash = entry.find('/');
  e.leg1 = std::string(entry.substr(0, slash));
  const std::string raw = slash == std::string_view::npos ? std::string() : std::string(entry.substr(slash + 1));
  e.leg2 = TrimText(raw);
  e.local = e.leg2 != raw;
  return e;
}

TCmbMarketPrice_Form::TCmbMarketPrice_Form(BoardEngine& engine, BoardHost& host, const BoardOptions& options,
                                           QWidget* parent)
    : QWidget(parent), engine_(engine), host_(host), options_(options) {
  setWindowTitle(QString::fromUtf8("  组合报价"));
  dxTreeList = new plat::TreeList(this);
  struct C {
    const char* name;
    const char* caption;
    int tag, width;
  };
  static constexpr C kColumns[] = {
      {"dxCommodity", "第一腿", 1000, 70}, {"dxCommodity2", "第二腿", 1000, 70}, {"dxBidPrice", "买价", 0, 70},
      {"dxBidLot", "买量", 0, 70},         {"dxAskPrice", "卖价", 0, 70},         {"dxAskLot", "卖量", 0, 70},
      {"dxDeriveBidPrice", "现买价", 0, 70}, {"dxDeriveBidLot", "现买量", 0, 70}, {"dxDeriveAskPrice", "现卖价", 0, 70},
      {"dxDeriveAskLot", "现卖量", 0, 70}, {"dxVolBidLot", "总买量", 0, 70},      {"dxVolAskLot", "总卖量", 0, 70},
      {"dxCmbType", "组合类型", 0, 96},    {"dxCode", "代码", 1000, 70},
  };
  for (const C& c : kColumns) dxTreeList->AddColumn(c.name, c.caption, c.tag, c.width);
  // Both legs stay at the left edge while the quote columns scroll past them.
  const int legBand = dxTreeList->AddBand("", true);
  const int quoteBand = dxTreeList->AddBand("");
  for (int c = 0; c < kCount; ++c) dxTreeList->SetColumnBand(c, c == cLeg1 || c == cLeg2 ? legBand : quoteBand);
  // The hidden code column holds "leg1/leg2" and is the key by which arriving quotes find their
  // row.
  dxTreeList->SetColumnVisible(cCode, false);
  dxTreeList->Model().SetKeyColumn(cCode);
  colCmbType = cType;
  // Builds markSlot_ before the draw callback is installed, since DrawCell indexes it by column.
  SetOptions(options);
  dxTreeList->onCustomDrawCell = [this](plat::TreeListCellDraw& cell) { DrawCell(cell); };
  QObject::connect(dxTreeList, &QAbstractItemView::doubleClicked, this,
                   [this](const QModelIndex& i) { DblClickColumn(i.column()); });
  QObject::connect(dxTreeList, &QAbstractItemView::clicked, this,
                   [this](const QModelIndex& i) { dxTreeListClick(i.column()); });
  PopupMenu1 = new QMenu(this);
  PopupMenu1->addAction(QString::fromUtf8("设置显示合约"), this, [this] { MenuItem2Click(); });
  PopupMenu1->addAction(QString::fromUtf8("设置列头显示"), this, [this] { host_.ShowColumnHeads(*dxTreeList); });
  PopupMenu1->addAction(QString::fromUtf8("列表风格设置"), this, [this] { host_.RunAction("actListStyle"); });
  PopupMenu1->addSeparator();
  PopupMenu1->addAction(QString::fromUtf8("自适应列宽"), this, [this] { dxTreeList->resizeColumnsToContents(); });
  dxTreeList->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(dxTreeList, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& at) { PopupMenu1->popup(dxTreeList->viewport()->mapToGlobal(at)); });
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(dxTreeList);
  if (!host_.StyleFolder().empty())
    dxTreeList->LoadLayout(host_.StyleFolder() + "CmbMarketPriceTreeList.Ini", "TreeList");
  host_.SetDictColumns(*dxTreeList);
  // FillRows comes first because it rebuilds the engine's watched list, and the request that
  // follows is for the watched quotes.
  FillRows();
  RequestQuotes();
}

TCmbMarketPrice_Form::~TCmbMarketPrice_Form() = default;

void TCmbMarketPrice_Form::SetOptions(const BoardOptions& o) {
  options_ = o;
  // -1 stands for a column without change marks. Resetting all columns first also removes the
  // volume slots when VolumeHighlight has been switched off. The total volumes, the legs and the
  // type keep -1.
  markSlot_.assign(kCount, -1);
  markSlot_[cAsk] = kCmbMarkAskPrice;
  markSlot_[cBid] = kCmbMarkBidPrice;
  markSlot_[cDBid] = kCmbMarkDeriveBidPrice;
  markSlot_[cDAsk] = kCmbMarkDeriveAskPrice;
  if (o.VolumeHighlight) {
    markSlot_[cAskLot] = kCmbMarkAskLot;
    markSlot_[cBidLot] = kCmbMarkBidLot;
    markSlot_[cDBidLot] = kCmbMarkDeriveBidLot;
    markSlot_[cDAskLot] = kCmbMarkDeriveAskLot;
  }
}

void TCmbMarketPrice_Form::FillRows() {
  auto& m = dxTreeList->Model();
  // This is a reference to the host's own list, so a local entry erased below is gone from the
  // host's choice too, not just from the grid.
  std::vector<std::string>& list = host_.DisplayedCmbs();
  const bool v22 = engine_.ProtocolAtLeast22();
  m.BeginUpdate();
  m.Clear();
  // The cached records belong to row numbers, which mean other pairs once the rows are rebuilt.
  rowRecs_.clear();
  for (auto it = list.begin(); it != list.end();) {
    const CmbEntry e = ParseCmbEntry(*it);
    if (e.local && !v22) {
      // erase returns the entry after the removed one, so the loop continues without advancing the
      // iterator again.
      it = list.erase(it);
      continue;
    }
    const int r = m.AddRow();
    m.SetCell(r, cLeg1, e.leg1);
    m.SetCell(r, cLeg2, e.leg2);
    m.SetCell(r, cCode, e.leg1 + "/" + e.leg2);
    // A local pair starts with type 255. If the engine knows the same legs as an exchange
    // combination, the type it reports overwrites that value.
    if (e.local) m.SetCell(r, cType, std::to_string(kLocalCmbType));
    int type = 0;
    if (engine_.FindCmbContract(e.leg1, e.leg2, &type)) m.SetCell(r, cType, std::to_string(type));
    // One empty slot per row; RowRecord fills it when the row is first painted.
    rowRecs_.push_back(nullptr);
    ++it;
  }
  m.EndUpdate();
  engine_.RebuildWatchedList();
}

void TCmbMarketPrice_Form::UpdateQuoteRow(const RecCmbQuote& q) {
  // The row key without letter case: exchanges name some legs in lower case.
  const int r = rows_.Find(dxTreeList->Model(), TrimText(q.Commodity) + "/" + TrimText(q.Commodity2));
  // A quote for a pair that is not displayed is dropped.
  if (r < 0) return;
  auto& m = dxTreeList->Model();
  const std::string leg1 = dxTreeList->Cell(r, cLeg1);
  // A side without volume shows an empty price: with price 12 and lot 0 the cell stays blank.
  // Prices of the pair are formatted by the rules of its first leg.
  auto price = [&](double v, std::int32_t lot) { return lot == 0 ? std::string() : engine_.FormatPrice(leg1, v); };
  m.SetCell(r, cBid, price(q.BidPrice, q.BidLot));
  m.SetCell(r, cBidLot, BoardVolume(q.BidLot));
  m.SetCell(r, cAsk, price(q.AskPrice, q.AskLot));
  m.SetCell(r, cAskLot, BoardVolume(q.AskLot));
  m.SetCell(r, cDBid, price(q.DeriveBidPrice, q.DeriveBidLot));
  m.SetCell(r, cDBidLot, BoardVolume(q.DeriveBidLot));
  m.SetCell(r, cDAsk, price(q.DeriveAskPrice, q.DeriveAskLot));
  m.SetCell(r, cDAskLot, BoardVolume(q.DeriveAskLot));
  m.SetCell(r, cVolBid, BoardVolume(q.VolBidLot));
  m.SetCell(r, cVolAsk, BoardVolume(q.VolAskLot));
}

void TCmbMarketPrice_Form::ApplyPendingQuotes() {
  std::vector<RecCmbQuote> pending = engine_.TakePendingCmbQuotes();
  if (pending.empty()) return;
  // Taken once for the whole batch, and only when there is something to write. If a pair occurs
  // twice in the batch, the later quote stays in the cells.
  const GridUpdateLock lock(*dxTreeList);
  for (const RecCmbQuote& q : pending) UpdateQuoteRow(q);
}

void TCmbMarketPrice_Form::FormClose() {
  if (!host_.StyleFolder().empty())
    dxTreeList->SaveLayout(host_.StyleFolder() + "CmbMarketPriceTreeList.Ini", "TreeList");
  host_.BoardClosed(this);
  engine_.DropQuotes(3);
}

// Returns the engine's record for a row and remembers the pointer, so repeated painting needs no
// new lookup. A failed lookup is not remembered: the slot stays null and the next paint asks
// again. lookups_ counts the engine lookups, not the paints.
RecCmbQuote* TCmbMarketPrice_Form::RowRecord(int row) {
  if (row < 0 || row >= dxTreeList->RowCount()) return nullptr;
  // Growing the cache must come before the reference into it is taken, because resize can move the
  // elements.
  if (static_cast<int>(rowRecs_.size()) < dxTreeList->RowCount()) rowRecs_.resize(dxTreeList->RowCount(), nullptr);
  RecCmbQuote*& rec = rowRecs_[row];
  if (!rec) {
    ++lookups_;
    rec = engine_.GetCmbQuote(dxTreeList->Cell(row, cLeg1), dxTreeList->Cell(row, cLeg2));
  }
  return rec;
}

RecCmbQuote* TCmbMarketPrice_Form::GetFocusedCmbQuote() {
  const int r = dxTreeList->FocusedRow();
  if (r < 0) return nullptr;
  return engine_.GetCmbQuote(TrimText(dxTreeList->Cell(r, cLeg1)), TrimText(dxTreeList->Cell(r, cLeg2)));
}

void TCmbMarketPrice_Form::DrawCell(plat::TreeListCellDraw& cell) {
  if (cell.row >= dxTreeList->RowCount() || cell.column < 0 || cell.column >= kCount) return;
  const int slot = markSlot_[cell.column];
  // Columns without marks leave here, before RowRecord could cause an engine lookup.
  if (slot < 0) return;
  if (const RecCmbQuote* rec = RowRecord(cell.row)) PaintHighlight(rec->Marks[slot], options_, cell);
}

// Fills the general ticket from the focused row, with the clicked column choosing the side. A name
// containing "Bid" gives direction '3', one containing "Ask" gives '1', and this includes the
// total volume columns. Other columns pass on the legs and a volume but no price, and the
// direction is '\0'.
void TCmbMarketPrice_Form::DblClickColumn(int column) {
  const int r = dxTreeList->FocusedRow();
  if (r < 0 || column < 0 || column >= dxTreeList->ColumnCount()) return;
  const std::string leg1 = TrimText(dxTreeList->Cell(r, cLeg1));
  const std::string leg2 = TrimText(dxTreeList->Cell(r, cLeg2));
  const RecCmbQuote* q = engine_.GetCmbQuote(leg1, leg2);
  if (!q) return;
  const std::string& name = dxTreeList->Column(column).name;
  std::string priceText;
  std::string volText = std::to_string(engine_.GetDefaultOrderVol(leg1, '1'));
  char direct = '\0';
  const int type = options_.FillPriceType;
  auto fmt = [&](double v) { return engine_.FormatPrice(leg1, v); };
  if (name.find("Bid") != std::string::npos) {
    direct = '3';
    // Types 1 and 2 take the derived price of the clicked side, type 4 that of the opposite side.
    // With derived bid 12 and ask 14, a click on a bid column fills 12 for type 1 and 14 for type
    // 4. Other types leave the ticket's price as it is.
    if (type == 1 || type == 2) priceText = fmt(q->DeriveBidPrice);
    else if (type == 4) priceText = fmt(q->DeriveAskPrice);
    volText = std::to_string(q->DeriveBidLot);
  } else if (name.find("Ask") != std::string::npos) {
    direct = '1';
    if (type == 1 || type == 2) priceText = fmt(q->DeriveAskPrice);
    else if (type == 4) priceText = fmt(q->DeriveBidPrice);
    volText = std::to_string(q->DeriveAskLot);
  }
  BoardGeneralTicket* t = host_.ShowGeneralTicket();
  if (!t) return;
  // The offset is set before the volume is worked out, because the default volume below is asked
  // for with the ticket's offset.
  if (options_.DefaultOpen) t->SetOffset('1');
  if (!options_.TakeQuoteVolume) volText = std::to_string(engine_.GetDefaultOrderVol(leg1 + "/" + leg2, t->Offset()));
  // A volume of "0", such as an empty quote side gives under TakeQuoteVolume, leaves the ticket's
  // volume untouched.
  if (volText != "0") t->SetVolume(volText);
  t->SetDirect(direct);
  t->SetLeg1(leg1);
  t->SetLeg2(leg2);
  if (!priceText.empty()) t->SetPrice(priceText);
  // Type 251 needs both a pair the engine does not list as a combination and a spread engine; in
  // the other cases the type is 7.
  t->SetOrderType(engine_.FindCmbContract(leg1, leg2, nullptr) || !engine_.HasSpreadEngine() ? 7 : 251);
  t->FocusInput(direct != '\0');
}

void TCmbMarketPrice_Form::dxTreeListClick(int column) {
  host_.SetActiveQuoteBoard(nullptr, this);
  if (options_.ClickFills) DblClickColumn(column);
}

bool TCmbMarketPrice_Form::SelectedQuote(std::string& leg1, std::string& leg2, std::string& bidText,
                                         std::string& askText) const {
  const int r = dxTreeList->FocusedRow();
  if (r < 0) return false;
  leg1 = TrimText(dxTreeList->Cell(r, cLeg1));
  leg2 = TrimText(dxTreeList->Cell(r, cLeg2));
  // These are the cell texts, not numbers, so a derived side with lot 0 comes back as an empty
  // string.
  bidText = dxTreeList->Cell(r, cDBid);
  askText = dxTreeList->Cell(r, cDAsk);
  return true;
}

void TCmbMarketPrice_Form::MenuItem2Click() { ChooseBoardCombinations(*this, engine_, host_); }

void TCmbMarketPrice_Form::ContractsChosen(bool accepted) {
  if (!accepted) return;
  FillRows();
  RequestQuotes();
}

// ---- the combination choice

TCmbCodeSetupModel::TCmbCodeSetupModel(BoardEngine& engine, std::vector<std::string> selected)
    : engine_(engine), localPage_(engine.ProtocolAtLeast22()) {
  // chosen_ is inherited from ChoiceLists, so it is assigned here and not in the initialiser list.
  // The call after it fills the waiting list for the first exchange item.
  chosen_ = std::move(selected);
  cbTradeChange(0);
}

void TCmbCodeSetupModel::cbTradeChange(int item) {
  const char exchange = TCodeSetupModel::ExchangeOfItem(item);
  // The list is rebuilt for one exchange each time, leaving out combinations with an empty leg.
  // Pairs already chosen are still offered.
  waiting_.clear();
  for (const BoardCmbContract& c : engine_.CmbContracts())
    if (c.exchange == exchange && !TrimText(c.leg1).empty() && !c.leg2.empty()) waiting_.push_back(c.leg1 + "/" + c.leg2);
  std::sort(waiting_.begin(), waiting_.end());
}

bool TCmbCodeSetupModel::AddLocalCombination(const std::string& edCode1, const std::string& edCode2,
                                             std::string* message, std::string* focus) {
  const std::string leg1 = TrimText(edCode1), leg2 = TrimText(edCode2);
  CheckCollector c;
  c.Check(!engine_.ContractExists(leg1), "合约：" + leg1 + "不存在", "edCode1");
  c.Check(!engine_.ContractExists(leg2), "合约：" + leg2 + "不存在", "edCode2");
  // A pair the exchange itself offers is refused as a local one. It is looked up with the legs in
  // the order they were typed.
  c.Check(engine_.FindCmbContract(leg1, leg2, nullptr), "合约：" + leg1 + "/" + leg2 + "为交易所组合合约", "edCode1");
  if (!c.text.empty()) {
    if (message) *message = c.text;
    if (focus) *focus = c.field;
    return false;
  }
  // The trailing blank is what marks the entry as local for ParseCmbEntry and IsLocalEntry.
  // Without it the pair would be handled as an exchange combination.
  const std::string entry = leg1 + "/" + leg2 + " ";
  const auto it = std::find(chosen_.begin(), chosen_.end(), entry);
  if (it == chosen_.end()) chosen_.push_back(entry);
  else selected_ = static_cast<int>(it - chosen_.begin());
  return true;
}

// Removes the entry whether it is local or not. The result tells whether legs were handed back, so
// false means either an exchange entry that was removed or an index out of range, where nothing
// changes.
bool TCmbCodeSetupModel::EditEntry(int index, std::string* leg1, std::string* leg2) {
  if (index < 0 || index >= static_cast<int>(chosen_.size())) return false;
  const bool local = IsLocalEntry(chosen_[index]);
  if (local) {
    const CmbEntry e = ParseCmbEntry(chosen_[index]);
    if (leg1) *leg1 = e.leg1;
    if (leg2) *leg2 = e.leg2;
  }
  chosen_.erase(chosen_.begin() + index);
  return local;
}

}  // namespace corvord
