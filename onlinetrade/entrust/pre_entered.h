// Pre-entered orders: orders kept in the client's file VQClientPreEntrust.ini (one line of 13
// '|'-ended fields per order, numbered from 1 by line, emptied at the first start of a day) and
// sent later with 5202; the page's small ticket, its list with the filters, choosing, revoking
// and the send runs. A plain model over the main window's SessionModel (list
// "dxTreeListPreEntrust", rows GBK); the file is GBK and rewritten atomically. Each order sent is
// matched to its answer by the request's sequence number. GUI thread only.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "onlinetrade/protocol/answers_client.h"

namespace deltrex {

inline constexpr const char* kPreEntrustKey = "frmMainPreEntrust";
inline constexpr const char* kPreEntrustFileName = "VQClientPreEntrust.ini";

// Fields of a line and of a displayed row.
namespace pre_field {
inline constexpr int Choose = 0, No = 1, Code = 2, Bs = 3, Hd = 4, Price = 5, Amount = 6, Status = 7, Hedge = 8,
                     Time = 9, Exchange = 10, Account = 11, Chosen = 12;
}

// The lines of the file (GBK); none when it is missing.
std::vector<std::string> ReadPreEntrustLines(const std::string& path);
// Rewrites the file whole, each line ended by CR LF; false when it could not be written.
bool WritePreEntrustLines(const std::string& path, const std::vector<std::string>& lines);
// A file line as the list shows it (codes to texts) and back.
std::string PreEntrustRowOf(std::string_view line);
std::string PreEntrustLineOf(std::string_view row);
// The 5202 body of a displayed row; empty when a code field of the row cannot be converted,
// `why` (UTF-8) then says which.
std::string PreEntrustOrderBody(const TROperator& op, std::string_view row, std::string* why = nullptr);

// The modify dialog "修改预埋单参数" over one displayed row. Its tick and limits come from the
// contract check answer, which fills the model's frmModiPreEntrust while the dialog is open.
// The text colour (0x00BBGGRR) of a cell of the list, from its row's status and its own text;
// none keeps the list's colour. A focused cell keeps the list's own colours.
std::optional<unsigned> PreEntrustCellColor(std::string_view line, std::string_view cell, bool focused);

class PreEntrustModifyDialog {
 public:
  PreEntrustModifyDialog(AnswerContext& context, std::string row);
  ~PreEntrustModifyDialog();
  PreEntrustModifyDialog(const PreEntrustModifyDialog&) = delete;
  PreEntrustModifyDialog& operator=(const PreEntrustModifyDialog&) = delete;

  // Fields as the dialog shows them (GBK).
  std::string Code, Price, Amount;
  int SideIndex = 0, OpenCloseIndex = 0;   // "1 买入"/"2 卖出", "1 开仓"/"2 平仓"/"4 平今仓"
  bool Hedge = false;
  enum class Field { None, Code, Price, Amount };
  Field Focused = Field::None;   // the field a complaint sends the focus to

  // Leaving the price field: the contract check for the tick and limits.
  void PriceExit();
  void PriceButton(bool up);
  void AmountButton(bool up);
  void AmountEnter();
  // "确认": true when the dialog may close with OK.
  bool Confirm();
  // The displayed row after OK (time of day as a fraction of a day).
  std::string ModifiedRow(double timeOfDay) const;

 private:
  ModiPreEntrustDialogModel& Model() const { return c_.model.ticket.pre.modifyDialog; }
  void Box(std::string_view utf8, BoxType type, Field focus = Field::None);

  AnswerContext& c_;
  std::string row_;
};

class PreEnteredOrders {
 public:
  PreEnteredOrders(AnswerContext& context, std::string filePath);

  // Told of the new state of "全部选中" ("1": every row chosen) to keep in the client's settings.
  std::function<void(const std::string&)> SaveSelectAll;

  // The ticket.
  bool CheckPreEntrustCode();
  bool CheckPreEntrustAmount() { return true; }
  bool CheckPreEntrustPrice();
  void BtnPreEntrustClick();
  void BrnPreEntrustCancelClick();
  // Entering "确认" paints its caption blue.
  void BtnPreEntrustEnter() { c_.model.ticket.pre.enter.Color = TextColor::Blue; }

  // The list.
  void LoadPreEntrustList();
  bool SetPreEntrustStatus(char status, int lineIndex);
  bool SendPreEntrust(int row);
  void mnuPreEntrustSingelSendClick();
  void mnuPreEntrustAllSendClick();
  void mnuPreEntrustSingelRevokeClick();
  void mnuPreEntrustAllRevokeClick();
  // A click on the list; `inChooseColumn` when it fell within the "是否选中" column.
  void dxTreeListPreEntrustClick(bool inChooseColumn);
  void btnSelectAllClick();
  // A double click on the list: the modify dialog over the focused row; `show` runs it and
  // returns true for OK.
  void dxTreeListPreEntrustDblClick(const std::function<bool(PreEntrustModifyDialog&)>& show);

  // The main window's status routine for an order answer (the number it read from the body);
  // an order this model sent is left to OrderAnswered, which knows it by sequence number.
  void StatusNamedByAnswer(int number, char status);
  // Told of every order answer after the main window's handling: a 5202 answer to an order sent
  // from here marks it sent, or back to not sent when the back end refused it.
  void OrderAnswered(TFunctionNumber fn);

 private:
  SessionModel::List& Rows() { return c_.model.ticket.pre.rows; }
  bool Send(TFunctionNumber fn, std::string body);
  void Box(std::string_view utf8, BoxType type = BoxType::Warning);
  void Refuse(const TicketField& control, bool sound);
  std::string Word(const SessionModel::Control& combo);
  void FocusFirstField();
  bool Sendable(const std::string& row) const;
  bool SendRow(const std::string& row);
  // Sends the displayed rows given; false when a send failed (the run ends there).
  bool SendRun(const std::vector<int>& rows, std::string_view refusedPrefix);
  bool RewriteRow(int row, std::vector<std::string>& lines);
  std::string AnswerSequence() const;

  AnswerContext& c_;
  std::string path_;
  // Sequence number of each 5202 sent -> the order's number.
  std::map<std::string, int> sent_;
};

}  // namespace deltrex
