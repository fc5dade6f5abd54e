/*
 * Shows the figures of one K-line bar in a narrow panel over the chart. The panel and its labels
 * are created on the first Show that asks for them, then reused; Update fills them from the view
 * data passed in, and returns early while the panel is not visible. Bar prices come from the bar
 * itself, but the change and percentage of the current trading day's daily bar are taken from the
 * live quote. Labels are addressed by number through labels_, which Build must have filled before
 * Update writes.
 */
#include "analysis/charts/kline_bar_info.h"

#include <QLabel>
#include <QPalette>
#include <algorithm>

#include "analysis/charts/kline_header.h"
#include "analysis/charts/quote_panel.h"
#include "analysis/charts/kline_period.h"
#include "analysis/controls/panel.h"
#include "analysis/core/date_util.h"
#include "analysis/core/market_data.h"
#include "analysis/core/packed_time.h"
#include "analysis/core/time_zones.h"
#include "analysis/core/user_settings.h"
#include "analysis/formula/paint/paint_support.h"

namespace zenterm {

namespace {

constexpr int kWidth = 60;
constexpr int kRow = 16;
constexpr const char* kEmpty = "------";
// Captions Label2 .. Label9 and the value label below each; the date (Label11) heads the window.
constexpr struct {
  int caption;
  const char* text;
  int value;
} kRows[] = {{2, "涨    跌", 12}, {3, "幅    度", 13}, {4, "收    盘", 14}, {5, "开    盘", 15},
             {6, "最    高", 16}, {7, "最    低", 17}, {8, "成 交 量", 18}, {9, "成交金额", 19}};

void SetColour(QLabel* label, plat::COLORREF c) {
  QPalette palette = label->palette();
  // A COLORREF keeps red in its lowest byte and blue in its third, so 0x0000FF is pure red.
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
  // Two steps are enough: Sunday (0) goes to Saturday (6), then to Friday. Any other weekday stops
  // the loop at once.
  for (int i = 0; i < 2; ++i) {
    const int weekday = WeekdayOfDate(date);
    if (weekday != 0 && weekday != 6) break;
    PackedTimePrevDay(&date);
  }
  return date;
}

}  // namespace

void KLineBarInfo::Build() {
  if (panel_ || !owner_) return;
  panel_ = new TPanel(owner_);
  panel_->SetBevelOuter(bvNone);
  // Lets mouse events pass through the panel to the widget beneath it.
  panel_->setAttribute(Qt::WA_TransparentForMouseEvents);
  QFont font("Arial");
  font.setPixelSize(12);
  auto label = [&](int number, const char* text) {
    auto* l = new QLabel(QString::fromUtf8(text), panel_);
    l->setFont(font);
    l->resize(kWidth - 2, kRow);
    labels_[number] = l;
    return l;
  };
  // Each row takes 32 pixels, a caption with its value below. The date sits at 2, the first
  // caption at 20 and its value at 36; after eight rows top is 276, which makes the panel 277
  // high.
  int top = 2;
  label(11, kEmpty)->move(1, top);
  top += kRow + 2;
  for (const auto& row : kRows) {
    label(row.caption, row.text)->move(1, top);
    label(row.value, kEmpty)->move(1, top + kRow);
    top += 2 * kRow;
  }
  label(10, "股    本")->move(1, top);
  // Labels 10 and 20 stay hidden but must exist, because Update clears numbers 11 to 20 without
  // checking for null.
  label(20, kEmpty)->hide();
  labels_[10]->hide();
  for (int v = 11; v <= 19; ++v) labels_[v]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  panel_->SetBounds(0, 0, kWidth, top + 1);   // down to Label10's top
  panel_->setVisible(false);
}

void KLineBarInfo::Place(int left, int top) {
  if (panel_) panel_->SetBounds(left, top, panel_->Width(), panel_->Height());
}

void KLineBarInfo::Show(bool shown, int left, int top, const KLineBarInfoView& view) {
  // A request to hide does not create the panel; if it was never shown there is nothing to do.
  if (shown) Build();
  if (!panel_) return;
  if (shown) {
    Place(left, top);
    // Has to come before Update, which ignores a panel that is not visible.
    panel_->setVisible(true);
    panel_->raise();
    Update(view);
  } else {
    panel_->setVisible(false);
  }
}

void KLineBarInfo::Update(const KLineBarInfoView& view) {
  if (!panel_ || !panel_->isVisible()) return;
  const NameTableEntry* entry = view.entry;
  const TMarketData* market = view.market;
  const bool futures = market && IsFuturesMarket(market->info.marketType);
  panel_->SetColor(ThemeColor(settings_, colour::kBackground));
  for (const auto& row : kRows) SetColour(labels_[row.caption], ThemeColor(settings_, colour::kCaptionText));
  SetColour(labels_[11], ThemeColor(settings_, colour::kCaptionText));
  labels_[9]->setText(QString::fromUtf8(futures ? "持    仓" : "成交金额"));

  const int bar = view.bar;
  // Without a bar or an instrument the values return to dashes. There is no check against the
  // number of bars, so the caller must pass an index inside view.bars.
  if (bar < 0 || !entry || !view.bars) {
    for (int v = 11; v <= 20; ++v) labels_[v]->setText(kEmpty);
    return;
  }
  const BarRecord& own = view.bars[bar];
  std::uint32_t reference = 0;
  // The first bar has no predecessor, so its reference stays 0 unless the live quote below
  // supplies one.
  if (bar > 0) {
    const BarRecord& previous = view.bars[bar - 1];
    reference = previous.close;
    // Daily futures bars measure their change from the previous settlement; a settlement of 0
    // counts as absent and leaves the previous close.
    if (market && market->info.marketType == kMarketFutures && view.cycle == kCycleDay && previous.settlement != 0)
      reference = previous.settlement;
  }
  // Today's bar of a daily chart takes its change from the live quote.
  BarRecord changeBar = own;
  // The date is compared before the time zone shift, since the market clock is unshifted too. The
  // index test keeps the read inside the quotes array.
  if (view.cycle == kCycleDay && market && SameDate(TradingDateOf(*market), own.time) && market->quotes &&
      view.instrument.index < market->instrumentCount) {
    const RealQuote& quote = market->quotes[view.instrument.index];
    // Replaces the reference for both text sets below, so the colours of today's open, high and
    // low follow it too. If the bar closes at 1010 and the quote has last 1020 and previous close
    // 1000, the change is worked from 1020 against 1000 while the close still shows 1010.
    reference = quote.previousClose;
    // A last price of 0 means no trade yet, so the bar's own close stays in use.
    if (quote.last) changeBar.close = quote.last;
  }
  // Shifts a copy for display; the bar belongs to the view's data and must keep its time.
  PackedTime zoneTime = own.time;
  ShiftToZoneTime(settings_.timeZones, entry->market, entry->group, zoneTime);
  // A divisor of 0 is replaced by 1, so the formatting does not divide by zero.
  const std::uint32_t divisor = entry->priceDivisor ? static_cast<std::uint32_t>(entry->priceDivisor) : 1u;
  const BarInfoTexts texts = BarInfoTextsOf(own, reference, divisor, entry->decimals, zoneTime, view.cycle, futures);
  const BarInfoTexts change = BarInfoTextsOf(changeBar, reference, divisor, entry->decimals, zoneTime, view.cycle, futures);
  const auto set = [this](int v, const std::string& text, int colorIndex) {
    labels_[v]->setText(QString::fromStdString(text));
    SetColour(labels_[v], settings_.colors[colorIndex]);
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
