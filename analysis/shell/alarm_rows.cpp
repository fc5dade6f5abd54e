/*
 * Turns alarm records into the texts of the alarm windows. Codes, names and decimals are looked up
 * in the name table by the packed instrument key, and an unknown instrument yields empty text or 0
 * instead of failing. Nothing is cached, so a caller has to build its rows again to see a new
 * price or state.
 */
#include "analysis/shell/alarm_rows.h"

#include <cstdio>
#include <ctime>

#include "analysis/core/market_registry.h"
#include "analysis/core/time_zones.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace zenterm {
namespace {

// The longest limit fits: the largest float has 39 digits with "%.0f", and snprintf cuts anything
// beyond 63 characters.
std::string Format(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// Builds a format from the number of decimals: 2 gives "%.2f".
std::string PriceFormat(int decimals) {
  char format[16];
  std::snprintf(format, sizeof format, "%%.%df", decimals);
  return format;
}

// The firing moment in seconds since 1970: the engine keeps the computer's local time.
std::int64_t UnixOfLocal(const AlarmTime& t) {
  std::tm tm{};
  // std::tm counts years from 1900 and months from 0, so March 2024 becomes 124 and 2.
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  // A negative value lets mktime work out whether daylight saving time applied at that moment.
  tm.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&tm));
}

}  // namespace

std::string StockCode(const MarketRegistry& markets, const STKPTR& stock) {
  const NameTableEntry* e = markets.GetNameEntry(stock.Packed());
  return e ? plat::FieldToUtf8(e->code, sizeof e->code) : std::string();
}

std::string StockName(const MarketRegistry& markets, const STKPTR& stock) {
  const NameTableEntry* e = markets.GetNameEntry(stock.Packed());
  return e ? plat::FieldToUtf8(e->name, sizeof e->name) : std::string();
}

int StockDecimals(const MarketRegistry& markets, const STKPTR& stock) {
  const NameTableEntry* e = markets.GetNameEntry(stock.Packed());
  return e ? e->decimals : 0;
}

// With 2 decimals 12.5 becomes "12.50". An unset limit gives empty text, which the condition
// dialog in turn reads as not set.
std::string AlarmPriceText(float value, int decimals) {
  return IsAlarmSet(value) ? Format(PriceFormat(decimals).c_str(), value) : std::string();
}

std::string AlarmVolumeText(float value) { return IsAlarmSet(value) ? Format("%.0f", value) : std::string(); }

// The cells follow the column order of the list. The last one differs only in its number of
// blanks, so it has to be compared exactly and not trimmed.
std::array<std::string, 8> AlarmListRow(const MarketRegistry& markets, const AlarmData& a) {
  const int decimals = StockDecimals(markets, a.stock);
  return {StockCode(markets, a.stock),
          StockName(markets, a.stock),
          AlarmPriceText(a.upper, decimals),
          AlarmPriceText(a.lower, decimals),
          AlarmVolumeText(a.lastVolume),
          AlarmVolumeText(a.volume),
          AlarmVolumeText(a.amount),
          a.fired ? kAlarmFiredText : kAlarmArmedText};
}

// Several bits may be set at once, and the order of the tests decides: below lower together with
// volume reports only the lower limit.
std::string FiredReason(std::uint32_t fired) {
  if (fired & kAlarmAboveUpper) return "超过价格上限";
  if (fired & kAlarmBelowLower) return "低于价格下限";
  if (fired & kAlarmLastVolume) return "高出单笔上限";
  if (fired & kAlarmVolume) return "成交量上限";
  if (fired & kAlarmAmount) return "金额/持仓上限";
  return {};
}

std::string FiredTimeText(const TimeZoneTable& zones, const MarketRegistry& markets, const AlarmData& a) {
  const TMarketData* store = markets.GetMarket(a.stock.market);
  // An unknown market counts as offset 0. With an offset of 8, 28800 seconds are added, so a
  // firing at 01:30 UTC reads 09:30 before the display zone is applied.
  const int hourOffset = store ? store->info.hourOffset : 0;
  // The market's own clock (UTC plus its offset), then the display zone on top.
  plat::DateTime market = plat::UtcFromUnix(UnixOfLocal(a.firedAt) + hourOffset * 3600LL);
  const PackedTime t = PackZoneTime(zones, a.stock.market, a.stock.group, market);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04u-%02u-%02u %02u:%02u", PackedYear(t), PackedMonth(t), PackedDay(t),
                PackedHour(t), PackedMinute(t));
  return buffer;
}

std::vector<TriggeredRow> TriggeredRows(const TimeZoneTable& zones, const MarketRegistry& markets,
                                        const EArray<AlarmData>& alarms) {
  std::vector<TriggeredRow> rows;
  for (int i = alarms.GetCount() - 1; i >= 0; --i) {
    const AlarmData& a = alarms.GetData()[i];
    if (a.fired == 0) continue;
    TriggeredRow row{a.stock, StockName(markets, a.stock), FiredTimeText(zones, markets, a), {}, FiredReason(a.fired)};
    const TMarketData* store = markets.GetMarket(a.stock.market);
    const NameTableEntry* e = markets.GetNameEntry(a.stock.Packed());
    // The price stays empty unless the market, its quotes and the name entry all exist; the row is
    // listed anyway.
    if (store && store->quotes && e) {
      // A divisor of 0 counts as 1, which avoids dividing by zero. A stored 12345 with divisor 100
      // and 2 decimals shows as "123.45".
      const double divisor = e->priceDivisor ? e->priceDivisor : 1;
      row.price = Format(PriceFormat(e->decimals).c_str(), store->quotes[a.stock.index].last / divisor);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace zenterm
