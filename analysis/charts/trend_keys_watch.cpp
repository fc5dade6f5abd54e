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
#include "analysis/shell/shell_context.h"

namespace zenterm {

namespace {

// Height of a label and the step from one line to the next.
constexpr int kRow = 13;
constexpr const char* kEmpty = "------";

// Caption labels and their texts; the value labels follow each caption.
struct WatchRow {
  // Indices into the 18 watch labels. A 0 in values means no second value, which is why label 0
  // cannot be used for one.
  int caption;
  const char* text;
  int values[2];
};
// The order here is the order on screen. The row with label 12 has to stay last, because
// ArrangeWatchRows takes the panel's height from it.
constexpr WatchRow kRows[] = {{1, "时间", {6, 13}}, {2, "价位", {7, 0}},  {3, "涨跌", {8, 0}},  {16, "幅度", {17, 0}},
                              {4, "成交", {9, 0}},  {5, "均价", {10, 0}}, {11, "持仓", {12, 0}}};

void SetColour(QLabel* label, plat::COLORREF c) {
  QPalette palette = label->palette();
  // A COLORREF holds red in its lowest byte and blue in its third, so the bytes are taken apart
  // one by one for QColor.
  palette.setColor(QPalette::WindowText, QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
  label->setPalette(palette);
}

// COLOR19 above the reference, COLOR21 below, COLOR20 level (signed comparison).
plat::COLORREF ColourAgainst(const UtilSettings& theme, double value, double reference) {
  return ThemeColor(theme, value > reference ? colour::kRise : value < reference ? colour::kFall : colour::kUnchanged);
}

std::string Formatted(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

using WatchLabels = QLabel* const (&)[18];

// Rows from the top: a history day has no change and no change in per cent. The panel's
// height follows the last row.
void ArrangeWatchRows(const UtilSettings& theme, WatchLabels labels, TPanel& page, bool historyDay) {
  int top = 2;
  for (const WatchRow& row : kRows) {
    // Captions 3 and 16 are the change and the change in per cent. Hidden rows do not advance top,
    // so the rows below close the gap.
    const bool shown = !(historyDay && (row.caption == 3 || row.caption == 16));
    labels[row.caption]->setVisible(shown);
    for (int v : row.values) {
      if (v) labels[v]->setVisible(shown);
    }
    if (!shown) continue;
    labels[row.caption]->move(1, top);
    top += kRow;
    for (int v : row.values) {
      if (!v) continue;
      labels[v]->move(1, top);
      top += kRow;
    }
    // A gap between rows. The time row has its caption at 2 and its values at 15 and 28, so the
    // next caption starts at 44.
    top += 3;
  }
  page.SetBounds(page.Left(), page.Top(), page.Width(), labels[12]->y() + kRow + 2);
  // Sets base colours on every fill. FillWatchValues overrides some of them afterwards; without a
  // point they stay, so the dashes do not keep the rise or fall colour of the last point.
  for (int v : {6, 13, 7, 8, 17, 10}) SetColour(labels[v], ThemeColor(theme, colour::kCaptionText));
  for (int v : {9, 12}) SetColour(labels[v], ThemeColor(theme, colour::kVolume));
}

void SetWatchText(WatchLabels labels, int label, const std::string& text) {
  labels[label]->setText(QString::fromStdString(text));
}

// What a point or tick says: its time in the zone's time, price, volume and amount.
struct WatchValues {
  PackedTime time = 0;
  // The price as stored, before the division by the price divisor.
  std::uint32_t raw = 0;
  float volume = 0;
  float amount = 0;
};

// Price, change, per cent, volume, average and the amount or open interest.
void FillWatchValues(const UtilSettings& theme, WatchLabels labels, const TrendAttr& a, const WatchValues& w,
                     double average, bool tick, bool historyDay) {
  char format[16];
  std::snprintf(format, sizeof format, "%%-8.%df", std::clamp(a.decimals, 0, 9));
  // A missing divisor counts as 1, which avoids dividing by zero; the volume unit below is treated
  // alike.
  const double divisor = a.priceDivisor ? a.priceDivisor : 1;
  const double close = a.quote.previousClose;
  // Taken in stored units, so both operands share one scale. Price 1050 against a previous close
  // of 1000 with divisor 100 shows 10.50, a change of 0.50 and +5.00%.
  const double change = static_cast<double>(w.raw) - close;
  const plat::COLORREF priceColour =
      historyDay ? ThemeColor(theme, colour::kUnchanged) : ColourAgainst(theme, w.raw, close);
  SetWatchText(labels, 7, Formatted(format, w.raw / divisor));
  SetColour(labels[7], priceColour);
  SetWatchText(labels, 8, Formatted(format, change / divisor));
  SetColour(labels[8], ColourAgainst(theme, change, 0));
  // Without a previous close the percentage is shown as 0 rather than divided by zero.
  SetWatchText(labels, 17, Formatted("%+.2f%%", close != 0 ? change * 100 / close : 0));
  SetColour(labels[17], tick ? priceColour : ColourAgainst(theme, change, 0));
  const double unit = a.volumeUnit ? a.volumeUnit : 1;
  SetWatchText(labels, 9, Formatted("%-.0f", w.volume / unit));
  SetWatchText(labels, 10, Formatted(format, average / divisor));
  SetColour(labels[10], historyDay ? ThemeColor(theme, colour::kUnchanged) : ColourAgainst(theme, average, close));

  const int type = a.marketType;
  if (tick) {
    SetWatchText(labels, 12,
                 type == 1 || type == 3 || type == 4 || type == 6 ? std::string(kEmpty) : Formatted("%-.0f", w.amount));
  } else if (type == 1 || type == 3 || type == 6) {
    // These types get an amount computed from the point's own price. Amount 5000, unit 100, raw
    // price 1050 and divisor 100 give 50 * 10.5 * 100 = 52500.
    SetWatchText(labels, 12, Formatted("%-.0f", w.amount / unit * w.raw / divisor * 100));
  } else {
    SetWatchText(labels, 12, type == 4 ? std::string("0") : Formatted("%-.0f", w.amount));
  }
}

}  // namespace

void TRendForm::BuildWatchPage() {
  // Label 1 stands for the whole set, since all labels are made in one go; later calls return
  // here. The panel is the labels' Qt parent and deletes them with itself.
  if (!WatchPanel() || WatchPageLabels[1]) return;
  for (const WatchRow& row : kRows) {
    WatchPageLabels[row.caption] = new QLabel(QString::fromUtf8(row.text), WatchPanel());
    for (int v : row.values) {
      if (v) WatchPageLabels[v] = new QLabel(WatchPanel());
    }
  }
  for (QLabel* label : WatchPageLabels) {
    // Indices 0, 14 and 15 belong to no row, so their entries have no label to resize.
    if (label) label->resize(WatchPanel()->Width() - 2, kRow);
  }
}

void TRendForm::FillWatchPage(int x, const ChartPoint* point, const TickRecord* tick, bool historyDay) {
  if (!WatchPanel()) return;
  BuildWatchPage();
  const TrendAttr a = Attr();
  // Set on every fill, since the view can change to an instrument of another kind while the labels
  // stay.
  WatchPageLabels[11]->setText(QString::fromUtf8(a.IsStockLike() ? "金额" : "持仓"));
  ArrangeWatchRows(Shell().App().Settings(), WatchPageLabels, *WatchPanel(), historyDay);
  if (!point && !tick) {
    // Nothing under the cross-hair: dashes replace the values and the clock line goes blank, so no
    // figures of an earlier point remain.
    SetWatchText(WatchPageLabels, 6, kEmpty);
    SetWatchText(WatchPageLabels, 13, "");
    for (int v : {7, 8, 17, 9, 10, 12}) SetWatchText(WatchPageLabels, v, kEmpty);
    return;
  }

  WatchValues w;
  if (tick) {
    w = {tick->time, tick->price, tick->volume, tick->amount};
  } else {
    const TickData* day = Trend.Day(Trend.CursorDay);
    // A trend point carries only hour and minute; the date comes from the day at CursorDay, which
    // must therefore already match the point.
    w.time = MakePackedTime(day ? PackedYear(day->TradeDate) : 0, day ? PackedMonth(day->TradeDate) : 0,
                            day ? PackedDay(day->TradeDate) : 0, static_cast<unsigned>(point->hour),
                            static_cast<unsigned>(point->minute));
    w.raw = point->price;
    w.volume = point->volume;
    w.amount = point->amount;
  }
  // Done on the full date and time, so a shift across midnight also changes the date shown.
  ShiftToZoneTime(Shell().App().Settings().timeZones, a.stock.market, a.group, w.time);
  char text[32];
  std::snprintf(text, sizeof text, "%u%02u%02u", PackedYear(w.time), PackedMonth(w.time), PackedDay(w.time));
  SetWatchText(WatchPageLabels, 6, text);
  std::snprintf(text, sizeof text, "%02u:%02u", PackedHour(w.time), PackedMinute(w.time));
  SetWatchText(WatchPageLabels, 13, text);
  // The average is read from the chart's average line at x, not from the point or tick itself.
  const double average = (attributes.viewFlags & kTrendTickChart) ? TickChart.AverageAtX(x) : Trend.AverageAtX(x);
  FillWatchValues(Shell().App().Settings(), WatchPageLabels, a, w, average, tick != nullptr, historyDay);
}

}  // namespace zenterm
