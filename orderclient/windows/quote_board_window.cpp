/*
 * Turns futures quotes into rows of grid text and lets the user carry a clicked price into an
 * order ticket. FillRows builds one row per displayed contract, and UpdateQuoteRow then finds a
 * quote's row, rewrites its cells and feeds the depth window if that row has the focus. Highlight
 * colours are not stored in the cells: DrawCell reads them at paint time from the engine's quote
 * records, cached in rowRecs_ by row index. Clicks run through DblClickColumn, which derives side
 * and level from the column, to FillOrderTicket. The choice lists at the end are models without
 * widgets that edit waiting_ and chosen_.
 */
#include "orderclient/windows/quote_board_window.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QMenu>

#include <algorithm>
#include <cstdio>

#include "orderclient/share/trading_records.h"
#include "orderclient/windows/board_dialogs.h"
#include "orderclient/windows/depth_window.h"
#include "platform/profile.h"

namespace corvord {

namespace {

struct BoardColumn {
  const char* name;
  const char* caption;
  int width;
  bool visible;
  int tag;
};

// In design order; the first stands in the fixed band.
constexpr BoardColumn kColumns[] = {
    {"dxCommodity", "合约", 70, true, 1000},   {"dxCName", "名称", 70, true, 0},
    {"dxLastPrice", "最新价", 70, true, 0},    {"dxBidPrice", "买价", 70, true, 0},
    {"dxBidLot", "买量", 70, true, 0},         {"dxAskPrice", "卖价", 70, true, 0},
    {"dxAskLot", "卖量", 70, true, 0},         {"dxOpenPrice", "开盘价", 70, true, 0},
    {"dxChange", "涨跌", 70, true, 0},         {"dxTradeLot", "成交量", 70, true, 0},
    {"dxOpenInterest", "持仓量", 70, true, 0}, {"dxAveragePrice", "均价", 70, true, 0},
    {"dxLimitUp", "涨停价", 70, true, 0},      {"dxLimitDown", "跌停价", 70, true, 0},
    {"dxPreSettle", "前结算", 70, true, 0},    {"dxPreClose", "前收盘", 70, true, 0},
    {"dxPreOpenInterest", "前持仓", 70, true, 0}, {"dxLastTradeLot", "现手", 70, true, 0},
    {"dxSettle", "结算价", 70, true, 0},       {"dxClosePrice", "收盘价", 70, true, 0},
    {"dxHighPrice", "最高价", 70, true, 0},    {"dxLowPrice", "最低价", 70, true, 0},
    {"dxChgInterest", "持仓走势", 65, false, 0}, {"dxTurnOver", "成交额", 99, false, 0},
    {"dxFormatStr", "\x7f价格格式化字符串", 99, false, 1000}, {"dxUpPercent", "涨幅%", 75, true, 0},
    {"dxCancelCount", "撤单次数", 62, true, 0}, {"dxBigCancelCount", "大额撤单", 62, true, 0},
};
constexpr int kColumnCount = static_cast<int>(std::size(kColumns));
// Only the length is checked here. That the table's order agrees with Col has to be kept by hand
// when a column is added.
static_assert(kColumnCount == 28);

// Positions in kColumns, used as grid column indices too, because the constructor adds the columns
// in table order. cBid is 3, for example, and the fourth entry of the table is dxBidPrice.
enum Col {
  cCommodity, cCName, cLast, cBid, cBidLot, cAsk, cAskLot, cOpen, cChange, cTradeLot, cOpenInterest, cAverage,
  cLimitUp, cLimitDown, cPreSettle, cPreClose, cPreOpenInterest, cLastTradeLot, cSettle, cClose, cHigh, cLow,
  cChgInterest, cTurnOver, cFormat, cUpPercent, cCancel, cBigCancel
};

}  // namespace

// Within 2 to 16 the direction follows from the remainder by three: 8 leaves 2 and falls, 7 leaves
// 1 and rises, 9 leaves 0 and keeps its own colour. Mark 1 is outside the pattern and keeps its
// own colour too.
plat::COLORREF MarkColor(std::uint8_t mark, const BoardOptions& o, plat::COLORREF own) {
  switch (mark) {
    case 2: case 5: case 8: case 11: case 14: return o.FallColor;
    case 4: case 7: case 10: case 13: case 16: return o.RiseColor;
    default: return own;
  }
}

void PaintHighlight(std::uint8_t mark, const BoardOptions& o, plat::TreeListCellDraw& cell) {
  const plat::COLORREF color = MarkColor(mark, o, cell.text);
  // Mark 13 is deliberately outside this test and still flashes in the rise colour, while 14 only
  // turns the text to the fall colour. For 12 MarkColor hands back the text colour, so the cell
  // looks unchanged.
  if (mark == 12 || mark > 13) {
    cell.text = color;
  } else if (o.BackgroundHighlight) {
    cell.background = color;
    // The XOR flips all 24 colour bits, so the text contrasts with the fill: 0x0000FF under the
    // background gives 0xFFFF00 for the text.
    cell.text = color ^ 0xFFFFFFu;
  } else if (o.PriceHighlight) {
    // One colour serves both directions here; rise and fall are not told apart under this option.
    cell.text = o.ChangeColor;
  } else {
    cell.text = color;
  }
}

// The focused row is read in the initialiser list, before BeginUpdate and before any write can
// disturb it.
GridUpdateLock::GridUpdateLock(plat::TreeList& grid) : grid_(grid), focused_(grid.FocusedRow()) {
  grid_.Model().BeginUpdate();
}

GridUpdateLock::~GridUpdateLock() {
  grid_.Model().EndUpdate();
  // The focus is restored after EndUpdate, since that is when the grid loses it. It is restored by
  // index, not by contract, and the bounds test covers rows removed while the lock was held.
  if (focused_ >= 0 && focused_ < grid_.RowCount() && grid_.FocusedRow() != focused_) grid_.SetFocusedRow(focused_);
}

std::string BoardVolume(std::int64_t v) { return v == 0 ? std::string() : std::to_string(v); }

TMarketPrice_Form::TMarketPrice_Form(BoardEngine& engine, BoardHost& host, const BoardOptions& options,
                                     QWidget* parent)
    : QWidget(parent), engine_(engine), host_(host), options_(options) {
  setWindowTitle(QString::fromUtf8("  期货报价"));
  dxTreeList = new plat::TreeList(this);
  for (const BoardColumn& c : kColumns) {
    const int at = dxTreeList->AddColumn(c.name, c.caption, c.tag, c.width);
    // Hidden columns are added all the same; leaving one out would shift the indices after it away
    // from Col.
    if (!c.visible) dxTreeList->SetColumnVisible(at, false);
  }
  // The contract stays at the left edge while the quote columns scroll past it.
  const int fixedBand = dxTreeList->AddBand("", true);
  const int quoteBand = dxTreeList->AddBand("");
  for (int c = 0; c < kColumnCount; ++c) dxTreeList->SetColumnBand(c, c == cCommodity ? fixedBand : quoteBand);
  dxTreeList->Model().SetKeyColumn(cCommodity);
  colCommodity_ = cCommodity;
  colName_ = cCName;
  colFormat_ = cFormat;
  colUpPercent_ = cUpPercent;
  // This has to run before the grid can paint, because DrawCell indexes markSlot_ by column. deep_
  // is still null at this point, so the depth window gets its options through its own constructor
  // further down.
  SetOptions(options);
  dxTreeList->onCustomDrawCell = [this](plat::TreeListCellDraw& cell) { DrawCell(cell); };
  dxTreeList->onKeyDown = [this](int vk, bool, bool, bool) { return dxTreeListKeyDown(vk); };
  // Only the column is passed on from a mouse signal; the handlers take the row from the grid's
  // focused row.
  QObject::connect(dxTreeList, &QAbstractItemView::doubleClicked, this,
                   [this](const QModelIndex& i) { DblClickColumn(i.column()); });
  QObject::connect(dxTreeList, &QAbstractItemView::clicked, this,
                   [this](const QModelIndex& i) { dxTreeListClick(i.column()); });
  // This signal also fires for keyboard moves and for focus set by code, so the depth window
  // follows every change of row and not just clicks. The row is -1 when nothing is current, which
  // dxTreeListChangeNode ignores.
  QObject::connect(dxTreeList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                   [this](const QModelIndex& now, const QModelIndex&) { dxTreeListChangeNode(now.row()); });
  PopupMenu1 = new QMenu(this);
  auto item = [this](const char* caption, std::function<void()> run) {
    return PopupMenu1->addAction(QString::fromUtf8(caption), this, std::move(run));
  };
  item("设置显示合约", [this] { MenuItem2Click(); });
  item("设置列头显示", [this] { host_.ShowColumnHeads(*dxTreeList); });
  item("列表风格设置", [this] { host_.RunAction("actListStyle"); });
  PopupMenu1->addSeparator();
  item("上交所深度行情", [this] { host_.RunAction("actCodePriceQry"); });
  QAction* n5 = item("发送报价请求", [this] { N5Click(); });
  // The entry stays in the menu but can be neither seen nor chosen; N5Click remains callable as a
  // public method.
  n5->setEnabled(false);
  n5->setVisible(false);
  item("自适应列宽", [this] { FitColumns(); });
  dxTreeList->setContextMenuPolicy(Qt::CustomContextMenu);
  // For a scroll area Qt gives this position in viewport coordinates, so it is mapped through the
  // viewport. Mapping through the grid itself would shift the menu by the header's height.
  QObject::connect(dxTreeList, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& at) { PopupMenu1->popup(dxTreeList->viewport()->mapToGlobal(at)); });
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(dxTreeList, 1);
  // The saved layout is applied once the columns exist, under the same file and section names that
  // FormClose writes. An empty style folder means that no layout is loaded or saved.
  if (!host_.StyleFolder().empty()) dxTreeList->LoadLayout(host_.StyleFolder() + "MarketPrice.Ini", "TreeList");
  const std::string style = host_.StyleFolder();
  // With no style folder the path is passed on empty; appending the file name anyway would give a
  // relative path in the working directory. The window is a child of the board, so Qt deletes it
  // along with the board.
  deep_ = new TfrmDeepMarket(engine_, *this, options_, host_.ConfigFile(), style.empty() ? style : style + "DeepMarket.Ini",
                             this);
  layout->addWidget(deep_);
  const std::string config = host_.ConfigFile();
  // A missing key reads as 1, so the depth window shows until the user has once closed the board
  // with it hidden.
  if (!config.empty()) ShowDeepMarket(plat::IniGetInt(config, "Market", "ShowDeepMarket", 1) != 0);
  // The rows have to exist before quotes are requested, because UpdateQuoteRow writes no cells for
  // a contract without a row.
  FillRows();
  RequestQuotes();
}

TMarketPrice_Form::~TMarketPrice_Form() = default;

// Maps each column to its index in a quote record's Marks, with -1 for a column that is not
// highlighted. The whole table is reset first, so switching VolumeHighlight off removes the two
// lot slots set earlier.
void TMarketPrice_Form::SetOptions(const BoardOptions& o) {
  options_ = o;
  markSlot_.assign(kColumnCount, -1);
  markSlot_[cLast] = kMarkLastPrice;
  markSlot_[cAsk] = MarkAskPriceSlot(1);
  markSlot_[cBid] = MarkBidPriceSlot(1);
  markSlot_[cChange] = kMarkPriceChange;
  if (o.VolumeHighlight) {
    markSlot_[cBidLot] = MarkBidLotSlot(1);
    markSlot_[cAskLot] = MarkAskLotSlot(1);
  }
  if (deep_) deep_->SetOptions(o);
}

// Rebuilds the rows in the order the host displays them. Quote cells start out empty and are
// filled as quotes arrive. Each row gets a null slot in rowRecs_, so that cached records of the
// old rows are not painted on the new ones.
void TMarketPrice_Form::FillRows() {
  auto& m = dxTreeList->Model();
  m.BeginUpdate();
  m.Clear();
  rowRecs_.clear();
  for (const std::string& code : host_.DisplayedContracts()) {
    const int r = m.AddRow();
    m.SetCell(r, colCommodity_, code);
    // A contract the engine does not know keeps its row but has an empty name.
    if (engine_.ContractExists(code)) m.SetCell(r, colName_, TrimText(engine_.ContractName(code)));
    m.SetCell(r, colFormat_, engine_.GetContractAttrText(code));
    rowRecs_.push_back(nullptr);
  }
  m.EndUpdate();
  // Names stay whole ("螺纹钢2703", not "螺纹钢2…"): the column grows to the widest one.
  const QFontMetrics metrics(dxTreeList->font());
  int widest = 0;
  for (int r = 0; r < m.RowCount(); ++r)
    widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(dxTreeList->Cell(r, colName_))));
  // The 12 extra pixels are a margin around the text. The column only grows: with a widest name of
  // 80 pixels a width of 70 becomes 92, while a width of 100 set by the user stays.
  if (widest + 12 > dxTreeList->columnWidth(colName_)) dxTreeList->setColumnWidth(colName_, widest + 12);
}

void TMarketPrice_Form::RequestQuotes() {
  engine_.RefreshWatchedQuotes(0);
  engine_.RefreshWatchedQuotes(1);
}

const std::string& TMarketPrice_Form::RowCode(int row) const { return dxTreeList->Cell(row, colCommodity_); }

// Without letter case: exchanges name some contracts in lower case (cu2606, m2609).
int TMarketPrice_Form::FindRow(std::string_view code) const { return rows_.Find(dxTreeList->Model(), code); }

// Overwrites the quote cells of one row from the record; the name and format cells belong to
// FillRows. A zero price or volume becomes an empty cell, and prices are formatted by the engine
// according to the row's contract.
void TMarketPrice_Form::WriteRow(int r, const RecSingleQuote& q) {
  auto& m = dxTreeList->Model();
  const std::string& code = RowCode(r);
  auto price = [&](double v) { return v == 0 ? std::string() : engine_.FormatPrice(code, v); };
  const QuoteLevel& l1 = q.Levels[0];
  m.SetCell(r, cLast, price(q.LastPrice));
  m.SetCell(r, cBid, price(l1.BidPrice));
  m.SetCell(r, cBidLot, BoardVolume(l1.BidLot));
  m.SetCell(r, cAsk, price(l1.AskPrice));
  m.SetCell(r, cAskLot, BoardVolume(l1.AskLot));
  m.SetCell(r, cOpen, price(q.OpenPrice));
  m.SetCell(r, cChange, price(q.PriceChange));
  m.SetCell(r, cTradeLot, BoardVolume(q.TradeLot));
  m.SetCell(r, cOpenInterest, BoardVolume(q.OpenInterest));
  m.SetCell(r, cAverage, price(q.AveragePrice));
  m.SetCell(r, cLimitUp, price(q.LimitUp));
  m.SetCell(r, cLimitDown, price(q.LimitDown));
  m.SetCell(r, cPreSettle, price(q.PreSettle));
  m.SetCell(r, cPreClose, price(q.PreClose));
  m.SetCell(r, cPreOpenInterest, BoardVolume(q.PreOpenInterest));
  m.SetCell(r, cLastTradeLot, BoardVolume(q.LastTradeLot));
  // The settlement column is filled from ClearPrice, not from PreSettle, which has its own column.
  m.SetCell(r, cSettle, price(q.ClearPrice));
  m.SetCell(r, cClose, price(q.ClosePrice));
  m.SetCell(r, cHigh, price(q.HighPrice));
  m.SetCell(r, cLow, price(q.LowPrice));
  m.SetCell(r, cChgInterest, BoardVolume(q.InterestChange));
  m.SetCell(r, cTurnOver, price(q.TurnOver));
  // PreSettle is the divisor, and a LastPrice of 0 would read as a fall of 100 percent. With 3200
  // before and 3264 now the cell shows 2.00.
  if (q.PreSettle != 0 && q.LastPrice != 0) {
    const double up = (q.LastPrice - q.PreSettle) * 100 / q.PreSettle;
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", up);
    // Only an exact 0 gives an empty cell; a move too small for two decimals still prints as 0.00.
    m.SetCell(r, cUpPercent, up == 0 ? std::string() : std::string(b));
  }
  m.SetCell(r, cCancel, BoardVolume(q.CancelCount));
  m.SetCell(r, cBigCancel, BoardVolume(q.LargeCancelCount));
}

void TMarketPrice_Form::UpdateQuoteRow(const RecSingleQuote& rec) {
  // On a board of thousands of rows the record and the row's cells are rarely in the cache:
  // their loads are started together rather than met one by one.
  const char* recBytes = reinterpret_cast<const char*>(&rec);
  // The step of 64 bytes is the usual cache line size. A prefetch is only a hint: it changes no
  // data, and leaving it out would cost time but not correctness.
  for (std::size_t at = 0; at < sizeof rec; at += 64) __builtin_prefetch(recBytes + at);
  const int r = FindRow(TrimText(rec.Commodity));
  if (r >= 0) {
    WriteRow(r, rec);
    // The depth window shows one contract at a time, so quotes for rows without the focus must not
    // reach it.
    if (r == dxTreeList->FocusedRow() && deep_) deep_->ShowQuote(rec);
  }
  // This stands outside the row test on purpose: a ticket can hold a contract that has no row on
  // the board, and its price is kept current as well.
  if (options_.PriceRealtime) {
    if (BoardOrderTicket* t = host_.OrderTicket(); t && t->Code() == rec.Commodity) t->FillPrice(rec);
  }
}

// Takes the waiting quotes out of the engine and writes them in the order received, so a later
// quote of the same contract wins. With nothing waiting it returns before the lock, which spares
// the grid an empty update.
void TMarketPrice_Form::ApplyPendingQuotes() {
  std::vector<RecSingleQuote> pending = engine_.TakePendingSingleQuotes();
  if (pending.empty()) return;
  const GridUpdateLock lock(*dxTreeList);
  // Records whose code has fewer than two characters are passed over.
  for (const RecSingleQuote& q : pending)
    if (q.Commodity.size() > 1) UpdateQuoteRow(q);
}

void TMarketPrice_Form::FormClose() {
  if (!host_.StyleFolder().empty()) dxTreeList->SaveLayout(host_.StyleFolder() + "MarketPrice.Ini", "TreeList");
  const std::string config = host_.ConfigFile();
  // Stored as 1 or 0 under the key that the constructor reads back.
  if (!config.empty()) plat::IniWriteInt(config, "Market", "ShowDeepMarket", DeepMarketVisible() ? 1 : 0);
  host_.BoardClosed(this);
  engine_.DropQuotes(1);
}

// Returns the engine's record for a row, or null for a row out of range or a contract without a
// record. The board does not own the pointer, so the record must stay in place until FillRows
// clears the cache. A null result is not cached: the next paint asks again and finds a record that
// has been created since.
RecSingleQuote* TMarketPrice_Form::RowRecord(int row) {
  if (row < 0 || row >= dxTreeList->RowCount()) return nullptr;
  // Catches rows added to the grid without a slot; the new slots start as null.
  if (static_cast<int>(rowRecs_.size()) < dxTreeList->RowCount()) rowRecs_.resize(dxTreeList->RowCount(), nullptr);
  // A reference to the slot, so the assignment below fills the cache itself.
  RecSingleQuote*& rec = rowRecs_[row];
  if (!rec) {
    ++lookups_;
    rec = engine_.GetSingleQuote(RowCode(row));
  }
  return rec;
}

RecSingleQuote* TMarketPrice_Form::GetFocusedQuote() {
  const int r = dxTreeList->FocusedRow();
  if (r < 0) return nullptr;
  return engine_.GetSingleQuote(RowCode(r));
}

// Runs for each painted cell, so the column is checked before any record is looked up. The mark
// comes from the live record, which means that a fading mark needs only a repaint and no cell
// write.
void TMarketPrice_Form::DrawCell(plat::TreeListCellDraw& cell) {
  if (cell.row >= dxTreeList->RowCount() || cell.column < 0 || cell.column >= kColumnCount) return;
  const int slot = markSlot_[cell.column];
  if (slot < 0) return;
  const RecSingleQuote* rec = RowRecord(cell.row);
  if (!rec) return;
  PaintHighlight(rec->Marks[slot], options_, cell);
}

// An exact match with the focused row ends the search early; otherwise FindRow decides, ignoring
// letter case. On false the focus has not been touched.
bool TMarketPrice_Form::FocusContract(std::string_view code) {
  const int f = dxTreeList->FocusedRow();
  if (f >= 0 && RowCode(f) == code) return true;
  const int r = FindRow(code);
  if (r < 0) return false;
  dxTreeList->SetFocusedRow(r);
  return true;
}

void TMarketPrice_Form::LocateContract(std::string_view code) {
  if (FocusContract(code)) return;
  // If the engine declines the contract, no row is added and the focus stays where it was.
  if (!engine_.AddWatchedContract(code)) return;
  const int r = dxTreeList->Model().AddRow();
  dxTreeList->Model().SetCell(r, colCommodity_, std::string(code));
  rowRecs_.resize(dxTreeList->RowCount(), nullptr);
  // Setting the focus also triggers dxTreeListChangeNode, which brings the new contract into the
  // depth window.
  dxTreeList->SetFocusedRow(r);
}

void TMarketPrice_Form::ShowDeepMarket(bool visible) {
  if (deep_) deep_->setVisible(visible);
}

bool TMarketPrice_Form::DeepMarketVisible() const { return deep_ && !deep_->isHidden(); }

// Works out volume and price from the quote, then fills either the general ticket or the order
// ticket, never both. Side '1' trades against the ask and '3' against the bid. Without a side the
// ticket's direction is left alone, and only the last price can be filled from the quote.
void TMarketPrice_Form::FillOrderTicket(const RecSingleQuote& rec, char side, int level) {
  const std::string code = TrimText(rec.Commodity);
  std::int32_t volume = engine_.GetDefaultOrderVol(code, '1');
  auto levelVolume = [&](char s) -> std::int32_t {
    // Level 100 stands for the last price and has no lots of its own, so it yields 0 and the order
    // ticket falls back on its own volume text.
    if (level == 100 || level < 1 || level > 5) return 0;
    const QuoteLevel& l = rec.Levels[level - 1];
    return s == '1' ? l.BidLot : l.AskLot;
  };
  auto levelPrice = [&](char s) -> double {
    if (level < 1 || level > 5) return 0;
    const QuoteLevel& l = rec.Levels[level - 1];
    return s == '1' ? l.BidPrice : s == '3' ? l.AskPrice : 0;
  };
  // The volume comes from the side being traded against: side '1' takes the ask lots, side '3' the
  // bid lots.
  if (options_.TakeQuoteVolume) {
    if (side == '3') volume = levelVolume('1');
    else if (side == '1') volume = levelVolume('3');
  }
  const char opposite = side == '1' ? '3' : side == '3' ? '1' : '\0';
  double price = 0;
  // With a bid of 3199, an ask of 3200 and side '1' at level 1, type 2 gives the opposite price
  // 3200 and type 4 the own side's 3199. Other types leave the price at 0.
  switch (options_.FillPriceType) {
    case 1: price = rec.LastPrice; break;
    case 2: price = level == 100 ? rec.LastPrice : levelPrice(opposite); break;
    case 4: price = level == 100 ? rec.LastPrice : levelPrice(side); break;
    default: price = 0;
  }
  const CurrentTicketKind current = host_.CurrentTicket();
  BoardGeneralTicket* general = host_.GeneralTicket();
  if (general && current != CurrentTicketKind::Order) {
    // The pointer is taken anew from the host, which may return null instead of a ticket.
    general = host_.ShowGeneralTicket();
    if (!general) return;
    if (side) general->SetDirect(side);
    // The offset is set before the default volume is asked for below, because that volume depends
    // on the offset the ticket holds.
    if (options_.DefaultOpen) general->SetOffset('1');
    general->SetOrderType(0);
    general->SetLeg1(code);
    general->SetPrice(engine_.FormatPrice(code, price));
    const std::int32_t v = engine_.GetDefaultOrderVol(code, general->Offset());
    if (v > 0) general->SetVolume(std::to_string(v));
    general->FocusInput(side != '\0');
    return;
  }
  BoardOrderTicket* t = host_.OrderTicket();
  if (!t || current == CurrentTicketKind::General) return;
  if (side) t->SetDirect(side);
  t->SetCode(code);
  t->SetLastFilledCode(code);
  // A price of 0 means there is none to offer, so the field is emptied rather than showing a zero.
  t->SetPrice(price != 0 ? engine_.FormatPrice(code, price) : std::string());
  if (options_.DefaultOpen) t->SetOffset('1');
  // Read back from the ticket after its code and offset are set, so the default fits what the
  // ticket now holds.
  if (!options_.TakeQuoteVolume) volume = engine_.GetDefaultOrderVol(t->Code(), t->Offset());
  // With no volume from the quote or the defaults, the ticket keeps the number already typed. Text
  // that is empty, not numeric or too large makes stoi throw, and the volume becomes 1.
  if (volume == 0) {
    try {
      volume = std::stoi(t->VolumeText());
    } catch (...) {
      volume = 1;
    }
  }
  t->SetVolume(std::to_string(volume));
  t->SetTriggerMode('1');
  t->SetTriggerPrice(engine_.FormatPrice(code, rec.LastPrice));
  t->FocusItem(options_.ActiveDownIndex);
}

// Side and level are read out of the column's internal name, so renaming a column in kColumns
// changes what a click does. A click on dxAskPrice or dxAskLot gives side '1' at level 1;
// dxLastPrice and dxLastTradeLot both give level 100 without a side.
void TMarketPrice_Form::DblClickColumn(int column) {
  const int r = dxTreeList->FocusedRow();
  if (r < 0 || column < 0 || column >= dxTreeList->ColumnCount()) return;
  const std::string& name = dxTreeList->Column(column).name;
  const char side = name.find("Ask") != std::string::npos ? '1' : name.find("Bid") != std::string::npos ? '3' : '\0';
  const int level = name.find("Last") != std::string::npos ? 100 : 1;
  if (const RecSingleQuote* rec = engine_.GetSingleQuote(RowCode(r))) FillOrderTicket(*rec, side, level);
}

void TMarketPrice_Form::dxTreeListClick(int column) {
  host_.SetActiveQuoteBoard(this, nullptr);
  // Under this option a single click fills the ticket just as a double click does.
  if (options_.ClickFills) DblClickColumn(column);
  const int r = dxTreeList->FocusedRow();
  if (r >= 0) host_.SelectPriceContract(RowCode(r));
}

// Handles only Enter (0x0D), moving the input to the order ticket. False leaves the key to the
// grid, also when there is no ticket to go to.
bool TMarketPrice_Form::dxTreeListKeyDown(int vk) {
  if (vk != 0x0D) return false;
  BoardOrderTicket* t = host_.OrderTicket();
  if (!t) return false;
  t->FocusFirstInput();
  return true;
}

void TMarketPrice_Form::dxTreeListChangeNode(int row) {
  if (row < 0 || !deep_) return;
  if (const RecSingleQuote* rec = engine_.GetSingleQuote(RowCode(row))) deep_->ShowQuote(*rec);
}

// The rows are rebuilt, so the earlier focus is found again by its code; an old row index could
// now belong to another contract. If that contract is no longer on the board, a quick ticket is
// emptied so that it does not keep a code the board has dropped.
void TMarketPrice_Form::ContractsChosen(bool accepted, const std::string& focusedBefore) {
  if (!accepted) return;
  FillRows();
  RequestQuotes();
  if (FocusContract(focusedBefore)) return;
  BoardOrderTicket* t = host_.OrderTicket();
  if (t && t->QuickChecked()) t->SetCode(std::string());
}

std::string TMarketPrice_Form::N5Click() {
  const int r = dxTreeList->FocusedRow();
  if (r < 0) return {};
  const std::string code = RowCode(r);
  std::string told;
  const std::string account = TrimText(host_.CurrentAccount());
  if (!engine_.ContractExists(code)) {
    told = "合约不存在";
  } else if (account.empty() || account == "*" || !engine_.IsUserAccount(account)) {
    // The query account "*" of a trader names no account: the server could never place it.
    told = "请先选择要报价的客户帐号";
  } else {
    TISO8583Package* pkg = AllocatePackage();
    engine_.SetTradeHeader(*pkg, 0x2007);
    pkg->PutStr(8, account);
    pkg->PutStr(18, code);
    pkg->PutChar(10, engine_.GetExchangeOf(code));
    pkg->PutChar(81, engine_.GetContractType(code));
    pkg->PutInt(24, 103);
    engine_.SendTrade(*pkg);
    // The package goes back as soon as SendTrade returns, so SendTrade must be finished with it by
    // then. A return added between allocation and this line would have to recycle it too.
    Recycle(pkg);
    return {};
  }
  host_.Inform(told);
  return told;
}

// Hands out the cell texts rather than the record, so the caller gets exactly the prices on
// screen, empty ones included. On false the three strings are left as they were.
bool TMarketPrice_Form::SelectedQuote(std::string& code, std::string& bidText, std::string& askText) const {
  const int r = dxTreeList->FocusedRow();
  if (r < 0) return false;
  code = RowCode(r);
  bidText = dxTreeList->Cell(r, cBid);
  askText = dxTreeList->Cell(r, cAsk);
  return true;
}

void TMarketPrice_Form::MenuItem2Click() { ChooseBoardContracts(*this, engine_, host_); }

void TMarketPrice_Form::FitColumns() { dxTreeList->resizeColumnsToContents(); }

// ---- the choice lists

bool ChoiceLists::Held(const std::string& entry) const {
  return std::find(chosen_.begin(), chosen_.end(), entry) != chosen_.end();
}

// Picks are indices into waiting_; those out of range or already chosen are skipped silently. The
// result is therefore true even if nothing new was added, and false only for an empty selection.
// message may be null.
bool ChoiceLists::Add(const std::vector<int>& picked, std::string* message) {
  if (picked.empty()) {
    if (message) *message = "没有选择品种!";
    return false;
  }
  for (int i : picked)
    if (i >= 0 && i < static_cast<int>(waiting_.size()) && !Held(waiting_[i])) chosen_.push_back(waiting_[i]);
  return true;
}

void ChoiceLists::AddAll() {
  for (const std::string& c : waiting_)
    if (!Held(c)) chosen_.push_back(c);
}

void ChoiceLists::Delete(std::vector<int> picked) {
  // The highest index goes first because an erase moves the later entries down: removing 1 and
  // then 3 would hit the wrong entry. Repeated indices are dropped, or the second erase would take
  // the neighbour.
  std::sort(picked.rbegin(), picked.rend());
  picked.erase(std::unique(picked.begin(), picked.end()), picked.end());
  for (int i : picked)
    if (i >= 0 && i < static_cast<int>(chosen_.size())) chosen_.erase(chosen_.begin() + i);
}

int ChoiceLists::Move(int index, bool up) {
  const int n = static_cast<int>(chosen_.size());
  if (index < 0 || index >= n) return index;
  const int to = up ? index - 1 : index + 1;
  if (to < 0 || to >= n) return index;
  std::swap(chosen_[index], chosen_[to]);
  return to;
}

// An entry already chosen keeps its place and is not added twice. A position past the end appends,
// just as -1 does.
void ChoiceLists::DropEntry(const std::string& entry, int at) {
  if (Held(entry)) return;
  if (at < 0 || at >= static_cast<int>(chosen_.size())) chosen_.push_back(entry);
  else chosen_.insert(chosen_.begin() + at, entry);
}

// Inserts a copy first and then erases the original, so the item lands before the entry that stood
// at the target. Moving from 2 to 0 in A, B, C gives C, A, B, C; the original is now at 3, and
// erasing it leaves C, A, B.
void ChoiceLists::DropMove(int from, int at) {
  const int n = static_cast<int>(chosen_.size());
  if (from < 0 || from >= n) return;
  const std::string item = chosen_[from];
  if (at < 0 || at >= n) {
    chosen_.push_back(item);
  } else {
    chosen_.insert(chosen_.begin() + at, item);
    if (at <= from) ++from;
  }
  chosen_.erase(chosen_.begin() + from);
}

// ---- the contract choice

TCodeSetupModel::TCodeSetupModel(BoardEngine& engine, std::vector<std::string> selected) : engine_(engine) {
  chosen_ = std::move(selected);
  // Starts with the first exchange, so that the left list is filled before the user selects one.
  cbTradeChange(0);
}

char TCodeSetupModel::ExchangeOfItem(int item) {
  const char c = static_cast<char>('1' + item);
  // The characters run on from '1' except that '4' is skipped: item 2 gives '3' and item 3 gives
  // '5'.
  return c == '4' ? '5' : c;
}

// Only the list to pick from is replaced. chosen_ stays, so a choice can be gathered from several
// exchanges.
void TCodeSetupModel::cbTradeChange(int item) {
  const char exchange = ExchangeOfItem(item);
  waiting_.clear();
  for (const BoardContract& c : engine_.Contracts())
    if (c.exchange == exchange && c.type == '1' && !TrimText(c.code).empty()) waiting_.push_back(c.code);
  std::sort(waiting_.begin(), waiting_.end());
}

void TCodeSetupModel::Confirm(std::vector<std::string>& displayed, std::vector<std::string>& previous) const {
  // The old list has to be saved before it is overwritten. The two arguments must be different
  // vectors.
  previous = displayed;
  displayed = chosen_;
}

}  // namespace corvord
