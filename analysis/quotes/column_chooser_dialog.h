// TAdjTitle ("编辑栏目"): the quote lists' seven column schemes, one tab each, edited as copies
// and written back on 确定.
#pragma once

#include <QDialog>

#include "analysis/quotes/column_chooser.h"
#include "analysis/shell/input_state.h"

namespace zenterm {

class TXPButton;
class TXPEdit;
class TXPListBox;
class TXPTabControl;
class TXPUpDown;

class TAdjTitle final : public QDialog {
 public:
  TAdjTitle(QWidget* owner, ColumnTableSet& tables);
  ~TAdjTitle() override;

  void SelectScheme(int scheme);
  void Button3Click();   // 添加 <-
  void Button4Click();   // 删除 ->
  void MoveClick(bool up);
  void ListBox1Click();
  void Edit1Change();
  void Edit2Change();
  void Edit4Change();
  void Button5Click();   // 确定

  int CurrentScheme() const { return current_; }
  const ColumnChooser& Chooser() const { return chooser_; }

  TXPTabControl* PageControl1;
  TXPEdit* Edit4;
  TXPListBox* ListBox1;
  TXPListBox* ListBox2;
  TXPEdit* Edit1;
  TXPUpDown* UpDown1;   // the selected column's width, 1..20
  TXPEdit* Edit2;
  TXPUpDown* UpDown2;   // fixed columns, 0..5
  TXPButton *Button3, *Button4, *Button7, *Button8, *Button5, *Button2;

 private:
  void ShowScheme();
  void RefreshCaptions();

  ColumnTableSet& tables_;
  ColumnChooser chooser_;
  int current_ = 0;
  bool showing_ = false;
};

// Runs the chooser on the scheme; true after 确定.
bool RunColumnChooser(QWidget* owner, InputState& input, ColumnTableSet& tables, int scheme);

}  // namespace zenterm
