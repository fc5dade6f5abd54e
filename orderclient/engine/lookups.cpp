// The small questions the trading windows ask: contracts and commodities, user types, the next
// value of a field on a double click and price texts.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "orderclient/engine/order_work.h"
#include "orderclient/share/dictionaries.h"
#include "orderclient/share/global.h"
#include "orderclient/share/shared_utils.h"
#include "platform/text.h"

namespace corvord {

namespace {

// Digits after the point that a format such as "0.00" or "#,##0.0" asks for.
int FormatDecimals(std::string_view format) {
  const std::size_t dot = format.find('.');
  if (dot == std::string_view::npos) return 0;
  int n = 0;
  // Counting stops at the first character that is neither '0' nor '#', so "0.0#%" gives 2.
  for (std::size_t i = dot + 1; i < format.size() && (format[i] == '0' || format[i] == '#'); ++i) ++n;
  return n;
}

// Rounds at the wanted digit before printing, because printf alone settles exact ties to the even
// digit. 0.125 with "0.00" becomes 12.5, then 13, then "0.13", where printf by itself would give
// "0.12". At most 15 decimals are used.
std::string FormatFloat(std::string_view format, double value) {
  const int d = std::min(FormatDecimals(format), 15);
  const double scale = std::pow(10.0, d);
  double v = RoundHalfAway(value * scale) / scale;
  if (v == 0) v = 0;   // no "-0"
  char b[64];
  std::snprintf(b, sizeof b, "%.*f", d, v);
  return b;
}

// Fifteen significant digits drop the binary noise of a double: 0.1 prints as "0.1", not
// 0.10000000000000001. GetTickDecimals relies on this when it counts digits.
std::string ShortestText(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.15g", v);
  return b;
}

}  // namespace

// ---- contracts and commodities

namespace {

// The table's key that equals the code but for case; empty when there is none.
template <class T>
std::string KeyIgnoringCase(const RecordTable<T>& table, std::string_view code) {
  if (code.empty()) return {};
  // An exact hit wins before the scan, so two keys that differ only in case can both still be
  // reached.
  if (table.Get(code)) return std::string(code);
  // The tickets upper-case what is typed, while some exchanges register their codes in lower case.
  const std::string wanted = plat::AsciiUpper(code);
  std::string found;
  table.Map().ForEach([&](std::string_view key, void*, bool& stop) {
    if (plat::AsciiUpper(key) == wanted) {
      found = std::string(key);
      stop = true;
    }
  });
  return found;
}

}  // namespace

std::string TOrderWork::RegisteredCode(std::string_view code) const {
  return KeyIgnoringCase(path_.Tables().Contracts, code);
}

std::string TOrderWork::RegisteredCommodity(std::string_view code) const {
  return KeyIgnoringCase(path_.Tables().Commodities, code);
}

const TCommodity* TOrderWork::FindContract(std::string_view code) const {
  const std::string key = RegisteredCode(code);
  return key.empty() ? nullptr : path_.Tables().Contracts.Get(key);
}

bool TOrderWork::ContractExists(std::string_view code) const { return FindContract(code) != nullptr; }

// A combination is keyed by its two legs run together, and that lookup is exact. Only a single
// contract is matched without regard to case.
bool TOrderWork::ContractOrCmbExists(std::string_view leg1, std::string_view leg2) const {
  if (leg2.empty()) return ContractExists(leg1);
  return path_.Tables().CmbContracts.Get(std::string(leg1) + std::string(leg2)) != nullptr;
}

// An unknown contract, or one with no exchange set, answers '1' and never '\0', so callers that
// need to tell the difference must ask ContractExists first, as CommodityHasCloseToday does.
char TOrderWork::GetExchangeOf(std::string_view code) const {
  const TCommodity* c = FindContract(code);
  return c && c->Trade ? c->Trade : '1';
}

char TOrderWork::GetContractType(std::string_view code) const {
  const TCommodity* c = FindContract(code);
  return c && c->CType ? c->CType : ' ';
}

// The contract's own entry in PointValues outranks the commodity's unit. With neither the result
// is 1, which leaves a product unchanged.
std::int32_t TOrderWork::GetContractUnit(std::string_view code) const {
  if (const TDot* d = path_.Tables().PointValues.Get(code)) return d->Unit;
  if (const TGoodsInfor* g = GetCommodityOf(code)) return g->Unit;
  return 1;
}

// The commodity is whatever stands before the first digit: "cu2405" gives "cu". A code without
// digits comes back whole, and one that starts with a digit gives an empty string.
std::string TOrderWork::CommodityCodeOf(std::string_view code) {
  const std::string t = TrimText(code);
  std::size_t i = 0;
  while (i < t.size() && !(t[i] >= '0' && t[i] <= '9')) ++i;
  return t.substr(0, i);
}

TGoodsInfor* TOrderWork::GetCommodityOf(std::string_view code) const {
  return path_.Tables().Commodities.Get(CommodityCodeOf(code));
}

double TOrderWork::GetPriceTick(std::string_view code) const {
  const TGoodsInfor* g = GetCommodityOf(code);
  return g ? g->FuturesTick : 0;
}

std::string TOrderWork::GetContractAttrText(std::string_view code) const {
  const TGoodsInfor* g = GetCommodityOf(code);
  return g ? g->PriceFormat : "0";
}

bool TOrderWork::CommodityHasCloseToday(std::string_view code) const {
  return ContractExists(code) && HasCloseToday(GetExchangeOf(code));
}

// Trims the code, replaces a user's short code by its full one, then takes the registered
// spelling. The replacement is not looked up as a short code again, and a blank replacement is
// ignored. Trimming alone does not count as a change in the result.
bool TOrderWork::TranslateShortCode(std::string& code) const {
  code = TrimText(code);
  bool changed = false;
  if (auto it = shortCodes_.find(code); it != shortCodes_.end()) {
    const std::string value = TrimText(it->second);
    if (!value.empty()) {
      code = value;
      changed = true;
    }
  }
  // The code goes out as the exchange registered it, whatever case was typed.
  if (std::string registered = RegisteredCode(code); !registered.empty() && registered != code) {
    code = std::move(registered);
    changed = true;
  }
  return changed;
}

// The contract's own default comes before that of its commodity, and 0 means that none is set.
// Below protocol 2.2 the buy volume serves both sides.
std::int32_t TOrderWork::GetDefaultOrderVol(std::string_view code, char side) const {
  const std::string trimmed = TrimText(code);
  auto it = defaultVolumes_.find(trimmed);
  if (it == defaultVolumes_.end()) it = defaultVolumes_.find(CommodityCodeOf(trimmed));
  if (it == defaultVolumes_.end()) return 0;
  return side == '1' || !ProtocolAtLeast22() ? it->second.buy : it->second.sell;
}

std::string TOrderWork::GetVolMultiple(const std::string& name) const {
  auto it = volMultiples_.find(name);
  return it == volMultiples_.end() ? std::string() : it->second;
}

// An empty code asks for the totals over all contracts. Otherwise the sum is found by query
// account, exchange character and code joined in that order, and a missing entry counts as 0 on
// both sides.
void TOrderWork::GetBuySellHold(std::int32_t& buy, std::int32_t& sell, const std::string& code) {
  const TTradeTables& tables = path_.Tables();
  if (code.empty()) {
    buy = tables.TotalBuyVolume;
    sell = tables.TotalSellVolume;
    return;
  }
  const TSumHold* t = tables.PositionSums.Get(path_.Session().QueryAccount + GetExchangeOf(code) + code);
  buy = t ? t->BuyVol : 0;
  sell = t ? t->SellVol : 0;
}

// ---- field cycling

char TOrderWork::NextOffset(char offset, bool forward) {
  // Forward runs 1, 2, 3 and back to 1; backward runs 1, 3, 2 and back to 1. An unexpected value
  // empties the field, and the next step then starts at '1'.
  switch (offset) {
    case '\0': return '1';
    case '1': return forward ? '2' : '3';
    case '2': return forward ? '3' : '1';
    case '3': return forward ? '1' : '2';
    default: return '\0';
  }
}

char TOrderWork::NextDirect(char direct) {
  if (!direct) return '1';
  return direct == '1' || direct == '3' ? OppositeDirect(direct) : '\0';
}

// An empty field takes the configured default, and after that '1' and '2' alternate.
char TOrderWork::NextTriggerCondition(char condition) const {
  if (!condition) return defaultTrigger_;
  return condition == '1' ? '2' : condition == '2' ? '1' : '\0';
}

char TOrderWork::DirectFromText(std::string_view text) {
  return text == "买入" ? '1' : text == "卖出" ? '3' : '\0';
}

char TOrderWork::OffsetFromText(std::string_view text) {
  return text == "开仓" ? '1' : text == "平今" ? '2' : text == "平仓" ? '3' : '\0';
}

// ---- price texts

std::string TOrderWork::FormatPrice(std::string_view code, std::string_view format, std::string_view zeroText,
                                    double value) const {
  // The text "UnUses" is a marker, never shown: it makes zero print as a number like other values.
  if (value == 0 && zeroText != "UnUses") return std::string(zeroText);
  if (format.empty()) return FormatFloat(GetContractAttrText(code), value);
  if (format.find('.') != std::string_view::npos) return FormatFloat(format, value);
  // A format without a point is read as the decimals alone, so "00" becomes "0.00" and 12.3 prints
  // as "12.30".
  return FormatFloat("0." + std::string(format), value);
}

int TOrderWork::GetPriceTextLength(std::string_view code, double value) const {
  return static_cast<int>(FormatPrice(code, {}, "UnUses", value).size());
}

// Counts the digits after the point in the tick's shortest text: 0.25 gives 2, 5 gives 0. An
// unknown commodity has tick 0 and so gives 0.
int TOrderWork::GetTickDecimals(std::string_view code) const {
  const std::string t = ShortestText(GetPriceTick(code));
  const std::size_t dot = t.find('.');
  return dot == std::string::npos ? 0 : static_cast<int>(t.size() - dot - 1);
}

// Text that is empty, not a number or followed by stray characters counts as 0, so stepping never
// fails. From "3500.4" with a tick of 0.2, up gives 3500.6. The result is put on the tick grid,
// which also pulls in a typed price that lay off it.
std::string TOrderWork::StepPrice(std::string_view code, std::string_view text, bool allowNegative, bool up) const {
  double value = 0;
  try {
    std::size_t used = 0;
    const std::string t = TrimText(text);
    value = t.empty() ? 0 : std::stod(t, &used);
    if (used != t.size()) value = 0;
  } catch (const std::exception&) {
    value = 0;
  }
  double tick = GetPriceTick(code);
  // Without a known tick the price moves by whole units.
  if (tick <= 0) tick = 1;
  double next = up ? value + tick : value - tick;
  if (next < 0 && !allowNegative) next = 0;
  next = RoundToStep(tick, next);
  return FormatPrice(code, {}, "UnUses", next);
}

// The upper limit price stands for the widest text the field has to hold. 3850.4 shown with one
// decimal has length 6; less one decimal and the point, 4 integer digits remain. Without a quote
// or a positive limit the default format is returned.
TOrderWork::PriceEditFormat TOrderWork::GetPriceEditFormat(std::string_view code, const RecSingleQuote* quote) {
  if (!quote) quote = host_.SingleQuote(code);
  PriceEditFormat f;
  if (!quote || quote->LimitUp <= 0) return f;
  f.maxLength = GetPriceTextLength(code, quote->LimitUp);
  const int decimals = GetTickDecimals(code);
  f.intDigits = GetPriceTextLength(quote->Commodity, quote->LimitUp) - decimals - (decimals > 0 ? 1 : 0);
  // The count can fall below zero when the tick has more decimals than the price format shows: "5"
  // with a tick of 0.25 gives 1 - 2 - 1 = -2. The limit's own text length is used then.
  if (f.intDigits < 0) f.intDigits = static_cast<int>(ShortestText(quote->LimitUp).size());
  return f;
}

}  // namespace corvord
