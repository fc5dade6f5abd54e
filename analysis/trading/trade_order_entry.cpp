// The order entry's controls: the two order panels and the quick-deal strip bound to the values,
// what they show after each change and each answer, and the hosts of the order panel's, the
// lists' and the manual orders' rules.
#include "analysis/trading/trade_order_entry.h"

#include <algorithm>
#include <climits>

#include <QToolBar>

#include "analysis/core/market_registry.h"
#include "analysis/core/zen_messages.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/order_script.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_order_panel_view.h"
#include "analysis/trading/trade_panel.h"
#include "analysis/trading/trade_quick_deal.h"
#include "platform/checked_number.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/msgbox.h"
#include "platform/msgwindow.h"
#include "platform/profile.h"

namespace zenterm {

namespace {

// Red sits in the low byte in this order, so 0x0000FF is red, and 0xFF0000, the message line's
// initial colour, is blue.
constexpr std::uint32_t kAnswerRed = 0x0000FF;   // the answers' colours are BGR

// The lots of a box stepped by the arrows, held inside an int whatever the box holds.
int SteppedLots(const std::string& lots, int step) {
  // The sum is made in 64 bits because 2147483647 plus a step of 1 would overflow an int, which is
  // undefined. Here it becomes 2147483648 and the clamp brings it back to 2147483647.
  const long long v = static_cast<long long>(plat::LeadingInteger<int>(lots)) + step;
  return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

}  // namespace

// ---- The hosts of the order panel's, the lists' and the manual orders' rules

class TradeOrderEntry::Rules final : public OrderPanelHost, public OrderListHost, public ManualOrderHost {
 public:
  // This runs inside the entry's own initializer list, before its panels and view exist, so it may
  // only bind references. The entry's host_ is already bound because it is declared ahead of
  // rules_.
  explicit Rules(TradeOrderEntry& entry) : e(entry), host(entry.host_) {}

  int ShowBox(std::string_view text, std::string_view caption, unsigned flags) override {
    return host.ShowBox(text, caption, flags);
  }
  void ContractChanged(const STKPTR& stock) override { host.SetTradeInstrument(stock); }
  void ShowPositionsOf(const STKPTR& stock) override { host.ShowPositionRow(stock); }
  // A code the box only completed is still being typed: the keys stay in the box.
  void FocusVolume() override {
    if (!e.view_->ContractCompleted() && e.view_->ComboBox1->hasFocus()) e.view_->XPEdit1->SetFocus();
  }
  void QueryOpenable() override {
    if (e.orders_.simpleUI) SimpleQueryMaxVolume(e.gate_, plat::TickCount(), e.orders_, *this, true);
    else QueryMaxVolume(e.gate_, plat::TickCount(), e.orders_, *this, false);
  }
  void SyncContract(const STKPTR& stock) override { host.ShowInstrument(stock); }
  void FocusAway() override { host.ReturnFocus(); }
  ContractQuote LiveQuote(const CContractInfo& contract) override { return LiveContractQuote(host.Library().Markets(), contract); }
  // The choice must reach the session options as well as the file: Configure copies ExpressOrder
  // from the options into orders_.express at each Panels() call, so a tick kept only in the panel
  // would be undone at the next read. With no account file name the choice is kept by the host
  // alone.
  void SaveExpressOrder(bool on) override {
    host.KeepExpressOrder(on);
    const std::string file = host.Library().AccountFile("Consign.ini");
    if (!file.empty()) plat::IniWriteString(file, "Config", "ExpressOrder", on ? "1" : "0");
  }
  int PanelState() const override { return host.PanelState(); }
  void SetOrderHint(std::string_view error) override { host.SetOrderHint(error); }
  void ReturnFocus() override { host.ReturnFocus(); }
  plat::HWND BoxOwner() const override { return host.FrameWindow(); }
  TradeLibrary& Library() override { return host.Library(); }
  void RefreshOrderList() override { host.RefreshOrderList(); }
  void LogPendingSettings() override { host.LogPendingSettings(); }
  const ManualOrderSettings& ManualSettings() const override { return e.manual_; }
  void ClearMessageLine() override { e.orders_.simpleInfo.clear(); }
  void SetVolume(int volume) override { e.orders_.SetVolume(e.orders_.Active(), volume); }
  ContractQuote QuoteOf(const CContractInfo& contract) override { return LiveContractQuote(host.Library().Markets(), contract); }
  // Nothing moves while the trading panel is hidden. Otherwise the target decides, and kOrderPanel
  // ends in the same step as kAfterConfirm when the order panel can be used.
  void ReturnFocus(ManualOrderFocus target) override {
    if (!e.w_.panel->isVisible()) return;
    OrderPanelView& v = *e.view_;
    const bool simple = e.orders_.simpleUI;
    const int state = host.PanelState();
    switch (target) {
      // The tag has to be set before the click handler runs, since that handler decides where the
      // keyboard lands. It is set even when the order panel is not visible; only the click is
      // skipped then.
      case ManualOrderFocus::kPriceEdit:
        // The panel's click hands the keyboard to the price once it is clicked into.
        (simple ? v.simpleFocusTag : v.mainFocusTag) = plat::HandleOf(simple ? v.XPEdit1002 : v.XPEdit2);
        if (simple ? v.Panel1012->isVisible() : v.Panel12->isVisible()) simple ? e.SimplePanelClicked() : e.MainPanelClicked();
        break;
      case ManualOrderFocus::kOrderPanel:
        // Outside the states from kStateTrading to kStatePositionTab, or with the order panel
        // collapsed, the host chooses where the keyboard goes instead.
        if (state < kStateTrading || state > kStatePositionTab || host.CollapseTag() != 0) {
          host.ReturnFocus();
          break;
        }
        [[fallthrough]];
      case ManualOrderFocus::kAfterConfirm:
        if (simple) e.SimplePanelClicked();
        else v.XPButton39->SetFocus();   // the button area's click
        break;
    }
  }

 private:
  TradeOrderEntry& e;
  TradeOrderEntryHost& host;
};

// Members are initialized in the order the class declares them, not the order written here: rules_
// must stay declared before orders_, which takes a reference to it. The bindings follow because
// they need view_, and Configure comes last so that the strip it shows or hides exists.
TradeOrderEntry::TradeOrderEntry(const TradeOrderEntryWidgets& widgets, TradeOrderEntryHost& host)
    : w_(widgets),
      host_(host),
      rules_(std::make_unique<Rules>(*this)),
      orders_(*rules_),
      view_(std::make_unique<OrderPanelView>(widgets.mainPanel, widgets.simplePanel)) {
  BindPanels();
  BindQuickDeal();
  Configure();
}

// Defined here because the header only forward-declares Rules, OrderPanelView and QuickDealStrip,
// and unique_ptr needs the complete types to delete them.
TradeOrderEntry::~TradeOrderEntry() = default;

// Handlers that go through Panels() reread the options first, while those that use orders_
// directly work with the values as last configured. Most end in Refresh, so the controls show what
// the rules made of the input.
void TradeOrderEntry::BindPanels() {
  OrderPanelView& v = *view_;
  v.onEdited = [this](TradeCtl c, const std::string& text) {
    if (c == TradeCtl::CheckBox4) return HedgeClicked(text == "1");
    // The typed text must be stored before the copy to the strip below, which takes its values
    // from the panel. The hedge box has left already, as HedgeClicked does its own refresh.
    SetText(c, text);
    // The strip mirrors the panel's volume and price as they are typed.
    const bool volume = c == TradeCtl::XPEdit1 || c == TradeCtl::XPEdit1001;
    const bool price = c == TradeCtl::XPEdit2 || c == TradeCtl::XPEdit1002;
    if (c == TradeCtl::XPEdit1002) orders_.SimplePriceHints();
    // The comma keeps both calls under the condition, so edits of other controls neither copy to
    // the strip nor refresh here. Only the edited field is copied: typing a volume leaves the
    // strip's price alone.
    if (volume || price) orders_.CopyOrderToQuickBar(false, volume, price), Refresh();
  };
  v.onContractEdited = [this] {
    if (!Panels().simpleUI) MainContractChanged();
    Refresh();
  };
  v.onContractLeft = [this] { MainContractLeft(true); };
  v.onPriceLeft = [this] { Panels().PriceLeft(), Refresh(); };
  v.onBestPrice = [this](const std::string& label) { Panels().BestPriceClicked(label), Refresh(); };
  v.onOrderButton = [this](TradeCtl c) { PressOrderButton(c); };
  v.onBoxChanged = [this](TradeCtl c) { ComboChange(c); };
  v.onCancelAll = [this] { OnOrderCancelAllClick(); };
  v.onQueryOpenable = [this] { AskOpenableVolume(); };
  v.onSimpleQuery = [this] { SimpleQueryMaxVolume(gate_, plat::TickCount(), Panels(), *rules_, true), Refresh(); };
  v.onSimpleReset = [this] {
    Panels().ResetSimplePanel();
    orders_.CopyOrderToQuickBar(false, true, true);
    Refresh();
  };
  v.onExpress = [this](bool on) { SetOneClickOrders(on); };
  v.onSimpleExpress = [this](bool on) { Panels().SimpleExpressClicked(on), Refresh(); };
  v.onStep = [this](TradeCtl c, int step) {
    // Both price arrows share StepMainPrice; StepSimplePrice also just forwards to it. The
    // remaining arrows change the volume.
    if (c == TradeCtl::XPUpDown3 || c == TradeCtl::XPUpDown1003) {
      StepMainPrice(step);
      return;
    }
    // The step starts from the text in the volume box, not from a position kept by the arrows, so
    // a typed "5" stepped by -1 gives 4.
    const OrderEntryValues& e = c == TradeCtl::UpDown1 ? orders_.main : orders_.simple;
    SetUpDownPosition(c, SteppedLots(e.volume, step));
  };
  // The frame looks where the focus went once it has settled.
  v.onButtonAreaLeft = [this] {
    if (plat::HWND frame = host_.FrameWindow())
      plat::PostMessage(frame, WM_FOCUS_CHECK, 0, plat::LPARAM(plat::HandleOf(view_->XPButton39)));
  };
}

// The quick-deal strip works through the active panel: its values go into the panel before the
// panel's handler runs and come back after it.
void TradeOrderEntry::BindQuickDeal() {
  quickDeal_ = std::make_unique<QuickDealStrip>(w_.frame ? w_.frame : w_.panel, host_.Library().Contracts());
  QuickDealStrip& q = *quickDeal_;
  // An explicit hide keeps Qt from showing the strip together with its parent. From then on
  // Configure alone decides, from the options, when it appears.
  q.PanelQuickDeal->hide();
  q.onEdited = [this](TradeCtl c, const std::string& text) {
    SetText(c, text);
    if (c == TradeCtl::XPComboBox8) QuickDealContractTyped(orders_, host_.Tables().shortNames);
    else orders_.CopyQuickBarToOrder(false, c == TradeCtl::XPEdit12, c == TradeCtl::XPPriceEdit2);
    Refresh();
  };
  q.onContractLeft = [this] { QuickDealContractLeft(Panels()), Refresh(); };
  q.onPriceLeft = [this] { QuickDealPriceLeft(Panels()), Refresh(); };
  q.onPriceStep = [this](int direction) { QuickDealStepPrice(Panels(), direction), Refresh(); };
  q.onVolumeStep = [this](int step) {
    // The strip's own volume is changed first, then copied into the panel. The price flag is false
    // so that a volume step does not overwrite the panel's price.
    SetUpDownPosition(TradeCtl::XPUpDown1, SteppedLots(orders_.quick.volume, step));
    orders_.CopyQuickBarToOrder(false, true, false);
    Refresh();
  };
  q.onButton = [this](TradeCtl c) {
    // PressOrderButton builds the order from the active panel and not from the strip, so the
    // strip's values must be in the panel before it runs. They are copied back afterwards because
    // a sent order may have reset the panel.
    Panels().CopyQuickBarToOrder(true, true, true);
    PressOrderButton(c);
    orders_.CopyOrderToQuickBar(true, true, true);
    Refresh();
    if (!w_.panel->isVisible()) host_.ShowTradingPanel();
  };
  // The strip's box is the active panel's.
  q.onExpress = [this](bool on) { Panels().simpleUI ? view_->onSimpleExpress(on) : SetOneClickOrders(on); };
  q.onCaptionClick = [this] { MainPanelClicked(); };
}

// The choice is written to both panels, so it survives a switch between them. The closable volumes
// depend on it and are worked out again only when the simple panel is in use.
void TradeOrderEntry::HedgeClicked(bool hedge) {
  OrderPanel& o = Panels();
  o.main.hedge = o.simple.hedge = hedge;
  if (o.simpleUI) {
    o.simpleInfo.clear();
    o.UpdateSimpleCloseVolumes(host_.Tables().positions);
  }
  Refresh();
}

// Options are copied here rather than pushed by the panel, so code that reads orders_ or manual_
// after an option change must come through this method or Panels() first.
void TradeOrderEntry::Configure() {
  const TradeSessionSettings& s = host_.Options();
  orders_.simpleUI = s.SimpleUI != 0;
  orders_.keyboardOp = s.KeyboardOp != 0;
  orders_.syncContract = s.SyncContract != 0;
  orders_.express = s.ExpressOrder != 0;
  manual_.manualOffset = s.ManualOffset;
  manual_.autopending1 = s.Autopending1;
  gate_.intervalMs = host_.QueryInterval();
  // The strip does not exist until BindQuickDeal has made it; before that only the values above
  // can be taken over.
  if (!quickDeal_) return;
  const bool shown = s.FloatUI != 0 && s.QuickDeal != 0;
  QWidget* strip = quickDeal_->PanelQuickDeal;
  // Unequal means there is nothing to do: a strip that is hidden (true) and not wanted (false) is
  // already right, as is one that is not hidden and wanted. isHidden is used because isVisible
  // would also be false whenever a parent is hidden.
  if (strip->isHidden() != shown) return;
  // The strip goes under the frame's tool bar, above the panes.
  if (shown && w_.frame && strip->parentWidget() == w_.frame) {
    // QRect::bottom() is the last row inside the bar, hence the + 1: a bar at y 0 with height 30
    // has bottom 29 and the strip starts at 30. Without a tool bar it starts at the top edge.
    const QToolBar* bar = strip->parentWidget()->findChild<QToolBar*>();
    strip->move(0, bar ? bar->geometry().bottom() + 1 : 0);
    strip->raise();
  }
  strip->setVisible(shown);
}

// Const for the callers' sake, yet it updates the options inside the object. The reference is to
// the one orders_ member, so a later call refreshes the same object a caller already holds.
OrderPanel& TradeOrderEntry::Panels() const {
  auto& self = const_cast<TradeOrderEntry&>(*this);
  self.Configure();
  return self.orders_;
}

bool TradeOrderEntry::KeyboardOp() const { return host_.Options().KeyboardOp != 0; }
bool TradeOrderEntry::SimpleUI() const { return host_.Options().SimpleUI != 0; }
bool TradeOrderEntry::FloatUIAutoHide() const { return host_.Options().FloatUIAutoHide != 0; }

// After the panel's own handlers: the answers' matching reads the panels' choices as shown.
void TradeOrderEntry::Refresh() {
  OrderPanel& o = Panels();
  mainShown_.contract = o.main.contract;
  mainShown_.hedge = o.main.hedge;
  simpleShown_.contract = o.simple.contract;
  // The clamp keeps the index inside the three choices whatever the box reports: -1, an empty
  // selection, reads as the first.
  simpleShown_.offset = kOffsetChoices[std::clamp(o.simple.offsetChoice, 0, 2)];
  simpleShown_.hedge = o.simple.hedge;
  ShowAnswers();
}

void TradeOrderEntry::ShowAnswers() {
  OrderPanel& o = Panels();
  // Only a change in what the answers left is copied. After "可开: 12" arrives both strings are
  // equal, so if the panel then clears its own text, the next call leaves it cleared instead of
  // bringing the old figure back.
  if (openable_ != eventOpenable_) o.openable = eventOpenable_ = openable_;
  if (messageLine_ != eventInfo_) {
    o.simpleInfo = eventInfo_ = messageLine_;
    o.simpleInfoRed = messageLineColor_ == kAnswerRed;   // a refused query
  }
  const ContractTable& contracts = host_.Library().Contracts();
  // Filling the box is skipped while its row count matches the table, since this method runs after
  // every edit and answer.
  if (view_->ComboBox1->count() != contracts.Count()) view_->LoadContracts(contracts);
  view_->Show(o);
  quickDeal_->Show(o);
}

void TradeOrderEntry::ForgetFigures(bool all) {
  OrderPanel& o = Panels();
  // rfind with position 0 can only match at the start, so this is a prefix test. Other messages,
  // such as refusals, fail it and stay unless all is set.
  const auto figure = [](const std::string& text) { return text.rfind("可开: ", 0) == 0 || text.rfind("资金: ", 0) == 0; };
  funds_.clear();
  openable_.clear();
  // The remembered copy is emptied together with the value, so ShowAnswers finds no difference and
  // has nothing to put back.
  o.openable = eventOpenable_ = std::string();
  if (all || figure(messageLine_)) messageLine_.clear();
  if (all || figure(o.simpleInfo)) o.simpleInfo = eventInfo_ = std::string();
  ShowAnswers();
}

void TradeOrderEntry::MainPanelClicked() {
  Configure();
  view_->FocusMainPanel();
}
void TradeOrderEntry::SimplePanelClicked() {
  Configure();
  view_->FocusSimplePanel();
}
void TradeOrderEntry::ButtonAreaFocusCheck() {
  Configure();
  view_->ButtonAreaFocusCheck();
}

void TradeOrderEntry::MainContractChanged() {
  Panels().ContractEdited(host_.Tables().shortNames);
  Refresh();
}
void TradeOrderEntry::MainContractLeft(bool byUser) {
  Panels().ContractLeft(byUser);
  Refresh();
}
void TradeOrderEntry::PanelsSwitched() {
  Panels().PanelsSwitched();
  Refresh();
}
void TradeOrderEntry::SetOneClickOrders(bool checked) {
  Panels().MainExpressClicked(checked);
  Refresh();
}
void TradeOrderEntry::CarryContract(std::string_view code) {
  Panels().SetContract(code);
  Refresh();
}
// Unlike HedgeClicked, this sets the starting choice without clearing the message line or working
// out closable volumes.
void TradeOrderEntry::StartWithHedge(bool hedge) {
  OrderPanel& o = Panels();
  o.main.hedge = o.simple.hedge = hedge;
  Refresh();
}

void TradeOrderEntry::UpdateQuote(const RealQuote& quote) {
  OrderPanel& o = Panels();
  const TMarketData* m = host_.Library().Markets().GetMarket(o.contract.market);
  // An index equal to the count is already past the table's end. When the contract cannot be
  // resolved the panel is updated without a quote and the controls are not refreshed here.
  if (!m || !m->nameTable || o.contract.index >= m->instrumentCount) return o.UpdateOrderPanelQuote();
  const NameTableEntry& name = m->nameTable[o.contract.index];
  // Quoted prices are scaled by the contract's divisor: 35000 with divisor 10 becomes 3500. A
  // divisor of 0 counts as 1, which avoids dividing by zero.
  const double divisor = name.priceDivisor ? double(name.priceDivisor) : 1.0;
  const ContractQuote q{quote.bids[0].price / divisor, quote.asks[0].price / divisor, name.decimals};
  o.UpdateOrderPanelQuote(&q);
  Refresh();
}

bool TradeOrderEntry::AskOpenableAgain() {
  OrderPanel& o = Panels();
  const OrderEntryValues& e = o.Active();
  // An order of type 1 needs no price. Otherwise the box must hold the current-price text or a
  // number above 0.0001, so an empty or zero price asks nothing.
  const bool priced = e.orderType == 1 || e.price == kCurrentPriceText || PanelPriceNumber(e.price) > 0.0001;
  // The main panel always qualifies, as its offset is chosen only by the button pressed. The
  // simple panel qualifies only while its box stands on the first choice, opening.
  const bool open = !o.simpleUI || o.simple.offsetChoice == 0;
  if (!open || !priced || o.contract.market == 255) return false;
  if (!host_.Library().FindContract(e.contract.substr(0, 31))) return false;
  if (o.simpleUI)
    SimpleQueryMaxVolume(gate_, plat::TickCount(), o, *rules_, false);
  else
    QueryMaxVolume(gate_, plat::TickCount(), o, *rules_, false);
  ShowAnswers();
  return true;
}

void TradeOrderEntry::LoadAndPoint(const PreparedOrder& order) {
  OrderPanel& o = Panels();
  LoadPreparedOrder(o, order);
  Refresh();
  // The order is already loaded and shown at this point; only the focus and the pointer are left
  // alone when the order panel cannot be seen.
  if (host_.CollapseTag() != 0 || !w_.panel->isVisible()) return;
  const bool simple = o.simpleUI;
  QWidget* button = nullptr;
  if (simple) {
    button = order.direction == '0' ? view_->XPButton1032 : view_->XPButton1033;
  } else {
    const bool buy = order.direction == '0';
    // The choice must agree with the switch in PressOrderButton. For direction '0' and offset '3'
    // it takes XPButton34, which is read there as a buy with offset 1; an offset other than '3' or
    // '0' leads to the pair with offset 2.
    button = order.offset == '3' ? (buy ? view_->XPButton34 : view_->XPButton2)
             : order.offset == '0' ? (buy ? view_->XPButton32 : view_->XPButton33)
                                   : (buy ? view_->XPButton37 : view_->XPButton35);
  }
  (simple ? view_->XPEdit1002 : view_->XPEdit2)->SetFocus();
  // SetCursorPos works in screen coordinates, so the button's local centre is converted first.
  const QPoint centre = button->mapToGlobal(button->rect().center());
  plat::SetCursorPos(centre.x(), centre.y());
}

// The six buttons of the main panel, the two of the simple panel and the strip's six.
void TradeOrderEntry::PressOrderButton(TradeCtl orderButton) {
  OrderPanel& o = Panels();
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
  // The entries are a copy, so cutting the volume below changes what is sent and not what the
  // panel holds.
  ManualOrderEntries entries;
  entries.contract = e.contract;
  entries.orderType = e.orderType;
  entries.volume = e.volume;
  entries.price = e.price;
  entries.oneClick = o.express;
  entries.hedge = e.hedge;
  TradingTables& tables = host_.Tables();
  if (!modify_.replacesOrderNo.empty()) {
    const CContractInfo* c = host_.Library().FindContract(e.contract);
    const CContractInfo* m = host_.Library().FindContract(modify_.contract);
    // Both codes must resolve to the same table entry. The null test matters because two unknown
    // codes would compare equal. An order for another contract skips the replacement checks.
    if (c && c == m) {
      const int left = ModifyReplacementVolume(tables, modify_);
      // A negative result refuses the order but keeps modify_, so the button can be pressed again
      // after the cancel. Zero drops the replacement, as nothing is left to send.
      if (left < 0) {
        host_.ShowBox("需要修改的委托尚未撤销，请等撤单成功后再下单。  ", "提示", plat::MB_ICONWARNING);
        return;
      }
      if (left == 0) {
        modify_ = {};
        host_.ShowBox("需要修改的委托已全部成交，没有可以重新下单的数量。  ", "提示", plat::MB_ICONWARNING);
        return;
      }
      // The replacement may not exceed what the old order left unfilled: with 3 left, an entry of
      // 5 is sent as 3 and an entry of 2 stays 2.
      if (plat::LeadingInteger<int>(entries.volume) > left) entries.volume = std::to_string(left);
    }
  }
  // Replacement, entries and page are reset only when the order was placed; after a failure the
  // user finds everything as entered. Any placed order ends the pending replacement, even one for
  // another contract.
  if (PlaceManualOrder(entries, buy, offset, tables, *rules_)) {
    modify_ = {};
    const TradeSessionSettings& s = host_.Options();
    o.ResetAfterOrder(s.ResetToOpen != 0, s.ResetToNow != 0);
    const int state = host_.PanelState();
    if (s.ResetUI != 0 && state != kStateTrading && state != kStateOrderTab) host_.BackToTradingTab();
  }
  Refresh();
}

void TradeOrderEntry::OnOrderCancelAllClick() {
  // The rules hand out manual_ as it stands, so it is brought up to date before they are used.
  // ListActions does the same for its callers.
  Configure();
  CancelAllOrders(host_.Tables(), *rules_);
}

void TradeOrderEntry::AskOpenableVolume() { QueryMaxVolume(gate_, plat::TickCount(), Panels(), *rules_, true); }

OrderListHost& TradeOrderEntry::ListActions() {
  Configure();
  return *rules_;
}

}  // namespace zenterm
