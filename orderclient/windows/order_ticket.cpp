/*
 * Builds the order-entry panel and turns its contents into submissions. Fields are addressed by
 * name: fieldNames_ holds the display order and FindFieldControl maps a name to its widget, which
 * drives layout, Tab order and focus. eventFilter watches the fields' keys, clicks and focus
 * changes and calls the enter and exit steps that fill prices, default volumes, hints and the
 * current account. A submit button runs btnEnterClick, which gathers a TicketInput, has it checked
 * and goes on to SubmitOrder. The constructor also hooks message dispatch for the idle lock; the
 * destructor restores the earlier hook.
 */
#include "orderclient/windows/order_ticket.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "orderclient/engine/order_work.h"
#include "orderclient/share/own_edits.h"
#include "orderclient/share/shape_button.h"
#include "orderclient/share/shared_ui.h"
#include "orderclient/share/shared_utils.h"
#include "orderclient/windows/field_order.h"
#include "orderclient/share/global.h"
#include "platform/input.h"
#include "platform/messages.h"
#include "platform/modal_form.h"
#include "platform/sound.h"

namespace corvord {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.trimmed().toStdString(); }

constexpr int kHintMs = 5000;
constexpr int kMinuteMs = 60000;
constexpr int kHintMinWidth = 200;

// The lowest byte is red and the third is blue, the reverse of Qt's 0xRRGGBB: 0x800000 gives red
// 0, green 0, blue 128.
QColor FromBgr(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

bool IsInputWidget(const QWidget* w) {
  return qobject_cast<const QLineEdit*>(w) != nullptr || qobject_cast<const QComboBox*>(w) != nullptr;
}

}  // namespace

// The caption is a sibling of the edit, not its child, so it can stand above it; it also means
// that moving or hiding the edit leaves the caption behind, and ArrangeFields has to handle both.
// The upper-casing listens to textEdited, which setText does not emit, so it cannot trigger
// itself. The cursor is put back because setText moves it to the end.
TicketLabeledEdit::TicketLabeledEdit(const QString& caption, int maxLength, QWidget* parent) : TsEdit(parent) {
  EditLabel = new QLabel(caption, parent);
  setMaxLength(maxLength);
  QFont f("Arial");
  f.setPixelSize(16);
  f.setBold(true);
  setFont(f);
  // Upper case as typed.
  QObject::connect(this, &QLineEdit::textEdited, this, [this](const QString& t) {
    if (t != t.toUpper()) {
      const int at = cursorPosition();
      setText(t.toUpper());
      setCursorPosition(at);
    }
  });
}

TicketUpDown::TicketUpDown(QWidget* parent) : QWidget(parent) {
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(0);
  up = new QToolButton(this);
  up->setArrowType(Qt::UpArrow);
  down = new QToolButton(this);
  down->setArrowType(Qt::DownArrow);
  // Arrows are clicked, never tabbed to: Tab goes from edit to edit.
  up->setFocusPolicy(Qt::NoFocus);
  down->setFocusPolicy(Qt::NoFocus);
  box->addWidget(up);
  box->addWidget(down);
  QObject::connect(up, &QToolButton::clicked, this, [this] {
    if (OnStep) OnStep(true);
  });
  QObject::connect(down, &QToolButton::clicked, this, [this] {
    if (OnStep) OnStep(false);
  });
}

// Creates an edit without a parent; MakePanel adopts it later, which is why the refusal hint looks
// up the parent's title when it fires. A maxLength of 0 leaves Qt's default limit, which
// PriceEnter narrows for the price edits.
TsEdit* TDownOrder_Form::MakeEdit(int maxLength, const QString& text) {
  auto* e = new TsEdit;
  if (maxLength > 0) e->setMaxLength(maxLength);
  e->setText(text);
  e->installEventFilter(this);
  e->OnMouseWheelUp = [this, e] { Step(e, true); };
  e->OnMouseWheelDown = [this, e] { Step(e, false); };
  // The panel's caption names the field.
  e->OnRefused = [this, e] {
    SetHintText(S(e->parentWidget() ? e->parentWidget()->windowTitle() : QString()) + "位数已满，输入未被接受", true);
  };
  return e;
}

// Wraps an edit, and its arrows if given, in a frame with a caption line. The window title of a
// child frame is not displayed, so it serves as storage for the name that MakeEdit's refusal hint
// reads. The frame is at least 44 pixels high and grows with the font.
QFrame* TDownOrder_Form::MakePanel(const QString& caption, QWidget* edit, QWidget* upDown) {
  auto* p = new QFrame(panLeft);
  p->setWindowTitle(caption);   // the field's name
  auto* box = new QVBoxLayout(p);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(1);
  box->addWidget(new QLabel(caption, p));
  auto* row = new QHBoxLayout;
  row->setSpacing(0);
  edit->setParent(p);
  // Level with the labelled edits beside it, however tall its arrows.
  row->addWidget(edit, 0, Qt::AlignTop);
  if (upDown) {
    upDown->setParent(p);
    row->addWidget(upDown);
  }
  box->addLayout(row);
  p->resize(90, std::max(44, p->sizeHint().height()));
  return p;
}

// The order of the steps matters. The callbacks given to idle_ use timLockSleep, which is created
// further down, so idle_ must not be driven before that; the dispatch hook that drives it is
// installed last. Fields must exist before they are named, filtered, hidden and arranged.
TDownOrder_Form::TDownOrder_Form(TicketEngine& engine, TicketPrompter& prompter, TicketTimer& timer,
                                 const TicketOptions& options, BrtchGroupList& groups, TicketHost& host,
                                 std::string dataFolder, QWidget* parent)
    : QWidget(parent),
      engine_(engine),
      options_(options),
      groups_(groups),
      host_(host),
      dataFolder_(std::move(dataFolder)),
      submit_(engine, prompter, timer, options_, groups),
      idle_([this](bool run) { run ? timLockSleep->start() : timLockSleep->stop(); },
            [this] { host_.RunAction("系统锁定"); }) {
  setWindowTitle("委托下单");
  panLeft = new QWidget(this);
  panLeft->setObjectName("panLeft");
  panClient = new QWidget(this);
  panClient->setObjectName("panClient");
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(panLeft, 1);
  outer->addWidget(panClient);

  cbxIf = new QCheckBox("条件&T", panLeft);
  cbkEOL = new QCheckBox("平开&L", panLeft);
  cbkQuick = new QCheckBox("快速&K", panLeft);
  ckBrtch = new QCheckBox("批量&B", panLeft);
  // The check boxes stand one above the other, each as high as its font needs.
  int y = 0;
  for (QCheckBox* c : {cbxIf, cbkEOL, cbkQuick}) {
    c->setGeometry(4, y, c->sizeHint().width(), c->sizeHint().height());
    y += c->height();
  }
  ckBrtch->setGeometry(std::max(70, cbxIf->geometry().right() + 6), 0, ckBrtch->sizeHint().width(),
                       ckBrtch->sizeHint().height());
  EHint = new QLabel(panLeft);
  EHint->setGeometry(140, 0, 700, std::max(14, EHint->sizeHint().height()));

  // Fields in the order the form declares them (the default field order).
  EBs = new TicketLabeledEdit("买/卖", 4, panLeft);
  EOl = new TicketLabeledEdit("开/平", 4, panLeft);
  ledTriggerCondition = new TicketLabeledEdit("条件", 4, panLeft);
  ledTriggerMode = new TsComboBox;
  ledTriggerMode->addItems({"最新价", "买价", "卖价"});
  ledTriggerMode->setCurrentIndex(-1);
  ledTriggerMode->installEventFilter(this);
  panTriggerMode = MakePanel("触发方式", ledTriggerMode, nullptr);
  EVol = MakeEdit(10);
  udVol = new TicketUpDown(nullptr);
  panVol = MakePanel("委托数量", EVol, udVol);
  EPrice = MakeEdit(0);
  udPrice = new TicketUpDown(nullptr);
  panPrice = MakePanel("委托价格", EPrice, udPrice);
  ledTriggerPrice = MakeEdit(0);
  udTriggerPrice = new TicketUpDown(nullptr);
  panTriggerPrice = MakePanel("触发价格", ledTriggerPrice, udTriggerPrice);
  ledCustomer = new TicketLabeledEdit("客户帐号", 16, panLeft);
  sedVolMultiple = MakeEdit(3);
  udVolMultiple = new TicketUpDown(nullptr);
  panVolMultiple = MakePanel("数量倍率", sedVolMultiple, udVolMultiple);
  sedDxVol = MakeEdit(0);
  UpDown1 = new TicketUpDown(nullptr);
  panDxVol = MakePanel("数量增量", sedDxVol, UpDown1);
  sedDxPrice = MakeEdit(0);
  UpDown2 = new TicketUpDown(nullptr);
  panDxPrice = MakePanel("价格增量", sedDxPrice, UpDown2);
  sedCount = MakeEdit(0, "1");
  UpDown3 = new TicketUpDown(nullptr);
  panCount = MakePanel("下单次数", sedCount, UpDown3);
  ECode = new TicketLabeledEdit("合约代码", 18, panLeft);
  sbtnCode = new QLabel("合约代码", panLeft);
  // The entries must stand in the same order as TicketFormFieldNames(), because FindFieldControl
  // uses a name's position there as the index here. A field added to one list needs its
  // counterpart at the same place in the other.
  formFields_ = {EBs, EOl, ledTriggerCondition, panTriggerMode, panVol, panPrice, panTriggerPrice, ledCustomer,
                 panVolMultiple, panDxVol, panDxPrice, panCount, ECode};
  for (TicketLabeledEdit* e : {EBs, EOl, ledTriggerCondition, ledCustomer, ECode}) {
    e->installEventFilter(this);
    e->OnRefused = [this, e] { SetHintText(S(e->EditLabel->text()) + "位数已满，输入未被接受", true); };
    e->resize(e == ECode ? 90 : e == ledCustomer ? 90 : 50, std::max(26, e->sizeHint().height()));
  }
  const std::pair<TicketUpDown*, TsEdit*> upDowns[] = {{udVol, EVol},          {udPrice, EPrice},
                                                       {udTriggerPrice, ledTriggerPrice},
                                                       {udVolMultiple, sedVolMultiple},
                                                       {UpDown1, sedDxVol},    {UpDown2, sedDxPrice},
                                                       {UpDown3, sedCount}};
  for (auto [ud, edit] : upDowns) ud->OnStep = [this, edit = edit](bool up) { Step(edit, up); };
  struct Name {
    QObject* o;
    const char* n;
  };
  // These names are more than labels for debugging: btnEnterClick finds the control a failed check
  // refers to by its object name, so renaming one breaks that link.
  for (Name n : {Name{cbxIf, "cbxIf"}, {cbkEOL, "cbkEOL"}, {cbkQuick, "cbkQuick"}, {ckBrtch, "ckBrtch"},
                 {EHint, "EHint"}, {EBs, "EBs"}, {EOl, "EOl"}, {ledTriggerCondition, "ledTriggerCondition"},
                 {panTriggerMode, "panTriggerMode"}, {ledTriggerMode, "ledTriggerMode"}, {panVol, "panVol"},
                 {EVol, "EVol"}, {udVol, "udVol"}, {panPrice, "panPrice"}, {EPrice, "EPrice"}, {udPrice, "udPrice"},
                 {panTriggerPrice, "panTriggerPrice"}, {ledTriggerPrice, "ledTriggerPrice"},
                 {udTriggerPrice, "udTriggerPrice"}, {ledCustomer, "ledCustomer"},
                 {panVolMultiple, "panVolMultiple"}, {sedVolMultiple, "sedVolMultiple"},
                 {udVolMultiple, "udVolMultiple"}, {panDxVol, "panDxVol"}, {sedDxVol, "sedDxVol"},
                 {UpDown1, "UpDown1"}, {panDxPrice, "panDxPrice"}, {sedDxPrice, "sedDxPrice"}, {UpDown2, "UpDown2"},
                 {panCount, "panCount"}, {sedCount, "sedCount"}, {UpDown3, "UpDown3"}, {ECode, "ECode"},
                 {sbtnCode, "sbtnCode"}})
    n.o->setObjectName(n.n);

  auto* right = new QGridLayout(panClient);
  btnEnter = new QPushButton("确定(&Y)");
  btnSetSort = new QPushButton("顺序");
  btnCover = new QPushButton("埋单(&P)");
  btnAuto = new QPushButton("自动单");
  btnBB = new QPushButton("买价买进");
  btnBA = new QPushButton("买价卖出");
  btnAB = new QPushButton("卖价买进");
  btnAA = new QPushButton("卖价卖出");
  const std::pair<QPushButton*, const char*> quick[] = {{btnBB, "等同于快速下单的【买价买进1】"},
                                                        {btnBA, "等同于快速下单的【买价卖出1】"},
                                                        {btnAB, "等同于快速下单的【卖价买进1】"},
                                                        {btnAA, "等同于快速下单的【卖价卖出1】"}};
  for (auto [b, tip] : quick) {
    b->setToolTip(tip);
    b->setEnabled(false);
    b->hide();
  }
  btnEnter->setObjectName("btnEnter");
  btnSetSort->setObjectName("btnSetSort");
  btnCover->setObjectName("btnCover");
  btnAuto->setObjectName("btnAuto");
  stBidHoldVol = new TShapeBtn;
  stBidHoldVol->SetCaption("持买 0");
  stAskHoldVol = new TShapeBtn;
  stAskHoldVol->SetCaption("持卖 0");
  right->addWidget(btnEnter, 0, 0);
  right->addWidget(btnCover, 0, 1);
  right->addWidget(btnAuto, 0, 2);
  right->addWidget(btnSetSort, 0, 3);
  right->addWidget(btnBB, 1, 0);
  right->addWidget(btnBA, 1, 1);
  right->addWidget(btnAB, 1, 2);
  right->addWidget(btnAA, 1, 3);
  right->addWidget(stBidHoldVol, 2, 0);
  right->addWidget(stAskHoldVol, 2, 1);
  // The three buttons share one handler, which tells them apart by object name when SubmitModeOf
  // picks the submit mode.
  for (QPushButton* b : {btnEnter, btnCover, btnAuto})
    connect(b, &QPushButton::clicked, this, [this, b] { btnEnterClick(b->objectName().toStdString()); });
  connect(btnSetSort, &QPushButton::clicked, this, [this] {
    TDownOrder_Setup_Form dialog(*this, this);
    plat::ShowModalForm(dialog);
  });
  connect(cbxIf, &QCheckBox::clicked, this, [this] { cbxIfClick(); });
  connect(ckBrtch, &QCheckBox::clicked, this, [this] { ckBrtchClick(); });
  connect(cbkQuick, &QCheckBox::clicked, this, [this] { cbkQuickClick(); });
  // Keeps triggerMode_ in step with the list: index 0 is '1', index 1 is '2', index 2 is '3', and
  // no selection is '\0'.
  connect(ledTriggerMode, &QComboBox::currentIndexChanged, this, [this](int i) {
    triggerMode_ = i >= 0 ? static_cast<char>('1' + i) : '\0';
  });
  // textChanged also fires for text set by the program, so "--" is replaced whatever its source.
  // The setText inside fires the signal again with "0", which no longer matches.
  for (QLineEdit* e : {static_cast<QLineEdit*>(EPrice), static_cast<QLineEdit*>(ledTriggerPrice)})
    connect(e, &QLineEdit::textChanged, this, [e](const QString& t) {
      if (t == "--") e->setText("0");
    });
  connect(ECode, &QLineEdit::textChanged, this, [this] { RefreshHoldVol(); });

  // A repeating timer, so a timed hint is wiped after five seconds and the timer runs on until
  // SetHintText stops or restarts it.
  Timer1 = new QTimer(this);
  Timer1->setInterval(kHintMs);
  connect(Timer1, &QTimer::timeout, this, [this] { EHint->clear(); });
  timLockSleep = new QTimer(this);
  timLockSleep->setInterval(kMinuteMs);
  connect(timLockSleep, &QTimer::timeout, this, [this] { LockMinuteElapsed(); });

  // These fields appear on demand: the trigger fields with cbxIf, the multiplier with cbkQuick,
  // the increments and the count with ckBrtch. The customer field is shown below for trader users.
  for (QWidget* hidden : {static_cast<QWidget*>(panTriggerMode), static_cast<QWidget*>(ledTriggerCondition),
                          static_cast<QWidget*>(panTriggerPrice), static_cast<QWidget*>(ledCustomer),
                          static_cast<QWidget*>(panVolMultiple), static_cast<QWidget*>(panDxVol),
                          static_cast<QWidget*>(panDxPrice), static_cast<QWidget*>(panCount)})
    hidden->hide();
  panLeft->installEventFilter(this);
  panClient->installEventFilter(this);

  // Field order: the user's file, else the form's.
  if (auto loaded = LoadFieldOrder(dataFolder_ + kFieldOrderFile))
    fieldNames_ = BindFieldNames(*loaded, TicketFormFieldNames());
  else
    fieldNames_ = TicketFormFieldNames();
  WindowColourLabelledEdits();
  const bool batch = BatchAvailable();
  ckBrtch->setEnabled(batch);
  ckBrtch->setVisible(batch);
  if (batch) {
    EHint->move(ckBrtch->x() + ckBrtch->sizeHint().width() + 5, EHint->y());
    if (TOrderWork::IsPersonalUser(engine_.UserType())) ckBrtch->setText("批次&B");
  }
  // Users who are neither traders nor entitled to batches lose the three batch fields from the
  // order as well, so the order dialog does not list them.
  if (TOrderWork::IsTraderUser(engine_.UserType())) {
    ledCustomer->show();
  } else if (!batch) {
    std::erase_if(fieldNames_, [](const std::string& n) { return n == "价格增量" || n == "数量增量" || n == "下单次数"; });
  }
  SetHintText(std::nullopt, false);
  // Up and Down either step a value or move the focus. Switching the stepping off when they act as
  // Tab lets eventFilter fall through to MoveFocusByKey.
  SetArrowKeys(!options_.UpDownIsTab);
  ArrangeFields();
  EBs->EditLabel->installEventFilter(this);
  EOl->EditLabel->installEventFilter(this);
  // Every message the application takes passes the ticket first: the idle minutes count there.
  // Input into plain widgets reaches the hook through the platform's input filter.
  plat::detail::EnsureInputFilter();
  // The hook returned by the call is kept and run after the idle count, so earlier hooks go on
  // working and decide the result. Messages are counted only while the main window is visible.
  previousHook_ = plat::SetPreDispatchHook([this](plat::MSG& m) {
    if (host_.MainVisible()) ServeIdleLock(IsUserInputMessage(m.message, m.lParam));
    return previousHook_ ? previousHook_(m) : false;
  });
}

// Puts back the hook found at construction, since the installed one captures this object. Hooks
// set after the ticket's must therefore be removed before the ticket is destroyed.
TDownOrder_Form::~TDownOrder_Form() { plat::SetPreDispatchHook(std::move(previousHook_)); }

bool TDownOrder_Form::BatchAvailable() const {
  const char t = engine_.UserType();
  return TOrderWork::IsUserType4(t) || (TOrderWork::IsPersonalUser(t) && engine_.ProtocolAtLeast22());
}

// Tells the two meanings of ckBrtch apart: for personal users it opens the increment and count
// fields, for others it turns the customer field into a batch group number.
bool TDownOrder_Form::GroupMode() const {
  return ckBrtch->isChecked() && !TOrderWork::IsPersonalUser(engine_.UserType());
}

// Each showing starts with an empty ticket. The layout is redone first, so that ClearInput's
// closing FocusItem(1) works on the current fields.
void TDownOrder_Form::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  ArrangeFields();
  SetShowButtons(!options_.HideBtn);
  ClearInput();
  ApplyHoldVolStyle();
}

std::string TDownOrder_Form::GetCode() const { return S(ECode->text()); }

// Takes a snapshot of the ticket. Direction and offset are worked out anew from the displayed
// text, while trigger mode, condition and price come from members. triggerPrice_ has to be
// refreshed before this call, as btnEnterClick does.
TicketInput TDownOrder_Form::ReadInput() const {
  TicketInput in;
  in.direct = TOrderWork::DirectFromText(S(EBs->text()));
  in.offset = TOrderWork::OffsetFromText(S(EOl->text()));
  in.contract = engine_.RegisteredCode(GetCode());
  in.priceText = S(EPrice->text());
  in.triggerPriceText = S(ledTriggerPrice->text());
  in.volText = S(EVol->text());
  in.conditional = cbxIf->isChecked();
  in.triggerMode = triggerMode_;
  in.triggerCondition = triggerCondition_;
  in.triggerPrice = triggerPrice_;
  in.quick = cbkQuick->isChecked();
  in.volMultiple = S(sedVolMultiple->text());
  in.batch = ckBrtch->isChecked();
  in.closeThenOpen = cbkEOL->isChecked();
  in.countText = S(sedCount->text());
  in.dxVolText = S(sedDxVol->text());
  in.dxPriceText = S(sedDxPrice->text());
  in.customerText = S(ledCustomer->text());
  return in;
}

void TDownOrder_Form::btnEnterClick(const std::string& senderName) {
  direct_ = TOrderWork::DirectFromText(S(EBs->text()));
  offset_ = TOrderWork::OffsetFromText(S(EOl->text()));
  if (cbxIf->isChecked()) triggerPrice_ = TextNumber(S(ledTriggerPrice->text()));
  const TicketInput in = ReadInput();
  // The customer entry counts for the checks only if the user could have filled it in, that is, if
  // it is enabled and not hidden.
  const bool customerShown = ledCustomer->isEnabled() && ledCustomer->isVisibleTo(this);
  const auto checks = submit_.CheckEntry(in, customerShown);
  if (!checks.empty()) {
    // Each failed check is collected together with its control; the extra call with an empty
    // message and true ends the round. Nothing is submitted if there was even one.
    for (const TicketCheck& c : checks) CollectCheckMessage(c.message, findChild<QWidget*>(Q(c.control)), false);
    CollectCheckMessage({}, nullptr, true);
    return;
  }
  const char mode = TicketSubmit::SubmitModeOf(senderName, in.conditional);
  // The market flag is a text comparison on the trimmed price: "0" sets it, "0.0" or an empty
  // field does not.
  SubmitOrder(engine_.CurrentAccount(), in.volText, in.priceText == "0", mode);
  // SubmitOrder returns no result, so these steps run whatever became of the order. The direction
  // may be cleared only now, because SubmitOrder reads the fields again.
  if (options_.ClearDirection) SetDirect(std::nullopt);
  if (options_.ReturnToOrder) host_.RunAction(options_.TwoColumns ? "所有挂单" : "委托信息");
  FocusItem(options_.ActiveDownIndex);
}

// Reads the fields afresh, but takes account, volume and market flag from the caller. With the
// order bar not shown and OrderHide set it returns without a message and sends nothing.
void TDownOrder_Form::SubmitOrder(const std::string& account, const std::string& volText, bool market,
                                  char submitMode, bool adaptToday) {
  if (!host_.OrderBarShown() && options_.OrderHide) return;
  TicketInput in = ReadInput();
  in.adaptToday = adaptToday;
  submit_.SubmitOrder(in, account, volText, market, submitMode);
}

// Uses the first character of the text; no text or an empty one clears the direction. '1' also
// presets trigger condition '1', and '3' presets '2'. Other values leave the condition as it was,
// so clearing the direction does not clear the condition.
void TDownOrder_Form::SetDirect(std::optional<std::string> text) {
  direct_ = text && !text->empty() ? (*text)[0] : '\0';
  EBs->setText(Q(DirectText(direct_)));
  if (direct_ == '1') SetTriggerCondition('1');
  if (direct_ == '3') SetTriggerCondition('2');
}

// Accepts '1' to '3', or nothing to clear. Any other character leaves offset_ alone, and the field
// is rewritten from the value kept.
void TDownOrder_Form::SetOffset(std::optional<std::string> text) {
  const char c = text && !text->empty() ? (*text)[0] : '\0';
  if (c == '\0' || (c >= '1' && c <= '3')) offset_ = c;
  EOl->setText(Q(OffsetText(offset_)));
}

void TDownOrder_Form::SetTriggerCondition(char c) {
  triggerCondition_ = c;
  ledTriggerCondition->setText(Q(ConditionText(c)));
}

// Mode '2' selects index 1; anything outside '1' to '3' deselects. The member is set here as well
// because the combo box sends no change signal when the index stays the same.
void TDownOrder_Form::SetTriggerMode(char c) {
  ledTriggerMode->setCurrentIndex(c >= '1' && c <= '3' ? c - '1' : -1);
  triggerMode_ = c >= '1' && c <= '3' ? c : '\0';
}

// In group mode a single configured group is taken whatever the text says; with several, the text
// must name one, or nothing changes. The engine's account becomes the group's RefCustomer, not the
// group number displayed. Outside group mode the trimmed text itself becomes the account.
void TDownOrder_Form::SetCustomer(const std::string& text) {
  if (GroupMode()) {
    BrtchGroupRecord* g = groups_.groups.size() == 1 ? groups_.groups[0].get() : FindBrtchGroup(groups_, text);
    if (!g) return;
    ledCustomer->setText(Q(g->GroupNo));
    engine_.SetCurrentAccount(g->RefCustomer);
    return;
  }
  ledCustomer->setText(Q(TrimText(text)));
  engine_.SetCurrentAccount(S(ledCustomer->text()));
}

// Fills the ticket from a record; a null package changes nothing. Direction and offset go through
// their setters, so the members and the trigger condition follow the text.
void TDownOrder_Form::FillFromPackage(const TISO8583Package* pkg) {
  if (!pkg) return;
  ECode->setText(Q(pkg->FStr(18)));
  EVol->setText(Q(pkg->FStr(37)));
  EPrice->setText(Q(pkg->FStr(30)));
  SetDirect(pkg->FStr(29));
  SetOffset(pkg->FStr(28));
}

// With PriceOnContractChange set, a price is filled once per contract: entering the field for a
// new code fills it, and coming back with the same code keeps what was typed. The tail is selected
// either way.
void TDownOrder_Form::FillPrice(const RecSingleQuote& quote) {
  const std::optional<double> price = PriceToFill(options_.FillPriceKind, quote, direct_);
  const std::string code = GetCode();
  if (price && (code != lastFilled_ || !options_.PriceOnContractChange))
    EPrice->setText(Q(engine_.FormatPrice(code, *price, "UnUses")));
  SelectPriceTail(EPrice);
}

void TDownOrder_Form::SelectPriceTail(QLineEdit* edit) {
  if (options_.PriceCursorTail <= 0) return;
  const auto [start, count] = PriceTailSelection(static_cast<int>(edit->text().size()), options_.PriceCursorTail);
  edit->setSelection(start, count);
}

// Empties the entry fields without changing the engine's current account. The trigger condition
// needs its own call, since clearing the direction leaves it standing. The volume multiplier is
// not reset here.
void TDownOrder_Form::ClearInput() {
  SetDirect(std::nullopt);
  ECode->clear();
  EVol->clear();
  EPrice->clear();
  SetOffset(std::nullopt);
  SetTriggerMode('\0');
  SetTriggerCondition('\0');
  ledTriggerPrice->clear();
  ledCustomer->clear();
  sedDxVol->clear();
  sedDxPrice->clear();
  sedCount->clear();
  FocusItem(1);
}

// Lists the usable inputs in the order of fieldNames_. A field is either an input itself or a
// panel whose direct children are searched. Visibility is tested relative to the ticket, so the
// list is also right while the ticket itself is hidden.
std::vector<QWidget*> TDownOrder_Form::Inputs() {
  std::vector<QWidget*> out;
  auto usable = [this](QWidget* w) { return w->isVisibleTo(this) && w->isEnabled(); };
  for (const std::string& name : fieldNames_) {
    QWidget* w = FindFieldControl(name);
    if (!w || !w->isVisibleTo(this)) continue;
    if (IsInputWidget(w)) {
      if (w->isEnabled()) out.push_back(w);
      continue;
    }
    for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (IsInputWidget(child) && usable(child)) out.push_back(child);
  }
  return out;
}

// Counts from 1. A number out of range returns the ticket itself instead of null, which FocusItem
// recognises as nothing to focus; callers must allow for it.
QWidget* TDownOrder_Form::GetNthInput(int n) {
  const auto inputs = Inputs();
  return n >= 1 && n <= static_cast<int>(inputs.size()) ? inputs[n - 1] : this;
}

QWidget* TDownOrder_Form::GetFirstInput() { return GetNthInput(1); }

QWidget* TDownOrder_Form::GetLastInput() {
  const auto inputs = Inputs();
  return inputs.empty() ? this : inputs.back();
}

void TDownOrder_Form::FocusItem(int n) {
  QWidget* w = GetNthInput(n);
  if (w == this || !w->isVisibleTo(this)) return;
  w->setFocus();
  // Calling setFocus on the widget that already has the focus sends no FocusIn, so the enter steps
  // are run here directly to make sure of them.
  if (auto* e = dynamic_cast<TsEdit*>(w)) {
    if (e == EPrice || e == ledTriggerPrice || e == sedDxPrice) PriceEnter(e);
    else if (e == EVol || e == sedDxVol || e == sedCount) VolumeEnter();
  }
}

// No text clears the line but leaves the timer alone. Otherwise ComposeHint combines the new text
// with what is shown, so callers wanting a fresh line clear it first. With startTimer the five
// seconds begin again; without it the hint stays until replaced.
void TDownOrder_Form::SetHintText(const std::optional<std::string>& text, bool startTimer) {
  if (!text) {
    EHint->clear();
    return;
  }
  EHint->setText(Q(ComposeHint(EHint->text().toStdString(), *text)));
  startTimer ? Timer1->start() : Timer1->stop();
}

void TDownOrder_Form::ShowAvailableVolume(const std::string& contract) {
  const std::string account = engine_.CurrentAccount();
  const int openable =
      engine_.Closing() ? 0 : engine_.CalcOrderMargin(account, contract, TextNumber(S(EPrice->text())), 1.0);
  // Closing works on the opposite side: a buy ('1') looks at what can be closed on side '3'. Any
  // other direction, an unset one included, looks at side '1'.
  const char side = direct_ == '1' ? '3' : '1';
  const std::int32_t today = engine_.GetCanCloseVol(side, account, contract, true, true, options_.CloseCancels);
  const std::int32_t all = engine_.GetCanCloseVol(side, account, contract, false, true, options_.CloseCancels);
  const bool apart = TOrderWork::HasCloseToday(engine_.GetExchangeOf(contract));
  SetHintText(AvailableVolumeText(openable, apart, today, all), false);
}

// Kind 0 asks for the typed contract and kind 1 passes no contract. Other kinds blank the host's
// text and return before the captions are touched. It runs on each change of the code field, so
// half-typed codes are asked for too.
void TDownOrder_Form::RefreshHoldVol() {
  std::int32_t buy = 0, sell = 0;
  if (options_.StatusBarHoldKind == 0)
    engine_.GetBuySellHold(buy, sell, GetCode());
  else if (options_.StatusBarHoldKind == 1)
    engine_.GetBuySellHold(buy, sell, {});
  else {
    host_.SetHoldVolText({});
    return;
  }
  host_.SetHoldVolText("持买 " + std::to_string(buy) + "  持卖 " + std::to_string(sell));
  SetHoldVolCaptions(buy, sell);
}

void TDownOrder_Form::SetHoldVolCaptions(std::int32_t buy, std::int32_t sell) {
  if (!options_.ShowHoldVolInOrderBar) return;
  stBidHoldVol->SetCaption(Q("持买 " + std::to_string(buy)));
  stAskHoldVol->SetCaption(Q("持卖 " + std::to_string(sell)));
}

// The held volume is shown either on the ticket or by the host, not in both places, hence the
// negated flag in the last call.
void TDownOrder_Form::ApplyHoldVolStyle() {
  const bool on = options_.ShowHoldVolInOrderBar;
  stBidHoldVol->setVisible(on);
  stAskHoldVol->setVisible(on);
  stBidHoldVol->Pen = QPen(FromBgr(options_.RiseColor));
  stAskHoldVol->Pen = QPen(FromBgr(options_.FallColor));
  stBidHoldVol->Brush = QBrush(FromBgr(options_.QuoteBackColor));
  stAskHoldVol->Brush = QBrush(FromBgr(options_.QuoteBackColor));
  stBidHoldVol->update();
  stAskHoldVol->update();
  host_.SetHoldVolVisible(!on);
}

// Shows or hides all buttons but btnEnter; the two volume displays are left to ApplyHoldVolStyle.
// Standing alone, btnEnter is made 6 pixels taller than an entry field instead of matching
// btnCover.
void TDownOrder_Form::SetShowButtons(bool show) {
  for (QWidget* w : panClient->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (w != btnEnter && w != stBidHoldVol && w != stAskHoldVol) w->setVisible(show);
  if (show)
    btnEnter->setFixedHeight(btnCover->sizeHint().height());
  else
    btnEnter->setFixedHeight(EBs->height() + 6);
}

// Covers the same four pairs as the arrow table in eventFilter; the two lists have to be changed
// together.
void TDownOrder_Form::SetArrowKeys(bool on) {
  for (TicketUpDown* ud : {udVol, udPrice, udTriggerPrice, udVolMultiple}) ud->arrowKeys = on;
}

// Gives the inputs the button colour while quick mode is on, and the normal base colour when it is
// off.
void TDownOrder_Form::SetQuickColors(bool on) {
  const QColor c = on ? palette().color(QPalette::Button) : palette().color(QPalette::Base);
  for (QWidget* w : findChildren<QWidget*>())
    if (IsInputWidget(w)) {
      QPalette p = w->palette();
      p.setColor(QPalette::Base, c);
      w->setPalette(p);
    }
}

void TDownOrder_Form::WindowColourLabelledEdits() {
  const QColor window = palette().color(QPalette::Base);
  for (TicketLabeledEdit* e : {EBs, EOl, ledTriggerCondition, ledCustomer, ECode}) {
    QPalette p = e->palette();
    p.setColor(QPalette::Base, window);
    e->setPalette(p);
  }
}

// Stores the order after matching it against the form's names. It neither moves the fields nor
// writes the file; callers follow up with ArrangeFields and SaveFieldNames.
void TDownOrder_Form::SetFieldNames(std::vector<std::string> names) {
  fieldNames_ = BindFieldNames(names, TicketFormFieldNames());
  WindowColourLabelledEdits();
}

// Returns false, with the order unchanged, if the default file cannot be loaded.
bool TDownOrder_Form::LoadDefaultFieldNames() {
  auto loaded = LoadFieldOrder(dataFolder_ + kDefaultFieldOrderFile);
  if (!loaded) return false;
  SetFieldNames(std::move(*loaded));
  return true;
}

void TDownOrder_Form::SaveFieldNames() { SaveFieldOrder(fieldNames_, dataFolder_ + kFieldOrderFile); }

// Translates a field name by its position in the form's list; an unknown name gives null, which
// the callers skip.
QWidget* TDownOrder_Form::FindFieldControl(const std::string& name) const {
  const auto& form = TicketFormFieldNames();
  const auto it = std::find(form.begin(), form.end(), name);
  return it == form.end() ? nullptr : formFields_[it - form.begin()];
}

// Places the visible fields from left to right in the user's order, starting right of cbkQuick,
// and chains the Tab order the same way. Has to run after anything that shows, hides or reorders a
// field, or gaps and stale captions remain.
void TDownOrder_Form::ArrangeFields() {
  int x = 5;
  if (cbkQuick->parentWidget() == panLeft) x = cbkQuick->x() + cbkQuick->sizeHint().width() + 5;
  // Field names sit below the hint line and the edits below their names, all as high as their fonts need.
  int labelY = EHint->geometry().bottom() + 1;
  if (ckBrtch->isVisibleTo(panLeft)) labelY = std::max(labelY, ckBrtch->geometry().bottom() + 1);
  const int editY = labelY + EBs->EditLabel->sizeHint().height();
  QWidget* previous = nullptr;
  for (const std::string& name : fieldNames_) {
    QWidget* w = FindFieldControl(name);
    if (!w || !w->isVisibleTo(this)) continue;
    auto* labelled = dynamic_cast<TicketLabeledEdit*>(w);
    w->move(x, labelled ? editY : labelY);
    if (labelled) {
      labelled->EditLabel->setGeometry(x, labelY, labelled->EditLabel->sizeHint().width(), editY - labelY);
      labelled->EditLabel->setVisible(true);
    }
    if (previous) QWidget::setTabOrder(previous, w);
    previous = w;
    // The next field starts 10 pixels after the wider of field and caption: at x 100 with a field
    // of 50 and a caption of 60, it starts at 170.
    x = w->x() + std::max(w->width(), labelled ? labelled->EditLabel->width() : 0) + 10;
  }
  // Captions are siblings of their edits, so hiding an edit does not hide its caption; this brings
  // the two back in line.
  for (TicketLabeledEdit* e : {EBs, EOl, ledTriggerCondition, ledCustomer})
    e->EditLabel->setVisible(e->isVisibleTo(this));
  // The code's static text stands where its label would.
  sbtnCode->setGeometry(ECode->EditLabel->geometry());
  sbtnCode->setVisible(ECode->isVisibleTo(this));
  ECode->EditLabel->hide();
  FitLeftPanel();
}

void TDownOrder_Form::FitLeftPanel() {
  // The panel holds its controls whole; the hint line only needs room for a short hint.
  int right = EHint->x() + kHintMinWidth, bottom = 0;
  for (QWidget* w : panLeft->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!w->isVisibleTo(panLeft)) continue;
    // right() is the last pixel inside the widget, so 1 is added to get the width needed. The hint
    // line is left out because its width follows the panel, and counting it would keep the panel
    // from shrinking.
    if (w != EHint) right = std::max(right, w->geometry().right() + 1);
    bottom = std::max(bottom, w->geometry().bottom() + 1);
  }
  panLeft->setMinimumSize(right + 5, bottom + 2);
}

// Shows the trigger fields and disables btnCover and btnAuto while the order is conditional. It
// hangs on the clicked signal, which setChecked does not send, so code that sets the box must call
// this itself.
void TDownOrder_Form::cbxIfClick() {
  const bool on = cbxIf->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(panTriggerMode), static_cast<QWidget*>(panTriggerPrice),
                     static_cast<QWidget*>(ledTriggerCondition)})
    w->setVisible(on);
  btnCover->setEnabled(!on);
  btnAuto->setEnabled(!on);
  ArrangeFields();
}

void TDownOrder_Form::cbkQuickClick() {
  const bool on = cbkQuick->isChecked();
  SetQuickColors(on);
  panVolMultiple->setVisible(on);
  // The multiplier starts from 1 on switching quick mode on and on switching it off, so an earlier
  // value is not carried over.
  sedVolMultiple->setText("1");
  ArrangeFields();
}

// For personal users it only toggles the increment and count fields. For others it switches
// ledCustomer between group number and customer account: a single group is filled in and locked,
// several leave the field empty for typing.
void TDownOrder_Form::ckBrtchClick() {
  const bool on = ckBrtch->isChecked();
  if (TOrderWork::IsPersonalUser(engine_.UserType()) && engine_.ProtocolAtLeast22()) {
    panDxPrice->setVisible(on);
    panDxVol->setVisible(on);
    panCount->setVisible(on);
    ArrangeFields();
    return;
  }
  // Undoes the lock a single group may have left from an earlier click.
  ledCustomer->setReadOnly(false);
  if (on) {
    ledCustomer->EditLabel->setText("批量组号");
    if (groups_.groups.size() == 1) {
      ledCustomer->setText(Q(groups_.groups[0]->GroupNo));
      ledCustomer->setReadOnly(true);
      engine_.SetCurrentAccount(groups_.groups[0]->RefCustomer);
    } else {
      ledCustomer->clear();
    }
  } else {
    ledCustomer->EditLabel->setText("客户帐号");
    // Leaving batch mode brings back the engine's current account, which may be the one a group
    // selected. The account "*" is shown as an empty field.
    const std::string account = engine_.CurrentAccount();
    ledCustomer->setText(account == "*" ? QString() : Q(account));
  }
}

// Runs when the code field loses the focus. TranslateShortCode may rewrite the code in place, and
// the later steps use the translated form. The hint is cleared before the check so that a message
// about an unregistered code does not join an old one. An empty code leaves everything as it was.
void TDownOrder_Form::CodeExit() {
  std::string code = GetCode();
  if (code.empty()) return;
  if (engine_.TranslateShortCode(code)) ECode->setText(Q(code));
  SetHintText(std::nullopt, false);
  if (!engine_.ContractExists(code)) SetHintText(code + "没有注册", true);
  if (options_.ChgSelMarket) host_.ShowContract(code);
}

void TDownOrder_Form::CustomerExit() {
  std::string text = S(ledCustomer->text());
  if (GroupMode()) {
    if (BrtchGroupRecord* g = FindBrtchGroup(groups_, text)) engine_.SetCurrentAccount(g->RefCustomer);
  } else {
    // The field is rewritten with the result before the account is set, so the account selected is
    // the one displayed. An empty result leaves the current account in place.
    text = PadLeft(text, options_.PadChar, options_.AccountLength, options_.PadAccount);
    ledCustomer->setText(Q(text));
    if (!text.empty()) engine_.SetCurrentAccount(text);
  }
  if (!engine_.CustomerInfoAllowed()) return;
  if (engine_.IsCustomer(text))
    SetHintText(engine_.CustomerInfo(text) + kHintCustomerEnd, true);
  else
    SetHintText("客户" + text + "信息不存在" + kHintCustomerEnd, true);
}

// Prepares a price field on entry: limit hint, price fill for EPrice alone, then the contract's
// input format. Without a quote the hint is cleared and nothing is filled, but the format is still
// asked for.
void TDownOrder_Form::PriceEnter(QLineEdit* edit) {
  const std::string code = GetCode();
  const RecSingleQuote* q = engine_.SingleQuote(code);
  if (q) {
    SetHintText(LimitPriceHint(engine_.FormatPrice(code, q->LimitDown, "UnUses"),
                               engine_.FormatPrice(code, q->LimitUp, "UnUses")),
                false);
    if (edit == EPrice) {
      FillPrice(*q);
      // Has to follow FillPrice, which compares the code with lastFilled_ to notice a new
      // contract. Set earlier, the two would be equal and the option PriceOnContractChange would
      // block the fill.
      lastFilled_ = code;
    }
  } else {
    SetHintText(std::nullopt, false);
  }
  int maxLength = 0, intDigits = 0;
  if (auto* own = dynamic_cast<TsEdit*>(edit); own && engine_.PriceEditFormat(code, q, maxLength, intDigits)) {
    own->SetFormat(maxLength, intDigits);
  }
}

// Supplies a default volume when EVol holds nothing or zero; a volume already typed is kept.
// Entering sedDxVol or sedCount runs it too, and the default and the selection still apply to
// EVol. Without a contract code it does nothing.
void TDownOrder_Form::VolumeEnter() {
  const std::string code = GetCode();
  if (code.empty()) return;
  if (TextInteger(S(EVol->text())) == 0) {
    const std::int32_t v = engine_.GetDefaultOrderVol(code, offset_);
    if (v > 0) EVol->setText(QString::number(v));
  }
  EVol->selectAll();
  ShowAvailableVolume(code);
}

// Entering the ticket makes its visible customer field the source of the engine's account again.
// An empty field or an unknown group leaves the account unchanged.
void TDownOrder_Form::EnterTicket() {
  host_.TicketEntered();
  if (!ledCustomer->isVisibleTo(this)) return;
  const std::string text = S(ledCustomer->text());
  if (GroupMode()) {
    if (BrtchGroupRecord* g = FindBrtchGroup(groups_, text)) engine_.SetCurrentAccount(g->RefCustomer);
  } else if (!text.empty()) {
    engine_.SetCurrentAccount(text);
  }
}

// One entry point for arrows, wheel and arrow keys. The rule depends on the field: both increments
// have their own signed handling, while volume and count share the plain one. Edits not named here
// are ignored.
void TDownOrder_Form::Step(QLineEdit* edit, bool up) {
  const std::string text = S(edit->text());
  std::string next;
  if (edit == EPrice || edit == ledTriggerPrice || edit == sedDxPrice)
    next = engine_.StepPrice(GetCode(), text, edit == sedDxPrice, up);
  else if (edit == EVol || edit == sedCount)
    next = StepVolume(text, up);
  else if (edit == sedDxVol)
    next = StepSignedVolume(text, up);
  else if (edit == sedVolMultiple)
    next = StepMultiple(text, up, options_.VolMulDot);
  else
    return;
  edit->setText(Q(next));
}

// Replaces the stored options. Button visibility and the held-volume style follow at the next
// showEvent, and the arrow-key flags when SetArrowKeys is called.
void TDownOrder_Form::SetOptions(const TicketOptions& options) {
  options_ = options;
  // A minute already running would still count towards a lock the user switched off.
  if (!options_.AutoLock) idle_.Reset();
}

void TDownOrder_Form::ServeIdleLock(bool userInput) {
  if (options_.AutoLock) idle_.OnMessage(userInput);
}

void TDownOrder_Form::LockMinuteElapsed() { idle_.OnMinute(options_.AutoLockSleep); }

// Returns the hint to show when the character is refused, or null when it is accepted or the field
// is not a number field. It judges single characters, not the whole text, and allows '-' in the
// two increment fields only. Non-ASCII characters arrive as '\0' and are refused.
const char* TDownOrder_Form::NumberFieldRefusing(QObject* field, char key) const {
  const bool digit = key >= '0' && key <= '9';
  if (field == EVol) return digit ? nullptr : "委托数量只能输入整数";
  if (field == sedCount) return digit ? nullptr : "下单次数只能输入整数";
  if (field == sedDxVol) return digit || key == '-' ? nullptr : "数量增量只能输入整数";
  if (field == EPrice) return digit || key == '.' ? nullptr : "委托价格只能输入数字";
  if (field == ledTriggerPrice) return digit || key == '.' ? nullptr : "触发价格只能输入数字";
  if (field == sedVolMultiple) return digit || key == '.' ? nullptr : "数量倍率只能输入数字";
  if (field == sedDxPrice) return digit || key == '.' || key == '-' ? nullptr : "价格增量只能输入数字";
  return nullptr;
}

// Returns true if the key was used to change the field. Alt combinations are left alone, so
// shortcuts such as Alt+Y still reach their buttons.
bool TDownOrder_Form::MoveFocusByKey(QWidget* field, const QKeyEvent& k) {
  if (k.modifiers() & Qt::AltModifier) return false;
  const int key = k.key();
  bool forward = true;
  if (key == Qt::Key_Return || key == Qt::Key_Enter) forward = true;
  else if (options_.UpDownIsTab && (key == Qt::Key_Down || key == Qt::Key_Up)) forward = key == Qt::Key_Down;
  else if (options_.LeftRightIsTab && (key == Qt::Key_Right || key == Qt::Key_Left)) forward = key == Qt::Key_Right;
  else return false;
  // The panels see the keys their children left; the buttons take Enter themselves.
  if (!field || field == panLeft || field == panClient || field == btnEnter || field == btnCover) return false;
  // The field is left as a Tab would leave it, so its leaving steps (the contract's check, the
  // hints) run as they do for Tab.
  QKeyEvent tab(QEvent::KeyPress, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                forward ? Qt::NoModifier : Qt::ShiftModifier);
  // The made-up Tab passes through eventFilter as well. It matches none of the keys above and
  // carries no text, so it is let through and Qt moves the focus.
  QApplication::sendEvent(field, &tab);
  return true;
}

// The central handler for fields, captions and panels. Mouse and focus branches return false, so
// the widgets still act on those events. A key is tried first as a value step, then as a focus
// move, and only then as a character.
bool TDownOrder_Form::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress: {
      auto* k = static_cast<QKeyEvent*>(event);
      const QString t = k->text();
      if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
        // With arrow keys on, an up-down's arrows step its edit.
        const std::pair<TicketUpDown*, QObject*> arrows[] = {
            {udVol, EVol}, {udPrice, EPrice}, {udTriggerPrice, ledTriggerPrice}, {udVolMultiple, sedVolMultiple}};
        for (auto [ud, edit] : arrows)
          if (watched == edit && ud->arrowKeys) {
            Step(static_cast<QLineEdit*>(edit), k->key() == Qt::Key_Up);
            return true;
          }
      }
      if (MoveFocusByKey(qobject_cast<QWidget*>(watched), *k)) return true;
      if (t.isEmpty()) return false;   // keys without a character go on
      // Text that is not exactly one ASCII character becomes '\0', which the code fields swallow
      // and the number fields refuse.
      const char key = t.size() == 1 && t[0].unicode() < 128 ? static_cast<char>(t[0].toLatin1()) : '\0';
      const bool codeField = watched == EBs || watched == EOl || watched == ledTriggerCondition ||
                             watched == ledTriggerMode;
      // Control characters go on to the widget. Backspace on a code field is the exception: it is
      // handed to that field's key mapping, since these fields are set as a whole.
      if (key != '\0' && key < ' ' && !(codeField && key == '\b')) return false;   // Tab, Enter, Backspace
      if (watched == EBs) {
        if (char d = DirectFromKey(key, options_)) SetDirect(std::string(1, d));
        return true;
      }
      if (watched == EOl) {
        if (char o = OffsetFromKey(key, options_)) SetOffset(std::string(1, o));
        return true;
      }
      if (watched == ledTriggerCondition) {
        if (char c = ConditionFromKey(key, options_)) SetTriggerCondition(c);
        return true;
      }
      if (watched == ledTriggerMode) {
        // Set without a test, unlike the three fields above: a key that gives nothing between '1'
        // and '3' clears the mode.
        SetTriggerMode(TriggerModeFromKey(key, options_));
        return true;
      }
      // A character a number field has no use for never reaches it; the beep and the hint say
      // why the field did not change.
      if (const char* name = NumberFieldRefusing(watched, key)) {
        plat::MessageBeep();
        SetHintText(name, true);
        return true;
      }
      return false;
    }
    case QEvent::Resize:
      // The hint line takes what the left panel has to its right edge.
      if (watched == panLeft) EHint->resize(std::max(0, panLeft->width() - EHint->x()), EHint->height());
      return false;
    case QEvent::MouseButtonPress: {
      const int x = static_cast<int>(static_cast<QMouseEvent*>(event)->position().x());
      // The caption works as two buttons: up to x 15 picks the first word, from 20 on the second.
      // A click between them, at 17 for example, changes nothing.
      if (watched == EBs->EditLabel && (x <= 15 || x >= 20)) SetDirect(x <= 15 ? "1" : "3");
      if (watched == EOl->EditLabel && (x <= 15 || x >= 20)) SetOffset(x <= 15 ? "1" : "2");
      if (watched == panLeft || watched == panClient) EnterTicket();
      // FocusIn runs the same steps, but a click into a field that already has the focus brings no
      // FocusIn.
      if (watched == EPrice || watched == ledTriggerPrice || watched == sedDxPrice)
        PriceEnter(static_cast<QLineEdit*>(watched));
      if (watched == EVol || watched == sedDxVol || watched == sedCount) VolumeEnter();
      return false;
    }
    case QEvent::MouseButtonDblClick:
      if (watched == ledTriggerCondition) SetTriggerCondition(engine_.NextTriggerCondition(triggerCondition_));
      if (watched == EBs) SetDirect(std::string(1, TOrderWork::NextDirect(direct_)));
      if (watched == EOl) SetOffset(std::string(1, TOrderWork::NextOffset(offset_, true)));
      // Cycles through the three modes. With nothing selected, (-1 + 1) % 3 is 0 and gives '1';
      // from the last, (2 + 1) % 3 is 0 and wraps to '1' again.
      if (watched == ledTriggerMode)
        SetTriggerMode(static_cast<char>('1' + (ledTriggerMode->currentIndex() + 1) % 3));
      return false;
    case QEvent::FocusIn:
      if (watched == EBs) SetHintText(DirectHint(options_), false);
      if (watched == EOl) SetHintText(OffsetHint(options_), false);
      if (watched == ledTriggerCondition) SetHintText(ConditionHint(options_), false);
      if (watched == ledTriggerMode) SetHintText(TriggerModeHint(options_), false);
      if (watched == EPrice || watched == ledTriggerPrice || watched == sedDxPrice)
        PriceEnter(static_cast<QLineEdit*>(watched));
      if (watched == EVol || watched == sedDxVol || watched == sedCount) VolumeEnter();
      // Runs for any widget inside the two panels, so tabbing in re-selects the account just as a
      // click on a panel does.
      if (auto* w = qobject_cast<QWidget*>(watched); w && (panLeft->isAncestorOf(w) || panClient->isAncestorOf(w)))
        EnterTicket();
      return false;
    case QEvent::FocusOut:
      // The code and customer fields run their checks and may leave a hint of their own; the other
      // fields listed just wipe theirs. Qt sends FocusOut before the next widget's FocusIn, so the
      // new field's hint comes afterwards.
      if (watched == ECode) CodeExit();
      else if (watched == ledCustomer) CustomerExit();
      else if (watched == EBs || watched == EOl || watched == ledTriggerCondition || watched == ledTriggerMode ||
               watched == EVol || watched == sedDxVol || watched == sedCount || watched == EPrice ||
               watched == sedDxPrice || watched == ledTriggerPrice)
        SetHintText(std::nullopt, false);
      return false;
    default:
      return false;
  }
}

TDownOrder_Setup_Form::TDownOrder_Setup_Form(TDownOrder_Form& ticket, QWidget* parent)
    : QDialog(parent), ticket_(ticket) {
  setWindowTitle("下单项顺序设置");
  resize(223, 252);
  ListBox1 = new QListWidget;
  // Without the focus the list does not use Up and Down to change its selection; keyPressEvent
  // uses them to move the selected name.
  ListBox1->setFocusPolicy(Qt::NoFocus);
  Button1 = new QPushButton("默认(&M)");
  Button2 = new QPushButton("前移↑");
  Button5 = new QPushButton("后移↓");
  Button4 = new QPushButton("确定");
  Button3 = new QPushButton("取消");
  Button4->setDefault(true);
  auto* side = new QVBoxLayout;
  for (QPushButton* b : {Button1, Button2, Button5, Button4, Button3}) side->addWidget(b);
  side->addStretch();
  auto* box = new QHBoxLayout(this);
  box->addWidget(ListBox1);
  box->addLayout(side);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Move(true); });
  connect(Button5, &QPushButton::clicked, this, [this] { Move(false); });
  connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
  connect(Button3, &QPushButton::clicked, this, [this] { reject(); });
  Fill(ticket_.FieldNames(), -1);
}

// Rebuilding the list loses the selection, so the caller says which row to select; -1 selects
// none.
void TDownOrder_Setup_Form::Fill(const std::vector<std::string>& names, int selected) {
  ListBox1->clear();
  for (const std::string& n : names) ListBox1->addItem(Q(n));
  if (selected >= 0) ListBox1->setCurrentRow(selected);
}

static std::vector<std::string> ListNames(const QListWidget* list) {
  std::vector<std::string> names;
  for (int i = 0; i < list->count(); ++i) names.push_back(list->item(i)->text().toStdString());
  return names;
}

// Works on a copy of the names and rebuilds the list from it. The selection travels with the name:
// row 2 moved up is selected again as row 1. If MoveFieldName refuses, the list stays as it is.
void TDownOrder_Setup_Form::Move(bool up) {
  std::vector<std::string> names = ListNames(ListBox1);
  const int row = ListBox1->currentRow();
  if (!MoveFieldName(names, row, up)) return;
  Fill(names, up ? row - 1 : row + 1);
}

// The loaded default becomes the ticket's stored order at once; the layout and the user's file
// follow in Button4Click. If loading fails, the list is left alone.
void TDownOrder_Setup_Form::Button1Click() {
  if (ticket_.LoadDefaultFieldNames()) Fill(ticket_.FieldNames(), -1);
}

// The names must be stored first, because both the layout and the saved file are made from the
// ticket's stored order.
void TDownOrder_Setup_Form::Button4Click() {
  ticket_.SetFieldNames(ListNames(ListBox1));
  ticket_.ArrangeFields();
  ticket_.SaveFieldNames();
  accept();
}

void TDownOrder_Setup_Form::keyPressEvent(QKeyEvent* event) {
  if (ListBox1->currentRow() >= 0 && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
    Move(event->key() == Qt::Key_Up);
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace corvord
