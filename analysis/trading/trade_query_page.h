// The query page of the trading panel (F6 查询): the date fields each tab proposes, the daily and
// monthly statement choice, printing the result text and the password change. The page's state is
// a plain model the widgets mirror, so the rules run without a window. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/core/earray.h"
#include "analysis/trading/trade_records.h"

namespace plat {
class Printer;
}

namespace zenterm {

class ContractTable;
struct TradeAdapterTable;

// Tabs of XPTabControl2.
enum QueryTab : int {
  kQueryFunds = 0,        // 资金状况
  kQueryStatement = 1,    // 结算单
  kQueryPositions = 2,    // 持仓明细
  kQueryHistory = 3,      // 历史成交
  kQueryStatistics = 4,   // 交易统计
  kQueryMoneyFlow = 5,    // 出入金
  kQueryPassword = 6,     // 修改密码
};

inline constexpr std::uint32_t kQueryBlue = 0xFF0000;

struct QueryPageModel {
  std::string label6 = "查询日期:";     // before the start date
  std::string label16 = "查询日期:";    // before the end date
  std::string startDate, endDate;       // XPEdit3, XPEdit11
  bool startShown = false, endShown = false;
  bool radiosShown = false;
  bool monthly = false;                 // 月结单 checked
  std::string hint;                     // Label22
  std::uint32_t hintColor = kQueryBlue;
  bool cfmmcShown = false;              // 监控中心结算单
  bool passwordPage = false;            // Panel15 instead of Panel17
  std::string result;                   // XPMemo3
};

// "yyyymmdd" the given number of calendar days before a "yyyymmdd" date; the date as given when it
// does not read as one.
std::string DaysBefore(std::string_view date, int days);

// A tab of the strip chosen: tradeDate "yyyymmdd"; hasCfmmc: the library offers the centre's statement.
void PrepareQueryTab(QueryPageModel& page, int tab, std::string_view tradeDate, bool hasCfmmc);
// 日结单 or 月结单 chosen.
void ChooseStatementKind(QueryPageModel& page, bool monthly);
// 监控中心结算单 asked for with this result: a refusal is said in red; the answer opens the
// centre's site.
void CfmmcQueried(QueryPageModel& page, int result);

// Where one line of the printout goes: its page (0 first) and its top in printer units.
struct PrintPlace {
  int page = 0;
  int y = 0;
};
// Lines at the left margin from 200 units below the top; a line w wide and h high takes
// (w div (pageWidth - 200) + 1.2) * h units and starts a new page when it would pass 200 units
// above the bottom (a line too tall for any page goes on a fresh one all the same).
std::vector<PrintPlace> PlacePrintLines(const std::vector<std::pair<int, int>>& extents, int pageWidth,
                                        int pageHeight);
// Prints the result text's lines in 宋体 9 points; false when the document could not start.
bool PrintQueryResult(plat::Printer& printer, const std::string& text);

// The password page.
struct PasswordFields {
  int kind = -1;         // XPComboBox2: 0 交易密码, 1 资金密码
  std::string current;   // XPEdit8
  std::string fresh;     // XPEdit9
  std::string repeat;    // XPEdit10
};

class PasswordPageHost {
 public:
  virtual ~PasswordPageHost() = default;
  virtual int ShowBox(std::string_view text, std::string_view caption, unsigned flags) = 0;
  // The focus goes back to the panel's default control, then to the current-password field.
  virtual void ReturnFocus() = 0;
  virtual void FocusCurrentPassword() = 0;
};

// 修改 of the password page: checks the fields and asks the library to change the password (its answer comes
// as an event). The library's result, or -1 when the fields stopped it.
int ChangePasswordFromPage(PasswordFields& fields, const TradeAdapterTable& library, PasswordPageHost& host);

// The opener of the stop-loss/take-profit dialog (止损止盈 of the position list and its menu).
class StopOpenerHost {
 public:
  virtual ~StopOpenerHost() = default;
  virtual int ShowBox(std::string_view text, std::string_view caption, unsigned flags) = 0;
  // The focus goes back into the order panel.
  virtual void ReturnFocus() = 0;
  // Runs TSetStopOrderDlg modally for the position with its contract's price step.
  virtual void RunStopDialog(InvestorPosition_Lite& position, double priceTick) = 0;
  // The "√" of a position row's stop column (sub-item 8).
  virtual void SetStopMark(int row, bool marked) = 0;
};

// 止损止盈 of the position page: selected, the rows of the position list the user selected.
void StopButtonClick(EArray<InvestorPosition_Lite>& positions, const std::vector<int>& selected,
                     const ContractTable& contracts, StopOpenerHost& host);
// The dialog for one position row; nothing for a row past the list, without lots or of no side.
void OpenStopOrderDialog(EArray<InvestorPosition_Lite>& positions, int row, const ContractTable& contracts,
                         StopOpenerHost& host);

}  // namespace zenterm
