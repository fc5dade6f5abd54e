// TRendForm's popup menu, history days and pane operations.
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <algorithm>

#include "analysis/charts/trend_dialogs.h"
#include "analysis/charts/trend_form.h"
#include "analysis/charts/trend_keys.h"
#include "analysis/controls/panel.h"
#include "analysis/core/data_agent.h"
#include "analysis/core/date_util.h"
#include "analysis/shell/shell_context.h"
#include "analysis/shell/shell_context.h"
#include "platform/menu.h"
#include "platform/modal_form.h"

namespace zenterm {

namespace {
// The bits of both list pages, masked together so that code leaving either list clears both.
constexpr std::uint32_t kListFlags = kTrendDetailPage | kTrendDistributionPage;
constexpr int kMaxDays = 10;
// One past the last day tag (0 to 9), so it cannot collide with a day count. HistoryRecall must
// test it before its range check, which would reject 10.
constexpr int kDateTag = 10;
}  // namespace

// A day item's tag is its day count less one: "最近5日" carries 4, and HistoryRecall adds the one
// back. The tag also indexes HistoryItems.
void TRendForm::BuildHistoryMenu() {
  const DrawViewMenuItems& items = MenuItems();
  QMenu* menu = ContextMenu().Menu();
  HistoryMenu = new QMenu(QString::fromUtf8("历史回忆(&H)"), menu);
  menu->insertMenu(items.combinations->menuAction(), HistoryMenu);
  auto item = [this](const QString& caption, int tag) {
    QAction* action = HistoryMenu->addAction(caption);
    action->setData(tag);
    QObject::connect(action, &QAction::triggered, HistoryMenu, [this, tag] { HistoryRecall(tag); });
    HistoryItems[tag] = action;
  };
  item(QString::fromUtf8("当日走势(&1)"), 0);
  // The remainder gives each item a one-digit mnemonic: 2 to 9 keep their digit and 10 becomes &0.
  for (int n = 2; n <= kMaxDays; ++n) item(QString::fromUtf8("最近%1日(&%2)").arg(n).arg(n % 10), n - 1);
  HistoryMenu->addSeparator();
  item(QString::fromUtf8("选择日期(&D)"), kDateTag);

  // The picture items switch within the pane; the pane-combination items set the pane count.
  items.tickForm->setData(0);
  items.minuteForm->setData(1);
  for (QAction* a : {items.tickForm, items.minuteForm}) {
    // Drops every handler already on the two picture items, so that a click runs SwitchTickChart
    // alone. The pane and properties items below keep theirs.
    QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
    const int tag = a->data().toInt();
    QObject::connect(a, &QAction::triggered, menu, [this, tag] { SwitchTickChart(tag); });
  }
  items.panes[0]->setData(1);
  items.panes[1]->setData(2);
  for (QAction* a : {items.panes[0], items.panes[1]}) {
    const int panes = a->data().toInt();
    QObject::connect(a, &QAction::triggered, menu, [this, panes] { SetPaneCount(panes); });
  }
  QObject::connect(items.properties, &QAction::triggered, menu, [this] { EditProperties(); });
}

void TRendForm::PopupContextMenu(int x, int y) {
  PrepareContextMenu();
  plat::ExecPopupMenu(ContextMenu().Menu(), QPoint(x, y));
}

void TRendForm::PrepareContextMenu() {
  ContextMenu().Prepare();
  const DrawViewMenuItems& items = MenuItems();
  // The after-init bit does not stand for a page, so it is masked out. What remains is zero just
  // when the plain trend shows, the one state in which HistoryRecall acts on a day item.
  const std::uint32_t flags = attributes.viewFlags & ~kTrendTickAfterInit;
  if (HistoryMenu) HistoryMenu->menuAction()->setVisible(flags == 0);
  // From a list both pictures are a way out, so both are offered; otherwise the picture already
  // showing is hidden.
  if (flags & kListFlags) {
    items.minuteForm->setVisible(true);
    items.tickForm->setVisible(true);
  } else if (flags & kTrendTickChart) {
    items.tickForm->setVisible(false);
  } else {
    items.minuteForm->setVisible(false);
  }
}

// A count other than 1 is taken as 2. The price share of 1.0 or 0.7 also decides whether a volume
// pane is painted, since the painters look for a ratio of at most 0.9.
void TRendForm::SetPaneCount(int panes) {
  MenuItems().panes[panes == 1 ? 0 : 1]->setChecked(true);
  paneCount_ = panes == 1 ? 1 : 2;
  if (data) data->trendIndicatorCount = static_cast<std::uint32_t>(paneCount_);
  const float share = paneCount_ == 1 ? 1.0f : 0.7f;
  Trend.SetPriceRatio(share);
  TickChart.PriceRatio = share;
  RedrawChart(false);
}

void TRendForm::ToggleTickChart() { SwitchTickChart(-1); }

// Tag 0 asks for the tick chart, 1 for the trend, and a negative tag toggles. With a list showing,
// the tick bit decides the toggle.
void TRendForm::SwitchTickChart(int tag) {
  const TrendAttr a = Attr();
  if (a.NoTickDetail()) return;
  Trend.KeepNewestDay();
  const bool tickShown = (attributes.viewFlags & kTrendTickChart) != 0;
  const bool toTrend = tag == 1 || (tag < 0 && tickShown);
  if (toTrend) {
    attributes.viewFlags &= ~(1u | kListFlags | kTrendTickChart | kTrendTickAfterInit);
    if (Trend.DayCount() > 0) days_.MakeNewestToday();
  } else {
    // The tick series is attached on first use and kept, so later switches reuse it.
    if (tickSeries_ < 0) {
      tickSeries_ = Shell().App().Agents().Attach(a.stock, kSeriesTicks, 0, static_cast<std::uint32_t>(Handle()), kSubscriberWindow);
      RefreshShortDetail(true);
    }
    // Assigned rather than or-ed in, which drops the list bits and the after-init bit in one step.
    attributes.viewFlags = kTrendTickChart;
    TickChart.FirstIndex = -1;
  }
  if (listPages_) listPages_->Hide();
  CrossVisible = 0;
  lastCrossX_ = lastCrossY_ = 0;
  if (WatchPanel()) WatchPanel()->setVisible(false);
  RedrawChart(true);
}

void TRendForm::ToggleInfoWindow() {
  const int before = ChartRect.Width();
  TDrawView::ToggleInfoWindow();
  // FormResize lays the chart out again and renews the back buffer when its width changed.
  FormResize();
  if (ChartRect.Width() != before) RedrawChart(false);
}

// Gives null and a count of 0 while no minute series is attached. The records are reached through
// the data agents, so the caller does not free them.
const MinuteRecord* TRendForm::TodayMinutes(int& count) const {
  const void* items = nullptr;
  count = 0;
  if (minuteSeries_ >= 0) Shell().App().Agents().GetItems(minuteSeries_, items, count);
  return static_cast<const MinuteRecord*>(items);
}

// Works on the difference between the days wanted and the days loaded: with 2 loaded, tag 4 wants
// 5 and adds 3; with 8 loaded it removes the 3 oldest.
void TRendForm::HistoryRecall(int tag) {
  if (attributes.viewFlags & (kListFlags | kTrendTickChart)) return;
  if (tag == kDateTag) {
    TDatePickerDlg dialog(this);
    InputState& input = Shell().input;
    input.modal = 1;
    const int result = plat::ShowModalForm(dialog);
    input.modal = 0;
    if (result == plat::mrOk) ShowHistoryDay(dialog.PackedDate());
    return;
  }
  if (tag < 0 || tag >= kMaxDays) return;
  const int n = tag + 1;
  const int c = Trend.DayCount();
  const TrendAttr a = Attr();
  if (n == 1 && c == 1) {
    TickData& day = *Trend.Day(0);
    if (!day.IsHistory && CompareDateOnly(day.TradeDate, TradingDateOf(a)) == 0) return;
    days_.MakeNewestToday();
  } else if (c == 0 || n == c) {
    return;
  } else if (n < c) {
    while (Trend.DayCount() > n) Trend.RemoveOldestDay();
  } else {
    // A lone history day is first turned back into today, so that the older days are added behind
    // today and not behind that date.
    if (c == 1 && Trend.Day(0)->IsHistory) days_.MakeNewestToday();
    if (days_.AddOlderDays(n - c) == 0) return;
  }
  RedrawChart(false);
}

void TRendForm::ShowHistoryDay(std::uint32_t day) {
  const TrendAttr a = Attr();
  const PackedTime today = TradingDateOf(a);
  PackedTime date = PackedDateOf(day);
  // Steps back to a trading weekday. Seven steps bound the loop even if no day qualifies.
  for (int step = 0; step < 7 && !IsTradingWeekday(date); ++step) PackedTimePrevDay(&date);
  if (CompareDateOnly(date, today) > 0) date = today;
  attributes.viewFlags &= ~(kListFlags | kTrendTickChart);
  if (listPages_) listPages_->Hide();
  if (Trend.DayCount() == 0) {
    const void* items = nullptr;
    int count = 0;
    if (minuteSeries_ >= 0) Shell().App().Agents().GetItems(minuteSeries_, items, count);
    Trend.SetToday(static_cast<const MinuteRecord*>(items), count, a);
    if (Trend.DayCount() == 0) return;
  }
  Trend.KeepNewestDay();
  TickData& d = *Trend.NewestDay();
  // The day is already on show in the right role, so a reload is spared.
  if (d.TradeDate == date && (d.IsHistory != 0) == (date != today)) return;
  if (date == today) {
    days_.MakeNewestToday();
  } else {
    d.TradeDate = date;
    d.IsHistory = 1;
    // The count is zeroed before loading, so the previous day's records are not taken for the new
    // date's.
    d.RecordCount = 0;
    if (d.Records) days_.LoadDay(d, true);
  }
  RedrawChart(false);
}

void TRendForm::RefreshChart() {
  TickChart.FirstIndex = -1;
  SubscribeSeries(1);
  Trend.KeepNewestDay();
  if (Trend.DayCount() > 0) days_.MakeNewestToday();
  RedrawChart(true);
  QuotePart().PaintSheet();
}

}  // namespace zenterm
