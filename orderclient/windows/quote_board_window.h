// The futures quote board "  期货报价": one row per chosen contract with its live quote in 28
// columns, the change marks painted as a flashing cell that fades back (the engine fades the
// marks every 160 ms and asks for a repaint), the five-level depth window docked at the right,
// and a double click that fills a ticket from the clicked cell. Also the contract choice
// "期货合约设置" as a model the dialog drives. Main thread only.
#pragma once

#include <QWidget>

class QMenu;

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "orderclient/windows/board_host.h"
#include "orderclient/windows/board_row_index.h"
#include "platform/tree_list.h"

namespace corvord {

class TfrmDeepMarket;

// A cell's colours under its change mark (the futures, combination and depth boards share it).
// Fall colour for 2, 5, 8, 11, 14, rise colour for 4, 7, 10, 13, 16; final marks (12 and above
// 13) only colour the text; a flashing mark fills the background with the colour and inverts the
// text under 背景高亮, else gives the text 行情变动色 under 价格高亮, else the colour.
void PaintHighlight(std::uint8_t mark, const BoardOptions& options, plat::TreeListCellDraw& cell);
// The colour a mark names; `own` for marks of neither direction.
plat::COLORREF MarkColor(std::uint8_t mark, const BoardOptions& options, plat::COLORREF own);

// Holds a grid's repaint over many cell writes; the focused row, which the grid forgets when it
// shows the writes at once, is put back.
class GridUpdateLock {
 public:
  explicit GridUpdateLock(plat::TreeList& grid);
  ~GridUpdateLock();
  GridUpdateLock(const GridUpdateLock&) = delete;
  GridUpdateLock& operator=(const GridUpdateLock&) = delete;

 private:
  plat::TreeList& grid_;
  int focused_;
};

// A board price: empty for 0. A board volume: empty for 0.
std::string BoardVolume(std::int64_t v);

class TMarketPrice_Form : public QWidget {
 public:
  TMarketPrice_Form(BoardEngine& engine, BoardHost& host, const BoardOptions& options, QWidget* parent = nullptr);
  ~TMarketPrice_Form() override;

  void SetOptions(const BoardOptions& o);
  const BoardOptions& Options() const { return options_; }
  plat::TreeList& Grid() { return *dxTreeList; }
  TfrmDeepMarket* DeepMarket() { return deep_; }

  void FillRows();
  void RequestQuotes();
  // The engine writes every received quote of a watched contract here while the board shows.
  void UpdateQuoteRow(const RecSingleQuote& rec);
  void ApplyPendingQuotes();
  void FormShow() { ApplyPendingQuotes(); }
  // Saves the layout and the depth window's visibility, drops the waiting quotes of kind 1 and
  // tells the main window.
  void FormClose();
  RecSingleQuote* GetFocusedQuote();
  bool FocusContract(std::string_view code);
  void LocateContract(std::string_view code);
  void ShowDeepMarket(bool visible);
  bool DeepMarketVisible() const;
  // side '1', '3' or '\0'; level 1-5, or 100 for the last price.
  void FillOrderTicket(const RecSingleQuote& rec, char side, int level);
  // The double click on a cell of the column (the column under the mouse; -1 none).
  void DblClickColumn(int column);
  void dxTreeListClick(int column);
  bool dxTreeListKeyDown(int vk);
  void dxTreeListChangeNode(int row);
  // "设置显示合约": the choice dialog; accepted: whether the user confirmed it.
  void ContractsChosen(bool accepted, const std::string& focusedBefore);
  void FitColumns();
  // The focused row's contract and its bid and ask cells, as a quick order takes them; false
  // without a focused row.
  bool SelectedQuote(std::string& code, std::string& bidText, std::string& askText) const;
  // "发送报价请求": a request for quote of the focused contract for the current account; the
  // text the user was told, empty when the request went out.
  std::string N5Click();
  // The contract of a row (the row key).
  const std::string& RowCode(int row) const;
  // How many cells the custom draw asked the engine for a record (a row's record is looked up once).
  int RecordLookups() const { return lookups_; }

  // The popup menu: "设置显示合约", "设置列头显示", the grid style, "自适应列宽", the contract price window and the hidden "发送报价请求".
  QMenu* PopupMenu1;
  void MenuItem2Click();

  plat::TreeList* dxTreeList;

 private:
  void DrawCell(plat::TreeListCellDraw& cell);
  RecSingleQuote* RowRecord(int row);
  int FindRow(std::string_view code) const;
  void WriteRow(int row, const RecSingleQuote& rec);

  BoardEngine& engine_;
  BoardHost& host_;
  BoardOptions options_;
  TfrmDeepMarket* deep_ = nullptr;
  std::vector<RecSingleQuote*> rowRecs_;   // one per row, looked up once
  BoardRowIndex rows_;                     // the codes' rows
  std::vector<int> markSlot_;              // per column, -1: not highlighted
  int colCommodity_ = 0, colName_ = 0, colFormat_ = 0, colUpPercent_ = 0;
  int lookups_ = 0;
};

// The two lists of a choice dialog: the entries to pick from and the chosen ones in board order.
class ChoiceLists {
 public:
  // "添加>>": false with "没有选择品种!" when nothing is picked.
  bool Add(const std::vector<int>& picked, std::string* message);
  // "添加全部"
  void AddAll();
  // "<<删除"
  void Delete(std::vector<int> picked);
  void DeleteAll() { chosen_.clear(); }
  // "上移↑" / "下移↓": the item's new index (the same at the list's ends).
  int Move(int index, bool up);
  // An entry dropped from the left list on the right one before `at` (-1 appends).
  void DropEntry(const std::string& entry, int at);
  // An item of the right list dragged to `at` (-1 appends).
  void DropMove(int from, int at);
  const std::vector<std::string>& Chosen() const { return chosen_; }
  const std::vector<std::string>& Waiting() const { return waiting_; }

 protected:
  bool Held(const std::string& entry) const;
  std::vector<std::string> waiting_;
  std::vector<std::string> chosen_;
};

// "期货合约设置": the exchange's futures to pick from and the chosen list in board order.
class TCodeSetupModel : public ChoiceLists {
 public:
  TCodeSetupModel(BoardEngine& engine, std::vector<std::string> selected);
  // "郑交所", "大交所", "上交所", "中金所" -> '1', '2', '3', '5'.
  static char ExchangeOfItem(int item);
  void cbTradeChange(int item);
  const std::vector<std::string>& Codes() const { return waiting_; }
  const std::vector<std::string>& Selects() const { return chosen_; }
  // "确定": the previous choice takes the old list, the displayed list the chosen one.
  void Confirm(std::vector<std::string>& displayed, std::vector<std::string>& previous) const;

 private:
  BoardEngine& engine_;
};

}  // namespace corvord
