// The login information page and the show-mode window of the status bar.
#include "onlinetrade/main/pages/login_info_controller.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <functional>

#include "onlinetrade/main/client_settings.h"
#include "onlinetrade/main/pages/page_frame.h"
#include "onlinetrade/protocol/main_timer.h"
#include "onlinetrade/protocol/session_model.h"
#include "platform/text.h"

namespace deltrex {
namespace {

// Fills the login information page and opens the show-mode window when its status bar panel is
// clicked. A table ties each label's object name and caption to a string member of the timer
// state. Build walks it to create the labels, and Sync walks it again by index to copy the current
// strings into them. Build has to come first; until then Sync does nothing.
struct LoginInfoText {
  const char* Name;
  const char* Caption;
  std::string MainTimerState::*Value;
};
// The order here is the order on the page and also the index into loginInfo_, so both change
// together.
constexpr LoginInfoText kLoginInfo[] = {
    {"StxtLastTradeDate", "上一交易日：", &MainTimerState::LastTradeDate},
    {"StxtCurrentTradeDate", "当前交易日：", &MainTimerState::CurrentTradeDate},
    {"StxtLastLoginDate", "上次登录日期：", &MainTimerState::LastLoginDate},
    {"StxtLastLoginTime", "上次登录时间：", &MainTimerState::LastLoginTime},
    {"StxtLastLoginIp", "上次登录IP：", &MainTimerState::LastLoginIp},
};

// A click on a status panel.
class PanelClick : public QObject {
 public:
  PanelClick(QObject* panel, std::function<void()> clicked) : panel_(panel), clicked_(std::move(clicked)) {}
  // Reacts to the release of whichever mouse button, and returns false so that the panel still
  // handles the event itself.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == panel_ && event->type() == QEvent::MouseButtonRelease) clicked_();
    return false;
  }

 private:
  QObject* panel_;
  std::function<void()> clicked_;
};

}  // namespace

LoginInfoController::LoginInfoController(PageFrame& frame, LoginInfoHost& host)
    : frame_(frame), host_(host), signals_(std::make_unique<QObject>()) {}

LoginInfoController::~LoginInfoController() = default;

void LoginInfoController::Build() {
  QWidget* page = frame_.Page(FramePage::LoginInfo);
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
    loginInfo_.push_back(value);
  }
  ChbLoginButton = new QCheckBox(QString::fromUtf8("登录使用确认按钮"), login);
  ChbLoginButton->setObjectName("ChbLoginButton");
  // Set before toggled is connected, so loading the stored value is not reported to the host as a
  // change.
  ChbLoginButton->setChecked(frame_.Program().LoginConfirmButton);
  // The five table rows used grid rows 0 to 4, so the box lands in row 5 across both columns.
  grid->addWidget(ChbLoginButton, row, 0, 1, 2);
  layout->addWidget(login);
  QObject::connect(ChbLoginButton, &QCheckBox::toggled, signals_.get(),
                   [this](bool on) { host_.SetLoginConfirmButton(on); });
  QWidget* panel = host_.ShowModePanel();
  panelClick_ = std::make_unique<PanelClick>(panel, [this] { pnlShowModeClick(); });
  // Installing a filter does not pass ownership to the panel; panelClick_ keeps it alive, and Qt
  // drops it from the panel when it is destroyed.
  panel->installEventFilter(panelClick_.get());
}

void LoginInfoController::Sync() {
  if (!MemoSystemInfo) return;
  QString memo = QString::fromStdString(plat::GbkToUtf8(frame_.Model().system.info.Text));
  // Setting the text resets the cursor and the scroll position, so an unchanged text is left alone
  // for whoever is reading it.
  if (MemoSystemInfo->toPlainText() != memo) MemoSystemInfo->setPlainText(memo);
  const MainTimerState& state = host_.TimerState();
  for (std::size_t i = 0; i < loginInfo_.size(); ++i) {
    QString text = QString::fromStdString(state.*kLoginInfo[i].Value);
    if (loginInfo_[i]->text() != text) loginInfo_[i]->setText(text);
  }
}

void LoginInfoController::pnlShowModeClick() {
  // The options are read and the position is worked out only when the window is created; later
  // clicks show the same window where it was left.
  if (!showMode_) {
    showMode_ = new TfrmShowMode(frame_.Window(), host_.ShowModeOptions(), [this](bool showPrice, bool showReal) {
      host_.ApplyShowMode(showPrice, showReal);
    });
    QPoint at = host_.ShowModePanel()->mapToGlobal(QPoint(0, 0));
    // Places the window above the panel: with the panel at y 1000 and a height of 200, its top
    // goes to 770.
    showMode_->move(at.x(), at.y() - showMode_->height() - 30);
  }
  showMode_->show();
  // show does nothing for a window already open, so raise brings it forward if it is covered.
  showMode_->raise();
}

}  // namespace deltrex
