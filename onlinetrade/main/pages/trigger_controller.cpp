// The trigger order pages' button rows and lists, and the orders made from the holdings lists.
#include "onlinetrade/main/pages/trigger_controller.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "onlinetrade/main/client_settings.h"
#include "onlinetrade/main/pages/button_row.h"
#include "onlinetrade/main/pages/page_frame.h"
#include "onlinetrade/widgets/new_list.h"

namespace deltrex {
namespace {

QString T(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

// What the trigger orders and the holdings ask of the pages.
class TriggerController::OrderDialogs : public TriggerOrderHost,
                                        public FillTriggerHost,
                                        public ArbitrageHost,
                                        public HoldingsHost {
 public:
  // Keeps a plain reference, so the controller has to outlive this object; it does, since the
  // controller itself owns it through `dialogs_`.
  explicit OrderDialogs(TriggerController& c) : c_(c) {}
  bool ShowPriceSpringEntrust(PriceSpringEntrustDialog& d) override { return c_.ShowPriceSpringDialog(d); }
  bool ShowBusinSpringEntrust(BusinSpringEntrustDialog& d) override { return c_.ShowBusinSpringDialog(d); }
  bool ShowArbitrageEntrust(ArbitrageEntrustDialog& d) override { return c_.ShowArbitrageDialog(d); }
  void ShowNormalTicket() override { c_.ShowEntrustPage(FramePage::NormalTicket); }
  bool AgentPageInUse() override { return c_.host_.PageShown(FramePage::AgentTicket); }
  void ShowAgentTicket() override { c_.ShowEntrustPage(FramePage::AgentTicket); }
  void ShowPriceSpringPage() override { c_.ShowEntrustPage(FramePage::PriceTrigger); }
  void QueryHold() override { c_.host_.QueryHold(); }

 private:
  TriggerController& c_;
};

// `dialogs_` is made first because the four order objects take a reference to it, each through the
// host interface it needs. The same conditional order lists go to the price-triggered and the
// arbitrage orders.
TriggerController::TriggerController(PageFrame& frame, TriggerHost& host)
    : frame_(frame), host_(host), signals_(std::make_unique<QObject>()) {
  dialogs_ = std::make_unique<OrderDialogs>(*this);
  AnswerContext& context = frame_.Context();
  priceSpringOrders_ = std::make_unique<PriceSpringOrders>(context, host_.ConditionalOrders(), *dialogs_);
  businSpringOrders_ = std::make_unique<BusinSpringOrders>(context, *dialogs_);
  arbitrageOrders_ = std::make_unique<ArbitrageOrders>(context, host_.ConditionalOrders(), *dialogs_);
  closeFromHoldings_ = std::make_unique<CloseFromHoldings>(context, host_.Ticket(), *dialogs_);
}

// Defined here, not in the header, because the header only forward-declares `OrderDialogs` and
// `QObject`, and a `unique_ptr` needs the complete type to delete it.
TriggerController::~TriggerController() = default;

// The three pages differ in their button names and steps. The fill-triggered page passes null for
// both the modify name and the modify step, so it gets no such button and no double click. `Sync`
// comes last because it sets the visibility of the buttons made just before it.
void TriggerController::Build() {
  BuildTriggerPage(ConditionalKind::PriceSpring, "btnPriceSpringEntrustAdd", "btnPriceSpringEntrustModi",
                   "btnPriceSpringEntrustDetail", "btnPriceSpringEntrustWithdrw",
                   [this] { priceSpringOrders_->btnPriceSpringEntrustAddClick(); },
                   [this] { priceSpringOrders_->btnPriceSpringEntrustModiClick(); });
  BuildTriggerPage(ConditionalKind::BusinSpring, "btnBusinSpringEntrustAdd", nullptr, "btnBusinSpringEntrustDetail",
                   "BtnBusinSpringEntrustWotdrw", [this] { businSpringOrders_->btnBusinSpringEntrustAddClick(); },
                   nullptr);
  BuildTriggerPage(ConditionalKind::Arbitrage, "btnArbitrageEntrustAdd", "btnArbitrageEntrustModi",
                   "btnArbitrageEntrustDetail", "btnArbitrageEntrustCancel",
                   [this] { arbitrageOrders_->btnArbitrageEntrustAddClick(); },
                   [this] { arbitrageOrders_->btnArbitrageEntrustModiClick(); });
  ConnectHoldingsLists();
  AddHoldingsButtons();
  Sync();
}

// Finds the page and list of `kind`, puts a button row over the list and wires each button to its
// step. `modiName` governs the modify button and `modify` the double click, so pass both or
// neither.
void TriggerController::BuildTriggerPage(ConditionalKind kind, const char* addName, const char* modiName,
                                         const char* detailName, const char* cancelName, std::function<void()> add,
                                         std::function<void()> modify) {
  QWidget* page = PageShowing(frame_, KindInfo(kind).page);
  TCustomNewList* list = frame_.List(ConditionalOrdersList(kind));
  // Without the page or its list nothing is built, and the other pages are still set up.
  if (!page || !list) return;
  QHBoxLayout* buttons = ButtonRowOverList(page, list);
  StepButtonRow row(frame_, signals_.get(), page, buttons);
  row.Add(addName, "生成触发单", add);
  if (modiName) row.Add(modiName, "修改触发单", modify);
  // Held by reference in the two lambdas below, so the host's lists must live as long as the
  // connections; `kind` is copied into them.
  ConditionalLists& lists = host_.ConditionalOrders();
  auto detail = [&lists, kind] {
    // Looked up at the click, so the handler may be set after `Build`. The test is needed because
    // calling an empty `std::function` throws.
    if (lists.OnOrderDetail) lists.OnOrderDetail(kind);
  };
  auto cancel = [&lists, kind] { lists.Cancel(kind); };
  // The arbitrage row has its cancel before its detail.
  if (kind == ConditionalKind::Arbitrage) row.Add(cancelName, "撤消指令", cancel), row.Add(detailName, "委托明细", detail);
  else row.Add(detailName, "委托明细", detail), row.Add(cancelName, "撤消指令", cancel);
  buttons->addStretch();
  if (modify)
    QObject::connect(list, &QAbstractItemView::doubleClicked, signals_.get(), [this, modify] {
      // The step changes the model, so the widgets are brought level with it afterwards.
      modify();
      frame_.SyncFromModel();
    });
}

void TriggerController::ConnectHoldingsLists() {
  // The holdings lists: a double click closes from the clicked cell.
  for (FrameList id : {FrameList::Holdings, FrameList::TicketHoldings})
    if (TCustomNewList* list = frame_.List(id))
      QObject::connect(list, &QAbstractItemView::doubleClicked, signals_.get(),
                       [this, list](const QModelIndex& index) { HoldingsDoubleClick(list, index); });
  // The merged lists close one side of the contract, by the clicked column.
  for (FrameList id : {FrameList::CombinationHoldings, FrameList::TicketCombinationHoldings})
    if (TCustomNewList* list = frame_.List(id))
      QObject::connect(list, &QAbstractItemView::doubleClicked, signals_.get(), [this, list](const QModelIndex& index) {
        const int row = index.row();
        // An invalid index has row and column -1, so the row test covers both. The upper bounds
        // guard against a click on a cell that the list's lines or columns no longer reach.
        if (row < 0 || row >= static_cast<int>(list->Lines().size()) || index.column() >= list->ColumnCount()) return;
        // A copy, because its address is handed on: the pointer stays good even if the list gets
        // new lines while the order is being made.
        const std::string line = list->Lines()[row];
        // The column's tag is passed, not its position in the list, to tell which side was
        // clicked.
        closeFromHoldings_->lstCombineholdDblClick(&line, list->Column(index.column()).tag);
        frame_.SyncFromModel();
      });
}

// "行情触发" and "反向开仓" in the holdings panel's button row, on the selected holding.
void TriggerController::AddHoldingsButtons() {
  QWidget* panel = host_.HoldingsPanel();
  auto* hold = qobject_cast<QVBoxLayout*>(panel->layout());
  // The button row is expected as the first item of the panel's vertical layout. If the layout is
  // built otherwise, no buttons are added and both pointers stay null, which `Sync` allows for.
  if (!hold || hold->count() == 0) return;
  auto* bar = qobject_cast<QHBoxLayout*>(hold->itemAt(0)->layout());
  if (!bar) return;
  auto button = [&](const char* name, const char* caption, auto handler) {
    auto* b = new QPushButton(T(caption), panel);
    b->setObjectName(name);
    // Both buttons go in at position 1, so the later one pushes the earlier one right: after the
    // two calls below the row reads first item, "反向开仓", "行情触发", then the rest.
    bar->insertWidget(1, b);
    QObject::connect(b, &QPushButton::clicked, signals_.get(), [this, handler] {
      // The handler gets no line of its own, so the focused row is written to the model before it
      // runs.
      if (TCustomNewList* list = frame_.List(FrameList::Holdings))
        frame_.Model().bank.query.holdings.Selected = list->FocusedRow();
      handler();
      frame_.SyncFromModel();
    });
    return b;
  };
  btnPriceSpring = button("btnPriceSpring", "行情触发", [this] { closeFromHoldings_->btnPriceSpringClick(); });
  btnDropOpen = button("btnDropOpen", "反向开仓", [this] { closeFromHoldings_->btnDropOpenClick(); });
}

// Can run before `Build`, as both buttons are tested for null. The last step lets an open trigger
// dialog take up what has changed in the model; the callback is empty while none is shown.
void TriggerController::Sync() {
  const SessionModel& m = frame_.Model();
  if (btnPriceSpring) btnPriceSpring->setVisible(m.dialogs.priceTriggerButton.Visible);
  // Only with the reverse-open option, and not over the merged holdings.
  if (btnDropOpen) btnDropOpen->setVisible(frame_.Settings().ShowDropOpen && m.bank.query.closeHolding.Visible);
  if (triggerDialogRefresh_) triggerDialogRefresh_();
}

// Serves both plain holdings lists; the merged lists have their own handler in
// `ConnectHoldingsLists`.
void TriggerController::HoldingsDoubleClick(TCustomNewList* list, const QModelIndex& index) {
  const int row = index.row();
  if (row < 0 || row >= static_cast<int>(list->Lines().size()) || index.column() >= list->ColumnCount()) return;
  const std::string line = list->Lines()[row];
  // The columns carry their design position as their tag.
  const int column = list->Column(index.column()).tag;
  // The ticket page's list has its own field layout, so the line must be read with the layout of
  // the list it came from.
  const HoldingFields f = list == frame_.List(FrameList::TicketHoldings) ? HoldingFields::TicketList() : HoldingFields();
  closeFromHoldings_->dxTreeListHoldsInfoDblClick(&line, f, column);
  frame_.SyncFromModel();
}

// Brings the ticket page forward before its sub-page, then records both views in the model, so
// that code reading the active page from there agrees with the screen.
void TriggerController::ShowEntrustPage(FramePage sub) {
  frame_.ShowPage(FramePage::Tickets);
  frame_.ShowPage(sub);
  SessionModel& m = frame_.Model();
  m.ActivePage = ViewOfPage(FramePage::Tickets);
  m.ActiveEntrustPage = ViewOfPage(sub);
}

}  // namespace deltrex
