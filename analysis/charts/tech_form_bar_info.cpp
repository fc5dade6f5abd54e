// TTechForm's bar-info window (Panel2): the selected bar's date, change, prices, volume and
// amount or open interest, over the main pane's scale column while the cross-hair is on.
#include <QLabel>
#include <QPalette>
#include <algorithm>

#include "analysis/charts/kline_header.h"
#include "analysis/charts/quote_panel.h"
#include "analysis/charts/tech_form_paint.h"
#include "analysis/controls/panel.h"
#include "analysis/core/date_util.h"
#include "analysis/core/market_data.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/packed_time.h"
#include "analysis/core/time_zones.h"
#include "analysis/core/user_settings.h"
#include "analysis/formula/paint/paint_support.h"

namespace zenterm {

namespace {

// Shows the selected bar's figures in a narrow column of labels laid over the chart. The panel is
// built on the first show, then placed, made visible and filled, in that order. Each update finds
// the selected slot's own bar, picks the price its change is measured against, has the texts and
// colours formatted and writes them into the labels. Without such a bar the value labels show
// dashes.
constexpr int kWidth = 60;
constexpr int kRow = 16;
constexpr const char* kEmpty = "------";
// Captions Label2 .. Label9 and the value label below each; the date (Label11) heads the window.
constexpr struct {
  // Both numbers index BarInfoLabel; a value's number is its caption's plus 10.
  int caption;
  const char* text;
  int value;
} kRows[] = {{2, "涨    跌", 12}, {3, "幅    度", 13}, {4, "收    盘", 14}, {5, "开    盘", 15},
             {6, "最    高", 16}, {7, "最    低", 17}, {8, "成 交 量", 18}, {9, "成交金额", 19}};

void SetColour(QLabel* label, plat::COLORREF c) {
  QPalette palette = label->palette();
  // A COLORREF keeps red in its low byte and blue in its third, so the channels are unpacked in
  // that order.
  palette.setColor(QPalette::WindowText, QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
  label->setPalette(palette);
}

bool SameDate(PackedTime a, PackedTime b) {
  return PackedYear(a) == PackedYear(b) && PackedMonth(a) == PackedMonth(b) && PackedDay(a) == PackedDay(b);
}

// The market's trading date, moved back from a Saturday or Sunday to the Friday.
PackedTime TradingDateOf(const TMarketData& market) {
  const PackedTime clock = market.marketClock;
  PackedTime date = MakePackedTime(PackedYear(clock), PackedMonth(clock), PackedDay(clock), 0, 0);
  // Two steps are enough for a weekend: a Sunday goes to Saturday, then to Friday.
  for (int i = 0; i < 2; ++i) {
    const int weekday = WeekdayOfDate(date);
    if (weekday != 0 && weekday != 6) break;
    PackedTimePrevDay(&date);
  }
  return date;
}

}  // namespace

// Does nothing once the panel exists or while the view has no window. Rows are stacked from the
// top: the date at 2, the first caption at 20 with its value at 36, the next caption at 52.
void TTechForm::BuildBarInfoPanel() {
  if (Panel2 || !Handle()) return;
  Panel2 = new TPanel(this);
  Panel2->SetBevelOuter(bvNone);
  // Mouse events pass through to the chart, so the panel does not disturb the pointer while it
  // covers part of the pane.
  Panel2->setAttribute(Qt::WA_TransparentForMouseEvents);
  QFont font("Arial");
  font.setPixelSize(12);
  auto label = [&](int number, const char* text) {
    auto* l = new QLabel(QString::fromUtf8(text), Panel2);
    l->setFont(font);
    l->resize(kWidth - 2, kRow);
    BarInfoLabel[number] = l;
    return l;
  };
  int top = 2;
  label(11, kEmpty)->move(1, top);
  top += kRow + 2;
  for (const auto& row : kRows) {
    label(row.caption, row.text)->move(1, top);
    label(row.value, kEmpty)->move(1, top + kRow);
    top += 2 * kRow;
  }
  label(10, "股    本")->move(1, top);
  // Labels 10 and 20 stay hidden, but 20 must exist because the dash loop of UpdateBarInfoPanel
  // writes to it.
  label(20, kEmpty)->hide();
  BarInfoLabel[10]->hide();
  for (int v = 11; v <= 19; ++v) BarInfoLabel[v]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Panel2->SetBounds(0, 0, kWidth, top + 1);   // down to Label10's top
  Panel2->setVisible(false);
}

void TTechForm::PlaceBarInfoPanel() {
  if (!Panel2) return;
  // The right side needs bit 0x40 set and bit 0x20 clear; every other combination puts the panel
  // at the left edge.
  const bool right = (attributes.property & 0x20) == 0 && (attributes.property & 0x40) != 0;
  const int left = right ? ChartRect.right - AxisWidth + 1 : ChartRect.left + 1;
  Panel2->SetBounds(left, ChartRect.top + kKLineTitleHeight + 17, Panel2->Width(), Panel2->Height());
}

void TTechForm::ShowBarInfoPanel(bool shown) {
  if (shown) BuildBarInfoPanel();
  if (!Panel2) return;
  if (shown) {
    PlaceBarInfoPanel();
    Panel2->setVisible(true);
    Panel2->raise();
    // Comes after setVisible, since the update returns early for a panel that is not visible.
    UpdateBarInfoPanel();
  } else {
    Panel2->setVisible(false);
  }
}

void TTechForm::UpdateBarInfoPanel() {
  if (!Panel2 || !Panel2->isVisible()) return;
  const TMarketData* market = NameEntry ? GetMarket(NameEntry->market) : nullptr;
  const bool futures = market && IsFuturesMarket(market->info.marketType);
  Panel2->SetColor(ThemeColor(colour::kBackground));
  for (const auto& row : kRows) SetColour(BarInfoLabel[row.caption], ThemeColor(colour::kCaptionText));
  SetColour(BarInfoLabel[11], ThemeColor(colour::kCaptionText));
  BarInfoLabel[9]->setText(QString::fromUtf8(futures ? "持    仓" : "成交金额"));

  // The smaller of the two counts bounds the slot, so SlotTimes is not read past its end.
  const std::uint32_t slotCount = std::min<std::uint32_t>(SlotCount, static_cast<std::uint32_t>(SlotTimes.size()));
  // Slots are matched to the view's own bars by time; a negative result means there is no bar to
  // show.
  const int bar = SelectedSlot >= 0 && static_cast<std::uint32_t>(SelectedSlot) < slotCount
                      ? OwnBarAt(*this, SlotTimes[static_cast<std::size_t>(SelectedSlot)])
                      : -1;
  if (bar < 0 || !NameEntry) {
    for (int v = 11; v <= 20; ++v) BarInfoLabel[v]->setText(kEmpty);
    return;
  }
  const BarRecord& own = Bars[static_cast<std::size_t>(bar)];
  // Stays 0 for the first bar, which has no predecessor, unless the live quote below supplies one.
  std::uint32_t reference = 0;
  if (bar > 0) {
    const BarRecord& previous = Bars[static_cast<std::size_t>(bar - 1)];
    reference = previous.close;
    // Daily futures bars measure their change from the previous settlement; a settlement of 0
    // falls back to the previous close.
    if (market && market->info.marketType == kMarketFutures && Cycle() == kCycleDay && previous.settlement != 0)
      reference = previous.settlement;
  }
  // Today's bar of a daily chart takes its change from the live quote.
  BarRecord changeBar = own;
  // On a Sunday the Friday bar still counts as today's. The index is checked against
  // instrumentCount before quotes is read.
  if (Cycle() == kCycleDay && market && SameDate(TradingDateOf(*market), own.time) && market->quotes &&
      attributes.stock.Get().index < market->instrumentCount) {
    const RealQuote& quote = market->quotes[attributes.stock.Get().index];
    reference = quote.previousClose;
    // A last price of 0 keeps the bar's own close, though the reference already comes from the
    // quote.
    if (quote.last) changeBar.close = quote.last;
  }
  // The shift works on a copy, after the date comparison above has used the unshifted time.
  PackedTime zoneTime = own.time;
  ShiftToZoneTime(TimeZones(), NameEntry->market, NameEntry->group, zoneTime);
  const std::uint32_t divisor = DivisorOf(*NameEntry);
  const BarInfoTexts texts = BarInfoTextsOf(own, reference, divisor, NameEntry->decimals, zoneTime, Cycle(), futures);
  // Only the change, its percentage and their colour come from this second set. With a stored
  // close of 102 and a live price of 103, label 14 is formatted from 102, labels 12 and 13 from
  // 103.
  const BarInfoTexts change = BarInfoTextsOf(changeBar, reference, divisor, NameEntry->decimals, zoneTime, Cycle(), futures);
  const auto set = [this](int v, const std::string& text, int colorIndex) {
    BarInfoLabel[v]->setText(QString::fromStdString(text));
    SetColour(BarInfoLabel[v], Settings().colors[colorIndex]);
  };
  set(11, texts.date, ColorIndex(colour::kCaptionText));
  set(12, change.change, change.closeColor);
  set(13, change.changePercent, change.closeColor);
  set(14, texts.close, texts.closeColor);
  set(15, texts.open, texts.openColor);
  set(16, texts.high, texts.highColor);
  set(17, texts.low, texts.lowColor);
  set(18, texts.volume, ColorIndex(colour::kVolume));
  set(19, texts.amount, ColorIndex(colour::kVolume));
}

}  // namespace zenterm
