/*
 * Turns raw quote, bar and indicator records into display strings and colour values, keeping no
 * state between calls, so the functions can run in any order. Prices stay scaled integers until
 * they are printed, where the divisor is applied; colours and percentages are worked out from the
 * raw integers, since the scale cancels out. Number formats are built in two passes, because the
 * count of decimals is known only at run time. ParamPlaceholder links the indicator titles and the
 * output values: both ask it whether an output name embeds a parameter.
 */
#include "analysis/charts/kline_header.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "analysis/charts/kline_period.h"
#include "analysis/core/date_util.h"
#include "analysis/core/user_settings.h"
#include "analysis/formula/chart_util.h"
#include "platform/text.h"

namespace zenterm {

namespace {

constexpr const char* kWeekdays[7] = {"日", "一", "二", "三", "四", "五", "六"};

// Prints in two passes: the first writes decimals into the format, the second writes the value.
// With 2 decimals "%%.%df" becomes "%.2f", so 12.5 gives "12.50". A percent sign meant for the
// second pass must therefore be doubled. Text beyond 63 bytes is cut.
std::string Format(const char* format, double value, int decimals) {
  char spec[24];
  std::snprintf(spec, sizeof spec, format, decimals);
  char out[64];
  std::snprintf(out, sizeof out, spec, value);
  return out;
}

// The divisor must not be 0 here; QuoteLineItems replaces 0 by 1 before it calls. Price 12345 with
// divisor 100 and 2 decimals gives "123.45".
std::string PriceText(std::uint32_t price, std::uint32_t divisor, int decimals) {
  if (price == 0) return "---";
  return Format("%%.%df", static_cast<double>(price) / divisor, decimals);
}

// Takes a length for the first text because ParamPlaceholder passes a slice from the middle of a
// name; the second must end in a zero byte. Only A-Z are folded, whatever the locale.
bool EqualNoCase(const char* a, std::size_t aLen, const char* b) {
  const std::size_t bLen = std::strlen(b);
  if (aLen != bLen) return false;
  for (std::size_t i = 0; i < aLen; ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::string KLineTitleText(const std::string& name, const std::string& code, const std::string& period, int exRights) {
  std::string t = name + "(" + code + ")<" + period;
  if (exRights == 1) t += " 前复权";
  if (exRights == 2) t += " 后复权";
  return t + ">";
}

std::vector<QuoteLineItem> QuoteLineItems(const RealQuote& quote, int hour, std::uint32_t divisor, int decimals) {
  if (divisor == 0) divisor = 1;
  std::vector<QuoteLineItem> items;
  char caption[48];
  // timeOfDay packs the minute in bits 6-11 and the second in bits 0-5: 1935 is 30 * 64 + 15,
  // shown as 30:15. The hour comes from the caller.
  std::snprintf(caption, sizeof caption, "[%02d:%02d:%02d] 最新:", hour, static_cast<int>((quote.timeOfDay >> 6) & 0x3F),
                static_cast<int>(quote.timeOfDay & 0x3F));
  QuoteLineItem last{caption, "---", CompareColorIndex(quote.last, quote.previousClose)};
  if (quote.last != 0 && quote.previousClose != 0) {
    // The cast comes before the subtraction, as unsigned arithmetic would wrap on a falling price.
    // Last 1050 against 1000 is +5.00, and with divisor 100 and 2 decimals the value reads "10.50
    // +5.00%".
    const double change = (static_cast<double>(quote.last) - quote.previousClose) * 100.0 / quote.previousClose;
    char spec[32];
    std::snprintf(spec, sizeof spec, "%%.%df %%+.2f%%%%", decimals);
    char value[64];
    std::snprintf(value, sizeof value, spec, static_cast<double>(quote.last) / divisor, change);
    last.value = value;
  }
  items.push_back(last);
  const std::pair<const char*, std::uint32_t> rest[] = {
      {"今开:", quote.open}, {"最高:", quote.high}, {"最低:", quote.low}, {"昨收:", quote.previousClose}};
  for (const auto& [text, price] : rest) {
    items.push_back({text, PriceText(price, divisor, decimals), CompareColorIndex(price, quote.previousClose)});
  }
  return items;
}

// Splits at the first underscore, so a parameter name may contain one but the prefix cannot. For
// "MA_N1_" the length is 6 and the first underscore is at 2, which leaves 6 - 1 - 3 = 2
// characters, "N1", and the prefix "MA". The search leaves out the closing underscore, so "MA_"
// fails, and "MA__" fails on an empty parameter. prefix is written only on a match.
int ParamPlaceholder(const CZkIndex& index, const char* outputName, std::string& prefix) {
  const std::size_t len = strnlen(outputName, sizeof(CZkIndexVariable::Name));
  if (len < 3 || outputName[len - 1] != '_') return -1;
  const char* first = static_cast<const char*>(std::memchr(outputName, '_', len - 1));
  if (!first || first == outputName) return -1;   // a prefix comes first
  const char* paramStart = first + 1;
  const std::size_t paramLen = static_cast<std::size_t>(outputName + len - 1 - paramStart);
  if (paramLen == 0) return -1;
  for (std::uint32_t i = 0; i < index.ParamCount && i < kMaxIndexParams; ++i) {
    const char* name = index.Params[i].Name;
    // A name that fills its whole field has no terminator, and EqualNoCase would run past it in
    // strlen.
    if (strnlen(name, sizeof index.Params[i].Name) == sizeof index.Params[i].Name) continue;
    if (EqualNoCase(paramStart, paramLen, name)) {
      prefix.assign(outputName, first);
      return static_cast<int>(i);
    }
  }
  return -1;
}

bool IsLineLikeStyle(std::uint8_t style) {
  return style != IndexStyleKStick && style != IndexStyleBarStick && style != IndexStyleTowerStick &&
         style != IndexStylePointFigure && style <= 11;
}

bool TitleHiddenByPlaceholder(const CZkIndex& index) {
  std::string prefix;
  for (const CZkIndexVariable* v = index.Variables.get(); v; v = v->Next.get()) {
    // One match is enough. The visible flag and the colour play no part here, unlike in
    // IndexHeaderValues.
    if (IsLineLikeStyle(v->Style) && ParamPlaceholder(index, v->Name, prefix) >= 0) return true;
  }
  return false;
}

std::string IndexTitleText(const CZkIndex& index) {
  std::string text = plat::FieldToString(index.Name, sizeof index.Name);
  const std::uint32_t count = std::min<std::uint32_t>(index.ParamCount, kMaxIndexParams);
  if (count == 0) return text;
  text += "(";
  // Each value brings its own comma, and the last comma is then overwritten by the bracket:
  // "(12,26," becomes "(12,26)". This needs at least one parameter, hence the early return above.
  for (std::uint32_t i = 0; i < count; ++i) {
    char value[48];
    std::snprintf(value, sizeof value, "%.0f,", index.Params[i].Value);
    text += value;
  }
  text.back() = ')';
  return text;
}

std::vector<HeaderValue> IndexHeaderValues(const UtilSettings& theme, const CZkIndex& index, int bar,
                                           std::uint32_t background) {
  std::vector<HeaderValue> values;
  for (const CZkIndexVariable* v = index.Variables.get(); v; v = v->Next.get()) {
    if (!(v->Flags & VariableVisibleOutput) || !IsLineLikeStyle(v->Style)) continue;
    const std::uint32_t color = v->ResolvedColor(theme);
    if (color == background) continue;
    // Bars from BarsEvaluated on are not read. The sign is tested first so that the cast only sees
    // values from 0 up.
    const double value =
        bar >= 0 && static_cast<std::uint32_t>(bar) < index.BarsEvaluated ? v->GetValue(static_cast<std::uint32_t>(bar)) : 0;
    const int precision = std::clamp(v->Precision, 0, 10);
    std::string text;
    const std::string name = plat::FieldToString(v->Name, sizeof v->Name);
    std::string prefix;
    const int param = name.empty() ? -1 : ParamPlaceholder(index, v->Name, prefix);
    if (param >= 0) {
      char shown[64];
      // The parameter's value replaces its name, so "MA_N1_" with N1 = 5 shows "MA5". The added
      // 0.1 leaves whole numbers as they are but moves the rounding point: 4.45 becomes 4.55 and
      // prints as 5.
      std::snprintf(shown, sizeof shown, "%s%.0f", prefix.c_str(), index.Params[param].Value + 0.1);
      text = shown;
    } else {
      text = name;
    }
    if (!name.empty()) text += ":";
    // The blank at the end of the format separates this value from the next one. An output without
    // a name shows its number alone.
    text += Format("%%.%if ", value, precision);
    const bool own = v->Style == IndexStyleLine || v->Style == IndexStyleCircleDot || v->Style == IndexStyleSslInternal;
    values.push_back({text, own, color});
  }
  return values;
}

// Maps linearly over the rows below the header: bottom is min and top + 17 is max, or the other
// way round when reversed. With top 0, bottom 117 and 10 .. 20, row 67 gives 50 / 100 of the
// range, 15. Rows outside are extrapolated, not clamped; a pane with no rows below its header
// gives min instead of dividing by zero.
double CrossHairValue(const plat::RECT& pane, double min, double max, int y, bool reversed) {
  const double height = pane.bottom - pane.top - 17;
  if (height <= 0) return min;
  if (reversed) return min + (y - pane.top - 17) / height * (max - min);
  return min + (pane.bottom - y) / height * (max - min);
}

std::string CrossHairValueText(double value, int decimals) { return Format("%%.%uf", value, std::max(decimals, 0)); }

std::string CrossHairTimeText(PackedTime t, int cycle) {
  char text[48];
  const bool minutes = cycle != kCycleNow && !IsDayBasedCycle(cycle);
  if (minutes) {
    std::snprintf(text, sizeof text, "%02u-%02u %02u:%02u", PackedMonth(t), PackedDay(t), PackedHour(t), PackedMinute(t));
  } else {
    // Index 0 of kWeekdays is Sunday. A weekday outside 0..6 leaves the brackets empty rather than
    // reading past the table.
    const int weekday = WeekdayOfDate(t);
    std::snprintf(text, sizeof text, "%u-%02u-%02u(%s)", PackedYear(t), PackedMonth(t), PackedDay(t),
                  weekday >= 0 && weekday < 7 ? kWeekdays[weekday] : "");
  }
  return text;
}

LabelColors CrossHairLabelColors(std::uint32_t background) {
  const std::uint32_t r = background & 0xFF;
  const std::uint32_t g = (background >> 8) & 0xFF;
  const std::uint32_t b = (background >> 16) & 0xFF;
  // Weighted brightness times 1000, with red in the low byte. A grey of 127 gives 127000 and
  // counts as dark, 128 gives 128000 and counts as light.
  const bool dark = r * 299 + g * 587 + b * 114 < 127001;
  return dark ? LabelColors{0xFF6100, 0xFFFFFF} : LabelColors{0xFFFFFF, 0xFF6100};
}

std::string BarAmountText(float value, bool futures) {
  char text[64];
  const double v = value;
  // The units are tried from the largest down, so the first threshold reached wins: 123456789
  // prints as 1.23亿 and 25000 as 2.50万. Negative amounts reach the last branch and keep their
  // plain form.
  if (futures) {
    std::snprintf(text, sizeof text, "%.0f", v);
  } else if (v >= 1e12) {
    std::snprintf(text, sizeof text, "%.2f万亿", v * 1e-12);
  } else if (v >= 1e8) {
    std::snprintf(text, sizeof text, "%.2f亿", v * 1e-8);
  } else if (v >= 10000) {
    std::snprintf(text, sizeof text, "%.2f万", v * 1e-4);
  } else {
    std::snprintf(text, sizeof text, "%8.2f", v);
  }
  return text;
}

BarInfoTexts BarInfoTextsOf(const BarRecord& bar, std::uint32_t reference, std::uint32_t divisor, int decimals,
                            PackedTime t, int cycle, bool futures) {
  if (divisor == 0) divisor = 1;
  BarInfoTexts out;
  char text[64];
  if (cycle != kCycleNow && !IsDayBasedCycle(cycle)) {
    std::snprintf(text, sizeof text, "%02u%02u%02u%02u", PackedMonth(t), PackedDay(t), PackedHour(t), PackedMinute(t));
  } else {
    std::snprintf(text, sizeof text, "%04u%02u%02u", PackedYear(t), PackedMonth(t), PackedDay(t));
  }
  out.date = text;
  // Without a reference both figures are 0, which avoids a division by zero. The change is scaled
  // by the divisor, the percentage is not: close 1050 against 1000 with divisor 100 gives +0.50
  // and +5.00%.
  const double change = reference ? (static_cast<double>(bar.close) - reference) / divisor : 0;
  const double percent = reference ? (static_cast<double>(bar.close) - reference) * 100.0 / reference : 0;
  out.change = Format("%%+.%df", change, decimals);
  std::snprintf(text, sizeof text, "%+.2f%%", percent);
  out.changePercent = text;
  // A price of 0 is printed as a number here, not as the "---" of the quote line.
  out.close = Format("%%.%df", static_cast<double>(bar.close) / divisor, decimals);
  out.open = Format("%%.%df", static_cast<double>(bar.open) / divisor, decimals);
  out.high = Format("%%.%df", static_cast<double>(bar.high) / divisor, decimals);
  out.low = Format("%%.%df", static_cast<double>(bar.low) / divisor, decimals);
  std::snprintf(text, sizeof text, "%.0f", static_cast<double>(bar.volume));
  out.volume = text;
  out.amount = BarAmountText(bar.amount, futures);
  out.closeColor = CompareColorIndex(bar.close, reference);
  out.openColor = CompareColorIndex(bar.open, reference);
  out.highColor = CompareColorIndex(bar.high, reference);
  out.lowColor = CompareColorIndex(bar.low, reference);
  return out;
}

}  // namespace zenterm
