// The ready-to-show text reports the host loads from a file and deletes: the customer heading of
// the login, the funds of a day, the trades of a date range, the fund flow history, the bank
// transfer detail and the settlement statement. Texts are GBK with CR LF line ends; each
// function turns one answer line (fields as the server sends them) into its part of a report.
#pragma once

#include <string>
#include <string_view>

namespace kobaltrader {

// Number of data fields of an answer line (the fields after the answer's "Y"/"N"), counting a
// last field that has no closing '|'.
int DataFieldCount(std::string_view line);

std::string CustomerHeadingText(std::string_view customerName, std::string_view investor, std::string_view extra);
// 6012: the funds of the current trading day.
std::string TodayFundsText(std::string_view line);
// 6032: the funds of another date.
std::string DayFundsText(std::string_view line);

std::string TradeReportHeader();
// One line of a 6053 answer; empty when it names no contract.
std::string TradeReportLine(std::string_view line);
std::string MoneyReportHeader();
std::string MoneyReportLine(std::string_view line);  // 6043; empty without a date
std::string TransferReportHeader();
std::string TransferReportLine(std::string_view line);  // 4005; empty without a time
// 6072: the statement text of the line, with a CR LF added when it holds none.
std::string SettlementText(std::string_view line);

// Writes (or appends) a report file readable by this user only; false when it cannot be opened.
bool WriteReportFile(const std::string& path, std::string_view text, bool append);

}  // namespace kobaltrader
