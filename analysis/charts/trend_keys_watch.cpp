// TRendForm's cross-hair panel (WatchPage): time, price, change, volume, average and amount or
// open interest of the point under the cross-hair.
#include <QLabel>
#include <QPalette>
#include <cstdio>
#include <string>

#include "analysis/charts/trend_form.h"
#include "analysis/controls/panel.h"
#include "analysis/core/time_zones.h"
#include "analysis/formula/paint/paint_support.h"

namespace zenterm {

namespace {

constexpr int kRow = 13;
constexpr const char* kEmpty = "------";

// Caption labels and their texts; the value labels follow each caption.
struct WatchRow {
  int caption;
  const char* text;
  int values[2];
};
constexpr WatchRow kRows[] = {{1, "时间", {6, 13}}, {2, "价位", {7, 0}},  {3, "涨跌", {8, 0}},  {16, "幅度", {17, 0}},
                              {4, "成交", {9, 0}},  {5, "均价", {10, 0}}, {11, "持仓", {12, 0}}};

void SetColour(QLabel* label, plat::COLORREF c) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
  label->setPalette(palette);
}

// COLOR19 above the reference, COLOR21 below, COLOR20 level (signed comparison).
plat::COLORREF ColourAgainst(double value, double reference) {
  return ThemeColor(value > reference ? colour::kRise : value < reference ? colour::kFall : colour::kUnchanged);
}

std::string Formatted(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

void TRendForm::BuildWatchPage() {
  if (!WatchPage || WatchLabel[1]) return;
  for (const WatchRow& row : kRows) {
    WatchLabel[row.caption] = new QLabel(QString::fromUtf8(row.text), WatchPage);
    for (int v : row.values) {
      if (v) WatchLabel[v] = new QLabel(WatchPage);
    }
  }
  for (QLabel* label : WatchLabel) {
    if (label) label->resize(WatchPage->Width() - 2, kRow);
  }
}

void TRendForm::FillWatchPage(int x, const ChartPoint* point, const TickRecord* tick, bool historyDay) {
  if (!WatchPage) return;
  BuildWatchPage();
  const TrendAttr a = Attr();
  const bool stockLike = a.IsStockLike();
  char format[16];
  std::snprintf(format, sizeof format, "%%-8.%df", std::clamp(a.decimals, 0, 9));
  WatchLabel[11]->setText(QString::fromUtf8(stockLike ? "金额" : "持仓"));

  // Rows from the top: a history day has no change and no change in per cent.
  int top = 2;
  for (const WatchRow& row : kRows) {
    const bool shown = !(historyDay && (row.caption == 3 || row.caption == 16));
    WatchLabel[row.caption]->setVisible(shown);
    for (int v : row.values) {
      if (v) WatchLabel[v]->setVisible(shown);
    }
    if (!shown) continue;
    WatchLabel[row.caption]->move(1, top);
    top += kRow;
    for (int v : row.values) {
      if (!v) continue;
      WatchLabel[v]->move(1, top);
      top += kRow;
    }
    top += 3;
  }
  WatchPage->SetBounds(WatchPage->Left(), WatchPage->Top(), WatchPage->Width(), WatchLabel[12]->y() + kRow + 2);
  for (int v : {6, 13, 7, 8, 17, 10}) SetColour(WatchLabel[v], ThemeColor(colour::kCaptionText));
  for (int v : {9, 12}) SetColour(WatchLabel[v], ThemeColor(colour::kVolume));

  auto set = [this](int label, const std::string& text) { WatchLabel[label]->setText(QString::fromStdString(text)); };
  if (!point && !tick) {
    set(6, kEmpty);
    set(13, "");
    for (int v : {7, 8, 17, 9, 10, 12}) set(v, kEmpty);
    return;
  }

  PackedTime t = 0;
  std::uint32_t raw = 0;
  float volume = 0, amount = 0;
  if (tick) {
    t = tick->time;
    raw = tick->price;
    volume = tick->volume;
    amount = tick->amount;
  } else {
    const TickData* day = Trend.Day(Trend.CursorDay);
    t = MakePackedTime(day ? PackedYear(day->TradeDate) : 0, day ? PackedMonth(day->TradeDate) : 0,
                       day ? PackedDay(day->TradeDate) : 0, static_cast<unsigned>(point->hour),
                       static_cast<unsigned>(point->minute));
    raw = point->price;
    volume = point->volume;
    amount = point->amount;
  }
  ShiftToZoneTime(TimeZones(), a.stock.market, a.group, t);
  char text[32];
  std::snprintf(text, sizeof text, "%u%02u%02u", PackedYear(t), PackedMonth(t), PackedDay(t));
  set(6, text);
  std::snprintf(text, sizeof text, "%02u:%02u", PackedHour(t), PackedMinute(t));
  set(13, text);

  const double divisor = a.priceDivisor ? a.priceDivisor : 1;
  const double close = a.quote.previousClose;
  const double change = static_cast<double>(raw) - close;
  const plat::COLORREF priceColour = historyDay ? ThemeColor(colour::kUnchanged) : ColourAgainst(raw, close);
  set(7, Formatted(format, raw / divisor));
  SetColour(WatchLabel[7], priceColour);
  set(8, Formatted(format, change / divisor));
  SetColour(WatchLabel[8], ColourAgainst(change, 0));
  set(17, Formatted("%+.2f%%", close != 0 ? change * 100 / close : 0));
  SetColour(WatchLabel[17], tick ? priceColour : ColourAgainst(change, 0));
  const double unit = a.volumeUnit ? a.volumeUnit : 1;
  set(9, Formatted("%-.0f", volume / unit));

  const double average =
      (attributes.viewFlags & kTrendTickChart) ? TickChart.AverageAtX(x) : Trend.AverageAtX(x);
  set(10, Formatted(format, average / divisor));
  SetColour(WatchLabel[10], historyDay ? ThemeColor(colour::kUnchanged) : ColourAgainst(average, close));

  const int type = a.marketType;
  if (tick) {
    set(12, type == 1 || type == 3 || type == 4 || type == 6 ? std::string(kEmpty) : Formatted("%-.0f", amount));
  } else if (type == 1 || type == 3 || type == 6) {
    set(12, Formatted("%-.0f", amount / unit * raw / divisor * 100));
  } else {
    set(12, type == 4 ? std::string("0") : Formatted("%-.0f", amount));
  }
}

}  // namespace zenterm
