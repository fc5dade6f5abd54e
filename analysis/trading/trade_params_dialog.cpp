/*
 * A modal dialog with five tabs for the trade panel and the orders it sends. Tabs 0 and 1 edit a
 * set of session settings: LoadControls copies them into the controls, and Accept reads them back
 * and writes them to the account's ini file, so Cancel drops those edits. Tabs 2, 3 and 4 change
 * the contract table and the short-cut list in place and write at once, so Cancel does not take
 * those changes back. TabChanged picks the page and refills its list. List row numbers stand for
 * table positions, so a list must be refilled when its table changes.
 */
#include "analysis/trading/trade_params_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <tuple>

#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_check.h"
#include "analysis/controls/xp_combo.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/controls/xp_tabs.h"
#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/trade_lists.h"
#include "analysis/trading/trade_panel.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/gdi.h"
#include "platform/modal_form.h"
#include "platform/msgbox.h"
#include "platform/messages.h"
#include "platform/msgwindow.h"
#include "platform/profile.h"
#include "platform/shell_open.h"
#include "platform/sound.h"
#include "platform/text.h"

namespace zenterm {
namespace {

// Upper end of the steppers for price offsets, seconds and volumes, and the clamp for stored
// values put into them. ReadLimited enforces the same end on typed text.
constexpr int kMaxTicks = 32767;
// The rows that differ from the defaults.
constexpr plat::COLORREF kMarkedRow = plat::RGB(185, 218, 255);

QLabel* Text(QWidget* parent, const char* text, int left, int top) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->move(left, top);
  return label;
}

// Words and fields of one line, each after the one before at its own width: the words never run
// under the fields whatever the font.
void FlowRow(int left, int top, std::initializer_list<QWidget*> items) {
  for (QWidget* w : items) {
    const bool words = qobject_cast<QLabel*>(w) != nullptr;
    // A label that has not been shown yet still has Qt's default size, so it is sized to its text
    // first; otherwise width() below would put the next item in the wrong place.
    if (words) w->resize(w->sizeHint());
    // Fields sit 3 pixels above the words so that the text lines up: FlowRow(8, 8, ...) puts words
    // at y 8 and edits at y 5.
    w->move(left, words ? top : top - 3);
    left += w->width() + (dynamic_cast<TXPEdit*>(w) ? 0 : 2);   // an edit's stepper stands right at it
  }
}

// "连续 [n] 笔 [price kind] <what>": the words stand between the row's fields, not under them.
void TriggerRow(QWidget* parent, int top, const char* what) {
  // BuildPage1 puts its fields into the gaps left here: the count edit spans 36 to 66, its stepper
  // 66 to 82 and the price list 100 to 170. Move a word and the fields must move with it.
  Text(parent, "连续", 8, top);
  Text(parent, "笔", 84, top);
  Text(parent, what, 174, top);
}

TXPCheckBox* Check(QWidget* parent, const char* caption, int left, int top, int width = 420) {
  auto* box = new TXPCheckBox(parent);
  box->SetBounds(left, top, width, 18);
  box->SetCaption(caption);
  return box;
}

// The validator keeps out other characters but sets no range and accepts an empty field. The range
// is applied by ReadLimited when the value is used.
TXPEdit* NumberEdit(QWidget* parent, int left, int top, int width = 40) {
  auto* edit = new TXPEdit(parent);
  edit->SetBounds(left, top, width, 21);
  // Digits only, as the edit style of the numeric fields asks.
  edit->Editor()->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit->Editor()));
  return edit;
}

// Callers put the stepper at the right edge of its edit, as 290 + 40 = 330 in OrderRows. Its
// minimum and maximum are also the range that ReadLimited applies to the typed text.
TXPUpDown* UpDown(QWidget* parent, int left, int top, int minimum, int maximum) {
  auto* upDown = new TXPUpDown(parent);
  upDown->SetBounds(left, top, 16, 20);
  upDown->SetMin(minimum);
  upDown->SetMax(maximum);
  return upDown;
}

TXPComboBox* Combo(QWidget* parent, int left, int top, int width, const std::vector<std::string>& items) {
  auto* combo = new TXPComboBox(parent);
  combo->SetBounds(left, top, width, 20);
  combo->SetStyle(csDropDownList);
  combo->SetItems(items);
  return combo;
}

TXPButton* Button(QWidget* parent, const char* caption, int left, int top, int width = 75) {
  auto* b = new TXPButton(parent);
  b->SetBounds(left, top, width, 25);
  b->SetCaption(caption);
  return b;
}

// The three rows of how an automatic order goes out (quick operations, stop orders): price
// offset, time-out with its re-order, and the price limits.
void OrderRows(QWidget* p, int top, TXPCheckBox*& offsetBox, TXPEdit*& offset, TXPUpDown*& offsetUpDown,
               TXPCheckBox*& timeOutBox, TXPEdit*& timeOut, TXPUpDown*& timeOutUpDown, TXPCheckBox*& reInput,
               TXPCheckBox*& onLimit) {
  // The pointers are passed by reference, so the call both creates the controls and fills in the
  // caller's members. The rows are 22 apart: top 24 gives 24, 46 and 68. BuildPage1 calls this
  // once for the quick operations and once for the stops.
  offsetBox = Check(p, "以买一价（卖出时）或卖一价（买入时）调整", 8, top, 280);
  offset = NumberEdit(p, 290, top - 1);
  offsetUpDown = UpDown(p, 330, top - 1, 0, kMaxTicks);
  Text(p, "个价位发出委托。", 350, top + 2);
  timeOutBox = Check(p, "如发出委托", 8, top + 22, 90);
  timeOut = NumberEdit(p, 100, top + 21);
  // The stepper starts at 1 because a stored time-out of 0 means that the time-out is off.
  timeOutUpDown = UpDown(p, 140, top + 21, 1, kMaxTicks);
  Text(p, "秒后仍未全部成交，则撤单", 160, top + 24);
  reInput = Check(p, "并重新发出委托。", 330, top + 22, 150);
  onLimit = Check(p, "如遇涨停（买入时）或跌停（卖出时），以涨停价或跌停价下单（不保证成交，时限内未成交不自动撤单）。", 8,
                  top + 44, 490);
}

// The sound button's caption: a black triangle pointing right.
void DrawPlaySign(plat::HDC dc) {
  // The single pixels are the upper and lower tips. Between them the lines start at x 6 and run to
  // 9, 11, 13 and 15 on y 7 to 10, to 16 on y 11, and back through 15, 13, 11 and 9 on y 12 to 15.
  plat::SetPixel(dc, 6, 6, 0);
  plat::SetPixel(dc, 6, 16, 0);
  const plat::HPEN pen = plat::CreatePen(plat::PS_SOLID, 1, 0);
  const plat::HPEN old = plat::SelectObject(dc, pen);
  for (int i = 0; i < 4; ++i) {
    plat::MoveToEx(dc, 6, 7 + i, nullptr);
    plat::LineTo(dc, 9 + 2 * i, 7 + i);
    plat::MoveToEx(dc, 6, 12 + i, nullptr);
    plat::LineTo(dc, 15 - 2 * i, 12 + i);
  }
  plat::MoveToEx(dc, 6, 11, nullptr);
  plat::LineTo(dc, 16, 11);
  // The old pen goes back first, since GDI objects must not be deleted while they are selected
  // into a device context.
  plat::SelectObject(dc, old);
  plat::DeleteObject(pen);
}

// A link label: a click runs the handler.
class LinkLabel : public QLabel {
 public:
  LinkLabel(const char* text, QWidget* parent, std::function<void()> click) : QLabel(QString::fromUtf8(text), parent), click_(std::move(click)) {
    setStyleSheet("color: blue; text-decoration: underline");
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    // Acts when the left button is released. The test of click_ matters because calling an empty
    // std::function throws.
    if (e->button() == Qt::LeftButton && click_) click_();
  }

 private:
  std::function<void()> click_;
};

// The field may use all 8 bytes with no terminating zero, so the length search stops at 8 instead
// of running on into the next field.
std::string Code(const char (&field)[8]) { return std::string(field, strnlen(field, 8)); }

// Changes ASCII letters only. The bytes of multi-byte UTF-8 characters are all above 127, so
// Chinese text passes through unchanged.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

// The contract's quote instrument code, the key of DefVol, AutoBuyStop and AutoSellStop.
std::string InstrumentKey(const CContractInfo& c) { return Code(c.ContractCode); }

}  // namespace

// The order is a contract with SaveTradeScriptSettings, which pairs these names with its values by
// index. A new key needs its value at the same position there.
const std::vector<const char*>& TradeScriptKeys() {
  static const std::vector<const char*> keys = {
      "FloatUI",          "FloatUIAutoHide", "QuickDeal",          "Alpha",              "SimpleUI",
      "KeyboardOp",       "DirectCancelOrder", "ClickOrderToClose", "FastClosePosition", "ResetUI",
      "ResetToNow",       "ResetToOpen",     "StopLossPrice",      "StopProfitPrice",    "ReInputOrder",
      "ReInputOrderS",    "ActionOnLimit",   "ActionOnLimitS",     "StopExpiredDefault", "StopTriggerMethodL",
      "StopTriggerMethodP", "SyncContract",  "PlayDealSound",      "DealSound",          "Autopending1",
      "Autopending3",     "ManualOffset",    "PriceOffset",        "PriceOffsetS",       "TimeOut",
      "TimeOutS",         "StopTrigger",     "StopTriggerP"};
  return keys;
}

// Writes the whole session set under "Script". Returns false when there is no account file, or
// when saving fails.
bool SaveTradeScriptSettings(const std::string& accountIni, const TradeSessionSettings& s) {
  if (accountIni.empty()) return false;
  const int values[] = {s.FloatUI,           s.FloatUIAutoHide,    s.QuickDeal,         s.Alpha,
                        s.SimpleUI,          s.KeyboardOp,         s.DirectCancelOrder, s.ClickOrderToClose,
                        s.FastClosePosition, s.ResetUI,            s.ResetToNow,        s.ResetToOpen,
                        s.StopLossPrice,     s.StopProfitPrice,    s.ReInputOrder,      s.ReInputOrderS,
                        s.ActionOnLimit,     s.ActionOnLimitS,     s.StopExpiredDefault, s.StopTriggerMethodL,
                        s.StopTriggerMethodP, s.SyncContract,      s.PlayDealSound,     0 /* DealSound */,
                        s.Autopending1,      s.Autopending3,       s.ManualOffset,      s.PriceOffset,
                        s.PriceOffsetS,      s.TimeOut,            s.TimeOutS,          s.StopTrigger,
                        s.StopTriggerP};
  // Guards the length of the values array, not its order: two swapped entries would still compile
  // and be stored under each other's names. The number must grow with the key list.
  static_assert(sizeof values / sizeof values[0] == 33);
  plat::IniFile file(accountIni);
  const auto& keys = TradeScriptKeys();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // DealSound is the one text setting. Its 0 in the values array is not written; it keeps the
    // later entries, from Autopending1 on, at the index of their keys.
    if (std::strcmp(keys[i], "DealSound") == 0) file.SetString("Script", keys[i], s.DealSound);
    else file.SetInt("Script", keys[i], values[i]);
  }
  return file.Save();
}

// The build order matters: LoadControls touches controls of pages 0 and 1, so the pages must exist
// first, and SelectTab then shows the first page. The controls are children of the dialog, so the
// handlers that capture this do not outlive it.
TOptionDlg::TOptionDlg(QWidget* owner, TradeSessionSettings& settings, const TradeOptionEnv& env)
    : QDialog(owner), settings_(settings), env_(env) {
  setObjectName("OptionDlg");
  setWindowTitle(QStringLiteral("交易参数设置"));
  setFixedSize(520, 440);
  XPTabControl1 = new TXPTabControl(this);
  XPTabControl1->SetBounds(8, 8, 504, 24);
  XPTabControl1->SetTabs({"交易界面", "快捷操作、止损止盈", "默认手数", "快捷键", "自动止损止盈"});
  XPTabControl1->OnChange = [this](TObject*) { TabChanged(); };
  // Four panels serve five tabs: Panel19 is shared by the default volumes and the short-cuts. They
  // overlap in one place and start hidden until TabChanged shows one.
  for (QWidget** page : {&Panel10, &Panel4, &Panel19, &Panel20}) {
    *page = new QWidget(this);
    (*page)->setGeometry(8, 34, 504, 360);
    (*page)->hide();
  }
  BuildPage0();
  BuildPage1();
  BuildPage2();
  BuildPage4();
  Text(this, "修改参数前，请先", 12, 410);
  Label55 = new LinkLabel("查看帮助", this, [this] { ShowHelp(); });
  Label55->move(112, 410);
  XPButton5 = Button(this, "全部复位", 260, 404);
  XPButton5->OnClick = [this](TObject*) { ResetAll(); };
  XPButton1 = Button(this, "确定", 350, 404);
  XPButton1->SetDefault(true);
  XPButton1->OnClick = [this](TObject*) { Accept(); };
  XPButton2 = Button(this, "取消", 434, 404);
  XPButton2->SetCancel(true);
  XPButton2->OnClick = [this](TObject*) { done(plat::mrCancel); };
  LoadControls();
  SelectTab(0);
}

TOptionDlg::~TOptionDlg() = default;

void TOptionDlg::BuildPage0() {
  QWidget* p = Panel10;
  auto* note = Text(p, "※ 本页设置只对下单界面有效，对快捷操作及止损止盈无效。", 8, 4);
  note->setStyleSheet("color: red");
  XPCheckBox15 = Check(p, "使用浮动的交易窗口。", 8, 24);
  XPCheckBox16 = Check(p, "交易窗口自动隐藏。", 28, 44);
  XPCheckBox17 = Check(p, "启用下单工具栏。", 28, 64);
  XPCheckBox14 = Check(p, "使用简洁的下单界面。", 8, 84);
  XPCheckBox9 = Check(p, "启用键盘下单。", 8, 104);
  XPCheckBox6 = Check(p, "同步切换行情窗口中的合约。", 8, 124);
  XPCheckBox3 = Check(p, "双击未完成的委托直接撤单，无需确认。", 8, 144);
  XPCheckBox11 = Check(p, "双击已完成的开仓委托时，进入平仓界面。", 8, 164);
  XPCheckBox2 = Check(p, "双击持仓合约时使用“快捷平仓”（易误操作，慎用）。", 8, 184);
  XPCheckBox7 = Check(p, "发出委托后，将价格切换回“当前价”。", 8, 204);
  XPCheckBox18 = Check(p, "发出委托后显示“当日委托”。", 8, 224);
  XPCheckBox13 = Check(p, "发出平仓、平今委托后，自动切换回“开仓”状态。", 8, 244);
  XPCheckBox10 = Check(p, "使用“当前价”下单时，调整", 8, 264, 190);
  XPEdit19 = NumberEdit(p, 200, 263);
  XPUpDown9 = UpDown(p, 240, 263, 0, kMaxTicks);
  Text(p, "价位发出委托。", 260, 266);
  XPCheckBox12 = Check(p, "成交后播放提示音:", 8, 288, 140);
  XPEdit1 = new TXPEdit(p);
  XPEdit1->SetBounds(150, 287, 220, 21);
  XPEdit1->SetMaxLength(259);
  XPButton3 = Button(p, "", 372, 286, 22);
  XPButton3->OnClick = [this](TObject*) { PlaySound(); };
  // The caption is empty, so the play sign is drawn by hand in its place.
  XPButton3->OnDrawCaption = [](TObject*, plat::HDC dc, plat::RECT&) { DrawPlaySign(dc); };
  XPButton4 = Button(p, "浏览...", 398, 286, 60);
  XPButton4->OnClick = [this](TObject*) { BrowseSound(); };
  LabelAutopending = Text(p, "非交易时段下单时", 8, 314);
  XPComboBoxAutopending = Combo(p, 120, 311, 160, {"提示是否转为预埋单", "自动转为预埋单", "不转为预埋单"});
  Text(p, "设置当日委托、成交、持仓列表可见列及宽度:", 8, 338);
  XPButtonSetcol = Button(p, "设置", 300, 334, 60);
  XPButtonSetcol->setObjectName("XPButtonSetcol");
  // With no column handler given, the button is greyed out instead of doing nothing when pressed.
  XPButtonSetcol->setEnabled(bool(env_.setColumns));
  XPButtonSetcol->OnClick = [this](TObject*) {
    if (env_.setColumns) env_.setColumns(this);
  };
  XPCheckBox15->OnClick = [this](TObject*) { FloatingSwitched(); };
  XPCheckBox10->OnClick = [this](TObject*) { PriceOffsetSwitched(XPCheckBox10); };
  // Notes the original height of each control from the "simple interface" row down, so this must
  // come after the page's last control. Direct children are enough, as inner editors move with
  // their parents. The gap to close is 84 - 44 = 40 pixels, the two rows that FloatingSwitched
  // hides.
  for (QWidget* w : p->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (w->y() >= XPCheckBox14->y()) belowFloatBoxes_.emplace_back(w, w->y());
  floatBoxesHeight_ = XPCheckBox14->y() - XPCheckBox16->y();
}

void TOptionDlg::BuildPage1() {
  QWidget* p = Panel4;
  Text(p, "※ 以下设置只对快捷平仓、快捷反手、快捷锁仓有效", 8, 4)->setStyleSheet("color: red");
  // This set is for the quick operations; the second call below fills the set for the stops, whose
  // settings end in S.
  OrderRows(p, 24, XPCheckBox1, XPEdit6, XPUpDown1, XPCheckBox4, XPEdit7, XPUpDown2, XPCheckBox20, XPCheckBox19);
  Text(p, "※ 以下设置只对止损止盈有效", 8, 96)->setStyleSheet("color: red");
  TriggerRow(p, 120, "达到或超过指定价位时，触发止损。");
  XPEdit12 = NumberEdit(p, 36, 117, 30);
  // The number of consecutive ticks is limited to 1 to 6; LoadControls clamps stored values to the
  // same range.
  XPUpDown4 = UpDown(p, 66, 117, 1, 6);
  XPComboBox2 = Combo(p, 100, 117, 70, {"最新价", "买卖价"});
  TriggerRow(p, 144, "达到或超过指定价位时，触发止盈。");
  XPEdit4 = NumberEdit(p, 36, 141, 30);
  XPUpDown6 = UpDown(p, 66, 141, 1, 6);
  XPComboBox3 = Combo(p, 100, 141, 70, {"最新价", "买卖价"});
  OrderRows(p, 168, XPCheckBox21, XPEdit2, XPUpDown3, XPCheckBox22, XPEdit3, XPUpDown5, XPCheckBox23, XPCheckBox24);
  XPCheckBox5 = Check(p, "止损时以止损价下单（不保证成交，时限内未成交不自动撤单）。", 8, 234, 490);
  XPCheckBox8 = Check(p, "止盈时以止盈价下单（不保证成交，时限内未成交不自动撤单）。", 8, 256, 490);
  XPCheckBoxAutopending3 = Check(p, "非交易时段下单时自动转为预埋单。", 8, 278);
  Text(p, "止损止盈单默认有效期:", 8, 304);
  XPComboBox1 = Combo(p, 150, 301, 130, {"触发前永久有效", "当日有效"});
  // PriceOffsetSwitched and TimeOutSwitched get the box that was clicked, because each serves
  // several sets and finds the fields from it.
  XPCheckBox1->OnClick = [this](TObject*) { PriceOffsetSwitched(XPCheckBox1); };
  XPCheckBox21->OnClick = [this](TObject*) { PriceOffsetSwitched(XPCheckBox21); };
  XPCheckBox4->OnClick = [this](TObject*) { TimeOutSwitched(XPCheckBox4); };
  XPCheckBox22->OnClick = [this](TObject*) { TimeOutSwitched(XPCheckBox22); };
}

void TOptionDlg::BuildPage2() {
  QWidget* p = Panel19;
  XPListBox1 = new TXPListBox(p);
  XPListBox1->SetBounds(8, 8, 488, 300);
  XPListBox1->SetStyle(lbOwnerDrawFixed);
  XPListBox1->SetColumns(4);
  XPListBox1->OnClick = [this](TObject*) { RowChosen(); };
  // Short-cut rows are never marked.
  XPListBox1->OnDrawItem2 = [this](TObject*, plat::HDC dc, int index, const plat::RECT& rect, TOwnerDrawState state) {
    // The tab is tested first because on tab 3 the same index counts short-cuts and says nothing
    // about a contract. A volume of 1 is the default, so 2 and up are marked.
    const bool marked = XPTabControl1->TabIndex() == 2 && index < env_.contractCount && env_.contracts[index].DefaultVolume > 1;
    DrawXPListRow(*XPListBox1, dc, index, rect, state, marked ? kMarkedRow : plat::RGB(255, 255, 255));
  };
  Text(p, "默认手数:", 8, 320);
  XPEdit16 = NumberEdit(p, 70, 317, 60);
  XPUpDown8 = UpDown(p, 130, 317, 1, kMaxTicks);
  // Shares its place with the default volume label above. TabChanged shows one or the other,
  // depending on the tab.
  Text(p, "快捷健:", 8, 320);
  XPEdit17 = new TXPEdit(p);
  XPEdit17->SetBounds(60, 317, 70, 21);
  XPEdit17->SetMaxLength(6);
  XPEdit17->OnChange = [this](TObject*) { ShortcutTyped(); };
  Text(p, "代表:", 140, 320);
  XPEdit18 = new TXPEdit(p);
  XPEdit18->SetBounds(180, 317, 70, 21);
  XPEdit18->SetMaxLength(6);
  XPButton34 = Button(p, "修改", 192, 314);
  XPButton34->OnClick = [this](TObject*) { StoreEntry(); };
  XPButton35 = Button(p, "删除", 346, 314);
  XPButton35->OnClick = [this](TObject*) { DeleteShortcut(); };
}

void TOptionDlg::BuildPage4() {
  QWidget* p = Panel20;
  XPEdit20 = NumberEdit(p, 0, 5);
  XPUpDown10 = UpDown(p, 0, 5, 0, kMaxTicks);
  XPEdit22 = NumberEdit(p, 0, 5);
  XPUpDown11 = UpDown(p, 0, 5, 0, kMaxTicks);
  // FlowRow replaces the x positions of 0 given above and sets the y positions too. The list order
  // is the order on the screen.
  FlowRow(8, 8, {Text(p, "开仓后，以成交价调整", 0, 0), XPEdit20, XPUpDown10, Text(p, "价位止损，调整", 0, 0), XPEdit22,
                 XPUpDown11, Text(p, "价位止盈。", 0, 0)});
  XPEdit23 = NumberEdit(p, 0, 31);
  XPUpDown12 = UpDown(p, 0, 31, 0, kMaxTicks);
  FlowRow(8, 34, {Text(p, "浮动止损为", 0, 0), XPEdit23, XPUpDown12, Text(p, "价位。", 0, 0)});
  Label52 = Text(p, "------", 8, 60);
  Label53 = Text(p, "--", 80, 60);
  XPButton37 = Button(p, "修改", 420, 56);
  XPButton37->OnClick = [this](TObject*) { StoreAutoStop(true); };
  Text(p, "请先选择合约。数值填写完毕请按“修改”按钮。填 0 表示不使用此功能。", 8, 86);
  XPListBox2 = new TXPListBox(p);
  XPListBox2->SetBounds(8, 110, 488, 240);
  XPListBox2->SetStyle(lbOwnerDrawFixed);
  XPListBox2->SetColumns(2);
  XPListBox2->OnClick = [this](TObject*) { AutoStopRowChosen(); };
  XPListBox2->OnDrawItem2 = [this](TObject*, plat::HDC dc, int index, const plat::RECT& rect, TOwnerDrawState state) {
    DrawXPListRow(*XPListBox2, dc, index, rect, state, AutoStopSet(index) ? kMarkedRow : plat::RGB(255, 255, 255));
  };
}

// Only ticks or clears the box when the value is 0 or less. The caller must follow with
// PriceOffsetSwitched, which then puts 0 into the fields and disables them.
void TOptionDlg::SetOffsetControls(TXPCheckBox* box, TXPEdit* edit, TXPUpDown* upDown, int value) {
  box->SetChecked(value > 0);
  if (value > 0) {
    edit->SetText(std::to_string(value));
    upDown->SetPosition(value);
  }
}

void TOptionDlg::SetTimeOutControls(TXPCheckBox* box, TXPUpDown* upDown, int value) {
  // The stepper must be set before TimeOutSwitched runs, since that copies the stepper's position
  // into the edit. A stored 8 gives a ticked box and "8"; a stored 0 gives a cleared box and a
  // greyed 5.
  if (value > 0) upDown->SetPosition(std::min(value, kMaxTicks));
  box->SetChecked(value > 0);
  TimeOutSwitched(box);
}

// The reverse of Accept: a setting added to one needs its line in the other. The dependent states
// are brought up to date by calling the switch handlers directly, so loading does not rely on
// SetChecked raising a click.
void TOptionDlg::LoadControls() {
  const TradeSessionSettings& s = settings_;
  loading_ = true;
  const struct {
    TXPCheckBox* box;
    int value;
  } checks[] = {{XPCheckBox16, s.FloatUIAutoHide}, {XPCheckBox17, s.QuickDeal},        {XPCheckBox14, s.SimpleUI},
                {XPCheckBox9, s.KeyboardOp},       {XPCheckBox6, s.SyncContract},      {XPCheckBox3, s.DirectCancelOrder},
                {XPCheckBox11, s.ClickOrderToClose}, {XPCheckBox2, s.FastClosePosition}, {XPCheckBox7, s.ResetToNow},
                {XPCheckBox18, s.ResetUI},         {XPCheckBox13, s.ResetToOpen},      {XPCheckBox12, s.PlayDealSound},
                {XPCheckBox20, s.ReInputOrder},    {XPCheckBox19, s.ActionOnLimit},    {XPCheckBox23, s.ReInputOrderS},
                {XPCheckBox24, s.ActionOnLimitS},  {XPCheckBox5, s.StopLossPrice},     {XPCheckBox8, s.StopProfitPrice},
                {XPCheckBoxAutopending3, s.Autopending3}};
  for (const auto& c : checks) c.box->SetChecked(c.value != 0);
  XPCheckBox15->SetChecked(s.FloatUI != 0);
  FloatingSwitched();
  trackBarPosition = s.Alpha;
  // Each set goes through the same steps: a stored 3 ticks the box, shows 3 and enables the
  // fields, while 0 leaves the box clear with the fields at 0 and disabled.
  for (auto [box, edit, upDown, value] : {std::tuple{XPCheckBox10, XPEdit19, XPUpDown9, s.ManualOffset},
                                          std::tuple{XPCheckBox1, XPEdit6, XPUpDown1, s.PriceOffset},
                                          std::tuple{XPCheckBox21, XPEdit2, XPUpDown3, s.PriceOffsetS}}) {
    SetOffsetControls(box, edit, upDown, value);
    PriceOffsetSwitched(box);
    if (value > 0) edit->SetText(std::to_string(value));
  }
  SetTimeOutControls(XPCheckBox4, XPUpDown2, s.TimeOut);
  SetTimeOutControls(XPCheckBox22, XPUpDown5, s.TimeOutS);
  XPEdit1->SetText(s.DealSound);
  // The clamp keeps the index inside the list, here three entries, when the stored number is out
  // of range. The two-entry lists below are limited to 0 and 1 in the same way.
  XPComboBoxAutopending->SetItemIndex(std::clamp(s.Autopending1, 0, 2));
  XPEdit12->SetText(std::to_string(s.StopTrigger));
  XPUpDown4->SetPosition(std::clamp(s.StopTrigger, 1, 6));
  XPEdit4->SetText(std::to_string(s.StopTriggerP));
  XPUpDown6->SetPosition(std::clamp(s.StopTriggerP, 1, 6));
  XPComboBox2->SetItemIndex(std::clamp(s.StopTriggerMethodL, 0, 1));
  XPComboBox3->SetItemIndex(std::clamp(s.StopTriggerMethodP, 0, 1));
  XPComboBox1->SetItemIndex(std::clamp(s.StopExpiredDefault, 0, 1));
  // Automatic pending orders only with a library of the first kind.
  const bool pending = env_.tradeSystem == 1;
  // Hidden controls still carry the loaded values, and Accept reads them back, so these settings
  // survive an OK when the rows are not shown.
  LabelAutopending->setVisible(pending);
  XPComboBoxAutopending->setVisible(pending);
  XPCheckBoxAutopending3->setVisible(pending);
  loading_ = false;
}

void TOptionDlg::FloatingSwitched() {
  const bool floating = XPCheckBox15->Checked();
  XPCheckBox16->setVisible(floating);
  XPCheckBox17->setVisible(floating);
  // The rows below close up over the two boxes while they are hidden.
  const int gap = floating ? 0 : floatBoxesHeight_;
  // Positions are worked out from the noted originals, not from the current ones, so repeated
  // calls do not add up. With the gap of 40, the row at 84 goes to 44 and comes back to 84.
  for (auto& [w, top] : belowFloatBoxes_) w->move(w->x(), top - gap);
}

// Finds the edit and stepper that belong to the box. Any box other than XPCheckBox10 and
// XPCheckBox1 is taken as the one for the stops.
void TOptionDlg::PriceOffsetSwitched(TXPCheckBox* box) {
  TXPEdit* edit = box == XPCheckBox10 ? XPEdit19 : box == XPCheckBox1 ? XPEdit6 : XPEdit2;
  TXPUpDown* upDown = box == XPCheckBox10 ? XPUpDown9 : box == XPCheckBox1 ? XPUpDown1 : XPUpDown3;
  const bool on = box->Checked();
  edit->SetEnabled(on);
  upDown->SetEnabled(on);
  // Switching off wipes the number, so ticking the box again starts from 0. A 0 is stored the same
  // way as a cleared box.
  if (!on) {
    edit->SetText("0");
    upDown->SetPosition(0);
  }
}

// Box 4 belongs to the quick operations; any other box is taken as the one for the stops.
void TOptionDlg::TimeOutSwitched(TXPCheckBox* box) {
  TXPEdit* edit = box == XPCheckBox4 ? XPEdit7 : XPEdit3;
  TXPUpDown* upDown = box == XPCheckBox4 ? XPUpDown2 : XPUpDown5;
  const bool on = box->Checked();
  edit->SetEnabled(on);
  upDown->SetEnabled(on);
  // Off shows 5 in the disabled fields. This is also what the user starts with on ticking the box,
  // because the other branch takes the text from the stepper.
  if (!on) {
    edit->SetText("5");
    upDown->SetPosition(5);
  } else {
    edit->SetText(std::to_string(upDown->Position()));
  }
}

// Calls TabChanged itself, so the page follows the tab without relying on SetTabIndex to raise
// OnChange.
void TOptionDlg::SelectTab(int tab) {
  XPTabControl1->SetTabIndex(tab);
  TabChanged();
}

// Hides all pages and shows the one for the current tab; an index other than 1 to 4 falls through
// to the first page. Lists are rebuilt on each visit, so they show the tables as they are now.
void TOptionDlg::TabChanged() {
  const int tab = XPTabControl1->TabIndex();
  for (QWidget* page : {Panel10, Panel4, Panel19, Panel20}) page->hide();
  // "Reset all" works on the default volumes and the automatic stops, the two tabs that ResetAll
  // handles.
  XPButton5->setVisible(tab == 2 || tab == 4);
  const bool volumes = tab == 2;
  if (tab == 1) {
    Panel4->show();
    Panel4->setFocus();
  } else if (tab == 2 || tab == 3) {
    Panel19->show();
    for (QWidget* w : {static_cast<QWidget*>(XPEdit16), static_cast<QWidget*>(XPUpDown8)}) w->setVisible(volumes);
    for (QWidget* w : {static_cast<QWidget*>(XPEdit17), static_cast<QWidget*>(XPEdit18)}) w->setVisible(!volumes);
    for (QObject* child : Panel19->children())
      if (auto* label = qobject_cast<QLabel*>(child)) {
        const QString t = label->text();
        // The labels were not kept as members, so they are told apart by their text. A change to
        // this caption in BuildPage2 must be made in both comparisons here.
        label->setVisible(volumes ? t == QStringLiteral("默认手数:") : t != QStringLiteral("默认手数:"));
      }
    XPButton35->setVisible(!volumes);
    if (volumes) {
      XPButton34->move(192, XPButton34->y());
      XPButton34->SetCaption("修改");
      FillVolumes();
    } else {
      // Makes room for the second short-cut field, which ends at 250; at 75 wide the button ends
      // at 337, just before the delete button at 346.
      XPButton34->move(262, XPButton34->y());
      FillShortCuts();
      // Sets the button's caption to "change" or "add", depending on the short-cut already in the
      // field.
      ShortcutTyped();
    }
  } else if (tab == 4) {
    Panel20->show();
    FillAutoStops();
  } else {
    Panel10->show();
    Panel10->setFocus();
  }
}

int TOptionDlg::Box(const char* text, const char* caption, unsigned flags) {
  return plat::MessageBox(plat::HandleOf(this), text, caption, flags | plat::MB_TOPMOST);
}

// Empty text reads as 0 and is then lifted to the stepper's minimum, so an empty volume becomes 1
// and an empty offset stays 0. "99999" becomes 32767. The stepper takes the result, but the edit's
// text is left to the caller.
int TOptionDlg::ReadLimited(TXPEdit* edit, TXPUpDown* upDown) {
  const long value = std::strtol(edit->Text().c_str(), nullptr, 10);
  const int limited = int(std::clamp<long>(value, upDown->Min(), upDown->Max()));
  upDown->SetPosition(limited);
  return limited;
}

// Sends the new transparency to the frame at once, so it can be seen while the dialog is open. The
// setting itself changes in Accept.
void TOptionDlg::TrackBar1Change(int position) {
  trackBarPosition = std::clamp(position, 0, 90);
  if (env_.frame) plat::PostMessage(env_.frame, WM_TRADE_PANEL_ALPHA, 1, plat::LPARAM(trackBarPosition));
}

void TOptionDlg::Accept() {
  // Numbers typed on the automatic stop tab count even if "change" was not pressed, as long as
  // that tab is showing. Passing false keeps it silent when no row is chosen or the numbers are
  // refused, and OK goes ahead.
  if (XPTabControl1->TabIndex() == 4) StoreAutoStop(false);
  TradeSessionSettings& s = settings_;
  s.FloatUI = XPCheckBox15->Checked();
  s.FloatUIAutoHide = XPCheckBox16->Checked();
  s.QuickDeal = XPCheckBox17->Checked();
  // Integer division rounds down to a step of 5: 87 is stored as 85.
  s.Alpha = std::clamp(trackBarPosition, 0, 90) / 5 * 5;
  s.SimpleUI = XPCheckBox14->Checked();
  s.KeyboardOp = XPCheckBox9->Checked();
  s.SyncContract = XPCheckBox6->Checked();
  s.DirectCancelOrder = XPCheckBox3->Checked();
  s.ClickOrderToClose = XPCheckBox11->Checked();
  s.FastClosePosition = XPCheckBox2->Checked();
  s.ResetToNow = XPCheckBox7->Checked();
  s.ResetUI = XPCheckBox18->Checked();
  s.ResetToOpen = XPCheckBox13->Checked();
  // A cleared box is stored as 0, which is how "off" is kept for the offsets and time-outs; there
  // is no separate flag.
  s.ManualOffset = XPCheckBox10->Checked() ? ReadLimited(XPEdit19, XPUpDown9) : 0;
  s.PlayDealSound = XPCheckBox12->Checked();
  // The limit of 259 is applied to the GBK form of the path, and the result is turned back into
  // UTF-8.
  s.DealSound = plat::GbkToUtf8(plat::GbkTruncate(plat::Utf8ToGbk(XPEdit1->Text()), 259));
  // A list with nothing chosen may report a negative index; it is stored as the first entry.
  s.Autopending1 = std::max(0, XPComboBoxAutopending->ItemIndex());
  s.PriceOffset = XPCheckBox1->Checked() ? ReadLimited(XPEdit6, XPUpDown1) : 0;
  s.TimeOut = XPCheckBox4->Checked() ? ReadLimited(XPEdit7, XPUpDown2) : 0;
  s.ReInputOrder = XPCheckBox20->Checked();
  s.ActionOnLimit = XPCheckBox19->Checked();
  s.StopTrigger = ReadLimited(XPEdit12, XPUpDown4);
  s.StopTriggerP = ReadLimited(XPEdit4, XPUpDown6);
  s.StopTriggerMethodL = std::max(0, XPComboBox2->ItemIndex());
  s.StopTriggerMethodP = std::max(0, XPComboBox3->ItemIndex());
  s.PriceOffsetS = XPCheckBox21->Checked() ? ReadLimited(XPEdit2, XPUpDown3) : 0;
  s.TimeOutS = XPCheckBox22->Checked() ? ReadLimited(XPEdit3, XPUpDown5) : 0;
  s.ReInputOrderS = XPCheckBox23->Checked();
  s.ActionOnLimitS = XPCheckBox24->Checked();
  s.StopLossPrice = XPCheckBox5->Checked();
  s.StopProfitPrice = XPCheckBox8->Checked();
  s.Autopending3 = XPCheckBoxAutopending3->Checked();
  s.StopExpiredDefault = std::max(0, XPComboBox1->ItemIndex());
  SaveTradeScriptSettings(env_.accountIni, s);   // a failed write keeps what the panel uses now
  done(plat::mrOk);
}

// ---- Default volumes (tab 2)

std::string TOptionDlg::VolumeRow(int i) const {
  char row[64];
  // The code is padded to 8 places so that the colons line up: "cu2405" with a volume of 3 gives "
  // cu2405 : 3".
  std::snprintf(row, sizeof row, "%8s : %i", Code(env_.contracts[i].ContractCode).c_str(), env_.contracts[i].DefaultVolume);
  return row;
}

void TOptionDlg::FillVolumes() {
  XPListBox1->Clear();
  // One row per contract in table order, which is what lets RowChosen, StoreEntry and the drawing
  // use the row as an index.
  for (int i = 0; i < env_.contractCount; ++i) XPListBox1->AddItem(VolumeRow(i));
}

// Copies the chosen row into the fields below the list. Both tabs share the list, so the tab
// decides which table the row refers to.
void TOptionDlg::RowChosen() {
  const int row = XPListBox1->ItemIndex();
  if (XPTabControl1->TabIndex() == 2) {
    if (row < 0 || row >= env_.contractCount) return;
    // A volume below 1 is shown as 1, the stepper's minimum; the table itself is not changed here.
    const int volume = std::clamp(env_.contracts[row].DefaultVolume, 1, kMaxTicks);
    XPEdit16->SetText(std::to_string(volume));
    XPUpDown8->SetPosition(volume);
    return;
  }
  if (!env_.shortNames || row < 0 || row >= env_.shortNames->GetCount()) return;
  const ShortContractName entry = env_.shortNames->GetAt(row);
  XPEdit17->SetText(Code(entry.ShortCode));
  XPEdit18->SetText(Code(entry.ContractCode));
}

// The shared "change" button: stores a default volume on tab 2, and adds or changes a short-cut on
// tab 3.
void TOptionDlg::StoreEntry() {
  if (XPTabControl1->TabIndex() == 2) {
    const int volume = ReadLimited(XPEdit16, XPUpDown8);
    XPEdit16->SetText(std::to_string(volume));
    const int row = XPListBox1->ItemIndex();
    // With no row chosen, or with the same number as before, nothing is written.
    if (row < 0 || row >= env_.contractCount || env_.contracts[row].DefaultVolume == volume) return;
    env_.contracts[row].DefaultVolume = volume;
    plat::IniWriteInt(env_.accountIni, "DefVol", InstrumentKey(env_.contracts[row]), volume);
    FillVolumes();
    // Refilling empties the list, so the row is chosen again and the user can go on with the same
    // contract.
    XPListBox1->SetItemIndex(row);
    return;
  }
  // Short-cuts (tab 3).
  if (!env_.shortNames) return;
  const std::string shortCut = XPEdit17->Text(), replacement = XPEdit18->Text();
  // The cast to void lets the message and the return stand in one statement; the box's result is
  // not needed.
  if (shortCut.empty()) return void(Box("请输入快捷键。  ", "确认", plat::MB_ICONINFORMATION));
  if (replacement.empty()) return void(Box("请输入被代表的字符串。  ", "确认", plat::MB_ICONINFORMATION));
  EArray<ShortContractName>& list = *env_.shortNames;
  for (int i = 0; i < list.GetCount(); ++i) {
    ShortContractName& entry = list.GetData()[i];
    // Case is ignored, so typing "a" changes an existing "A" instead of adding a second entry. The
    // stored spelling of the short-cut stays as it was.
    if (Upper(Code(entry.ShortCode)) != Upper(shortCut)) continue;
    // Cleared first so that a shorter text leaves no old tail: "XY" over "ABCDEF" would otherwise
    // read "XYCDEF". Copying at most 7 of the 8 bytes keeps a terminating zero.
    std::memset(entry.ContractCode, 0, sizeof entry.ContractCode);
    std::memcpy(entry.ContractCode, replacement.data(), std::min<std::size_t>(replacement.size(), 7));
    FillShortCuts();
    SaveShortCuts();
    return;
  }
  ShortContractName entry{};
  std::memcpy(entry.ShortCode, shortCut.data(), std::min<std::size_t>(shortCut.size(), 7));
  std::memcpy(entry.ContractCode, replacement.data(), std::min<std::size_t>(replacement.size(), 7));
  // On failure the fields keep their text, as they are cleared only after the entry has been added
  // and saved.
  if (list.Add(entry) < 0) return void(Box("内存不足，无法添加快捷键。  ", "错误", plat::MB_ICONWARNING));
  SaveShortCuts();
  XPEdit17->SetText("");
  XPEdit18->SetText("");
  FillShortCuts();
}

// ---- Short-cuts (tab 3)

void TOptionDlg::FillShortCuts() {
  // The list is emptied even when there is no short-cut table, so default volumes from tab 2 do
  // not stay on show under tab 3.
  XPListBox1->Clear();
  if (!env_.shortNames) return;
  for (int i = 0; i < env_.shortNames->GetCount(); ++i) {
    const ShortContractName e = env_.shortNames->GetAt(i);
    XPListBox1->AddItem(Code(e.ShortCode) + " = " + Code(e.ContractCode));
  }
}

void TOptionDlg::SaveShortCuts() {
  // Without an account file the short-cuts still change in memory but are not stored.
  if (env_.shortNames && !env_.accountIni.empty()) SaveShortContractNames(*env_.shortNames, env_.accountIni);
}

void TOptionDlg::ShortcutTyped() {
  // The button is shared with the default volumes, where its caption must stay "change", so typing
  // has an effect on tab 3 only.
  if (XPTabControl1->TabIndex() != 3 || !env_.shortNames) return;
  const std::string typed = Upper(XPEdit17->Text());
  bool exists = false;
  for (int i = 0; i < env_.shortNames->GetCount() && !exists; ++i)
    exists = Upper(Code(env_.shortNames->GetAt(i).ShortCode)) == typed;
  XPButton34->SetCaption(exists ? "修改" : "添加");
}

void TOptionDlg::DeleteShortcut() {
  const int row = XPListBox1->ItemIndex();
  if (XPTabControl1->TabIndex() != 3 || !env_.shortNames || row < 0 || row >= env_.shortNames->GetCount()) return;
  if (Box("删除选中的快捷键?  ", "确认", plat::MB_ICONQUESTION | plat::MB_YESNO) != plat::IDYES) return;
  // Clears the fields if they show the entry being deleted. This must come before RemoveAt, after
  // which the same row number means the next entry.
  if (Upper(XPEdit17->Text()) == Upper(Code(env_.shortNames->GetAt(row).ShortCode))) {
    XPEdit17->SetText("");
    XPEdit18->SetText("");
  }
  env_.shortNames->RemoveAt(row, 1);
  SaveShortCuts();
  FillShortCuts();
}

// ---- Automatic stops (tab 4)

std::string TOptionDlg::AutoStopRow(int row) const {
  // Each contract has two rows, buy on the even one and sell on the odd one: row 5 is the sell
  // side of contract 2. The other automatic stop methods use the same rule.
  const CContractInfo& c = env_.contracts[row / 2];
  const bool buy = row % 2 == 0;
  char text[96];
  std::snprintf(text, sizeof text, "%8s %s: 损%4u | 盈%4u | 浮%4u", Code(c.ContractCode).c_str(), buy ? "买" : "卖",
                buy ? c.AutoBuyStop1 : c.AutoSellStop1, buy ? c.AutoBuyStop2 : c.AutoSellStop2,
                buy ? c.AutoBuyStop3 : c.AutoSellStop3);
  return text;
}

bool TOptionDlg::AutoStopSet(int row) const {
  if (row < 0 || row >= env_.contractCount * 2) return false;
  const CContractInfo& c = env_.contracts[row / 2];
  // The third value, the trailing stop, needs no test of its own: StoreAutoStop refuses it without
  // a stop loss, so the first value is then set as well.
  return row % 2 == 0 ? (c.AutoBuyStop1 || c.AutoBuyStop2) : (c.AutoSellStop1 || c.AutoSellStop2);
}

void TOptionDlg::FillAutoStops() {
  // The selection is read before Clear loses it. It is put back only if the row still exists.
  const int selected = XPListBox2->ItemIndex();
  XPListBox2->Clear();
  for (int row = 0; row < env_.contractCount * 2; ++row) XPListBox2->AddItem(AutoStopRow(row));
  if (selected >= 0 && selected < XPListBox2->Count()) XPListBox2->SetItemIndex(selected);
}

void TOptionDlg::AutoStopRowChosen() {
  const int row = XPListBox2->ItemIndex();
  if (row < 0 || row >= env_.contractCount * 2) return;
  const CContractInfo& c = env_.contracts[row / 2];
  const bool buy = row % 2 == 0;
  Label52->setText(QString::fromStdString(Code(c.ContractCode)));
  Label53->setText(QString::fromUtf8(buy ? "买" : "卖"));
  Label53->setStyleSheet(buy ? "color: rgb(255,0,0)" : "color: rgb(0,128,0)");
  const std::uint32_t values[3] = {buy ? c.AutoBuyStop1 : c.AutoSellStop1, buy ? c.AutoBuyStop2 : c.AutoSellStop2,
                                   buy ? c.AutoBuyStop3 : c.AutoSellStop3};
  TXPEdit* edits[3] = {XPEdit20, XPEdit22, XPEdit23};
  TXPUpDown* upDowns[3] = {XPUpDown10, XPUpDown11, XPUpDown12};
  for (int i = 0; i < 3; ++i) {
    edits[i]->SetText(std::to_string(values[i]));
    // Limited while still unsigned; a value such as 4000000000 turned into int first would come
    // out negative.
    upDowns[i]->SetPosition(int(std::min<std::uint32_t>(values[i], kMaxTicks)));
  }
}

// Stores the three fields for the chosen row. byUser tells the "change" button, which explains a
// refusal in a message, from Accept, which passes over it silently.
void TOptionDlg::StoreAutoStop(bool byUser) {
  const int row = XPListBox2->ItemIndex();
  if (row < 0 || row >= env_.contractCount * 2) {
    if (byUser) Box("请先选择合约。  ", "提示", plat::MB_ICONINFORMATION);
    return;
  }
  const std::uint32_t loss = std::uint32_t(ReadLimited(XPEdit20, XPUpDown10));
  const std::uint32_t profit = std::uint32_t(ReadLimited(XPEdit22, XPUpDown11));
  const std::uint32_t trailing = std::uint32_t(ReadLimited(XPEdit23, XPUpDown12));
  // Checked before anything is written, so a refused entry leaves the contract's three old values
  // as they were.
  if (loss == 0 && trailing != 0) {
    if (byUser) Box("浮动止损必须与止损配合使用，请填写止损数值。  ", "错误", plat::MB_ICONERROR);
    return;
  }
  CContractInfo& c = env_.contracts[row / 2];
  const bool buy = row % 2 == 0;
  // Pointers to the buy or sell side, so that the comparison and the assignments below are written
  // once for both.
  std::uint32_t* fields[3] = {buy ? &c.AutoBuyStop1 : &c.AutoSellStop1, buy ? &c.AutoBuyStop2 : &c.AutoSellStop2,
                              buy ? &c.AutoBuyStop3 : &c.AutoSellStop3};
  // Unchanged values cause no write and no refill, which is the usual case when Accept calls this.
  if (*fields[0] == loss && *fields[1] == profit && *fields[2] == trailing) return;
  *fields[0] = loss;
  *fields[1] = profit;
  *fields[2] = trailing;
  char value[48];
  // The side is the ini section, the contract the key, and the value is loss, profit, trailing, as
  // in "10,20,5". Each number has at most 5 digits, so 17 characters is the longest text.
  std::snprintf(value, sizeof value, "%u,%u,%u", loss, profit, trailing);
  plat::IniWriteString(env_.accountIni, buy ? "AutoBuyStop" : "AutoSellStop", InstrumentKey(c), value);
  FillAutoStops();
}

// Works on the tab that is showing, and only after a Yes. The tables and the ini file change right
// away, without waiting for OK.
void TOptionDlg::ResetAll() {
  const int tab = XPTabControl1->TabIndex();
  if (tab == 2) {
    if (Box("将所有品种的默认手数恢复为 1，是否确认？  ", "确认", plat::MB_ICONWARNING | plat::MB_YESNO) != plat::IDYES)
      return;
    // One file object collects the changes for all contracts and is saved once after the loop,
    // instead of a write for each contract.
    plat::IniFile file(env_.accountIni);
    for (int i = 0; i < env_.contractCount; ++i) {
      env_.contracts[i].DefaultVolume = 1;
      file.SetInt("DefVol", InstrumentKey(env_.contracts[i]), 1);
    }
    file.Save();
    FillVolumes();
  } else if (tab == 4) {
    if (Box("删除所有品种的自动止损止盈设置，是否确认？  ", "确认", plat::MB_ICONWARNING | plat::MB_YESNO) != plat::IDYES)
      return;
    plat::IniFile file(env_.accountIni);
    for (int i = 0; i < env_.contractCount; ++i) {
      CContractInfo& c = env_.contracts[i];
      c.AutoBuyStop1 = c.AutoBuyStop2 = c.AutoBuyStop3 = c.AutoSellStop1 = c.AutoSellStop2 = c.AutoSellStop3 = 0;
      // Zeros are written over the old entries rather than removing the keys; 0 means that the
      // function is not used.
      file.SetString("AutoBuyStop", InstrumentKey(c), "0,0,0");
      file.SetString("AutoSellStop", InstrumentKey(c), "0,0,0");
    }
    file.Save();
    FillAutoStops();
  }
}

// ---- Sound and help

void TOptionDlg::PlaySound() {
  const std::string path = XPEdit1->Text();
  if (path.empty()) return;
  // rfind with position 0 tests the start of the text only. A path such as ".\deal.wav" is
  // resolved through ProgramFile; others are used as typed.
  const std::string file = path.rfind(".\\", 0) == 0 ? ProgramFile(path) : path;
  if (!plat::FileExists(file)) return void(Box("指定的声音文件不存在。  ", "提示", plat::MB_ICONWARNING));
  plat::PlaySoundFile(file, true);
}

void TOptionDlg::BrowseSound() {
  plat::OPENFILENAME ofn;
  ofn.hwndOwner = plat::HandleOf(this);
  ofn.title = "选择提示声音";
  ofn.filters = {{"声音波形文件(*.wav)", "*.wav"}};
  ofn.initialDir = ProgramFile(".\\");
  ofn.file = XPEdit1->Text().substr(0, 260);
  ofn.flags = plat::OFN_ENABLESIZING | plat::OFN_FILEMUSTEXIST | plat::OFN_NOCHANGEDIR | plat::OFN_HIDEREADONLY;
  // A cancelled choice leaves the field as it was. A chosen path goes into the settings when OK is
  // pressed.
  if (plat::GetOpenFileName(ofn)) XPEdit1->SetText(ofn.file);
}

void TOptionDlg::ShowHelp() {
  // One anchor per tab in tab order; a new tab needs an entry here and a wider clamp below.
  static const char* const kAnchors[] = {"#option1", "#option2", "#defvol", "#shortcut", "#autostop"};
  // Keeps the array index valid even if the tab control reports no tab.
  const int tab = std::clamp(XPTabControl1->TabIndex(), 0, 4);
  // The maker's help page is a setting of the program; no page set means no browser to start.
  const std::string page = plat::IniGetString(ProgramFile("..\\cfg\\Consign.ini"), "UI", "TradeHelp", "");
  if (page.empty() || !plat::OpenUrl(page + kAnchors[tab])) Box("无法启动浏览器。  ", "错误", plat::MB_ICONERROR);
}

// The constructor has already selected tab 0, and the wanted tab replaces it before the dialog
// appears. OK ends with mrOk and the cancel button with mrCancel.
int RunTradeOptions(QWidget* owner, TradeSessionSettings& settings, const TradeOptionEnv& env, int tab) {
  TOptionDlg dialog(owner, settings, env);
  dialog.SelectTab(tab);
  return plat::ShowModalForm(dialog);
}

}  // namespace zenterm
