// The batch ticket of the order pages: one large order split into up to 50 orders, each at least
// the contract's minimum hands, at prices that may step by a fixed amount, sent one after the
// other (5457) at a chosen pace; the batch list (5458), its cancels (5427) and the field checks
// (5200, 5201). A plain model over the main window's SessionModel; control texts are GBK,
// messages UTF-8. The window drives TmrBatchTimer from a timer that follows the model's
// "TmrBatch" control (Enabled, Tag = interval in ms). GUI thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "onlinetrade/protocol/answers_client.h"

namespace deltrex {

inline constexpr const char* kBatchTicketKey = "frmMainBatch";
inline constexpr int kMaxBatchCount = 50;

// The complaint about splitting `hands` into `count` orders of at least `minimum` hands (UTF-8),
// empty when the split works.
std::string BatchSplitComplaint(long long hands, int count, int minimum);
// Hands of each order: the minimum times trunc(hands / (minimum × count)), the rest to the last.
// A minimum of 0 or less splits as 1.
std::vector<long long> SplitBatchHands(long long hands, int count, int minimum);
// True when the step is a whole number of ticks; false for a step that is no number or while no
// tick is known. Both are compared in millionths so that 0.4 / 0.2 counts as two ticks.
bool StepFitsTick(std::string_view step, double tick);
// The price of order i: price + step × i, written as the pages write floats.
std::string SteppedPrice(double price, double step, int i);

struct BatchPlan {
  std::vector<std::string> Orders;   // "hands|price" per order
  std::string Confirmation;          // UTF-8, lines joined by CR LF
  std::string LastPrice;
};
BatchPlan PlanBatch(double price, double step, long long hands, int count, int minimum);

// The 5457 body of one order of a batch (0 as batch number for the first).
std::string BatchOrderBody(const TROperator& op, std::string_view code, std::string_view openClose,
                           std::string_view side, std::string_view price, std::string_view hands, int batchNo);

class BatchTicket {
 public:
  explicit BatchTicket(AnswerContext& context);

  // Options from the client's settings.
  bool KeepLastOrder = false;      // bbatchOrderNotClearLastOrderData
  bool AllowPageChange = false;    // CheckBoxAllBatchChangePage

  // Input checks, registered in tab order; false keeps the focus in the field.
  bool CheckBatchContract();
  bool CheckBatchPrice();
  bool CheckBatchAmount();
  bool CheckBatchSplit();
  bool CheckBatchStepPrice();

  void UpDownStopLossClick(bool up);
  void BtnBatchOkClick();
  void BtnBatchCancelClick();
  void TmrBatchTimer();
  bool Sending() const;
  // Orders not yet sent ("hands|price").
  const std::vector<std::string>& BatchOrders() const { return orders_; }

  // Told of every order answer after the main window's handling.
  void OrderAnswered(TFunctionNumber fn);

  void QueryBatchEntrust();
  // "撤消委托" (also Delete and a double click on a row).
  void btnBatchEntrustWitdrwClick();

  // Another page chosen while the batch sends; `entrustPages` is a change among the order pages
  // (which the option may allow without asking). False keeps the page.
  bool MayLeave(bool entrustPages);

 private:
  TicketModel& T() { return c_.model.ticket; }
  bool Send(TFunctionNumber fn, std::string body);
  void Warn(std::string_view utf8, bool sound);
  void Refuse(const TicketField& control);
  void AskFromTicket();
  std::string Word(const SessionModel::Control& combo, int word);
  int Minimum();
  // The amount field's whole hands; 0 for an empty field or one that is no number.
  long long Hands();
  double Tick();
  bool PriceWithinLimits(double price, const TicketField& control, std::string_view prefixDown,
                         std::string_view prefixUp);
  void Lock(bool sending);
  void ClearTicket();
  void Stop(bool keepOption);
  void WriteLog(const std::string& record);

  AnswerContext& c_;
  std::vector<std::string> orders_;
  int count_ = 0;
  bool awaiting_ = false;
};

}  // namespace deltrex
