// TIndexEditorDlg ("指标编辑器"): the user writes a new indicator or changes one: name,
// description, password, chart type, up to 16 parameters, formula and usage notes. It works on
// its own copy and never writes into the library; on OK its caller takes the copy (Index()).
// "测试" compiles the copy and selects the faulty span of the formula. GUI thread.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <string>

#include "analysis/formula/dialogs/formula_editor_rules.h"
#include "analysis/formula/index_manager.h"

class QLabel;
class QMenu;
class QAction;

namespace zenterm {

class MarketRegistry;
class TMemo;
class TRichEdit;
class TStringGrid;
class TTabControl;
class TXPButton;
class TXPCheckBox;
class TXPEdit;
class TXPRadioButton;

// The function chosen in the picker: its name and most arguments.
struct PickedFunction {
  std::string name;
  int maxArgs = 0;
};

class TIndexEditorDlg : public QDialog {
 public:
  // library: where a new indicator's name must not be taken yet; instruments: the markets the
  // instruments of the formula's references must be in.
  TIndexEditorDlg(QWidget* owner, const CZkIndexManager& library, const MarketRegistry& instruments);

  // Loads an existing indicator; it keeps its name.
  void SetIndex(const CZkIndex& index);
  // The edited copy.
  CZkIndex& Index() { return index_; }

  // The function picker (TIndexFunctionDlg unless a test puts its own): the chosen function, or
  // nothing when cancelled.
  using FunctionPicker = std::function<std::optional<PickedFunction>(QWidget* owner)>;
  FunctionPicker PickFunction;

  void FillParamGrid();
  // Reads the grid and test-compiles the formula; false leaves its message in StaticText1.
  bool CheckAndTest();
  void Button1Click();   // 确定
  void Button3Click();   // 测试
  void Button4Click();   // 插入函数
  void Button5Click();   // 插入颜色
  void Button6Click();   // 帮助
  void CheckBox1Click();
  void TabControl1Change();
  void RadioButton1Click(int tag);
  // Enables the context menu's items for the formula box's state.
  void PopupMenu1Popup();

  TXPEdit* Edit1;
  TXPCheckBox* CheckBox1;
  TXPEdit* Edit3;
  TXPEdit* Edit2;
  TXPRadioButton* RadioButton1;
  TXPRadioButton* RadioButton2;
  TXPRadioButton* RadioButton3;
  TXPCheckBox* CheckBox2;
  QLabel* StaticText1;
  TStringGrid* StringGrid1;
  TTabControl* TabControl1;
  TRichEdit* RichEdit1;
  TMemo* Memo1;
  TXPButton* Button3;
  TXPButton* Button4;
  TXPButton* Button5;
  TXPButton* Button6;
  TXPButton* Button1;
  TXPButton* Button2;
  QMenu* PopupMenu1;
  QAction* N4;   // 撤销
  QAction* N1;   // 剪切
  QAction* N3;   // 复制
  QAction* N5;   // 粘贴
  QAction* N6;   // 删除
  QAction* N8;   // 全选

 private:
  void MakeNameRow();
  void MakeParameterGrid();
  void MakeFormulaPages();
  void MakeButtons();
  // Puts the text in at the caret of the formula box, as typed, and moves the caret back.
  void InsertAtCaret(const std::string& text, int caretBack);
  int Box(const std::string& text, const char* caption, unsigned flags);

  const CZkIndexManager& library_;
  const MarketRegistry& instruments_;
  CZkIndex index_;
};

// Runs the editor for the manager dialog: a new indicator when existing is null; the edited copy
// on OK, null otherwise.
std::unique_ptr<CZkIndex> RunIndexEditor(QWidget* owner, const CZkIndexManager& library, const MarketRegistry& instruments,
                                         const CZkIndex* existing);

}  // namespace zenterm
