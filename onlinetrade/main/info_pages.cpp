// TfrmMain: the login information page, the show-mode window of the status bar and the popup
// items that follow the focus.
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QTabWidget>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "onlinetrade/main/main_window.h"
#include "onlinetrade/widgets/new_list.h"
#include "platform/menu.h"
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
  connect(ChbLoginButton, &QCheckBox::toggled, this, [this](bool on) { program_.LoginConfirmButton = on; });
  pnlShowMode->installEventFilter(new PanelClick(pnlShowMode, [this] { pnlShowModeClick(); }));
  BuildFocusMenus();
}

void TfrmMain::SyncInfoPages() {
  if (!MemoSystemInfo) return;
  QString memo = QString::fromStdString(plat::GbkToUtf8(model_.system.MemoSystemInfo.Text));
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
      ShowBoard(showPrice);
      pnlEntrustBottom->setVisible(showReal);
      ArrangeTicketPanels();   // the upright ticket pages' height follows the returns panel
    });
    QPoint at = pnlShowMode->mapToGlobal(QPoint(0, 0));
    showMode_->move(at.x(), at.y() - showMode_->height() - 30);
  }
  showMode_->show();
  showMode_->raise();
}

// --- popup items that follow the focus ---

void TfrmMain::BuildFocusMenus() {
  pmDel = new QMenu(this);
  pmDel->setObjectName("pmDel");
  auto item = [this](QMenu* menu, const char* name, const char* caption) {
    QAction* a = menu ? menu->addAction(QString::fromUtf8(caption)) : new QAction(QString::fromUtf8(caption), this);
    a->setObjectName(name);
    a->setVisible(false);
    focusActions_[name] = a;
    return a;
  };
  item(pmDel, "mnuShowStyle1", "抬头、字体等格式");
  for (auto [name, caption] : {std::pair{"mnuEntrustModiPrice", "撤单改价"}, std::pair{"mnuEntrustDel", "撤单"},
                               std::pair{"mnuEntrustDelAll", "全部撤单"}}) {
    std::string order = name;
    connect(item(pmDel, name, caption), &QAction::triggered, this, [this, order] {
      if (OnOrderListItem) OnOrderListItem(order);
    });
  }
  // The conditional order lists show their orders' detail (the agent ticket's detail command).
  connect(item(pmDel, "mnuCombineEntrustDetail", "查看委托明细"), &QAction::triggered, this, [this] {
    if (OnOrderListItem) OnOrderListItem("mnuCombineEntrustDetail");
  });
  QAction* sep = pmDel->addSeparator();
  sep->setObjectName("mnuEntrustDelSep");
  sep->setVisible(false);
  focusActions_["mnuEntrustDelSep"] = sep;
  connect(item(nullptr, "mnuPriceConfig", "自选行情设置"), &QAction::triggered, this, [this] {
    for (const char* name : {"TabSConfig", "TabSPriceConfig"})
      if (QWidget* page = Page(name))
        if (auto* tabs = qobject_cast<QTabWidget*>(page->parentWidget() ? page->parentWidget()->parentWidget() : nullptr))
          tabs->setCurrentWidget(page);
  });
  for (const char* name : {"dxTreeListEntrust", "dxTreeListQueryEntrust", "dxTreeListStopEntrust",
                           "dxTreeListPriceSpringEntrust", "dxTreeListBusinSpringEntrust", "dxTreeListArbitrage"})
    if (QWidget* list = List(name)) {
      list->setContextMenuPolicy(Qt::CustomContextMenu);
      connect(list, &QWidget::customContextMenuRequested, this,
              [this, list](const QPoint& at) { plat::ExecPopupMenu(pmDel, list->mapToGlobal(at)); });
    }
  settingsPages_->ConnectListStyleItem();
  focusConnection_ =
      connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) { FocusMoved(old, now); });
}

QAction* TfrmMain::FocusMenuAction(std::string_view name) const {
  auto it = focusActions_.find(name);
  return it == focusActions_.end() ? nullptr : it->second;
}

void TfrmMain::PopUpOrderListMenu(QWidget* list, const QPoint& at) {
  if (pmDel && list) plat::ExecPopupMenu(pmDel, list->mapToGlobal(at));
}

FocusedListKind TfrmMain::ListKindOf(QWidget* w) const {
  for (; w && w != this; w = w->parentWidget()) {
    for (const auto& [name, list] : lists_)
      if (static_cast<QWidget*>(list) == w) return FocusedListKindOf(name);
    // The agent order list is a table of its page, not one of the window's lists.
    if (w->objectName() == "dxTreeListCombineEntrust") return FocusedListKind::Agent;
  }
  return FocusedListKind::None;
}

void TfrmMain::FocusMoved(QWidget* old, QWidget* now) {
  FocusedListKind left = ListKindOf(old), entered = ListKindOf(now);
  if (left == entered) return;
  focusMenu_ = FocusMenuAfter(focusMenu_, left, entered);
  const std::pair<const char*, bool> shown[] = {
      {"mnuPriceConfig", focusMenu_.mnuPriceConfig},           {"mnuShowStyle1", focusMenu_.mnuShowStyle1},
      {"mnuEntrustModiPrice", focusMenu_.mnuEntrustModiPrice}, {"mnuEntrustDel", focusMenu_.mnuEntrustDel},
      {"mnuEntrustDelAll", focusMenu_.mnuEntrustDelAll},       {"mnuEntrustDelSep", focusMenu_.mnuEntrustDelSep},
      {"mnuCombineEntrustDetail", focusMenu_.mnuCombineEntrustDetail}};
  for (auto [name, on] : shown)
    if (QAction* a = FocusMenuAction(name)) a->setVisible(on);
  if (QAction* del = FocusMenuAction("mnuEntrustDel"))
    del->setText(QString::fromUtf8(focusMenu_.CancelsInstruction ? "撤消指令" : "撤单"));
}

}  // namespace deltrex
