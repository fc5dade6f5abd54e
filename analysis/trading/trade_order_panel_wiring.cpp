// The trading panel's order panels and list actions: the keyboard handlers of the order panels,
// the frame's copy of the panels' contract, manual orders from the six buttons, cancellation,
// modify and close from the lists, the quick operations and the trading queries.
#include <algorithm>
#include <climits>
#include <cstring>

#include <QApplication>
#include <QToolBar>
#include <QTreeWidget>

#include "analysis/controls/xp_list_view.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/zen_messages.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/manual_order.h"
#include "analysis/trading/trade_account.h"
#include "analysis/trading/trade_adapter.h"
#include "analysis/trading/trade_list_views.h"
#include "analysis/trading/trade_order_panel_view.h"
#include "analysis/trading/trade_quick_deal.h"
#include "analysis/trading/trade_panel_widgets.h"
#include "analysis/trading/trade_login_page.h"
#include "analysis/trading/trade_panel.h"
#include "analysis/trading/trade_session_flow.h"
#include "platform/checked_number.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/msgbox.h"
#include "platform/profile.h"

namespace zenterm {

namespace {

// The lots of a box stepped by the arrows, held inside an int whatever the box holds.
int SteppedLots(const std::string& lots, int step) {
  const long long v = static_cast<long long>(plat::LeadingInteger<int>(lots)) + step;
  return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

}  // namespace

// The hosts of the order panel, the list actions and manual orders, over the panel.
class TTradePanel::OrderPanelWiring : public OrderPanelHost, public OrderListHost, public ManualOrderHost {
 public:
  explicit OrderPanelWiring(TTradePanel& panel)
      : p(panel), orders(*this), view(std::make_unique<OrderPanelView>(panel.w_->Panel12, panel.w_->Panel1012)) {
    OrderPanelView& v = *view;
    v.onEdited = [this](TradeCtl c, const std::string& text) {
      if (c == TradeCtl::CheckBox4) return HedgeClicked(text == "1");
      p.SetText(c, text);
      // The strip mirrors the panel's volume and price as they are typed.
      const bool volume = c == TradeCtl::XPEdit1 || c == TradeCtl::XPEdit1001;
      const bool price = c == TradeCtl::XPEdit2 || c == TradeCtl::XPEdit1002;
      if (c == TradeCtl::XPEdit1002) orders.SimplePriceHints();
      if (volume || price) orders.CopyOrderToQuickBar(false, volume, price), Refresh();
    };
    v.onContractEdited = [this] {
      if (!orders.simpleUI) p.MainContractChanged();
      Refresh();
    };
    v.onContractLeft = [this] { p.MainContractLeft(true); };
    v.onPriceLeft = [this] { orders.PriceLeft(), Refresh(); };
    v.onBestPrice = [this](const std::string& label) { orders.BestPriceClicked(label), Refresh(); };
    v.onOrderButton = [this](TradeCtl c) { p.PressOrderButton(c); };
    v.onBoxChanged = [this](TradeCtl c) { p.ComboChange(c); };
    v.onCancelAll = [this] { p.OnOrderCancelAllClick(); };
    v.onQueryOpenable = [this] { p.AskOpenableVolume(); };
    v.onSimpleQuery = [this] { SimpleQueryMaxVolume(gate, plat::TickCount(), orders, *this, true), Refresh(); };
    v.onSimpleReset = [this] {
      orders.ResetSimplePanel();
      orders.CopyOrderToQuickBar(false, true, true);
      Refresh();
    };
    v.onExpress = [this](bool on) { p.SetOneClickOrders(on); };
    v.onSimpleExpress = [this](bool on) { orders.CheckBox1001Click(on), Refresh(); };
    v.onStep = [this](TradeCtl c, int step) {
      if (c == TradeCtl::XPUpDown3 || c == TradeCtl::XPUpDown1003) {
        p.StepMainPrice(step);
        return;
      }
      const OrderEntryValues& e = c == TradeCtl::UpDown1 ? orders.main : orders.simple;
      p.SetUpDownPosition(c, SteppedLots(e.volume, step));
    };
    // The frame looks where the focus went once it has settled.
    v.onButtonAreaLeft = [this] {
      if (plat::HWND frame = p.host_.FrameWindow())
        plat::PostMessage(frame, WM_FOCUS_CHECK, 0, plat::LPARAM(plat::HandleOf(view->XPButton39)));
    };
    // A double click first selects the row under the pointer.
    TradeListViews& lists = p.ListsPart().Views();
    lists.XPListView1().OnLButtonDblClk = [this](int, int) { p.ListsPart().OrderRowDoubleClicked(p.ListsPart().Views().OrderIndexOfRow(p.ListsPart().Views().XPListView1().ItemIndex(), p.tables.orders)); };
    lists.XPListView3().OnLButtonDblClk = [this](int, int) { p.ListsPart().PositionRowDoubleClicked(p.ListsPart().Views().XPListView3().ItemIndex()); };
    // A row the trader selects carries its contract into the active order panel; the lists'
    // own rebuilds move no contract.
    auto carry = [this](TXPListView& list, bool caption) {
      list.OnSelectItem = [this, &list, caption](TObject*, TListItem* item, bool selected) {
        if (!selected || !item || !list.Tree()->hasFocus()) return;
        orders.SetContract(caption ? item->Caption() : item->SubItem(0));
        Refresh();
      };
    };
    carry(lists.XPListView1(), false);
    carry(lists.XPListView2(), false);
    carry(lists.XPListView3(), true);
    // A left press in the 止损止盈 column opens the row's stop dialog, once the press is over.
    QTreeWidget* positions = lists.XPListView3().Tree();
    QObject::connect(positions, &QTreeWidget::itemPressed, &alive_, [this, positions](QTreeWidgetItem* item, int column) {
      if (!item || column != kStopColumn || QApplication::mouseButtons() != Qt::LeftButton) return;
      const int row = positions->indexOfTopLevelItem(item);
      QMetaObject::invokeMethod(&alive_, [this, row] { p.ListsPart().OpenStopDialogFor({row}); }, Qt::QueuedConnection);
    });
    BindQuickDeal();
  }
  // The quick-deal strip works through the active panel: its values go into the panel before
  // the panel's handler runs and come back after it.
  void BindQuickDeal() {
    QWidget* frame = p.host_.FrameWidget();
    quickDeal = std::make_unique<QuickDealStrip>(frame ? frame : p.w_->Panel7);
    QuickDealStrip& q = *quickDeal;
    q.PanelQuickDeal->hide();
    q.onEdited = [this](TradeCtl c, const std::string& text) {
      p.SetText(c, text);
      if (c == TradeCtl::XPComboBox8) QuickDealContractTyped(orders, p.tables.shortNames);
      else orders.CopyQuickBarToOrder(false, c == TradeCtl::XPEdit12, c == TradeCtl::XPPriceEdit2);
      Refresh();
    };
    q.onContractLeft = [this] { QuickDealContractLeft(orders), Refresh(); };
    q.onPriceLeft = [this] { QuickDealPriceLeft(orders), Refresh(); };
    q.onPriceStep = [this](int direction) { QuickDealStepPrice(orders, direction), Refresh(); };
    q.onVolumeStep = [this](int step) {
      p.SetUpDownPosition(TradeCtl::XPUpDown1, SteppedLots(orders.quick.volume, step));
      orders.CopyQuickBarToOrder(false, true, false);
      Refresh();
    };
    q.onButton = [this](TradeCtl c) {
      orders.CopyQuickBarToOrder(true, true, true);
      p.PressOrderButton(c);
      orders.CopyOrderToQuickBar(true, true, true);
      Refresh();
      if (!p.w_->Panel7->isVisible()) p.host_.PressTradeButton();
    };
    // The strip's box is the active panel's.
    q.onExpress = [this](bool on) { orders.simpleUI ? view->onSimpleExpress(on) : p.SetOneClickOrders(on); };
    q.onCaptionClick = [this] { p.MainOrderPanelClicked(); };
  }
  // The two hedge boxes show one choice; the simple panel's closable volumes follow it.
  void HedgeClicked(bool hedge) {
    orders.main.hedge = orders.simple.hedge = hedge;
    if (orders.simpleUI) {
      orders.simpleInfo.clear();
      orders.UpdateSimpleCloseVolumes(p.tables.positions);
    }
    Refresh();
  }
  // The controls show the values.
  // After the panel's own handlers: the event handlers read the panels' choices through
  // orderPanel.
  void Refresh() {
    TTradePanel::OrderPanelTexts& t = p.orderPanel;
    t.mainContract = orders.main.contract;
    t.mainHedge = orders.main.hedge;
    t.simpleContract = orders.simple.contract;
    t.simpleOffset = kOffsetChoices[std::clamp(orders.simple.offsetChoice, 0, 2)];
    t.simpleHedge = orders.simple.hedge;
    ShowAnswers();
  }
  // After an answer: what the event handlers wrote into orderPanel goes onto the panels.
  void ShowAnswers() {
    TTradePanel::OrderPanelTexts& t = p.orderPanel;
    if (t.openable != eventOpenable_) orders.openable = eventOpenable_ = t.openable;
    if (t.messageLine != eventInfo_) {
      orders.simpleInfo = eventInfo_ = t.messageLine;
      orders.simpleInfoRed = false;
    }
    if (view->ComboBox1->count() != TradableContracts().Count()) view->LoadContracts();
    view->Show(orders);
    quickDeal->Show(orders);
  }
  // Figures of a finished session, or made out of date by a fill or a transfer, leave the panels;
  // all: every answer of the session (closable volumes and refusals too).
  void ForgetFigures(bool all) {
    TTradePanel::OrderPanelTexts& t = p.orderPanel;
    const auto figure = [](const std::string& text) { return text.rfind("可开: ", 0) == 0 || text.rfind("资金: ", 0) == 0; };
    t.funds.clear();
    t.openable.clear();
    orders.openable = eventOpenable_ = std::string();
    if (all || figure(t.messageLine)) t.messageLine.clear();
    if (all || figure(orders.simpleInfo)) orders.simpleInfo = eventInfo_ = std::string();
    ShowAnswers();
  }

  // ---- OrderPanelHost and OrderListHost
  int ShowBox(std::string_view text, std::string_view caption, unsigned flags) override {
    return p.ShowBox(text, caption, flags);
  }
  void ContractChanged(const STKPTR& stock) override { p.host_.SetTradeInstrument(stock); }
  void ShowPositionsOf(const STKPTR& stock) override { p.ListsPart().ShowPositionRow(stock); }
  // A code the box only completed is still being typed: the keys stay in the box.
  void FocusVolume() override {
    if (!view->ContractCompleted() && view->ComboBox1->hasFocus()) view->XPEdit1->SetFocus();
  }
  void QueryOpenable() override {
    if (orders.simpleUI) SimpleQueryMaxVolume(gate, plat::TickCount(), orders, *this, true);
    else QueryMaxVolume(gate, plat::TickCount(), orders, *this, false);
  }
  void SyncContract(const STKPTR& stock) override { p.host_.ShowInstrument(stock); }
  // After a refused code or a question: the order panel (its contract box, or the control a
  // refusal named) while it is shown, else the function tree or the tab strip.
  void FocusAway() override { p.ReturnFocusToPanel(); }
  ContractQuote LiveQuote(const CContractInfo& contract) override { return LiveContractQuote(contract); }
  void SaveExpressOrder(bool on) override {
    p.settings.ExpressOrder = on ? 1 : 0;
    const std::string file = TradeAccountFile("Consign.ini");
    if (!file.empty()) plat::IniWriteString(file, "Config", "ExpressOrder", on ? "1" : "0");
  }
  int PanelState() const override { return p.state_; }
  void SetOrderHint(std::string_view error) override { p.ListsPart().SetOrderHint(error); }
  void ReturnFocus() override { p.ReturnFocusToPanel(); }

  // ---- PendingOrderHost
  plat::HWND BoxOwner() const override { return p.BoxOwner(); }
  void RefreshOrderList() override { p.RefreshOrderList(); }
  void LogPendingSettings() override { p.LogPendingSettings(); }

  // ---- ManualOrderHost
  const ManualOrderSettings& ManualSettings() const override { return manual; }
  void ClearMessageLine() override { orders.simpleInfo.clear(); }
  void SetVolume(int volume) override { orders.SetVolume(orders.Active(), volume); }
  ContractQuote QuoteOf(const CContractInfo& contract) override { return LiveContractQuote(contract); }
  void ReturnFocus(ManualOrderFocus target) override {
    if (!p.w_->Panel7->isVisible()) return;
    OrderPanelView& v = *view;
    const bool simple = orders.simpleUI;
    switch (target) {
      case ManualOrderFocus::kPriceEdit:
        // The panel's click hands the keyboard to the price once it is clicked into.
        (simple ? v.panel1012Tag : v.panel12Tag) = plat::HandleOf(simple ? v.XPEdit1002 : v.XPEdit2);
        if (simple ? v.Panel1012->isVisible() : v.Panel12->isVisible()) simple ? p.SimpleOrderPanelClicked() : p.MainOrderPanelClicked();
        break;
      case ManualOrderFocus::kOrderPanel:
        if (p.state_ < kStateTrading || p.state_ > kStatePositionTab || p.collapseTag_ != 0) {
          p.ReturnFocusToPanel();
          break;
        }
        [[fallthrough]];
      case ManualOrderFocus::kAfterConfirm:
        if (simple) p.SimpleOrderPanelClicked();
        else v.XPButton39->SetFocus();   // the button area's click
        break;
    }
  }

  void Configure() {
    orders.simpleUI = p.settings.SimpleUI != 0;
    orders.keyboardOp = p.settings.KeyboardOp != 0;
    orders.syncContract = p.settings.SyncContract != 0;
    orders.express = p.settings.ExpressOrder != 0;
    manual.manualOffset = p.settings.ManualOffset;
    manual.autopending1 = p.settings.Autopending1;
    gate.intervalMs = p.queryIntervalMs_;
    if (quickDeal) {
      const bool shown = p.settings.FloatUI != 0 && p.settings.QuickDeal != 0;
      QWidget* strip = quickDeal->PanelQuickDeal;
      if (strip->isHidden() == shown) {
        // The strip goes under the frame's tool bar, above the panes.
        if (shown && p.host_.FrameWidget() && strip->parentWidget() == p.host_.FrameWidget()) {
          const QToolBar* bar = strip->parentWidget()->findChild<QToolBar*>();
          strip->move(0, bar ? bar->geometry().bottom() + 1 : 0);
          strip->raise();
        }
        strip->setVisible(shown);
      }
    }
  }

  // A loaded order: the price edit takes the focus and the pointer goes onto the button that
  // sends it, unless the order panel is collapsed.
  void LoadAndPoint(const PreparedOrder& order) {
    LoadPreparedOrder(orders, order);
    Refresh();
    if (p.collapseTag_ != 0 || !p.w_->Panel7->isVisible()) return;
    const bool simple = orders.simpleUI;
    QWidget* button = nullptr;
    if (simple) {
      button = order.direction == '0' ? view->XPButton1032 : view->XPButton1033;
    } else {
      const bool buy = order.direction == '0';
      button = order.offset == '3' ? (buy ? view->XPButton34 : view->XPButton2)
               : order.offset == '0' ? (buy ? view->XPButton32 : view->XPButton33)
                                     : (buy ? view->XPButton37 : view->XPButton35);
    }
    (simple ? view->XPEdit1002 : view->XPEdit2)->SetFocus();
    const QPoint centre = button->mapToGlobal(button->rect().center());
    plat::SetCursorPos(centre.x(), centre.y());
  }

  TTradePanel& p;
  OrderPanel orders;
  ManualOrderSettings manual;
  QueryGate gate;
  // The replacement loaded by 改单: sent only once the replaced order stopped working.
  PreparedOrder modify;
  std::unique_ptr<OrderPanelView> view;
  std::unique_ptr<QuickDealStrip> quickDeal;

 private:
  static constexpr int kStopColumn = 9;   // 止损止盈 of the position list
  QObject alive_;   // the lists' signals reach the wiring only while it exists
  std::string eventOpenable_, eventInfo_;
};

QWidget* TTradePanel::OrderPanelWidget(TradeCtl control) const {
  QWidget* widget = Wiring().view->Widget(control);
  return widget ? widget : Wiring().quickDeal->Widget(control);
}
void TTradePanel::RefreshOrderPanels() { Wiring().Refresh(); }
void TTradePanel::MainOrderPanelClicked() { Wiring().view->Panel12Click(); }
void TTradePanel::SimpleOrderPanelClicked() { Wiring().view->Panel1012Click(); }
void TTradePanel::ShowOrderPanelAnswers() { Wiring().ShowAnswers(); }
void TTradePanel::OrderPanelFocusCheck() { Wiring().view->ButtonAreaFocusCheck(); }

TTradePanel::OrderPanelWiring& TTradePanel::Wiring() const {
  if (!wiring_) wiring_ = std::make_shared<OrderPanelWiring>(const_cast<TTradePanel&>(*this));
  wiring_->Configure();
  return *wiring_;
}

OrderPanel& TTradePanel::OrderPanels() { return Wiring().orders; }

std::string* TTradePanel::OrderPanelText(TradeCtl control) const {
  OrderPanel& o = Wiring().orders;
  switch (control) {
    case TradeCtl::ComboBox1: return &o.main.contract;
    case TradeCtl::XPEdit1: return &o.main.volume;
    case TradeCtl::XPEdit2: return &o.main.price;
    case TradeCtl::XPEdit7: return &o.openable;
    case TradeCtl::ComboBox1001: return &o.simple.contract;
    case TradeCtl::XPEdit1001: return &o.simple.volume;
    case TradeCtl::XPEdit1002: return &o.simple.price;
    case TradeCtl::XPComboBox8: return &o.quick.contract;
    case TradeCtl::XPEdit12: return &o.quick.volume;
    case TradeCtl::XPPriceEdit2: return &o.quick.price;
    default: return nullptr;
  }
}

std::string TTradePanel::SimplePriceText() const { return Wiring().orders.simple.price; }

void TTradePanel::UpdateOrderPanelQuote(const RealQuote& quote) {
  OrderPanel& o = OrderPanels();
  const TMarketData* m = GetMarket(o.contract.market);
  if (!m || !m->nameTable || o.contract.index >= m->instrumentCount) return o.UpdateOrderPanelQuote();
  const NameTableEntry& name = m->nameTable[o.contract.index];
  const double divisor = name.priceDivisor ? double(name.priceDivisor) : 1.0;
  const ContractQuote q{quote.bids[0].price / divisor, quote.asks[0].price / divisor, name.decimals};
  o.UpdateOrderPanelQuote(&q);
  Wiring().Refresh();
}

void TTradePanel::MainContractChanged() { OrderPanels().ComboBox1Change(tables.shortNames); Wiring().Refresh(); }
void TTradePanel::MainContractLeft(bool byUser) { OrderPanels().ComboBox1Exit(byUser); Wiring().Refresh(); }
void TTradePanel::OrderPanelsSwitched() { OrderPanels().PanelsSwitched(); Wiring().Refresh(); }
void TTradePanel::SetOneClickOrders(bool checked) { OrderPanels().CheckBox1Click(checked); Wiring().Refresh(); }

void TTradePanel::PressOrderButton(TradeCtl orderButton) {
  OrderPanelWiring& wiring = Wiring();
  OrderPanel& o = wiring.orders;
  bool buy = true;
  int offset = 0;
  switch (orderButton) {
    case TradeCtl::XPButton32: case TradeCtl::XPButton42: case TradeCtl::XPButton1032: buy = true, offset = 0; break;
    case TradeCtl::XPButton33: case TradeCtl::XPButton43: case TradeCtl::XPButton1033: buy = false, offset = 0; break;
    case TradeCtl::XPButton34: case TradeCtl::XPButton44: buy = true, offset = 1; break;
    case TradeCtl::XPButton2: case TradeCtl::XPButton45: buy = false, offset = 1; break;
    case TradeCtl::XPButton37: case TradeCtl::XPButton46: buy = true, offset = 2; break;
    case TradeCtl::XPButton35: case TradeCtl::XPButton47: buy = false, offset = 2; break;
    default: return;
  }
  // The simple panel's buttons take the offset of its box.
  if (orderButton == TradeCtl::XPButton1032 || orderButton == TradeCtl::XPButton1033) offset = o.simple.offsetChoice;
  const OrderEntryValues& e = o.Active();
  ManualOrderEntries entries;
  entries.contract = e.contract;
  entries.orderType = e.orderType;
  entries.volume = e.volume;
  entries.price = e.price;
  entries.oneClick = o.express;
  entries.hedge = e.hedge;
  PreparedOrder& modify = wiring.modify;
  if (!modify.replacesOrderNo.empty()) {
    const CContractInfo* c = FindContractInfo(e.contract);
    const CContractInfo* m = FindContractInfo(modify.contract);
    if (c && c == m) {
      const int left = ModifyReplacementVolume(tables, modify);
      if (left < 0) {
        ShowBox("需要修改的委托尚未撤销，请等撤单成功后再下单。  ", "提示", plat::MB_ICONWARNING);
        return;
      }
      if (left == 0) {
        modify = {};
        ShowBox("需要修改的委托已全部成交，没有可以重新下单的数量。  ", "提示", plat::MB_ICONWARNING);
        return;
      }
      if (plat::LeadingInteger<int>(entries.volume) > left) entries.volume = std::to_string(left);
    }
  }
  if (PlaceManualOrder(entries, buy, offset, tables, wiring)) {
    wiring.modify = {};
    o.ResetAfterOrder(settings.ResetToOpen != 0, settings.ResetToNow != 0);
    if (settings.ResetUI != 0 && state_ != kStateTrading && state_ != kStateOrderTab) {
      state_ = kStateTrading;
      LayOutForState(false);
    }
  }
  wiring.Refresh();
}

void TTradePanel::OnOrderCancelAllClick() { CancelAllOrders(tables, Wiring()); }

void TTradePanel::AskOpenableVolume() {
  OrderPanelWiring& w = Wiring();
  QueryMaxVolume(w.gate, plat::TickCount(), w.orders, w, true);
}

void TTradePanel::ComboChange(TradeCtl box) {
  OrderPanel& o = OrderPanels();
  if (box == TradeCtl::ComboBox5) o.ComboBox5Change(o.main.orderType);
  if (box == TradeCtl::ComboBox1005) o.ComboBox5Change(o.simple.orderType);
  if (box == TradeCtl::ComboBox1002) {
    if (o.simple.offsetChoice == 0) o.simpleInfo.clear();
    o.UpdateSimpleCloseVolumes(tables.positions);
  }
  Wiring().Refresh();
}

void TTradePanel::StepMainPrice(int direction) {
  OrderPanels().StepPrice(direction);
  Wiring().Refresh();
}
void TTradePanel::StepSimplePrice(int direction) { StepMainPrice(direction); }

ITradingKeys::Range TTradePanel::UpDownRange(TradeCtl upDown) const {
  if (upDown == TradeCtl::UpDown1 || upDown == TradeCtl::UpDown1001 || upDown == TradeCtl::XPUpDown1)
    return {kVolumeMin, kVolumeMax, 1};
  return {};
}

void TTradePanel::SetUpDownPosition(TradeCtl upDown, int position) {
  OrderPanel& o = Wiring().orders;
  if (upDown == TradeCtl::UpDown1) o.SetVolume(o.main, position);
  if (upDown == TradeCtl::UpDown1001) o.SetVolume(o.simple, position);
  if (upDown == TradeCtl::XPUpDown1) o.SetVolume(o.quick, position);
  Wiring().Refresh();
}

OrderListHost& TTradePanel::OrderListActions() { return Wiring(); }

void TTradePanel::LoadIntoOrderPanel(const PreparedOrder& order, bool replacement) {
  OrderPanelWiring& w = Wiring();
  w.LoadAndPoint(order);
  if (replacement) w.modify = order;
}

QueryGate& TTradePanel::SharedQueryGate() { return Wiring().gate; }

void TTradePanel::AskFundsAgain() {
  OrderPanelWiring& w = Wiring();
  OrderPanel& o = w.orders;
  const OrderEntryValues& e = o.Active();
  const bool priced = e.orderType == 1 || e.price == kCurrentPriceText || PanelPriceNumber(e.price) > 0.0001;
  const bool open = !o.simpleUI || o.simple.offsetChoice == 0;
  if (open && priced && o.contract.market != 255 && FindContractInfo(e.contract.substr(0, 31))) {
    if (o.simpleUI)
      SimpleQueryMaxVolume(w.gate, plat::TickCount(), o, w, false);
    else
      QueryMaxVolume(w.gate, plat::TickCount(), o, w, false);
    w.ShowAnswers();
    return;
  }
  TradeAdapterTable& t = TradeAdapter();
  if (!t.GetTradeDate || !t.QueryTradingAccount) return;
  char day[32] = {};
  t.GetTradeDate(day);
  day[sizeof day - 1] = 0;
  (void)t.QueryTradingAccount(day, 0);   // busy: the next answer of 查可开 brings them
}

void TTradePanel::ForgetFundsFigures(bool all) {
  if (wiring_) {
    wiring_->ForgetFigures(all);
    return;
  }
  orderPanel.funds.clear();
  orderPanel.openable.clear();
  orderPanel.messageLine.clear();
}

}  // namespace zenterm
