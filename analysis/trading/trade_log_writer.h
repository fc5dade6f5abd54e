// The account's trade log: five daily text files in the account's "tradelog" folder, one per
// kind, each with an enciphered twin holding the same lines in the record form the trading
// library's own log uses. Nothing reads the twins back. GUI thread only.
#pragma once

#include <string>
#include <string_view>

#include "platform/clock.h"

namespace zenterm {

class TradeLibrary;

// Kinds: 'c' everything, '0' quick operations, '1' stop-loss and take-profit, '2' condition
// orders, 's' dumps of the automatic-order settings.
// Appends text (UTF-8, stored GBK) with CR LF, after "<yyyy-mm-dd hh:mm:ss.mmm> " when stamp is
// set, to the day's file of the kind and to its twin, in the account folder and under the trading
// date the library reports. Writes nothing without an account folder or a trading date; a file
// that cannot be opened is skipped without a word.
void TradeLogWrite(const TradeLibrary& library, char kind, std::string_view text, bool stamp);

// printf into a string, for the log lines and messages of the trading code.
std::string TradeFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "<%u-%02u-%02u %02u:%02u:%02u.%03u> " of the local time given.
std::string TradeLogStamp(const plat::DateTime& t);

// One twin record: u32 little-endian plain length, then the piece zero-padded to whole 8-byte
// blocks, enciphered under keyText; empty when the key text is not usable.
std::string TradeLogCipherPiece(std::string_view piece, const char* keyText);

// What TradeLogWrite does, with the folder, date, key and clock given (tests, other callers
// that already know them). gbkText is written as it is.
struct TradeLogTarget {
  std::string accountDir;  // with its trailing separator
  std::string date;        // yyyymmdd
  std::string keyText;
  plat::DateTime (*now)() = plat::LocalNow;
};
void AppendTradeLogLine(const TradeLogTarget& target, char kind, std::string_view gbkText, bool stamp);

// The key text of the twins: Consign.ini [qx] TradeLogKey beside the program, the same setting
// the trading library reads, with the shared default.
std::string TradeLogKeyText();

}  // namespace zenterm
