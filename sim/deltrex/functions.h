// The back end's answers by function number, over a Book. Requests arrive as
// deciphered UTF-8 text; answers leave as UTF-8 rows (each '|'-field row ended
// by CR LF), except file downloads, whose bytes go out as they are.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "sim/deltrex/book.h"
#include "sim/deltrex/upgrade.h"

namespace sim::deltrex {

struct Answer {
  char error = '0';
  std::string message;  // UTF-8, at most 32 GBK bytes reach the header
  std::string body;     // UTF-8 rows, or the file's bytes when binary
  bool binary = false;
};

// What a trade connection knows of its client.
struct Session {
  int client = 0;  // 0 until a 5100 succeeded on this connection
};

// The clock of an answer: the trade date is the Book's; time of day as the
// back end's local time.
struct Clock {
  int hour = 9, minute = 30, second = 0, millisecond = 0;
  std::string Hhmmss() const;
};

struct ServeContext {
  Book& book;
  UpgradeStore& upgrades;
  Session& session;
  Clock clock;
  int open_connections = 1;
  int connection_limit = 200;  // reported by the speed test; 0: not reported
  std::string system_info = "欢迎使用网上交易系统。";
};

// The answer to one request; every function of the list, others refused.
Answer Serve(ServeContext& ctx, int function, const std::string& body);

// The names a client shows for the function numbers; empty for unknown ones.
std::string FunctionNameOf(int function);

// The stored-text form the related-accounts answer carries passwords in: a
// 6-digit seed, then three decimal digits per byte of a 16-bit keystream.
struct StoredTextConstants {
  uint32_t multiplier_offset = 52845, addend = 22719;
};
std::string ScrambleStoredText(const std::string& text, uint32_t seed, const StoredTextConstants& k = {});
std::string UnscrambleStoredText(const std::string& stored, const StoredTextConstants& k = {});

// Answer helpers shared by the two halves of the function table.
namespace detail {
using Fields = std::vector<std::string>;
Answer Ok(std::string body = {});
Answer Fail(std::string message);
// An order from request fields: the code at `code`, the open/close code at
// `open_close`, then the side, the price and the hands.
Order OrderFrom(const Fields& f, int client, size_t code, size_t open_close);
std::string Row(const std::vector<std::string>& fields);  // each followed by '|', then CR LF
Answer ServeAgentsAndKept(ServeContext& ctx, int function, const Fields& f, Account& a);
Answer ServeBankAndMore(ServeContext& ctx, int function, const Fields& f, Account& a);
// The kept conditional orders addressed by date and serial: a change of one, and the list of a kind
// asked by its list function.
Answer ServeKeptChange(ServeContext& ctx, int function, const Fields& f, Account& a);
Answer ServeKeptRows(ServeContext& ctx, int function, Account& a);
// The number of a text, 0 unless it starts with one.
int ToInt(const std::string& s);
// Whether an order in this status passes the order query's filter: the status letters to return,
// always in the older back end's letters; a newer book's status is read through the older letter
// of the same state. An empty filter returns every order.
bool StatusFilterPasses(const std::string& filter, char status, bool newer);
// The asked days: start and end YYYYMMDD at fields 5 and 6; a row outside them is not listed
// when the book files by trading day.
bool DatedWithin(Book& b, const Fields& f, const std::string& date);
}  // namespace detail

}  // namespace sim::deltrex
