/*
 * Turns typed keys, wheel steps and quote values into the codes and texts the ticket's fields
 * show. Except for IdleLock these are free functions without state: each works from its arguments,
 * so a caller passes the current text or options and writes the result back itself. The key
 * functions share KeyIs or a like comparison with the configured keys, and the stepping functions
 * parse, step, limit and print again. IdleLock is the one object with state; it drives its timer
 * and the lock through two callbacks and counts minutes between messages.
 */
#include "orderclient/windows/ticket_fields.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "platform/text.h"

namespace corvord {

namespace {

// An option left empty matches no key; otherwise only its first character counts, in either case.
bool KeyIs(char key, const std::string& option) {
  return !option.empty() && plat::AsciiUpper(std::string(1, key)) == plat::AsciiUpper(option.substr(0, 1));
}

// Arguments go straight to snprintf, so strings must be passed as c_str(). Text past 255 bytes is
// cut.
std::string Fmt(const char* fmt, auto... args) {
  char buf[256];
  std::snprintf(buf, sizeof buf, fmt, args...);
  return buf;
}

// "%.10g" drops trailing zeros, so 1.50 is written as "1.5" and 2.0 as "2".
std::string NumberText(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

}  // namespace

std::string ComposeHint(const std::string& current, const std::string& text) {
  // Without a customer part the new text stands alone.
  const std::size_t bar = current.find(kHintCustomerEnd);
  // Otherwise everything up to and including the bar is kept: "A‖ old" with the new text "new"
  // becomes "A‖ new".
  if (bar == std::string::npos) return text;
  return current.substr(0, bar + std::char_traits<char>::length(kHintCustomerEnd)) + " " + text;
}

char DirectFromKey(char key, const TicketOptions& o) {
  // Buying is tested first, so a key configured for both sides means buy.
  if (KeyIs(key, o.BuyKey) || KeyIs(key, "B")) return '1';
  if (KeyIs(key, o.SellKey) || KeyIs(key, "S")) return '3';
  return '\0';
}

char OffsetFromKey(char key, const TicketOptions& o) {
  // The first match wins when two options share a key: open, then close-today, then close.
  if (KeyIs(key, o.OpenKey)) return '1';
  if (KeyIs(key, o.CloseTodayKey)) return '2';
  if (KeyIs(key, o.CloseKey)) return '3';
  return '\0';
}

char ConditionFromKey(char key, const TicketOptions& o) {
  const char up = plat::AsciiUpper(std::string(1, key))[0];
  if (!o.GreaterKey.empty() && up == o.GreaterKey[0]) return '1';
  if (!o.LessKey.empty() && up == o.LessKey[0]) return '2';
  return '\0';
}

char TriggerModeFromKey(char key, const TicketOptions& o) {
  if (KeyIs(key, o.LastKey)) return '1';
  if (KeyIs(key, o.BidKey)) return '2';
  if (KeyIs(key, o.AskKey)) return '3';
  return '\0';
}

std::string DirectText(char d) { return d == '1' ? "买入" : d == '3' ? "卖出" : ""; }
std::string OffsetText(char o) { return o == '1' ? "开仓" : o == '2' ? "平今" : o == '3' ? "平仓" : ""; }
std::string ConditionText(char c) { return c == '1' ? ">=" : c == '2' ? "<=" : ""; }

std::string DirectHint(const TicketOptions& o) { return "买进:" + o.BuyKey + " 卖出:" + o.SellKey; }
std::string OffsetHint(const TicketOptions& o) {
  return "开仓:" + o.OpenKey + " 平今:" + o.CloseTodayKey + " 平仓:" + o.CloseKey;
}
std::string ConditionHint(const TicketOptions& o) {
  return "触发方式>=触发价格:" + o.GreaterKey + " 触发方式<=触发价格:" + o.LessKey;
}
std::string TriggerModeHint(const TicketOptions& o) {
  return "最新价:" + o.LastKey + " 买价:" + o.BidKey + " 卖价:" + o.AskKey;
}
std::string LimitPriceHint(const std::string& lower, const std::string& upper) {
  return "跌停价:" + lower + " 涨停价:" + upper + " 市价:0";
}

// Kind 2 takes the other side's best price, the ask for a buy, and kind 4 the own side's best, the
// bid for a buy. A direction other than '1' is priced as a sell. An unknown kind gives 0.0, which
// is a value to write, unlike nullopt.
std::optional<double> PriceToFill(int kind, const RecSingleQuote& q, char direct) {
  switch (kind) {
    case 1: return q.LastPrice;
    case 2: return direct == '1' ? q.Levels[0].AskPrice : q.Levels[0].BidPrice;
    case 3: return std::nullopt;
    case 4: return direct == '1' ? q.Levels[0].BidPrice : q.Levels[0].AskPrice;
    default: return 0.0;
  }
}

std::string OpenableText(int openable) {
  switch (openable) {
    case -4: return "最新价错误";
    case -3: return "找不到资金";
    case -2: return "找不到参数";
    case -1: return "找不到行情";
    default: return std::to_string(openable);
  }
}

std::string AvailableVolumeText(int openable, bool closeTodayApart, std::int32_t today, std::int32_t all) {
  const std::string open = OpenableText(openable);
  // The remainder is held at 0 or above: today 3 of all 8 leaves 5, while today 3 of all 2 shows 0
  // and not -1.
  if (closeTodayApart) return Fmt("可开:%s  可平今:%d  可平昨:%d", open.c_str(), today, std::max(all - today, 0));
  return Fmt("可开:%s  可平:%d", open.c_str(), today);
}

std::string StepVolume(const std::string& text, bool up) {
  double parsed = 0;
  std::int64_t v = 1;
  // Only whole numbers are taken over; the bound of 1e15 keeps the cast to 64 bits in range. Any
  // other text counts as 1.
  if (ParseNumber(text, parsed) && parsed == std::floor(parsed) && std::fabs(parsed) < 1e15)
    v = static_cast<std::int64_t>(parsed);
  // Up from 4 gives 5; a negative value or one at the 32-bit limit goes to 0 instead of
  // overflowing.
  if (up) return std::to_string(v < 0 || v >= INT32_MAX ? 0 : v + 1);
  // Down stops at 0: 2 gives 1, and 1 gives 0.
  return std::to_string(v <= 1 ? 0 : v - 1);
}

std::string StepSignedVolume(const std::string& text, bool up) {
  double parsed = 0;
  std::int64_t v = 1;
  if (ParseNumber(text, parsed) && parsed == std::floor(parsed) && std::fabs(parsed) < 1e15)
    v = static_cast<std::int64_t>(parsed);
  // Here negative values are kept, so 0 steps down to -1. The sum is made in 64 bits and then
  // clamped, so a step at either 32-bit end stays there.
  v = std::clamp<std::int64_t>(v + (up ? 1 : -1), INT32_MIN, INT32_MAX);
  return std::to_string(v);
}

std::string StepMultiple(const std::string& text, bool up, double dot, double most) {
  double v = up ? 0 : dot;
  ParseNumber(text, v);
  // Up is limited by most and down by dot, so stepping down never reaches 0. With dot 0.5 and most
  // 20, 19.8 goes up to 20 and 0.7 goes down to 0.5.
  double next = up ? std::min(std::max(dot, v + dot), most) : std::max(dot, v - dot);
  // Steps of a decimal dot add up without binary remainders in the field.
  next = std::round(next * 1e6) / 1e6;
  return NumberText(next);
}

bool UpDownEventIsUp(int position, const std::string& text) {
  if (position == 0x8000) return true;
  if (position == 32766) return false;
  return text.find('.') == std::string::npos;
}

std::pair<int, int> PriceTailSelection(int length, int n) {
  // With n of 0 or less nothing is selected and the cursor stands at the end. Otherwise a length
  // of 7 and n of 2 select from 5, and n of 20 selects all 7 from 0.
  if (n <= 0) return {length, 0};
  return {std::max(length - n, 0), std::min(n, length)};
}

void IdleLock::Set(bool run) {
  // Without a change of state the callback is not called, so repeated messages do not restart a
  // running minute.
  if (running_ == run) return;
  running_ = run;
  if (setTimer_) setTimer_(run);
}

void IdleLock::OnMessage(bool userInput) {
  if (userInput) {
    // Input clears the count even when the timer is stopped. When it runs, it is stopped here and
    // left for the next message to start, which begins a fresh minute.
    minutes_ = 0;
    if (running_) {
      Set(false);
      return;
    }
  }
  Set(true);
}

void IdleLock::Reset() {
  Set(false);
  minutes_ = 0;
}

void IdleLock::OnMinute(int sleepMinutes) {
  // The timer is marked stopped before the count is checked, so the next message can start it for
  // another minute.
  Set(false);
  ++minutes_;
  if (minutes_ >= sleepMinutes) {
    // Cleared before the lock runs, so counting starts from 0 afterwards. With sleepMinutes 3 the
    // third tick in a row without input locks.
    minutes_ = 0;
    if (lock_) lock_();
  }
}

}  // namespace corvord
