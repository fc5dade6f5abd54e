// The connect dialog's controls, their enabling rules and the small handlers of the form.
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_check.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/core/user_settings.h"
#include "analysis/shell/connect_dialog.h"
#include "analysis/shell/form_helpers.h"
#include "platform/files.h"
#include "platform/modal_form.h"
#include "platform/vkeys.h"

namespace zenterm {
namespace {

// Lays out the connect dialog and keeps its controls consistent with each other. BuildForm creates
// the controls at fixed pixel positions and wires their handlers; the clicks then lead to the
// connect, server-list and configuration methods, or to ApplyProxyRules, which works out the proxy
// fields' state from the boxes alone. The remaining methods are small setters that push state such
// as the selection, a running connect or the bar position into the controls. BuildForm has to run
// first, since the others use the pointers it fills.
constexpr int kFormWidth = 372;
constexpr int kFormHeight = 300;
constexpr int kConfigHeight = 160;
constexpr char kAccountHint[] = "请输入行情用户名及密码（不是交易客户号和交易密码）";

// A new QPixmap has undefined content, so the gradient fill has to cover the whole width and
// height.
QPixmap BarPicture(int width, int height) {
  QPixmap bar(width, height);
  QPainter p(&bar);
  QLinearGradient g(0, 0, width, 0);
  g.setColorAt(0, QColor(0xE8, 0xF0, 0xFF));
  g.setColorAt(1, QColor(0x31, 0x6A, 0xC5));
  p.fillRect(0, 0, width, height, g);
  return bar;
}

}  // namespace

void TClientRight::BuildForm() {
  setWindowTitle(Q("连接至服务器"));
  setFixedSize(kFormWidth, kFormHeight);

  Banner = MakeLabel(this, "", 0, 0, kFormWidth, 60);
  Banner->setStyleSheet(QStringLiteral("background: white"));
  const std::string logo = ProgramFile(".\\logo.bmp");
  // Without the logo file the banner simply stays a white strip.
  if (plat::FileExists(logo)) Banner->setPixmap(QPixmap(Q(logo)));

  MakeLabel(this, "服务器:", 12, 68, 160, 18);
  ServerListBox = new TXPListBox(this);
  ServerListBox->SetBounds(12, 88, 168, 130);
  MakeLabel(this, "用户名:", 192, 68, 168, 18);
  // No length limit of their own: a pasted text too long for the login is refused at the
  // connect with a message, never cut to fit.
  UserNameEdit = MakeEdit(this, 192, 88, 168, 22, 0);
  MakeLabel(this, "密码:", 192, 114, 168, 18);
  PasswordEdit = MakeEdit(this, 192, 134, 168, 22, 0, true);
  SavePassBox = MakeCheckBox(this, "保存用户名及密码", 192, 160, 168, 20);
  DownEachBox = MakeCheckBox(this, "更新系统数据", 192, 180, 168, 20);
  GreenWayBox = MakeCheckBox(this, "使用绿色通道", 192, 200, 168, 20);
  GreenWayBox->hide();

  StatusLabel = MakeLabel(this, "", 12, 224, 348, 18);
  ProgressPanel = new QFrame(this);
  ProgressPanel->setGeometry(12, 244, 348, 6);
  ProgressPanel->setStyleSheet(QStringLiteral("background: white"));
  ProgressBar = new QLabel(ProgressPanel);
  ProgressBar->setPixmap(BarPicture(348, 6));
  // The bar starts one full width left of the panel, which clips it, so nothing of it shows until
  // it moves.
  ProgressBar->setGeometry(-348, 0, 348, 6);
  ProgressPanel->hide();
  // Must equal the width of the panel and of the bar picture, because the right edge is reckoned
  // as barLeft plus width: with a target of 87 the bar stops at -261.
  progress_.width = 348;

  ConnectButton = MakeButton(this, "联      机", 12, 260, 80, 28, [this] { ConnectClick(); });
  ConnectButton->SetDefault(true);
  OfflineButton = MakeButton(this, "脱机浏览", 100, 260, 80, 28, [this] { Close(mrOffline); });
  // Goes through reject rather than Close, so that leaving also gives up a login under way.
  ExitButton = MakeButton(this, "退      出", 188, 260, 80, 28, [this] { reject(); });
  ConfigButton = MakeButton(this, "配置>>", 280, 260, 80, 28, [this] { ConfigClick(); });

  // The configuration area below the buttons.
  AddButton = MakeButton(this, "添加", 12, 300, 64, 24, [this] { AddClick(); });
  ModifyButton = MakeButton(this, "修改", 84, 300, 64, 24, [this] { ModifyClick(); });
  DeleteButton = MakeButton(this, "删除", 156, 300, 64, 24, [this] { DeleteClick(); });
  UseProxyBox = MakeCheckBox(this, "使用代理服务器", 232, 302, 128, 20);
  ProxyGroup = new QGroupBox(Q("代理服务器"), this);
  ProxyGroup->setGeometry(12, 330, 348, 122);
  MakeLabel(ProxyGroup, "地址:", 8, 20, 40, 20);
  // Positions from here on are relative to the group box. The last number limits the length; five
  // is enough for the highest port, 65535.
  ProxyAddressEdit = MakeEdit(ProxyGroup, 48, 20, 190, 22, 127);
  MakeLabel(ProxyGroup, "端口:", 246, 20, 36, 20);
  ProxyPortEdit = MakeEdit(ProxyGroup, 282, 20, 58, 22, 5);
  AcceptPortOnly(ProxyPortEdit);
  Socks5Button = MakeRadioButton(ProxyGroup, "SOCKS 5", 8, 48, 90, 20);
  Socks4Button = MakeRadioButton(ProxyGroup, "SOCKS 4", 100, 48, 90, 20);
  HttpButton = MakeRadioButton(ProxyGroup, "HTTP", 192, 48, 90, 20);
  ProxyAuthBox = MakeCheckBox(ProxyGroup, "代理需要身份验证", 8, 72, 200, 20);
  MakeLabel(ProxyGroup, "用户:", 8, 96, 40, 20);
  ProxyUserEdit = MakeEdit(ProxyGroup, 48, 96, 110, 22, 31);
  MakeLabel(ProxyGroup, "密码:", 170, 96, 40, 20);
  ProxyPasswordEdit = MakeEdit(ProxyGroup, 210, 96, 130, 22, 31, true);

  ServerListBox->OnClick = [this](TObject*) { ShowGreenChannel(); };
  DownEachBox->OnClick = [this](TObject*) {
    // Clicks raised while the settings are being loaded must not be written back to them.
    if (!loading_) WriteDownEach(settings_, DownEachBox->Checked());
  };
  for (TWinControl* b : std::initializer_list<TWinControl*>{UseProxyBox, Socks5Button, Socks4Button, HttpButton,
                                                             ProxyAuthBox}) {
    b->OnClick = [this](TObject*) { ApplyProxyRules(); };
  }
  for (TXPEdit* edit : {UserNameEdit, PasswordEdit}) {
    edit->OnKeyDown = [this](TObject*, plat::WORD& key, TShiftState) {
      if (key != plat::VK_RETURN) return;
      // Clearing the key uses Return up here, where it only moves the focus on.
      key = 0;
      focusNextChild();
    };
    edit->OnEnter = [this](TObject*) {
      if (!library_.Present()) SetStatus(kAccountHint, true);
    };
    edit->OnExit = [this](TObject*) { SetStatus(""); };
  }
}

// Order matters: the enabling loop comes first, so that the authentication box revives after a
// change from SOCKS 4 to HTTP, and the credentials are decided last, from the corrected boxes. The
// flag has to be cleared at the end, or later clicks would be ignored.
void TClientRight::ApplyProxyRules() {
  if (applyingRules_) return;   // the rules set boxes, whose clicks come back here
  applyingRules_ = true;
  const bool on = UseProxyBox->Checked();
  ProxyGroup->setEnabled(on);
  for (TWinControl* w : std::initializer_list<TWinControl*>{ProxyAddressEdit, ProxyPortEdit, Socks5Button,
                                                             Socks4Button, HttpButton, ProxyAuthBox}) {
    w->SetEnabled(on);
  }
  // A proxy in use needs a type, so HTTP is the default; with the proxy off the choice may stay
  // empty.
  if (on && !Socks5Button->Checked() && !Socks4Button->Checked() && !HttpButton->Checked()) {
    HttpButton->SetChecked(true);
  }
  if (Socks4Button->Checked()) {
    // SOCKS 4 has no password authentication, so a tick left from another type is removed and both
    // credential fields go grey.
    ProxyAuthBox->SetChecked(false);
    ProxyAuthBox->SetEnabled(false);
  }
  const bool credentials = on && !Socks4Button->Checked() && ProxyAuthBox->Checked();
  ProxyUserEdit->SetEnabled(credentials);
  ProxyPasswordEdit->SetEnabled(credentials);
  applyingRules_ = false;
}

void TClientRight::ConfigClick() {
  configOpen_ = !configOpen_;
  // Opens to 300 + 160 = 460 pixels, just past the proxy group's lower edge at 452.
  setFixedSize(kFormWidth, kFormHeight + (configOpen_ ? kConfigHeight : 0));
  ConfigButton->SetCaption(configOpen_ ? "配置<<" : "配置>>");
}

void TClientRight::UpdateEditButtons() {
  AddButton->SetEnabled(servers_.CanAdd());
  // A negative index means that no server is selected, which leaves nothing to modify or delete.
  const bool selected = Selected() >= 0;
  ModifyButton->SetEnabled(selected);
  DeleteButton->SetEnabled(selected);
}

// ExitButton is deliberately absent here: it has to stay usable while a connect runs.
void TClientRight::EnableButtons(bool on) {
  HoldInput(!on);
  ConnectButton->SetEnabled(on);
  // A reconnection offers no offline browsing.
  OfflineButton->SetEnabled(on && !reconnect_);
  ConfigButton->SetEnabled(on);
}

void TClientRight::SetStatus(const std::string& text, bool hint) {
  // The empty style sheet removes the blue that an earlier hint left behind.
  StatusLabel->setStyleSheet(hint ? QStringLiteral("color: blue") : QString());
  StatusLabel->setText(Q(text));
}

// Only shows the position held in progress_; at 0 the bar fills the panel.
void TClientRight::PlaceBar() { ProgressBar->move(progress_.barLeft, 0); }

}  // namespace zenterm
