// The depth window "行情盘口" beside the main window, the picks from the quote lists into the
// tickets and the general order form, the quote board's option boxes and colours, and the
// default-hands table "默认手数设置" of the ticket settings page.
#pragma once

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "onlinetrade/entrust/default_hands.h"
#include "onlinetrade/entrust/depth_form.h"
#include "onlinetrade/main/quote_picks.h"

class QCheckBox;
class QObject;
class QWidget;

namespace deltrex {

class PageFrame;
enum class FrameOption;
struct MainTimerState;
struct ScreenSize;

// What the pages need of the quote board, the normal ticket and the window beyond the frame; the
// picks' own needs (page switching, the ticket's code change, the general form) come with it.
class DepthHost : public QuotePickHost {
 public:
  // The single-contract quote lists (0-4) and which of them the board shows.
  virtual QuoteListState& QuoteBoardList(int page) = 0;
  virtual int ActiveQuotePage() = 0;
  virtual MainTimerState& TimerState() = 0;
  // The screen the window was told of (zero: the primary screen's).
  virtual ScreenSize Screen() = 0;
  // The top of the trading panel in the window's coordinates.
  virtual int TradePanelTop() = 0;
  // The further options page the quote board's boxes join, and the window's register of boxes.
  virtual QWidget* ExtraOptionsPanel() = 0;
  virtual void AddOptionBox(FrameOption option, QCheckBox* box) = 0;
  virtual void chkEntrustPriceChangeClick(bool on) = 0;
  virtual void chkFlashPriceClick(bool on) = 0;
  virtual void SetBoardBounds() = 0;
  // The normal ticket's "自动跳到持仓" option and its widgets again from the model.
  virtual bool AutoOrderToHold() = 0;
  virtual void RefreshNormalTicket() = 0;
};

class DepthController {
 public:
  DepthController(PageFrame& frame, DepthHost& host);
  ~DepthController();
  // After the lists and the combination board: colours and clicks of the quote lists, the option
  // boxes, the default-hands page.
  void Build();

  // "行情盘口" (F2): opens the depth window right of the main window, or closes it.
  void mnuPriceListClick();
  TfrmPriceList* PriceListWindow() const { return frmPriceList_; }
  // The code of the ticket on the active page.
  std::string GetCurrentEntrustCode();
  // Switches the depth window to a contract found in the quote lists; the code shown, or empty.
  std::string ShowPriceDepth(const std::string& code);
  // The main timer's: the active ticket's code in the open depth window.
  std::string ShowPriceDepth();
  std::string DepthWindowCode();
  // A quote record of the depth window's contract refreshes its labels.
  void FillDepthFromRecord(const std::vector<std::string>& fields);
  // Clicks on quote list `list` (0-4 single contracts, 5 combinations) at the last mouse position.
  QuotePicks& Picks() { return picks_; }
  void dxTreeListPriceSelectedClick(int list);
  void dxTreeListPriceSelectedDblClick(int list);
  // The default-hands table and its buttons; the dialog runs modally unless a test answers it.
  DefaultHandsTable& DefaultHands() { return *defaultHands_; }
  std::function<bool(TfrmDefaultAmount&)> OnDefaultAmountDialog;
  void btnDefaultAmountAddClick();
  void btnDefaultAmountModiClick();
  void btnDefaultAmountDelClick();
  QWidget* GroupBoxEntrustAmountLimited() const { return groupBoxEntrustAmountLimited_; }
  // The quote board's option boxes.
  void chkPriceListCountClick(bool on);
  void chkTransSHDLPriceClick(bool on);
  void CheckBoxCombinePriceClick(bool on);
  bool ShowPriceLimit = true;   // the main timer bounds the board's height
  // Double clicks on the tickets' "跟随价"/"固定价" labels switch the follow price.
  void StaticTextPriceDblClick();
  void txtLinkEntrustPriceDblClick();

 private:
  void StyleQuoteLists();
  void BuildQuoteOptionBoxes();
  void BuildDefaultHandsPage();
  bool RunDefaultAmountDialog(TfrmDefaultAmount& dialog);
  int SelectedDefaultRow();
  PickOptions CurrentPickOptions();
  std::optional<std::string> ClickedQuoteRow(int list);
  QCheckBox* CombinePriceBox() const;

  PageFrame& frame_;
  DepthHost& host_;
  QPointer<TfrmPriceList> frmPriceList_;
  QuotePicks picks_;
  std::unique_ptr<DefaultHandsTable> defaultHands_;
  QWidget* groupBoxEntrustAmountLimited_ = nullptr;
  // The context of the pages' connections: gone before the members they use.
  std::unique_ptr<QObject> signals_;
};

}  // namespace deltrex
