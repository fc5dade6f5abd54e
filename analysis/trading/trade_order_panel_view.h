// The controls of the main and the simple order panel, over the OrderPanel values: the panel
// writes the values into them after every change and their events go back to the panel's
// handlers. The buttons draw their own captions; the main panel's buttons sit in a button area
// that takes a warm colour while the focus is inside it. GUI thread only.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QObject>
#include <QWidget>

#include <array>
#include <functional>

#include "analysis/controls/owner_draw_panel.h"
#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_combo.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/shell/trading_keys.h"
#include "analysis/trading/trade_order_panel.h"

namespace zenterm {

class ContractTable;

// The width the trading panel gives an order panel once it has room for it.
inline constexpr int kOrderPanelMaxWidth = 287;

// A label that reports a left click instead of passing it on to its parent.
class ClickLabel : public QLabel {
 public:
  using QLabel::QLabel;
  std::function<void()> onClick;

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
};

// Refills a contract box from the tradable-contract table, keeping its text.
void LoadContractBox(QComboBox* box);

class OrderPanelView {
 public:
  OrderPanelView(TOwnerDrawPanel* panel12, TOwnerDrawPanel* panel1012);
  // The controls may outlive the view: their focus handlers go with it.
  ~OrderPanelView();
  OrderPanelView(const OrderPanelView&) = delete;
  OrderPanelView& operator=(const OrderPanelView&) = delete;

  // Main panel.
  TOwnerDrawPanel* Panel12;
  QComboBox* ComboBox1;
  TXPEdit* XPEdit1;
  TUpDown* UpDown1;
  QComboBox* ComboBox5;
  TXPEdit* XPEdit2;
  TXPUpDown* XPUpDown3;
  QLabel* Label36;   // ask
  QLabel* Label20;   // bid
  TXPEdit* XPEdit7;
  // The button area: the order buttons and the two check boxes.
  TOwnerDrawPanel* OwnerDrawPanel1;
  TCheckBox* CheckBox4;
  TCheckBox* CheckBox1;
  TXPButton *XPButton32, *XPButton33, *XPButton34, *XPButton2, *XPButton37, *XPButton35;
  TXPButton* XPButton38;   // 全部撤单
  TXPButton* XPButton39;   // 查可开
  // Simple panel.
  TOwnerDrawPanel* Panel1012;
  QComboBox* ComboBox1001;
  QComboBox* ComboBox1002;
  TXPEdit* XPEdit1001;
  TUpDown* UpDown1001;
  QComboBox* ComboBox1005;
  TXPEdit* XPEdit1002;
  TXPUpDown* XPUpDown1003;
  TCheckBox* CheckBox1004;
  TCheckBox* CheckBox1001;
  TXPButton *XPButton1032, *XPButton1033;
  TXPButton* XPButton1026;   // 查可开数量, shown with "1.开仓" only
  TXPButton* XPButton1002;   // 复位
  QLabel* Label1005;

  // Fills the contract boxes from the session's tradable contracts.
  void LoadContracts(const ContractTable& contracts);
  // Writes the values into the controls without running their handlers.
  void Show(const OrderPanel& panel);
  // The control's widget, null when it is not one of these.
  QWidget* Widget(TradeCtl control) const;
  // The button area's colour: warm while the focus is inside it, white otherwise.
  void ButtonAreaEntered();
  void ButtonAreaLeft();
  // After a button of the area lost the focus: white again unless the focus stayed inside.
  void ButtonAreaFocusCheck();
  // The panels' tags: the control a click on the panel gives the focus to once (0: none).
  plat::HWND mainFocusTag = 0, simpleFocusTag = 0;
  // A click on the panel or one of its captions: the control its tag holds, else its contract
  // box, takes the focus, and the tag is cleared.
  void FocusMainPanel();
  void FocusSimplePanel();

  // The contract box's last change was the box completing the code, not the trader typing it.
  bool ContractCompleted() const { return contractCompleted_; }

  // Handlers, set by the trading panel.
  std::function<void()> onContractEdited, onContractLeft;
  std::function<void(TradeCtl)> onOrderButton, onBoxChanged;
  std::function<void()> onCancelAll, onQueryOpenable;
  std::function<void()> onSimpleQuery, onSimpleReset;   // 查可开数量, 复位
  std::function<void(bool)> onExpress, onSimpleExpress;   // CheckBox1, CheckBox1001
  // An up-down pressed: +1 up, -1 down (the up-downs keep no position of their own).
  std::function<void(TradeCtl, int)> onStep;
  // A button or check box of the button area lost the focus (the frame checks where it went).
  std::function<void()> onButtonAreaLeft;
  // A control's text changed by the user (contract, volume, price, hedge).
  std::function<void(TradeCtl, const std::string&)> onEdited;
  // The price field left (XPEdit2 or XPEdit1002).
  std::function<void()> onPriceLeft;
  // A best-price label clicked, with its text.
  std::function<void(const std::string&)> onBestPrice;

 private:
  // The widgets of the main and the simple panel, then their handlers.
  void BuildMainPanel(TOwnerDrawPanel* panel);
  void BuildSimplePanel(TOwnerDrawPanel* panel);
  void DrawCaptions();
  void ConnectClicks();
  void ConnectEdits();
  void ConnectButtons();
  // The controls of the button area.
  std::array<TWinControl*, 10> ButtonArea() const;
  void PaintOrderKeyCaption(TXPButton& button, int key, plat::HDC dc, const plat::RECT& r) const;
  void PaintHintKeyCaption(TXPButton& button, const char* hint, plat::HDC dc, const plat::RECT& r) const;
  void PaintPriceCaption(TXPButton& button, const std::string& hint, plat::HDC dc, const plat::RECT& r) const;

  // The controls outlive the view: their signals reach it only while it exists (a box that
  // loses the focus as the panel closes still signals).
  QObject alive_;
  bool showing_ = false;
  bool contractCompleted_ = false;
  QString typedContract_;   // the contract box's text as last typed
  bool keyboardOp_ = false;
  std::string buyHint_, sellHint_;
};

}  // namespace zenterm
