// TIndexFunctionDlg ("指标函数"): the function picker of the formula editor. It lists the
// built-in functions together with the draw statements, attributes, the reference-line
// statement and the operators by category, shows the help of the selected entry and hands the
// chosen entry's record to the editor, which types its call form into the formula. GUI thread.
#pragma once

#include <QDialog>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/formula/function_table.h"

class QLabel;

namespace zenterm {

class TXPButton;
class TXPListBox;
class TXPMemo;

// ---- The entries and their list lines, without a window.

// The rows beside the built-in functions (no Impl): draw statements (MinArgs = MaxArgs = their
// arguments), attributes, REFLINE and the operators; the cross-instrument row is named "\"\"".
inline constexpr int kSyntaxHelpCount = 43;
bool SyntaxHelpAt(int i, BuiltinFunctionRecord& out);
// The first row whose name equals the name without regard to letter case.
bool FindSyntaxHelp(std::string_view name, BuiltinFunctionRecord& out);

// The entries of a category code (0: all): the built-in functions in table order, then the
// syntax rows, each where the code is 0 or its own.
std::vector<BuiltinFunctionRecord> PickerEntries(int category);
// An entry's list line: the name padded with blanks to 16 characters, then the first line of
// its help cut to 47 bytes as the program stores it (GBK, never half a character).
std::string PickerLine(const BuiltinFunctionRecord& entry);
// The list lines of a category in the list's order (sorted without regard to letter case).
std::vector<std::string> PickerLines(int category);
// The entry name of a list line: its first 15 characters, cut at the first blank.
std::string PickerLineName(std::string_view line);
// A built-in function of that name, else the first syntax row of that name (any letter case).
bool FindPickerEntry(std::string_view name, BuiltinFunctionRecord& out);

// ---- The dialog

class TIndexFunctionDlg : public QDialog {
 public:
  // Shows "全部" and its entries with the first one selected and its help shown.
  explicit TIndexFunctionDlg(QWidget* owner);
  ~TIndexFunctionDlg() override;

  // A click in the categories: the entries of the current category item.
  void ListBox1Click();
  // Refills the entries for the category code, unless the current category item is the one
  // shown last; the first line becomes current and its help is shown.
  void FillFunctionList(int category);
  // Shows the whole help of the current line and makes its entry the chosen one, unless that
  // line is the one shown last. Also a click in the entries.
  void ShowFunctionHelp();

  // The chosen entry: all zero (empty Name, null HelpText) while nothing is chosen.
  const BuiltinFunctionRecord& ChosenFunction() const { return chosen_; }

  QLabel* Label1;          // "函数类型:"
  QLabel* Label2;          // "函数列表:"
  TXPListBox* ListBox1;    // categories; item i is category code i (0 全部)
  TXPListBox* ListBox2;    // entries of the category, sorted
  TXPMemo* Memo1;          // help of the selected entry
  TXPButton* Button1;      // "确定"
  TXPButton* Button2;      // "取消"

 private:
  int shownCategory_ = -1;
  int shownFunction_ = -1;
  BuiltinFunctionRecord chosen_{};
};

// "插入函数(&F)": runs the picker modally for the owner (the editor) and returns the chosen
// entry after OK; nothing after Cancel or when nothing was chosen. The caller inserts the call
// form of its Name and MaxArgs.
std::optional<BuiltinFunctionRecord> PickIndexFunction(QWidget* owner);

}  // namespace zenterm
