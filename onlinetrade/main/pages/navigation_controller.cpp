/*
 * Turns key presses and hidden menu items into page switches and hook calls, and lays out the
 * tickets' fields in the saved order. Build makes the adapter, the navigator, the actions and the
 * field-order page; a page item then runs through RunNavItem and the navigator, which reaches the
 * window back through PageItems, while the other actions call a hook or the host directly. The
 * field order goes from the list's model into the settings on save, and ArrangeTicketPanels
 * spreads it from there to tab order, grid rows and the arranging hook. Hooks are tested when they
 * fire, so they may be connected after Build.
 */
#include "onlinetrade/main/pages/navigation_controller.h"
#include "onlinetrade/main/pages/page_layout.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <tuple>

#include "onlinetrade/main/client_settings.h"
#include "onlinetrade/main/settings_pages.h"
#include "onlinetrade/protocol/session_model.h"
#include "onlinetrade/widgets/new_list.h"
#include "onlinetrade/widgets/quiet_updates.h"
#include "platform/modal_form.h"
#include "platform/text.h"

namespace deltrex {

namespace {

QString U(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size())); }

// A null tab control is passed on as a null widget, so the answer is whatever ViewOfWidget gives
// for no page.
TradeView ViewShown(const PageFrame& frame, QTabWidget* tabs) {
  return ViewOfWidget(frame, tabs ? tabs->currentWidget() : nullptr);
}

// Selected gets one flag per name, and the names are turned from the model's GBK into UTF-8. With
// a null list no row is selected; row numbers the model does not have are dropped, so the flags
// are not written out of bounds.
OrderRows RowsOf(const SessionModel::List& model, const TCustomNewList* list) {
  OrderRows rows;
  for (const std::string& gbk : model.Rows) rows.Names.push_back(plat::GbkToUtf8(gbk));
  rows.Selected.assign(rows.Names.size(), false);
  if (list)
    for (int r : list->SelectedRows())
      if (r >= 0 && r < static_cast<int>(rows.Names.size())) rows.Selected[r] = true;
  return rows;
}

}  // namespace

// What the page navigator reaches: the window's page controls and the hooks.
class NavigationController::PageItems : public NavigationHost {
 public:
  explicit PageItems(NavigationController& c) : c_(c) {}
  TradeView ActivePage() override { return ViewShown(c_.frame_, c_.host_.MainPages()); }
  // A page without a widget to show leaves the current page as it is.
  void ShowPage(TradeView page) override {
    if (QWidget* p = PageShowing(c_.frame_, page)) c_.host_.MainPages()->setCurrentWidget(p);
  }
  TradeView ActiveTicketPage() override { return ViewShown(c_.frame_, c_.host_.TicketPages()); }
  // If the current tab changes here, currentChanged fires at once; inside RunNavItem that signal
  // only moves the highlight, and the refresh comes from TicketPageChanged or RefreshActivePage.
  void ShowTicketPage(TradeView page) override {
    if (QWidget* p = PageShowing(c_.frame_, page)) c_.host_.TicketPages()->setCurrentWidget(p);
  }
  void TicketPageChanged() override { c_.PageControlEntrustChange(); }
  void ClearNormalTicket() override {
    if (c_.OnClearNormalTicket) c_.OnClearNormalTicket();
  }
  bool BankTransferAllowed() override { return c_.frame_.Operator().LoginFlag5; }
  void ShowHelp(const std::string& text) override { c_.ShowHelpWindow(text); }
  void RefreshActivePage() override {
    if (c_.OnRefreshActivePage) c_.OnRefreshActivePage();
  }
  void ShowTooFast() override { c_.frame_.CenteredMessageBox(kTooFastText, BoxType::Information, kButtonsOk); }

 private:
  NavigationController& c_;
};

NavigationController::NavigationController(PageFrame& frame, NavigationPagesHost& host)
    : frame_(frame), host_(host), signals_(std::make_unique<QObject>()) {}

// Defined here and not in the header because the unique_ptr to PageItems needs the complete class
// to delete it.
NavigationController::~NavigationController() = default;

// The adapter comes before the navigator, which is built on a reference to it. The window, its tab
// controls, pages and lists must exist by now, since the steps below use them as parents and
// shortcut owners.
void NavigationController::Build() {
  pageItems_ = std::make_unique<PageItems>(*this);
  navigator_ = std::make_unique<PageNavigator>(*pageItems_);
  BuildPageItems();
  BuildOrderListItems();
  BuildMenuItems();
  // A tab the user clicks takes the full change with its refresh. While a page item runs, this
  // signal would add a second refresh to the item's own, so it only recolours the tabs and updates
  // the model.
  QObject::connect(host_.TicketPages(), &QTabWidget::currentChanged, signals_.get(), [this] {
    if (keySwitch_) HighlightTicketPage();   // the page item runs the change itself
    else PageControlEntrustChange();
  });
  BuildTicketLayoutPage();
}

// The owner widget is the action's parent and deletes it. The connection hangs on signals_
// instead, so an action that outlives this controller no longer calls into it.
QAction* NavigationController::AddAction(const char* name, const char* caption, QWidget* owner,
                                         std::function<void()> run) {
  auto* a = new QAction(U(caption), owner);
  a->setObjectName(name);
  QObject::connect(a, &QAction::triggered, signals_.get(), [run = std::move(run)] { run(); });
  return a;
}

// Having the owner as parent does not make a shortcut work: Qt looks only at actions added to a
// widget, and judges the shortcut context from that widget. Hence the addAction call.
QAction* NavigationController::AddKeyAction(const char* name, const char* caption, const QKeySequence& key,
                                            QWidget* owner, Qt::ShortcutContext context, std::function<void()> run) {
  QAction* a = AddAction(name, caption, owner, std::move(run));
  a->setShortcut(key);
  a->setShortcutContext(context);
  owner->addAction(a);
  return a;
}

// Without a key the action is not added to the widget; it is kept in its item's slot, where
// NavAction finds it.
QAction* NavigationController::AddMenuItem(NavMenuItem item, const char* caption, QWidget* owner,
                                           std::function<void()> run) {
  QAction* a = AddAction(NavMenuItemName(item), caption, owner, std::move(run));
  menuActions_[static_cast<std::size_t>(item)] = a;
  return a;
}

// The page items, F2, F11 and the normal ticket's sub-page keys.
void NavigationController::BuildPageItems() {
  QWidget* window = frame_.Window();
  for (const NavItemDef& d : NavItems()) {
    // The lambda captures this copy by value, so each action keeps its own item after the loop has
    // moved on.
    NavItem item = d.Item;
    pageActions_[static_cast<std::size_t>(item)] =
        AddKeyAction(d.Name, d.Caption, QKeySequence(QString::fromLatin1(d.Key)), window, Qt::WindowShortcut,
                     [this, item] { RunNavItem(item); });
  }
  // AddKeyAction does not store what it makes, so this wrapper puts the action into its menu slot
  // for NavAction.
  auto keyItem = [this](NavMenuItem item, const char* caption, const QKeySequence& key, QWidget* owner,
                        Qt::ShortcutContext context, std::function<void()> run) {
    menuActions_[static_cast<std::size_t>(item)] =
        AddKeyAction(NavMenuItemName(item), caption, key, owner, context, std::move(run));
  };
  keyItem(NavMenuItem::DepthWindow, "行情盘口", QKeySequence(Qt::Key_F2), window, Qt::WindowShortcut, [this] {
    if (OnDepthWindow) OnDepthWindow();
  });
  // The key belongs to the agent ticket's page, so F11 works only while the focus is on that page
  // or inside it.
  keyItem(NavMenuItem::AgentSwitch, "切换代理客户和小组", QKeySequence(Qt::Key_F11), frame_.Page(FramePage::AgentTicket),
          Qt::WidgetWithChildrenShortcut, [this] {
            if (OnSwitchAgentMode) OnSwitchAgentMode();
          });
  for (auto [item, caption, sub] :
       {std::tuple{NavMenuItem::NormalOrders, "委托切换", 0}, std::tuple{NavMenuItem::NormalHoldings, "持仓切换", 1}})
    keyItem(item, caption, QKeySequence(sub == 0 ? "Alt+1" : "Alt+2"), window, Qt::WindowShortcut, [this, sub = sub] {
      // The shortcut is valid in the whole window, so the key must be ignored here while another
      // ticket is shown. Sub-page 0 is Alt+1, sub-page 1 is Alt+2.
      if (host_.NormalTicketShown() && OnNormalSubPage) OnNormalSubPage(sub);
    });
}

// The order lists' own items: only while one of them has the focus.
void NavigationController::BuildOrderListItems() {
  // Both lists get their own three actions with the same keys. That is not ambiguous to Qt,
  // because the context ties each action to the list holding the focus. These actions are not
  // stored, so NavAction does not return them.
  for (FrameList list : {FrameList::Orders, FrameList::OrderQuery}) {
    TCustomNewList* l = frame_.List(list);
    if (!l) continue;
    for (auto [item, caption, key] : {std::tuple{FocusMenuItem::ModifyPrice, "撤单改价", "="},
                                      std::tuple{FocusMenuItem::Cancel, "撤单", "Del"},
                                      std::tuple{FocusMenuItem::CancelAll, "全部撤单", "-"}})
      AddKeyAction(FocusMenuItemName(item), caption, QKeySequence(QString::fromLatin1(key)), l,
                   Qt::WidgetWithChildrenShortcut, [this, item = item] {
                     if (OnOrderListItem) OnOrderListItem(item);
                   });
  }
}

// The popup menus' items without keys: stay on top, the quick-code choice, the defaults.
void NavigationController::BuildMenuItems() {
  QWidget* window = frame_.Window();
  using enum NavMenuItem;
  // The new state is the opposite of the frame's, not the clicked action's check mark: Qt flips
  // the mark of the clicked copy alone, so the two marks are no reliable source.
  for (NavMenuItem item : {StayOnTop, StayOnTopCopy})
    AddMenuItem(item, "总在最前", window, [this] { host_.SetStayOnTop(!frame_.StayOnTop()); })->setCheckable(true);
  // False stands for the contracts' item and true for the product families'; the flag goes to the
  // host as it is.
  for (auto [item, products] : {std::pair{QuickCodes, false}, std::pair{QuickFamilies, true}})
    AddMenuItem(item, products ? "快捷品种" : "快捷合约", window, [this, products = products] {
      host_.mnuQuickCodeClick(products);
    })->setCheckable(true);
  for (NavMenuItem item : {Defaults, DefaultsCopy})
    AddMenuItem(item, "恢复系统默认值", window, [this] { host_.mnuDefaultClick(); });
}

// Null until Build has filled the slot.
QAction* NavigationController::NavAction(NavItem item) const { return pageActions_[static_cast<std::size_t>(item)]; }

QAction* NavigationController::NavAction(NavMenuItem item) const {
  return menuActions_[static_cast<std::size_t>(item)];
}

// One key press is one throttle check and one refresh: the page changes it causes leave both to it.
bool NavigationController::RunNavItem(NavItem item) {
  // The flag must be up before the navigator runs, because the tab change signal arrives
  // synchronously inside Run and reads it.
  keySwitch_ = true;
  if (OnKeySwitch) OnKeySwitch(true);
  const bool ran = navigator_->Run(item);
  // Lowered before the closing hook, so a tab change made by that hook takes the normal path with
  // its refresh.
  keySwitch_ = false;
  if (OnKeySwitch) OnKeySwitch(false);
  return ran;
}

// A connected OnShowHelp replaces the window entirely. Otherwise the dialog lives on the stack,
// and its layout, label and memo are its children and go with it on return.
void NavigationController::ShowHelpWindow(const std::string& text) {
  if (OnShowHelp) {
    OnShowHelp(text);
    return;
  }
  QDialog frmHelp(frame_.Window());
  frmHelp.setObjectName("frmHelp");
  frmHelp.setWindowTitle(U("信息提示"));
  frmHelp.resize(446, 231);
  auto* layout = new QVBoxLayout(&frmHelp);
  auto* lblType = new QLabel(U("帮助提示"), &frmHelp);
  lblType->setStyleSheet("font-weight: bold; background: #ffffe1");
  lblType->setFixedHeight(27);
  auto* MemoInfo = new QPlainTextEdit(U(text), &frmHelp);
  MemoInfo->setReadOnly(true);
  layout->addWidget(lblType);
  layout->addWidget(MemoInfo);
  // Qt hides a window whose flags change while it is visible, so this is set before the dialog is
  // shown.
  if (frame_.StayOnTop()) frmHelp.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  plat::ShowModalForm(frmHelp);
}

// Recolours all the tabs, not just the new one, so the tab left behind loses its blue. The model's
// active ticket page is updated in the same step and so follows the tab shown.
void NavigationController::HighlightTicketPage() {
  QTabWidget* tickets = host_.TicketPages();
  QWidget* active = tickets->currentWidget();
  for (int i = 0; i < tickets->count(); ++i)
    SetTabTextColorQuietly(*tickets->tabBar(), i, tickets->widget(i) == active ? Qt::blue : Qt::black);
  frame_.Model().ActiveEntrustPage = ViewShown(frame_, tickets);
}

void NavigationController::PageControlEntrustChange() {
  // Comes first so that the refresh hook already finds the new page in the model.
  HighlightTicketPage();
  if (OnRefreshActivePage) OnRefreshActivePage();
}

// --- ticket arrangement ---

void NavigationController::BuildTicketLayoutPage() {
  ClientSettings& settings = frame_.Settings();
  QWidget* page = frame_.Page(FramePage::TicketSettings);
  auto* buttons = new QWidget(page);
  auto* column = new QVBoxLayout(buttons);
  auto* up = new QPushButton(U("↑"), buttons);
  up->setObjectName("BtnUp");
  auto* down = new QPushButton(U("↓"), buttons);
  down->setObjectName("BtnDown");
  btnSaveEntrustOrder = new QPushButton(U("保存[&O]"), buttons);
  btnSaveEntrustOrder->setObjectName("btnSaveEntrustOrder");
  // Stays off until a field row has really moved; saving turns it off again.
  btnSaveEntrustOrder->setEnabled(false);
  auto* style = new QGroupBox(U("委托界面风格"), buttons);
  style->setObjectName("RadioGroupShowStyle");
  auto* styles = new QVBoxLayout(style);
  rbStyleVertical = new QRadioButton(U("纵向排列"), style);
  rbStyleHorizontal = new QRadioButton(U("横向排列"), style);
  styles->addWidget(rbStyleVertical);
  styles->addWidget(rbStyleHorizontal);
  for (QWidget* w : std::initializer_list<QWidget*>{up, down, btnSaveEntrustOrder, style}) column->addWidget(w);
  (settings.EntrustStyle ? rbStyleHorizontal : rbStyleVertical)->setChecked(true);
  QObject* context = signals_.get();
  QObject::connect(up, &QPushButton::clicked, context, [this] { BtnUpClick(); });
  QObject::connect(down, &QPushButton::clicked, context, [this] { BtnDownClick(); });
  QObject::connect(btnSaveEntrustOrder, &QPushButton::clicked, context, [this] { btnSaveEntrustOrderClick(); });
  // Connected after the saved style was checked above, so building the page does not trigger an
  // arrangement. One connection covers both styles: the two buttons exclude each other, so
  // choosing the vertical one toggles this one off and gives on = false.
  QObject::connect(rbStyleHorizontal, &QRadioButton::toggled, context, [this](bool on) {
    frame_.Settings().EntrustStyle = on;
    ArrangeTicketPanels();
  });
  // The field order, its buttons, then the default hands: side by side, each whole.
  ClearPageLayout(page);
  // A widget accepts a layout only when it has none, so the page's earlier one has to be cleared
  // before this.
  auto* row = new QHBoxLayout(page);
  if (TCustomNewList* list = frame_.List(FrameList::TicketFieldOrder)) {
    // Several fields can then be picked and moved in one click.
    list->SetMultiSelect(true);
    row->addWidget(list);
  }
  row->addWidget(buttons, 0, Qt::AlignTop);
  // The default hands' group, which that page's owner put here first.
  if (QWidget* hands = host_.DefaultHandsGroup(); hands && hands->parentWidget() == page) row->addWidget(hands, 1);
}

// Computes the places from the saved order, style and hint setting, then applies them to both
// tickets. It reads the settings and not the list on the field-order page, so moved rows have no
// effect here until they are saved.
void NavigationController::ArrangeTicketPanels() {
  const ClientSettings& settings = frame_.Settings();
  TicketArrangementInput in;
  in.Order = settings.EntrustOrder;
  in.Horizontal = settings.EntrustStyle;
  in.HintExchange = settings.bchkpnlHintexchange;
  QWidget* normal = frame_.Page(FramePage::NormalTicket);
  int width = normal ? normal->width() : 0;
  // The right edge follows the page's width but never falls below 2. At a width of 500 it is 2 +
  // 355 = 357 with the exchange hint and 2 + 170 = 172 without it; at 300 without the hint it is
  // 2.
  in.SubPagesRight = 2 + std::max(0, width - (in.HintExchange ? 145 : 330));
  ticketPlaces_ = ArrangeTicketFields(in);
  // The picks and the focus steps read the fields' tab order; Tab walks them in that order too.
  QWidget* previous[2] = {nullptr, nullptr};
  // Index 0 is the normal ticket and 1 the pre-entered one, each with its own chain of previous
  // widgets. The model gets the tab order even for a field without a widget; the chain skips such
  // a field and links its neighbours, so with the middle one of three missing, Tab goes from the
  // first to the third.
  for (const FieldPlace& p : ticketPlaces_) {
    const std::optional<TicketFieldControls> c = ControlsOfField(p.Field);
    if (!c) continue;
    const TicketField fields[2] = {c->Normal, c->PreEntered};
    for (int t = 0; t < 2; ++t) {
      frame_.Model().ticket[fields[t]].TabOrder = p.TabOrder;
      QWidget* widget = t == 0 ? host_.NormalTicketField(fields[t]) : host_.PreEnteredField(fields[t]);
      if (widget && previous[t]) QWidget::setTabOrder(previous[t], widget);
      if (widget) previous[t] = widget;
    }
  }
  // Enter on the last field goes on to the order button, not to the hedge box.
  if (QWidget* order = host_.OrderButton(); order && previous[0])
    QWidget::setTabOrder(previous[0], order);
  // Reads ticketPlaces_, so it has to follow the new computation above.
  RowPreEnteredFields();
  PlaceTicketPages(in.Horizontal);
  // The pre-entered page's vertical hint panel belongs to the horizontal style, the one beside
  // its fields to the vertical style.
  if (QWidget* hint = host_.PreEnteredHint(false)) hint->setVisible(in.Horizontal);
  if (QWidget* hint = host_.PreEnteredHint(true)) hint->setVisible(!in.Horizontal);
  if (OnArrangeNormalTicket) OnArrangeNormalTicket(ticketPlaces_, in.Horizontal);
}

// The pre-entered ticket's rows, top to bottom, in the field order its checks and Tab walk.
void NavigationController::RowPreEnteredFields() {
  struct Row {
    QWidget *label, *control;
  };
  // The rows are all collected and checked before the first widget is moved, so an early return
  // leaves the grid as it was.
  std::vector<Row> rows;
  std::vector<int> at;
  QGridLayout* grid = nullptr;
  for (const FieldPlace& p : ticketPlaces_) {
    const std::optional<TicketFieldControls> c = ControlsOfField(p.Field);
    QWidget* control = c ? host_.PreEnteredField(c->PreEntered) : nullptr;
    auto* g = control && control->parentWidget() ? qobject_cast<QGridLayout*>(control->parentWidget()->layout()) : nullptr;
    const int index = g ? g->indexOf(control) : -1;
    // One field without controls, without a grid or in a different grid than the others stops the
    // whole re-ordering.
    if (index < 0 || (grid && g != grid)) return;
    grid = g;
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    // A field's label is looked for in the cell just left of its input; an input in column 0 has
    // none and ends the attempt.
    QLayoutItem* label = column > 0 ? grid->itemAtPosition(row, column - 1) : nullptr;
    if (!label || !label->widget()) return;
    rows.push_back({label->widget(), control});
    at.push_back(row);
  }
  // The fields share out the rows they already occupy, and other rows of the grid keep their
  // content. If the fields in the new order sit in rows 3, 1 and 2, the sorted list is 1, 2, 3 and
  // the first field moves from row 3 to row 1.
  std::sort(at.begin(), at.end());
  // Everything is taken out before anything is put back, so no cell holds two widgets on the way.
  // removeWidget does not delete a widget or change its parent.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    grid->removeWidget(rows[i].label);
    grid->removeWidget(rows[i].control);
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    grid->addWidget(rows[i].label, at[i], 0);
    grid->addWidget(rows[i].control, at[i], 1);
  }
}

// Works only when the ticket pages sit in a box layout and the returns panel exists; otherwise
// nothing changes.
void NavigationController::PlaceTicketPages(bool horizontal) {
  QTabWidget* tickets = host_.TicketPages();
  QWidget* returnsPanel = host_.ReturnsPanel();
  auto* layout = tickets ? qobject_cast<QBoxLayout*>(tickets->parentWidget()->layout()) : nullptr;
  if (!layout || !returnsPanel) return;
  // Upright, the ticket pages keep a fixed height and the returns panel takes the rest; across,
  // the returns panel keeps its own height and the tickets take the rest.
  const int returns = returnsPanel->minimumHeight();
  if (horizontal) {
    // setFixedHeight of the upright style sets both the minimum and the maximum, so both must be
    // released for the tickets to grow again.
    tickets->setMinimumHeight(0);
    tickets->setMaximumHeight(QWIDGETSIZE_MAX);
    returnsPanel->setMaximumHeight(returns);
  } else {
    // The height is 178 with the returns panel below and 232 without it, so showing or hiding that
    // panel calls for a new placement.
    tickets->setFixedHeight(host_.ReturnsPanelShown() ? kUprightTicketHeight : kUprightTicketHeightAlone);
    returnsPanel->setMaximumHeight(QWIDGETSIZE_MAX);
  }
  layout->setStretchFactor(tickets, horizontal ? 1 : 0);
  layout->setStretchFactor(returnsPanel, horizontal ? 0 : 1);
  layout->setAlignment(tickets, horizontal ? Qt::Alignment() : Qt::AlignTop);   // alone, at the top
}

void NavigationController::WindowResized() {
  // The navigator doubles as the sign that Build has begun. The fields need a new arrangement
  // because the right edge is worked out from the page's width.
  if (navigator_) ArrangeTicketPanels();
}

// Moves the selected rows in a UTF-8 copy and writes it back to the model as GBK. When nothing can
// move it returns at once, leaving model, selection and save button untouched.
void NavigationController::MoveFieldRows(bool up) {
  SessionModel::List& model = frame_.Model().ticket.normal.inputOrder;
  TCustomNewList* list = frame_.List(FrameList::TicketFieldOrder);
  OrderRows rows = RowsOf(model, list);
  if (!(up ? MoveOrderRowsUp(rows) : MoveOrderRowsDown(rows))) return;
  model.Rows.clear();
  for (const std::string& name : rows.Names) model.Rows.push_back(plat::Utf8ToGbk(name));
  frame_.SyncFromModel();
  if (list) {
    // Done after the sync, when the list shows the new order and row numbers match the flags
    // again. The false flags matter too: they clear the rows the selection has left.
    for (std::size_t i = 0; i < rows.Selected.size(); ++i) list->SelectRow(static_cast<int>(i), rows.Selected[i]);
    if (rows.Focused >= 0) list->SetFocusedRow(rows.Focused);
  }
  // The new order is only in the model so far; the settings and the client's ini get it from the
  // save button.
  btnSaveEntrustOrder->setEnabled(true);
}

void NavigationController::BtnUpClick() { MoveFieldRows(true); }

void NavigationController::BtnDownClick() { MoveFieldRows(false); }

bool NavigationController::SaveEntrustOrderEnabled() const { return btnSaveEntrustOrder->isEnabled(); }

// Saves the order together with the combination price box, then puts it into the settings, which
// ArrangeTicketPanels reads; arranging before that would lay out the old order. The selection
// plays no part, so RowsOf gets no list.
void NavigationController::btnSaveEntrustOrderClick() {
  OrderRows rows = RowsOf(frame_.Model().ticket.normal.inputOrder, nullptr);
  QCheckBox* combinePrice = frame_.OptionBox(FrameOption::CombinationPrice);
  SaveEntrustOrder(frame_.ClientIni(), rows.Names, combinePrice->isChecked());
  // The names go through the text form and back, which gives the settings the order as that text
  // expresses it.
  frame_.Settings().EntrustOrder = EntrustOrderFromText(EntrustOrderText(rows.Names));
  ArrangeTicketPanels();
  btnSaveEntrustOrder->setEnabled(false);
}

}  // namespace deltrex
