// What every window of the online trading terminal needs to talk about trades: the session
// record, the status-line record, the names of the back end's function numbers, the code tables
// between the back end's one-character codes and their texts, and small helpers.
// Texts of rows, codes and records are GBK bytes; status and message texts are UTF-8.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace deltrex {

using TFunctionNumber = int;

inline constexpr int kPacketHeaderSize = 80;
using TPacketHeader = std::array<char, kPacketHeaderSize>;

// The one session record of the program. The program owns one and hands it to the session,
// the reception and the windows. Fields keep their declared order.
struct TROperator {
  int OperatorNo = 0;
  std::string OperatorPassword;
  int ClientNo = 0;
  std::string ClientName;
  int PasswordType = 0;
  std::string TradePassword;
  std::string CurrentExchType;
  std::array<std::string, 4> ExchangeAccount;   // ExchangeAccount1 to ExchangeAccount4
  TPacketHeader AnswerHeader{};
  std::string ReceiveBuffer;
  std::string AnswerBody;
  TPacketHeader RequestHeader{};
  std::string RequestBody;
  std::string ServerAddress;
  int ServerPort = 0;
  int UdpServerPort = 0;
  int LocalReturnPort = 0;   // the login sets 2910 or the next free port
  bool UseProxy = false;
  std::string SocksLevel;   // "4" or "5"
  std::string ProxyHost;
  std::string ProxyPort;
  bool ProxyAuth = false;
  std::string ProxyUser;
  std::string ProxyPassword;
  std::string PriceServerAddress;
  int PriceServerPort = 0;
  int LocalPricePort = 0;    // the login sets 2930 or the next free port
  bool EntryModeFlag = false;
  bool ReadyToSend = false;
  bool TimeoutArmed = false;
  double SendTime = 0;   // time of day as a fraction of a day
  bool ShowQuotes = false;
  bool LoginFlag5 = false;
  std::string ClientKindText;
  std::string BillConfirmFlag;
  std::string ServerClientVersion;
  std::string FundPassword;
  std::string ServerIpText;
  bool SystemInfoFlag = false;
  std::string LastTradeDate;
  std::string CurrentTradeDate;
  std::string LastLoginIp;
  std::string LoginField14, LoginField15;
  std::string LastLoginDate;
  std::string LastLoginTime;
  int AgentInfoNo = 0;
  std::string AgentInfoText;
  bool ShowQuotesOption = false;
  int PasswordKind = 0;   // 1 trading password, 3 fund password (set by the login)
  std::string ServerVersion;
  std::string PasswordChangeTail;
  bool CertificateRequired = false;
  std::string CertificateText1, CertificateText2;
  std::string ProductKind;
  std::string LoginField23;
  std::string BillParam1, BillParam2, BillParam3;
  std::string BillMode;
  std::string MarginCentreAddress;
  std::string BillParam4;
  std::string BackEndLevel;
  std::string BillParam5, BillParam6;
  bool UpgradeNeeded = false;
  bool AutoUpgradeAfterLogin = false;
  bool UpgradeAllowed = false;
  bool ShowExchangeTimes = false;
  bool MainOption = false;
};

// The status line: '0' normal text in black, '1' failure in red, '2' success in green.
struct TRDisplay {
  char Kind = 0;
  std::string Text;   // UTF-8
};

// The Chinese name of a function number (UTF-8); "未定义[n]" for an unknown one.
std::string FunctionName(TFunctionNumber number);
// True for the 76 named numbers.
bool IsKnownFunction(TFunctionNumber number);
// The text of a WinSock error number followed by the number (UTF-8).
std::string WinsockErrorText(int error);

// Code tables (GBK in, GBK out).
std::string ExchangeName(std::string_view code);
std::string QuoteExchangeName(std::string_view code);
std::string BuySellText(std::string_view code);
std::string BuySellCode(std::string_view text);
std::string OpenCloseText(std::string_view code);
std::string OpenCloseCode(std::string_view text);
std::string HedgeText(std::string_view code);
std::string TimeConditionText(char c);
std::string VolumeConditionText(char c);
std::string OrderKindText(std::string_view code);
std::string PriceTypeText(std::string_view code);
std::string CombinationTypeText(std::string_view kind, std::string_view leg1, std::string_view leg2);
// By the back end's version: "2006" has its own table.
std::string OrderStatusText(char status, std::string_view serverVersion);

int VersionToNumber(std::string_view version);
inline std::string IfThenStr(bool condition, std::string_view whenTrue, std::string_view whenFalse) {
  return std::string(condition ? whenTrue : whenFalse);
}
inline char FirstChar(std::string_view text) { return text.empty() ? '\0' : text[0]; }
std::string TrimDecimalZeros(std::string_view number);
// Throws EConvertError when the month part is not two characters.
std::string CheckYearMonth(int yyyymm);
// YYYYMMDD checked: a month or day part that is not two characters, or no real date, throws
// EConvertError (callers show "日期输入非法，请按正确格式输入[YYYYMMDD]").
std::chrono::year_month_day CheckedIntToDate(int yyyymmdd);
int IndexOfMinValue(std::span<const std::int64_t> values);
int IndexOfMaxValue(std::span<const std::int64_t> values);
inline double MinFloat(double a, double b) { return a < b ? a : b; }

// Best combination price and its volume from two legs (money texts; invalid ones count as 0).
std::string MaxSpreadPrice(std::string_view a, std::string_view b, std::string_view c);
std::string MinSpreadPrice(std::string_view a, std::string_view b, std::string_view c);
std::string VolumeAtMaxSpread(std::string_view a, std::string_view b, std::string_view c, std::string_view oldVolume,
                              std::string_view v1, std::string_view v2);
std::string VolumeAtMinSpread(std::string_view a, std::string_view b, std::string_view c, std::string_view oldVolume,
                              std::string_view v1, std::string_view v2);

// Every occurrence, left to right, case-sensitive; replaced parts are not scanned again.
std::string ReplaceAllText(std::string_view text, std::string_view find, std::string_view replaceWith);

}  // namespace deltrex
