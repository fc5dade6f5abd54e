// The combination quote board "  组合报价": one row per chosen combination (exchange combinations
// and the user's local pairs) with bid and ask, the derived bid and ask from the legs and the
// total volumes, the same flashing change marks as the futures board, and a double click that
// fills the general ticket with both legs. Also the choice "组合合约设置" as a model the dialog
// drives. Main thread only.
#pragma once

#include <QWidget>

class QMenu;

#include <string>
#include <string_view>
#include <vector>

#include "orderclient/windows/board_host.h"
#include "orderclient/windows/board_row_index.h"
#include "orderclient/windows/quote_board_window.h"
#include "platform/tree_list.h"

namespace corvord {

// The combination type a local pair shows ("本地套利").
inline constexpr int kLocalCmbType = 255;

// "leg1/leg2" of a displayed entry; local: the entry's leg 2 carries a trailing blank.
struct CmbEntry {
  std::string leg1, leg2;
  bool local = false;
};
CmbEntry ParseCmbEntry(std::string_view entry);

class TCmbMarketPrice_Form : public QWidget {
 public:
  TCmbMarketPrice_Form(BoardEngine& engine, BoardHost& host, const BoardOptions& options, QWidget* parent = nullptr);
  ~TCmbMarketPrice_Form() override;

  void SetOptions(const BoardOptions& o);
  plat::TreeList& Grid() { return *dxTreeList; }
  // Drops local entries while the server is older than 2.2.
  void FillRows();
  void RequestQuotes() { engine_.RefreshWatchedQuotes(1); }
  void UpdateQuoteRow(const RecCmbQuote& rec);
  void ApplyPendingQuotes();
  void FormShow() { ApplyPendingQuotes(); }
  void FormClose();
  RecCmbQuote* GetFocusedCmbQuote();
  void DblClickColumn(int column);
  void dxTreeListClick(int column);
  void ContractsChosen(bool accepted);
  // The focused row's legs and its derived bid and ask cells; false without a focused row.
  bool SelectedQuote(std::string& leg1, std::string& leg2, std::string& bidText, std::string& askText) const;
  int RecordLookups() const { return lookups_; }

  // The popup menu: "设置显示合约", "设置列头显示", the grid style, "自适应列宽".
  QMenu* PopupMenu1;
  void MenuItem2Click();

  plat::TreeList* dxTreeList;
  int colCmbType = 0;

 private:
  void DrawCell(plat::TreeListCellDraw& cell);
  RecCmbQuote* RowRecord(int row);

  BoardEngine& engine_;
  BoardHost& host_;
  BoardOptions options_;
  std::vector<RecCmbQuote*> rowRecs_;
  BoardRowIndex rows_;   // the pairs' rows by "leg1/leg2"
  std::vector<int> markSlot_;
  int lookups_ = 0;
};

// "组合合约设置": exchange combinations to pick from, local pairs typed in, the chosen list.
class TCmbCodeSetupModel : public ChoiceLists {
 public:
  TCmbCodeSetupModel(BoardEngine& engine, std::vector<std::string> selected);
  // The page "本地套利" is offered from protocol 2.2 on.
  bool LocalPageShown() const { return localPage_; }
  void cbTradeChange(int item);
  const std::vector<std::string>& WaitSel() const { return waiting_; }
  const std::vector<std::string>& Sel() const { return chosen_; }
  // The pair typed on the page "本地套利"; false with the collected message and the field that
  // takes the focus ("edCode1", "edCode2").
  bool AddLocalCombination(const std::string& edCode1, const std::string& edCode2, std::string* message,
                           std::string* focus);
  // Drawn blue: a local entry.
  static bool IsLocalEntry(std::string_view entry) { return !entry.empty() && entry.back() == ' '; }
  // A local entry's legs go back to the edits and the entry is removed (to be edited and added).
  bool EditEntry(int index, std::string* leg1, std::string* leg2);
  void Confirm(std::vector<std::string>& displayed) const { displayed = chosen_; }
  int Selected() const { return selected_; }

 private:
  BoardEngine& engine_;
  bool localPage_ = false;
  int selected_ = -1;
};

}  // namespace corvord
