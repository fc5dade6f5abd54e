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

// Keeps one popup menu for the order lists, plus a quote settings action that belongs to no menu
// here, in step with the focus. Build creates the items hidden and files each in an array under
// its enum value. After that, every focus change of the application reaches FocusMoved, which
// sorts the widget left and the widget entered into list kinds, works out new flags and applies
// them to the filed actions. A triggered cancel, re-price or detail item goes to the host.
FocusMenuController::FocusMenuController(PageFrame& frame, FocusMenuHost& host)
    : frame_(frame), host_(host), signals_(std::make_unique<QObject>()) {}

FocusMenuController::~FocusMenuController() { Release(); }

// May run more than once, or before Build: disconnecting an empty or already ended connection only
// returns false.
void FocusMenuController::Release() { QObject::disconnect(focusConnection_); }

QAction* FocusMenuController::AddItem(QMenu* menu, FocusMenuItem item, const char* caption) {
  // Either way the action has a Qt parent, the menu or the window, which deletes it; the array
  // holds plain pointers.
  QAction* a =
      menu ? menu->addAction(QString::fromUtf8(caption)) : new QAction(QString::fromUtf8(caption), frame_.Window());
  a->setObjectName(FocusMenuItemName(item));
  a->setVisible(false);
  focusActions_[static_cast<std::size_t>(item)] = a;
  return a;
}

void FocusMenuController::Build() {
  pmDel = new QMenu(frame_.Window());
  pmDel->setObjectName("pmDel");
  BuildOrderListItems();
  QAction* quoteSettings = AddItem(nullptr, FocusMenuItem::QuoteSettings, "自选行情设置");
  QObject::connect(quoteSettings, &QAction::triggered, signals_.get(), [this] {
    for (FramePage id : {FramePage::Settings, FramePage::QuoteSettings})
      if (QWidget* page = frame_.Page(id)) {
        // QTabWidget keeps its pages in an inner stacked widget, so the tab widget is the page's
        // grandparent. A page placed anywhere else fails the cast and is passed over.
        QWidget* stack = page->parentWidget();
        if (auto* tabs = qobject_cast<QTabWidget*>(stack ? stack->parentWidget() : nullptr)) tabs->setCurrentWidget(page);
      }
  });
  using enum FrameList;
  for (FrameList id : {Orders, OrderQuery, StopOrders, PriceTriggers, FillTriggers, ArbitrageOrders})
    if (QWidget* list = frame_.List(id)) {
      // Qt emits customContextMenuRequested only under this policy.
      list->setContextMenuPolicy(Qt::CustomContextMenu);
      QObject::connect(list, &QWidget::customContextMenuRequested, signals_.get(),
                       [this, list](const QPoint& at) { plat::ExecPopupMenu(pmDel, list->mapToGlobal(at)); });
    }
  // Kept apart from the other connections so that Release can end this one while the items stay
  // connected.
  focusConnection_ = QObject::connect(qApp, &QApplication::focusChanged, signals_.get(),
                                      [this](QWidget* old, QWidget* now) { FocusMoved(old, now); });
}

// pmDel: the appearance, the cancel items and the conditional lists' detail.
void FocusMenuController::BuildOrderListItems() {
  AddItem(pmDel, FocusMenuItem::ListStyle, "抬头、字体等格式");
  // The conditional order lists show their orders' detail (the agent ticket's detail command).
  using enum FocusMenuItem;
  for (auto [item, caption] : {std::pair{ModifyPrice, "撤单改价"}, std::pair{Cancel, "撤单"},
                               std::pair{CancelAll, "全部撤单"}, std::pair{OrderDetail, "查看委托明细"}}) {
    // The item is copied into the lambda because the loop's own binding is gone when the click
    // comes.
    QObject::connect(AddItem(pmDel, item, caption), &QAction::triggered, signals_.get(),
                     [this, item = item] { host_.RunOrderListItem(item); });
  }
  // Filed like an item so that FocusMoved can hide the line together with the entries it divides.
  QAction* sep = pmDel->addSeparator();
  sep->setObjectName(FocusMenuItemName(CancelSeparator));
  sep->setVisible(false);
  focusActions_[static_cast<std::size_t>(CancelSeparator)] = sep;
}

// Null until Build has made the item, hence the checks in FocusMoved.
QAction* FocusMenuController::FocusMenuAction(FocusMenuItem item) const {
  return focusActions_[static_cast<std::size_t>(item)];
}

void FocusMenuController::PopUpOrderListMenu(QWidget* list, const QPoint& at) {
  if (pmDel && list) plat::ExecPopupMenu(pmDel, list->mapToGlobal(at));
}

// Climbs from the widget through its parents, since the focus may sit on a child inside a list: a
// child of the Orders list matches nothing in the first round, then its parent matches. The
// nearest list wins; a null widget, or a climb that reaches the window, gives None.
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
  // Moves inside one list, or between lists of the same kind, change nothing.
  if (left == entered) return;
  focusMenu_ = FocusMenuAfter(focusMenu_, left, entered);
  using enum FocusMenuItem;
  const std::pair<FocusMenuItem, bool> shown[] = {
      {QuoteSettings, focusMenu_.mnuPriceConfig}, {ListStyle, focusMenu_.mnuShowStyle1},
      {ModifyPrice, focusMenu_.mnuEntrustModiPrice}, {Cancel, focusMenu_.mnuEntrustDel},
      {CancelAll, focusMenu_.mnuEntrustDelAll},   {CancelSeparator, focusMenu_.mnuEntrustDelSep},
      {OrderDetail, focusMenu_.mnuCombineEntrustDetail}};
  for (auto [item, on] : shown)
    if (QAction* a = FocusMenuAction(item)) a->setVisible(on);
  // One action serves both captions, so the text is set again at each change of kind.
  if (QAction* del = FocusMenuAction(Cancel))
    del->setText(QString::fromUtf8(focusMenu_.CancelsInstruction ? "撤消指令" : "撤单"));
}

}  // namespace deltrex
