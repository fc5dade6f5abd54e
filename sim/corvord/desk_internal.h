// Small helpers the desk's files share: number texts, dates, order states.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace sim::corvord {

namespace desk_detail {

// Stateless helpers that turn numbers into text, trim request fields, step back a weekday and
// classify exchanges and order states. The format given to Fmt must hold exactly one conversion,
// for a long long, and the result is cut at 63 characters.
inline std::string Fmt(const char* f, long long v) {
  char b[64];
  std::snprintf(b, sizeof b, f, v);
  return b;
}

inline std::string Money(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.2f", v);
  return b;
}

inline std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return s.substr(i);
}

// The weekday before a "yyyy-mm-dd" date.
inline std::string PreviousWeekday(const std::string& day) {
  // Reads fixed positions, so the text must be in the form named above. Starting at noon UTC,
  // whole days are taken off until a weekday is reached: Monday gives Friday. Public holidays are
  // not skipped.
  std::tm t{};
  t.tm_year = std::atoi(day.substr(0, 4).c_str()) - 1900;
  t.tm_mon = std::atoi(day.substr(5, 2).c_str()) - 1;
  t.tm_mday = std::atoi(day.substr(8, 2).c_str());
  t.tm_hour = 12;
  time_t s = timegm(&t);
  do {
    s -= 86400;
    gmtime_r(&s, &t);
  } while (t.tm_wday == 0 || t.tm_wday == 6);
  char b[16];
  std::strftime(b, sizeof b, "%Y-%m-%d", &t);
  return b;
}

inline bool SplitsToday(char exchange) { return exchange == '3' || exchange == '4'; }

// Status 6, a parked order, counts as working too; callers interested only in orders that claim
// lots must exclude it themselves.
inline bool IsWorking(int status) {
  return status == 1 || status == 2 || status == 10 || status == 21 || status == 24 || status == 25 || status == 17 ||
         status == 22 || status == 6;
}


}  // namespace desk_detail

}  // namespace sim::corvord
