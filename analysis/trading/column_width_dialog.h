// 设置列宽: the widths of the orders, trades and positions lists' columns, edited in place in a
// list of the chosen list's columns; 确定 saves them to the account's Tradecol.ini, 恢复默认值
// brings back the program-wide defaults. Opened from the trading parameters dialog.
#pragma once

#include <QDialog>
#include <QTabBar>

#include <string>

#include "analysis/trading/trade_columns.h"

namespace zenterm {

class TXPButton;
class TXPEdit;
class TXPListView;
class TXPUpDown;

class TSetPositionColDlg final : public QDialog {
 public:
  // current: the lists' widths now; accountFile: where 确定 writes them; defaultsFile: the
  // program-wide defaults of 恢复默认值.
  TSetPositionColDlg(QWidget* owner, const TradeColumnWidths& current, std::string accountFile,
                     std::string defaultsFile);

  TradeColumnWidths widths;   // the width table as edited

  void TabChanged(int tab);  // the editor is closed first
  // A press on a cell: the 宽度 cell opens the editor over it, any other closes it.
  void CellPressed(int row, int column);
  void EditorLeft();
  void RestoreDefaults();  // 恢复默认值
  void Accept();           // 确定
  bool Editing() const;

  QTabBar* XPTabControl1;
  TXPListView* XPListView1;
  TXPEdit* XPEdit1;
  TXPUpDown* XPUpDown1;
  TXPButton *XPButton1, *XPButton2, *XPButton3;   // 确定, 取消, 恢复默认值

 private:
  void Fill();
  std::string accountFile_, defaultsFile_;
  int tab_ = 0;
  int editedRow_ = -1;
};

}  // namespace zenterm
