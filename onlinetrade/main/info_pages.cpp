// TfrmMain: the login information page and the show-mode window of the status bar.
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "onlinetrade/main/main_window.h"
#include "platform/text.h"

namespace deltrex {
namespace {

struct LoginInfoText {
  const char* Name;
  const char* Caption;
  std::string MainTimerState::*Value;
};
constexpr LoginInfoText kLoginInfo[] = {
    {"StxtLastTradeDate", "上一交易日：", &MainTimerState::StxtLastTradeDate},
    {"StxtCurrentTradeDate", "当前交易日：", &MainTimerState::StxtCurrentTradeDate},
    {"StxtLastLoginDate", "上次登录日期：", &MainTimerState::StxtLastLoginDate},
    {"StxtLastLoginTime", "上次登录时间：", &MainTimerState::StxtLastLoginTime},
    {"StxtLastLoginIp", "上次登录IP：", &MainTimerState::StxtLastLoginIp},
};

// A click on a status panel.
class PanelClick : public QObject {
 public:
  PanelClick(QObject* parent, std::function<void()> clicked) : QObject(parent), clicked_(std::move(clicked)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parent() && event->type() == QEvent::MouseButtonRelease) clicked_();
    return false;
  }

 private:
  std::function<void()> clicked_;
};

}  // namespace

void TfrmMain::BuildInfoPages() {
  QWidget* page = Page("TabSLogin");
  auto* layout = new QVBoxLayout(page);
  auto* messages = new QGroupBox(QString::fromUtf8("系统消息"), page);
  auto* messagesLayout = new QVBoxLayout(messages);
  MemoSystemInfo = new QPlainTextEdit(messages);
  MemoSystemInfo->setObjectName("MemoSystemInfo");
  MemoSystemInfo->setReadOnly(true);
  messagesLayout->addWidget(MemoSystemInfo);
  layout->addWidget(messages, 1);
  auto* login = new QGroupBox(QString::fromUtf8("登录信息"), page);
  auto* grid = new QGridLayout(login);
  int row = 0;
  for (const LoginInfoText& t : kLoginInfo) {
    grid->addWidget(new QLabel(QString::fromUtf8(t.Caption), login), row, 0);
    auto* value = new QLabel(login);
    value->setObjectName(t.Name);
    grid->addWidget(value, row++, 1);
    loginInfo_[t.Name] = value;
  }
  ChbLoginButton = new QCheckBox(QString::fromUtf8("登录使用确认按钮"), login);
  ChbLoginButton->setObjectName("ChbLoginButton");
  ChbLoginButton->setChecked(program_.LoginConfirmButton);
  grid->addWidget(ChbLoginButton, row, 0, 1, 2);
  layout->addWidget(login);
  // Stored with the program's settings when the window closes.
  connect(ChbLoginButton, &QCheckBox::toggled, this, [this](bool on) {
    program_.LoginConfirmButton = on;
    model_.Ctl("chkLoginConfirmButton").Checked = on;
  });
  pnlShowMode->installEventFilter(new PanelClick(pnlShowMode, [this] { pnlShowModeClick(); }));
}

void TfrmMain::SyncInfoPages() {
  if (!MemoSystemInfo) return;
  QString memo = QString::fromStdString(plat::GbkToUtf8(model_.Ctl("MemoSystemInfo").Text));
  if (MemoSystemInfo->toPlainText() != memo) MemoSystemInfo->setPlainText(memo);
  for (const LoginInfoText& t : kLoginInfo) {
    QString text = QString::fromStdString(timerState_.*t.Value);
    if (QLabel* l = loginInfo_[t.Name]; l && l->text() != text) l->setText(text);
  }
}

void TfrmMain::pnlShowModeClick() {
  if (!showMode_) {
    showMode_ = new TfrmShowMode(this, ShowModeOptions(), [this](bool showPrice, bool showReal) {
      ShowQuoteBoard = showPrice;
      ShowReturnsPanel = showReal;
      model_.Ctl("pnlPriceList").Visible = showPrice;
      pnlPriceList->setVisible(showPrice);
      pnlEntrustBottom->setVisible(showReal);
    });
    QPoint at = pnlShowMode->mapToGlobal(QPoint(0, 0));
    showMode_->move(at.x(), at.y() - showMode_->height() - 30);
  }
  showMode_->show();
  showMode_->raise();
}

}  // namespace deltrex
