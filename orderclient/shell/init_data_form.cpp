/*
 * Runs the start-up dialog that takes a session from login to initialised, one request at a time.
 * StartInit loads local data and sends the first request; each reply arrives as WM_INITSTEP
 * through the relay, and OnInitStep logs it and calls Next for the following request until the
 * engine reports Finished. waiting_ tells whether a reply is expected, and a timer limits each
 * wait. For a user who is not a trader, an unconfirmed settlement statement interrupts the chain:
 * the same window shows it and goes on after btnEnterClick. Every way of closing ends in done,
 * which releases the engine's window slots.
 */
#include "orderclient/shell/init_data_form.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include <map>

#include "orderclient/share/shared_ui.h"
#include "orderclient/share/shared_utils.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/fixed_font.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace corvord {

namespace {

constexpr int kStepTimer = 1;
constexpr int kSoundInitDone = 5;
constexpr char kTimeoutText[] = "★通讯超时，请退出重新登录！";
constexpr char kAskCustomer[] = "查询客户资料...";
constexpr char kNotSentText[] = "请求未能发出";

// Only the memo's wording: which request really follows is decided by the engine in
// SendNextInitRequest, so a change of order there needs these texts changed too.
struct StepTexts {
  const char* done;
  const char* next;
};

// The chain's replies: what the memo says when one is complete and when the next is asked.
const std::map<std::uint32_t, StepTexts>& Steps() {
  static const std::map<std::uint32_t, StepTexts> steps = {
      {0x11004, {"查询客户资料完成!", "查询品种信息..."}},
      {0x31004, {"查询品种信息完成!", "查询合约信息..."}},
      {0x31005, {"查询合约信息完成!", "查询组合合约信息..."}},
      {0x31008, {"查询组合合约信息完成!", "查询合约默认参数..."}},
      {0x11029, {"查询合约默认参数完成!", "查询委托信息..."}},
      {0x21011, {"查询委托信息完成", "查询成交信息..."}},
      {0x21020, {"查询成交信息完成", "查询平仓信息..."}},
      {0x21025, {"查询平仓信息完成", "查询持仓合约..."}},
      {0x21023, {"查询持仓合约完成!", "查询组合持仓合约..."}},
      {0x21024, {"查询组合持仓合约完成!", "查询客户资金..."}},
      {0x11021, {"查询客户资金完成!", "查询交易所状态..."}},
      {0x31001, {"查询交易所状态完成!", "查询公告消息..."}},
      {0x31015, {"查询公告消息完成!", "查询私人消息..."}},
      {0x31016, {"查询私人消息完成!", nullptr}},   // depends on the user type
      {0x11034, {"查询席位资金完成!", "查询合约点值信息..."}},
  };
  return steps;
}

// A string_view need not end in a zero byte, so the length is passed along.
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }

}  // namespace

TInitData_Form::TInitData_Form(ShellEngine& engine, QWidget* parent) : QDialog(parent), engine_(engine) {
  setObjectName("TInitData_Form");
  setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowSystemMenuHint);
  relay_ = std::make_unique<EngineMessageRelay>([this](plat::UINT msg, plat::WPARAM w, plat::LPARAM l) {
    // The key comes split over the two parameters: w = 1 and l = 0x1004 give 0x11004.
    if (msg == WM_INITSTEP) OnInitStep(static_cast<std::uint32_t>((w << 16) + l));
    else if (msg == WM_LINKSTATE) OnOpened(w, l);
    else if (msg == plat::WM_TIMER && w == kStepTimer) StepTimedOut();
  });
  Bevel = new QFrame;
  Bevel->setFrameShape(QFrame::StyledPanel);
  mView = new QPlainTextEdit;
  mView->setReadOnly(true);
  mView->setLineWrapMode(QPlainTextEdit::NoWrap);
  // The centre's statement is laid out in columns.
  QFont courier = plat::FixedPitchFont(0);
  courier.setPixelSize(13);
  mView->setFont(courier);
  lOnLine = new QLabel("<a href=\"#\">中国期货保证金监控中心</a>");
  lOnLine->setCursor(Qt::PointingHandCursor);
  btnEnter = new QPushButton("确认");
  btnEnter->setDefault(true);
  btnCancel = new QPushButton("否认");
  btnSave = new QPushButton("保存");
  btnBack = new QPushButton("返回");
  // It has the focus from the start: an Enter still on its way from the login must not restart.
  btnBack->setAutoDefault(false);
  auto* inner = new QVBoxLayout(Bevel);
  inner->addWidget(mView);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(lOnLine);
  buttons->addStretch();
  for (QPushButton* b : {btnEnter, btnCancel, btnSave, btnBack}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Bevel);
  layout->addLayout(buttons);
  connect(btnEnter, &QPushButton::clicked, this, [this] { btnEnterClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
  connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
  connect(btnBack, &QPushButton::clicked, this, [this] { btnBackClick(); });
  connect(lOnLine, &QLabel::linkActivated, this, [this] { lOnLineClick(); });
  SetMode("1");

  EngineWindows& w = engine_.Windows();
  // Both slots are filled before StartInit sends anything, so the window is registered by the time
  // a reply comes.
  w.Main = Handle();
  w.Init = Handle();
  StartInit();
}

TInitData_Form::~TInitData_Form() {
  EngineWindows& w = engine_.Windows();
  // A slot is cleared only while it still holds this window, so one that has since been given to
  // another window is kept. done does the same; this covers a dialog destroyed without it.
  if (w.Init == Handle()) w.Init = 0;
  if (w.Main == Handle()) w.Main = 0;
}

void TInitData_Form::SetMode(const std::string& mode) {
  // "1" is the progress view with the back button alone; any other value is the confirmation view
  // with its three buttons.
  confirmation_ = mode != "1";
  if (confirmation_) {
    resize(750, 580);
    setWindowTitle("结算单确认");
  } else {
    resize(380, 280);
    setWindowTitle("系统初始化");
    QFont song(QStringLiteral("宋体"));
    song.setPixelSize(13);
    mView->setFont(song);
  }
  btnBack->setVisible(!confirmation_);
  for (QPushButton* b : {btnEnter, btnCancel, btnSave}) b->setVisible(confirmation_);
  (confirmation_ ? btnEnter : btnBack)->setFocus();
  PlaceFormOnScreen(this);
}

std::string TInitData_Form::MemoText() const { return mView->toPlainText().toStdString(); }

void TInitData_Form::Add(const std::string& line) { mView->appendPlainText(Q(line)); }

void TInitData_Form::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  PlaceFormOnScreen(this);
}

void TInitData_Form::ArmWatchdog() { plat::SetTimer(Handle(), kStepTimer, kStepTimeoutMs); }
void TInitData_Form::StopWatchdog() { plat::KillTimer(Handle(), kStepTimer); }

// Sends the request that follows key and acts on the engine's answer. key is the reply just
// handled, or 0 to begin the chain; agreed is passed on to the engine unchanged.
void TInitData_Form::Next(std::uint32_t key, const std::string& next, char agreed) {
  const TDM::InitStep step = engine_.SendNextInitRequest(key, agreed);
  if (!next.empty()) Add(next);
  if (step == TDM::InitStep::Finished) {
    InitFinished();
  } else if (step == TDM::InitStep::NotSent) {
    StepFailed(kNotSentText);
  } else if (step == TDM::InitStep::Sent) {
    // Set only once the request is out, together with the timer: from here a reply, a failure or a
    // timeout may end the step.
    waiting_ = true;
    ArmWatchdog();
  }
}

// Opens the margin centre's page at most once per day and account, unless SelfAutoOpenCfmmc is 0;
// without that entry it counts as on.
void TInitData_Form::OpenMarginCentreOnce() {
  const std::string ini = engine_.ConfigFile();
  if (plat::IniGetInt(ini, "Link", "SelfAutoOpenCfmmc", 1) == 0) return;
  const std::string key = "CfmmcDate_" + engine_.LoginInput().account;
  const std::string today = ProgramDateText();
  if (plat::IniGetString(ini, "Link", key, "") == today) return;   // opened today already
  const std::string address = engine_.MarginCentreAddress();
  if (address.empty()) return;
  engine_.OpenUrl(address);
  // The date is stored after the page was opened, so a day on which the address was empty is not
  // marked as done.
  plat::IniWriteString(ini, "Link", key, today);
}

void TInitData_Form::StartInit() {
  if (!engine_.HasUserType()) return;
  Add("正在初始化本地数据...");
  engine_.LoadLocalData();
  Add("本地数据初始化完成...");
  // A trader's chain begins without the margin centre's page, and OnInitStep ignores the
  // settlement replies for such a user.
  if (engine_.IsTraderUser()) {
    Next(0, kAskCustomer);
    return;
  }
  OpenMarginCentreOnce();
  Next(0, engine_.HasCfmmcCompany() ? kAskCustomer : "开始结算单查询...");
}

void TInitData_Form::OnInitStep(std::uint32_t key) {
  const bool trader = engine_.IsTraderUser();
  if (trader && !groupsLoaded_) {
    // Set at the first message of whatever key, so the groups are loaded once and before that
    // message is handled.
    groupsLoaded_ = true;
    engine_.InitBrtchGroups();
  }
  // Key 0 is no reply but the engine's word of a timeout; it ends the wait just as the dialog's
  // own timer does.
  if (key == 0) {
    StopWatchdog();
    waiting_ = false;
    Add(kTimeoutText);
    return;
  }
  if (!waiting_) return;   // after a failure the way out is "返回"
  if (key == 0x31017 && !trader) {
    StopWatchdog();
    // While the user reads the statement nothing is awaited and no timer runs, so reading may take
    // as long as it likes; btnEnterClick sets the flag again.
    waiting_ = false;
    Add("结算单查询完成!");
    const StatementText statement = engine_.Statement();
    // A statement already agreed to is not shown, and the chain goes straight on to the customer
    // query.
    if (statement.agreed == 'Y') {
      Next(key, kAskCustomer, 'Y');
      return;
    }
    mView->clear();
    mView->setPlainText(Q(statement.text));
    mView->moveCursor(QTextCursor::Start);
    SetMode("2");
    return;
  }
  if (key == 0x33018 && !trader) {
    StopWatchdog();
    SetMode("1");
    Add("签单请求应答成功!");
    Next(key, kAskCustomer);
    return;
  }
  const auto it = Steps().find(key);
  // An unknown key leaves the timer running, so a stray message does not prolong the current step.
  if (it == Steps().end()) return;
  if (key == 0x11034 && !trader) return;
  // The timer is stopped at each reply and armed again by Next, so the limit holds for one step,
  // not for the whole chain.
  StopWatchdog();
  Add(it->second.done);
  // Only 0x31016 has no fixed successor: a trader gets the seat funds text, others go directly to
  // the contract point values.
  const char* next = it->second.next ? it->second.next : trader ? "查询席位资金..." : "查询合约点值信息...";
  Next(key, next);
}

void TInitData_Form::InitFinished() {
  StopWatchdog();
  waiting_ = false;
  Add("初始化完成...");
  engine_.PlayEventSound(kSoundInitDone);
  // Must precede done, which saves the local data again for a session that is not initialised.
  engine_.SetInitialised(true);
  done(QDialog::Accepted);
}

void TInitData_Form::StepFailed(const std::string& text) {
  if (!waiting_) return;   // only a step that is waited for
  StopWatchdog();
  waiting_ = false;
  Add("★" + text + "，初始化未完成，请返回重新登录！");
  btnBack->setFocus();
}

void TInitData_Form::StepTimedOut() {
  // A tick that was already on its way when the reply came finds waiting_ false and is dropped.
  if (!waiting_) return;
  StopWatchdog();
  waiting_ = false;
  Add(kTimeoutText);
  btnBack->setFocus();
}

void TInitData_Form::OnOpened(plat::WPARAM up, plat::LPARAM link) {
  // Only adds a line and leaves waiting_ alone; a step still pending ends by its timer or by
  // StepFailed.
  if (up == 0 && link == 0) Add("★交易服务器链接已断，请退出重新登录！");
}

void TInitData_Form::btnEnterClick() {
  mView->clear();
  SetMode("1");
  // Set before the request, because StepFailed ignores a failure while nothing is awaited and the
  // memo would stay silent.
  waiting_ = true;
  if (engine_.ConfirmSettlement('Y'))
    ArmWatchdog();
  else
    StepFailed(kNotSentText);
}

void TInitData_Form::btnCancelClick() {
  engine_.ConfirmSettlement('N');
  done(QDialog::Rejected);
}

void TInitData_Form::btnSaveClick() {
  plat::OPENFILENAME ofn;
  ofn.hwndOwner = Handle();
  ofn.filters = {{"文本文件(*.txt)", "*.txt"}};
  ofn.defExt = "txt";
  if (!plat::GetSaveFileName(ofn)) return;
  std::string text = MemoText();
  std::string out;
  // Line ends become CR LF and the last line gets one too: "a\nb" is saved as "a\r\nb\r\n", while
  // an empty memo gives an empty file. Going byte by byte is fine in UTF-8, where no part of a
  // longer character equals '\n'; the conversion to GBK must therefore come after.
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  if (!out.empty() && out.back() != '\n') out += "\r\n";
  plat::WriteFileAtomic(ofn.file, plat::Utf8ToGbk(out));
}

void TInitData_Form::btnBackClick() {
  engine_.SaveLocalData();
  // Tells done that the local data was saved just above, so it is not saved a second time.
  restart_ = true;
  engine_.Relogin();
  done(QDialog::Rejected);
}

void TInitData_Form::lOnLineClick() {
  const std::string address = engine_.MarginCentreAddress();
  if (!address.empty()) engine_.OpenUrl(address);
}

// Every way out comes here; the caller ends the program unless the session was initialised.
void TInitData_Form::done(int result) {
  // The clean-up runs once even if done is called again, while QDialog::done below is reached each
  // time.
  if (!closed_) {
    closed_ = true;
    StopWatchdog();
    EngineWindows& w = engine_.Windows();
    if (w.Init == Handle()) w.Init = 0;
    if (w.Main == Handle()) w.Main = 0;
    if (!engine_.Initialised() && !restart_) engine_.SaveLocalData();
  }
  QDialog::done(result);
}

}  // namespace corvord
