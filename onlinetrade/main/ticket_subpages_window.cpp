// The normal ticket page laid out by hand: the order and holdings tabs under the ticket, the
// middle panel with "显示可撤", and the ticket's fields at the places of the field arrangement.
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "onlinetrade/main/main_window.h"
#include "onlinetrade/widgets/new_list.h"

namespace deltrex {
namespace {

constexpr const char* kOrdersTab = "TabsEntrustHoldEntrust";
constexpr const char* kHoldingsTab = "TabsEntrustHoldHold";
constexpr const char* kOrders = "dxTreeListEntrust";
constexpr const char* kHoldings = "NewListHoldInfo";
constexpr const char* kMergedHoldings = "lstCombineNewListHoldInfo";
constexpr const char* kShowCancellableKey = "普通委托部分显示";
constexpr int kUpDownWidth = 16;
constexpr int kFieldHeight = 21;
constexpr int kLabelHeight = 17;
constexpr int kButtonWidth = 60, kButtonHeight = 25, kHedgeWidth = 50;
constexpr int kUprightButtonWidth = 42;   // two buttons and the hedge box in the column's width

}  // namespace

// The page has no layout: whenever it changes size the ticket is arranged again.
class TfrmMain::TicketResizeFilter : public QObject {
 public:
  explicit TicketResizeFilter(TfrmMain& w) : QObject(&w), w_(w) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize && w_.navigation_->Built()) w_.ArrangeTicketPanels();
    return false;
  }

 private:
  TfrmMain& w_;
};

void TfrmMain::BuildTicketSubPages() {
  QWidget* page = Page("TabsNormalEntrust");
  if (!page || !ticketView_) return;
  ClearPageLayout(page);   // the view and the tabs are placed by the arrangement
  PageControlEntrustHold = new QTabWidget(page);
  PageControlEntrustHold->setObjectName("PageControlEntrustHold");
  QWidget* orders = AddPage(PageControlEntrustHold, kOrdersTab, "委托[1]");
  QWidget* holdings = AddPage(PageControlEntrustHold, kHoldingsTab, "持仓[2]");
  for (auto [tab, names] : {std::pair{orders, std::vector<const char*>{kOrders}},
                            std::pair{holdings, std::vector<const char*>{kHoldings, kMergedHoldings}}}) {
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const char* name : names)
      if (TCustomNewList* list = List(name)) layout->addWidget(list);
  }
  pnlEntrustMiddle = new QWidget(page);
  pnlEntrustMiddle->setObjectName("pnlEntrustMiddle");
  CheckBoxEntrustEnter = new QCheckBox(QString::fromUtf8("显示可撤"), page);
  CheckBoxEntrustEnter->setObjectName("CheckBoxEntrustEnter");
  // Loading the option does not query; a click does.
  model_.ticket.CheckBoxEntrustEnter.Checked = settings_.ListOption(kShowCancellableKey);
  connect(CheckBoxEntrustEnter, &QCheckBox::clicked, this, [this](bool on) {
    model_.ticket.CheckBoxEntrustEnter.Checked = on;
    settings_.SetListOption(kShowCancellableKey, on);
    if (orderList_) orderList_->List.CheckBoxEntrustEnterClick();
    SyncFromModel();
  });
  connect(PageControlEntrustHold, &QTabWidget::currentChanged, this, [this] { PageControlEntrustHoldChange(); });
  page->installEventFilter(new TicketResizeFilter(*this));
  if (QCheckBox* exchange = OptionBox("chkpnlHintexchange"))   // after the box has stored its setting
    connect(exchange, &QCheckBox::toggled, this, [this] { ArrangeTicketPanels(); });

  OnNormalSubPage = [this](int sub) {
    model_.ActiveEntrustHoldPage = sub == 1 ? kHoldingsTab : kOrdersTab;
    ShowEntrustHoldPage();
    PageControlEntrustHoldChange();
    const char* list = sub != 1 ? kOrders : model_.CombinedHoldingsOption ? kMergedHoldings : kHoldings;
    if (TCustomNewList* l = List(list)) l->setFocus();
  };
  OnArrangeNormalTicket = [this](const std::vector<FieldPlace>& places, bool horizontal) {
    PlaceNormalTicket(places, horizontal);
  };
  SyncTicketSubPages();
}

void TfrmMain::QueryHold() {
  if (queryPages_) queryPages_->QueryHold();
}

void TfrmMain::PageControlEntrustHoldChange() {
  if (!PageControlEntrustHold) return;
  const bool holdings = PageControlEntrustHold->currentWidget() == Page(kHoldingsTab);
  model_.ActiveEntrustHoldPage = holdings ? kHoldingsTab : kOrdersTab;
  ShowEntrustHoldPage();   // the highlight
  if (holdings) QueryHold();
  else QueryTodayEntrust();
}

void TfrmMain::ShowEntrustHoldPage() {
  if (!PageControlEntrustHold) return;
  QWidget* tab = Page(model_.ActiveEntrustHoldPage == kHoldingsTab ? kHoldingsTab : kOrdersTab);
  {
    const QSignalBlocker quiet(PageControlEntrustHold);
    PageControlEntrustHold->setCurrentWidget(tab);
  }
  for (int i = 0; i < PageControlEntrustHold->count(); ++i)
    PageControlEntrustHold->tabBar()->setTabTextColor(i, PageControlEntrustHold->widget(i) == tab ? Qt::blue : Qt::black);
}

void TfrmMain::SyncTicketSubPages() {
  if (!PageControlEntrustHold) return;
  ShowEntrustHoldPage();
  const bool merged = model_.CombinedHoldingsOption;
  if (TCustomNewList* l = List(kMergedHoldings)) l->setVisible(merged);
  if (TCustomNewList* l = List(kHoldings)) l->setVisible(!merged);
  const QSignalBlocker quiet(CheckBoxEntrustEnter);
  CheckBoxEntrustEnter->setChecked(model_.ticket.CheckBoxEntrustEnter.Checked);
}

void TfrmMain::PlaceNormalTicket(const std::vector<FieldPlace>& places, bool horizontal) {
  QWidget* page = Page("TabsNormalEntrust");
  if (!page || !ticketView_ || !PageControlEntrustHold) return;
  delete ticketView_->layout();   // its widgets stay; they take the places below
  ticketView_->setGeometry(page->rect());
  ticketView_->lower();
  const bool exchange = settings_.bchkpnlHintexchange;
  const int top = horizontal ? 60 : 2;
  const int width = std::max(0, page->width() - (horizontal ? 2 + 160 + 8 : exchange ? 145 : 330));
  // The tabs keep clear of the page's bottom when the tab bar is taller than the layout allows for.
  const int height = std::max(0, std::min(PageControlEntrust->height() - (horizontal ? 85 : 30), page->height() - top));
  PageControlEntrustHold->setGeometry(2, top, width, height);
  PageControlEntrustHold->raise();
  const int right = 2 + width;

  const QSize box = CheckBoxEntrustEnter->sizeHint();
  pnlEntrustMiddle->setVisible(horizontal);
  if (horizontal) {
    if (PageControlEntrustHold->cornerWidget() == CheckBoxEntrustEnter) {
      PageControlEntrustHold->setCornerWidget(nullptr);
      CheckBoxEntrustEnter->setParent(page);
    }
    pnlEntrustMiddle->setGeometry(right + 4, top, 160, height);
    CheckBoxEntrustEnter->setGeometry(right + 8, top + (height - box.height()) / 2, box.width(), box.height());
    CheckBoxEntrustEnter->raise();
  } else {
    // In the tab bar's corner, level with the captions and never over a tab.
    PageControlEntrustHold->setCornerWidget(CheckBoxEntrustEnter, Qt::TopRightCorner);
  }
  CheckBoxEntrustEnter->show();

  for (const FieldPlace& p : places) {
    const std::optional<TicketFieldControls> c = ControlsOfField(p.Field);
    QWidget* control = c ? ticketView_->findChild<QWidget*>(c->Normal.Name) : nullptr;
    if (!control) continue;
    // The amount and price edits carry their up-down buttons at their right edge.
    QWidget* outer = control->parentWidget() != ticketView_ ? control->parentWidget() : control;
    int w = p.Control.Width;
    if (outer != control) {
      for (QToolButton* b : outer->findChildren<QToolButton*>()) b->setFixedWidth(kUpDownWidth);
      // Across, the row leaves room for the buttons; down the column's right edge the edit and
      // its buttons share the control's width, so they stay on the page.
      if (horizontal) {
        control->setFixedWidth(p.Control.Width);
        w += kUpDownWidth;
      } else {
        control->setFixedWidth(p.Control.Width - kUpDownWidth);
      }
    }
    outer->setGeometry(p.Control.Left, p.Control.Top, w, kFieldHeight);
    if (QLabel* label = ticketView_->FieldLabel(c->Normal))
      label->setGeometry(p.Label.Left, p.Label.Top, p.Label.Width, kLabelHeight);
  }

  QWidget* hedge = ticketView_->chkEntrustHedge;
  QWidget* hint = ticketView_->findChild<QWidget*>("pnlHintH");
  QWidget* across = ticketView_->findChild<QWidget*>("pnlHintV");
  int buttonX = 0, buttonTop = 0, buttonWidth = kButtonWidth;
  if (horizontal) {
    buttonX = 550;
    if (!hedge->isHidden()) {
      hedge->setGeometry(517 + 2 * kUpDownWidth, 3, kHedgeWidth, kFieldHeight);   // past both edits' buttons
      buttonX = hedge->x() + kHedgeWidth + 2;
    }
    if (hint) hint->hide();
    if (across) {
      across->setGeometry(0, 31, page->width(), top - 31 - 2);
      across->show();
    }
  } else {
    if (across) across->hide();
    // The buttons rise, when the page is too low for them, so that they stay whole; the hedge box
    // follows them in their row, where the fixed page height leaves it room.
    buttonX = right + (exchange ? 5 : 193);
    buttonTop = std::max(0, std::min(exchange ? 148 : 128, page->height() - kButtonHeight - 1));
    buttonWidth = kUprightButtonWidth;
    const int hedgeX = buttonX + 2 * (buttonWidth + 2);
    hedge->setGeometry(hedgeX, buttonTop + (kButtonHeight - kFieldHeight) / 2,
                       std::clamp(page->width() - hedgeX, 0, kHedgeWidth), kFieldHeight);
    if (hint) {
      hint->setVisible(!exchange);
      hint->setGeometry(right + 2, top, 188, height);
    }
  }
  ticketView_->BtnNormalEntrust->setGeometry(buttonX, buttonTop, buttonWidth, kButtonHeight);
  ticketView_->BrnNormalEntrustCancel->setGeometry(buttonX + buttonWidth + 2, buttonTop, buttonWidth, kButtonHeight);
}

}  // namespace deltrex
