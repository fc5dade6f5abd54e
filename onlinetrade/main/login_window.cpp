/*
 * Checks the typed account and password, connects the trade socket, sends request 5100 and applies
 * the answer to the session record. ConnectToSite starts an attempt and its timeout and passes the
 * connect result to SendLoginRequest; HandleLoginAnswer later collects the received bytes and
 * hands each whole packet to LoginSucceeded or LoginFailed. ReadyToSend and the receive buffer in
 * the session record tie these steps together. Beside this, two probes look for free local UDP
 * ports, moving up one port per timer tick. RunLogin adds the certificate step once the modal
 * window has closed with OK.
 */
#include "onlinetrade/main/login_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <exception>

#include "onlinetrade/main/deltrex_ini.h"
#include "onlinetrade/main/focus_keys.h"
#include "onlinetrade/main/login_answer.h"
#include "onlinetrade/main/site_settings.h"
#include "onlinetrade/protocol/new_function.h"
#include "onlinetrade/protocol/packet_header.h"
#include "onlinetrade/protocol/session.h"
#include "onlinetrade/protocol/session_model.h"
#include "onlinetrade/widgets/centered_box.h"
#include "platform/checked_number.h"
#include "platform/files.h"
#include "platform/menu.h"
#include "platform/modal_form.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "platform/udp.h"

namespace deltrex {
namespace {

constexpr int kWarning = 0, kInformation = 1, kError = 2;

// A client number: decimal digits that fit the session's 32-bit number.
bool IsDecimalInteger(const QString& text) {
  // Both tests are needed: toInt accepts a sign, so "+5" passes it and fails the digit test, while
  // "2147483648" is all digits but overflows toInt. Empty text fails in toInt.
  bool ok = false;
  text.toInt(&ok);
  return ok && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= '0' && c <= '9'; });
}

std::string Gbk(const QString& s) { return plat::Utf8ToGbk(s.toStdString()); }

}  // namespace

LoginEnv DefaultLoginEnv() {
  LoginEnv env;
  env.settingsFile = SettingsFilePath();
  env.fileVersion = GetFileVersion();
  return env;
}

TfrmLogin::TfrmLogin(TROperator& op, TradeSocket& socket, LoginOutcome& outcome, LoginEnv env, QWidget* parent)
    : QDialog(parent), op_(op), socket_(socket), outcome_(outcome), env_(std::move(env)) {
  setObjectName("Deltrex");   // the window's class name
  setWindowTitle("登录...");
  setFixedSize(399, 270);
  // FormCreate comes last because it fills the widgets and may start the timers that the build
  // steps create.
  BuildFields();
  BuildTimers();
  BuildMenu();
  setTabOrder(CboServerIp, EdtClientId);
  setTabOrder(EdtClientId, EdtClientPass);
  FormCreate();
}

void TfrmLogin::BuildFields() {
  CboServerIp = new QComboBox(this);
  CboServerIp->setGeometry(120, 70, 180, 22);
  EdtClientId = new QLineEdit(this);
  // Neither field cuts what is typed or pasted: a longer text is refused at login, never cut to
  // another account or password.
  EdtClientId->setGeometry(120, 100, 180, 22);
  EdtClientPass = new QLineEdit(this);
  EdtClientPass->setEchoMode(QLineEdit::Password);
  EdtClientPass->setGeometry(120, 130, 180, 22);
  auto* siteLabel = new QLabel("交易站点：", this);
  siteLabel->setGeometry(40, 70, 80, 22);
  auto* idLabel = new QLabel("资产帐号：", this);
  idLabel->setGeometry(40, 100, 80, 22);
  lblPass = new QLabel("交易密码：", this);
  lblPass->setGeometry(40, 130, 80, 22);
  SaveName = new QCheckBox("记住", this);
  SaveName->setGeometry(310, 100, 60, 22);
  SpeedButton = new QToolButton(this);
  SpeedButton->setText("通讯设置");
  SpeedButton->setGeometry(120, 165, 80, 24);
  SpeedButtonTest = new QToolButton(this);
  SpeedButtonTest->setText("最快站点");
  SpeedButtonTest->setGeometry(210, 165, 80, 24);
  SpeedButton1 = new QToolButton(this);
  SpeedButton1->setText("…");
  SpeedButton1->setGeometry(370, 100, 22, 22);
  SpeedButton2 = new QToolButton(this);
  SpeedButton2->setText("…");
  SpeedButton2->setGeometry(305, 130, 22, 22);
  SpeedButton3 = new QToolButton(this);
  SpeedButton3->setGeometry(0, 0, 399, 60);
  btnLogin = new QPushButton("登录", this);
  btnLogin->setGeometry(110, 196, 80, 26);
  btnQuit = new QPushButton("退出", this);
  btnQuit->setGeometry(210, 196, 80, 26);
  Label2 = new QLabel("F11键切换交易密码或者资金密码", this);
  Label2->setGeometry(100, 230, 240, 18);
  Label2->hide();
  imgBottom = new QLabel(this);
  imgBottom->setGeometry(0, 240, 399, 30);
  connect(btnLogin, &QPushButton::clicked, this, &TfrmLogin::ConnectToSite);
  connect(btnQuit, &QPushButton::clicked, this, [this] { done(plat::mrNone); });
  connect(SpeedButton, &QToolButton::clicked, this, &TfrmLogin::SpeedButtonClick);
  connect(SpeedButtonTest, &QToolButton::clicked, this, [this] {
    if (env_.hooks.OpenSpeedTest) env_.hooks.OpenSpeedTest(*this);
  });
  // Both open the keyboard; it types into the field entered last.
  connect(SpeedButton1, &QToolButton::clicked, this, &TfrmLogin::SpeedButtonKeyboardClick);
  connect(SpeedButton2, &QToolButton::clicked, this, &TfrmLogin::SpeedButtonKeyboardClick);
  // activated fires for a user's choice only, so the clear and setCurrentIndex in LoadSites do not
  // write an index back to the settings file.
  connect(CboServerIp, &QComboBox::activated, this, &TfrmLogin::CboServerIpChange);
}

void TfrmLogin::BuildTimers() {
  // The timers repeat and are not started here; a handler that should run once per start has to
  // stop its timer itself.
  auto timer = [this](int ms) {
    auto* t = new QTimer(this);
    t->setInterval(ms);
    return t;
  };
  TimrLocalUdpPort = timer(50);
  TimrLocalPricePort = timer(50);
  TmrTimeOut = timer(6000);
  tmrChooseBestServer = timer(500);

  connect(TimrLocalUdpPort, &QTimer::timeout, this, [this] { ProbeTimer(true); });
  connect(TimrLocalPricePort, &QTimer::timeout, this, [this] { ProbeTimer(false); });
  connect(TmrTimeOut, &QTimer::timeout, this, &TfrmLogin::TmrTimeOutTimer);
  connect(tmrChooseBestServer, &QTimer::timeout, this, [this] {
    if (env_.hooks.ChooseBestServerTick) env_.hooks.ChooseBestServerTick(*this);
  });
}

void TfrmLogin::BuildMenu() {
  // The window's menu. Its keys work with the menu closed too: the menu's own shortcuts only
  // show there, and the hidden exit could never be reached through its item.
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  MnuExit = PopupMenu1->addAction("Exit");
  MnuExit->setShortcut(QKeySequence(Qt::Key_Escape));
  // WidgetShortcut keeps the action's key from competing with the window's QShortcut for the same
  // key; Qt activates neither of two ambiguous shortcuts normally.
  MnuExit->setShortcutContext(Qt::WidgetShortcut);
  MnuExit->setVisible(false);
  mnuSwitch = PopupMenu1->addAction("交易密码/客户密码");
  mnuSwitch->setShortcut(QKeySequence(Qt::Key_F11));
  mnuSwitch->setShortcutContext(Qt::WidgetShortcut);
  connect(MnuExit, &QAction::triggered, this, &TfrmLogin::MnuExitClick);
  connect(mnuSwitch, &QAction::triggered, this, &TfrmLogin::mnuSwitchClick);
  auto* f11 = new QShortcut(QKeySequence(Qt::Key_F11), this);
  connect(f11, &QShortcut::activated, this, &TfrmLogin::mnuSwitchClick);
  auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(esc, &QShortcut::activated, this, &TfrmLogin::MnuExitClick);
  // The filter sees focus and key events before the fields do; eventFilter relies on these three
  // being the watched widgets.
  for (QWidget* w : {static_cast<QWidget*>(CboServerIp), static_cast<QWidget*>(EdtClientId),
                     static_cast<QWidget*>(EdtClientPass)})
    w->installEventFilter(this);
}

// The callbacks set in ConnectToSite capture this window, so leaving them in place would call into
// a destroyed object.
TfrmLogin::~TfrmLogin() {
  // The trade socket outlives the window; its events go nowhere until the main window takes it.
  socket_.OnDataAvailable = nullptr;
  socket_.OnSessionClosed = nullptr;
}

void TfrmLogin::FormCreate() {
  AutoChooseSite = false;
  // Kind 1 matches the caption lblPass starts with; mnuSwitchClick changes the two together.
  op_.PasswordKind = 1;
  SpeedButton->setText("通讯设置");
  OpenProbe(true);
  OpenProbe(false);
  AnswerCount = 0;
  const std::string& file = env_.settingsFile;
  SpeedButton3->setText(QString::fromStdString(plat::IniGetString(file, "Param", "Company", "网上交易")));
  LoadSites();
  SaveName->setChecked(IniBool(file, "Param", "SaveName", false));
  // The last account is filled in only when remembering is on; LoginSucceeded stores an empty
  // LastId otherwise.
  if (SaveName->isChecked())
    EdtClientId->setText(QString::fromStdString(plat::IniGetString(file, "Param", "LastId", "")));
  op_.AutoUpgradeAfterLogin = IniBool(file, "Param", "登录后自动升级", false);
  op_.UpgradeAllowed = true;
  UseLoginButtons = IniBool(file, "Param", "登陆使用确认按钮", false);
  AutoChooseSite = IniBool(file, "Address", "ChooseBestTradeServer", false);
  if (AutoChooseSite) tmrChooseBestServer->start();
  else tmrChooseBestServer->stop();
  btnLogin->setVisible(UseLoginButtons);
  btnQuit->setVisible(UseLoginButtons);
  imgBottom->setVisible(UseLoginButtons);
  Label2->move(Label2->x(), UseLoginButtons ? 214 : 230);
  TypedClientNo = 0;
}

void TfrmLogin::LoadSites() {
  CboServerIp->clear();
  for (const SiteRow& r : ReadSites(env_.settingsFile, "Address")) CboServerIp->addItem(QString::fromStdString(r.name));
  // The stored index counts from 1, the box from 0: a missing entry gives 1 and selects the first
  // row, a stored 0 gives -1 and selects nothing.
  CboServerIp->setCurrentIndex(plat::IniGetInt(env_.settingsFile, "Address", "Index", 1) - 1);
}

// Tries to hold one local port. On failure it starts the matching timer, whose tick moves to the
// next port and comes back here, so the search goes on without blocking the window.
void TfrmLogin::OpenProbe(bool returns) {
  auto& probe = returns ? ReturnPortProbe : PricePortProbe;
  const int port = returns ? op_.LocalReturnPort : op_.LocalPricePort;
  probe = std::make_unique<plat::UdpSocket>();
  // The range is tested before the cast to 16 bits: 65536 would wrap to 0 and ask the system for a
  // port instead of failing.
  if (port < 0 || port > 65535 || !probe->Open(0, static_cast<std::uint16_t>(port))) {
    (returns ? TimrLocalUdpPort : TimrLocalPricePort)->start();
    return;
  }
  // Port 0 lets the system choose; the session keeps the port held.
  (returns ? op_.LocalReturnPort : op_.LocalPricePort) = probe->Port();
}

void TfrmLogin::ProbeTimer(bool returns) {
  (returns ? TimrLocalUdpPort : TimrLocalPricePort)->stop();
  (returns ? ReturnPortProbe : PricePortProbe).reset();
  // The old probe is already released and the timer stopped; OpenProbe restarts it if this port
  // fails too. With 2910 taken, the next try is 2911; after 65535 the search continues at 1024,
  // above the well-known ports.
  int& port = returns ? op_.LocalReturnPort : op_.LocalPricePort;
  if (++port > 65535) port = 1024;
  OpenProbe(returns);
}

// A failed probe keeps its object until the next tick, so existence alone does not mean that a
// port is held.
int TfrmLogin::ReturnPortHeld() const { return ReturnPortProbe && ReturnPortProbe->IsOpen() ? ReturnPortProbe->Port() : 0; }
int TfrmLogin::PricePortHeld() const { return PricePortProbe && PricePortProbe->IsOpen() ? PricePortProbe->Port() : 0; }

void TfrmLogin::Box(const std::string& text, int type) {
  CenteredMessageBox(0, text, type == kError ? BoxType::Error : type == kInformation ? BoxType::Information : BoxType::Warning,
                     kButtonsOk);
}

// The setting must be cleared in the file as well: ConnectToSite reads it again at each attempt
// and would turn the automatic choice back on.
void TfrmLogin::StopAutoChooseSite() {
  AutoChooseSite = false;
  tmrChooseBestServer->stop();
  IniWriteBool(env_.settingsFile, "Address", "ChooseBestTradeServer", false);
}

// Refusals come first, each before the socket is touched, and those about a field put the focus on
// it. Only after them is the site settled, the old connection dropped and the new one opened.
void TfrmLogin::ConnectToSite() {
  const QString id = EdtClientId->text();
  if (id.isEmpty()) {
    Box("资产帐号不能为空!", kWarning);
    EdtClientId->setFocus();
    return;
  }
  // This limit is wider than the number test below: twelve digits such as 123456789012 pass here
  // and are refused there because they exceed 32 bits.
  if (id.size() > kClientIdMaxLength) {
    Box("资产帐号不能超过" + std::to_string(kClientIdMaxLength) + "位!", kWarning);
    EdtClientId->setFocus();
    return;
  }
  // Only a decimal number leaves the window: the back end is never asked about anything else.
  if (!IsDecimalInteger(id)) {
    Box("不是有效的资产帐号!", kWarning);
    EdtClientId->setFocus();
    return;
  }
  const QString pass = EdtClientPass->text();
  if (pass.isEmpty()) {
    Box("登录密码不能为空!", kWarning);
    EdtClientPass->setFocus();
    return;
  }
  if (pass.size() > kClientPassMaxLength) {
    Box("登录密码不能超过" + std::to_string(kClientPassMaxLength) + "位!", kWarning);
    EdtClientPass->setFocus();
    return;
  }
  // The request separates its fields with '|': one inside the password would shift them.
  if (pass.contains('|')) {
    Box("登录密码不能包含字符“|”!", kWarning);
    EdtClientPass->setFocus();
    return;
  }
  // False from the sending of a request until data arrives or the timeout fires, so a second press
  // cannot send another login in between.
  if (!op_.ReadyToSend) {
    Box("上次请求未应答，请稍候!", kWarning);
    return;
  }
  const std::string& file = env_.settingsFile;
  if (!plat::FileExists(file)) {
    Box("配置文件『Deltrex.ini』不存在！", kError);
    return;
  }
  // Read again here because the settings dialog or StopAutoChooseSite may have changed it since
  // the window opened.
  AutoChooseSite = IniBool(file, "Address", "ChooseBestTradeServer", false);
  if (AutoChooseSite && env_.hooks.ChooseBestSite && !env_.hooks.ChooseBestSite(*this)) return;

  // Written after the hook, which may have selected another entry. The third entry has
  // currentIndex 2 and is stored as 3, the form in which ReadConnectParameters receives it.
  plat::IniWriteInt(file, "Address", "Index", CboServerIp->currentIndex() + 1);
  const int index = plat::FloatToIntegerClamped<int>(TextToFloat(plat::IniGetString(file, "Address", "Index", "1"), 1));
  ReadConnectParameters(file, index, op_);
  op_.ServerIpText = Gbk(CboServerIp->currentText());
  op_.EntryModeFlag = false;

  if (socket_.Connected()) socket_.Close();
  // Bytes of an earlier connection never mix with this one's answer.
  op_.ReceiveBuffer.clear();
  // Both handlers are in place before Connect, so an answer or a close that follows at once finds
  // them.
  socket_.OnDataAvailable = [this](std::string_view bytes, int error) { HandleLoginAnswer(bytes, error); };
  socket_.OnSessionClosed = [this](int error) { LoginSessionClosed(error); };
  TradeConnectSettings settings = ConnectSettingsOf(op_);
  settings.timeoutMs = env_.connectTimeoutMs;
  // Started before Connect, so the time spent connecting counts towards the six seconds given to
  // the answer.
  TmrTimeOut->start();
  SendLoginRequest(socket_.Connect(settings));
}

// Takes the result of Connect, 0 for success. On an error nothing was sent and ReadyToSend is
// untouched, so the user can try again at once, now with the automatic choice off.
void TfrmLogin::SendLoginRequest(int errorCode) {
  if (errorCode != 0) {
    TmrTimeOut->stop();
    Box("通讯连接出错：" + WinsockErrorText(errorCode) + "，请点最快站点，手动选择交易最快的站点", kError);
    StopAutoChooseSite();
    return;
  }
  // The function number and the body go into the session record first, because BuildRequestHeader
  // makes the packet from that record.
  SetRequestFunction(op_, 5100);
  op_.RequestBody = LoginRequestBody(Gbk(EdtClientId->text()), Gbk(EdtClientPass->text()), env_.fileVersion,
                                     op_.PasswordKind);
  int sequence = 0;
  const std::string packet = BuildRequestHeader(op_, sequence);
  socket_.Send(packet);
  op_.ReadyToSend = false;
  bool ok = false;
  // Kept for LoginSucceeded, which accepts an answer only when it carries this client number.
  TypedClientNo = EdtClientId->text().toInt(&ok);
  if (!ok) TypedClientNo = 0;
}

void TfrmLogin::LoginSessionClosed(int errorCode) {
  // A close without an error code stays silent and leaves the site choice as it is.
  if (errorCode == 0) return;
  Box("通讯连接出错：" + WinsockErrorText(errorCode) + "，请点最快站点，手动选择交易最快的站点", kError);
  StopAutoChooseSite();
}

void TfrmLogin::TmrTimeOutTimer() {
  // Stopped before the box appears: the timer repeats and would fire again while the box is open.
  // Setting ReadyToSend lets the user try again after the lost answer.
  TmrTimeOut->stop();
  op_.ReadyToSend = true;
  socket_.Close();
  Box("服务器应答超时！请点最快站点手动选择其他交易站点重新尝试！", kInformation);
  StopAutoChooseSite();
}

void TfrmLogin::HandleLoginAnswer(std::string_view bytes, int errorCode) {
  // A nonzero ClientNo means the login has already succeeded, so later data is not taken as a
  // login answer.
  if (errorCode != 0 || bytes.empty() || op_.ClientNo != 0) return;
  op_.ReadyToSend = true;
  op_.ReceiveBuffer.append(bytes);
  // A box shown below lets the message loop deliver more data: it waits in the buffer.
  if (handling_) return;
  // While this is set, nested calls just append, and the loop below finds their bytes on its next
  // pass. The catch matters for the flag too: a body that does not inflate throws, and without the
  // catch the flag would stay set and later answers would never be read.
  handling_ = true;
  try {
    LoginPacket packet;
    for (;;) {
      const LoginFrame frame = TakeLoginPacket(op_.ReceiveBuffer, packet);
      if (frame == LoginFrame::NeedMore) break;
      if (frame == LoginFrame::BadCipher) {
        socket_.Close();
        op_.ReceiveBuffer.clear();
        Box("不支持该种加密方式", kWarning);
        break;
      }
      TmrTimeOut->stop();
      // Counted across attempts, since reconnecting does not reset it; LoginFailed ends the login
      // at 3.
      ++AnswerCount;
      op_.AnswerHeader = packet.header;
      // The flag is a character, so success is '0' and not the number 0.
      if (packet.header[hdr::ErrorFlag] == '0') {
        LoginSucceeded(packet.body);
        break;
      }
      LoginFailed();
      // LoginFailed has just closed the window after the third answer; stopping here keeps further
      // packets from raising boxes over it.
      if (result() == plat::mrCancel) break;
    }
  } catch (const std::exception& e) {
    socket_.Close();
    op_.ReceiveBuffer.clear();
    Box(std::string("登录错误：") + e.what(), kError);
  }
  handling_ = false;
}

void TfrmLogin::LoginSucceeded(const std::string& body) {
  const std::string iniDate = GetIniVersionDate(env_.settingsFile);
  LoginAnswerResult r;
  // The answer is applied to a copy, so one that throws or belongs to another client leaves the
  // session unchanged. Show no box between this copy and the move back: data arriving meanwhile
  // would be appended to op_.ReceiveBuffer and then overwritten.
  TROperator answer = op_;
  r = ApplyLoginAnswer(answer, body, env_.fileVersion, iniDate);
  // With 1001 typed and 1002 in the answer, the connection is dropped and the window stays open
  // for another attempt.
  if (r.clientNo != TypedClientNo) {
    socket_.Close();
    op_.ReceiveBuffer.clear();
    Box("应答超时,请点最快站点，手动选择其他交易站点", kWarning);
    return;
  }
  op_ = std::move(answer);
  // The two notices inform only; the login goes on after them.
  if (!r.versionNotice.empty()) Box(r.versionNotice, kWarning);
  if (r.configNotice) Box("服务端配置文件已有更新，请在非交易时间到『系统设置->在线升级』下载！", kWarning);
  op_.TradePassword = Gbk(EdtClientPass->text());
  op_.ClientNo = EdtClientId->text().toInt();
  outcome_.CertificateLoginRequired = r.certificateLoginRequired;
  outcome_.ServerDate = r.serverDate;
  IniWriteBool(env_.settingsFile, "Param", "SaveName", SaveName->isChecked());
  // Without the check mark an empty text replaces the stored account, so an earlier one does not
  // remain in the file.
  plat::IniWriteString(env_.settingsFile, "Param", "LastId", SaveName->isChecked() ? EdtClientId->text().toStdString() : "");
  done(plat::mrOk);
}

void TfrmLogin::LoginFailed() {
  const std::string message = plat::GbkToUtf8(HeaderField(op_.AnswerHeader, hdr::Message, 32));
  if (message == "客户不存在或密码错误") {
    Box("客户不存在或密码错误,请重试", kWarning);
  } else {
    Box(message, kWarning);
    // With the automatic choice left on, the next attempt could override a site the user picks in
    // place of the full one.
    if (message == "该交易站点已达到最大客户连接数") StopAutoChooseSite();
  }
  socket_.Close();
  EdtClientPass->setFocus();
  // The first two failures return to the password field. mrCancel is also what HandleLoginAnswer
  // tests to leave its loop, so the two must stay in step.
  if (AnswerCount == 3) {
    Box("三次密码输入错误，系统将自动退出！", kWarning);
    done(plat::mrCancel);
  }
}

void TfrmLogin::CboServerIpChange() {
  plat::IniWriteInt(env_.settingsFile, "Address", "Index", CboServerIp->currentIndex() + 1);
}

// The kind goes into the next request body, so the caption tells the user which password is
// expected. The text already typed is kept.
void TfrmLogin::mnuSwitchClick() {
  if (op_.PasswordKind == 1) {
    op_.PasswordKind = 3;
    lblPass->setText("资金密码：");
  } else {
    op_.PasswordKind = 1;
    lblPass->setText("交易密码：");
  }
}

void TfrmLogin::MnuExitClick() { done(plat::mrNone); }

void TfrmLogin::contextMenuEvent(QContextMenuEvent* event) {
  plat::ExecPopupMenu(PopupMenu1, event->globalPos());
  event->accept();
}

void TfrmLogin::SpeedButtonClick() {
  if (!plat::FileExists(env_.settingsFile)) {
    Box("配置文件『Deltrex.ini』不存在！", kError);
    return;
  }
  TfrmConfigueNew dialog(env_.settingsFile, this);
  // Acts as soon as the box in the dialog changes, whether or not the dialog is later confirmed.
  // The site list, in contrast, is reloaded only after OK.
  dialog.OnChooseBestChanged = [this](bool on) {
    if (on) tmrChooseBestServer->start();
    else tmrChooseBestServer->stop();
  };
  if (plat::ShowModalForm(dialog) == plat::mrOk) LoadSites();
}

void TfrmLogin::SpeedButtonKeyboardClick() {
  const QRect r = frameGeometry();
  // QRect::right() is left + width - 1, hence the + 1: a frame 399 wide at x = 100 has right()
  // 498, and the keyboard starts at 499, directly beside it.
  OpenSoftKeyboard(*this, QPoint(r.right() + 1, r.bottom() + 1 - 179));
}

// With the site list focused, or no field entered yet, typing goes to the password.
QLineEdit* TfrmLogin::KeyboardTarget() { return FocusedField == 1 ? EdtClientId : EdtClientPass; }

int TfrmLogin::KeyboardLimit(QLineEdit* target) { return target == EdtClientPass ? kClientPassMaxLength : -1; }

void TfrmLogin::KeyboardClosed(QLineEdit* target) {
  if (target == EdtClientId) {
    // end(false) puts the cursor behind the text without selecting it, so further typing appends
    // instead of replacing.
    EdtClientId->end(false);
    EdtClientId->setFocus();
  } else if (target == EdtClientPass) {
    EdtClientPass->end(false);
    if (!EdtClientId->text().isEmpty()) EdtClientId->setFocus();
  }
}

bool TfrmLogin::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    // The focus event is only noted; it still reaches the base class and the widget.
    FocusedField = watched == EdtClientId ? 1 : watched == EdtClientPass ? 2 : 3;
  } else if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == EdtClientPass) {
      // With no site to connect to, each key press in the password field is swallowed and the
      // focus moves to the site list.
      if (CboServerIp->count() == 0) {
        Box("交易地址未设置!", kWarning);
        CboServerIp->setFocus();
        return true;
      }
      if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        ConnectToSite();
        // Reported as handled, so Enter does not travel on to the dialog, where it could press the
        // default button as well.
        return true;
      }
      // Other keys go straight to the password field; the focus keys below serve the account field
      // and the site list.
      return false;
    }
    if (ApplyFocusKey(static_cast<QWidget*>(watched), *key)) return true;
  }
  return QDialog::eventFilter(watched, event);
}

// With the probes gone, ReturnPortHeld and PricePortHeld report 0, while the session record keeps
// the port numbers.
void TfrmLogin::closeEvent(QCloseEvent* event) {
  ReturnPortProbe.reset();
  PricePortProbe.reset();
  QDialog::closeEvent(event);
}

bool ExecuteLogin(TROperator& op, TradeSocket& socket, LoginOutcome& outcome, LoginEnv env) {
  SetSessionCipherKey(ReadSessionCipherKey(env.settingsFile));
  // These must be set before the form is built: its constructor opens the probes from these two
  // ports, and ConnectToSite refuses to start while ReadyToSend is false.
  op.LocalReturnPort = 2910;
  op.LocalPricePort = 2930;
  op.ReadyToSend = true;
  op.TimeoutArmed = true;
  op.SystemInfoFlag = false;
  int result = plat::mrNone;
  {
    // The block destroys the window before the function returns, which detaches it from the trade
    // socket and releases its probes. The soft keyboard is freed inside the block on both paths,
    // while the fields it types into still exist.
    TfrmLogin form(op, socket, outcome, std::move(env));
    try {
      result = plat::ShowModalForm(form);
    } catch (...) {
      FreeSoftKeyboard();
      throw;
    }
    FreeSoftKeyboard();
  }
  // Quit and Esc give mrNone and the third failed answer mrCancel; all of these count as no login.
  return result == plat::mrOk;
}

bool RunLogin(TROperator& op, TradeSocket& socket, LoginOutcome& outcome, LoginEnv env) {
  // Copied before env is moved into ExecuteLogin, after which its hooks can no longer be relied
  // on.
  auto certificate = env.hooks.ExecuteCALogin;
  if (!ExecuteLogin(op, socket, outcome, std::move(env))) return false;
  // A demanded certificate with no hook set counts as a failed check: the connection is closed and
  // the start ends.
  if (outcome.CertificateLoginRequired && !(certificate && certificate(op, socket))) {
    socket.Close();
    return false;
  }
  return true;
}

}  // namespace deltrex
