/*
 * Formats answer lines as GBK text for the report files and writes those files. Each function
 * takes one line, reads its data fields by number and returns finished text, so a report grows by
 * appending the results of successive lines. Format is the common base: its templates are UTF-8
 * and converted first, while its arguments must already be GBK. The funds reports choose their
 * layout from the number of fields the server sent, which DataFieldCount supplies.
 */
#include "adapter/trade_reports.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "adapter/trade_wire.h"
#include "platform/checked_number.h"
#include "platform/text.h"

namespace kobaltrader {
namespace {

std::string D(std::string_view line, int n, bool keepSpaces = false) {
  return MessageField(line, n + 4, 4096, keepSpaces);
}
// Text that is not a number, or a missing field, counts as 0, so short lines still give a full
// report.
double Num(std::string_view line, int n) { return std::atof(D(line, n).c_str()); }

// printf with a UTF-8 format whose literal texts go out as GBK; the arguments are GBK already.
std::string Format(const char* utf8Format, ...) {
  // Two passes: the first call only measures, the second writes. The first uses up args, so the
  // second needs the copy made beforehand. The size passed is one above the string's length
  // because vsnprintf also writes the closing NUL, which lands on the string's own terminator. A
  // failed or empty measurement returns an empty string.
  const std::string format = plat::Utf8ToGbk(utf8Format);
  va_list args;
  va_start(args, utf8Format);
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format.c_str(), args);
  va_end(args);
  std::string out(n > 0 ? std::size_t(n) : 0, '\0');
  if (n > 0) std::vsnprintf(out.data(), out.size() + 1, format.c_str(), again);
  va_end(again);
  return out;
}

// The profit and fee lines of both funds reports: in the long form the marked-to-market pair
// starts at field markToMarket and the pledge is field pledge; floating profits are d7, d8 and
// the fee d9 in both.
std::string ProfitLines(bool longForm, const double* d, int markToMarket, int pledge) {
  if (!longForm)
    return Format(" 持仓盈亏:     %13.2f        平仓盈亏:     %13.2f\r\n", d[7], d[8]) +
           Format(" 手续费:       %13.2f\r\n\r\n", d[9]);
  return Format(" 持仓盯市盈亏: %13.2f        平仓盯市盈亏: %13.2f\r\n", d[markToMarket], d[markToMarket + 1]) +
         Format(" 持仓浮动盈亏: %13.2f        平仓浮动盈亏: %13.2f\r\n", d[7], d[8]) +
         Format(" 质押金额:     %13.2f        手续费:       %13.2f\r\n\r\n", d[pledge], d[9]);
}

}  // namespace

// Four leading fields are taken off the total. "a|b|c|Y|1|2" has five bars and an unclosed last
// field, six in all, so 2 is returned; "a|b|c|Y|1|2|" has six bars and nothing after them, again
// 2. Bytes 0x81 to 0xFE take the next byte with them, since a GBK trail byte can equal '|'.
int DataFieldCount(std::string_view line) {
  int fields = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (c >= 0x81 && c <= 0xFE && i + 1 < line.size()) {
      ++i;  // a GBK pair: its trail byte ends nothing
    } else if (c == '|') {
      ++fields;
      start = i + 1;
    }
  }
  if (start < line.size()) ++fields;
  return fields > 4 ? fields - 4 : 0;
}

std::string CustomerHeadingText(std::string_view customerName, std::string_view investor, std::string_view extra) {
  return Format("\r\n 客户名称:     %s          客户号: %s\r\n\r\n", std::string(customerName).c_str(),
                std::string(investor).c_str()) +
         std::string(extra);
}

std::string TodayFundsText(std::string_view line) {
  const int count = DataFieldCount(line);
  // Up to 9 data fields is the short form. From 10 on, d10 and d11 are the marked-to-market pair
  // and d12 the pledge; from 13 on, d13 and d14 are two risk ratios sent by the server.
  const bool longForm = count > 9, exchangeForm = count > 12;
  // Index 0 stays unused so that d[n] is data field n.
  double d[15] = {};
  for (int i = 1; i <= 14; ++i) d[i] = Num(line, i);
  std::string s = Format("\r\n 当前权益:     %13.2f        期初权益:     %13.2f\r\n", d[1], d[2]);
  s += Format(" 可用资金:     %13.2f        可取资金:     %13.2f\r\n", d[3], d[4]);
  s += Format(" 保证金:       %13.2f        挂单冻结:     %13.2f\r\n\r\n", d[5], d[6]);
  s += ProfitLines(longForm, d, 10, 12);
  // The server's ratio wins when it is there. Otherwise margin is divided by equity: 25000 on
  // 100000 gives 25.00. Equity of zero or below would make the division meaningless, so 100 is
  // shown.
  const double risk = exchangeForm ? d[13] : d[1] > 0.00001 ? d[5] / d[1] * 100 : 100;
  s += Format(" 风险率:       %12.2f%%", risk);
  if (exchangeForm) s += Format("        交易所风险率: %12.2f%%", d[14]);
  return s;
}

std::string DayFundsText(std::string_view line) {
  // Deposits and withdrawals (d10, d11) end both forms; only a line that goes on after them
  // carries the marked-to-market pair and the pledge of the long form.
  const bool longForm = DataFieldCount(line) > 11;
  double d[15] = {};
  for (int i = 1; i <= 14; ++i) d[i] = Num(line, i);
  std::string s = Format("\r\n 当日结存:     %13.2f        上日结存:     %13.2f\r\n", d[1], d[2]);
  s += Format(" 可用资金:     %13.2f        风险率:       %12.2f%%\r\n\r\n", d[3], d[4]);
  s += Format(" 保证金:       %13.2f        追加保证金:   %13.2f\r\n", d[5], d[6]);
  s += ProfitLines(longForm, d, 12, 14);
  s += Format(" 入金:         %13.2f          出金:       %13.2f", d[10], d[11]);
  return s;
}

std::string TradeReportHeader() {
  return Format("\r\n   日期      时间     合约   买卖  开平    投保   成交价格  数量          盈亏     手续费\r\n\r\n");
}

std::string TradeReportLine(std::string_view line) {
  const std::string contract = D(line, 3);
  if (contract.empty()) return {};
  const long hhmmss = plat::LeadingInteger<long>(D(line, 2));
  const std::string offset = D(line, 5);
  std::string s = Format(" %8s  ", D(line, 1).c_str());
  s += Format("%02u:%02u:%02u  ", unsigned(hhmmss / 10000 % 100), unsigned(hhmmss / 100 % 100), unsigned(hhmmss % 100));
  s += Format("%6s  ", contract.c_str());
  // Buy and sell texts stand at different indents but take the same width, which keeps the later
  // columns aligned; the next two lines do likewise.
  s += Format(D(line, 4) == "0" ? "买    " : "  卖  ");
  s += Format(offset == "0" ? "开      " : offset == "1" ? "  平    " : "  平今  ");
  s += Format(D(line, 6) == "0" ? "投    " : "  保  ");
  s += Format("%9.2f  ", Num(line, 7));
  s += Format("%4i  ", plat::LeadingInteger<int>(D(line, 8)));
  // An opening trade has no profit, so 14 blanks stand in for the 12 digits and 2 spaces of the
  // other case.
  s += offset == "0" ? std::string(14, ' ') : Format("%12.2f  ", Num(line, 9));
  s += Format("%9.2f\r\n", Num(line, 10));
  return s;
}

std::string MoneyReportHeader() {
  return Format("\r\n   日期   | 流水号 | 操作类别 |     金额     | 备注\r\n          |        |          |              |\r\n");
}

std::string MoneyReportLine(std::string_view line) {
  if (D(line, 1).empty()) return {};
  return Format(" % 8s | % 6s | % 8s | % 12s | %s\r\n", D(line, 1).c_str(), D(line, 2).c_str(), D(line, 3).c_str(),
                D(line, 4).c_str(), D(line, 5).c_str());
}

std::string TransferReportHeader() {
  return Format(
      "\r\n   时间   | 流水号 |          银行          |     操作类别 |     金额     |  币种  | 状态 | 备注\r\n"
      "          |        |                        |              |              |        |      |\r\n");
}

std::string TransferReportLine(std::string_view line) {
  const std::string time = D(line, 1);
  if (time.empty()) return {};
  // The time is a plain number: 140507 is printed as 14:05:07.
  const int hhmmss = plat::LeadingInteger<int>(time);
  return Format(" %02i:%02i:%02i | % 6s | % 22s | % 12s | % 12.2f | % 6s | % 4s | %s\r\n", hhmmss / 10000,
                hhmmss / 100 % 100, hhmmss % 100, D(line, 2).c_str(), D(line, 3).c_str(), D(line, 4).c_str(),
                Num(line, 5), D(line, 6).c_str(), D(line, 7).c_str(), D(line, 8).c_str());
}

std::string SettlementText(std::string_view line) {
  std::string text = MessageField(line, 5, 4096, true);
  if (text.find("\r\n") == std::string::npos) text += "\r\n";
  return text;
}

// False also means that the permissions could not be set or that the text did not reach the file.
// Binary mode keeps the CR LF pairs as they are. With append unset an existing file is emptied on
// opening, before the permissions are tried.
bool WriteReportFile(const std::string& path, std::string_view text, bool append) {
  std::ofstream out(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
  if (!out) return false;
  // Closed to others before any text goes in: the reports hold the account's money and trades.
  std::error_code ec;
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::replace, ec);
  if (ec) return false;
  out.write(text.data(), std::streamsize(text.size()));
  return bool(out.flush());
}

}  // namespace kobaltrader
