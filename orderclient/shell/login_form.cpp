/*
 * Collects the account, password and servers, checks them and takes the login through the engine.
 * A click validates the fields, fills the engine's login input, creates the links and starts
 * connecting; the outcome arrives later as messages through the relay. OnLinkState reports the
 * links, and OnLoginResult asks for a check code or a new password, or ends the dialog with
 * Accepted. The login button stays disabled while an attempt runs, so each failing path must
 * enable it again. Settings are read in the constructor and most are written back in FormClose,
 * however the dialog ends.
 */
#include "orderclient/shell/login_form.h"

#include <QApplication>

#include <algorithm>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "orderclient/share/shared_ui.h"
#include "orderclient/share/shared_utils.h"
#include "orderclient/share/trading_records.h"
#include "orderclient/shell/password_pictures.h"
#include "orderclient/shell/server_windows.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace corvord {

namespace {

constexpr char kSys[] = "系统设置";
// This text and the next are both shown in the quote box and compared with the choice in
// ApplyServerChoice, so display and test must share the constant.
constexpr char kNoQuotes[] = "不接收行情";
constexpr char kUdpQuotes[] = "使用UDP行情";
// Not compared anywhere here: it matches no server record, so the proxy address stays empty and
// the links are made direct.
constexpr char kNoProxy[] = "不使用代理";
// The two captions also hold the state of the server group: ServerGroupOpen compares the button's
// text with kNetOpen.
constexpr char kNetClosed[] = "网络配置↓";
constexpr char kNetOpen[] = "网络配置↑";

QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }
std::string S(const QString& s) { return s.toStdString(); }

}  // namespace

// Messages from WM_USER up and timers go to the handler and are answered with 0. The rest, and all
// of them when no handler is set, take the base class's way.
plat::LRESULT EngineMessageRelay::WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) {
  if ((msg >= plat::WM_USER || msg == plat::WM_TIMER) && handler_) {
    handler_(msg, wParam, lParam);
    return 0;
  }
  return MessageWindow::WndProc(hwnd, msg, wParam, lParam);
}

std::string TUserLogin_Form::Ini(const char* section, const char* key, const std::string& def) const {
  return plat::IniGetString(configFile_, section, key, def);
}
// Reads the setting as a number: any value but 0 counts as true, and def applies when the key is
// absent.
bool TUserLogin_Form::IniBool(const char* section, const char* key, bool def) const {
  return plat::IniGetInt(configFile_, section, key, def ? 1 : 0) != 0;
}
void TUserLogin_Form::SetIni(const char* section, const char* key, const std::string& value) const {
  plat::IniWriteString(configFile_, section, key, value);
}

// The controls are built before the settings are read, because the click methods called during
// creation work on the widgets. Among the settings the order counts too: last server names before
// the boxes are filled, and certificate mode before the saved account and password.
TUserLogin_Form::TUserLogin_Form(ShellEngine& engine, std::vector<std::string> args, QWidget* parent)
    : QDialog(parent),
      engine_(engine),
      args_(std::move(args)),
      configFile_(engine.ConfigFile()),
      serverFile_(engine.DataFolder() + "ServerList.dat"),
      keyboard_(std::make_shared<QPointer<TLayout>>()) {
  setObjectName("TUserLogin_Form");
  // Only these two messages matter here; others that reach the relay are dropped.
  relay_ = std::make_unique<EngineMessageRelay>([this](plat::UINT msg, plat::WPARAM w, plat::LPARAM l) {
    if (msg == WM_LOGINRESULT) OnLoginResult(w);
    else if (msg == WM_LINKSTATE) OnLinkState(w, l);
  });
  // While this window is up it is the program: bringing the program back brings it back.
  restoreHandler_ = connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    // Acts only on a window that is minimised and not yet closed, so activating the program never
    // brings back a finished login.
    if (state != Qt::ApplicationActive || closed_ || !isMinimized()) return;
    showNormal();
    raise();
    activateWindow();
  });

  // --- the controls ---
  imgLog = new QLabel;
  gbLogin = new QGroupBox("用户登录");
  lbUser = new QLabel("用户帐号:");
  edUser = new QLineEdit;
  // textEdited fires for typing but not for setText, so changing the text here does not call the
  // handler again. setText moves the caret to the end; it is put back so that typing in the middle
  // of the account goes on there.
  connect(edUser, &QLineEdit::textEdited, this, [this](const QString& t) {
    const int caret = edUser->cursorPosition();
    edUser->setText(t.toUpper());
    edUser->setCursorPosition(caret);
  });
  edUser->setAttribute(Qt::WA_InputMethodEnabled, false);
  lbPsw = new QLabel("用户密码:");
  // The three password boxes get the same holder and so share one keyboard, which FormClose
  // deletes.
  edPsw = new KeyboardPasswordBox(configFile_, keyboard_);
  // Lets eventFilter see the focus leave the box, the moment at which edPswExit reads the
  // certificate.
  edPsw->installEventFilter(this);
  // A longer password is refused at login with a message, not cut while it is pasted.
  edPsw->setMaxLength(32767);
  btnModifyPsw = new QToolButton;
  btnModifyPsw->setText("改");
  btnModifyPsw->setToolTip("修改初始密码");
  btnModifyPsw->setCheckable(true);
  btnModifyPsw->hide();
  panInitPsw = new QWidget;
  ebInitPsw = new KeyboardPasswordBox(configFile_, keyboard_);
  ebInitPsw2 = new KeyboardPasswordBox(configFile_, keyboard_);
  // The box limits itself to 20 characters when made; with that limit the length check in
  // btnLoginClick would never see a longer text.
  ebInitPsw->setMaxLength(32767);
  ebInitPsw2->setMaxLength(32767);
  {
    auto* g = new QGridLayout(panInitPsw);
    g->setContentsMargins(0, 0, 0, 0);
    g->addWidget(new QLabel("新设密码:"), 0, 0);
    g->addWidget(ebInitPsw, 0, 1);
    g->addWidget(new QLabel("确认密码:"), 1, 0);
    g->addWidget(ebInitPsw2, 1, 1);
  }
  panCheckCode = new QWidget;
  edCheckCode = new QLineEdit;
  edCheckCode->setMaxLength(20);
  connect(edCheckCode, &QLineEdit::textEdited, this, [this](const QString& t) {
    const int caret = edCheckCode->cursorPosition();
    edCheckCode->setText(t.toUpper());
    edCheckCode->setCursorPosition(caret);
  });
  imgCheckCode = new QLabel;
  sbtnCheckCode = new QPushButton("看不清楚 ");
  sbtnCheckCode->setFlat(true);
  {
    auto* g = new QGridLayout(panCheckCode);
    g->setContentsMargins(0, 0, 0, 0);
    g->addWidget(new QLabel("验  证  码:"), 0, 0);
    g->addWidget(edCheckCode, 0, 1);
    g->addWidget(imgCheckCode, 1, 1);
    g->addWidget(sbtnCheckCode, 1, 2);
  }
  ckUsesCA = new QCheckBox("使用EKey证书登录");
  ckSaveUser = new QCheckBox("记住帐号");
  {
    auto* g = new QGridLayout(gbLogin);
    g->addWidget(lbUser, 0, 0);
    g->addWidget(edUser, 0, 1);
    g->addWidget(lbPsw, 1, 0);
    g->addWidget(edPsw, 1, 1);
    g->addWidget(btnModifyPsw, 1, 2);
    g->addWidget(panInitPsw, 2, 0, 1, 3);
    g->addWidget(panCheckCode, 3, 0, 1, 3);
    g->addWidget(ckUsesCA, 4, 0, 1, 2);
    g->addWidget(ckSaveUser, 4, 2);
  }
  lbUserType = new QLabel("--------------------------用户类型:");
  scbUserType = new QComboBox;
  scbUserType->addItems({"个人用户", "交易员"});
  // Starts with the "open" caption so that the btnSetNetClick call further down closes the group.
  btnSetNet = new QPushButton(kNetOpen);
  btnLogin = new QPushButton("登录");
  btnLogin->setDefault(true);
  btnCancel = new QPushButton("取消");
  gbSelServer = new QGroupBox("选择服务器");
  cbxTrade = new QComboBox;
  cbxTrade->setObjectName("cbxTrade");
  cbxMarket = new QComboBox;
  cbxMarket->setObjectName("cbxMarket");
  cbxProxy = new QComboBox;
  cbxProxy->setObjectName("cbxProxy");
  lbTrade = new QLabel;
  lbMarket = new QLabel;
  lbProxy = new QLabel;
  for (QLabel* l : {lbTrade, lbMarket, lbProxy}) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  btnServer = new QPushButton("设置");
  {
    auto* g = new QGridLayout(gbSelServer);
    const std::pair<const char*, std::pair<QComboBox*, QLabel*>> rows[] = {
        {"交易服务器:", {cbxTrade, lbTrade}}, {"行情服务器:", {cbxMarket, lbMarket}}, {"Sockets代理:", {cbxProxy, lbProxy}}};
    int row = 0;
    // Each server takes two grid lines, the box and below it the address. The rows start at 0, 2
    // and 4, which leaves row at 6 for the button after the loop.
    for (const auto& [caption, pair] : rows) {
      g->addWidget(new QLabel(caption), row, 0);
      g->addWidget(pair.first, row, 1);
      g->addWidget(pair.second, row + 1, 1);
      row += 2;
    }
    g->addWidget(btnServer, row, 1, Qt::AlignRight);
  }
  sbStatus = new QStatusBar;
  sbStatus->setSizeGripEnabled(false);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(imgLog);
  layout->addWidget(gbLogin);
  auto* typeRow = new QHBoxLayout;
  typeRow->addWidget(lbUserType);
  typeRow->addWidget(scbUserType);
  layout->addLayout(typeRow);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnSetNet);
  buttons->addStretch();
  buttons->addWidget(btnLogin);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);
  layout->addWidget(gbSelServer);
  layout->addWidget(sbStatus);
  // Ties the window to the layout's size hint, so it shrinks and grows as the server group and the
  // panels are hidden and shown.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(btnSetNet, &QPushButton::clicked, this, [this] { btnSetNetClick(); });
  connect(btnServer, &QPushButton::clicked, this, [this] { btnServerClick(); });
  connect(btnLogin, &QPushButton::clicked, this, [this] { btnLoginClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
  connect(ckUsesCA, &QCheckBox::clicked, this, [this] { ckUsesCAClick(); });
  connect(btnModifyPsw, &QToolButton::clicked, this, [this] { btnModifyPswClick(); });
  connect(sbtnCheckCode, &QPushButton::clicked, this, [this] { ShowCheckCode(true); });
  for (QComboBox* box : {cbxTrade, cbxMarket, cbxProxy})
    connect(box, &QComboBox::currentTextChanged, this, [this, box] { RefreshAddress(box); });

  // --- creation ---
  scbUserType->setEnabled(IniBool(kSys, "UserType", true));
  // Only a hint, and the login goes on. The width alone decides: 1000 pixels bring the message,
  // 1024 do not, whatever the height.
  if (const QScreen* screen = QGuiApplication::primaryScreen(); screen && screen->geometry().width() < 1024) {
    const QRect g = screen->geometry();
    MsgBox("您的显示器当前分辨率为" + std::to_string(g.width()) + "×" + std::to_string(g.height()) +
               "，建议您将显示器\r\n的分辨率调整为大于或等于1024×768,\r\n以便带给您更好的使用体验！",
           0, kMsgInfo, "ScreenTest");
  }
  // Must be read before FillServerBoxes, which selects the entries by these names.
  lastTrade_ = Ini(kSys, "交易主机名称", "");
  lastMarket_ = Ini(kSys, "行情主机名称", "");
  lastProxy_ = Ini(kSys, "代理服务器", "");
  const std::string banner = plat::MapPath(Ini("Exterior", "LogBmp", "Login.bmp"));
  if (plat::FileExists(banner)) imgLog->setPixmap(QPixmap(Q(banner)));

  bool newServer = IniBool(kSys, "NewServer", false);
  // Keeps the setting as read from the file, so the mark is written once, on the first run without
  // it, whatever the load does with newServer.
  const bool wasNew = newServer;
  servers_ = ReadServerListFile(serverFile_, newServer);
  if (!wasNew) SetIni(kSys, "NewServer", "1");
  FillServerBoxes();
  btnSetNetClick();   // the server group starts closed

  std::string version = GetFileVersionText(GetExeName());
  setWindowTitle(Q(Ini(kSys, "登录标题", "Corvane下单7.0") + " - Build" + version));

  const bool usesCA = IniBool(kSys, "UsesCA", false);
  // setChecked does not emit clicked, so the handler is called by hand. It clears the account and
  // password, which is why this stands before the saved ones are filled in.
  if (ckUsesCA->isChecked() != usesCA) {
    ckUsesCA->setChecked(usesCA);
    ckUsesCAClick();
  }
  ckSaveUser->setChecked(IniBool(kSys, "记住帐号", false));
  // In certificate mode the account comes from the certificate, so the saved one is not shown.
  if (ckSaveUser->isChecked() && !ckUsesCA->isChecked()) {
    edUser->setText(Q(Ini(kSys, "默认客户帐号", "")));
    // A number out of range in the file is pulled to the nearest entry: 5 becomes 1, the trader.
    scbUserType->setCurrentIndex(std::clamp(plat::IniGetInt(configFile_, kSys, "用户类型", 0), 0, 1));
    edPsw->setFocus();
  }
  PlaceFormOnScreen(this);
  if (IniBool(kSys, "isSave", false)) {
    const std::string stored = Ini(kSys, "Psd", "");
    if (!stored.empty()) {
      // The same function made the stored text in OnLoginResult, so a change to it also affects
      // passwords already in the file.
      std::string password = CryptSavedPassword(stored);
      edPsw->setText(Q(password).left(20));
      WipeText(password);
    }
  }
  engine_.Windows().Login = Handle();
  panCheckCode->hide();
  panInitPsw->hide();
  if (IniBool("Update", "StartUpData", true)) engine_.CheckUpgrade(Ini("Update", "UpdateUrl1", ""));
}

// Clears a slot only while it still holds this window, since another window may have entered
// itself as Main by now. The relay is a member and still exists here, so Handle() is valid.
TUserLogin_Form::~TUserLogin_Form() {
  EngineWindows& w = engine_.Windows();
  if (w.Login == Handle()) w.Login = 0;
  if (w.Main == Handle()) w.Main = 0;
}

void TUserLogin_Form::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  engine_.Windows().Main = Handle();   // the link-state window while the login is up
  FormActivate();
}

void TUserLogin_Form::FormActivate() {
  engine_.Windows().Main = Handle();
  // "/LExp" counts only as the first argument, in any case of letters. The test for an open group
  // is needed because btnSetNetClick toggles and would close it.
  if (!args_.empty() && plat::Utf8EqualNoCase(args_[0], "/LExp") && !ServerGroupOpen()) {
    btnSetNetClick();
    cbxTrade->setFocus();
  }
}

bool TUserLogin_Form::ServerGroupOpen() const { return btnSetNet->text() == kNetOpen; }

void TUserLogin_Form::SetStatusText(const std::string& text) { sbStatus->showMessage(Q(text)); }
std::string TUserLogin_Form::StatusText() const { return S(sbStatus->currentMessage()); }

// Toggles the group, so call it only after checking ServerGroupOpen when a definite state is
// wanted.
void TUserLogin_Form::btnSetNetClick() {
  if (ServerGroupOpen()) {
    btnSetNet->setText(kNetClosed);
    gbSelServer->hide();
    // During construction the window is not visible yet, so the focus is left alone then.
    if (edUser->isEnabled() && edUser->isVisible()) edUser->setFocus();
  } else {
    btnSetNet->setText(kNetOpen);
    gbSelServer->show();
    RefreshAddress(cbxTrade);
    RefreshAddress(cbxMarket);
    cbxTrade->setFocus();
  }
}

// The box decides which kind of record is looked up and which label is set. A name without a
// record, such as the "no proxy" entry, gets the general text; with an empty server list the
// labels stay as they are.
void TUserLogin_Form::RefreshAddress(QComboBox* box) {
  if (servers_.empty()) return;
  const std::uint8_t kind = box == cbxTrade ? kServerTrade : box == cbxMarket ? kServerQuote : kServerProxy;
  QLabel* label = box == cbxTrade ? lbTrade : box == cbxMarket ? lbMarket : lbProxy;
  if (const ServerRecord* r = FindServer(servers_, kind, S(box->currentText())))
    label->setText(Q("Ip:" + r->address + "  Port:" + std::to_string(r->port)));
  else
    label->setText("显示当前服务器的Ip和Port");
}

// Signals are blocked while the boxes are cleared, filled from the records and reselected, so
// RefreshAddress does not run for each step. For the same reason the last line has to refresh the
// three labels itself.
void TUserLogin_Form::FillServerBoxes() {
  for (QComboBox* box : {cbxTrade, cbxMarket, cbxProxy}) {
    const QSignalBlocker quiet(box);
    box->clear();
  }
  cbxMarket->addItems({kNoQuotes, kUdpQuotes});
  cbxProxy->addItem(kNoProxy);
  for (const ServerRecord& r : servers_) {
    // Records of another kind are passed over.
    QComboBox* box = r.kind == kServerTrade ? cbxTrade : r.kind == kServerQuote ? cbxMarket
                                                       : r.kind == kServerProxy ? cbxProxy : nullptr;
    if (box) {
      const QSignalBlocker quiet(box);
      box->addItem(Q(TrimText(r.name)));
    }
  }
  const std::pair<QComboBox*, const std::string*> chosen[] = {
      {cbxTrade, &lastTrade_}, {cbxMarket, &lastMarket_}, {cbxProxy, &lastProxy_}};
  for (auto [box, name] : chosen) {
    const QSignalBlocker quiet(box);
    // A name no longer in the list gives -1, no selection. The box's text is then empty, which
    // btnLoginClick turns away for the trade server.
    box->setCurrentIndex(box->findText(Q(*name)));
  }
  for (QComboBox* box : {cbxTrade, cbxMarket, cbxProxy}) RefreshAddress(box);
}

void TUserLogin_Form::btnServerClick() {
  // The current choices are kept first, because FillServerBoxes empties the boxes and selects
  // again by these names.
  lastTrade_ = S(cbxTrade->currentText());
  lastMarket_ = S(cbxMarket->currentText());
  lastProxy_ = S(cbxProxy->currentText());
  {
    TServerSetup_Form setup(this);
    setup.SetServerList(servers_);
    ShowModalForm(setup);
  }
  FillServerBoxes();
  // The list is saved however the setup window was closed.
  SaveServerList(servers_, serverFile_);
}

// With a certificate the account is read-only and Tab skips it, since edPswExit fills it in. The
// login button also stops being the default, so that Enter can step through the fields in
// keyPressEvent.
void TUserLogin_Form::ckUsesCAClick() {
  const bool ca = ckUsesCA->isChecked();
  edUser->setReadOnly(ca);
  edUser->setFocusPolicy(ca ? Qt::ClickFocus : Qt::StrongFocus);
  edUser->setBackgroundRole(ca ? QPalette::Button : QPalette::Base);
  edUser->setAutoFillBackground(ca);
  btnLogin->setDefault(!ca);
  btnLogin->setAutoDefault(!ca);
  if (ca) {
    btnModifyPsw->show();
    lbUser->setText("用户标识:");
    lbPsw->setText("私钥密码:");
    edPsw->setFocus();
  } else {
    lbUser->setText("用户帐号:");
    lbPsw->setText("用户密码:");
    edUser->setFocus();
    btnModifyPsw->setChecked(false);
    btnModifyPsw->hide();
    // setChecked above emits no click, so the method is called directly; it hides the new-password
    // panel and gives the button its login caption again.
    btnModifyPswClick();
  }
  // Neither field carries over: the account becomes an identifier and the password a key PIN, or
  // the other way round.
  edUser->clear();
  edPsw->clear();
}

bool TUserLogin_Form::eventFilter(QObject* watched, QEvent* e) {
  // Only watches: the event still goes on to the box through the base class.
  if (watched == edPsw && e->type() == QEvent::FocusOut) edPswExit();
  return QDialog::eventFilter(watched, e);
}

// Runs whenever the focus leaves the password box in certificate mode, so a corrected PIN reads
// the identifier again. The result goes to the session and into the account field.
void TUserLogin_Form::edPswExit() {
  if (!ckUsesCA->isChecked()) return;
  std::string pin = S(edPsw->text());
  const std::string id = engine_.CertUniqueID(pin);
  WipeText(pin);
  engine_.Session().certId = id;
  edUser->setText(Q(id));
}

// The button works as a switch: while it is down, the login button changes the PIN instead of
// logging in.
void TUserLogin_Form::btnModifyPswClick() {
  const bool down = btnModifyPsw->isChecked();
  ShowNewPassword(down);
  btnLogin->setText(down ? "修改" : "登录");
}

void TUserLogin_Form::ShowCheckCode(bool show) {
  // isVisibleTo asks whether the panel would show with the window, so the answer is right even
  // before the window itself is visible.
  if (panCheckCode->isVisibleTo(this) != show) panCheckCode->setVisible(show);
  if (show) {
    QImage picture;
    // Each call with true draws a new code and replaces checkCode_, so the code shown before is no
    // longer accepted.
    checkCode_ = DrawCheckCode(picture, kCodeDigits | kCodeUpper);
    imgCheckCode->setPixmap(QPixmap::fromImage(picture));
  }
}

void TUserLogin_Form::ShowNewPassword(bool show) {
  // The fields are cleared only when the panel really changes, so asking again for a panel already
  // shown keeps what the user typed.
  if (panInitPsw->isVisibleTo(this) != show) {
    panInitPsw->setVisible(show);
    ebInitPsw->clear();
    ebInitPsw2->clear();
  }
}

void TUserLogin_Form::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Up:
      focusPreviousChild();
      return;
    case Qt::Key_Down:
      focusNextChild();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Handled here because in certificate mode the button is not the default, and Enter on it
      // must still start the login.
      if (focusWidget() == btnLogin) {
        if (btnLogin->isEnabled()) btnLoginClick();
        return;
      }
      // Enter moves on instead of logging in. Leaving the PIN box this way also makes edPswExit
      // read the certificate.
      if (ckUsesCA->isChecked()) {
        focusNextChild();
        return;
      }
      QDialog::keyPressEvent(e);   // the default button
      return;
    default:
      QDialog::keyPressEvent(e);
  }
}

// Checks the visible fields in order and stops at the first that fails, with the focus put there.
// What passes either changes the PIN and stays in the window, or starts the connections and
// returns at once; the outcome comes through OnLinkState and OnLoginResult.
void TUserLogin_Form::btnLoginClick() {
  SetStatusText("");
  const bool ca = ckUsesCA->isChecked();
  // An empty or over-long field is refused here: the request would carry it empty or cut.
  auto refuse = [this](const char* text, QLineEdit* field) {
    MsgBox(text, 0, kMsgInfo);
    field->selectAll();
    field->setFocus();
  };
  const std::string user = TrimText(S(edUser->text()));
  // Not asked of certificate users, whose account field is read-only and filled from the
  // certificate.
  if (edUser->isEnabled() && !ca && user.empty()) return refuse("用户帐号不能为空", edUser);
  if (edUser->isEnabled() && !ca && user.size() > kLoginAccountMaxLength)
    return refuse("用户帐号长度不能大于16位，请重新输入", edUser);
  if (TrimText(S(edPsw->text())).empty()) return refuse("用户密码不能为空", edPsw);
  if (edPsw->text().size() > kLoginPasswordMaxLength) return refuse("用户密码长度不能大于20位，请重新输入", edPsw);
  const bool codeShown = panCheckCode->isVisibleTo(this);
  // An empty check code gets only the focus, without a message.
  if (codeShown && TrimText(S(edCheckCode->text())).empty()) {
    edCheckCode->setFocus();
    return;
  }
  if (codeShown && !plat::Utf8EqualNoCase(S(edCheckCode->text()), checkCode_)) {
    MsgBox("验证码输入错误，请重新输入新的验证码", 0, kMsgInfo);
    edCheckCode->selectAll();
    edCheckCode->setFocus();
    return;
  }
  // The panel is open either for a PIN change or because OnLoginResult asked for a new password;
  // both use the same checks. The new password may have 6 to 20 characters: 5 and 21 are refused,
  // 6 and 20 pass.
  const bool newShown = panInitPsw->isVisibleTo(this);
  if (newShown && ebInitPsw->text().size() > kLoginPasswordMaxLength) {
    MsgBox("密码长度不能大于20位，请重新输入", 0, kMsgInfo);
    ebInitPsw->selectAll();
    ebInitPsw->setFocus();
    return;
  }
  if (newShown && ebInitPsw->text().size() < 6) {
    MsgBox("密码长度不能小于6位，请重新输入", 0, kMsgInfo);
    ebInitPsw->selectAll();
    ebInitPsw->setFocus();
    return;
  }
  if (newShown && ebInitPsw2->text() != ebInitPsw->text()) {
    MsgBox("确认密码与新设密码不一致，请重新输入", 0, kMsgInfo);
    ebInitPsw2->selectAll();
    ebInitPsw2->setFocus();
    return;
  }
  // Changing the PIN needs no server, so it comes before the check for one. Both local copies are
  // wiped whether the change worked or not.
  if (btnModifyPsw->isChecked()) {
    std::string error;
    std::string oldPin = S(edPsw->text()), newPin = S(ebInitPsw->text());
    if (engine_.ChangePin(oldPin, newPin, error))
      MsgBox("EKey私钥密码修改成功", 0, kMsgInfo);
    else
      MsgBox("EKey私钥密码修改失败," + error, 0, kMsgInfo);
    WipeText(oldPin);
    WipeText(newPin);
    return;
  }
  if (TrimText(S(cbxTrade->currentText())).empty()) {
    MsgBox("请选择交易服务器和行情服务器\r否则不能正常登录", 0, kMsgInfo);
    btnSetNetClick();
    return;
  }

  // A reference to the engine's own record, so the values outlast this call; OnLoginResult reads
  // the password from it again.
  LoginInputs& in = engine_.LoginInput();
  in.account = TrimText(S(edUser->text()));
  in.password = S(edPsw->text());
  // Empty unless the panel is shown, so text left in a hidden box is not taken along.
  in.newPassword = newShown ? S(ebInitPsw->text()) : std::string();
  const bool trader = scbUserType->currentIndex() == 1;
  in.userType = trader ? '2' : '8';
  engine_.Session().currentAccount = trader ? "*" : in.account;

  // Prevents a second attempt while this one runs. It is enabled again on a certificate error, an
  // exception, a failed trade link and the login results 0 and 2.
  btnLogin->setEnabled(false);
  try {
    // The links have to exist before StartConnect, and the session flags tested below are set in
    // here.
    ApplyServerChoice();
    in.mode = ca ? 1 : 0;
    if (ca) {
      std::string error;
      // Tried before connecting, so an unreadable certificate or wrong PIN ends the attempt
      // without a connection being started.
      if (!engine_.CanReadCertificate(in.password, error)) {
        SetStatusText("读取用户证书出错，" + error);
        btnLogin->setEnabled(true);
        return;
      }
    }
    const ShellSession& s = engine_.Session();
    // Only quotes from a quote server need a connection of their own; UDP quotes were set up in
    // ApplyServerChoice.
    if (s.receiveQuotes && !s.udpQuotes) {
      SetStatusText("正在连接行情主机，请等待...");
      engine_.StartConnect(kConnectQuote);
    }
    SetStatusText("正在连接交易主机，请等待...");
    engine_.StartConnect(kConnectTrade);
  } catch (...) {
    // Without this an exception would leave the window with a dead login button; it is then passed
    // on.
    btnLogin->setEnabled(true);
    throw;
  }
}

// Turns the chosen names into records, creates the trade and quote links and sets the quote flags.
// A name without a record leaves a default ServerRecord.
void TUserLogin_Form::ApplyServerChoice() {
  const std::string tradeName = S(cbxTrade->currentText());
  const std::string quoteName = S(cbxMarket->currentText());
  ServerRecord trade, quote, proxy;
  if (const ServerRecord* r = FindServer(servers_, kServerTrade, tradeName)) trade = *r;
  if (const ServerRecord* r = FindServer(servers_, kServerQuote, quoteName)) quote = *r;
  if (const ServerRecord* r = FindServer(servers_, kServerProxy, S(cbxProxy->currentText()))) proxy = *r;
  quote.kind = kServerQuote;
  if (!proxy.address.empty()) {
    // User and password are passed only when the record asks for validation; otherwise both are
    // empty, even if the record holds them.
    std::string password = proxy.validate && !proxy.password.empty() ? CryptSavedPassword(proxy.password) : "";
    const std::string user = proxy.validate ? proxy.user : "";
    // Every proxy is spoken to as SOCKS5, whatever type its record names.
    engine_.CreateLink(trade.address, trade.port, kLinkTrade, proxy.address, proxy.port, 5, user, password);
    engine_.CreateLink(quote.address, quote.port, kLinkQuote, proxy.address, proxy.port, 5, user, password);
    WipeText(password);
  } else {
    engine_.CreateLink(trade.address, trade.port, kLinkTrade, "", 0, 0, "", "");
    engine_.CreateLink(quote.address, quote.port, kLinkQuote, "", 0, 0, "", "");
  }
  ShellSession& s = engine_.Session();
  // The two flags give three cases: "不接收行情" sets both to false, "使用UDP行情" sets both to true, and a
  // server name sets receiveQuotes alone. The engine is told in each case, so an earlier choice
  // does not linger.
  s.udpQuotes = quoteName == kUdpQuotes;
  engine_.ListenUdpQuotes(s.udpQuotes);
  s.receiveQuotes = quoteName != kNoQuotes;
  engine_.SetQuotesWanted(s.receiveQuotes, s.udpQuotes);
}

// Only the trade link matters for the login: when it fails the button comes back, while a failed
// quote link just changes the status text.
void TUserLogin_Form::OnLinkState(plat::WPARAM up, plat::LPARAM link) {
  if (up != 0 && up != 1) return;   // a silent change
  if (link == kLoginQuote) {
    SetStatusText(up == 1 ? "行情服务器连接成功" : "行情服务器连接失败");
  } else if (link == kLoginTrade) {
    if (up == 1) {
      SetStatusText("交易服务器连接成功,正在登录...");
    } else if (up == 0) {
      SetStatusText("交易服务器连接失败");
      btnLogin->setEnabled(true);
    }
  }
}

// 0 is a refusal, 1 success and 2 a demand for a new password; other values are ignored.
void TUserLogin_Form::OnLoginResult(plat::WPARAM result) {
  if (result == 0) {
    // From now on a check code is required, and each further refusal draws a fresh one.
    ShowCheckCode(true);
    btnLogin->setEnabled(true);
    SetStatusText("交易服务器登陆失败");
  } else if (result == 2) {
    // The next click then checks the new password and puts it into the login input along with the
    // old one.
    ShowNewPassword(true);
    btnLogin->setEnabled(true);
  } else if (result == 1) {
    ShowNewPassword(false);
    if (!IniBool("下单设置", "GreenVersion", false)) SetIni(kSys, "默认客户帐号", S(edUser->text()));
    // Taken from the login input rather than the box, which can still be edited while the answer
    // is awaited; so the accepted password is the one stored.
    if (IniBool(kSys, "isSave", false)) SetIni(kSys, "Psd", CryptSavedPassword(engine_.LoginInput().password));
    SetIni(kSys, "UsesCA", ckUsesCA->isChecked() ? "1" : "0");
    engine_.Session().tradeServerName = S(cbxTrade->currentText());
    engine_.Session().quoteServerName = S(cbxMarket->currentText());
    done(QDialog::Accepted);
  }
}

void TUserLogin_Form::FormClose() {
  // done can be reached more than once; the flag keeps the settings from being written and the
  // keyboard from being deleted a second time.
  if (closed_) return;
  closed_ = true;
  EngineWindows& w = engine_.Windows();
  // Gives up the Main slot so that the next window can take it; the Login slot is kept until the
  // destructor.
  if (w.Main == Handle()) w.Main = 0;
  disconnect(restoreHandler_);
  // The holder is a QPointer and turns null on deletion, so the boxes sharing it are not left with
  // a dangling pointer.
  if (keyboard_ && *keyboard_) delete keyboard_->data();
  hide();
  // Written after Cancel as well, unlike the account and password, which OnLoginResult stores only
  // on success.
  plat::IniWriteInt(configFile_, kSys, "用户类型", scbUserType->currentIndex());
  SetIni(kSys, "记住帐号", ckSaveUser->isChecked() ? "1" : "0");
  SetIni(kSys, "交易主机名称", S(cbxTrade->currentText()));
  SetIni(kSys, "行情主机名称", S(cbxMarket->currentText()));
  SetIni(kSys, "代理服务器", S(cbxProxy->currentText()));
}

// Cancel, Escape and the close button all come here; the caller ends the program unless OK.
void TUserLogin_Form::done(int result) {
  // Comes first, so the settings are in the file and the Main slot is free by the time the caller
  // gets the result.
  FormClose();
  QDialog::done(result);
}

}  // namespace corvord
