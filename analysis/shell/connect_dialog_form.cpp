// The connect dialog's controls, their enabling rules and the small handlers of the form.
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

#include "analysis/core/user_settings.h"
#include "analysis/shell/connect_dialog.h"
#include "analysis/shell/form_helpers.h"
#include "platform/files.h"
#include "platform/modal_form.h"

namespace zenterm {
namespace {

constexpr int kFormWidth = 372;
constexpr int kFormHeight = 300;
constexpr int kConfigHeight = 160;
constexpr char kAccountHint[] = "请输入行情用户名及密码（不是交易客户号和交易密码）";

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
  if (plat::FileExists(logo)) Banner->setPixmap(QPixmap(Q(logo)));

  MakeLabel(this, "服务器:", 12, 68, 160, 18);
  ServerListBox = new QListWidget(this);
  ServerListBox->setGeometry(12, 88, 168, 130);
  MakeLabel(this, "用户名:", 192, 68, 168, 18);
  UserNameEdit = MakeEdit(this, 192, 88, 168, 22, 31);
  MakeLabel(this, "密码:", 192, 114, 168, 18);
  PasswordEdit = MakeEdit(this, 192, 134, 168, 22, 31, true);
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
  ProgressBar->setGeometry(-348, 0, 348, 6);
  ProgressPanel->hide();
  progress_.width = 348;

  ConnectButton = MakeButton(this, "联      机", 12, 260, 80, 28);
  ConnectButton->setDefault(true);
  OfflineButton = MakeButton(this, "脱机浏览", 100, 260, 80, 28);
  ExitButton = MakeButton(this, "退      出", 188, 260, 80, 28);
  ConfigButton = MakeButton(this, "配置>>", 280, 260, 80, 28);

  // The configuration area below the buttons.
  AddButton = MakeButton(this, "添加", 12, 300, 64, 24);
  ModifyButton = MakeButton(this, "修改", 84, 300, 64, 24);
  DeleteButton = MakeButton(this, "删除", 156, 300, 64, 24);
  UseProxyBox = MakeCheckBox(this, "使用代理服务器", 232, 302, 128, 20);
  ProxyGroup = new QGroupBox(Q("代理服务器"), this);
  ProxyGroup->setGeometry(12, 330, 348, 122);
  MakeLabel(ProxyGroup, "地址:", 8, 20, 40, 20);
  ProxyAddressEdit = MakeEdit(ProxyGroup, 48, 20, 190, 22, 127);
  MakeLabel(ProxyGroup, "端口:", 246, 20, 36, 20);
  ProxyPortEdit = MakeEdit(ProxyGroup, 282, 20, 58, 22, 5);
  ProxyPortEdit->setValidator(new QIntValidator(0, 65535, ProxyPortEdit));
  Socks5Button = MakeRadioButton(ProxyGroup, "SOCKS 5", 8, 48, 90, 20);
  Socks4Button = MakeRadioButton(ProxyGroup, "SOCKS 4", 100, 48, 90, 20);
  HttpButton = MakeRadioButton(ProxyGroup, "HTTP", 192, 48, 90, 20);
  ProxyAuthBox = MakeCheckBox(ProxyGroup, "代理需要身份验证", 8, 72, 200, 20);
  MakeLabel(ProxyGroup, "用户:", 8, 96, 40, 20);
  ProxyUserEdit = MakeEdit(ProxyGroup, 48, 96, 110, 22, 31);
  MakeLabel(ProxyGroup, "密码:", 170, 96, 40, 20);
  ProxyPasswordEdit = MakeEdit(ProxyGroup, 210, 96, 130, 22, 31, true);

  connect(ConnectButton, &QPushButton::clicked, this, [this] { ConnectClick(); });
  connect(OfflineButton, &QPushButton::clicked, this, [this] { Close(mrOffline); });
  connect(ExitButton, &QPushButton::clicked, this, [this] { Close(plat::mrCancel); });
  connect(ConfigButton, &QPushButton::clicked, this, [this] { ConfigClick(); });
  connect(AddButton, &QPushButton::clicked, this, [this] { AddClick(); });
  connect(ModifyButton, &QPushButton::clicked, this, [this] { ModifyClick(); });
  connect(DeleteButton, &QPushButton::clicked, this, [this] { DeleteClick(); });
  connect(ServerListBox, &QListWidget::currentRowChanged, this, [this] { ShowGreenChannel(); });
  connect(DownEachBox, &QCheckBox::toggled, this, [](bool on) { WriteDownEach(on); });
  for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{UseProxyBox, Socks5Button, Socks4Button,
                                                                     HttpButton, ProxyAuthBox}) {
    connect(b, &QAbstractButton::toggled, this, [this] { ApplyProxyRules(); });
  }
  for (QLineEdit* edit : {UserNameEdit, PasswordEdit}) edit->installEventFilter(this);
}

bool TClientRight::eventFilter(QObject* watched, QEvent* event) {
  if (watched == UserNameEdit || watched == PasswordEdit) {
    switch (event->type()) {
      case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
          focusNextChild();
          return true;
        }
        break;
      }
      case QEvent::FocusIn:
        if (!library_.Present()) SetStatus(kAccountHint, true);
        break;
      case QEvent::FocusOut:
        SetStatus("");
        break;
      default:
        break;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TClientRight::ApplyProxyRules() {
  const bool on = UseProxyBox->isChecked();
  ProxyGroup->setEnabled(on);
  for (QWidget* w : std::initializer_list<QWidget*>{ProxyAddressEdit, ProxyPortEdit, Socks5Button, Socks4Button,
                                                     HttpButton, ProxyAuthBox}) {
    w->setEnabled(on);
  }
  if (on && !Socks5Button->isChecked() && !Socks4Button->isChecked() && !HttpButton->isChecked()) {
    HttpButton->setChecked(true);
  }
  if (Socks4Button->isChecked()) {
    ProxyAuthBox->setChecked(false);
    ProxyAuthBox->setEnabled(false);
  }
  const bool credentials = on && !Socks4Button->isChecked() && ProxyAuthBox->isChecked();
  ProxyUserEdit->setEnabled(credentials);
  ProxyPasswordEdit->setEnabled(credentials);
}

void TClientRight::ConfigClick() {
  configOpen_ = !configOpen_;
  setFixedSize(kFormWidth, kFormHeight + (configOpen_ ? kConfigHeight : 0));
  ConfigButton->setText(Q(configOpen_ ? "配置<<" : "配置>>"));
}

void TClientRight::UpdateEditButtons() {
  AddButton->setEnabled(servers_.CanAdd());
  const bool selected = ServerListBox->currentRow() >= 0;
  ModifyButton->setEnabled(selected);
  DeleteButton->setEnabled(selected);
}

void TClientRight::EnableButtons(bool on) {
  ConnectButton->setEnabled(on);
  // A reconnection offers no offline browsing.
  OfflineButton->setEnabled(on && !reconnect_);
  ConfigButton->setEnabled(on);
}

void TClientRight::SetStatus(const std::string& text, bool hint) {
  StatusLabel->setStyleSheet(hint ? QStringLiteral("color: blue") : QString());
  StatusLabel->setText(Q(text));
}

void TClientRight::PlaceBar() { ProgressBar->move(progress_.barLeft, 0); }

}  // namespace zenterm
