// The normal order ticket of the order page: contract code, side, open/close kind, hands, price
// and hedge flag, checked with the back end as the fields are left (5200, 5201) and sent as an
// order (5202). The reverse open and the close-plus-close-today kinds are resolved here into the
// orders the back end knows. A plain model over the main window's SessionModel controls; the
// Qt view copies it to its widgets. GUI thread only.
#pragma once

#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "onlinetrade/protocol/answers_client.h"

namespace deltrex {

// The ticket's options, read from the client's settings by the main window.
struct NormalTicketOptions {
  bool EntrustHintOn = false;            // bEntrustHint: ask before every order
  bool ShowDefaultBSOn = true;           // showDefaultBS
  bool ShdlShijiaOn = false;             // bShdlshijia: a market price on 上海/大连 becomes the limit price
  bool AutoOrderToHoldOn = false;        // bAutoOrderToHold
  bool NotClearLastOrderDataOn = false;  // bNotClearLastOrderData
  bool ShowDropOpen = false;             // CheckBoxShowDropOpen: offer "5 反向开仓"
  bool ShowDropTodayDrop = false;        // CheckBoxShowDropTodayDrop: offer "6 平仓+平今"
};

// Columns of the rows of the ticket's holdings list NewListHoldInfo.
struct HoldColumns {
  int Code = 0, Bs = 1, TodayOpenEnableAmount = 2, TotalEnableAmount = 4, ExchType = 11;
};

// The ticket's inputs in the model.
namespace ticket {
inline constexpr const TicketField& Code = kNormalTicketFields[0];
inline constexpr const TicketField& Side = kNormalTicketFields[1];
inline constexpr const TicketField& OpenClose = kNormalTicketFields[2];
inline constexpr const TicketField& Price = kNormalTicketFields[3];
inline constexpr const TicketField& Amount = kNormalTicketFields[4];
inline constexpr std::string_view FormKey = "frmMainNormalEntrust";
}  // namespace ticket

// The request bodies of the ticket (GBK fields joined by '|').
std::string CheckContractBody(const TROperator& op, std::string_view code);
std::string CheckPriceBody(const TROperator& op, std::string_view code, std::string_view openClose,
                           std::string_view side, std::string_view price, std::string_view hedgeFlag);
std::string EntrustConfirmBody(const TROperator& op, std::string_view code, std::string_view openClose,
                               std::string_view side, std::string_view price, std::string_view amount,
                               std::string_view hedgeFlag);

class NormalTicket {
 public:
  NormalTicket(AnswerContext& context);

  NormalTicketOptions Options;
  HoldColumns Columns;

  // Who asks for the price check.
  enum class PriceSender { None, PriceEdit, QuoteList, OtherField };

  // Input-field checks (registered under ticket::FormKey).
  void ValidateNormalEntrustCode(bool& ok);
  void ValidateNormalEntrustSide(bool& ok);
  void CheckNormalEntrustPrice(PriceSender sender, bool& ok);
  // Sends 5200 for the code in the box when it is not empty.
  void CheckNormalEntrustCode();

  // The order button; `clicked` false when another program presses it.
  void BtnNormalEntrustClick(bool clicked = true);
  void BrnNormalEntrustCancelClick();

  // Change of the code, side, open/close or amount field.
  void ComboBoxNormalEntrustCodeChange(const TicketField& control);
  // Entering any ticket field: the open/close list by exchange, the price marked for re-check.
  void ComboBoxNormalEntrustCodeEnter(const TicketField& control);
  // '1' and '2' in the side box.
  void ComboBoxNormalEntrustBsKeyPress(char key);
  // Enter in the code box.
  void CodeEnterPressed();
  void ComboBoxNormalEntrustHdExit();
  void UpDownPriceClick(bool up);
  void UpDownAmountClick(bool up);
  // The display options rebuild the open/close list; the hedge option shows the hedge box.
  void RebuildOpenCloseList();
  void CheckBoxSHowHedgeClick(bool shown);
  // "使用反向开仓功能" and "使用平仓+平今功能": the open/close list with or without the composite
  // kinds, its first item chosen.
  void CheckBoxShowDropOpenClick(bool on);
  void CheckBoxShowDropTodayDropClick(bool on);
  // The ticket's option boxes: each keeps its state and writes its [configs] key of the
  // client's HalvixNormal.ini at once.
  void chkShowDefauBuySalClick(bool on);
  void chkShdlshijiaClick(bool on);
  void chkAutoorderToHoldClick(bool on);
  void chkNotClearlastOrderDataClick(bool on);

  // Runs after the order answers' own handling: a reverse open sends its opening order once the
  // back end has accepted every closing order, and drops it when one is refused.
  void OrderAnswered(TFunctionNumber fn);
  bool OpeningOrderWaiting() const { return waiting_.has; }

 private:
  struct Order {
    std::string openClose, amount;   // wire code and hands
    std::string logOpenClose;        // the open/close field of the log record
    bool logEndsTwice = false;       // the record ends with "||"
  };
  struct Waiting {
    bool has = false;
    std::vector<std::string> closeSequences;
    std::string code, side, sideWord, price, hedgeFlag, hedgeWord, amount, account, exchange;
  };

  void Refuse(std::string_view utf8Box, const TicketField& markField);
  void ErrorStatus(const TicketField& focus, std::string utf8);
  void MarkTicket();
  bool Send(TFunctionNumber fn, std::string body);
  // Sends one 5202 and writes its log record; false when the session refused it.
  bool SendOrder(const Waiting& w, const Order& o);
  void LogOrder(const Waiting& w, const Order& o);
  bool CompositeOrders(const Waiting& w, bool reverse);
  std::string SelectedItem(const TicketField& combo);
  // The question before an order when the option asks for it: the order as it will be sent.
  std::string ConfirmText(std::string_view sideItem, long long amount, std::string_view price);
  void WriteOption(std::string_view key, bool on);
  void ComposedOpenCloseList();
  // The price and the figures of the last checked contract, emptied when the code changes.
  void ClearContractFigures();

  AnswerContext& c_;
  SessionModel& m_;
  Waiting waiting_;
  std::vector<std::string> lastSequences_;
};

// Registers the order answers so that the ticket follows them.
void RegisterNormalTicketAnswers(AnswerReception& reception, AnswerContext& context, NormalTicket& ticket);

}  // namespace deltrex
