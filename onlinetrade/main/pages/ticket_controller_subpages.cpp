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

#include "onlinetrade/entrust/ticket_view.h"
#include "onlinetrade/main/client_settings.h"
#include "onlinetrade/main/navigation.h"
#include "onlinetrade/main/pages/page_frame.h"
#include "onlinetrade/main/pages/ticket_controller.h"
#include "onlinetrade/protocol/session_model.h"
#include "onlinetrade/widgets/new_list.h"
#include "onlinetrade/widgets/quiet_updates.h"

namespace deltrex {
namespace {

constexpr TradeView kOrdersTab = ViewOfPage(FramePage::TicketOrders);
constexpr TradeView kHoldingsTab = ViewOfPage(FramePage::TicketHoldings);
constexpr FrameList kOrders = FrameList::Orders;
constexpr FrameList kHoldings = FrameList::TicketHoldings;
constexpr FrameList kMergedHoldings = FrameList::TicketCombinationHoldings;
constexpr const char* kShowCancellableKey = "普通委托部分显示";
constexpr int kUpDownWidth = 16;
constexpr int kFieldHeight = 21;
constexpr int kLabelHeight = 17;
constexpr int kButtonWidth = 60, kButtonHeight = 25, kHedgeWidth = 50;
constexpr int kUprightButtonWidth = 42;   // two buttons and the hedge box in the column's width

}  // namespace

// The page has no layout: whenever it changes size the ticket is arranged again.
class TicketController::TicketResizeFilter : public QObject {
 public:
  TicketResizeFilter(TicketHost& host, QObject* parent) : QObject(parent), host_(host) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize) host_.ArrangeTicketPanels();
    return false;
  }

 private:
  TicketHost& host_;
};

void TicketController::BuildSubPages() {
  QWidget* page = frame_.Page(FramePage::NormalTicket);
  if (!page || !ticketView_) return;
  delete page->layout();   // the view and the tabs are placed by the arrangement
  PageControlEntrustHold = new QTabWidget(page);
  PageControlEntrustHold->setObjectName("PageControlEntrustHold");
  QWidget* orders = host_.AddPage(PageControlEntrustHold, FramePage::TicketOrders, "委托[1]");
  QWidget* holdings = host_.AddPage(PageControlEntrustHold, FramePage::TicketHoldings, "持仓[2]");
  for (auto [tab, ids] : {std::pair{orders, std::vector<FrameList>{kOrders}},
                          std::pair{holdings, std::vector<FrameList>{kHoldings, kMergedHoldings}}}) {
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    for (FrameList id : ids)
      if (TCustomNewList* list = frame_.List(id)) layout->addWidget(list);
  }
  pnlEntrustMiddle = new QWidget(page);
  pnlEntrustMiddle->setObjectName("pnlEntrustMiddle");
  CheckBoxEntrustEnter = new QCheckBox(QString::fromUtf8("显示可撤"), page);
  CheckBoxEntrustEnter->setObjectName("CheckBoxEntrustEnter");
  // Loading the option does not query; a click does.
  frame_.Model().ticket.orders.cancellableOnly.Checked = frame_.Settings().ListOption(kShowCancellableKey);
  QObject::connect(CheckBoxEntrustEnter, &QCheckBox::clicked, signals_.get(), [this](bool on) {
    frame_.Model().ticket.orders.cancellableOnly.Checked = on;
    frame_.Settings().SetListOption(kShowCancellableKey, on);
    host_.QueryTodayEntrust();
    frame_.SyncFromModel();
  });
  QObject::connect(PageControlEntrustHold, &QTabWidget::currentChanged, signals_.get(),
                   [this] { PageControlEntrustHoldChange(); });
  page->installEventFilter(new TicketResizeFilter(host_, signals_.get()));
  if (QCheckBox* exchange = frame_.OptionBox(FrameOption::ExchangeInHint))   // after the box has stored its setting
    QObject::connect(exchange, &QCheckBox::toggled, signals_.get(), [this] { host_.ArrangeTicketPanels(); });
  SyncTicketSubPages();
}

void TicketController::NormalSubPage(int sub) {
  SessionModel& m = frame_.Model();
  m.ActiveEntrustHoldPage = sub == 1 ? kHoldingsTab : kOrdersTab;
  ShowEntrustHoldPage();
  PageControlEntrustHoldChange();
  const FrameList list = sub != 1 ? kOrders : m.CombinedHoldingsOption ? kMergedHoldings : kHoldings;
  if (TCustomNewList* l = frame_.List(list)) l->setFocus();
}

void TicketController::QueryHold() { host_.QueryHoldings(); }

void TicketController::PageControlEntrustHoldChange() {
  if (!PageControlEntrustHold) return;
  const bool holdings = PageControlEntrustHold->currentWidget() == frame_.Page(FramePage::TicketHoldings);
  frame_.Model().ActiveEntrustHoldPage = holdings ? kHoldingsTab : kOrdersTab;
  ShowEntrustHoldPage();   // the highlight
  if (holdings) QueryHold();
  else host_.QueryTodayEntrust();
}

void TicketController::ShowEntrustHoldPage() {
  if (!PageControlEntrustHold) return;
  QWidget* tab = frame_.Page(frame_.Model().ActiveEntrustHoldPage == kHoldingsTab ? FramePage::TicketHoldings : FramePage::TicketOrders);
  {
    const QSignalBlocker quiet(PageControlEntrustHold);
    PageControlEntrustHold->setCurrentWidget(tab);
  }
  for (int i = 0; i < PageControlEntrustHold->count(); ++i)
    SetTabTextColorQuietly(*PageControlEntrustHold->tabBar(), i,
                           PageControlEntrustHold->widget(i) == tab ? Qt::blue : Qt::black);
}

void TicketController::SyncTicketSubPages() {
  if (!PageControlEntrustHold) return;
  ShowEntrustHoldPage();
  const bool merged = frame_.Model().CombinedHoldingsOption;
  if (TCustomNewList* l = frame_.List(kMergedHoldings)) l->setVisible(merged);
  if (TCustomNewList* l = frame_.List(kHoldings)) l->setVisible(!merged);
  const QSignalBlocker quiet(CheckBoxEntrustEnter);
  CheckBoxEntrustEnter->setChecked(frame_.Model().ticket.orders.cancellableOnly.Checked);
}

void TicketController::PlaceNormalTicket(const std::vector<FieldPlace>& places, bool horizontal) {
  QWidget* page = frame_.Page(FramePage::NormalTicket);
  if (!page || !ticketView_ || !PageControlEntrustHold) return;
  delete ticketView_->layout();   // its widgets stay; they take the places below
  ticketView_->setGeometry(page->rect());
  ticketView_->lower();
  const SubPagesBox box = PlaceSubPages(page, horizontal);
  PlaceFields(places, horizontal);
  PlaceButtons(page, box, horizontal);
}

TicketController::SubPagesBox TicketController::PlaceSubPages(QWidget* page, bool horizontal) {
  const bool exchange = frame_.Settings().bchkpnlHintexchange;
  const int top = horizontal ? 60 : 2;
  const int width = std::max(0, page->width() - (horizontal ? 2 + 160 + 8 : exchange ? 145 : 330));
  // The tabs keep clear of the page's bottom when the tab bar is taller than the layout allows for.
  const int height =
      std::max(0, std::min(host_.TicketPages()->height() - (horizontal ? 85 : 30), page->height() - top));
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
  return {right, top, height};
}

void TicketController::PlaceFields(const std::vector<FieldPlace>& places, bool horizontal) {
  for (const FieldPlace& p : places) {
    const std::optional<TicketFieldControls> c = ControlsOfField(p.Field);
    QWidget* control = c ? ticketView_->FieldWidget(c->Normal) : nullptr;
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
}

// The order buttons, the hedge box and the hint panels beside the tabs.
void TicketController::PlaceButtons(QWidget* page, const SubPagesBox& box, bool horizontal) {
  const bool exchange = frame_.Settings().bchkpnlHintexchange;
  QWidget* hedge = ticketView_->chkEntrustHedge;
  QWidget* hint = ticketView_->hintPanel;
  QWidget* across = ticketView_->acrossPanel;
  int buttonX = 0, buttonTop = 0, buttonWidth = kButtonWidth;
  if (horizontal) {
    buttonX = 550;
    if (!hedge->isHidden()) {
      hedge->setGeometry(517 + 2 * kUpDownWidth, 3, kHedgeWidth, kFieldHeight);   // past both edits' buttons
      buttonX = hedge->x() + kHedgeWidth + 2;
    }
    if (hint) hint->hide();
    if (across) {
      across->setGeometry(0, 31, page->width(), box.Top - 31 - 2);
      across->show();
    }
  } else {
    if (across) across->hide();
    // The buttons rise, when the page is too low for them, so that they stay whole; the hedge box
    // follows them in their row, where the fixed page height leaves it room.
    buttonX = box.Right + (exchange ? 5 : 193);
    buttonTop = std::max(0, std::min(exchange ? 148 : 128, page->height() - kButtonHeight - 1));
    buttonWidth = kUprightButtonWidth;
    const int hedgeX = buttonX + 2 * (buttonWidth + 2);
    hedge->setGeometry(hedgeX, buttonTop + (kButtonHeight - kFieldHeight) / 2,
                       std::clamp(page->width() - hedgeX, 0, kHedgeWidth), kFieldHeight);
    if (hint) {
      hint->setVisible(!exchange);
      hint->setGeometry(box.Right + 2, box.Top, 188, box.Height);
    }
  }
  ticketView_->BtnNormalEntrust->setGeometry(buttonX, buttonTop, buttonWidth, kButtonHeight);
  ticketView_->BrnNormalEntrustCancel->setGeometry(buttonX + buttonWidth + 2, buttonTop, buttonWidth, kButtonHeight);
}

}  // namespace deltrex
