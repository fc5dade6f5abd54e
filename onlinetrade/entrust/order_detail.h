// TfrmEntrustDetail ("委托明细"): the member orders of one agent order (or of another special
// order), as the 5430 answer lists them, with paging, refresh, cancels and the re-pricing of all
// open member orders at once. Re-pricing cancels each open order and queues its replacement,
// which the main timer sends only once the order query shows the cancel. A plain model; rows
// are GBK, '|' separated. GUI thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "onlinetrade/entrust/order_list.h"

namespace deltrex {

namespace detail_row {
inline constexpr int EntrustType = 0, ClientId = 1, EntrustNo = 2, Code = 3, Bs = 4, Hd = 5, Price = 6,
                     EntrustAmount = 7, CancelAmount = 8, BusinAmount = 9, Status = 10, Hedge = 11,
                     CombineSerial = 12, CombineType = 13, ExchType = 14, Account = 15, Position = 16;
}

// The status text (GBK) of a detail row: a one-letter status code is read in the back end's
// alphabet ("2006" or older), a text is kept.
std::string DetailStatusText(std::string_view status, bool v2006);
// Hands still open of the rows whose status allows re-pricing (未报, 已报, 部成).
long long OpenDetailHands(const StringList& rows, bool v2006);

class OrderDetailWindow {
 public:
  static constexpr std::string_view kName = "frmEntrustDetail";
  OrderDetailWindow(AnswerContext& context, OrderListHost& host, const StringList& rows, bool modiPriceEnabled);
  OrderDetailWindow(const OrderDetailWindow&) = delete;
  OrderDetailWindow& operator=(const OrderDetailWindow&) = delete;

  StringList Rows;
  int Tag = 0;                  // 10: the next answer is appended
  std::string Hint;             // paging position of the last answer
  std::vector<int> Selected;    // rows in selection order
  bool WithdrawEnabled = false;   // btnWitdrw: only after a trading-password login
  bool ModiPriceEnabled = false;
  double* LastKeyQuery = &ownLastKeyQuery_;
  // Asks the main window for the agent order detail again.
  std::function<void()> AskDetailAgain;

  // A detail answer while the window is open.
  void AddRows(const StringList& rows);

  void btnRefreshClick();
  enum class Key { Down, PageDown, Delete, Other };
  void dxTreeListQueryEntrustKeyDown(Key key, bool lastRowFocused);
  void btnWitdrwClick() { Cancel(); }
  void btnModiPriceClick();

 private:
  bool V2006() const { return c_.op.ServerVersion == "2006"; }
  bool Send(TFunctionNumber fn, std::string body);
  void Box(std::string_view utf8);
  std::string CancelBody(const std::string& row);
  void Cancel();
  int SelectedRow() const;

  AnswerContext& c_;
  OrderListHost& host_;
  double ownLastKeyQuery_ = -1;
};

}  // namespace deltrex
