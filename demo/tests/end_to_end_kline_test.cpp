// zenterm on the demo market, offscreen: Alt+F12 opens and closes the drawing palette, 画线工具
// opens it with 黄金分割线 armed, two clicks on the start page's K-line chart place a
// golden-section line, and after a restart the chart shows it again from linerec.dat in the user
// folder.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <string>

#include "analysis/charts/draw_tool.h"
#include "analysis/charts/kline_period.h"
#include "analysis/charts/line_object.h"
#include "analysis/charts/line_store.h"
#include "analysis/charts/tech_form.h"
#include "analysis/charts/tech_form_paint.h"
#include "analysis/charts/trend_form.h"
#include "analysis/controls/draw_grid.h"
#include "analysis/core/data_agent.h"
#include "analysis/shell/cmd_box.h"
#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/core/market_data.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/packed_time.h"
#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"
#include "analysis/quotes/instrument_picker.h"
#include "analysis/shell/connect_dialog.h"
#include "analysis/shell/frame_menus.h"
#include "analysis/shell/line_palette.h"
#include "analysis/shell/main_frame.h"
#include "analysis/shell/menu_item.h"
#include "analysis/shell/tool_bar.h"
#include "analysis/shell/view_services.h"
#include "analysis/shell/multi_view_main.h"
#include "analysis/shell/shell_dialogs.h"
#include "demo/tests/end_to_end_fixture.h"
#include "platform/modal_form.h"
#include "platform/keystate.h"
#include "platform/msgbox.h"
#include "platform/menu.h"
#include "platform/testing/gui_support.h"
#include "platform/text.h"
#include "platform/vkeys.h"

namespace zenterm {
namespace {

class EndToEndKLine : public EndToEnd {
 protected:
  // One run of the program: connects, waits for the start page's chart with bars, hands it to
  // act (true: done) and closes. The failure, empty when act finished.
  std::string Run(const std::function<bool(TMFrame&, TTechForm&)>& act) {
    plat::MessageBoxResponder previous = plat::SetMessageBoxResponder([](const plat::MessageBoxRequest& r) -> int {
      if (r.text.rfind("退出金融投资分析系统", 0) == 0) return plat::IDYES;
      return plat::IDNO;
    });
    plat::ModalFormResponder previousForm = plat::SetModalFormResponder(ConnectThroughTheLoginDialog);
    std::string failure = "timed out";
    bool closing = false;
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
      TMFrame* frame = RunningShell().frame;
      if (!frame || closing) return;
      const bool late = std::chrono::steady_clock::now() > deadline;
      TTechForm* chart = nullptr;
      if (frame->Page() && QuoteLinkState() == 3)
        for (int i = 0; i < frame->Page()->panes.GetCount(); ++i)
          if (auto* view = dynamic_cast<TTechForm*>(frame->Page()->panes.GetAt(i))) chart = view;
      const bool ready = chart && chart->State().inputAttached && chart->Data().slotCount > 40 && chart->Panes().rects[0].bottom > 100;
      if (!late && !(ready && act(*frame, *chart))) return;
      if (!late) failure.clear();
      closing = true;
      plat::PostMessage(frame->Handle(), plat::WM_CLOSE, 0, 0);
    });
    RunZentermDriven(driver);
    plat::SetMessageBoxResponder(std::move(previous));
    plat::SetModalFormResponder(std::move(previousForm));
    return failure;
  }
};

TEST_F(EndToEndKLine, AGoldenSectionLineOutlivesARestart) {
  StoreKey key;
  std::int32_t cycle = 0;
  bool paletteShown = false, altF12Opened = false, altF12Closed = false;
  int armed = -1;
  std::size_t linesPlaced = 0;
  bool hasLibrary = false;
  ASSERT_EQ(Run([&](TMFrame& frame, TTechForm& chart) {
              // The start page's chart took its indicators from the frame's library.
              hasLibrary = chart.Library() != nullptr && chart.Library() == frame.PageGlue().IndexManager();
              chart.Activate();
              // Alt+F12 through the frame's hot keys opens the palette, a second one closes it.
              plat::SetKeyStateOverride([](int vk) { return vk == plat::VK_MENU; });
              for (int i = 0; i < 2; ++i) {
                plat::MSG key{chart.Handle(), plat::WM_SYSKEYDOWN, plat::VK_F12, 0, 0, {}};
                bool handled = false;
                frame.AppMessage(key, handled);
                if (i == 0) altF12Opened = frame.PageGlue().DrawingPalette() && frame.PageGlue().DrawingPalette()->Visible();
              }
              plat::SetKeyStateOverride(nullptr);
              altF12Closed = frame.PageGlue().DrawingPalette() && !frame.PageGlue().DrawingPalette()->Visible();
              frame.Menus()->Item("Line5")->Click();   // 画线工具 > 黄金分割线
              LinePalette* palette = frame.PageGlue().DrawingPalette();
              paletteShown = palette && palette->Visible();
              armed = palette ? palette->ArmedTool() : -1;
              const int first = chart.Geometry().FirstVisible();
              const int last = first + chart.Geometry().VisibleCount() - 2;   // the pane may be narrow
              const int y = (chart.Panes().rects[0].top + chart.Panes().rects[0].bottom) / 2;
              for (const auto& [bar, dy] : {std::pair{first + 1, 30}, std::pair{last, -30}}) {
                const plat::LPARAM at = plat::MAKELPARAM(static_cast<std::uint16_t>(chart.Geometry().BarCentre(bar)),
                                                         static_cast<std::uint16_t>(y + dy));
                plat::SendMessage(chart.Handle(), plat::WM_MOUSEMOVE, 0, at);
                plat::SendMessage(chart.Handle(), plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, at);
                plat::SendMessage(chart.Handle(), plat::WM_LBUTTONUP, 0, at);
              }
              linesPlaced = chart.DrawnLines().lines.size();
              key = chart.LineFiles().Key();
              cycle = chart.Cycle();
              return true;
            }),
            "");
  EXPECT_TRUE(altF12Opened) << "Alt+F12 opens the palette";
  EXPECT_TRUE(altF12Closed);
  EXPECT_TRUE(hasLibrary) << "the chart has the frame's indicator library";
  EXPECT_TRUE(paletteShown) << "画线工具 opens the palette";
  EXPECT_EQ(armed, kToolGolden);
  ASSERT_EQ(linesPlaced, 1u);

  const std::vector<LKEEPER> stored = LoadStoredLines(UserFile(Context().Settings(), "linerec.dat"), key, cycle);
  ASSERT_EQ(stored.size(), 1u) << "the line is in linerec.dat";
  const std::uint16_t storedKind = stored[0].kind;
  EXPECT_EQ(storedKind, kToolGolden);
  EXPECT_EQ(plat::FieldToString(stored[0].indexName, 16), "K");

  std::uint16_t restoredKind = 0;
  std::uint32_t restoredTime = 0;
  ASSERT_EQ(Run([&](TMFrame&, TTechForm& chart) {
              if (chart.DrawnLines().lines.empty()) return false;
              restoredKind = chart.DrawnLines().lines[0]->Type;
              restoredTime = chart.DrawnLines().lines[0]->Anchors[0].time;
              return true;
            }),
            "");
  EXPECT_EQ(restoredKind, kToolGolden) << "the chart shows the line again after the restart";
  const std::uint32_t storedTime = stored[0].time[0];   // a packed field: copied, never bound
  EXPECT_EQ(restoredTime, storedTime);
}

// 联动 turned off in a chart's own menu turns the main menu's 联动 off as well.
TEST_F(EndToEndKLine, UnlinkingAChartUnticksTheMainMenusLink) {
  int step = 0;
  bool ticked = false, unticked = false;
  const std::string failure = Run([&](TMFrame& frame, TTechForm& chart) {
    TMenuItem* item = frame.Menus()->Item("N11");
    if (!item) return true;
    if (step == 0) {
      if (item->Checked) frame.Menus()->Views().ToggleLink();
      frame.Menus()->Views().ToggleLink();   // on: every pane follows
      ticked = item->Checked && chart.linked;
      std::string chosen = "联动";
      plat::testing::Scoped<plat::PopupMenuResponder> choose(plat::SetPopupMenuResponder, [&](const plat::PopupMenuRequest& r) {
        return r.IdOf(chosen);
      });
      chart.PopupContextMenu(100, 100);
      step = 1;
      return false;
    }
    unticked = !chart.linked && !item->Checked;
    return unticked || ++step > 100;
  });
  EXPECT_EQ(failure, "");
  EXPECT_TRUE(ticked);
  EXPECT_TRUE(unticked);
}

// F1 turns the chart into its bar table: the step strip stays off the table, also after the pane
// was resized, and Esc in the table gives the chart and the strip back.
TEST_F(EndToEndKLine, TheBarTableKeepsTheStepStripAwayUntilEsc) {
  bool stripBefore = false, tableShown = false, stripWithTable = true, stripAfterResize = true;
  bool tableGone = false, stripBack = false;
  std::uint32_t flagsAfter = 0xFF;
  int leftColumn = -1;
  plat::RECT timeHeader{};
  ASSERT_EQ(Run([&](TMFrame& frame, TTechForm& chart) {
              chart.Activate();
              stripBefore = chart.StepBox() && !chart.StepBox()->isHidden();
              plat::MSG key{chart.Handle(), plat::WM_KEYDOWN, plat::VK_F1, 0, 0, {}};
              bool handled = false;
              frame.AppMessage(key, handled);
              TDrawGrid* grid = InfoGridOf(chart, false);
              tableShown = chart.State().barTableShown && grid && !grid->isHidden();
              if (grid) {
                leftColumn = grid->LeftCol();
                timeHeader = grid->CellRect(0, 0);
              }
              stripWithTable = chart.StepBox() && !chart.StepBox()->isHidden();
              const int chartWidth = chart.State().chartRect.right - chart.State().chartRect.left;
              chart.resize(chart.width() - 30, chart.height() - 10);
              plat::testing::PumpUntil([&] { return chart.State().chartRect.right - chart.State().chartRect.left != chartWidth; }, 10000);
              stripAfterResize = chart.StepBox() && !chart.StepBox()->isHidden();
              if (grid) plat::SendMessage(grid->Handle(), plat::WM_KEYDOWN, plat::VK_ESCAPE, 0);
              tableGone = !chart.State().barTableShown && grid && grid->isHidden();
              stripBack = chart.StepBox() && !chart.StepBox()->isHidden();
              flagsAfter = chart.attributes.viewFlags;
              return true;
            }),
            "");
  EXPECT_TRUE(stripBefore) << "the chart shows its step strip";
  EXPECT_TRUE(tableShown) << "F1 shows the bar table";
  EXPECT_FALSE(stripWithTable) << "the strip is hidden with the table";
  EXPECT_EQ(leftColumn, 0) << "the table opens on its first column";
  EXPECT_GT(timeHeader.right, timeHeader.left) << "时间 is in view";
  EXPECT_FALSE(stripAfterResize) << "a resize does not bring the strip back over the table";
  EXPECT_TRUE(tableGone) << "Esc in the table hides it";
  EXPECT_TRUE(stripBack) << "the strip is back with the chart";
  EXPECT_EQ(flagsAfter & ~0x0Du, 0u) << "Esc keeps only bits 0, 2 and 3 of the view flags";
}

// Watches the main window's page every 50 ms for a trend pane that is ready, then stops and acts on it;
// runningFrame: the running program's frame, null while there is none.
void OnTrendPane(std::function<TMFrame*()> runningFrame, QTimer& timer, std::function<bool(const TRendForm&)> ready,
                 std::function<void(TRendForm&)> act) {
  timer.setInterval(50);
  QObject::connect(&timer, &QTimer::timeout,
                   [&timer, runningFrame = std::move(runningFrame), ready = std::move(ready), act = std::move(act)] {
    TMFrame* frame = runningFrame();
    if (!frame || !frame->Page()) return;
    for (int i = 0; i < frame->Page()->panes.GetCount(); ++i) {
      auto* trend = dynamic_cast<TRendForm*>(frame->Page()->panes.GetAt(i));
      if (!trend || !ready(*trend)) continue;
      timer.stop();
      act(*trend);
      return;
    }
  });
}

// After PageDown and PageUp, and after a switch to the trend and back, the trade-detail list
// holds the instrument's latest trades of the day again, as the server has them, not only the
// trades since the switch.
TEST_F(EndToEndKLine, TheTradeListKeepsTheDaysTradesAcrossASwitch) {
  for (const bool viaTrend : {false, true}) {
    const char* route = viaTrend ? "trend and back" : "PageDown and PageUp";
    int step = 0, waits = 0, rowsBefore = 0, rowsAfter = 0;
    STKPTR first, back;
    const TTechForm* before = nullptr;
    // The trend that replaces the chart is switched back as soon as it is in the pane.
    QTimer backToChart;
    OnTrendPane([this] { return RunningShell().frame; }, backToChart, [](const TRendForm&) { return true; },
                [](TRendForm& trend) { trend.NMVCDayClick(); });
    ASSERT_EQ(Run([&](TMFrame&, TTechForm& chart) {
                const int rows = chart.QuotePart().DetailList() ? chart.QuotePart().DetailList()->RowCount() - 1 : 0;
                if (step == 0) {
                  if (rows < kRecentTicksShown && ++waits < 250) return false;
                  rowsBefore = rows;
                  first = chart.attributes.stock.Get();
                  before = &chart;
                  if (viaTrend) {
                    chart.NMVCMinClick();
                    backToChart.start();
                    step = 2;
                  } else {
                    chart.FormKeyDown(plat::VK_NEXT, 0);
                    chart.Keys().KeyUp(plat::VK_NEXT);
                    step = 1;
                  }
                  waits = 0;
                  return false;
                }
                if (step == 1) {
                  if (++waits < 10) return false;
                  chart.FormKeyDown(plat::VK_PRIOR, 0);
                  chart.Keys().KeyUp(plat::VK_PRIOR);
                  step = 2;
                  waits = 0;
                  return false;
                }
                if (viaTrend && &chart == before && backToChart.isActive()) return false;
                back = chart.attributes.stock.Get();
                rowsAfter = rows;
                return rows >= rowsBefore || ++waits > 250;
              }),
              "")
        << route;
    ASSERT_EQ(rowsBefore, kRecentTicksShown) << route << ": the list shows the day's latest trades";
    ASSERT_EQ(back, first) << route;
    EXPECT_EQ(rowsAfter, kRecentTicksShown) << route << ": and shows them again afterwards";
  }
}

// A 30-minute chart's bar still forming carries the time its period ends at, so a second
// contract over it, as an overlay or as a spread, shares its last slot instead of adding one.
TEST_F(EndToEndKLine, TheFormingBarSharesItsSlotWithASecondContract) {
  for (const bool spread : {false, true}) {
    int step = 0;
    std::uint32_t bars = 0, slotCount = 0;
    PackedTime own = 0, other = 0;
    ASSERT_EQ(Run([&](TMFrame&, TTechForm& chart) {
                if (step == 0) {
                  chart.Commands().SetCycle(kCycle30Min);
                  STKPTR partner = chart.attributes.stock.Get();
                  partner.index = static_cast<std::uint16_t>(partner.index + 1);
                  if (spread) {
                    chart.Overlays().StartSpread(partner, 3, 1, true);
                  } else {
                    chart.Overlays().Add(partner, true, true);
                  }
                  step = 1;
                  return false;
                }
                if (chart.Data().barCount < 2 || !chart.Data().overlays || chart.Data().overlays->SeriesIndex < 0) return false;
                const void* items = nullptr;
                int count = 0;
                chart.Shell().App().Agents().GetItems(chart.Data().overlays->SeriesIndex, items, count);
                if (count < 2) return false;
                own = chart.Data().bars[chart.Data().barCount - 1].time;
                other = static_cast<const BarRecord*>(items)[count - 1].time;
                bars = chart.Data().barCount;
                slotCount = chart.Data().slotCount;
                return true;
              }),
              "")
        << (spread ? "spread" : "overlay");
    EXPECT_EQ(own, other) << (spread ? "spread" : "overlay") << ": both forming bars end with their period";
    EXPECT_EQ(slotCount, bars) << (spread ? "spread" : "overlay") << ": no extra slot after the last bar";
  }
}

// The widths of the ink clusters in a strip of a picture: columns with other than the background,
// clusters apart by at least minGap blank columns.
std::vector<int> InkClusterWidths(plat::HDC dc, int left, int right, int top, int bottom, int minGap) {
  const plat::COLORREF background = plat::GetPixel(dc, left, top);
  std::vector<int> widths;
  int start = -1, last = -1;
  for (int x = left; x < right; ++x) {
    bool ink = false;
    for (int y = top; y < bottom && !ink; ++y) ink = plat::GetPixel(dc, x, y) != background;
    if (!ink) continue;
    if (start < 0 || x - last > minGap) {
      if (start >= 0) widths.push_back(last - start + 1);
      start = x;
    }
    last = x;
  }
  if (start >= 0) widths.push_back(last - start + 1);
  return widths;
}

// The tick chart's time labels, read off its picture at every zoom level, each stand clear of the
// next: no two of them run together into one wider run of text.
TEST_F(EndToEndKLine, TheTickChartsTimeLabelsStandApart) {
  int step = 0;
  std::vector<std::pair<float, std::vector<int>>> strips;   // spacing, label widths
  QTimer inspect;
  const auto ticked = [](const TRendForm& trend) { return trend.BackBuffer() && trend.TickChart.TickCount >= 100; };
  OnTrendPane([this] { return RunningShell().frame; }, inspect, ticked, [&](TRendForm& trend) {
    const int down = plat::VK_DOWN, up = plat::VK_UP;   // zoom out to 1 pixel a tick, then in to 5
    for (const int key : {0, down, down, down, up, up, up, up}) {
      if (key) trend.FormKeyDown(static_cast<std::uint16_t>(key), 0);
      trend.RedrawChart(true);
      const Tick& tick = trend.TickChart;
      int top = 0, bottom = 0;
      tick.VolumeSpan(top, bottom);
      // Blank columns inside one label stay below 4 pixels: a label is a cluster 6 apart.
      strips.push_back({tick.Spacing, InkClusterWidths(trend.BackBuffer(), tick.Area.left + tick.LeftMargin + 1,
                                                       tick.Area.right - 2, bottom + 2, bottom + 16, 6)});
    }
    step = 2;
    trend.NMVCDayClick();
  });
  ASSERT_EQ(Run([&](TMFrame& frame, TTechForm& chart) {
              if (step == 0) {
                plat::MoveWindow(frame.Handle(), 0, 0, 1600, 1000, true);   // room for several labels
                chart.NMVCTickClick();
                inspect.start();
                step = 1;
              }
              return step == 2;
            }),
            "");
  ASSERT_EQ(strips.size(), 8u);
  for (const auto& [spacing, widths] : strips) {
    ASSERT_GE(widths.size(), 3u) << "spacing " << spacing << ": the morning's labels are drawn";
    const auto [narrowest, widest] = std::minmax_element(widths.begin(), widths.end());
    EXPECT_LT(*widest * 2, *narrowest * 3) << "spacing " << spacing << ": two labels ran together";
  }
}

// The periods whose main-menu item is checked and whose tool button is down, as "item/button".
std::vector<std::string> MarkedPeriods(TFrameMenus& menus) {
  std::vector<std::string> marked;
  for (int code = 1; code <= 14; ++code) {
    const CycleControls* c = FindCycleControls(code);
    const TMenuItem* item = menus.Item(c->frameItem);
    const TToolButton* button = menus.ToolBar1() ? menus.ToolBar1()->Find(c->frameButton) : nullptr;
    if (item && item->Checked) marked.push_back(std::string(c->frameItem) + "/");
    if (button && button->Down) marked.push_back(std::string("/") + c->frameButton);
  }
  return marked;
}

std::vector<std::string> MarksOf(int code) {
  const CycleControls* c = FindCycleControls(code);
  return {std::string(c->frameItem) + "/", std::string("/") + c->frameButton};
}

// The main window shows the active chart's period (item and button) and main axis: when the chart
// becomes active, when its own menu or the main menu changes them, and after a cancelled 任意分.
TEST_F(EndToEndKLine, TheMainWindowsPeriodAndAxisFollowTheChart) {
  std::vector<std::string> onActivation, afterOwnMenu, afterCancel, afterMainMenu;
  int activeCycle = 0, ownCode = 0;
  std::vector<bool> axis;
  std::uint8_t scaleAfterMainMenu = 0xFF;
  ASSERT_EQ(Run([&](TMFrame& frame, TTechForm& chart) {
              TFrameMenus& menus = *frame.Menus();
              TMultiViewMain& page = *frame.Page();
              for (int i = 0; i < page.panes.GetCount(); ++i)
                if (page.panes.GetAt(i) != &chart) page.panes.GetAt(i)->Activate();
              chart.Activate();
              activeCycle = chart.Cycle();
              onActivation = MarkedPeriods(menus);
              ownCode = chart.Cycle() == kCycle30Min ? kCycle60Min : kCycle30Min;
              chart.Commands().SetCycle(ownCode);
              afterOwnMenu = MarkedPeriods(menus);
              chart.Commands().SetCycle(kCycleAnyMin);   // the count prompt is cancelled
              afterCancel = MarkedPeriods(menus);
              menus.Item("MenuItem119")->Click();   // 日线
              afterMainMenu = MarkedPeriods(menus);
              menus.Item("P1")->Click();
              scaleAfterMainMenu = chart.State().scaleKind;
              chart.Commands().SetMainScale(2);   // the chart's own 对数坐标
              for (const char* name : {"V1", "P1", "L2"}) axis.push_back(menus.Item(name)->Checked);
              return true;
            }),
            "");
  EXPECT_EQ(onActivation, MarksOf(activeCycle)) << "activating the chart marks its period";
  EXPECT_EQ(afterOwnMenu, MarksOf(ownCode));
  EXPECT_EQ(afterCancel, MarksOf(ownCode)) << "a cancelled count keeps the period marked";
  EXPECT_EQ(afterMainMenu, MarksOf(kCycleDay));
  EXPECT_EQ(scaleAfterMainMenu, 1) << "百分比坐标 of the main menu reaches the chart";
  EXPECT_EQ(axis, (std::vector<bool>{false, false, true})) << "the chart's own axis item checks the main menu's";
}

// Every period of the main window, chosen from its menu item and from its tool button, switches the
// active chart and leaves just that item checked and that button down; 任意分 and 任意天 ask for
// the count first.
TEST_F(EndToEndKLine, EveryPeriodOfTheMainWindowSwitchesTheChart) {
  struct Outcome {
    int cycle;
    std::vector<std::string> marks;
  };
  std::vector<Outcome> viaItem, viaButton;
  std::vector<std::string> prompts;
  ASSERT_EQ(Run([&](TMFrame& frame, TTechForm& chart) {
              plat::testing::Scoped<plat::ModalFormResponder> count(plat::SetModalFormResponder, [&](QDialog& form) -> int {
                auto* prompt = dynamic_cast<TInputTextDlg*>(&form);
                if (!prompt) return plat::mrCancel;
                prompts.push_back(prompt->PromptLabel->text().toStdString());
                prompt->Edit->SetText("5");
                return plat::mrOk;
              });
              TFrameMenus& menus = *frame.Menus();
              chart.Activate();
              for (int code = kCycle1Min; code <= kCycle240Min; ++code) {
                TMenuItem* item = menus.Item(FindCycleControls(code)->frameItem);
                if (!item) return true;
                item->Click();
                viaItem.push_back({chart.Cycle(), MarkedPeriods(menus)});
              }
              for (int code = kCycle1Min; code <= kCycle240Min; ++code) {
                TToolButton* button = menus.ToolBar1()->Find(FindCycleControls(code)->frameButton);
                if (!button) return true;
                menus.ToolBar1()->Click(button);
                viaButton.push_back({chart.Cycle(), MarkedPeriods(menus)});
              }
              return true;
            }),
            "");
  ASSERT_EQ(viaItem.size(), 14u) << "every period has its main-menu item";
  ASSERT_EQ(viaButton.size(), 14u) << "every period has its tool button";
  for (int code = kCycle1Min; code <= kCycle240Min; ++code) {
    for (const auto& [route, outcome] : {std::pair{"item", viaItem[code - 1]}, std::pair{"button", viaButton[code - 1]}}) {
      EXPECT_EQ(outcome.cycle, code) << route << " of " << FindCycleControls(code)->buttonHint;
      EXPECT_EQ(outcome.marks, MarksOf(code)) << route << " of " << FindCycleControls(code)->buttonHint;
    }
  }
  EXPECT_EQ(prompts, (std::vector<std::string>{"请输入分钟数:", "请输入天数:", "请输入分钟数:", "请输入天数:"}));
}

// 商品叠加 and 套利分析 open the instrument picker on the chart's own market.
TEST_F(EndToEndKLine, ThePickersOpenOnTheChartsMarket) {
  int chartMarket = -1;
  std::vector<int> shown;
  ASSERT_EQ(Run([&](TMFrame&, TTechForm& chart) {
              chartMarket = chart.attributes.stock.market;
              plat::testing::Scoped<plat::ModalFormResponder> pick(plat::SetModalFormResponder, [&](QDialog& form) -> int {
                if (auto* dialog = dynamic_cast<TSelStockDlg*>(&form)) shown.push_back(dialog->Picked().market);
                return plat::mrCancel;
              });
              chart.Commands().OverlayInstrument();
              chart.Commands().AnalyseSpread();
              return true;
            }),
            "");
  ASSERT_NE(chartMarket, 0) << "the start page's chart must not be on the first market";
  EXPECT_EQ(shown, (std::vector<int>{chartMarket, chartMarket}));
}

// The bar-info window shows the bar under the cross-hair after a zoom and after the chart
// settings changed (the main window's default properties reset the view).
TEST_F(EndToEndKLine, TheBarInfoWindowFollowsZoomAndRecalculation) {
  std::string beforeZoom, afterZoom, zoomedUnder, beforeRecalc, afterRecalc, recalcUnder;
  int overrideBefore = -1, overrideAfter = 0;
  ASSERT_EQ(Run([&](TMFrame& frame, TTechForm& chart) {
              chart.Activate();
              const auto date = [&] {
                return chart.ChartPaint().BarInfo().Label(11) ? chart.ChartPaint().BarInfo().Label(11)->text().toStdString() : std::string();
              };
              // What the window shows once the pointer moved off the cross-hair and back.
              const auto under = [&] {
                const plat::POINT at = chart.Pointer().crossHair;
                chart.Mouse().Move(at.x + 1, at.y);
                chart.Mouse().Move(at.x, at.y);
                return date();
              };
              chart.FormKeyDown(plat::VK_LEFT, 0);   // the cross-hair on the newest bar
              chart.FormKeyDown(plat::VK_HOME, 0);   // then on the first one shown
              beforeZoom = date();
              for (int i = 0; i < 4; ++i) chart.FormKeyDown(plat::VK_UP, 0);
              afterZoom = date();
              zoomedUnder = under();
              chart.FormKeyDown(plat::VK_LEFT, kCtrlKey);   // a page back
              overrideBefore = chart.State().firstVisibleOverride;
              beforeRecalc = under();
              plat::SendMessage(frame.Handle(), WM_DEFAULT_PROPS, 0, 0);
              overrideAfter = chart.State().firstVisibleOverride;
              afterRecalc = date();
              recalcUnder = under();
              return true;
            }),
            "");
  ASSERT_NE(beforeZoom, zoomedUnder) << "the zoom brings another bar under the cross-hair";
  EXPECT_EQ(afterZoom, zoomedUnder);
  ASSERT_GE(overrideBefore, 0) << "the page back scrolled the chart";
  EXPECT_EQ(overrideAfter, -1) << "the view is reset";
  ASSERT_NE(beforeRecalc, recalcUnder);
  EXPECT_EQ(afterRecalc, recalcUnder);
}

// An ex-rights choice shows the adjusted bar in the bar-info window at once.
TEST_F(EndToEndKLine, AnExRightsChoiceRefreshesTheBarInfoWindow) {
  STKPTR stock;   // found in the run, once the markets are loaded
  int step = 0;
  std::string before, after, refreshed;
  ASSERT_EQ(Run([&](TMFrame&, TTechForm& chart) {
              if (step == 0) {
                const MarketRegistry& markets = chart.Shell().App().Markets();
                for (int m = 0; m < markets.MarketCount() && stock.IsEmpty(); ++m) {
                  TMarketData* market = markets.GetMarket(m);
                  if (!market || market->info.marketType != 1) continue;
                  for (int i = 0; i < market->instrumentCount; ++i)
                    if (plat::FieldToString(market->nameTable[i].code, sizeof market->nameTable[i].code) == "000016")
                      stock = STKPTR(static_cast<std::uint8_t>(m), static_cast<std::uint8_t>(market->GetGroupOf(i)),
                                     static_cast<std::uint16_t>(i));
                }
                if (stock.IsEmpty()) return true;
                chart.Activate();
                chart.ViewCommand(1, stock, 0, 0);
                chart.Commands().SetCycle(kCycleDay);
                step = 1;
                return false;
              }
              if (chart.Data().weights.empty() || chart.Data().barCount < 200) return false;
              const auto close = [&] { return chart.ChartPaint().BarInfo().Label(14) ? chart.ChartPaint().BarInfo().Label(14)->text().toStdString() : std::string(); };
              chart.FormKeyDown(plat::VK_LEFT, 0);   // the newest bar, after both events
              before = close();
              chart.Commands().ChooseExRights(ExRightsItem::kBackward);       // 后复权
              after = close();
              chart.ChartPaint().UpdateValuePanel();
              refreshed = close();
              return true;
            }),
            "");
  ASSERT_FALSE(stock.IsEmpty()) << "the demo market lists 000016";
  ASSERT_NE(before, refreshed) << "the adjustment moves the newest bar";
  EXPECT_EQ(after, refreshed);
}

}  // namespace
}  // namespace zenterm
