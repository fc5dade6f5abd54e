/*
 * Shows and edits the shortcut keys. The editing dialog works on the caller's UtilSettings by
 * reference: its constructor fills the grid from the table, and OK parses the cells back into it
 * and writes the file. RunHotkeyDialog runs that dialog with the input flag raised and refreshes
 * the frame's captions after OK. ToggleHotkeyHelp creates and frees the separate help window,
 * whose customize button leads back into RunHotkeyDialog.
 */
#include "analysis/shell/hotkey_dialog.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <cstdio>

#include "analysis/controls/draw_grid.h"
#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/controls/xp_tabs.h"
#include "analysis/core/hotkeys.h"
#include "analysis/core/user_settings.h"
#include "analysis/shell/main_frame.h"
#include "platform/modal_form.h"
#include "platform/msgbox.h"
#include "platform/msgwindow.h"
#include "platform/text.h"

namespace zenterm {

namespace {

constexpr std::size_t kMaxCellText = 256;
// The key column of the help text, in display cells (a Chinese character takes two).
constexpr std::size_t kKeyColumn = 18;

constexpr const char* kHelpText[] = {
    "可以使用的按键：",
    "CTRL、ALT、SHIFT、ENTER、TAB、BACKSPACE、INSERT、DELETE、HOME、END、PAGEUP、PAGEDOWN、UP、LEFT、DOWN、RIGHT、"
    "SPACE、F1 至 F12，字母、数字、` 和 - = \\ [ ] ; ' , . / * +",
    "",
    "CTRL、ALT、SHIFT 和 ENTER 必须用“+”与其他按键连接。",
    "",
    "例如：",
    "CTRL+A",
    "81+ENTER",
    "0",
};

struct HelpRow {
  const char* key;
  const char* text;
};
constexpr HelpRow kDefaultKeys[] = {
    {"ESC", "后退"},
    {"F1 或 01", "成交明细列表"},
    {"F2 或 02", "价量分布图"},
    {"F3 或 03", "上证领先指标"},
    {"F4 或 04", "深证领先指标"},
    {"F5 或 05", "切换走势图与技术分析图"},
    {"F6 或 06", "自选品种"},
    {"F7 或 07", "窗口放大、还原"},
    {"F8 或 08", "技术分析图周期循环"},
    {"F9 或 09", "新闻"},
    {"F10 或 10", "背景资料"},
    {"F12", "网上交易"},
    {"0", "闪电图"},
    {"1 至 9、M、D", "技术分析图周期切换"},
    {"16", "信息地雷"},
    {".0 至 .64", "切换自定义页面"},
    {"← 和 →", "报价窗口切换板块，走势图技术分析图查价"},
    {"Ctrl  + ← 和 →", "闪电图、技术分析图向左、右移动整屏"},
    {"Shift + ← 和 →", "闪电图、技术分析图向左、右移动半屏"},
    {"/ 和 *", "技术分析指标循环"},
    {"-", "循环报价"},
    {"↑ 和 ↓", "闪电图技术分析图放大、缩小，走势图历史回忆"},
    {"Del", "技术分析图删除选中的指标或自画线"},
    {"Ctrl+S", "页面循环"},
    {"Shift+Ctrl+S", "反向页面循环"},
    {"Ctrl+Z", "设为自选"},
    {"Ctrl+L", "走势图、技术分析图显隐信息窗口"},
    {"Ctrl+O", "技术分析图商品叠加"},
    {"Ctrl+A", "技术分析图套利"},
    {"Ctrl+R", "技术分析图坐标反转"},
    {"Ctrl+F", "技术分析图指标管理"},
    {"Alt+F12", "技术分析图画线"},
    {"Ctrl+M", "报价窗口添加板块"},
    {"Ctrl+C", "报价窗口关闭板块"},
    {"Ctrl+F4", "关闭窗口"},
    {"Ctrl+P", "全屏显示"},
};

// The first bytes of a cell, never splitting a character.
std::string CellText(std::string text) {
  if (text.size() <= kMaxCellText) return text;
  // text[cut] is the first byte dropped; while it is a UTF-8 continuation byte the cut moves back.
  // A three-byte character at bytes 255 to 257 moves the cut from 256 to 255, so it goes as a
  // whole.
  std::size_t cut = kMaxCellText;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.resize(cut);
  return text;
}

// The pattern must hold exactly three %s, filled in the order a, b, c; a result beyond 1023 bytes
// is cut.
std::string Formatted(const char* pattern, const std::string& a, const std::string& b, const std::string& c) {
  char text[1024];
  std::snprintf(text, sizeof text, pattern, a.c_str(), b.c_str(), c.c_str());
  return text;
}

}  // namespace

TSetHotkeyDlg::TSetHotkeyDlg(QWidget* owner, UtilSettings& settings) : QDialog(owner), settings_(settings) {
  setObjectName("SetHotkeyDlg");
  setWindowTitle(QStringLiteral("设置快捷键"));
  setFixedSize(420, 430);
  TabControl1 = new TXPTabControl(this);
  TabControl1->SetBounds(8, 8, 404, 376);
  TabControl1->SetTabs({"快捷键", "帮助"});
  TabControl1->SetTabIndex(0);
  // Grid and memo share this rectangle, so only one of them may be visible at a time.
  const plat::RECT body = TabControl1->DisplayRect();
  HotkeyGrid = new TStringGrid(TabControl1);
  HotkeyGrid->SetBounds(body.left, body.top, body.Width(), body.Height());
  HotkeyGrid->SetFixedCols(0);
  HotkeyGrid->SetFixedRows(0);
  HotkeyGrid->SetColCount(2);
  HotkeyGrid->SetRowCount(kHotkeyCommands);
  HotkeyGrid->SetColWidths(0, 100);
  HotkeyGrid->SetColWidths(1, 280);
  HotkeyGrid->SetOptions(HotkeyGrid->Options() | goEditing);
  HelpMemo = new TXPMemo(TabControl1);
  HelpMemo->SetBounds(body.left, body.top, body.Width(), body.Height());
  HelpMemo->SetReadOnly(true);
  HelpMemo->SetWordWrap(true);
  HelpMemo->SetLines(std::vector<std::string>(std::begin(kHelpText), std::end(kHelpText)));
  // OnChange is attached further down, so the state matching tab 0 is set by hand here.
  HelpMemo->setVisible(false);
  OkButton = new TXPButton(this);
  OkButton->SetBounds(256, 394, 75, 25);
  OkButton->SetCaption("确定");
  OkButton->SetDefault(true);
  CancelButton = new TXPButton(this);
  CancelButton->SetBounds(337, 394, 75, 25);
  CancelButton->SetCaption("取消");
  CancelButton->SetCancel(true);

  for (int command = 1; command <= kHotkeyCommands; ++command) {
    const HotkeyDef& entry = settings_.hotkeys[command - 1];
    // Passes over entries whose number does not match their slot or whose row lies outside the
    // grid. OkButtonClick applies the same test, so it reads back only rows filled here.
    if (entry.command != command || entry.row >= kHotkeyCommands) continue;
    HotkeyGrid->SetCells(0, entry.row, plat::FieldToUtf8(entry.name, sizeof entry.name));
    HotkeyGrid->SetCells(1, entry.row, FormatHotkeyText(entry));
  }
  TabControl1->OnChange = [this](TObject*) { TabControl1Change(); };
  OkButton->OnClick = [this](TObject*) { OkButtonClick(); };
  CancelButton->OnClick = [this](TObject*) { done(plat::mrCancel); };
}

TSetHotkeyDlg::~TSetHotkeyDlg() = default;

void TSetHotkeyDlg::TabControl1Change() {
  const bool help = TabControl1->TabIndex() == 1;
  HotkeyGrid->setVisible(!help);
  HelpMemo->setVisible(help);
}

void TSetHotkeyDlg::OkButtonClick() {
  for (int command = 1; command <= kHotkeyCommands; ++command) {
    HotkeyDef& entry = settings_.hotkeys[command - 1];
    if (entry.command != command || entry.row >= kHotkeyCommands) continue;
    // The table takes each key at once; a No below leaves those already taken in memory.
    const std::string cell = CellText(HotkeyGrid->Cells(1, entry.row));
    ParseHotkeyText(entry, cell);
    // Formatting the parsed key again shows what the parser understood. A cell "ctrl+a" that comes
    // back as "CTRL+A" passes, as case is ignored; other differences ask the user.
    const std::string formatted = FormatHotkeyText(entry);
    if (plat::Utf8EqualNoCase(formatted, cell)) continue;
    const std::string question = Formatted("“%s”的快捷键“%s”格式不正确。点击“是”将其设置为“%s”，点击“否”手工修改。",
                                           plat::FieldToUtf8(entry.name, sizeof entry.name), cell, formatted);
    if (plat::MessageBox(plat::HandleOf(this), question, "错误", plat::MB_YESNO | plat::MB_ICONQUESTION | plat::MB_TOPMOST) !=
        plat::IDYES) {
      // The file is not written and the dialog stays open; the next OK starts again at command 1.
      return;
    }
    HotkeyGrid->SetCells(1, entry.row, formatted);
  }
  // Reached only when each cell read has matched or its correction was accepted.
  WriteHotKeys(settings_);
  done(plat::mrOk);
}

std::vector<std::string> HotkeyHelpLines() {
  std::vector<std::string> lines = {"系统默认快捷键", ""};
  for (const HelpRow& row : kDefaultKeys) {
    std::string line = row.key;
    // GBK takes two bytes for a Chinese character or an arrow and one for ASCII, so the byte count
    // equals the display cells. "F1 或 01" has 8 and gets 10 spaces; a key of 18 or more cells
    // would still get one.
    const std::size_t cells = plat::Utf8ToGbk(row.key).size();
    line.append(cells < kKeyColumn ? kKeyColumn - cells : 1, ' ');
    lines.push_back(line + row.text);
  }
  return lines;
}

// The customize handler keeps references to settings and input and the frame pointer, so these
// must outlive the window.
Thotkeydlg::Thotkeydlg(QWidget* owner, UtilSettings& settings, InputState& input, TMFrame* frame) : QDialog(owner) {
  setObjectName("hotkeydlg");
  setWindowTitle(QStringLiteral("快捷键说明"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setFixedSize(430, 420);
  KeysMemo = new TXPMemo(this);
  KeysMemo->SetBounds(8, 8, 414, 366);
  KeysMemo->SetReadOnly(true);
  KeysMemo->SetScrollBars(ssVertical);
  KeysMemo->SetLines(HotkeyHelpLines());
  CustomizeButton = new TXPButton(this);
  CustomizeButton->SetBounds(8, 384, 100, 25);
  CustomizeButton->SetCaption("自定义快捷键");
  OkButton = new TXPButton(this);
  OkButton->SetBounds(347, 384, 75, 25);
  OkButton->SetCaption("确定");
  OkButton->SetDefault(true);
  OkButton->SetCancel(true);
  // close() only hides the window, as delete-on-close is not set here; the next ToggleHotkeyHelp
  // frees it unless the owner did so before.
  OkButton->OnClick = [this](TObject*) { close(); };
  CustomizeButton->OnClick = [this, &settings, &input, frame](TObject*) {
    RunHotkeyDialog(parentWidget(), settings, input, frame);
  };
  // Needs the fixed size set above: on a 1920x1080 screen at the origin, the centre (959, 539)
  // less (214, 209) puts the corner at (745, 330). Without a primary screen the position is left
  // alone.
  if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->geometry().center() - rect().center());
}

Thotkeydlg::~Thotkeydlg() = default;

int RunHotkeyDialog(QWidget* owner, UtilSettings& settings, InputState& input, TMFrame* frame) {
  TSetHotkeyDlg dialog(owner, settings);
  // Raised before the modal loop starts and lowered after it, whichever button ended the dialog.
  input.modal = 1;
  const int result = plat::ShowModalForm(dialog);
  input.modal = 0;
  if (result == plat::mrOk) {
    if (frame) frame->UpdateHotkeyCaptions();
  }
  return result;
}

Thotkeydlg* ToggleHotkeyHelp(QPointer<Thotkeydlg>& window, QWidget* owner, UtilSettings& settings, InputState& input,
                             TMFrame* frame) {
  // The owner may take the window with it: the guard then reads null.
  const bool visible = window && window->isVisible();
  // Deleting clears the QPointer, and on null it does nothing, which is why visibility is read
  // first. A window that was closed but not freed also goes here, and a fresh one is built below.
  delete window.data();
  if (visible) return nullptr;
  window = new Thotkeydlg(owner, settings, input, frame);
  window->show();
  return window.data();
}

}  // namespace zenterm
