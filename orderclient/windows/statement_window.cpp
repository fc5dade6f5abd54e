/*
 * Fetches one day's settlement statement, shows it as text and saves it to a file. A query puts a
 * waiting text into the view, empties the statement held for that day and sends the request
 * through the port. The answer arrives separately through ShowStatement, which replaces the
 * waiting text. Saving works on the text the view holds at that moment.
 */
#include "orderclient/windows/statement_window.h"

#include <fstream>
#include <mutex>

#include "orderclient/engine/data_module.h"
#include "orderclient/share/shared_utils.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/text.h"

namespace corvord {

// Dates are "YYYY-MM-DD" text, so comparing strings compares days. A trading date of 2026-12-21 on
// 2026-12-18 is brought back to 2026-12-18; an empty one also becomes today.
TBalanceFind_Form::TBalanceFind_Form(ListEngine& engine, StatementPort& port) : engine_(engine), port_(port) {
  MaxDate = port_.Today();
  eDate = port_.TradingDate();
  if (eDate.empty() || (!MaxDate.empty() && eDate > MaxDate)) eDate = MaxDate;
}

void TBalanceFind_Form::btnQueryClick() {
  moBalanceView = kQuerying;
  CaretPos = 0;
  const std::string date = eDate;
  {
    // A statement held for the day is emptied so that the new answer is not appended to it.
    std::lock_guard lock(engine_.DataLock());
    // The key is the account directly followed by the date. The lock covers only this step and is
    // released before the request goes out.
    if (TBalance* held = engine_.Tables().Settlements.Get(port_.QueryAccount() + date)) held->Statement.clear();
  }
  port_.QuerySettlement(date);
}

void TBalanceFind_Form::ShowStatement(const TBalance& statement) {
  moBalanceView = TrimText(statement.Statement);
  CaretPos = 0;
}

bool TBalanceFind_Form::btnSaveClick() {
  plat::OPENFILENAME ofn;
  ofn.filters = {{"文本文件(*.txt)", "*.txt"}};
  ofn.defExt = "txt";
  ofn.flags = plat::OFN_OVERWRITEPROMPT | plat::OFN_HIDEREADONLY;
  if (!plat::GetSaveFileName(ofn) || ofn.file.empty()) return false;
  // The memo's lines, each ended by CR LF, in the code page the program's text files use.
  std::string text;
  std::size_t start = 0;
  // A CR, an LF or a CR LF pair ends a line, and empty lines are kept: "a\n\nb" becomes three
  // lines.
  while (start < moBalanceView.size()) {
    std::size_t end = moBalanceView.find_first_of("\r\n", start);
    if (end == std::string::npos) end = moBalanceView.size();
    text += moBalanceView.substr(start, end - start) + "\r\n";
    // Without skipping the LF of a pair, it would count as a further, empty line.
    if (end < moBalanceView.size() && moBalanceView[end] == '\r' && end + 1 < moBalanceView.size() &&
        moBalanceView[end + 1] == '\n')
      ++end;
    start = end + 1;
  }
  return plat::WriteFileAtomic(ofn.file, plat::Utf8ToGbk(text));
}

bool DataModuleStatementPort::QuerySettlement(const std::string& date) { return dm_.QuerySettlement(date); }
std::string DataModuleStatementPort::QueryAccount() { return dm_.LoginReply().queryAccount; }
std::string DataModuleStatementPort::TradingDate() { return dm_.LoginReply().settlementDate; }
std::string DataModuleStatementPort::Today() { return ProgramDateText(); }

void TBalanceFind_Form::FormClose() {
  // The handler may free this window, so no member may be touched after the call.
  if (OnClosed) OnClosed();
}

}  // namespace corvord
