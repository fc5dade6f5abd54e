// The order list under the normal ticket (dxTreeListEntrust): today's orders, paging, cancels
// (Delete, double click, cancel all) and cancel-and-replace through the re-pricing dialog, whose
// replacement the main timer sends once the old order is seen cancelled. Rows are GBK, '|'
// separated, as the order answer writes them. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "onlinetrade/entrust/normal_ticket.h"

namespace deltrex {

// Columns of a row of dxTreeListEntrust.
namespace entrust_row {
inline constexpr int EntrustNo = 0, Status = 1, Code = 2, Bs = 3, Hd = 4, Price = 5, EntrustAmount = 6,
                     BusinAmount = 7, Hedge = 8, ExchType = 9, Account = 10, ClientNo = 11, ErrorMessage = 12,
                     Position = 13, PriceType = 14, ArbiCode = 15, WeaveType = 16;
}

// A number's text without blanks around it and without thousands separators.
std::string Ungrouped(std::string_view text);
// "12567ABE" when only cancellable orders are shown, else "1234567ABCEF": the older letters,
// which a "2006" back end reads as well.
std::string EntrustStatusFilter(bool cancellableOnly);
// The order query of the ticket (5301); paging sends the last row's position and an empty field
// after the status filter.
std::string TodayEntrustBody(const TROperator& op, int today, bool cancellableOnly, std::string_view position,
                             bool paging);
// 5203; an agent's cancel adds the owning client and that client's password.
std::string CancelEntrustBody(const TROperator& op, std::string_view entrustNo);
std::string AgentCancelEntrustBody(const TROperator& op, std::string_view entrustNo, std::string_view clientNo,
                                   std::string_view clientPassword);
// Whether a cancel may be sent for an order in this status (GBK text).
bool IsCancellableStatus(std::string_view statusGbk);

// Prices in units of 0.0001 parsed from decimal text without binary fractions; false when the
// text is no plain decimal number or has more than four decimals.
bool ParseFixedPrice(std::string_view text, std::int64_t& units);
std::string FixedPriceText(std::int64_t units);

// TfrmModiPrice: the re-pricing dialog's state and checks. Texts of its boxes are UTF-8.
class ModiPriceDialog {
 public:
  static constexpr std::string_view kName = "frmModiPrice";
  std::string Code, Bs, Hd;        // GBK, read only
  std::string Price, Amount;       // the two edits
  std::int64_t UpLimited = -10000, DownLimited = -10000;   // x 10,000, until the 5200 answer
  int PriceTickX100 = 1;           // Tag of sbtnUpPrice
  int AmountStep = 1;              // Tag of sbtnUpAmount

  // The first complaint of the confirm button, empty when the dialog may close with OK.
  std::string ConfirmError() const;
  // The arrow buttons; an invalid field gives its complaint (empty on success).
  std::string AmountArrow(bool up);
  std::string PriceArrow(bool up);
  // Limits from the 5200 answer as the code-check handler leaves them in the model.
  void ReadLimits(SessionModel& model);

 private:
  std::int64_t TickUnits() const { return static_cast<std::int64_t>(PriceTickX100) * 100; }
};

// The order being re-priced (TfrmMain.ReplaceOrder).
struct ReplaceOrder {
  std::string EntrustNo, Code, Bs, Hd, HedgeFlag, ExchType, Account, ClientNo, Position, BusinAmount;
};

// What the list needs of the main window.
class OrderListHost {
 public:
  virtual ~OrderListHost() = default;
  // Hand step and tick of a contract from the contract list; false when not listed.
  virtual bool ContractSteps(std::string_view codeGbk, double& minOpenAmount, double& priceStep) = 0;
  // Shows the re-pricing dialog modally; true for OK. The dialog's limits arrive meanwhile.
  virtual bool ShowModiPrice(ModiPriceDialog& dialog) = 0;
};

// Runs the re-pricing dialog of dialog.Code: its hand step and tick from the contract list, its
// limits reset until the contract check sent meanwhile answers; true for OK.
bool RunModiPriceDialog(AnswerContext& c, OrderListHost& host, ModiPriceDialog& dialog);
// Queues the replacement of an order whose cancel went out under `sequence`: it waits, not reported
// in either status alphabet, for the order query to show the old order cancelled.
void QueueReplacement(AnswerContext& c, const ReplaceOrder& r, std::string_view sequence, std::string_view price,
                      std::string_view amount);

// A row of the order query page's list (dxTreeListQueryEntrust) in the ticket list's columns;
// its hedge text becomes the 5202 flag.
std::string TicketColumnsOfQueryRow(std::string_view queryRow);

class OrderList {
 public:
  OrderList(AnswerContext& context, OrderListHost& host);

  static constexpr double kKeyQueryInterval = 1.0 / 86400;   // one second, as a fraction of a day

  // Settings-page options the main window copies in.
  bool DoubleClickConfirm = false;   // ChkBoxDoubleClickWithdrw
  bool FillTicketAfterCancel = false;   // CheckBoxWithdrwEntrust
  // Time of the last key-driven query, shared with the query pages; a negative value means none.
  double* LastKeyQuery = &ownLastKeyQuery_;

  void QueryTodayEntrust();
  void CheckBoxEntrustEnterClick() { QueryTodayEntrust(); }

  enum class Key { Down, PageDown, Delete, Other };
  // `lastRowFocused`: the focus is on the list's last row; `selected`: rows in selection order.
  void dxTreeListEntrustKeyDown(Key key, bool lastRowFocused, const std::vector<int>& selected);
  void dxTreeListEntrustDblClick();
  // The double click on the order query page's list; nothing while it shows history.
  void QueryEntrustDblClick(bool history);
  // The list's hint: the back end's reason on the focused row.
  std::string dxTreeListEntrustClick();
  void mnuEntrustDelAllClick();
  // "全部撤单" of the order query page: its list dxTreeListQueryEntrust, no log lines.
  void btnWidthdrwAllClick();
  void mnuEntrustModiPriceClick();
  // "撤单改价" on the order query page's list dxTreeListQueryEntrust.
  void QueryEntrustModiPriceClick();

  const ReplaceOrder& CurrentReplaceOrder() const { return replace_; }

 private:
  SessionModel::List& List() { return c_.model.ticket.orders.rows; }
  bool AgentPage() { return c_.model.agent.page.Visible; }
  bool Send(TFunctionNumber fn, std::string body);
  bool Yes(std::string_view utf8);
  void Warn(std::string_view utf8);
  void LogCancel(const std::string& row, bool doubleClick);
  void CancelSelected(const std::vector<int>& selected);
  void DblClickCancel(std::string row);
  void Page();
  // Cancel and re-price of a row in the ticket list's columns; the ticket page logs the cancel.
  void ModiPrice(std::string row, bool ticketPage);

  AnswerContext& c_;
  OrderListHost& host_;
  ReplaceOrder replace_;
  double ownLastKeyQuery_ = -1;
};

}  // namespace deltrex
