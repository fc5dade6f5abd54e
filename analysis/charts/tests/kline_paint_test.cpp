// The K-line view painted offscreen: pane layout, the main pane's margins against the value range
// the indicator painter reports, sub panes without margins, the frame lines in the back buffer,
// header title rectangles running out at the pane's edge, indicators put into panes and pane
// count changes with their self-drawn lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "analysis/charts/draw_tool.h"
#include "analysis/charts/line_object.h"
#include "analysis/charts/testing/kline_view_builder.h"
#include "analysis/charts/tests/null_page_frame.h"
#include "analysis/controls/draw_grid.h"
#include "analysis/core/app_context.h"
#include "analysis/core/user_settings.h"
#include "analysis/formula/value_range.h"
#include "analysis/shell/page_frame.h"
#include "analysis/shell/shell_context.h"
#include "platform/msgwindow.h"
#include "platform/testing/gui_support.h"
#include "platform/vkeys.h"
#include "platform/text.h"

namespace zenterm {
namespace {

using testing::KLineViewBuilder;

std::string NameOf(const CZkIndex* index) { return index ? plat::FieldToString(index->Name, sizeof index->Name) : ""; }

class KLinePaint : public ::testing::Test {
 private:
  // Made first and gone last: the views the tests make live in it.
  ScopedContext<AppContext> context_;

 protected:
  void SetUp() override {
    // A black background, every other entry its own colour; COLOR14 draws the frame lines.
    for (int i = 0; i < 64; ++i) colors()[i] = i == 0 ? 0 : 0x010203u * static_cast<std::uint32_t>(i + 1);
    colors()[13] = 0x404040;
    ASSERT_NE(builder.library, nullptr);
  }

  // The theme's colours of the test's context.
  std::uint32_t (&colors())[64] { return context_.Get().Settings().colors; }

  // The value range the painter reports for pane p without the view's margins.
  void RawRange(TTechForm& view, int p, double& min, double& max) {
    const KLineColumns cols = ColumnsOf(view);
    const auto first = static_cast<std::uint32_t>(view.Geometry().FirstVisible());
    const auto visible = static_cast<std::uint32_t>(view.Geometry().VisibleCount());
    ASSERT_TRUE(GetValueRange(*view.Panes().primary[p], cols.PlotRect(view.Panes().rects[p]), first, visible,
                              view.Data().slotTimes.data(), view.Data().slotCount, view.Data().bars.data(), view.Data().barCount, min, max, 0, 1));
  }

  ShellContext shell{context_.Get()};
  KLineViewBuilder builder{shell};
};

TEST_F(KLinePaint, MainPaneKeepsItsMarginsAndSubPanesNone) {
  // 373 rows: the main pane (ratio 0.6 of 339) has 203 rows, a plot of 200.
  TTechForm& view = builder.Make(300, 800, 373);
  ASSERT_EQ(view.PaneCount(), 3);
  EXPECT_EQ(NameOf(view.Panes().primary[0].get()), "K");
  EXPECT_EQ(NameOf(view.Panes().primary[0]->Next.get()), "MA") << "MA joins K on its own";
  EXPECT_EQ(view.Panes().rects[0].top, 18);
  EXPECT_EQ(view.Panes().rects[0].bottom - 3 - view.Panes().rects[0].top, 200);
  EXPECT_EQ(view.Panes().rects[2].bottom, 373 - 16);

  double min = 0, max = 0;
  RawRange(view, 0, min, max);
  const double span = (max - min) / (1 - 0.035 - 0.07);
  EXPECT_DOUBLE_EQ(view.Panes().ranges[0][1], max + 0.035 * span);
  EXPECT_DOUBLE_EQ(view.Panes().ranges[0][0], min - 0.07 * span);
  for (int p : {1, 2}) {
    RawRange(view, p, min, max);
    EXPECT_DOUBLE_EQ(view.Panes().ranges[p][0], min) << p;
    EXPECT_DOUBLE_EQ(view.Panes().ranges[p][1], max) << p;
  }

  // Frame lines below the title strip and above the time strip, the scale's line on the left.
  const DibPixels pixels = view.ChartPaint().BackBuffer().Pixels();
  ASSERT_TRUE(pixels);
  auto colour = [&](int x, int y) {
    const std::uint8_t* p = pixels.PixelAt(x, y);
    return static_cast<std::uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
  };
  EXPECT_EQ(colour(400, 18), 0x404040u);
  EXPECT_EQ(colour(400, 373 - 16), 0x404040u);
  EXPECT_EQ(colour(view.State().axisWidth, 100), 0x404040u);
  EXPECT_EQ(colour(400, view.Panes().rects[0].bottom), 0x404040u);

  // Every indicator of a pane got a title rectangle in its header.
  for (int p = 0; p < 3; ++p) {
    const plat::RECT& r = view.Panes().primary[p]->TitleRect;
    EXPECT_GT(r.right, r.left) << p;
    EXPECT_GE(r.top, view.Panes().rects[p].top + 3) << p;
  }
}

TEST_F(KLinePaint, ExRightsAndInformationMineMarksSitOnTheirSlots) {
  colors()[19] = 0x00C0FF;   // COLOR20, the marks
  TTechForm& view = builder.Make(40, 800, 400);
  // A mine dated on a weekend belongs to the Monday after it; an ex-rights date on the slot itself.
  const PackedTime saturday = MakePackedTime(2010, 1, 16);
  const PackedTime monday = MakePackedTime(2010, 1, 18);
  const PackedTime tuesday = MakePackedTime(2010, 1, 19);
  view.Data().infoMines = {InfoMine{20100116, "周末公告"}};
  WeightRecord w{};
  w.date = tuesday;
  view.Data().weights = {w};
  view.ChartPaint().PaintChart();
  const DibPixels pixels = view.ChartPaint().BackBuffer().Pixels();
  ASSERT_TRUE(pixels);
  const KLineSlots axis = SlotsOf(view);
  auto slotOf = [&](PackedTime t) {
    return static_cast<std::uint32_t>(std::find(view.Data().slotTimes.begin(), view.Data().slotTimes.end(), t) - view.Data().slotTimes.begin());
  };
  auto isMark = [&](int x, int y) {
    const std::uint8_t* p = pixels.PixelAt(x, y);
    return p && (static_cast<std::uint32_t>(p[0]) << 16 | p[1] << 8 | p[2]) == 0x00C0FFu;
  };
  ASSERT_LT(slotOf(monday), view.Data().slotCount);
  (void)saturday;
  const int mineX = axis.Centre(slotOf(monday));
  const int top = view.Panes().rects[0].top;
  EXPECT_TRUE(isMark(mineX, top + 20) && isMark(mineX - 2, top + 18) && isMark(mineX + 3, top + 23));
  EXPECT_FALSE(isMark(axis.Centre(slotOf(tuesday)), top + 20));
  const int rightsX = axis.Centre(slotOf(tuesday));
  const int base = view.Panes().rects[0].bottom - 3;
  EXPECT_TRUE(isMark(rightsX, base) && isMark(rightsX, base - 5) && isMark(rightsX + 3, base));
  EXPECT_FALSE(isMark(rightsX, base - 6));
  EXPECT_FALSE(isMark(rightsX + 3, base - 1));
  EXPECT_FALSE(isMark(mineX, base));
}

TEST_F(KLinePaint, HeaderTextStopsAtThePaneEdge) {
  TTechForm& view = builder.Make(200, 800, 400);
  view.SelectIndex("BOLL", true);
  CZkIndex* boll = view.Panes().primary[0]->Next->Next.get();
  ASSERT_EQ(NameOf(boll), "BOLL");
  EXPECT_GT(boll->TitleRect.right, boll->TitleRect.left) << "a wide chart has room for every title";

  view.setGeometry(0, 0, 230, 400);
  view.FormResize();
  const plat::RECT& ma = view.Panes().primary[0]->Next->TitleRect;
  EXPECT_LE(ma.right, ColumnsOf(view).PlotRight() - 1);
  EXPECT_EQ(boll->TitleRect.left, 0);
  EXPECT_EQ(boll->TitleRect.right, 0) << "past the edge a title cannot be clicked";
}

TEST_F(KLinePaint, IndicatorsGoIntoTheirPanes) {
  TTechForm& view = builder.Make(120, 800, 500);
  ASSERT_EQ(view.Panes().selected, 2);
  view.SelectIndex("KDJ", true);
  EXPECT_EQ(NameOf(view.Panes().primary[2].get()), "KDJ");
  EXPECT_EQ(plat::FieldToString(view.attributes.indicatorNames[2], 16), "KDJ");
  EXPECT_EQ(view.Panes().primary[2]->BarsEvaluated, 120u);

  view.SelectIndex("MA", true);   // already over K: added once
  int mas = 0;
  for (CZkIndex* i = view.Panes().primary[0].get(); i; i = i->Next.get()) mas += NameOf(i) == "MA";
  EXPECT_EQ(mas, 1);
  view.SelectIndex("NOSUCH", true);
  EXPECT_EQ(NameOf(view.Panes().primary[2].get()), "KDJ");

  // The view keys step the selected pane through the library's sub-chart indicators.
  view.SelectIndex("RSI", true);   // the library's last
  view.HandleViewKey(79);
  EXPECT_EQ(NameOf(view.Panes().primary[2].get()), "VOL") << "after the last comes the first";
  view.HandleViewKey(77);
  EXPECT_EQ(NameOf(view.Panes().primary[2].get()), "RSI");
}

TEST_F(KLinePaint, ASubChartIndicatorOnAMainChartAloneMakesASecondPane) {
  KLineViewBuilder single(shell, {"K"});
  TTechForm& view = single.Make(60, 600, 434);
  ASSERT_EQ(view.PaneCount(), 1);
  view.SelectIndex("MACD", true);
  EXPECT_EQ(view.PaneCount(), 2);
  EXPECT_EQ(view.Panes().selected, 1);
  EXPECT_EQ(NameOf(view.Panes().primary[1].get()), "MACD");
  EXPECT_EQ(view.Panes().rects[0].bottom, 18 + 240);   // 0.6 of 400 rows
  EXPECT_EQ(view.Panes().rects[1].bottom, 434 - 16);
}

TEST_F(KLinePaint, FewerPanesDeleteTheLinesOfThePanesThatGo) {
  KLineViewBuilder four(shell, {"K", "VOL", "MACD", "KDJ"});
  TTechForm& view = four.Make(60, 600, 500);
  for (int p = 0; p < 4; ++p) {
    for (int k = 0; k < 2; ++k) {
      std::shared_ptr<TLine> line = CreateDrawTool(1, view.Shell().App().Settings());
      ASSERT_TRUE(line);
      line->Context.Pane = static_cast<std::uint32_t>(p);
      line->State = 1;
      view.DrawnLines().lines.push_back(line);
    }
  }
  view.DrawnLines().count = static_cast<std::uint32_t>(view.DrawnLines().lines.size());
  ChangeKLinePaneCount(view, 2, nullptr);
  EXPECT_EQ(view.PaneCount(), 2);
  EXPECT_EQ(view.DrawnLines().count, 4u);
  EXPECT_EQ(view.DrawnLines().countCopy, 4u);
  for (const auto& line : view.DrawnLines().lines) EXPECT_LT(line->Context.Pane, 2u);
  EXPECT_FALSE(view.Panes().primary[2]);
  EXPECT_FALSE(view.Panes().primary[3]);
  EXPECT_EQ(view.Panes().selected, 1);
  EXPECT_DOUBLE_EQ(view.Panes().ratios[0], 0.7);

  const char* names[] = {"K", "VOL", "KDJ"};
  ChangeKLinePaneCount(view, 3, names);
  EXPECT_EQ(NameOf(view.Panes().primary[2].get()), "KDJ");
  EXPECT_EQ(view.Panes().primary[2]->BarsEvaluated, 60u);
  EXPECT_EQ(view.Panes().selected, 1);
}

TEST_F(KLinePaint, CrossHairLabelsSitAtTheValueAndTheTimeStrip) {
  TTechForm& view = builder.Make(80, 800, 400);
  const KLineColumns cols = ColumnsOf(view);
  view.Pointer().crossHairOn = 1;
  view.Pointer().crossHair = view.Pointer().mouse = {cols.PlotLeft() + 30, view.Panes().rects[0].top + 100};
  view.ChartPaint().PaintChart();
  ASSERT_GE(view.State().selectedSlot, 0) << "the slot under the cross-hair";
  view.ChartPaint().DrawCrossHairLabels(false, view.ChartPaint().BackBuffer().Dc());
  EXPECT_EQ(view.Pointer().valueLabel.right, cols.PlotRight()) << "right-aligned at the plot's edge";
  EXPECT_EQ(view.Pointer().valueLabel.bottom, view.Pointer().crossHair.y);
  EXPECT_EQ(view.Pointer().timeLabel.left, view.Pointer().crossHair.x);
  EXPECT_EQ(view.Pointer().timeLabel.top, 400 - 16);

  // Near the right edge the value label moves to the plot's left.
  view.ChartPaint().DrawCrossHairLabels(true, view.ChartPaint().BackBuffer().Dc());
  EXPECT_EQ(view.Pointer().valueLabel.right, view.Pointer().valueLabel.left);
  view.Pointer().crossHair = view.Pointer().mouse = {cols.PlotRight() - 5, view.Panes().rects[0].top + 100};
  view.ChartPaint().DrawCrossHairLabels(false, view.ChartPaint().BackBuffer().Dc());
  EXPECT_EQ(view.Pointer().valueLabel.left, cols.PlotLeft());
  EXPECT_LE(view.Pointer().timeLabel.right, cols.PlotRight());
}

TEST_F(KLinePaint, EachPresentShowsOnlyTheMarksOfThatMoment) {
  TTechForm& view = builder.Make(80, 800, 400);
  const KLineColumns cols = ColumnsOf(view);
  const int y = view.Panes().rects[0].top + 100;
  auto presentAt = [&](int x) {
    view.Pointer().crossHairOn = 1;
    view.Pointer().crossHair = view.Pointer().mouse = {x, y};
    view.ChartPaint().PresentChart(true);
    return view.BackingImage().copy();
  };
  const QImage there = presentAt(cols.PlotLeft() + 200);
  const QImage elsewhere = presentAt(cols.PlotLeft() + 30);
  ASSERT_GT(plat::testing::DifferingPixels(there, elsewhere), 0) << "the cross-hair shows where it is";
  // Back at the first place: nothing of the presents between stays in the picture.
  EXPECT_EQ(plat::testing::DifferingPixels(there, presentAt(cols.PlotLeft() + 200)), 0);
}

TEST_F(KLinePaint, ViewCommandsForTheOwnInstrumentOrAnotherOne) {
  TTechForm& view = builder.Make(80, 800, 400);
  const STKPTR own = view.attributes.stock.Get();
  EXPECT_EQ(view.ViewCommand(1, own, 0, 0), 0);
  EXPECT_EQ(view.Data().barCount, 80u) << "the same instrument reloads nothing";
  STKPTR other = own;
  other.index = static_cast<std::uint16_t>(own.index + 1);
  view.Data().weights.push_back(WeightRecord{});
  EXPECT_EQ(view.ViewCommand(18, other, 0, 0), 0);
  EXPECT_EQ(view.Data().weights.size(), 1u) << "ex-rights data of another instrument is ignored";
}

// The frame's zoom level reaches the chart: more or fewer bars in view; a level outside the table
// (29 or more, or -1) is ignored.
TEST_F(KLinePaint, FrameZoomLevelReachesTheChart) {
  TTechForm& view = builder.Make(400, 800, 400);
  ChartFrameOps& ops = view;
  ops.SetZoomLevel(0);
  const int wide = view.Geometry().VisibleCount();
  ops.SetZoomLevel(28);
  EXPECT_EQ(view.State().zoomLevel, 28u);
  EXPECT_LT(view.Geometry().VisibleCount(), wide);
  for (int level : {29, 99, -1}) {
    ops.SetZoomLevel(level);
    EXPECT_EQ(view.State().zoomLevel, 28u) << level;
  }
}

// The main window the charts' tooltip belongs to.
class TipFrame : public testing::NullPageFrame {
 public:
  explicit TipFrame(ShellContext& shell) : NullPageFrame(shell) {
    window.CreateHandle();
    window.setGeometry(0, 0, 1000, 700);
    window.show();
  }
  plat::HWND FrameHandle() const override { return window.Handle(); }
  plat::MsgWindow window{nullptr, "TipFrame"};
};

// The slot of an ex-rights record given to the view, and the row of its mark.
struct ExRightsMark {
  std::uint32_t slot = 0;
  int y = 0;
};

ExRightsMark GiveExRightsRecord(TTechForm& view) {
  WeightRecord w{};
  w.date = MakePackedTime(2010, 1, 19);
  w.dividend = 5;
  view.Data().weights = {w};
  const auto slot = static_cast<std::uint32_t>(
      std::find(view.Data().slotTimes.begin(), view.Data().slotTimes.end(), w.date) - view.Data().slotTimes.begin());
  return {slot, view.Panes().rects[0].bottom - 5};
}

TEST_F(KLinePaint, HoverOverTheMarksShowsTheirTooltipAndElsewhereHidesIt) {
  TipFrame frame{shell};
  TTechForm& view = builder.Make(40, 800, 400);
  const auto [slot, onMark] = GiveExRightsRecord(view);
  const int x = SlotsOf(view).Centre(slot);
  auto hover = [&](int px, int py) {
    view.Pointer().hoverArmed = 1;
    OnKLineHover(view, static_cast<plat::LPARAM>((py << 16) | px));
  };
  hover(x, onMark);
  EXPECT_EQ(view.Pointer().tip, (plat::POINT{x, onMark}));
  EXPECT_EQ(view.Pointer().hoverArmed, 0);

  OnKLineHover(view, static_cast<plat::LPARAM>((onMark << 16) | x));
  EXPECT_EQ(view.Pointer().tip, (plat::POINT{x, onMark})) << "a hover counts once per arming";

  hover(x, onMark - 20);   // above the marks' rows: the tooltip goes
  EXPECT_EQ(view.Pointer().tip, (plat::POINT{-1, -1}));
  hover(SlotsOf(view).Centre(slot + 2), onMark);   // no ex-rights on that slot
  EXPECT_EQ(view.Pointer().tip, (plat::POINT{-1, -1}));
}

// The pointer coming onto the chart arms the hover tooltip; the notice shows it once, and only
// leaving and coming back arms it again.
TEST_F(KLinePaint, ThePointerComingOntoTheChartArmsItsHoverTooltip) {
  TipFrame frame{shell};
  TTechForm& view = builder.Make(40, 800, 400);
  const auto [slot, onMark] = GiveExRightsRecord(view);
  const int x = SlotsOf(view).Centre(slot);
  const auto at = static_cast<plat::LPARAM>((onMark << 16) | x);
  view.Mouse().Move(x, onMark);
  EXPECT_EQ(view.Pointer().hoverArmed, 1);
  view.WndProc(view.Handle(), plat::WM_MOUSEHOVER, 0, at);
  EXPECT_EQ(view.Pointer().tip, (plat::POINT{x, onMark})) << "the ex-rights tooltip shows";
  EXPECT_EQ(view.Pointer().hoverArmed, 0);
  view.Mouse().Move(x, onMark);
  EXPECT_EQ(view.Pointer().hoverArmed, 0) << "one hover notice per entry";
  view.WndProc(view.Handle(), plat::WM_MOUSELEAVE, 0, 0);
  view.Mouse().Move(x, onMark);
  EXPECT_EQ(view.Pointer().hoverArmed, 1) << "coming back arms it again";
}

// Leaving the chart takes a shown hover tooltip away with it.
TEST_F(KLinePaint, LeavingTheChartHidesItsHoverTooltip) {
  TipFrame frame{shell};
  TTechForm& view = builder.Make(40, 800, 400);
  const auto [slot, onMark] = GiveExRightsRecord(view);
  const int x = SlotsOf(view).Centre(slot);
  const auto shownTips = [&frame] {
    int n = 0;
    for (const QWidget* child : frame.window.findChildren<QWidget*>()) n += child->isVisible() ? 1 : 0;
    return n;
  };
  view.Mouse().Move(x, onMark);
  view.WndProc(view.Handle(), plat::WM_MOUSEHOVER, 0, static_cast<plat::LPARAM>((onMark << 16) | x));
  ASSERT_EQ(shownTips(), 1) << "the ex-rights tooltip shows";
  view.WndProc(view.Handle(), plat::WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(shownTips(), 0);
  EXPECT_EQ(view.Pointer().tip, (plat::POINT{-1, -1}));
}

TEST_F(KLinePaint, TheBarTableReplacesTheChart) {
  TTechForm& view = builder.Make(50, 600, 400);
  view.HandleViewKey(28);
  EXPECT_TRUE(view.State().barTableShown);
  EXPECT_EQ(view.attributes.viewFlags & 2u, 2u);
  TDrawGrid* grid = InfoGridOf(view, false);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->RowCount(), 51);
  EXPECT_EQ(grid->Row(), 50);
  // New bars grow the table while it is shown.
  builder.SetBars(testing::DailyBars(60));
  view.ChartPaint().PaintChart();
  EXPECT_EQ(grid->RowCount(), 61);
  EXPECT_EQ(grid->Row(), 60);

  // Esc in the table brings the chart back with two rows left.
  grid->Perform(plat::WM_KEYDOWN, plat::VK_ESCAPE, 0);
  EXPECT_FALSE(view.State().barTableShown);
  EXPECT_EQ(view.attributes.viewFlags & 2u, 0u);
  EXPECT_EQ(grid->RowCount(), 2);
}

TEST_F(KLinePaint, TheBarTableStandsOnTheChartBackgroundAndFollowsTheTheme) {
  colors()[0] = 0x600000;   // COLOR01
  TTechForm& view = builder.Make(5, 600, 400);
  view.HandleViewKey(28);
  TDrawGrid* grid = InfoGridOf(view, false);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->Font().Name(), "Tahoma");
  EXPECT_EQ(grid->Font().Color(), clWhite);
  auto belowTheRows = [&] {
    grid->Repaint();
    const QImage& image = grid->BackingImage();
    return plat::testing::PixelOf(image, 20, image.height() * 3 / 4);
  };
  EXPECT_EQ(belowTheRows(), 0x600000u);
  EXPECT_EQ(grid->FixedColor(), colors()[33]);

  // Another theme reaches the table that is shown.
  colors()[0] = 0x006000;
  colors()[33] = 0x203040;
  view.ApplyColors();
  EXPECT_EQ(belowTheRows(), 0x006000u);
  EXPECT_EQ(grid->FixedColor(), 0x203040u);
}

TEST_F(KLinePaint, APaneRestoredWithItsTableOpensOnIt) {
  TTechForm& view = builder.Make(30, 600, 400);
  view.attributes.viewFlags |= 2;
  view.State().barTableShown = true;
  view.ChartPaint().PaintChart();
  TDrawGrid* grid = InfoGridOf(view, false);
  ASSERT_NE(grid, nullptr);
  EXPECT_TRUE(grid->isVisible());
  EXPECT_EQ(grid->RowCount(), 31);
}

}  // namespace
}  // namespace zenterm
