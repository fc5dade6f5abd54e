/*
 * Edits three lists of "name=value" lines in modal dialogs built in code. Each Run function loads
 * its lines into a local list; the button lambdas change that list through the plain edit
 * functions and redraw the widget from it, so a row in the widget has the same index as its line.
 * The volume multiples are stored after each add or delete, while the other two dialogs pass their
 * list on with OK only, so Cancel drops the edits. The lambdas capture locals by reference, so
 * they must not outlive the modal call that ends each function.
 */
#include "orderclient/shell/key_code_lists.h"

#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "orderclient/share/global.h"
#include "orderclient/share/msg_box.h"
#include "orderclient/share/number_text.h"
#include "orderclient/shell/user_choice_files.h"
#include "platform/modal_form.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace corvord {

namespace {

// Removes blanks inside the text as well as at its ends. The lambda takes unsigned char because
// isspace is undefined for negative values, which bytes of UTF-8 text can be as plain char.
std::string NoBlanks(std::string s) {
  s.erase(std::remove_if(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); }), s.end());
  return s;
}

std::string Trim(const std::string& s) { return std::string(plat::Trim(s, " \t\r\n")); }

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A line without '=' is all name: find gives npos and substr then returns the whole line.
std::string NameOf(const std::string& line) { return line.substr(0, line.find('=')); }
// Splits at the first '=', so "a=b=c" has the value "b=c"; without '=' the value is empty.
std::string ValueOf(const std::string& line) {
  std::size_t eq = line.find('=');
  return eq == std::string::npos ? std::string() : line.substr(eq + 1);
}

// Index of the first line whose name matches, ignoring case, or -1. The add functions rely on it
// to keep names unique.
int FindName(const ListLines& lines, const std::string& name) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (plat::Utf8EqualNoCase(NameOf(lines[i]), name)) return static_cast<int>(i);
  return -1;
}

class KeyFilter : public QObject {
 public:
  KeyFilter(QObject* parent, std::function<void(char)> press) : QObject(parent), press_(std::move(press)) {}
  // Returning true ends the event here, so the field never sees the key; false lets the field
  // handle it as usual.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    // Focus and editing keys keep working; everything that would type is taken here.
    if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab || k->key() == Qt::Key_Return ||
        k->key() == Qt::Key_Enter || k->key() == Qt::Key_Up || k->key() == Qt::Key_Down ||
        k->key() == Qt::Key_Escape)
      return false;
    // Keys without a character, such as Backspace or the function keys, give 0 and are swallowed
    // without a call. Space is swallowed the same way.
    if (char c = KeyCharOf(k->key()); c != 0 && c != ' ') press_(c);
    return true;
  }

 private:
  std::function<void(char)> press_;
};

// Keeps the order of the lines, which the delete handlers need: they use the selected row directly
// as an index into the list.
void FillRows(QTreeWidget* list, const ListLines& lines) {
  list->clear();
  for (const std::string& l : lines)
    list->addTopLevelItem(new QTreeWidgetItem({QString::fromStdString(NameOf(l)), QString::fromStdString(ValueOf(l))}));
}

std::string Text(const QLineEdit* e) { return e->text().toStdString(); }

}  // namespace

bool IsPositiveNumber(const std::string& text) {
  double v = 0;
  return ParseNumber(text, v) && v > 0;
}

// The multiple is checked before the key, so a bad multiple warns even when the key is blank. A
// blank key returns no warning, just as success does. With "A" and "2.5" the line is "A=2.5"; a
// later "a" with "3" matches it without regard to case and replaces the whole line by "a=3".
std::optional<std::string> AddVolMultiple(ListLines& lines, const std::string& key, const std::string& multiple) {
  if (!IsPositiveNumber(multiple)) return std::string("倍率跳动点数只能是整数或小数，且必须是正数");
  const std::string k = NoBlanks(key);
  if (k.empty()) return std::nullopt;
  const std::string line = k + "=" + Trim(multiple);
  if (int i = FindName(lines, k); i >= 0) {
    lines[i] = line;
  } else {
    lines.push_back(line);
  }
  return std::nullopt;
}

VolMultipleList VolMultiplePairs(const ListLines& lines) {
  VolMultipleList out;
  for (const std::string& l : lines) out.emplace_back(NameOf(l), ValueOf(l));
  return out;
}

// With a previous step of 1, "0.5" gives 0.5 and no warning, while "0" gives 1 back together with
// the warning.
StepResult AcceptVolMulDot(const std::string& text, double previous) {
  if (double v = 0; ParseNumber(text, v) && v > 0) return {v, std::nullopt};
  return {previous, std::string("输入错误，倍率跳动点数只能是整数或小数，且必须是正数！")};
}

// " if2405" is stored as "IF2405=1". A blank code adds nothing, and with no nameless line in the
// list it gives no warning either.
std::optional<std::string> AddSwitchCode(ListLines& lines, const std::string& code) {
  const std::string c = Upper(NoBlanks(code));
  if (FindName(lines, c) >= 0) return std::string("该合约已经存在!");
  if (!c.empty()) lines.push_back(c + "=1");
  return std::nullopt;
}

// An index or target outside the list changes nothing and returns i, so -1 for "no row selected"
// passes through. With three lines, i = 2 and delta = 1 the target is 3, and the result stays 2.
int MoveLine(ListLines& lines, int i, int delta) {
  const int j = i + delta;
  if (i < 0 || j < 0 || i >= static_cast<int>(lines.size()) || j >= static_cast<int>(lines.size())) return i;
  std::swap(lines[i], lines[j]);
  return j;
}

// Stops at the first problem found: hot key, then code, then duplicate. The case of the code is
// left as given; the dialog passes it in upper case.
std::optional<CutKeyProblem> AddCutKey(ListLines& lines, const std::string& hotKey, const std::string& code) {
  const std::string k = Trim(hotKey), c = Trim(code);
  if (k.empty()) return CutKeyProblem{"快捷键不能为空!", "ECutKey"};
  if (c.empty()) return CutKeyProblem{"合约代码不能为空!", "ECode"};
  if (FindName(lines, k) >= 0) return CutKeyProblem{"快捷键己存在!", "ECutKey"};
  lines.push_back(k + "=" + c);
  return std::nullopt;
}

char KeyCharOf(int key) {
  // Qt's codes for digits and letters equal their ASCII codes, letters in upper case, so the cast
  // alone gives the character.
  if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)) return static_cast<char>(key);
  // Shifted punctuation counts as its unshifted key.
  static const char* shifted = ")!@#$%^&*(";
  // The position in the string is the digit: '@' stands at index 2 and gives '2'. The range check
  // comes first because strchr looks at the low byte only, and the test of key is needed because
  // strchr finds the closing zero when asked for 0.
  if (key < 0x80)
    if (const char* p = std::strchr(shifted, key); p && key) return static_cast<char>('0' + (p - shifted));
  // Pairs each shifted sign with its key as on a US keyboard, whatever layout is in use.
  switch (key) {
    case Qt::Key_Underscore: return '-';
    case Qt::Key_Plus: return '=';
    case Qt::Key_BraceLeft: return '[';
    case Qt::Key_BraceRight: return ']';
    case Qt::Key_Bar: return '\\';
    case Qt::Key_Colon: return ';';
    case Qt::Key_QuoteDbl: return '\'';
    case Qt::Key_Less: return ',';
    case Qt::Key_Greater: return '.';
    case Qt::Key_Question: return '/';
    case Qt::Key_AsciiTilde: return '`';
    default: break;
  }
  // What is left of printable ASCII, such as '-' or '/', stands for itself. Keys beyond it have no
  // character.
  if (key > 0x20 && key < 0x7F) return static_cast<char>(key);
  return key == Qt::Key_Space ? ' ' : 0;
}

// Returns the buttons in the order of the captions. The dialogs pick them by position, so a button
// inserted in a list shifts the indices used after it.
std::vector<QPushButton*> AddButtonRow(QWidget* owner, QBoxLayout* into,
                                       std::initializer_list<std::pair<const char*, const char*>> captionAndName) {
  auto* row = new QHBoxLayout;
  std::vector<QPushButton*> out;
  for (auto [caption, name] : captionAndName) {
    auto* b = new QPushButton(caption, owner);
    b->setObjectName(name);
    row->addWidget(b);
    out.push_back(b);
  }
  into->addLayout(row);
  return out;
}

void AddFieldRows(QWidget* owner, QBoxLayout* into, std::initializer_list<std::pair<const char*, QWidget*>> rows) {
  for (auto [caption, field] : rows) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(caption, owner));
    row->addWidget(field);
    into->addLayout(row);
  }
}

void InstallKeyCapture(QLineEdit* field, std::function<void(char)> press) {
  // The field is the filter's parent, so the filter is deleted with it and callers have nothing to
  // keep.
  field->installEventFilter(new KeyFilter(field, std::move(press)));
}

// Add and delete take effect at once, and OK only settles the step. Closing the window another way
// therefore keeps the list changes but leaves VolMulDot as it was.
void RunVolMultipleDialog(const KeyListsHost& host, const OptionValues* options, QWidget* parent) {
  const std::string file = host.dataFolder + "VolMultiples.dat";
  ListLines lines = ReadListLines(file);
  QDialog dlg(parent);
  dlg.setWindowTitle("数量倍率快捷键");
  auto* list = new QTreeWidget(&dlg);
  list->setObjectName("lvVolMultiple");
  list->setHeaderLabels({"快捷键", "数量倍率"});
  list->setRootIsDecorated(false);
  auto* edKey = new QLineEdit(&dlg);
  edKey->setObjectName("edKey");
  auto* edVol = new QLineEdit(&dlg);
  edVol->setObjectName("edVolMultiple");
  edVol->setMaxLength(3);
  auto* edDot = new QLineEdit(QString::number(Global().Config.VolMulDot), &dlg);
  edDot->setObjectName("edVolMulDot");
  // The pattern lets through text such as "1.2.3" or nothing at all, so the values are checked
  // again when they are used.
  for (QLineEdit* e : {edVol, edDot})
    e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9.]*"), e));
  auto* lay = new QVBoxLayout(&dlg);
  lay->addWidget(list);
  AddFieldRows(&dlg, lay, {{"快捷键", edKey}, {"数量倍率", edVol}, {"倍率跳动点数：", edDot}});
  const auto b = AddButtonRow(&dlg, lay, {{"增加", "btnAdd"}, {"删除", "btnDel"}, {"确定", "btnOK"}});
  QPushButton *add = b[0], *del = b[1], *ok = b[2];
  FillRows(list, lines);

  InstallKeyCapture(edKey, [&, options](char c) {
    if (!options) return;
    const std::string k(1, c);
    // lines is captured by reference, so keys added since the dialog opened count as taken too. A
    // conflicting key leaves the field as it was; otherwise setText replaces the content, so the
    // field holds one character.
    if (auto w = QuickKeyConflict(*options, "", k, VolMultiplePairs(lines))) {
      ShowMsgBox(*w, 0, 1);
      return;
    }
    edKey->setText(QString::fromStdString(k));
  });
  // Run after each change so that the widget, the lookup behind the host and the file hold the
  // same list.
  auto store = [&] {
    FillRows(list, lines);
    if (host.setVolMultiples) host.setVolMultiples(lines);
    WriteListLines(file, lines);
  };
  QObject::connect(add, &QPushButton::clicked, [&] {
    if (auto w = AddVolMultiple(lines, Text(edKey), Text(edVol))) {
      ShowMsgBox(*w, 0, 1);
      return;
    }
    store();
  });
  QObject::connect(del, &QPushButton::clicked, [&] {
    // Without a selection the index is invalid and its row is -1, which the range check below
    // turns away.
    const int row = list->currentIndex().row();
    if (lines.empty() || row < 0 || row >= static_cast<int>(lines.size())) return;
    lines.erase(lines.begin() + row);
    store();
  });
  QObject::connect(ok, &QPushButton::clicked, [&] {
    // A bad step warns, but the dialog still closes, with the previous step kept and written back.
    const StepResult r = AcceptVolMulDot(Text(edDot), Global().Config.VolMulDot);
    if (r.warning) ShowMsgBox(*r.warning, 0, 1);
    Global().Config.VolMulDot = r.step;
    // Fifteen significant digits keep the binary rounding of a double out of the file: 0.1 is
    // written as "0.1".
    plat::IniWriteString(host.configIni, "下单设置", "VolMulDot", Trim(QString::number(r.step, 'g', 15).toStdString()));
    dlg.accept();
  });
  plat::ShowModalForm(dlg);
}

void RunCodeListDialog(const KeyListsHost& host, QWidget* parent) {
  const std::string file = host.dataFolder + "CodeList.dat";
  // Works on its own list, so nothing outside changes before OK.
  ListLines lines = host.switchCodes ? host.switchCodes() : ReadListLines(file);
  QDialog dlg(parent);
  dlg.setWindowTitle("合约切换设置");
  auto* list = new QListWidget(&dlg);
  list->setObjectName("lbCode");
  auto* ledCode = new QLineEdit(&dlg);
  ledCode->setObjectName("ledCode");
  ledCode->setValidator(new QRegularExpressionValidator(QRegularExpression("[A-Za-z0-9]*"), ledCode));
  auto* ck = new QCheckBox("在下单窗口的合约代码上按[↑↓]切换合约代码", &dlg);
  ck->setObjectName("ckChgCode");
  ck->setChecked(plat::IniGetInt(host.configIni, "下单设置", "切换代码", 0) != 0);
  auto* lay = new QVBoxLayout(&dlg);
  lay->addWidget(new QLabel("合约代码", &dlg));
  lay->addWidget(list);
  AddFieldRows(&dlg, lay, {{"合约代码:", ledCode}});
  lay->addWidget(ck);
  const auto b = AddButtonRow(&dlg, lay, {{"添加", "btnAdd"}, {"删除", "btnDel"}, {"上移", "btnUp"},
                                          {"下移", "btnDown"}, {"确定", "btnOK"}, {"取消", "btnCancel"}});
  QPushButton *add = b[0], *del = b[1], *up = b[2], *down = b[3], *ok = b[4], *cancel = b[5];
  // Enter in the code field then presses Add, so several codes can be typed in a row.
  add->setDefault(true);
  // Clearing the list loses the selection, so each caller says which row to select afterwards; -1
  // selects none.
  auto refill = [&](int select) {
    list->clear();
    for (const std::string& l : lines) list->addItem(QString::fromStdString(NameOf(l)));
    list->setCurrentRow(select);
  };
  refill(-1);
  QObject::connect(add, &QPushButton::clicked, [&] {
    if (auto w = AddSwitchCode(lines, Text(ledCode))) {
      ShowMsgBox(*w, 0, 1);
      return;
    }
    refill(static_cast<int>(lines.size()) - 1);
  });
  QObject::connect(del, &QPushButton::clicked, [&] {
    const int r = list->currentRow();
    if (r < 0 || r >= static_cast<int>(lines.size())) return;
    lines.erase(lines.begin() + r);
    // The line after the deleted one moves up to row r and is selected. Deleting row 2 of three
    // gives min(2, 1) = 1, the new last row; deleting the only row gives -1, no selection.
    refill(std::min(r, static_cast<int>(lines.size()) - 1));
  });
  // MoveLine returns where the line went, so the selection follows it and repeated presses carry
  // the same line on.
  QObject::connect(up, &QPushButton::clicked, [&] { refill(MoveLine(lines, list->currentRow(), -1)); });
  QObject::connect(down, &QPushButton::clicked, [&] { refill(MoveLine(lines, list->currentRow(), 1)); });
  QObject::connect(ok, &QPushButton::clicked, [&] {
    WriteListLines(file, lines);
    Global().Config.SwitchCode = ck->isChecked();
    plat::IniWriteString(host.configIni, "下单设置", "切换代码", ck->isChecked() ? "1" : "0");
    // Told last: what takes the list reads the switch from the file too.
    if (host.setSwitchCodes) host.setSwitchCodes(lines);
    dlg.accept();
  });
  QObject::connect(cancel, &QPushButton::clicked, &dlg, &QDialog::reject);
  plat::ShowModalForm(dlg);
}

void RunCutKeyDialog(const KeyListsHost& host, QWidget* parent) {
  ListLines lines = host.hotKeys ? host.hotKeys() : ReadListLines(host.dataFolder + "CutValue.dat");
  QDialog dlg(parent);
  dlg.setWindowTitle("快捷键设置");
  auto* list = new QTreeWidget(&dlg);
  list->setObjectName("lvCutKey");
  list->setHeaderLabels({"快捷键", "合约代码"});
  list->setRootIsDecorated(false);
  auto* eKey = new QLineEdit(&dlg);
  eKey->setObjectName("ECutKey");
  eKey->setMaxLength(6);
  auto* eCode = new QLineEdit(&dlg);
  eCode->setObjectName("ECode");
  eCode->setMaxLength(18);
  auto* lay = new QVBoxLayout(&dlg);
  lay->addWidget(list);
  AddFieldRows(&dlg, lay, {{"快捷键:", eKey}, {"合约代码:", eCode}});
  const auto b = AddButtonRow(&dlg, lay, {{"增加(&A)", "btnAdd"}, {"删除(&D)", "btnDel"}, {"确定", "btnOK"}, {"取消", "btnCancel"}});
  QPushButton *add = b[0], *del = b[1], *ok = b[2], *cancel = b[3];
  FillRows(list, lines);
  eKey->setFocus();
  QObject::connect(add, &QPushButton::clicked, [&] {
    // The code is put in upper case here, while the hot key is stored as typed. The duplicate
    // check ignores case, so "f1" is refused when "F1" is listed.
    if (auto p = AddCutKey(lines, Text(eKey), Upper(Text(eCode)))) {
      ShowMsgBox(p->message, 0, 0);
      (p->focus == "ECode" ? eCode : eKey)->setFocus();
      return;
    }
    FillRows(list, lines);
    eKey->clear();
    eCode->clear();
    eKey->setFocus();
  });
  QObject::connect(del, &QPushButton::clicked, [&] {
    const int r = list->currentIndex().row();
    if (r < 0 || r >= static_cast<int>(lines.size()) || NameOf(lines[r]).empty()) return;
    lines.erase(lines.begin() + r);
    FillRows(list, lines);
  });
  QObject::connect(ok, &QPushButton::clicked, [&] {
    // This dialog writes no file itself; the list reaches its keeper only through this call.
    if (host.setHotKeys) host.setHotKeys(lines);
    dlg.accept();
  });
  QObject::connect(cancel, &QPushButton::clicked, &dlg, &QDialog::reject);
  plat::ShowModalForm(dlg);
}

}  // namespace corvord
