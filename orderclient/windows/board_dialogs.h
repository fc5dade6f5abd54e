// The boards' dialogs as the user sees them: "期货合约设置" and "组合合约设置" over their choice
// models, and the menu items of the boards that open them. Main thread only.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

#include "orderclient/windows/combination_board.h"
#include "orderclient/windows/quote_board_window.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace corvord {

// Both choice dialogs: the exchange list, the list to pick from, the chosen list and the buttons.
class ChoiceDialog : public QDialog {
 public:
  QComboBox* cbTrade;
  QListWidget* lbCodes;     // 待选合约
  QListWidget* lbSelects;   // 己选合约
  QPushButton *Button1, *Button2, *Button3, *Button4, *Button13, *Button14, *Button15, *Button16;

  // A drag from `source` (lbCodes: its current item; lbSelects: its current row) dropped on the
  // chosen list before row `at` (-1: past the last row).
  void DropOnSelects(const QObject* source, int at);

 protected:
  ChoiceDialog(ChoiceLists& lists, const char* caption, QWidget* parent);
  // The lists' texts into the two boxes; the chosen item `current` selected.
  void Show(int current = -1);
  void ShowWaiting();
  std::vector<int> Picked(QListWidget* box) const;
  bool eventFilter(QObject* watched, QEvent* event) override;
  virtual void TradeChanged(int item) = 0;
  virtual void AddClicked();
  virtual void SelectsDoubleClicked();

  ChoiceLists& lists_;
};

class TCodeSetup_Form : public ChoiceDialog {
 public:
  TCodeSetup_Form(BoardEngine& engine, BoardHost& host, QWidget* parent = nullptr);
  TCodeSetupModel& Model() { return model_; }
  // "确定": the displayed list and the previous choice.
  void Button7Click();

 protected:
  void TradeChanged(int item) override;

 private:
  BoardHost& host_;
  TCodeSetupModel model_;
};

class TCmbCodeSetup_Form : public ChoiceDialog {
 public:
  TCmbCodeSetup_Form(BoardEngine& engine, BoardHost& host, QWidget* parent = nullptr);
  TCmbCodeSetupModel& Model() { return model_; }
  void Button7Click();

  QTabWidget* pgWaitSel;
  QLineEdit *edCode1, *edCode2;

 protected:
  void TradeChanged(int item) override;
  void AddClicked() override;
  void SelectsDoubleClicked() override;

 private:
  BoardHost& host_;
  TCmbCodeSetupModel model_;
};

// "设置显示合约" of the futures board: the dialog modally, then the rows again.
void ChooseBoardContracts(TMarketPrice_Form& board, BoardEngine& engine, BoardHost& host);
void ChooseBoardCombinations(TCmbMarketPrice_Form& board, BoardEngine& engine, BoardHost& host);

}  // namespace corvord
