// The K-line view's texts besides the panes: the real-time quote line in the title strip, the
// pane headers with indicator titles and values (whose rectangles the mouse code hit-tests), the
// cross-hair labels, the bar-info window and the load progress.
#include <algorithm>
#include <cstdio>
#include <string>

#include "analysis/charts/kline_chart_paint.h"
#include "analysis/charts/kline_bar_data.h"
#include "analysis/charts/kline_header.h"
#include "analysis/charts/kline_marks.h"
#include "analysis/charts/kline_overlay.h"
#include "analysis/charts/kline_panes.h"
#include "analysis/charts/kline_pointer.h"
#include "analysis/charts/kline_series.h"
#include "analysis/charts/kline_view_state.h"
#include "analysis/formula/chart_util.h"
#include "analysis/core/market_data.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/time_zones.h"
#include "analysis/core/user_settings.h"
#include "analysis/formula/paint/paint_support.h"
#include "platform/gdi.h"
#include "platform/msgwindow.h"
#include "platform/text.h"

namespace zenterm {

namespace {

// A DC for the call: the one given, else the window's, released at the end.
class CallDc {
 public:
  // A given DC stays the caller's and is not released. With neither a DC nor a window, get()
  // returns null, and the callers here then leave without drawing.
  CallDc(plat::HWND window, plat::HDC given) : window_(window), dc_(given) {
    if (!dc_ && window_) {
      dc_ = plat::GetDC(window_);
      own_ = true;
    }
  }
  ~CallDc() {
    if (own_ && dc_) plat::ReleaseDC(window_, dc_);
  }
  // A copy would release the same window DC a second time.
  CallDc(const CallDc&) = delete;
  CallDc& operator=(const CallDc&) = delete;
  plat::HDC get() const { return dc_; }

 private:
  plat::HWND window_;
  plat::HDC dc_;
  bool own_ = false;
};

// The length passed on is in bytes, not characters: a title of two Chinese characters is four
// bytes in GBK. The width is that of the font selected at the time.
int GbkWidth(plat::HDC dc, const std::string& gbk) {
  plat::SIZE size;
  plat::GetTextExtentPoint32A(dc, gbk.data(), static_cast<int>(gbk.size()), size);
  return size.cx;
}

// One digit stands for the line height of the selected font, so the font has to be selected before
// the call.
int GbkHeight(plat::HDC dc) {
  plat::SIZE size;
  plat::GetTextExtentPoint32A(dc, "0", 1, size);
  return size.cy;
}

// Null means no such market, no quotes for it, or an index at or past the instrument count.
// Otherwise the pointer leads into the market's own quote table, not to a copy.
const RealQuote* QuoteOf(const MarketRegistry& markets, const STKPTR& stock) {
  const TMarketData* market = markets.GetMarket(stock.market);
  if (!market || !market->quotes || stock.index >= market->instrumentCount) return nullptr;
  return &market->quotes[stock.index];
}

// A default rectangle counts as empty, which is how the label rectangles say that nothing is
// drawn.
bool Empty(const plat::RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Writes a text from x in the header, clipped at its right edge; returns the x after it.
int HeaderText(plat::HDC dc, const plat::RECT& header, int x, const std::string& gbk, plat::COLORREF color) {
  plat::SetTextColor(dc, color);
  plat::RECT clip{x, header.top, header.right, header.bottom};
  plat::ExtTextOutA(dc, x, header.top, plat::ETO_CLIPPED, &clip, gbk.data(), static_cast<int>(gbk.size()));
  // The full text width is added even when the text was clipped. Text 40 wide from x 90 in a
  // header ending at 100 returns 130, so callers must compare the result with the right edge
  // before using it as a position.
  return x + GbkWidth(dc, gbk);
}

}  // namespace

void KLineChartPaint::PaintQuoteLine(plat::HDC given) {
  // The quote line waits until the load progress stands at 100, and it gives way to the quote
  // panel when that is visible.
  if (s_.view.loadProgress != 100 || host_.QuotePanel().visible || !s_.view.nameEntry) return;
  CallDc dc(host_.Handle(), given);
  if (!dc.get()) return;
  plat::RECT client{};
  if (host_.Handle()) plat::GetClientRect(host_.Handle(), client);
  // The first 180 pixels of the chart's title strip are left untouched, while on the right the
  // line may run past the chart to the window's edge.
  const plat::RECT strip{s_.view.chartRect.left + 180, 0, std::max(s_.view.chartRect.right, client.right) - 1, kKLineTitleHeight};
  if (strip.right <= strip.left) return;
  {
    // The strip is cleared before the quote is looked up, so an old quote disappears even when
    // there is no new one. The texts are drawn with a transparent background and would otherwise
    // pile up.
    plat::GdiHandle<plat::HBRUSH> fill(plat::CreateSolidBrush(ThemeColor(settings_, colour::kBackground)));
    plat::FillRect(dc.get(), strip, fill.get());
  }
  const RealQuote* quote = QuoteOf(s_.markets, host_.Instrument());
  if (!quote) return;
  // The hour sits in the five bits from bit 12 upward: 0xE000 shifted by 12 gives 14. It is then
  // moved to the display zone in place.
  int hour = static_cast<int>((quote->timeOfDay >> 12) & 0x1F);
  ShiftZoneHour(settings_.timeZones, s_.view.nameEntry->market, s_.view.nameEntry->group, hour);
  // The font is declared before its selection, so it is destroyed after it and is not deleted
  // while still selected.
  plat::GdiHandle<plat::HFONT> font = CreateThemeFontOf(settings_, 16);
  Selected<plat::HFONT> useFont(dc.get(), font.get());
  plat::SetBkMode(dc.get(), plat::TRANSPARENT);
  int x = strip.left;
  // Captions share the title colour and each value takes its own. From x 180, a caption 30 wide
  // and a value 50 wide put the next caption at 268, with the gap of 8 included.
  for (const QuoteLineItem& item :
       QuoteLineItems(*quote, hour, DivisorOf(*s_.view.nameEntry), s_.view.nameEntry->decimals)) {
    plat::SetTextColor(dc.get(), ThemeColor(settings_, colour::kChartTitle));
    plat::TextOut(dc.get(), x, 3, item.caption);
    plat::SIZE size;
    plat::GetTextExtentPoint32(dc.get(), item.caption, size);
    x += size.cx;
    plat::SetTextColor(dc.get(), settings_.colors[item.valueColor]);
    plat::TextOut(dc.get(), x, 3, item.value);
    plat::GetTextExtentPoint32(dc.get(), item.value, size);
    x += size.cx + 8;
  }
}

namespace {

// One pane's header strip as its painters see it.
struct PaneHeader {
  plat::HDC dc;
  // PaintPaneTitles sets this anew for each pane; the other fields stay the same for the whole
  // pass.
  plat::RECT rect;
  plat::COLORREF titleColor;
  // This gives the title rectangles their height, so the area that can be hit follows the font and
  // not the strip.
  int textHeight;
  const UtilSettings& theme;
};

// The spread: its title, then its value at the partner's record of the slot (and the ratio of
// the difference for mode 2).
void PaintSpreadHeader(const PaneHeader& h, CZkIndex& head, const COverlappedStock& partner, const DataAgentTable& series,
                       const NameTableEntry* entry, PackedTime slotTime, const double (&spreadRange)[4]) {
  static constexpr const char* kFields[4] = {"开盘价", "最高价", "最低价", "收盘价"};
  const std::string own = plat::FieldToString(entry ? entry->name : "", entry ? sizeof entry->name : 0);
  const std::string other = partner.NameEntry ? plat::FieldToString(partner.NameEntry->name, sizeof partner.NameEntry->name) : "";
  // Header texts are GBK, so the UTF-8 field name is converted before joining. Field numbers above
  // 3 are treated as 3, the closing price. Mode 0 joins the two names with a slash, the other
  // modes with a minus.
  const std::string title = plat::FieldToString(head.Name, sizeof head.Name) + "(" +
                            plat::Utf8ToGbk(kFields[std::min<std::uint32_t>(partner.OverlayPriceField, 3)]) + ") " +
                            own + (partner.Mode == 0 ? "/" : "-") + other;
  int x = h.rect.left;
  x = HeaderText(h.dc, h.rect, x, title, h.titleColor);
  head.TitleRect = {h.rect.left, h.rect.top, x, h.rect.top + h.textHeight};
  x += 10;
  const std::span<const BarRecord> bars = SeriesBars(series, partner.SeriesIndex);
  // The spread's values are indexed by the partner's records and not by the own bars, so the slot
  // time is searched in the partner's series, which must be in ascending time order. Without a
  // record at exactly that time the shown value is 0.
  const auto it = std::lower_bound(bars.begin(), bars.end(), slotTime,
                                   [](const BarRecord& b, PackedTime t) { return b.time < t; });
  const int at = it != bars.end() && it->time == slotTime ? static_cast<int>(it - bars.begin()) : -1;
  CZkIndexVariable* out = head.Variables.get();
  if (!out) return;
  const double v = at >= 0 ? out->GetValue(static_cast<std::uint32_t>(at)) : 0;
  int decimals = std::clamp(CountDecimals(v), 0, 4);
  // A difference is shown no finer than the coarser of the two prices: a value with 4 decimals
  // between instruments of 2 and 3 decimals is written with 2.
  if (partner.Mode != 0 && entry && partner.NameEntry) {
    decimals = std::min<int>(decimals, std::min(entry->decimals, partner.NameEntry->decimals));
  }
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  x = HeaderText(h.dc, h.rect, x, text, out->ResolvedColor(h.theme));
  head.TitleRect.right = x;
  x += 10;
  CZkIndexVariable* second = out->Next.get();
  if (partner.Mode != 2 || !second) return;
  x = HeaderText(h.dc, h.rect, x, own + "/" + other, h.titleColor);
  const double d = at >= 0 ? second->GetValue(static_cast<std::uint32_t>(at)) : 0;
  const double span = spreadRange[1] - spreadRange[0];
  // The value is mapped linearly from the first pair of the range onto the second. With a range of
  // 10, 20, 1, 3 and d at 15, the result is 1 + 5 / 10 * 2 = 2. A first pair without extent would
  // divide by zero, so it gives 0.
  const double ratio = span != 0 ? spreadRange[2] + (d - spreadRange[0]) / span * (spreadRange[3] - spreadRange[2]) : 0;
  std::snprintf(text, sizeof text, "%.*f", decimals, ratio);
  HeaderText(h.dc, h.rect, x + 4, text, second->ResolvedColor(h.theme));
}

// Overlaid instruments: the head's title, then every overlay's name in its line colour.
void PaintOverlayHeader(const PaneHeader& h, const CZkIndex& head, COverlappedStock* overlays) {
  const std::string title = IndexTitleText(head) + plat::Utf8ToGbk("  叠加 ");
  int x = HeaderText(h.dc, h.rect, h.rect.left, title, h.titleColor);
  for (COverlappedStock* node = overlays; node; node = node->Next.get()) {
    // The old rectangle is cleared before the name test, so an overlay without a name entry cannot
    // be hit where its title once stood.
    node->TitleRect = {};
    if (!node->NameEntry) continue;
    const std::string name = plat::FieldToString(node->NameEntry->name, sizeof node->NameEntry->name);
    // The name takes the colour of the overlay's first variable, which ties it to its line.
    // Without an index or variables it falls back to the title colour.
    const plat::COLORREF color =
        node->Index && node->Index->Variables ? node->Index->Variables->ResolvedColor(h.theme) : h.titleColor;
    const int start = x;
    x = HeaderText(h.dc, h.rect, x, name, color);
    node->TitleRect = {start, h.rect.top, x, h.rect.top + h.textHeight};
    x += 7;
  }
}

// The chain's titles and their values at bar, as far as the header reaches.
void PaintIndexHeaders(const PaneHeader& h, CZkIndex* head, int bar, plat::COLORREF background) {
  int x = h.rect.left;
  for (CZkIndex* index = head; index; index = index->Next.get()) {
    // The loop goes on past the right edge instead of stopping, because the remaining indicators
    // must also lose the rectangles of an earlier paint.
    if (x >= h.rect.right) {
      index->TitleRect = {};
      continue;
    }
    if (TitleHiddenByPlaceholder(*index)) {
      // A hidden title starts with a rectangle of no size at the present x. The two lines after
      // the values stretch it over them, so the indicator can still be hit there.
      index->TitleRect = {x, h.rect.top, x, h.rect.top};
    } else {
      const int start = x;
      x = HeaderText(h.dc, h.rect, x, IndexTitleText(*index), h.titleColor);
      index->TitleRect = {start, h.rect.top, x, h.rect.top + h.textHeight};
      x += 5;
    }
    for (const HeaderValue& value : IndexHeaderValues(h.theme, *index, bar, background)) {
      if (x >= h.rect.right) break;
      x = HeaderText(h.dc, h.rect, x, value.text, value.ownColor ? value.color : h.titleColor);
    }
    // The rectangle grows to cover the values but not beyond the header. With a title ending at
    // 360, values ending at 530 and a header ending at 500, the right edge becomes 500.
    index->TitleRect.right = std::max(index->TitleRect.right, std::min(x, static_cast<int>(h.rect.right)));
    index->TitleRect.bottom = std::max(index->TitleRect.bottom, h.rect.top + h.textHeight);
    x += 4;
  }
}

}  // namespace

void KLineChartPaint::PaintPaneTitles(plat::HDC given, bool redrawCrossHair) {
  CallDc dc(host_.Handle(), given);
  if (!dc.get()) return;
  // The labels and the cross-hair come off before the strips are filled. An exclusive-or line
  // whose background has changed in between would not vanish on the second drawing but leave
  // traces. The end of the method puts both back.
  if (redrawCrossHair) {
    DrawCrossHairLabels(true, dc.get());
    DrawMarks(kMarkCrossHair, dc.get());
  }
  const KLineColumns cols = host_.Geometry().Columns();
  plat::GdiHandle<plat::HFONT> font = CreateThemeFontOf(settings_, 10);
  Selected<plat::HFONT> useFont(dc.get(), font.get());
  plat::SetBkMode(dc.get(), plat::TRANSPARENT);
  plat::GdiHandle<plat::HBRUSH> fill(plat::CreateSolidBrush(ThemeColor(settings_, colour::kBackground)));
  const plat::COLORREF background = ThemeColor(settings_, colour::kBackground);

  const std::uint32_t slotCount = std::min<std::uint32_t>(s_.data.slotCount, static_cast<std::uint32_t>(s_.data.slotTimes.size()));
  int bar = -1;
  PackedTime slotTime = 0;
  if (slotCount > 0) {
    // Without a valid selected slot the headers show the last one. The own bar may still be -1
    // there, since a slot can hold a time at which the own instrument has no bar.
    const std::uint32_t s = s_.view.selectedSlot >= 0 && static_cast<std::uint32_t>(s_.view.selectedSlot) < slotCount
                                ? static_cast<std::uint32_t>(s_.view.selectedSlot)
                                : slotCount - 1;
    slotTime = s_.data.slotTimes[s];
    bar = OwnBarAt(s_.data, slotTime);
  }
  // The height is measured here because the header font is selected by now.
  PaneHeader h{dc.get(), {}, ThemeColor(settings_, colour::kChartText), GbkHeight(dc.get()), settings_};
  const int paneCount = std::clamp(host_.PaneCount(), 1, kKLineMaxPanes);
  for (int p = 0; p < paneCount; ++p) {
    // The strip is 14 pixels high, from 3 to 17 below the pane's top, and stays inside the plot's
    // columns.
    h.rect = {cols.PlotLeft() + 2, s_.panes.rects[p].top + 3, cols.PlotRight() - 1, s_.panes.rects[p].top + 17};
    if (h.rect.right <= h.rect.left) continue;
    plat::FillRect(dc.get(), h.rect, fill.get());
    CZkIndex* head = s_.panes.primary[p].get();
    // The spread goes before the plain overlays because it uses the first overlay as its partner;
    // that overlay must exist whenever SpreadOn is true. A pane without an indicator ends in the
    // last branch, where the empty chain leaves the strip cleared.
    if (p == 0 && host_.SpreadOn() && head) {
      PaintSpreadHeader(h, *head, *s_.data.overlays, s_.series, s_.view.nameEntry, slotTime, s_.data.spreadRange);
    } else if (p == 0 && s_.data.overlays && head) {
      PaintOverlayHeader(h, *head, s_.data.overlays.get());
    } else {
      PaintIndexHeaders(h, head, bar, background);
    }
  }
  if (redrawCrossHair) {
    DrawMarks(kMarkCrossHair, dc.get());
    DrawCrossHairLabels(false, dc.get());
  }
}

void KLineChartPaint::DrawCrossHairLabels(bool erase, plat::HDC given) {
  const std::uint32_t slotCount = std::min<std::uint32_t>(s_.data.slotCount, static_cast<std::uint32_t>(s_.data.slotTimes.size()));
  if (slotCount == 0) return;
  CallDc dc(host_.Handle(), given);
  if (!dc.get()) return;
  if (erase) {
    // Erasing copies the chart's picture back over the label areas and then empties the
    // rectangles, so a second erase does nothing. It works only if the rectangles still are those
    // of the last drawing.
    if (!Empty(s_.pointer.valueLabel) || !Empty(s_.pointer.timeLabel)) {
      for (const plat::RECT& r : {s_.pointer.valueLabel, s_.pointer.timeLabel}) {
        if (!Empty(r) && backBuffer_.Dc()) {
          plat::BitBlt(dc.get(), r.left, r.top, r.right - r.left, r.bottom - r.top, backBuffer_.Dc(), r.left, r.top,
                       plat::SRCCOPY);
        }
      }
      s_.pointer.valueLabel = {};
      s_.pointer.timeLabel = {};
    }
    return;
  }
  const KLineColumns cols = host_.Geometry().Columns();
  if (!cols.InPlot(s_.pointer.crossHair) || !s_.view.nameEntry) return;
  plat::GdiHandle<plat::HFONT> font = CreateThemeFontOf(settings_, 10);
  Selected<plat::HFONT> useFont(dc.get(), font.get());
  plat::SetBkMode(dc.get(), plat::TRANSPARENT);
  const LabelColors colors = CrossHairLabelColors(ThemeColor(settings_, colour::kBackground));
  plat::GdiHandle<plat::HBRUSH> fill(plat::CreateSolidBrush(colors.fill));
  plat::GdiHandle<plat::HBRUSH> frame(plat::CreateSolidBrush(colors.ink));
  plat::SetTextColor(dc.get(), colors.ink);
  const int y = s_.pointer.crossHair.y;
  const int paneCount = std::clamp(host_.PaneCount(), 1, kKLineMaxPanes);
  // At most one pane holds the cross-hair's height. Over a header strip no pane matches: the value
  // label is left out, but the time label below is still drawn.
  for (int p = 0; p < paneCount; ++p) {
    const plat::RECT& pane = s_.panes.rects[p];
    if (y < pane.top + 17 || y >= pane.bottom) continue;
    const double value = CrossHairValue(pane, s_.panes.ranges[p][0], s_.panes.ranges[p][1], y, PaneReversed(p));
    const std::string text = CrossHairValueText(value, s_.view.nameEntry->decimals);
    plat::SIZE size;
    plat::GetTextExtentPoint32(dc.get(), text, size);
    // The value label stands at the plot's right edge and changes to the left one when the
    // cross-hair would run under it. With the plot ending at 800 and text 40 wide it starts at
    // 756, so a cross-hair at 760 sends it to the left.
    int left = cols.PlotRight() - size.cx - 4;
    if (s_.pointer.crossHair.x >= left) left = cols.PlotLeft();
    // The bottom edge lies at the cross-hair's height, so the label sits on top of the horizontal
    // line without covering it.
    s_.pointer.valueLabel = {left, y - size.cy - 4, left + size.cx + 4, y};
    plat::FillRect(dc.get(), s_.pointer.valueLabel, fill.get());
    plat::FrameRect(dc.get(), s_.pointer.valueLabel, frame.get());
    plat::TextOut(dc.get(), left + 2, s_.pointer.valueLabel.top + 2, text);
    break;
  }
  int slot = s_.view.selectedSlot;
  // Before a slot has been selected, the one under the mouse supplies the time.
  if (slot < 0 && cols.InPlot(s_.pointer.mouse)) slot = host_.Geometry().Slots().SlotAt(s_.pointer.mouse.x, slotCount);
  if (slot < 0 || static_cast<std::uint32_t>(slot) >= slotCount) return;
  // The time is a copy, so the zone shift does not touch the slot times the bars are matched by.
  PackedTime t = s_.data.slotTimes[static_cast<std::size_t>(slot)];
  ShiftToZoneTime(settings_.timeZones, s_.view.nameEntry->market, s_.view.nameEntry->group, t);
  const std::string text = CrossHairTimeText(t, host_.Period().cycle);
  plat::SIZE size;
  plat::GetTextExtentPoint32(dc.get(), text, size);
  int left = s_.pointer.crossHair.x;
  // Near the right edge the label is pushed back into the plot: with the plot ending at 800 and
  // text 60 wide, a cross-hair at 770 gives a left edge of 736.
  if (left + size.cx + 4 > cols.PlotRight()) left = cols.PlotRight() - size.cx - 4;
  const int top = s_.view.chartRect.bottom - kKLineTimeHeight;
  s_.pointer.timeLabel = {left, top, left + size.cx + 4, top + size.cy + 4};
  plat::FillRect(dc.get(), s_.pointer.timeLabel, fill.get());
  plat::FrameRect(dc.get(), s_.pointer.timeLabel, frame.get());
  plat::TextOut(dc.get(), left + 2, top + 2, text);
}

KLineBarInfoView KLineChartPaint::BarInfoView() const {
  const std::uint32_t slotCount = std::min<std::uint32_t>(s_.data.slotCount, static_cast<std::uint32_t>(s_.data.slotTimes.size()));
  const std::int32_t slot = s_.view.selectedSlot;
  KLineBarInfoView v;
  v.entry = s_.view.nameEntry;
  v.market = v.entry ? s_.markets.GetMarket(v.entry->market) : nullptr;
  v.bars = s_.data.bars.data();
  // Unlike the pane headers, this does not fall back to the last slot. The bar is -1 without a
  // valid selection, and also when the selected slot has no own bar.
  v.bar = slot >= 0 && static_cast<std::uint32_t>(slot) < slotCount ? OwnBarAt(s_.data, s_.data.slotTimes[static_cast<std::size_t>(slot)]) : -1;
  v.cycle = host_.Period().cycle;
  v.instrument = host_.Instrument();
  return v;
}

// Beside the scale column's edge, below the main pane's header.
plat::POINT KLineChartPaint::BarInfoPlace() const {
  const std::uint32_t property = host_.Geometry().property;
  // The place is on the right only with 0x40 set and 0x20 clear: 0x40 alone gives right, while
  // 0x60 and 0 give left.
  const bool right = (property & 0x20) == 0 && (property & 0x40) != 0;
  const plat::RECT& chart = s_.view.chartRect;
  return {right ? chart.right - s_.view.axisWidth + 1 : chart.left + 1, chart.top + kKLineTitleHeight + 17};
}

void KLineChartPaint::ShowBarInfoPanel(bool shown) {
  // The window is made only once the view has its own.
  if (!host_.Handle() && !barInfo_.Panel()) return;
  // The place is worked out at each call, so the window follows the present chart rectangle and
  // scale side.
  const plat::POINT at = BarInfoPlace();
  barInfo_.Show(shown, at.x, at.y, BarInfoView());
}

// The bar comes from the selected slot, so call this after the slot has changed.
void KLineChartPaint::UpdateValuePanel() { barInfo_.Update(BarInfoView()); }

void KLineChartPaint::CrossHairOff() {
  // A second call must stop here: with the cross-hair already gone, another exclusive-or pass is
  // not an erase.
  if (!s_.pointer.crossHairOn) return;
  // The labels and lines are taken off while crossHairOn is still set, because the marks view
  // reads that flag and the drawing has to match the one on the window.
  DrawCrossHairLabels(true, nullptr);
  DrawMarks(kMarkCrossHair, nullptr);
  s_.pointer.crossHairOn = 0;
  // With the slot cleared first, the headers painted next return to the values of the last slot.
  s_.view.selectedSlot = -1;
  PaintPaneTitles(nullptr, false);
  ShowBarInfoPanel(false);
}

void KLineChartPaint::SetLoadProgress(int percent) {
  const auto p = static_cast<std::uint32_t>(std::clamp(percent, 0, 100));
  // An unchanged percentage draws nothing, so repeated reports of the same progress cost no
  // drawing. Values outside the range count as its ends: 130 is stored as 100, and -5 as 0.
  if (p == s_.view.loadProgress) return;
  s_.view.loadProgress = p;
  // At 100 just the number is stored, which opens the way for PaintQuoteLine at its next call.
  if (p != 100) DrawMarks(kMarkLoadProgress, nullptr);
}

}  // namespace zenterm
