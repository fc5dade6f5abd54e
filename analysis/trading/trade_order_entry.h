// The trading panel's order entry: the main and the simple order panel with the quick-deal strip,
// the keys the application's hook drives them with, the six order buttons and the answers the
// library leaves for them, and the views' order entry (a row or a depth price becoming the
// panels' contract). It reaches the rest of the panel through TradeOrderEntryHost only. GUI
// thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "analysis/shell/trading_keys.h"
#include "analysis/trading/manual_order.h"
#include "analysis/trading/trade_order_panel.h"

class QWidget;

namespace zenterm {

class TradeLibrary;

struct RealQuote;
struct TradeSessionSettings;
struct TradingTables;
class OrderPanelView;
class QuickDealStrip;
class TOwnerDrawPanel;

// What the order entry needs of the trading panel.
class TradeOrderEntryHost {
 public:
  // The library the panel bound, with its contract table.
  virtual TradeLibrary& Library() = 0;
  // The account's options; the 一键下单 box keeps its choice in them.
  virtual const TradeSessionSettings& Options() const = 0;
  virtual void KeepExpressOrder(bool on) = 0;
  // The least time between two trading queries.
  virtual unsigned QueryInterval() const = 0;
  virtual TradingTables& Tables() = 0;
  virtual int PanelState() const = 0;
  virtual bool PanelDocked() const = 0;
  // The tag of the "<" button (non-zero: the order panel is collapsed).
  virtual int CollapseTag() const = 0;
  // The node of the function tree shown (-1 none).
  virtual int ShownNode() const = 0;
  // The function tree's change, asked and then made.
  virtual void CheckNodeChange(int node, bool& allowChange) = 0;
  virtual void SwitchToNode(int node) = 0;
  // A manual order went out: the panel goes back to its trading tab (the ResetUI option).
  virtual void BackToTradingTab() = 0;
  // The frame's window (owner of the boxes, receiver of WM_FOCUS_CHECK).
  virtual plat::HWND FrameWindow() const = 0;
  virtual int ShowBox(std::string_view text, std::string_view caption, unsigned flags) = 0;
  // The panels' contract changed: the frame keeps its copy.
  virtual void SetTradeInstrument(const STKPTR& stock) = 0;
  // SyncContract: the active pane of the page shows the instrument.
  virtual void ShowInstrument(const STKPTR& stock) = 0;
  virtual void ShowPositionRow(const STKPTR& stock) = 0;
  // The keyboard back to the panel after a box or a refused code.
  virtual void ReturnFocus() = 0;
  // The order page's hint: red error text, or empty for the blue hint.
  virtual void SetOrderHint(std::string_view errorText) = 0;
  virtual void RefreshOrderList() = 0;
  virtual void LogPendingSettings() = 0;
  // The condition page's contract box.
  virtual void SetConditionContract(std::string_view code) = 0;
  // A quick-deal button pressed while the panel is hidden shows it (the 交易 button).
  virtual void ShowTradingPanel() = 0;
  // Hides the floating panel.
  virtual void MinimizePanel() = 0;
  // The panel's own controls the keys reach (the panel, the login page, the function tree); 0
  // for the others.
  virtual plat::HWND PanelControl(TradeCtl control) const = 0;
  // The login page's account box.
  virtual std::string LoginAccount() const = 0;
  virtual void SetLoginAccount(std::string_view text) = 0;

 protected:
  ~TradeOrderEntryHost() = default;
};

// The panel's widgets the order entry works in.
struct TradeOrderEntryWidgets {
  QWidget* panel = nullptr;           // the trading panel
  TOwnerDrawPanel* mainPanel = nullptr;
  TOwnerDrawPanel* simplePanel = nullptr;
  QWidget* frame = nullptr;           // the quick-deal strip's parent; null: the panel
};

class TradeOrderEntry final : public ITradingKeys {
 public:
  TradeOrderEntry(const TradeOrderEntryWidgets& widgets, TradeOrderEntryHost& host);
  ~TradeOrderEntry() override;
  TradeOrderEntry(const TradeOrderEntry&) = delete;
  TradeOrderEntry& operator=(const TradeOrderEntry&) = delete;

  // ---- ITradingKeys
  plat::HWND Control(TradeCtl control) const override;
  bool KeyboardOp() const override;
  bool SimpleUI() const override;
  bool FloatUIAutoHide() const override;
  int StateNumber() const override { return host_.PanelState(); }
  bool Docked() const override { return host_.PanelDocked(); }
  int CollapseTag() const override { return host_.CollapseTag(); }
  int TreeNodeCount() const override { return 11; }
  int SelectedTreeNode() const override { return host_.ShownNode(); }
  void TreeNodeChanging(int node, bool& allowChange) override { host_.CheckNodeChange(node, allowChange); }
  void TreeNodeChanged(int node) override { host_.SwitchToNode(node); }
  void PressOrderButton(TradeCtl orderButton) override;
  void OnOrderCancelAllClick() override;
  void AskOpenableVolume() override;
  void ComboChange(TradeCtl box) override;
  void StepMainPrice(int direction) override;
  void StepSimplePrice(int direction) override { StepMainPrice(direction); }
  void OnTradeMinimizeClick() override { host_.MinimizePanel(); }
  std::string Text(TradeCtl control) const override;
  void SetText(TradeCtl control, std::string_view text) override;
  Range UpDownRange(TradeCtl upDown) const override;
  void SetUpDownPosition(TradeCtl upDown, int position) override;

  // ---- The panels
  // The values of the three panels, the options of the panel read again first.
  OrderPanel& Panels() const;
  STKPTR Contract() const { return orders_.contract; }
  std::string SimplePriceText() const { return orders_.simple.price; }
  // The main contract box changed or was left (byUser: by the user, not by the program).
  void MainContractChanged();
  void MainContractLeft(bool byUser);
  void SetOneClickOrders(bool checked);   // 一键下单
  // The options switched between the simple and the main order panel.
  void PanelsSwitched();
  // A click on the main or the simple order panel (or its captions, or the strip's).
  void MainPanelClicked();
  void SimplePanelClicked();
  // A button of the main panel's button area lost the focus: its colour goes when the focus left.
  void ButtonAreaFocusCheck();
  // A selected list row carries its contract into the active panel.
  void CarryContract(std::string_view code);
  // New orders of both panels start with the account's 保值 choice.
  void StartWithHedge(bool hedge);
  // The frame's quote of the panels' contract.
  void UpdateQuote(const RealQuote& quote);
  // The controls show the values and what the answers left.
  void Refresh();
  // After an answer: what the event handlers left goes onto the panels.
  void ShowAnswers();
  // Figures of a finished session, or made out of date by a fill or a transfer, leave the panels;
  // all: every answer of the session (closable volumes and refusals too).
  void ForgetFigures(bool all);
  // 查可开 of the active panel without the user; false when the panel has nothing to ask for.
  bool AskOpenableAgain();
  // The interval the panels' queries share with the query page and 刷新.
  QueryGate& Gate() { return gate_; }
  // A loaded order: the price edit takes the focus and the pointer goes onto the button that
  // sends it, unless the order panel is collapsed.
  void LoadAndPoint(const PreparedOrder& order);
  // The replacement loaded by 改单: sent only once the replaced order stopped working.
  void KeepReplacement(const PreparedOrder& order) { modify_ = order; }

  // ---- The views' order entry
  bool SetTradeContract(const STKPTR& stock);
  bool SetOrderPriceFromChart(const STKPTR& stock, double price, bool buy);

  // ---- What the library's answers are matched against and leave for the panels
  // The choices as the panels last showed them.
  struct ShownChoice {
    std::string contract;
    std::string offset;   // the simple panel's open/close box
    bool hedge = false;
  };
  const ShownChoice& ShownSimple() const { return simpleShown_; }
  const ShownChoice& ShownMain() const { return mainShown_; }
  void SetShownSimple(const ShownChoice& choice) { simpleShown_ = choice; }
  // The simple panel's message line (its colour BGR, red for a refusal); the main panel's funds and
  // openable volume.
  const std::string& MessageLine() const { return messageLine_; }
  void SetMessageLine(std::string_view text) { messageLine_ = std::string(text); }
  void SetMessageLine(std::string_view text, std::uint32_t color) {
    messageLine_ = std::string(text);
    messageLineColor_ = color;
  }
  void SetFunds(std::string_view text) { funds_ = std::string(text); }
  void SetOpenable(std::string_view text) { openable_ = std::string(text); }

  // What the lists' actions (cancel, modify, close, the quick operations) ask of the panels.
  OrderListHost& ListActions();

 private:
  class ViewEntry;
  // The hosts of the order panel's, the lists' and the manual orders' rules.
  class Rules;
  // The options of the panel, read again before each use as the panel may have changed them.
  void Configure();
  void BindPanels();
  void BindQuickDeal();
  // The two hedge boxes show one choice; the simple panel's closable volumes follow it.
  void HedgeClicked(bool hedge);
  QWidget* WidgetOf(TradeCtl control) const;

  TradeOrderEntryWidgets w_;
  TradeOrderEntryHost& host_;
  std::unique_ptr<Rules> rules_;
  OrderPanel orders_;
  ManualOrderSettings manual_;
  QueryGate gate_;
  PreparedOrder modify_;
  std::unique_ptr<OrderPanelView> view_;
  std::unique_ptr<QuickDealStrip> quickDeal_;
  ShownChoice simpleShown_{{}, "1.开仓", false}, mainShown_;
  std::string messageLine_, funds_, openable_;
  std::uint32_t messageLineColor_ = 0xFF0000;
  // What the answers last left, so that a panel's own later change is not overwritten.
  std::string eventOpenable_, eventInfo_;
};

}  // namespace zenterm
