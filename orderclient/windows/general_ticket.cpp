/*
 * Builds a floating order ticket and turns what its controls hold into orders. The constructor
 * makes and wires the controls, then loads the saved settings; keys, wheel, double clicks and
 * focus changes pass through one event filter that calls the field handlers. The order type
 * decides which fields are on, so code that changes its text must call EOrderTypeChange
 * afterwards. A submit takes a snapshot with Input(), has it checked, and hands a second snapshot
 * to the sender if nothing failed. The engine's current account is shared state, updated when the
 * account field is left or the window is activated.
 */
#include "orderclient/windows/general_ticket.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QWheelEvent>

#include <cstdio>

#include "orderclient/engine/order_work.h"
#include "orderclient/share/global.h"
#include "orderclient/share/own_edits.h"
#include "orderclient/share/shared_ui.h"
#include "platform/profile.h"
#include "platform/sound.h"

namespace corvord {

namespace {

// ReadSettings, WriteSettings and IniBool must agree on this section name, or saved settings would
// not be found again.
constexpr const char* kSection = "组合窗口";
constexpr int kRow = 24;
constexpr int kLabelWidth = 56;

QString Q(const std::string& s) { return QString::fromStdString(s); }
QString Q(const char* s) { return QString::fromUtf8(s); }
std::string S(const QString& s) { return s.toStdString(); }

std::string Upper(std::string s) {
  // The cast to unsigned char matters: std::toupper is undefined for negative values, and the
  // bytes of UTF-8 Chinese text are negative where char is signed.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The default goes in as "1" or "0", so a missing key passes through the same comparison as a
// stored one. "1" and "true" in any case count as true; other text, such as "yes", is false.
bool IniBool(const std::string& file, const char* key, bool def) {
  const std::string v = Upper(plat::IniGetString(file, kSection, key, def ? "1" : "0"));
  return v == "1" || v == "TRUE";
}

// Codes outside the table, including '\0' for nothing chosen, give an empty string, which is how
// the field is blanked.
const char* DirectText(char d) { return d == '1' ? "买入" : d == '3' ? "卖出" : ""; }
const char* OffsetText(char o) { return o == '1' ? "开仓" : o == '2' ? "平今" : o == '3' ? "平仓" : ""; }

// Compares without regard to case: with letter "1" and fallback 'B', the keys 1, b and B all
// match. A fallback of 0 means there is none.
bool KeyIs(const QKeyEvent* k, const std::string& letter, char fallback) {
  const std::string typed = Upper(S(k->text()));
  // A key without text, such as Shift alone, must not match. Without this test it would equal an
  // option letter that is left empty.
  if (typed.empty()) return false;
  return typed == Upper(letter) || (fallback && typed == std::string(1, fallback));
}

// Keys that move the focus or the cursor. The event filter and PriceKey let them through instead
// of judging them as typed characters.
bool IsNavigationKey(int key) {
  switch (key) {
    case Qt::Key_Tab: case Qt::Key_Backtab: case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_Escape:
    case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_Left: case Qt::Key_Right:
      return true;
    default:
      return false;
  }
}

}  // namespace

QImage LockGlyph(bool locked) {
  QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined pixels, so it is made transparent before anything is painted.
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // The shackle: closed over the body when locked, swung up and open on the right when not.
  p.setPen(QPen(QColor(0x60, 0x60, 0x60), 2));
  p.setBrush(Qt::NoBrush);
  if (locked)
    p.drawArc(QRectF(4, 1, 8, 10), 0, 180 * 16);
  else
    p.drawArc(QRectF(7, -1, 8, 10), 0, 180 * 16);
  if (locked) {
    // The legs join the arc's ends, at height 6, to the body, whose top is at 8. The open lock
    // gets a leg on one side only, which leaves the other end hanging free.
    p.drawLine(QPointF(4, 6), QPointF(4, 8));
    p.drawLine(QPointF(12, 6), QPointF(12, 8));
  } else {
    p.drawLine(QPointF(7, 4), QPointF(7, 8));
  }
  p.setPen(Qt::NoPen);
  p.setBrush(locked ? QColor(0xC8, 0x96, 0x00) : QColor(0x9A, 0x9A, 0x9A));
  p.drawRoundedRect(QRectF(2, 8, 12, 7), 1.5, 1.5);
  p.setBrush(QColor(0x40, 0x40, 0x40));
  p.drawEllipse(QRectF(7, 10, 2, 2));
  return img;
}

// A null prompter or scheduler makes the ticket create and own a default one; a passed one stays
// the caller's and has to be usable for as long as the sender needs it.
TCmbDownOrder_Form::TCmbDownOrder_Form(GeneralEngine& engine, std::string configFile, GeneralTicketHost host,
                                       QWidget* owner, Prompter* prompter, SendScheduler* scheduler)
    : TXpFatherForm(owner), engine_(engine), configFile_(std::move(configFile)), host_(std::move(host)) {
  // The defaults have to exist before the sender is made, because the sender's arguments
  // dereference them when nothing was passed in.
  if (!prompter) ownPrompter_ = std::make_unique<MsgBoxPrompter>();
  if (!scheduler) ownScheduler_ = std::make_unique<TimerSendScheduler>();
  sender_ = std::make_unique<TGeneralSender>(engine_, prompter ? *prompter : *ownPrompter_,
                                             scheduler ? *scheduler : *ownScheduler_,
                                             GeneralTicketOptions::Read(configFile_));
  setObjectName("CmbDownOrder_Form");
  setWindowTitle(Q("通用下单"));
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  // Closing destroys the window, so the owner must not keep using its pointer; the destructor
  // reports this through host_.Closed.
  setAttribute(Qt::WA_DeleteOnClose);
  setMinimumSize(115, 314);
  setMaximumSize(450, 485);
  resize(210, 373);

  ledUserNo = LabelledEdit("ledUserNo", "客户帐号", &lbUserNo);
  ledUserNo->setMaxLength(16);
  lbOrderType = new QLabel(Q("定单类型"), this);
  lbOrderType->setObjectName("lbOrderType");
  EOrderType = new TsComboBox(this);
  EOrderType->setObjectName("EOrderType");
  EOrderType->setEditable(true);
  // Types '9' and 'A' are listed only if the engine reports Spread(). The key handling for this
  // box applies the same condition to typed characters.
  for (const GeneralOrderType& t : GeneralOrderTypes())
    if ((t.Code != '9' && t.Code != 'A') || engine_.Spread()) EOrderType->addItem(Q(t.Item));
  EOrderType->setEditText("4");
  sbtnLockOrderType = new QToolButton(this);
  sbtnLockOrderType->setObjectName("sbtnLockOrderType");
  ECode1 = LabelledEdit("ECode1", "合约1 ");
  ECode1->setMaxLength(18);
  ECode2 = LabelledEdit("ECode2", "合约2 ");
  ECode2->setMaxLength(18);
  EBs = LabelledEdit("EBs", "买/卖");
  // Direction and offset are chosen by key, double click or a click on the caption. Being
  // read-only, the edit cannot take free text that has no code behind it.
  EBs->setReadOnly(true);
  EOl = LabelledEdit("EOl", "开/平");
  EOl->setReadOnly(true);
  lbStopLose = new QLabel(Q("止损价格"), this);
  lbStopLose->setObjectName("lbStopLose");
  EStopLosePrice = new TsEdit(this);
  EStopLosePrice->setObjectName("EStopLosePrice");
  udStopLosePrice = UpDown("udStopLosePrice", [this](bool up) { StepPrice(EStopLosePrice, up); });
  lbPrice = new QLabel(Q("委托价格"), this);
  lbPrice->setObjectName("lbPrice");
  EPrice = new TsEdit(this);
  EPrice->setObjectName("EPrice");
  EPrice->setText("0");
  udPrice = UpDown("udPrice", [this](bool up) { StepPrice(EPrice, up); });
  lbMatchCondition = new QLabel(Q("成交属性"), this);
  lbMatchCondition->setObjectName("lbMatchCondition");
  EMatchCondition = new TsComboBox(this);
  EMatchCondition->setObjectName("EMatchCondition");
  EMatchCondition->setEditable(true);
  for (const char* m : kGeneralMatchConditions) EMatchCondition->addItem(Q(m));
  EMatchCondition->setEditText("3");
  sbtnLockMatchType = new QToolButton(this);
  sbtnLockMatchType->setObjectName("sbtnLockMatchType");
  lbEValidTime = new QLabel(Q("有效日期"), this);
  lbEValidTime->setObjectName("lbEValidTime");
  EValidTime = new QDateEdit(QDate::currentDate(), this);
  EValidTime->setObjectName("EValidTime");
  EValidTime->setDisplayFormat("yy-MM-dd");
  // Dates before today cannot be picked. The minimum is fixed when the ticket is built.
  EValidTime->setMinimumDate(QDate::currentDate());
  EVol = new TsEdit(this);
  EVol->setObjectName("EVol");
  auto* lbVol = new QLabel(Q("委托数量"), this);
  lbVol->setObjectName("lbVol");
  lbVol->setBuddy(EVol);
  udVol = UpDown("udVol", [this](bool up) { StepVolume(up); });
  EStopLosePrice->OnRefused = [this] { SetHintText(S(lbStopLose->text()) + "位数已满，输入未被接受"); };
  EPrice->OnRefused = [this] { SetHintText("委托价格位数已满，输入未被接受"); };
  EVol->OnRefused = [this] { SetHintText("委托数量位数已满，输入未被接受"); };
  EHint = new QPlainTextEdit(this);
  EHint->setObjectName("EHint");
  EHint->setReadOnly(true);
  ckBrtch = new QCheckBox(Q("批量&B"), this);
  ckBrtch->setObjectName("ckBrtch");
  ckHit = new QCheckBox(Q("追价&H"), this);
  ckHit->setObjectName("ckHit");
  cbkQuick = new QCheckBox(Q("快速&K"), this);
  cbkQuick->setObjectName("cbkQuick");
  btnEnter = new QPushButton(Q("确定&Y"), this);
  btnEnter->setObjectName("btnEnter");
  btnCover = new QPushButton(Q("埋单&P"), this);
  btnCover->setObjectName("btnCover");
  btnAuto = new QPushButton(Q("自动单"), this);
  btnAuto->setObjectName("btnAuto");
  btnClear = new QPushButton(Q("清除"), this);
  btnClear->setObjectName("btnClear");
  // In a dialog, an auto-default button would be pressed by Enter from another field. Here Enter
  // moves to the next field, and presses a button only when that button has the focus.
  for (QPushButton* b : {btnEnter, btnCover, btnAuto, btnClear}) b->setAutoDefault(false);

  // The three submitting buttons share one handler and differ only in the mode character, which
  // goes through to the sender unchanged.
  connect(btnEnter, &QPushButton::clicked, this, [this] { btnEnterClick(kSubmitNormal); });
  connect(btnCover, &QPushButton::clicked, this, [this] { btnEnterClick(kSubmitParked); });
  connect(btnAuto, &QPushButton::clicked, this, [this] { btnEnterClick(kSubmitAuto); });
  connect(btnClear, &QPushButton::clicked, this, [this] { ClearInput(); });
  connect(ckBrtch, &QCheckBox::clicked, this, [this] { ckBrtchClick(); });
  connect(ckHit, &QCheckBox::clicked, this, [this] { ckBrtchClick(); });
  // The activated signal comes from a user's choice, not from setEditText or setCurrentIndex. Code
  // that sets the text itself therefore calls the handler itself, and the handler can rewrite the
  // text without calling itself again.
  connect(EOrderType, &QComboBox::activated, this, [this] { EOrderTypeChange(); });
  connect(EMatchCondition, &QComboBox::activated, this, [this] { EMatchConditionChange(); });
  sbtnLockOrderType->setCheckable(true);
  sbtnLockOrderType->setAutoRaise(true);
  sbtnLockMatchType->setAutoRaise(true);
  sbtnLockMatchType->setCheckable(true);
  connect(sbtnLockOrderType, &QToolButton::clicked, this, [this](bool on) { SetLock(sbtnLockOrderType, on); });
  connect(sbtnLockMatchType, &QToolButton::clicked, this, [this](bool on) { SetLock(sbtnLockMatchType, on); });
  // Two minus signs alone are replaced by "0". The nested textChanged caused by setText sees "0"
  // and stops there.
  connect(EPrice, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (t == "--") EPrice->setText("0");
  });
  connect(EStopLosePrice, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (t == "--") EStopLosePrice->setText("0");
  });

  // An editable combo box and the line edit inside it receive events separately, so both are
  // watched and the filter tests for either one.
  for (QWidget* w : std::initializer_list<QWidget*>{ledUserNo, EOrderType, EOrderType->lineEdit(), ECode1, ECode2, EBs,
                                                    EOl, EStopLosePrice, EPrice, EMatchCondition,
                                                    EMatchCondition->lineEdit(), EValidTime, EVol, ckBrtch, ckHit, cbkQuick,
                                                    btnEnter, btnCover, btnAuto, btnClear, lbUserNo})
    w->installEventFilter(this);
  // LabelledEdit returns only the edit for these two, so their captions are found through the
  // buddy link. Their clicks choose a direction or an offset.
  for (QLabel* l : findChildren<QLabel*>())
    if (l->buddy() == EBs || l->buddy() == EOl) l->installEventFilter(this);

  // Who may type an account and who may batch.
  const char userType = engine_.UserType();
  // For a user who is not a trader the account box is off and shows the engine's current account;
  // btnEnterClick then takes the account from the engine.
  const bool trader = TOrderWork::IsTraderUser(userType);
  ledUserNo->setEnabled(trader);
  lbUserNo->setEnabled(trader);
  if (!trader) ledUserNo->setText(Q(engine_.CurrentAccount()));
  ckBrtch->setVisible(TOrderWork::IsUserType4(userType));
  ckBrtch->setEnabled(TOrderWork::IsUserType4(userType));
  ckHit->setVisible(ProtocolAtLeast22());
  ckHit->setEnabled(ProtocolAtLeast22());
  SetArrowKeys(!Global().Config.UpDownIsTab);
  // The order of these calls matters. ReadSettings puts in the saved type and the saved locks, and
  // EOrderTypeChange then applies the type's rules. Types 5 and 6 lock the match condition, and
  // reading the saved lock afterwards could undo that.
  ReadSettings();
  EOrderTypeChange();
  EMatchConditionChange();
  // This also does the first layout, so it needs all the controls to exist.
  SetShowButtons(!Global().Config.HideBtn);
}

TCmbDownOrder_Form::~TCmbDownOrder_Form() {
  // host_ is a member and still alive in the destructor body, so the callback may run here; the
  // ticket must not be used after it.
  if (host_.Closed) host_.Closed();
}

TsEdit* TCmbDownOrder_Form::LabelledEdit(const char* name, const char* caption, QLabel** label) {
  auto* l = new QLabel(Q(caption), this);
  // Typed or pasted whole or not at all: an account or a contract cut short is another one.
  auto* e = new TsEdit(this);
  // Some captions end in a space, such as "合约1 ", so the caption is trimmed before it goes into
  // the message. It is read at the moment of refusal, because ckBrtchClick changes the account
  // caption.
  e->OnRefused = [this, l] { SetHintText(TrimText(S(l->text())) + "位数已满，输入未被接受"); };
  e->setObjectName(name);
  l->setObjectName(QString("lb") + name);
  l->setBuddy(e);
  if (label) *label = l;
  return e;
}

// Two stacked 11-pixel buttons fill the 16 by 22 space that Layout keeps beside a field. The
// callback gets true for up and false for down; the box itself knows nothing of the value it
// steps.
QWidget* TCmbDownOrder_Form::UpDown(const char* name, std::function<void(bool up)> step) {
  auto* box = new QWidget(this);
  box->setObjectName(name);
  auto* up = new QToolButton(box);
  up->setArrowType(Qt::UpArrow);
  up->setGeometry(0, 0, 16, 11);
  auto* down = new QToolButton(box);
  down->setArrowType(Qt::DownArrow);
  down->setGeometry(0, 11, 16, 11);
  // Arrows are clicked, never tabbed to: Tab goes from edit to edit.
  up->setFocusPolicy(Qt::NoFocus);
  down->setFocusPolicy(Qt::NoFocus);
  connect(up, &QToolButton::clicked, this, [step] { step(true); });
  connect(down, &QToolButton::clicked, this, [step] { step(false); });
  return box;
}

// ---- layout

void TCmbDownOrder_Form::Layout() {
  const int w = width();
  const int fieldX = kLabelWidth + 4;
  // The 24 pixels kept free hold a 2-pixel gap, the 16-pixel arrows or lock, and a margin. At
  // width 219 the field starts at 60 and is 135 wide, and the extra control runs from 197 to 213.
  const int fieldW = std::max(20, w - fieldX - 24);
  int y = 4;
  // Places one line and moves y down by kRow, so the order of the calls below is the order on
  // screen. Label and extra control may be null.
  auto row = [&](QWidget* label, QWidget* field, QWidget* extra) {
    if (label) label->setGeometry(4, y + 3, kLabelWidth, 18);
    field->setGeometry(fieldX, y, fieldW, 22);
    if (extra) extra->setGeometry(fieldX + fieldW + 2, y, 16, 22);
    y += kRow;
  };
  // Finds captions for which no member is kept. A field without one gives null, which row accepts.
  auto labelOf = [&](QWidget* field) -> QWidget* {
    for (QLabel* l : findChildren<QLabel*>())
      if (l->buddy() == field) return l;
    return nullptr;
  };
  row(lbUserNo, ledUserNo, nullptr);
  row(lbOrderType, EOrderType, sbtnLockOrderType);
  row(labelOf(ECode1), ECode1, nullptr);
  row(labelOf(ECode2), ECode2, nullptr);
  row(labelOf(EBs), EBs, nullptr);
  row(labelOf(EOl), EOl, nullptr);
  row(lbStopLose, EStopLosePrice, udStopLosePrice);
  row(lbPrice, EPrice, udPrice);
  row(lbMatchCondition, EMatchCondition, sbtnLockMatchType);
  row(lbEValidTime, EValidTime, nullptr);
  row(labelOf(EVol), EVol, udVol);
  // The visible check boxes close up to the left.
  int x = 4;
  for (QCheckBox* c : {ckBrtch, ckHit, cbkQuick}) {
    // isHidden tells whether the box itself was hidden. isVisible would be false for every box
    // while the window is not yet shown, and the constructor lays out at that time.
    if (c->isHidden()) continue;
    c->setGeometry(x, y, 64, 20);
    x += 66;
  }
  y += 22;
  const int buttonsTop = height() - 30;
  // The memo takes the height that is left. At height 485 the eleven rows and the check boxes end
  // at y 290 and the buttons start at 455, so the memo is 161 high.
  EHint->setGeometry(4, y, w - 8, std::max(10, buttonsTop - y - 4));
  const int left = EHint->x();
  const int memoW = EHint->width();
  const int right = left + memoW;
  if (buttonsShown_) {
    // Quarters are rounded down, and the clear button takes the remainder so that the row ends
    // flush with the memo. For a memo 211 wide, q is 52, three buttons are 50 wide and the clear
    // button is 55.
    const int q = memoW / 4;
    btnCover->setGeometry(left + q, buttonsTop, q - 2, 26);
    btnAuto->setGeometry(left + 2 * q, buttonsTop, q - 2, 26);
    btnEnter->setGeometry(left, buttonsTop, btnCover->x() - left - 2, 26);
    const int clearX = btnAuto->x() + btnAuto->width() + 2;
    btnClear->setGeometry(clearX, buttonsTop, right - clearX, 26);
  } else {
    const int half = memoW / 2;
    btnEnter->setGeometry(left, buttonsTop, half - 2, 26);
    btnClear->setGeometry(left + half + 2, buttonsTop, half - 2, 26);
  }
}

void TCmbDownOrder_Form::SetShowButtons(bool show) {
  // Layout reads this flag to choose between four buttons and two, so it is set before the call.
  buttonsShown_ = show;
  btnCover->setVisible(show);
  btnAuto->setVisible(show);
  Layout();
}

void TCmbDownOrder_Form::ReadSettings() {
  const int h = plat::IniGetInt(configFile_, kSection, "高度", 485);
  const int w = plat::IniGetInt(configFile_, kSection, "Width", 219);
  // The size is set before the position because the default position is worked out from height()
  // and width(), which by then are held within the minimum and maximum.
  resize(w, h);
  QRect panel;
  if (host_.ListPanelRect) panel = host_.ListPanelRect();
  // Without a valid panel from the host, the primary screen's work area serves instead. The
  // defaults put the ticket in the bottom right corner: an area of 1920 by 1040 at the origin and
  // a size of 219 by 485 give left 1701 and top 555.
  if (!panel.isValid() && QApplication::primaryScreen()) panel = QApplication::primaryScreen()->availableGeometry();
  // "Left" keeps the top and "Top" the left: the users' files have always had them so.
  const int top = plat::IniGetInt(configFile_, kSection, "Left", panel.y() + panel.height() - height());
  const int left = plat::IniGetInt(configFile_, kSection, "Top", panel.x() + panel.width() - width());
  move(left, top);
  const std::string type = plat::IniGetString(configFile_, kSection, "OrderType", "4");
  // This sets only the text. The fields follow when the constructor calls EOrderTypeChange.
  EOrderType->setEditText(Q(type));
  SetLock(sbtnLockOrderType, IniBool(configFile_, "LockOrderType", false));
  SetLock(sbtnLockMatchType, IniBool(configFile_, "LockMatchType", false));
}

// Writes the keys that ReadSettings reads, including y under "Left" and x under "Top". The two
// methods must be changed together, or a saved position would come back with its sides swapped.
void TCmbDownOrder_Form::WriteSettings() {
  plat::IniFile ini(configFile_);
  ini.SetInt(kSection, "高度", height());
  ini.SetInt(kSection, "Width", width());
  ini.SetInt(kSection, "Left", y());
  ini.SetInt(kSection, "Top", x());
  ini.SetString(kSection, "OrderType", S(EOrderType->currentText()));
  ini.SetString(kSection, "LockOrderType", sbtnLockOrderType->isChecked() ? "1" : "0");
  ini.SetString(kSection, "LockMatchType", sbtnLockMatchType->isChecked() ? "1" : "0");
  ini.Save();
}

// Holds the top edge at -2 or lower on the screen and the right edge within the work width. With a
// work width of 1920 and a ticket 219 wide, x 1800 becomes 1701.
void TCmbDownOrder_Form::KeepOnScreen() {
  QScreen* screen = QApplication::primaryScreen();
  if (!screen) return;
  QPoint p = pos();
  if (p.y() < -2) p.setY(-2);
  const int workWidth = screen->availableGeometry().width();
  if (p.x() + width() > workWidth) p.setX(workWidth - width());
  // The move raises another moveEvent, which calls this again. The corrected position then needs
  // no change, and this test ends the recursion.
  if (p != pos()) move(p);
}

void TCmbDownOrder_Form::moveEvent(QMoveEvent* event) {
  TXpFatherForm::moveEvent(event);
  KeepOnScreen();
}

void TCmbDownOrder_Form::closeEvent(QCloseEvent* event) {
  // Saved while the window still has its final size and position. A ticket destroyed without being
  // closed does not pass here.
  WriteSettings();
  TXpFatherForm::closeEvent(event);
}

void TCmbDownOrder_Form::showEvent(QShowEvent* event) {
  TXpFatherForm::showEvent(event);
  Layout();
  // A selected quote overwrites the contracts at each show. An empty second code means a single
  // contract and type 1; otherwise the type is 4 and the volume is looked up under "first/second".
  if (host_.SelectedQuote) {
    if (auto sel = host_.SelectedQuote()) {
      ECode1->setText(Q(sel->first));
      ECode2->setText(Q(sel->second));
      EOrderType->setEditText(sel->second.empty() ? "1" : "4");
      const std::string code = sel->second.empty() ? sel->first : sel->first + "/" + sel->second;
      const std::int32_t vol = engine_.GetDefaultOrderVol(code, offset_);
      if (vol > 0) EVol->setText(QString::number(vol));
    }
  }
  // Runs after the type text is set, so the fields match the new type. It also clears the second
  // contract if that type does not use it.
  EOrderTypeChange();
  // FocusInput refuses a window that is not visible, so the first focus is given here and not in
  // the constructor.
  FocusInput(EBs);
}

// Activation tells the host which ticket is active and makes this ticket's account the engine's
// current one. Losing activation tells the host and leaves the account alone.
void TCmbDownOrder_Form::changeEvent(QEvent* event) {
  TXpFatherForm::changeEvent(event);
  if (event->type() != QEvent::ActivationChange) return;
  if (!isActiveWindow()) {
    if (host_.SetActiveTicket) host_.SetActiveTicket(false);
    return;
  }
  if (host_.SetActiveTicket) host_.SetActiveTicket(true);
  if (ckBrtch->isChecked()) {
    // In batch mode the box holds a group number, not an account, so the group's reference account
    // is used. An unknown group changes nothing.
    if (auto g = engine_.FindBrtchGroup(TrimText(S(ledUserNo->text())))) engine_.SetCurrentAccount(g->Reference);
  } else if (ledUserNo->isEnabled() && !TrimText(S(ledUserNo->text())).empty()) {
    engine_.SetCurrentAccount(TrimText(S(ledUserNo->text())));
  }
}

// ---- fields

char TCmbDownOrder_Form::OrderTypeCode() const {
  // Only the first character counts, so "4", " 4" and a full list entry starting with "4-" all
  // give '4'. An empty box gives '\0'.
  const std::string t = Upper(TrimText(S(EOrderType->currentText())));
  return t.empty() ? '\0' : t[0];
}

// The other types are 4, 8, 9 and the letters. An empty type counts as plain.
bool TCmbDownOrder_Form::IsPlainOrderType() const {
  const char c = OrderTypeCode();
  return c == '\0' || (c >= '1' && c <= '3') || (c >= '5' && c <= '7');
}

// False means that the character belongs to the price edit. That happens for a minus typed at the
// start of a focused price under a type that is not plain, if the price has no leading minus yet
// or has a selection to replace. With type 4, price "12" and the cursor at 0 the answer is false;
// with type 1 it is true.
bool TCmbDownOrder_Form::IsHotKeyChar(QChar c) const {
  if (c != '-' || IsPlainOrderType() || !EPrice->hasFocus() || EPrice->cursorPosition() != 0) return true;
  const QString t = EPrice->text();
  const bool minusOk = t.isEmpty() || !t.startsWith('-') || EPrice->hasSelectedText();
  return !minusOk;
}

// Reads the controls as they stand and changes nothing. The enabled flags travel with the texts
// because a disabled field can still hold old text, as the stop price does after a change of type.
GeneralOrderInput TCmbDownOrder_Form::Input() const {
  GeneralOrderInput in;
  in.TypeCode = OrderTypeCode();
  // The edits upper-case what is typed; the order carries the codes as the exchange registered them.
  in.Contract1 = engine_.RegisteredCode(Upper(TrimText(S(ECode1->text()))));
  in.Contract2 = engine_.RegisteredCode(Upper(TrimText(S(ECode2->text()))));
  in.Contract2Enabled = ECode2->isEnabled();
  in.Direct = TOrderWork::DirectFromText(S(EBs->text()));
  in.Offset = TOrderWork::OffsetFromText(S(EOl->text()));
  in.OffsetEnabled = EOl->isEnabled();
  in.StopText = S(EStopLosePrice->text());
  in.StopEnabled = EStopLosePrice->isEnabled();
  in.PriceText = S(EPrice->text());
  in.PriceEnabled = EPrice->isEnabled();
  const std::string match = TrimText(S(EMatchCondition->currentText()));
  // Keeps the part before the dash. Without a dash find gives npos, and substr then takes the
  // whole text.
  in.MatchCondition = match.substr(0, match.find('-'));
  in.ValidDate = S(EValidTime->date().toString("yyyy-MM-dd"));
  in.Hit = ckHit->isChecked();
  in.Batch = ckBrtch->isChecked();
  // The account box doubles as the group number box, so this has the meaning of a group only when
  // Batch is set.
  in.BatchGroup = TrimText(S(ledUserNo->text()));
  return in;
}

// Keeps direct_ and the shown text in step. Input() reads the text back while the double click
// steps on from direct_, so setting just one of them would make the two disagree.
void TCmbDownOrder_Form::SetDirectCode(char d) {
  direct_ = d;
  EBs->setText(Q(DirectText(d)));
}

void TCmbDownOrder_Form::SetOffsetCode(char o) {
  offset_ = o;
  EOl->setText(Q(OffsetText(o)));
}

// Null and an empty string both clear the direction. SetOffset differs: there only null clears,
// and a text that does not start with 1, 2 or 3 leaves the offset as it was.
void TCmbDownOrder_Form::SetDirect(const char* text) { SetDirectCode(text && *text ? *text : '\0'); }

void TCmbDownOrder_Form::SetOffset(const char* text) {
  if (!text) {
    SetOffsetCode('\0');
    return;
  }
  if (*text >= '1' && *text <= '3') SetOffsetCode(*text);
}

void TCmbDownOrder_Form::SetOrderType(int kind, double stopPrice) {
  QString code;
  switch (kind) {
    case 0: code = "1"; break;
    case 1: code = "2"; break;
    case 2: code = "8"; break;
    // Kind 3 is split by its stop price: 0 gives type 7 and 3500 gives type 3. The small threshold
    // keeps rounding noise around zero from counting as a price.
    case 3: code = stopPrice > 0.00001 ? "3" : "7"; break;
    case 101: code = "5"; break;
    case 102: code = "6"; break;
    case 250: case 251: {
      const char now = OrderTypeCode();
      // The lock guards a type from 9 or A to C against being replaced by kinds 250 and 251. Other
      // kinds change the type even when it is locked.
      if (sbtnLockOrderType->isChecked() && (now == '9' || (now >= 'A' && now <= 'C'))) return;
      code = kind == 250 ? "9" : "A";
      break;
    }
    default: code = "4"; break;
  }
  for (int i = 0; i < EOrderType->count(); ++i)
    if (EOrderType->itemText(i).startsWith(code + "-")) EOrderType->setCurrentIndex(i);
  // Selecting the list entry fills in its whole text, so the bare code is put back afterwards.
  // Neither step emits activated, hence the direct call below.
  EOrderType->setEditText(code);
  EOrderTypeChange();
}

void TCmbDownOrder_Form::SetCustomer(const std::string& account) {
  // A disabled box belongs to a fixed account or to the sole batch group, and an account from
  // outside must not replace it.
  if (!ledUserNo->isEnabled()) return;
  const std::string a = TrimText(account);
  ledUserNo->setText(Q(a));
  engine_.SetCurrentAccount(a);
}

// Order type, account, match condition and locks stay as they are. The contracts are emptied
// before the focus moves, so that LeaveContract finds no code to complain about. The result tells
// whether a field took the focus.
bool TCmbDownOrder_Form::ClearInput() {
  SetDirectCode('\0');
  ECode1->clear();
  ECode2->clear();
  EVol->clear();
  EPrice->clear();
  SetOffsetCode('\0');
  EStopLosePrice->clear();
  return FocusFirstInput();
}

// Returns false, without touching the focus, when the control is null, hidden or disabled. Callers
// use this to try one field and fall back to another.
bool TCmbDownOrder_Form::FocusInput(QWidget* control) {
  if (!control || !isVisible() || !control->isVisible() || !control->isEnabled()) return false;
  // Inside an active window this sends FocusIn through eventFilter, which calls FocusInput again
  // for the direction, offset and volume fields. The nested call ends because setting the focus on
  // a control that has it does nothing.
  control->setFocus();
  if (control == EBs || control == EOl) {
    // A message still on show waits under the key letters until the field is left.
    if (!message_.empty()) hintList_.push_back(message_);
    message_.clear();
  }
  if (control == EBs)
    ShowHint({sender_->Options().BuyKey + "-买进", sender_->Options().SellKey + "-卖出"});
  else if (control == EOl)
    ShowHint({sender_->Options().OpenKey + "-开仓", sender_->Options().CloseTodayKey + "-平今",
              sender_->Options().CloseKey + "-平仓"});
  else if (control == EVol)
    ShowVolumeHint();
  return true;
}

bool TCmbDownOrder_Form::FocusFirstInput() { return FocusInput(ledUserNo) || FocusInput(EOrderType); }

void TCmbDownOrder_Form::FillFromPackage(const TISO8583Package& pkg) {
  ECode1->setText(Q(pkg.FStr(18)));
  ECode2->setText(Q(pkg.FStr(20)));
  EVol->setText(Q(pkg.FStr(37)));
  EPrice->setText(Q(pkg.FStr(30)));
  // The setters are used instead of setText so that direct_ and offset_ follow the shown text.
  SetDirectCode(pkg.FChar(29));
  SetOffsetCode(pkg.FChar(28));
}

// Shows text that need not be kept, such as key letters and lists, and drops the remembered
// message. Text that should come back after being covered goes through SetHintText.
void TCmbDownOrder_Form::ShowHint(const std::vector<std::string>& lines) {
  message_.clear();
  EHint->clear();
  for (const std::string& l : lines) EHint->appendPlainText(Q(l));
}

void TCmbDownOrder_Form::SetHintText(const std::string& text) {
  ShowHint({text});
  // Must follow ShowHint, which clears message_.
  message_ = text;
}

void TCmbDownOrder_Form::ShowPendingHints() {
  std::vector<std::string> lines;
  // The swap empties the queue, so a message is shown once per time it was covered. With an empty
  // queue the memo is simply cleared.
  lines.swap(hintList_);
  ShowHint(lines);
  // Shown again, they wait once more should the key letters cover them.
  for (std::size_t i = 0; i < lines.size(); ++i) message_ += (i ? "\n" : "") + lines[i];
}

// Used for clicks and for saved settings alike; setChecked does not emit clicked, so it does not
// call itself. The tooltip names what a click would do: a locked button says "解锁". Only the match
// condition's lock disables its field, while the order type's lock is consulted in SetOrderType.
void TCmbDownOrder_Form::SetLock(QToolButton* button, bool locked) {
  button->setChecked(locked);
  button->setToolTip(Q(locked ? "解锁" : "锁定"));
  button->setIcon(QIcon(QPixmap::fromImage(LockGlyph(locked))));
  if (button == sbtnLockMatchType) {
    EMatchCondition->setEnabled(!locked);
    lbMatchCondition->setEnabled(!locked);
  }
}

// ---- handlers

void TCmbDownOrder_Form::EOrderTypeChange() {
  // A picked entry arrives with its description, for instance text starting with "4-", and is cut
  // down to its code before the code is read.
  const QString text = EOrderType->currentText();
  const int dash = static_cast<int>(text.indexOf('-'));
  if (dash >= 0) EOrderType->setEditText(text.left(dash));
  const char code = OrderTypeCode();
  // Everything optional is turned off first and the ordinary fields on, so that each case below
  // states only its exceptions and nothing is left over from the former type.
  for (QWidget* w : std::initializer_list<QWidget*>{ECode2, EStopLosePrice, udStopLosePrice, lbStopLose, ckHit})
    w->setEnabled(false);
  ckHit->setChecked(false);
  for (QWidget* w : std::initializer_list<QWidget*>{EPrice, udPrice, lbPrice, EOl, EBs, EVol}) w->setEnabled(true);
  switch (code) {
    case '2':
      // Type 2 carries "0" in its disabled price box, while types 5 and 6 leave the box empty.
      EPrice->setText("0");
      EPrice->setEnabled(false);
      udPrice->setEnabled(false);
      break;
    case '3': case '7':
      EStopLosePrice->setEnabled(true);
      udStopLosePrice->setEnabled(true);
      lbStopLose->setEnabled(true);
      // Types 3 and 7 share one edit, and the caption tells them apart. The refusal message reads
      // the caption, so it follows the change.
      lbStopLose->setText(Q(code == '3' ? "止损价格" : "止赢价格"));
      break;
    case '4': case '8':
      ECode2->setEnabled(true);
      break;
    case '5': case '6':
      EPrice->clear();
      EPrice->setEnabled(false);
      udPrice->setEnabled(false);
      EOl->setEnabled(false);
      SetLock(sbtnLockMatchType, true);
      // Types 5 and 6 differ in this: 5 takes a second contract and 6 does not.
      ECode2->setEnabled(code == '5');
      break;
    case '9': case 'A': case 'B': case 'C':
      ECode2->setEnabled(true);
      if (Global().Config.HitDefOpen) ckHit->setChecked(true);
      // isHidden is used because the constructor gets here before the window is shown, when
      // isVisible would be false for each box.
      ckHit->setEnabled(!ckHit->isHidden());
      break;
    default:
      break;
  }
  // A second contract kept in a disabled box would still show up in Input() and turn the volume
  // lookup into a lookup for a pair.
  if (!ECode2->isEnabled()) ECode2->clear();
  // The captions of the fields a type turns off go grey with them.
  for (QLabel* caption : findChildren<QLabel*>())
    if (caption->buddy() == ECode2 || caption->buddy() == EOl) caption->setEnabled(caption->buddy()->isEnabled());
}

void TCmbDownOrder_Form::EMatchConditionChange() {
  const QString text = EMatchCondition->currentText();
  const int dash = static_cast<int>(text.indexOf('-'));
  if (dash >= 0) EMatchCondition->setEditText(text.left(dash));
  // Condition 5 is the one that uses the date. Each call under it sets the date to tomorrow, so a
  // date picked earlier is replaced.
  const bool gtd = TrimText(S(EMatchCondition->currentText())) == "5";
  EValidTime->setEnabled(gtd);
  lbEValidTime->setEnabled(gtd);
  if (gtd) EValidTime->setDate(QDate::currentDate().addDays(1));
}

void TCmbDownOrder_Form::ckBrtchClick() {
  // Undoes what a sole group did to the box on an earlier click, before the new mode is applied.
  ledUserNo->setEnabled(TOrderWork::IsTraderUser(engine_.UserType()));
  ledUserNo->setReadOnly(false);
  if (ckBrtch->isChecked()) {
    lbUserNo->setText(Q("批量组号"));
    const std::vector<std::string> groups = engine_.BrtchGroupNumbers();
    // With exactly one group there is nothing to choose, so it is filled in, fixed, and its
    // reference account made current. With none or several the box is left empty for typing.
    if (groups.size() == 1) {
      ledUserNo->setText(Q(groups.front()));
      ledUserNo->setReadOnly(true);
      ledUserNo->setEnabled(false);
      if (auto g = engine_.FindBrtchGroup(groups.front())) engine_.SetCurrentAccount(g->Reference);
    } else {
      ledUserNo->clear();
    }
    return;
  }
  lbUserNo->setText(Q("客户帐号"));
  const std::string current = engine_.CurrentAccount();
  // The engine's "*" is shown as an empty box, not as an account.
  ledUserNo->setText(current == "*" ? QString() : Q(current));
}

// Runs when the focus leaves the box and also from btnEnterClick. In batch mode the text is a
// group number, so it is neither padded nor made the current account itself.
void TCmbDownOrder_Form::ledUserNoExit() {
  std::string text = TrimText(S(ledUserNo->text()));
  if (ckBrtch->isChecked()) {
    if (auto g = engine_.FindBrtchGroup(text)) engine_.SetCurrentAccount(g->Reference);
    return;
  }
  // Short accounts are filled up from the left: with length 8 and pad character "0", "123" becomes
  // "00000123". The size test keeps the unsigned subtraction from going below zero, and an empty
  // account stays empty.
  const GeneralTicketOptions& o = sender_->Options();
  if (o.PadAccount && !text.empty() && !o.PadChar.empty() && static_cast<int>(text.size()) < o.AccountLength)
    text = std::string(static_cast<std::size_t>(o.AccountLength) - text.size(), o.PadChar[0]) + text;
  ledUserNo->setText(Q(text));
  if (!text.empty()) engine_.SetCurrentAccount(text);
}

void TCmbDownOrder_Form::LeaveContract(QLineEdit* edit) {
  std::string code = Upper(TrimText(S(edit->text())));
  if (code.empty()) return;
  // A short code is replaced in the box by its full form, and the check below then works on the
  // translated code. A known contract clears the memo.
  if (engine_.TranslateShortCode(code)) edit->setText(Q(code));
  if (!engine_.ContractExists(code))
    ShowHint({code + "没有注册"});
  else
    ShowHint({});
}

void TCmbDownOrder_Form::ShowVolumeHint() {
  if (!isVisible()) return;
  const GeneralOrderInput in = Input();
  // The default volume goes only into an empty or zero box, so a typed volume is kept. It is
  // selected so that typing replaces it.
  if (TrimText(S(EVol->text())).empty() || TrimText(S(EVol->text())) == "0") {
    if (!in.Contract1.empty()) {
      const std::string code = in.Contract2.empty() ? in.Contract1 : in.Contract1 + "/" + in.Contract2;
      const std::int32_t v = engine_.GetDefaultOrderVol(code, in.Offset);
      if (v > 0) {
        EVol->setText(QString::number(v));
        EVol->selectAll();
      }
    }
  }
  if (in.Contract1.empty()) return;
  ShowHint(VolumeHintLines(in, engine_.CurrentAccount(), engine_));
}

// An empty path means the ticket's own file. The new options replace those held by the sender,
// where the key letters and the account padding are read from.
void TCmbDownOrder_Form::ReloadOptions(const std::string& configIni) {
  sender_->SetOptions(GeneralTicketOptions::Read(configIni.empty() ? configFile_ : configIni));
}

void TCmbDownOrder_Form::PlaceOrder(const std::string& account, const std::string& volumeText, char mode) {
  sender_->PlaceOrder(Input(), account, volumeText, mode);
}

void TCmbDownOrder_Form::btnEnterClick(char mode) {
  // A shortcut such as Alt+Y can submit while the account box still has the focus, so its exit
  // handling, with the padding, is run here.
  if (ledUserNo->hasFocus()) ledUserNoExit();
  const GeneralOrderInput in = Input();
  // An account box that cannot be edited is not checked, and the engine's current account takes
  // its place.
  const bool accountChecked = ledUserNo->isEnabled() && ledUserNo->isVisible();
  const std::string typedAccount = accountChecked ? TrimText(S(ledUserNo->text())) : engine_.CurrentAccount();
  const std::string volume = TrimText(S(EVol->text()));
  const auto failures = CheckGeneralOrder(in, typedAccount, volume, accountChecked, engine_);
  auto controlOf = [this](GeneralField f) -> QWidget* {
    switch (f) {
      case GeneralField::Account: return ledUserNo;
      case GeneralField::OrderType: return EOrderType;
      case GeneralField::Code1: return ECode1;
      case GeneralField::Code2: return ECode2;
      case GeneralField::Direct: return EBs;
      case GeneralField::Offset: return EOl;
      case GeneralField::StopPrice: return EStopLosePrice;
      case GeneralField::Price: return EPrice;
      case GeneralField::Volume: return EVol;
      default: return nullptr;
    }
  };
  // Failures are gathered first, each with the control it belongs to, and the closing call with
  // true ends the collection. A true result from it stops the submit before anything reaches the
  // sender.
  for (const GeneralCheckFailure& f : failures) CollectCheckMessage(f.Text, controlOf(f.Field), false);
  if (CollectCheckMessage({}, nullptr, true)) return;
  // A batch order goes out under the current account, since the box then holds a group number.
  const std::string account = in.Batch || !accountChecked ? engine_.CurrentAccount() : typedAccount;
  PlaceOrder(account, volume, mode);
  const TConfig& c = Global().Config;
  // Has to come after PlaceOrder, which reads the controls again through Input() and would
  // otherwise find no direction.
  if (c.ClearDirection) SetDirectCode('\0');
  if (c.ReturnToOrder && host_.ShowOrderList) host_.ShowOrderList(c.TwoColumns);
  if (!FocusInput(ledUserNo)) FocusInput(EBs);
}

// ---- keys and wheel

void TCmbDownOrder_Form::StepPrice(TsEdit* edit, bool up) {
  if (!edit->isEnabled()) return;
  // The first contract decides the step, and the engine is also told whether the type lies outside
  // the plain ones. The result replaces the whole text.
  edit->setText(Q(engine_.StepPrice(Upper(TrimText(S(ECode1->text()))), S(edit->text()), !IsPlainOrderType(), up)));
}

void TCmbDownOrder_Form::StepVolume(bool up) {
  // An empty box counts as 0, so up gives 1. Down from 0 stays at 0 because of the lower limit in
  // the next line.
  const int v = EVol->text().toInt() + (up ? 1 : -1);
  EVol->setText(QString::number(std::max(0, v)));
}

// True means that the key is swallowed. Digits, one dot after another, editing keys and control
// characters pass; a minus passes at the start if none is there yet or a selection will be
// replaced. At the start of "-5" a second minus is refused with a beep.
bool TCmbDownOrder_Form::PriceKey(TsEdit* edit, QKeyEvent* k) {
  const QString t = k->text();
  if (k->key() == Qt::Key_Backspace || t.isEmpty() || IsNavigationKey(k->key()) || t.at(0) < QChar(' ')) return false;
  const QChar c = t.at(0);
  if (c.isDigit() || c == '.') return false;
  if (c == '-' && edit->cursorPosition() == 0 && (!edit->text().startsWith('-') || edit->hasSelectedText()))
    return false;
  plat::MessageBeep();
  SetHintText(edit == EPrice ? "委托价格只能输入数字" : "止损价格只能输入数字");
  return true;
}

void TCmbDownOrder_Form::keyPressEvent(QKeyEvent* event) {
  // Escape gets here because the event filter lets navigation keys through. It empties the ticket
  // and is not passed on to the base class.
  if (event->key() == Qt::Key_Escape) {
    ClearInput();
    return;
  }
  TXpFatherForm::keyPressEvent(event);
}

// True ends the event here; false lets the control handle it as usual. Each kind of event has its
// own block that returns, so what follows the wheel block deals with key presses only.
bool TCmbDownOrder_Form::eventFilter(QObject* watched, QEvent* event) {
  auto* w = qobject_cast<QWidget*>(watched);
  if (event->type() == QEvent::FocusOut) {
    if (watched == ECode1 || watched == ECode2) LeaveContract(static_cast<QLineEdit*>(watched));
    if (watched == ledUserNo) ledUserNoExit();
    // The key letters of the direction and offset fields mean nothing once the field is left:
    // what waited under them comes back, or the memo is cleared.
    if (watched == EBs || watched == EOl) ShowPendingHints();
    // The control must still see the loss of focus itself, or its cursor would stay on.
    return false;
  }
  if (event->type() == QEvent::FocusIn) {
    if (watched == EOrderType->lineEdit() || watched == EOrderType) {
      std::vector<std::string> items;
      for (int i = 0; i < EOrderType->count(); ++i) items.push_back(S(EOrderType->itemText(i)));
      ShowHint(items);
    } else if (watched == EMatchCondition->lineEdit() || watched == EMatchCondition) {
      // The two pointers form a range, so the first five conditions appear as five lines. They
      // match the keys 1 to 5 accepted below.
      ShowHint({kGeneralMatchConditions, kGeneralMatchConditions + 5});
    } else if (watched == EBs || watched == EOl || watched == EVol) {
      // The focus may come by mouse or Tab without FocusInput, so it is called here to show the
      // right hints in those cases too.
      FocusInput(w);
    } else if (watched == EPrice || watched == EStopLosePrice) {
      // The format depends on the contract, which may have changed since the last visit, so it is
      // fetched each time the field is entered.
      const GeneralEngine::PriceFormat f = engine_.PriceEditFormat(Upper(TrimText(S(ECode1->text()))));
      auto* edit = static_cast<TsEdit*>(watched);
      edit->SetFormat(f.maxLength, f.intDigits);
    }
    return false;
  }
  if (event->type() == QEvent::MouseButtonPress) {
    auto* label = qobject_cast<QLabel*>(watched);
    if (label && (label->buddy() == EBs || label->buddy() == EOl)) {
      // The caption works as two buttons: for the direction, x 10 chooses '1' and x 25 chooses
      // '3'. A click from 16 to 19, between the two characters, changes nothing.
      const int x = static_cast<QMouseEvent*>(event)->position().toPoint().x();
      if (label->buddy() == EBs) {
        if (x <= 15) SetDirectCode('1');
        if (x >= 20) SetDirectCode('3');
      } else {
        if (x <= 15) SetOffsetCode('1');
        if (x >= 20) SetOffsetCode('2');
      }
      return true;
    }
    return false;
  }
  if (event->type() == QEvent::MouseButtonDblClick) {
    if (watched == EBs) SetDirectCode(TOrderWork::NextDirect(direct_));
    else if (watched == EOl) SetOffsetCode(TOrderWork::NextOffset(offset_, true));
    else if (watched == EOrderType || watched == EOrderType->lineEdit() || watched == EMatchCondition ||
             watched == EMatchCondition->lineEdit()) {
      TsComboBox* box = (watched == EOrderType || watched == EOrderType->lineEdit()) ? EOrderType : EMatchCondition;
      // Moves on by one and wraps from the last entry to the first. With no entry selected the
      // index is -1, and the first one is taken.
      if (box->count() > 0) box->setCurrentIndex((box->currentIndex() + 1) % box->count());
      // setCurrentIndex does not emit activated, so the handlers are called here. They also cut
      // the entry's text down to its code.
      EOrderTypeChange();
      EMatchConditionChange();
    } else {
      return false;
    }
    return true;
  }
  if (event->type() == QEvent::Wheel) {
    const bool up = static_cast<QWheelEvent*>(event)->angleDelta().y() > 0;
    if (watched == EPrice || watched == EStopLosePrice) {
      // The wheel is swallowed after the step, so it does not reach the parent as well.
      StepPrice(static_cast<TsEdit*>(watched), up);
      return true;
    }
    if (watched == EVol) {
      StepVolume(up);
      return true;
    }
    return false;
  }
  if (event->type() != QEvent::KeyPress) return false;
  auto* k = static_cast<QKeyEvent*>(event);
  const TConfig& c = Global().Config;
  // Alt combinations skip this block, so button shortcuts and Alt with an arrow keep their usual
  // meaning.
  if (!(k->modifiers() & Qt::AltModifier)) {
    const int key = k->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (watched == btnEnter || watched == btnCover || watched == btnAuto || watched == btnClear) {
        static_cast<QPushButton*>(watched)->click();
        return true;
      }
      focusNextPrevChild(true);
      return true;
    }
    const bool vertical = key == Qt::Key_Up || key == Qt::Key_Down;
    const bool horizontal = key == Qt::Key_Left || key == Qt::Key_Right;
    // Arrow keys set to act as Tab are handled before the stepping below, so the setting wins over
    // changing a value. Down and Right go forward, Up and Left back.
    if ((vertical && c.UpDownIsTab) || (horizontal && c.LeftRightIsTab)) {
      focusNextPrevChild(key == Qt::Key_Down || key == Qt::Key_Right);
      return true;
    }
    if (vertical && arrowKeys_ && (watched == EPrice || watched == EStopLosePrice || watched == EVol)) {
      if (watched == EVol)
        StepVolume(key == Qt::Key_Up);
      else
        StepPrice(static_cast<TsEdit*>(watched), key == Qt::Key_Up);
      return true;
    }
  }
  // Leaves copy, paste, shortcuts and cursor keys to the control. Past this point the key counts
  // as typed text.
  if (IsNavigationKey(k->key()) || (k->modifiers() & (Qt::AltModifier | Qt::ControlModifier))) return false;
  const GeneralTicketOptions& o = sender_->Options();
  if (watched == EBs) {
    // The configured key and the fixed letters B and S both work. Other keys are swallowed too,
    // since the field accepts nothing else.
    if (KeyIs(k, o.BuyKey, 'B')) SetDirectCode('1');
    else if (KeyIs(k, o.SellKey, 'S')) SetDirectCode('3');
    return true;
  }
  if (watched == EOl) {
    if (KeyIs(k, o.OpenKey, 0)) SetOffsetCode('1');
    else if (KeyIs(k, o.CloseTodayKey, 0)) SetOffsetCode('2');
    else if (KeyIs(k, o.CloseKey, 0)) SetOffsetCode('3');
    return true;
  }
  if (watched == EOrderType || watched == EOrderType->lineEdit()) {
    const QString t = k->text().toUpper();
    if (k->key() == Qt::Key_Backspace) return false;
    // A valid key replaces the whole text, so the box holds one code at a time. Other characters
    // are swallowed without effect, while Backspace goes to the box.
    if (t.size() == 1 && ((t[0] >= '1' && t[0] <= '8') || (engine_.Spread() && (t[0] == '9' || t[0] == 'A')))) {
      EOrderType->setEditText(t);
      EOrderTypeChange();
    }
    return true;
  }
  if (watched == EMatchCondition || watched == EMatchCondition->lineEdit()) {
    const QString t = k->text();
    if (k->key() == Qt::Key_Backspace) return false;
    if (t.size() == 1 && t[0] >= '1' && t[0] <= '5') {
      EMatchCondition->setEditText(t);
      EMatchConditionChange();
    }
    return true;
  }
  if (watched == EVol) {
    const QString t = k->text();
    // Characters below the space are control characters, not input, and are left to the edit.
    // Signs and dots are refused, because the volume is a whole number.
    if (k->key() == Qt::Key_Backspace || t.isEmpty() || t[0].isDigit() || t[0] < QChar(' ')) return false;
    plat::MessageBeep();
    SetHintText("委托数量只能输入整数");
    return true;
  }
  if (watched == EPrice || watched == EStopLosePrice) return PriceKey(static_cast<TsEdit*>(watched), k);
  if (watched == ECode1 || watched == ECode2 || watched == ledUserNo) {
    // Codes and accounts are upper case.
    const QString t = k->text();
    if (t.size() == 1 && t[0].isLower()) {
      // The capital is inserted in place of the typed letter, replacing a selection as typing
      // would, and the original key is swallowed so that the letter does not appear twice.
      static_cast<QLineEdit*>(watched)->insert(t.toUpper());
      return true;
    }
  }
  return false;
}

}  // namespace corvord
