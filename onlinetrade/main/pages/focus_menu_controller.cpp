// The popup items that follow the focus.
#include "onlinetrade/main/pages/focus_menu_controller.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTabWidget>

#include "onlinetrade/main/pages/page_frame.h"
#include "onlinetrade/widgets/new_list.h"
#include "platform/menu.h"

namespace deltrex {

FocusMenuController::FocusMenuController(PageFrame& frame, FocusMenuHost& host)
    : frame_(frame), host_(host), signals_(std::make_unique<QObject>()) {}

FocusMenuController::~FocusMenuController() { Release(); }

void FocusMenuController::Release() { QObject::disconnect(focusConnection_); }

QAction* FocusMenuController::AddItem(QMenu* menu, const char* name, const char* caption) {
  QAction* a =
      menu ? menu->addAction(QString::fromUtf8(caption)) : new QAction(QString::fromUtf8(caption), frame_.Window());
  a->setObjectName(name);
  a->setVisible(false);
  focusActions_[name] = a;
  return a;
}

void FocusMenuController::Build() {
  pmDel = new QMenu(frame_.Window());
  pmDel->setObjectName("pmDel");
  BuildOrderListItems();
  QObject::connect(AddItem(nullptr, "mnuPriceConfig", "自选行情设置"), &QAction::triggered, signals_.get(), [this] {
    for (FramePage id : {FramePage::Settings, FramePage::QuoteSettings})
      if (QWidget* page = frame_.Page(id)) {
        QWidget* stack = page->parentWidget();
        if (auto* tabs = qobject_cast<QTabWidget*>(stack ? stack->parentWidget() : nullptr)) tabs->setCurrentWidget(page);
      }
  });
  using enum FrameList;
  for (FrameList id : {Orders, OrderQuery, StopOrders, PriceTriggers, FillTriggers, ArbitrageOrders})
    if (QWidget* list = frame_.List(id)) {
      list->setContextMenuPolicy(Qt::CustomContextMenu);
      QObject::connect(list, &QWidget::customContextMenuRequested, signals_.get(),
                       [this, list](const QPoint& at) { plat::ExecPopupMenu(pmDel, list->mapToGlobal(at)); });
    }
  focusConnection_ = QObject::connect(qApp, &QApplication::focusChanged, signals_.get(),
                                      [this](QWidget* old, QWidget* now) { FocusMoved(old, now); });
}

// pmDel: the appearance, the cancel items and the conditional lists' detail.
void FocusMenuController::BuildOrderListItems() {
  AddItem(pmDel, "mnuShowStyle1", "抬头、字体等格式");
  for (auto [name, caption] : {std::pair{"mnuEntrustModiPrice", "撤单改价"}, std::pair{"mnuEntrustDel", "撤单"},
                               std::pair{"mnuEntrustDelAll", "全部撤单"}}) {
    std::string order = name;
    QObject::connect(AddItem(pmDel, name, caption), &QAction::triggered, signals_.get(),
                     [this, order] { host_.RunOrderListItem(order); });
  }
  // The conditional order lists show their orders' detail (the agent ticket's detail command).
  QObject::connect(AddItem(pmDel, "mnuCombineEntrustDetail", "查看委托明细"), &QAction::triggered, signals_.get(),
                   [this] { host_.RunOrderListItem("mnuCombineEntrustDetail"); });
  QAction* sep = pmDel->addSeparator();
  sep->setObjectName("mnuEntrustDelSep");
  sep->setVisible(false);
  focusActions_["mnuEntrustDelSep"] = sep;
}

QAction* FocusMenuController::FocusMenuAction(std::string_view name) const {
  auto it = focusActions_.find(name);
  return it == focusActions_.end() ? nullptr : it->second;
}

void FocusMenuController::PopUpOrderListMenu(QWidget* list, const QPoint& at) {
  if (pmDel && list) plat::ExecPopupMenu(pmDel, list->mapToGlobal(at));
}

FocusedListKind FocusMenuController::ListKindOf(QWidget* w) const {
  for (; w && w != frame_.Window(); w = w->parentWidget()) {
    for (std::size_t i = 0; i < kFrameListCount; ++i)
      if (TCustomNewList* list = frame_.List(static_cast<FrameList>(i)); list && static_cast<QWidget*>(list) == w)
        return FocusedListKindOf(static_cast<FrameList>(i));
    // The agent order list is a table of its page, not one of the window's lists.
    if (QWidget* agent = host_.AgentOrderTable(); agent && w == agent) return FocusedListKind::Agent;
  }
  return FocusedListKind::None;
}

void FocusMenuController::FocusMoved(QWidget* old, QWidget* now) {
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
