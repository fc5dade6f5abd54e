/*
 * Turns function records into list lines and runs the dialog that chooses one of them. A category
 * click goes through ListBox1Click to FillFunctionList, which refills the entry list and calls
 * ShowFunctionHelp for its first line. The list holds plain text, so the record is looked up again
 * from the name at the start of the line. shownCategory_ and shownFunction_ keep a repeated click
 * from redoing work, and chosen_ carries the result to PickIndexFunction.
 */
#include "analysis/formula/dialogs/function_picker.h"

#include <QLabel>

#include <algorithm>

#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/formula/dialogs/formula_dialog_util.h"
#include "analysis/shell/form_helpers.h"
#include "platform/modal_form.h"
#include "platform/text.h"

namespace zenterm {
namespace {

constexpr std::size_t kNameColumn = 16;
constexpr std::size_t kFirstLineBytes = 47;
// One less than kNameColumn: a name of up to 15 characters is padded to 16, so a blank ends it
// within the line.
constexpr std::size_t kLineNameChars = 15;

constexpr const char* kCategoryItems[] = {"全部", "行情", "算术", "数学", "绘图", "时间",
                                          "逻辑", "统计", "引用", "运算符", "其它"};

bool Takes(int category, const BuiltinFunctionRecord& entry) { return category == 0 || category == entry.Category; }

}  // namespace

std::vector<BuiltinFunctionRecord> PickerEntries(int category) {
  std::vector<BuiltinFunctionRecord> entries;
  BuiltinFunctionRecord r{};
  for (int i = 0; BuiltinFunctionAt(i, r); ++i) {
    if (Takes(category, r)) entries.push_back(r);
  }
  for (int i = 0; SyntaxHelpAt(i, r); ++i) {
    if (Takes(category, r)) entries.push_back(r);
  }
  return entries;
}

std::string PickerLine(const BuiltinFunctionRecord& entry) {
  std::string line = entry.Name;
  if (line.size() < kNameColumn) line.append(kNameColumn - line.size(), ' ');
  // A record without help gives an empty text here, because a string_view must not be built from a
  // null pointer.
  const std::string_view help = entry.HelpText ? entry.HelpText : "";
  // The cut is made in GBK so that the limit counts GBK bytes: 47 bytes hold 23 double-byte
  // characters, and the odd byte left over must not become half a character. Help without a line
  // end is taken whole, since find then returns npos.
  const std::string gbk = plat::Utf8ToGbk(help.substr(0, help.find('\n')));
  return line + plat::GbkToUtf8(plat::GbkTruncate(gbk, kFirstLineBytes));
}

std::vector<std::string> PickerLines(int category) {
  std::vector<std::string> lines;
  for (const BuiltinFunctionRecord& entry : PickerEntries(category)) lines.push_back(PickerLine(entry));
  std::stable_sort(lines.begin(), lines.end(),
                   [](const std::string& a, const std::string& b) { return plat::Utf8CompareNoCase(a, b) < 0; });
  return lines;
}

std::string PickerLineName(std::string_view line) {
  // Entry names are ASCII: their characters are bytes.
  std::string_view name = line.substr(0, kLineNameChars);
  // "MA" stands in its line as "MA" and 14 blanks; the first 15 characters cut at the first blank
  // give "MA" again.
  return std::string(name.substr(0, name.find(' ')));
}

bool FindPickerEntry(std::string_view name, BuiltinFunctionRecord& out) {
  // The size test leaves room for the terminating zero in the record's Name; a longer text cannot
  // be a built-in name and goes straight to the syntax rows.
  if (name.size() < sizeof out.Name && FindBuiltinFunction(std::string(name).c_str(), out)) return true;
  return FindSyntaxHelp(name, out);
}

// ---- TIndexFunctionDlg

TIndexFunctionDlg::TIndexFunctionDlg(QWidget* owner) : QDialog(owner) {
  setObjectName("IndexFunctionDlg");
  setWindowTitle(Q("指标函数"));
  SetDialogBorder(*this);
  setFixedSize(437, 357);
  Label1 = MakeLabel(this, "函数类型:", 8, 8, 90, 14);
  Label2 = MakeLabel(this, "函数列表:", 112, 8, 90, 14);
  ListBox1 = new TXPListBox(this);
  ListBox1->SetBounds(8, 24, 96, 196);
  ListBox1->SetItemHeight(12);
  for (const char* item : kCategoryItems) ListBox1->AddItem(item);
  ListBox2 = new TXPListBox(this);
  ListBox2->SetBounds(112, 24, 317, 196);
  ListBox2->SetItemHeight(12);
  Memo1 = new TXPMemo(this);
  Memo1->SetBounds(8, 228, 421, 88);
  Memo1->SetReadOnly(true);
  Memo1->SetScrollBars(ssVertical);
  Button1 = MakeButton(this, "确定", 274, 324, 75, 25, [this] { done(plat::mrOk); });
  Button1->SetDefault(true);
  Button2 = MakeButton(this, "取消", 354, 324, 75, 25, [this] { done(plat::mrCancel); });
  Button2->SetCancel(true);
  SetFormFont(*this, "宋体", 12);
  CentreOnScreen(*this);

  ListBox1->OnClick = [this](TObject*) { ListBox1Click(); };
  ListBox2->OnClick = [this](TObject*) { ShowFunctionHelp(); };
  // FillFunctionList compares the list's current item, not its argument, with shownCategory_, so
  // item 0 has to be selected before the first fill.
  ListBox1->SetItemIndex(0);
  FillFunctionList(0);
}

TIndexFunctionDlg::~TIndexFunctionDlg() = default;

void TIndexFunctionDlg::ListBox1Click() {
  const int item = ListBox1->ItemIndex();
  if (item >= 0 && item < static_cast<int>(std::size(kCategoryItems))) FillFunctionList(item);
}

void TIndexFunctionDlg::FillFunctionList(int category) {
  if (ListBox1->ItemIndex() == shownCategory_) return;
  shownCategory_ = ListBox1->ItemIndex();
  ListBox2->Clear();
  Memo1->SetText("");
  shownFunction_ = -1;
  chosen_ = {};
  ListBox2->SetItems(PickerLines(category));
  if (ListBox2->Count() > 0) {
    ListBox2->SetItemIndex(0);
    ShowFunctionHelp();
  }
}

void TIndexFunctionDlg::ShowFunctionHelp() {
  const int line = ListBox2->ItemIndex();
  if (line == shownFunction_) return;
  shownFunction_ = line;
  chosen_ = {};
  Memo1->SetText("");
  if (line < 0) return;
  BuiltinFunctionRecord entry{};
  if (!FindPickerEntry(PickerLineName(ListBox2->Item(line)), entry)) return;
  chosen_ = entry;
  Memo1->SetText(entry.HelpText ? entry.HelpText : "");
}

std::optional<BuiltinFunctionRecord> PickIndexFunction(QWidget* owner) {
  TIndexFunctionDlg dialog(owner);
  // OK with an empty list or an unresolved line leaves Name empty, which counts as no choice.
  if (plat::ShowModalForm(dialog) != plat::mrOk || dialog.ChosenFunction().Name[0] == 0) return std::nullopt;
  return dialog.ChosenFunction();
}

}  // namespace zenterm
