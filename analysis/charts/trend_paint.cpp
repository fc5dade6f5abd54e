/*
 * Paints the trend and the tick chart into a device context, from curves and grid lines whose
 * coordinates the chart objects already hold. The helpers at the top work out rectangles and texts
 * without a device context. PaintTrend and PaintTick each build a ChartTools, which saves the
 * context and fills the background, then paint grids, curves and captions in layers, restore the
 * context and lay the load progress on top. Colours, fonts and time zones come from the settings
 * in ChartPaintInput. GDI objects live in handles that delete them at scope end, so each must be
 * deselected before its handle goes.
 */
#include "analysis/charts/trend_paint.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "analysis/charts/multi_day_trend.h"
#include "analysis/charts/tick_chart.h"
#include "analysis/charts/tick_series.h"
#include "analysis/core/packed_time.h"
#include "analysis/core/time_zones.h"
#include "analysis/core/user_settings.h"
#include "analysis/formula/paint/paint_support.h"
#include "analysis/shell/shell_fonts.h"
#include "platform/gdi_handles.h"
#include "platform/text.h"

namespace zenterm {

// The chart gets the client area less the panel's strip. With a client width of 800 and a panel of
// 200, it spans 200 to 800 when the panel is on the left and 0 to 600 when it is on the right.
plat::RECT ChartRectOf(int clientWidth, int clientHeight, bool panelVisible, bool panelOnLeft, int panelWidth) {
  plat::RECT r{0, 0, clientWidth, clientHeight};
  if (panelVisible) {
    if (panelOnLeft) {
      r.left = panelWidth;
    } else {
      r.right = clientWidth - panelWidth;
    }
  }
  return r;
}

// Gives no strip once loading has reached 100 or when the chart is narrower than 4 pixels, so
// PaintLoadProgress can be called after every paint. A chart 600 wide at 45 percent gives a strip
// of 270.
std::optional<plat::RECT> LoadProgressStrip(const plat::RECT& chart, std::uint32_t percent) {
  if (percent >= 100 || chart.right - chart.left < 4) return std::nullopt;
  // The product is formed in 64 bits, so that width times percent cannot overflow an int before
  // the division.
  const int width = static_cast<int>(static_cast<long long>(chart.right - chart.left) * percent / 100);
  return plat::RECT{chart.left, chart.top, chart.left + width, chart.top + 18};
}

std::string LoadProgressText(std::uint32_t percent) {
  // The longest 32-bit number has 10 digits; with the percent sign and the terminator that makes
  // 12 bytes.
  char text[16];
  std::snprintf(text, sizeof text, "%u%%", percent);
  return text;
}

// Gives up the percent strip, down to 2 pixels, when both label strips would nearly fill the
// chart. Widths of 50 and 45 in a chart of 100 give 2, as 95 reaches 90; in a chart of 400 the
// margin stays 45.
int PercentMargin(int valueWidth, int percentWidth, int chartWidth) {
  return valueWidth + percentWidth >= chartWidth - 10 ? 2 : percentWidth;
}

// Zero means no price and shows as dashes. Otherwise the stored integer is scaled by the divisor:
// 352000 with divisor 100 and 2 decimals reads "3520.00". A divisor of 0 counts as 1, which avoids
// a division by zero.
std::string HeaderPriceText(std::uint32_t value, std::uint32_t divisor, int decimals) {
  if (value == 0) return "---";
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value) / (divisor ? divisor : 1));
  return text;
}

// Both prices must be known, since the change is measured against the previous close. A last of
// 3630 against 3600, with divisor 1 and no decimals, reads "3630 +0.83%".
std::string HeaderLastText(std::uint32_t last, std::uint32_t previousClose, std::uint32_t divisor, int decimals) {
  if (last == 0 || previousClose == 0) return "---";
  // Converted before subtracting: the prices are unsigned, and a fall would otherwise wrap to a
  // huge number.
  const double change = (static_cast<double>(last) - previousClose) * 100.0 / previousClose;
  char text[64];
  std::snprintf(text, sizeof text, "%.*f %+.2f%%", decimals, static_cast<double>(last) / (divisor ? divisor : 1),
                change);
  return text;
}

// Several days take precedence over history. The date is read only for a single history day, so
// other callers may pass 0.
std::string TrendTitle(const std::string& nameUtf8, const std::string& code, int dayCount, bool history,
                       std::uint32_t packedDate) {
  char text[128];
  if (dayCount > 1) {
    std::snprintf(text, sizeof text, "%s(%s) 最近%u日", nameUtf8.c_str(), code.c_str(), static_cast<unsigned>(dayCount));
  } else if (history) {
    std::snprintf(text, sizeof text, "%s(%s) %u年%u月%u日", nameUtf8.c_str(), code.c_str(), PackedYear(packedDate),
                  PackedMonth(packedDate), PackedDay(packedDate));
  } else {
    std::snprintf(text, sizeof text, "%s(%s)", nameUtf8.c_str(), code.c_str());
  }
  return text;
}

// Pixels from the title's start to the quote header. The cases must stay in step with TrendTitle,
// because the dated title is the longest and needs the widest offset, while a bare name and code
// needs the least.
int QuoteHeaderOffset(int dayCount, bool history) {
  if (dayCount > 1) return 160;
  return history ? 195 : 106;
}

}  // namespace zenterm

// ---- Painting

namespace zenterm {

namespace {

// A theme font in its own weight or forced to normal weight (legends).
plat::GdiHandle<plat::HFONT> ThemeFont(const UtilSettings& settings, int n, bool allowBold) {
  // Font numbers count from 1, the array from 0. The caller has to keep the returned handle alive
  // for as long as the font is selected.
  const FontSetting& f = settings.fonts[n - 1];
  return CreateSwissFont(f.height, allowBold && f.bold == 1, plat::FieldToUtf8(f.face, sizeof f.face));
}

int TextWidth(plat::HDC dc, std::string_view text) {
  plat::SIZE size{};
  plat::GetTextExtentPoint32(dc, text, size);
  return size.cx;
}

plat::COLORREF KindColor(const UtilSettings& settings, std::uint8_t kind, plat::COLORREF current) {
  switch (kind) {
    case 1: return ThemeColor(settings, colour::kRise);   // above the reference: rise
    case 2: return ThemeColor(settings, colour::kUnchanged);
    case 3: return ThemeColor(settings, colour::kFall);   // below: fall
    // Other kinds keep the colour passed in. The grid painters pass the current text colour, so
    // such a line inherits the colour of the line before it.
    default: return current;
  }
}

// LineTo leaves out the end pixel, which is why several callers pass an end one pixel further.
void Segment(plat::HDC dc, int x1, int y1, int x2, int y2) {
  plat::MoveToEx(dc, x1, y1, nullptr);
  plat::LineTo(dc, x2, y2);
}

// One pixel for a single point, else a polyline; the trend's last horizontal segment ends one
// pixel further so its end point shows.
void Curve(plat::HDC dc, const ChartPoint* points, int count, plat::COLORREF colour, bool extendFlatEnd) {
  if (!points || count < 1) return;
  if (count == 1) {
    plat::SetPixel(dc, points[0].x, points[0].y, colour);
    return;
  }
  std::vector<plat::POINT> line(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) line[i] = {points[i].x, points[i].y};
  // A count of at least 2 is certain here, because single points returned above, so reading the
  // last two entries stays inside the vector.
  if (extendFlatEnd && line[count - 1].y == line[count - 2].y) line[count - 1].x += 1;
  plat::GdiHandle pen(plat::CreatePen(plat::PS_SOLID, 1, colour));
  plat::HPEN old = plat::SelectObject(dc, pen.get());
  plat::Polyline(dc, line.data(), count);
  // The old pen goes back before the handle deletes the new one; GDI does not delete an object
  // that is still selected.
  plat::SelectObject(dc, old);
}

void VolumeBars(const UtilSettings& settings, plat::HDC dc, const ChartPoint* points, int count, int bottom) {
  if (!points) return;
  plat::GdiHandle pen(plat::CreatePen(plat::PS_SOLID, 1, ThemeColor(settings, colour::kVolume)));
  plat::HPEN old = plat::SelectObject(dc, pen.get());
  for (int i = 0; i < count; ++i) {
    // Bars stand 2 pixels above the bottom, clear of the thick base line. With the bottom at 400
    // they start at 398, and a point at 398 or lower on the screen draws nothing.
    if (points[i].y < bottom - 2) Segment(dc, points[i].x, bottom - 2, points[i].x, points[i].y);
  }
  plat::SelectObject(dc, old);
}

void Text(plat::HDC dc, int x, int y, std::string_view text) { plat::TextOut(dc, x, y, text); }

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string PriceFormat(int decimals) {
  char format[16];
  // The doubled percent sign leaves a single one in the result, so 2 decimals give "%6.2f", a
  // format that is then passed to Format.
  std::snprintf(format, sizeof format, "%%6.%df", decimals);
  return format;
}

// Volumes of index-like markets are counted in hundreds.
bool VolumeInHundreds(const TrendAttr& a) { return a.marketType == 1 || a.marketType == 4 || a.NoTickDetail(); }

// The separator between chart and info panel.
void PanelSeparator(plat::HDC dc, const ChartPaintInput& in) {
  if (!in.panelVisible) return;
  // The right edge of a rectangle lies just outside it, so the line is drawn one pixel in to stay
  // within the chart.
  const int x = in.panelOnLeft ? in.chart.left : in.chart.right - 1;
  Segment(dc, x, in.chart.top, x, in.chart.bottom);
}

// Slots 8 and 9 of the caption array hold the position of the curve names, 16 and 17 that of the
// volume names. A hidden x drops its whole group.
void Legend(const UtilSettings& settings, plat::HDC dc, const std::int32_t* caption, const char* first, bool average, bool volumePane) {
  plat::GdiHandle font = ThemeFont(settings, 16, false);
  plat::HFONT old = plat::SelectObject(dc, font.get());
  // One character's width serves as the spacing unit. The first caption has four characters and
  // the second starts at 5 units; the volume caption has three and its neighbour starts at 4,
  // leaving one character blank in both cases.
  const int w = TextWidth(dc, "分");
  if (caption[8] != kCaptionHidden) {
    plat::SetTextColor(dc, ThemeColor(settings, colour::kPriceLine));
    Text(dc, caption[8], caption[9], first);
    if (average) {
      plat::SetTextColor(dc, ThemeColor(settings, colour::kAverageLine));
      Text(dc, caption[8] + 5 * w, caption[9], "均线");
    }
  }
  if (volumePane && caption[16] != kCaptionHidden) {
    plat::SetTextColor(dc, ThemeColor(settings, colour::kVolume));
    Text(dc, caption[16], caption[17], "成交量");
    plat::SetTextColor(dc, ThemeColor(settings, colour::kOpenInterestLine));
    Text(dc, caption[16] + 4 * w, caption[17], "持仓量");
  }
  plat::SelectObject(dc, old);
}

void Title(const UtilSettings& settings, plat::HDC dc, int x, int y, const std::string& text) {
  plat::GdiHandle font = ThemeFont(settings, 16, true);
  plat::HFONT old = plat::SelectObject(dc, font.get());
  plat::SetTextColor(dc, ThemeColor(settings, colour::kChartTitle));
  Text(dc, x, y, text);
  plat::SelectObject(dc, old);
}

// Volume grid lines of a trend day or of the tick chart. leftLabels / rightLabels: which side
// carries labels; widen: the last line is one pixel longer on each side.
void VolumeGridLines(const UtilSettings& settings, plat::HDC dc, const GridLine* grid, int count, const TrendAttr& a,
                     bool leftLabels, bool rightLabels, int leftGap, int rightGap, bool widenLast, bool lastFull,
                     int fullLeft, int fullRight, plat::HPEN thin, plat::HPEN thick) {
  plat::SetTextColor(dc, ThemeColor(settings, colour::kVolume));
  for (int i = 0; i < count; ++i) {
    const GridLine& g = grid[i];
    // The last entry is the pane's base line: drawn with the thick pen and left without a label.
    // The thin pen is selected again at once, as the other lines rely on it.
    if (i == count - 1) {
      plat::SelectObject(dc, thick);
      if (lastFull) {
        Segment(dc, fullLeft, g.y1, fullRight, g.y2);
      } else {
        Segment(dc, widenLast ? g.x1 - 1 : g.x1, g.y1, g.x2 + 1, g.y2);
      }
      plat::SelectObject(dc, thin);
      continue;
    }
    Segment(dc, g.x1, g.y1, widenLast ? g.x2 + 1 : g.x2, g.y2);
    if (!g.labelShown) continue;
    if (leftLabels) {
      // Index-like markets show hundreds, so a grid value of 125000 is labelled 1250.
      const std::string t = Format("%-.0f", VolumeInHundreds(a) ? g.value / 100.0 : g.value);
      Text(dc, g.x1 - TextWidth(dc, t) - leftGap, g.y1 - 5, t);
    }
    if (rightLabels) {
      if (a.IsFutures()) {
        // Open interest is labelled only up to the middle line: with 5 lines, those at index 0, 1
        // and 2. The volume colour is set again afterwards because the next line's left label uses
        // it.
        if (i <= count / 2) {
          plat::SetTextColor(dc, ThemeColor(settings, colour::kOpenInterestLine));
          Text(dc, g.x2 + 2, g.y1 - 5, Format("%-.0f", g.value2));
          plat::SetTextColor(dc, ThemeColor(settings, colour::kVolume));
        }
      } else {
        char t[32];
        // The cast drops the fraction, so 12.7 is shown as +12%.
        std::snprintf(t, sizeof t, "%+d%%", static_cast<int>(g.percent));
        Text(dc, g.x2 + rightGap, g.y1 - 5, t);
      }
    }
  }
}

// What both charts start with: the background filled, the grid pens, the fonts, the 1-pixel
// pen and the base font selected with the rise colour as text colour. The caller restores the DC.
struct ChartTools {
  // The context is saved in the initialiser list, before anything is selected into it, so
  // restoring to that state also deselects these pens and fonts.
  ChartTools(plat::HDC dc, const ChartPaintInput& in)
      : settings(in.settings),
        saved(plat::SaveDC(dc)),
        thin(plat::CreatePen(plat::PS_SOLID, 1, ThemeColor(settings, colour::kGrid))),
        thick(plat::CreatePen(plat::PS_SOLID, 2, ThemeColor(settings, colour::kGrid))),
        baseFont(ThemeFont(settings, 16, false)),
        axisFont(ThemeFont(settings, 6, true)),
        timeFont(ThemeFont(settings, 7, true)) {
    plat::SetBkMode(dc, plat::TRANSPARENT);
    plat::GdiHandle background(plat::CreateSolidBrush(ThemeColor(settings, colour::kBackground)));
    plat::FillRect(dc, in.chart, background.get());
    plat::SelectObject(dc, thin.get());
    plat::SelectObject(dc, baseFont.get());
    plat::SetTextColor(dc, ThemeColor(settings, colour::kFall));
  }
  // Must stay the first member. Members are initialised in the order they are declared, and the
  // pens and fonts below read their colours and faces through it.
  const UtilSettings& settings;
  // The level for RestoreDC. It has to be restored while this object is alive, since its
  // destructor deletes pens and fonts that may still be selected.
  int saved;
  plat::GdiHandle<plat::HPEN> thin, thick;
  plat::GdiHandle<plat::HFONT> baseFont, axisFont, timeFont;
};

// One day of the trend as painted: its place among the days and the tools.
struct TrendDayPaint {
  // The references and the dotted pen are borrowed from PaintTrend, so this record is good only
  // within one pass of its day loop.
  plat::HDC dc;
  const CMultiTrend& trend;
  const TickData& day;
  const ChartPaintInput& in;
  const ChartTools& tools;
  plat::HPEN dotted;
  int dayCount;
  bool first, last;
  bool volumePane;
  int volTop, volBottom;
};

// A past day's plot areas in the past-day colour, the axes' label strips left out.
void PaintPastDayFill(const TrendDayPaint& p) {
  const TickData& day = p.day;
  plat::GdiHandle fill(plat::CreateSolidBrush(ThemeColor(p.in.settings, colour::kPastDayBackground)));
  plat::RECT box = day.DayRect;
  // Only the first day has price labels on its left and only the last has percents on its right. A
  // day in between is filled from edge to edge, and a single day gives up both strips.
  if (p.first) box.left += p.trend.ValueWidth;
  if (p.last) box.right -= p.trend.PercentWidth;
  plat::FillRect(p.dc, plat::RECT{box.left, box.top + 2 * day.TitleHeight, box.right, day.PriceRect.bottom},
                 fill.get());
  if (p.volumePane) {
    plat::FillRect(p.dc,
                   plat::RECT{box.left, day.VolumeRect.top + day.TitleHeight, box.right,
                              day.VolumeRect.bottom - day.TimeAxisHeight},
                   fill.get());
  }
}

// Price grid with the values left of the first day and the percents right of the last, then
// the pane frame.
void PaintDayPriceGrid(const TrendDayPaint& p) {
  const plat::HDC dc = p.dc;
  const TickData& day = p.day;
  plat::SelectObject(dc, p.tools.axisFont.get());
  const std::string priceFormat = PriceFormat(day.Decimals);
  const int unit = PriceUnit(*p.in.attr);
  for (int i = 0; i < day.PriceGridCount; ++i) {
    const GridLine& g = day.PriceGrid[i];
    Segment(dc, g.x1, g.y1, g.x2 + 1, g.y2);
    // Kind 2 marks the unchanged reference line, which gets a second stroke one pixel higher to
    // stand out.
    if (g.colorKind == 2) Segment(dc, g.x1, g.y1 - 1, g.x2 + 1, g.y2 - 1);
    // Set before the label check, so that unlabelled lines also pass their colour on to a
    // following line of unknown kind.
    plat::SetTextColor(dc, KindColor(p.in.settings, g.colorKind, plat::GetTextColor(dc)));
    if (i == day.PriceGridCount - 1 || !g.labelShown) continue;
    // Without a divisor there is no price to show, so the value is left out while the percent is
    // still written.
    if (p.first && day.PriceDivisor) {
      const std::string t = Format(priceFormat.c_str(), static_cast<double>(g.value) * unit / day.PriceDivisor);
      Text(dc, g.x1 - TextWidth(dc, t) - 2, g.y1 - 5, t);
    }
    if (p.last) Text(dc, g.x2 + 3, g.y1 - 5, Format("%+.2f%%", g.percent));
  }
  Segment(dc, day.Borders[0].x1, day.Borders[0].y1, day.Borders[0].x2, day.Borders[0].y2);
  plat::SelectObject(dc, p.tools.thick.get());
  Segment(dc, day.Borders[1].x1, day.Borders[1].y1, day.Borders[1].x2, day.Borders[1].y2);
  plat::SelectObject(dc, p.tools.thin.get());
}

// Time lines: every other major line dotted, starting dotted for market 3 group 3.
void PaintDayTimeLines(const TrendDayPaint& p) {
  const plat::HDC dc = p.dc;
  const TickData& day = p.day;
  const TrendAttr& a = *p.in.attr;
  bool solidPhase = !(a.stock.market == 3 && a.group == 3);
  const int volDrawBottom = p.volumePane ? p.volBottom : -1;
  for (int i = 0; i < day.TimeGridCount; ++i) {
    const TimeLine& t = day.TimeGrid[i];
    // The first and last lines are the day's edges: drawn even when not marked as drawn, solid,
    // and without advancing the phase. The alternation therefore counts only the visible inner
    // lines.
    const bool edge = i == 0 || i == day.TimeGridCount - 1;
    if (!t.drawn && !edge) continue;
    bool solid = true;
    if (!edge) {
      solid = solidPhase;
      solidPhase = !solidPhase;
    }
    plat::SelectObject(dc, solid ? p.tools.thin.get() : p.dotted);
    Segment(dc, t.x1, t.y1, t.x2, t.y2);
    if (p.volumePane) Segment(dc, t.x1, p.volTop, t.x2, p.volBottom);
    plat::SelectObject(dc, p.tools.thin.get());
    // Roles 1 and 2 close the left edge, and roles 1 and 3 the right edge below. This stroke runs
    // from the price pane to the bottom of the volume pane, bridging the gap the two separate
    // segments leave.
    if (i == 0 && (day.DayRole == 1 || day.DayRole == 2)) {
      Segment(dc, t.x1, t.y1, t.x2, p.volumePane ? volDrawBottom : t.y2);
    }
    if (i == day.TimeGridCount - 1 && (day.DayRole == 1 || day.DayRole == 3)) {
      Segment(dc, t.x1, t.y1, t.x2, p.volumePane ? volDrawBottom : t.y2);
      PanelSeparator(dc, p.in);
    }
  }
}

// The curves and volume pane, the time labels (or one date per day when several are shown),
// and over the first day the title, the legend and the quote header.
void PaintDayCurvesAndCaptions(const TrendDayPaint& p) {
  const plat::HDC dc = p.dc;
  const TickData& day = p.day;
  const ChartPaintInput& in = p.in;
  const int n = p.dayCount;
  const int points = day.PointCount();
  // The average needs two points to be drawn, while the price curve shows even a single one as a
  // pixel.
  if (points >= 2) Curve(dc, day.AveragePoints, points, ThemeColor(p.in.settings, colour::kAverageLine), true);
  Curve(dc, day.PricePoints, points, ThemeColor(p.in.settings, colour::kPriceLine), true);
  if (p.volumePane) {
    plat::SelectObject(dc, p.tools.axisFont.get());
    VolumeGridLines(p.in.settings, dc, day.VolumeGrid, day.VolumeGridCount, *in.attr, p.first, p.last, 2, 3, true,
                    false, 0, 0, p.tools.thin.get(), p.tools.thick.get());
    VolumeBars(p.in.settings, dc, day.VolumePoints, points, p.volBottom);
  }
  plat::SelectObject(dc, p.tools.timeFont.get());
  plat::SetTextColor(dc, ThemeColor(p.in.settings, colour::kChartTitle));
  if (n == 1) {
    for (int i = 0; i < day.TimeLabelCount; ++i) {
      if (day.TimeLabels[i].shown) Text(dc, day.TimeLabels[i].x, day.TimeLabels[i].y, day.TimeLabels[i].text);
    }
  } else if (day.TimeLabelCount > 0) {
    Text(dc, day.TimeLabels[0].x + day.TimeLabelWidth / 2, day.TimeLabels[0].y, day.DateText);
  }
  // Drawn after the volume bars, so that the bars do not cover the open interest curve.
  if (p.volumePane) Curve(dc, day.OiPoints, points, ThemeColor(p.in.settings, colour::kOpenInterestLine), true);
  if (!p.first) return;
  const bool history = n == 1 && day.IsHistory;
  // The first two slots hold the title's position. A hidden title also suppresses the quote
  // header, which is placed relative to it.
  const int tx = day.CaptionPos[0], ty = day.CaptionPos[1];
  if (tx != kCaptionHidden) Title(in.settings, dc, tx, ty + 1, TrendTitle(in.nameUtf8, in.code, n, history, day.TradeDate));
  Legend(in.settings, dc, day.CaptionPos, "分时走势", true, p.volumePane);
  if (tx != kCaptionHidden && in.loadProgress >= 100 && !in.panelVisible) {
    PaintQuoteHeader(in.settings, dc, tx + QuoteHeaderOffset(n, history), in.clientWidth, *in.attr);
  }
}

// The tick chart's price grid with values left and percents right, the bottom line across
// the chart; then the plot frame.
void PaintTickPriceGrid(plat::HDC dc, const Tick& tick, const ChartPaintInput& in, const ChartTools& tools) {
  plat::SelectObject(dc, tools.axisFont.get());
  const std::string priceFormat = PriceFormat(tick.Decimals);
  const int unit = PriceUnit(*in.attr);
  for (int i = 0; i < tick.PriceGridCount; ++i) {
    const GridLine& g = tick.PriceGrid[i];
    // The last grid line is the lower limit of the price plot. It runs over the full chart width
    // instead of the plot width, in the thick pen, and carries no label.
    if (i == tick.PriceGridCount - 1) {
      plat::SelectObject(dc, tools.thick.get());
      Segment(dc, in.chart.left, g.y1, in.chart.right, g.y2);
      plat::SelectObject(dc, tools.thin.get());
    } else {
      Segment(dc, g.x1, g.y1, g.x2, g.y2);
    }
    if (g.colorKind == 2) Segment(dc, g.x1, g.y1 - 1, g.x2, g.y2 - 1);
    plat::SetTextColor(dc, KindColor(in.settings, g.colorKind, plat::GetTextColor(dc)));
    if (i == tick.PriceGridCount - 1 || !g.labelShown) continue;
    if (tick.PriceDivisor) {
      const std::string t = Format(priceFormat.c_str(), static_cast<double>(g.value) * unit / tick.PriceDivisor);
      Text(dc, g.x1 - TextWidth(dc, t) - 1, g.y1 - 5, t);
    }
    Text(dc, g.x2 + 2, g.y1 - 5, Format("%+.2f%%", g.percent));
  }
  // The frame's two sides stand at the label margins, from below the title to above the time axis,
  // so they pass through the volume pane as well.
  Segment(dc, in.chart.left + tick.LeftMargin, in.chart.top + tick.TitleHeight, in.chart.left + tick.LeftMargin,
          in.chart.bottom - tick.TimeAxisHeight);
  Segment(dc, in.chart.right - tick.RightMargin, in.chart.top + tick.TitleHeight, in.chart.right - tick.RightMargin,
          in.chart.bottom - tick.TimeAxisHeight);
  PanelSeparator(dc, in);
  Segment(dc, tick.Borders[0].x1, tick.Borders[0].y1, tick.Borders[0].x2, tick.Borders[0].y2);
  plat::SelectObject(dc, tools.thick.get());
  Segment(dc, tick.Borders[1].x1, tick.Borders[1].y1, tick.Borders[1].x2, tick.Borders[1].y2);
  plat::SelectObject(dc, tools.thin.get());
}

// The visible ticks' times in the zone's time, spaced out along the axis.
void PaintTickTimeLabels(plat::HDC dc, const Tick& tick, const TrendAttr& a, const TimeZoneTable& zones, int points,
                         int labelY) {
  // A space's width more than a label: labels a pixel or two apart read as one ("14:2014:30").
  const int labelWidth = TextWidth(dc, "00:00 ");
  // Parallel lists, one entry per visible tick, handed to PickTickTimeLabels, which chooses the
  // labels to write given the width each one needs.
  std::vector<int> xs, hours, minutes;
  for (int k = 0; k < points; ++k) {
    const int index = k + tick.FirstIndex;
    // Stops at the first index outside the tick array. A first index of -1, as set when the chart
    // is switched or refreshed, therefore gives no labels.
    if (index < 0 || index >= tick.TickCount) break;
    // Works on a copy, because the shift to zone time changes it in place and the series must keep
    // its own time.
    PackedTime t = tick.Ticks[index].time;
    ShiftToZoneTime(zones, a.stock.market, a.group, t);
    xs.push_back(tick.PricePoints[k].x);
    hours.push_back(static_cast<int>(PackedHour(t)));
    minutes.push_back(static_cast<int>(PackedMinute(t)));
  }
  for (const TickTimeLabel& l :
       PickTickTimeLabels(xs.data(), hours.data(), minutes.data(), static_cast<int>(xs.size()), labelWidth)) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", l.hour, l.minute);
    Text(dc, l.x, labelY, text);
  }
}

}  // namespace

// Paints the days from oldest to newest, each one complete before the next. Without any day, only
// the background and the load progress appear.
void PaintTrend(plat::HDC dc, const CMultiTrend& trend, const ChartPaintInput& in) {
  ChartTools tools(dc, in);
  plat::LOGBRUSH dotBrush;
  dotBrush.lbStyle = plat::BS_SOLID;
  dotBrush.lbColor = ThemeColor(in.settings, colour::kGrid);
  plat::GdiHandle dotted(
      plat::ExtCreatePen(plat::PS_GEOMETRIC | plat::PS_DOT | plat::PS_ENDCAP_FLAT, 1, dotBrush));

  const int n = trend.DayCount();
  for (int d = 0; d < n; ++d) {
    const TickData& day = *trend.Day(d);
    // The values follow the field order of TrendDayPaint, so a field added there has to be added
    // here too. The pane rows start at -1 and are set by VolumeSpan on the next line.
    TrendDayPaint p{dc, trend, day, in, tools, dotted.get(), n, d == 0, d == n - 1, day.PriceRatio <= 0.9f, -1, -1};
    day.VolumeSpan(p.volTop, p.volBottom);
    // The fill comes first, since it would otherwise cover the day's grid and curves.
    if (day.IsHistory) PaintPastDayFill(p);
    PaintDayPriceGrid(p);
    PaintDayTimeLines(p);
    PaintDayCurvesAndCaptions(p);
  }
  // Restored before the progress strip is drawn, so that the strip starts from the caller's state,
  // and before the pens and fonts are destroyed on return.
  plat::RestoreDC(dc, tools.saved);
  PaintLoadProgress(in.settings, dc, in.chart, in.loadProgress);
}

// Runs the same sequence as PaintTrend for one stretch of ticks: grid, curves, times, volume pane,
// captions, restore, progress. There are no day roles here, so both label sides are written.
void PaintTick(plat::HDC dc, const Tick& tick, const ChartPaintInput& in) {
  const TrendAttr& a = *in.attr;
  ChartTools tools(dc, in);
  const bool volumePane = tick.PriceRatio <= 0.9f;
  int volTop = -1, volBottom = -1;
  tick.VolumeSpan(volTop, volBottom);
  PaintTickPriceGrid(dc, tick, in, tools);

  // A negative count of visible ticks is taken as none.
  const int points = tick.VisibleTicks > 0 ? tick.VisibleTicks : 0;
  if (tick.ShowAverage) Curve(dc, tick.AveragePoints, points, ThemeColor(in.settings, colour::kAverageLine), false);
  Curve(dc, tick.PricePoints, points, ThemeColor(in.settings, colour::kPriceLine), false);
  if (points > 1 && tick.PricePoints && tick.Ticks) {
    plat::SelectObject(dc, tools.timeFont.get());
    plat::SetTextColor(dc, ThemeColor(in.settings, colour::kChartTitle));
    // The times go one pixel below the lowest pane: under the volume pane if there is one,
    // otherwise at the top of the strip kept for the time axis.
    PaintTickTimeLabels(dc, tick, a, in.settings.timeZones, points,
                        (volumePane ? volBottom : in.chart.bottom - tick.TimeAxisHeight) + 1);
  }
  if (volumePane) {
    plat::SelectObject(dc, tools.axisFont.get());
    const plat::RECT vol = tick.VolumePlotRect();
    // The base line is drawn across the whole volume plot, while the other lines keep their own
    // ends.
    VolumeGridLines(in.settings, dc, tick.VolumeGrid, tick.VolumeGridCount, a, true, true, 1, 2, false, false, vol.left,
                    vol.right, tools.thin.get(), tools.thick.get());
    VolumeBars(in.settings, dc, tick.VolumePoints, points, volBottom);
    Curve(dc, tick.OiPoints, points, ThemeColor(in.settings, colour::kOpenInterestLine), false);
  }
  if (tick.CaptionPos[0] != kCaptionHidden) {
    // One day, no history and a date of 0 select the plain form of the title, just name and code.
    Title(in.settings, dc, tick.CaptionPos[0], tick.CaptionPos[1], TrendTitle(in.nameUtf8, in.code, 1, false, 0));
    if (in.loadProgress >= 100 && !in.panelVisible) {
      PaintQuoteHeader(in.settings, dc, tick.CaptionPos[0] + kTickQuoteHeaderOffset, in.clientWidth, a);
    }
  }
  Legend(in.settings, dc, tick.CaptionPos, "闪电走势", tick.ShowAverage != 0, volumePane);
  plat::RestoreDC(dc, tools.saved);
  PaintLoadProgress(in.settings, dc, in.chart, in.loadProgress);
}

void PaintLoadProgress(const UtilSettings& settings, plat::HDC dc, const plat::RECT& chart, std::uint32_t percent) {
  const std::optional<plat::RECT> strip = LoadProgressStrip(chart, percent);
  if (!strip) return;
  plat::GdiHandle fill(plat::CreateSolidBrush(ThemeColor(settings, colour::kVolume)));
  plat::FillRect(dc, *strip, fill.get());
  plat::GdiHandle font = ThemeFont(settings, 16, true);
  plat::HFONT old = plat::SelectObject(dc, font.get());
  plat::SetBkMode(dc, plat::TRANSPARENT);
  // The text is written in the background colour so that it reads against the volume-coloured
  // strip.
  plat::SetTextColor(dc, ThemeColor(settings, colour::kBackground));
  Text(dc, strip->left + 2, strip->top + 3, LoadProgressText(percent));
  plat::SelectObject(dc, old);
}

// x works as a writing position: each text is measured after it is drawn and moves x to the start
// of the next, so the order of the calls is the order on screen.
void PaintQuoteHeader(const UtilSettings& settings, plat::HDC dc, int x, int clientWidth, const TrendAttr& a) {
  const int saved = plat::SaveDC(dc);
  plat::GdiHandle fill(plat::CreateSolidBrush(ThemeColor(settings, colour::kBackground)));
  // Clears the header's band from x rightwards, so that a shorter text leaves nothing of a longer
  // earlier one behind.
  plat::FillRect(dc, plat::RECT{x, 3, clientWidth - 1, 18}, fill.get());
  plat::GdiHandle font = ThemeFont(settings, 16, true);
  plat::SelectObject(dc, font.get());
  plat::SetBkMode(dc, plat::TRANSPARENT);
  const RealQuote& q = a.quote;
  // The time is packed with the seconds in bits 0 to 5, the minutes in 6 to 11 and the hour from
  // bit 12. 38799 is 9 * 4096 + 30 * 64 + 15, which reads 09:30:15.
  int hour = static_cast<int>((q.timeOfDay >> 12) & 0x1F);
  // Only the hour is moved to the zone's time; minutes and seconds are shown as received.
  ShiftZoneHour(settings.timeZones, a.stock.market, a.group, hour);
  char clock[40];
  std::snprintf(clock, sizeof clock, "[%02d:%02d:%02d] 最新:", hour, static_cast<int>((q.timeOfDay >> 6) & 0x3F),
                static_cast<int>(q.timeOfDay & 0x3F));
  plat::SetTextColor(dc, ThemeColor(settings, colour::kChartTitle));
  Text(dc, x, 3, clock);
  x += TextWidth(dc, clock);
  const std::string lastText = HeaderLastText(q.last, q.previousClose, a.priceDivisor, a.decimals);
  plat::SetTextColor(dc, ThemeColor(settings, CompareColorIndex(q.last, q.previousClose) + 1));
  Text(dc, x, 3, lastText);
  x += TextWidth(dc, lastText);
  // Copies: the quote is a packed record.
  const std::uint32_t open = q.open, high = q.high, low = q.low, previousClose = q.previousClose;
  const std::pair<const char*, std::uint32_t> items[] = {
      {"今开:", open}, {"最高:", high}, {"最低:", low}, {"昨收:", previousClose}};
  for (const auto& [caption, value] : items) {
    // A gap of 8 pixels parts each item from the text before it, including the first from the last
    // price.
    x += 8;
    plat::SetTextColor(dc, ThemeColor(settings, colour::kChartTitle));
    Text(dc, x, 3, caption);
    x += TextWidth(dc, caption);
    const std::string t = HeaderPriceText(value, a.priceDivisor, a.decimals);
    // Each price is coloured by its comparison with the previous close. The previous close itself
    // is compared with its own value and so takes the colour for equal.
    plat::SetTextColor(dc, ThemeColor(settings, CompareColorIndex(value, q.previousClose) + 1));
    Text(dc, x, 3, t);
    x += TextWidth(dc, t);
  }
  // Also deselects the header font, which was selected without keeping the old one, before its
  // handle is destroyed.
  plat::RestoreDC(dc, saved);
}

}  // namespace zenterm
