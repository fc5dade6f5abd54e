// The K-line view's keys and mouse offscreen: the key table (Enter on a day chart opens that
// day's trend, Esc goes back, zoom and stepping limits), border drags kept 32 pixels from the
// panes' edges, zoom rectangles, drawing lines with the palette's tool up to 128 lines, and the
// Delete chain.
#include <gtest/gtest.h>

#include <QLabel>

#include <cstdio>
#include <string>
#include <vector>

#include "analysis/charts/draw_tool.h"
#include "analysis/charts/kline_keys.h"
#include "analysis/charts/line_store.h"
#include "analysis/charts/tests/kline_user_fixture.h"
#include "analysis/controls/panel.h"
#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"
#include "analysis/shell/multi_view_main.h"
#include "analysis/shell/shell_context.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "platform/testing/test_support.h"
#include "platform/vkeys.h"

namespace zenterm {
namespace {

// Ctrl pages by the full count less 5 bars, so 100 gives 95 and neighbouring pages overlap. Shift
// moves by half, with 3 rounded down to 1. With both keys held, Ctrl decides.
TEST(KLineKeyArithmetic, PagingSteps) {
  struct Case {
    int full;
    unsigned shift;
    int step;
  } cases[] = {{100, kCtrlKey, 95}, {7, kCtrlKey, 2}, {6, kCtrlKey, 1}, {100, kCtrlKey | kShiftKey, 95},
               {100, kShiftKey, 50}, {3, kShiftKey, 1}, {2, kShiftKey, 1}};
  for (const Case& c : cases) EXPECT_EQ(PagingStep(c.full, c.shift), c.step) << c.full << " " << c.shift;
}

// A pitch between two levels takes the lower one: 15 reaches level 22, while 14.9 stays at 21. A
// pitch as small as 0.4 still gives level 0.
TEST(KLineKeyArithmetic, ZoomLevelOfATargetPitch) {
  struct Case {
    double pitch;
    int level;
  } cases[] = {{60, 28}, {15, 22}, {14.9, 21}, {6.0, 16}, {1.0, 8}, {0.4, 0}};
  for (const Case& c : cases) EXPECT_EQ(ZoomLevelForPitch(c.pitch), c.level) << c.pitch;
}

TEST(KLineKeyArithmetic, BorderLimitsKeep32Pixels) {
  // Rectangles are left, top, right, bottom. The border may move from 100 + 32 = 132 down to 300 -
  // 32 = 268.
  const BorderLimits wide = BorderDragLimits({0, 100, 10, 200}, {0, 200, 10, 300});
  EXPECT_EQ(wide.top, 132);
  EXPECT_EQ(wide.bottom, 268);
  // These panes are 30 and 34 pixels high, 64 together. Both limits meet at 132, so the border has
  // a single place to go.
  const BorderLimits narrow = BorderDragLimits({0, 100, 10, 130}, {0, 130, 10, 164});
  EXPECT_EQ(narrow.top, 132);
  EXPECT_EQ(narrow.bottom, 132) << "two panes of 64 pixels or less: only 32 below the upper top";
}

// The palette as the chart reads it.
class FakePalette : public LinePalette {
 public:
  int ArmedTool() const override { return tool; }
  void PressTool(int code) override { tool = code; }
  void ReleaseToolButton() override { ++released; }
  void Disarm() override { tool = -1; }
  bool Visible() const override { return true; }
  void SetVisible(bool) override {}
  // -1 means that no tool is armed; a chart click then selects or drags instead of drawing.
  int tool = -1;
  int released = 0;
};

// Runs a real view against a page whose pane messages are caught before dispatch, so a test can
// see what a key asked the page to do. The palette is a fake whose tool the tests set directly.
class KLineKeys : public testing::KLineUserFixture {
 protected:
  void SetUp() override {
    KLineUserFixture::SetUp();
    // The hook takes the messages for this page from WM_PANE_SHOW to WM_PANE_BACK and claims them
    // by returning true. Other messages get false and go their usual way. The lambda holds this,
    // so TearDown must put the old hook back before the fixture is gone.
    previousHook = plat::SetPreDispatchHook([this](plat::MSG& m) {
      if (m.hwnd != page.Handle() || m.message < WM_PANE_SHOW || m.message > WM_PANE_BACK) return false;
      posted.push_back(m);
      return true;
    });
  }
  // The members of this class are destroyed before those of its bases. Without the reset, the view
  // held by the inherited builder would still exist when page and palette, which it points to, are
  // already gone.
  void TearDown() override {
    plat::SetPreDispatchHook(previousHook);
    builder.view.reset();   // before the page it points to
    KLineUserFixture::TearDown();
  }

  // Builds the chart at 800 by 400 pixels and connects it to the page and the palette. The
  // connection is made on each call, because tests with several cases build a new view for each.
  TTechForm& Make(std::uint32_t bars = 200) {
    TTechForm& view = builder.Make(bars, 800, 400);
    view.ownerPage = &page;
    view.State().palette = &palette;
    return view;
  }
  // Posted messages reach the hook when the queue is run, so the queue is emptied before the list
  // is copied. The list keeps growing within a test; clear it first when a case must be judged
  // alone.
  std::vector<plat::MSG> Posted() {
    plat::ProcessMessages();
    return posted;
  }
  // The middle row of the main pane keeps clear of its borders, where a press would start a border
  // drag.
  int MainY(const TTechForm& view) const { return (view.Panes().rects[0].top + view.Panes().rects[0].bottom) / 2; }

  TMultiViewMain page{shell, nullptr, kPageNew, ""};
  FakePalette palette;
  std::vector<plat::MSG> posted;
  plat::PreDispatchHook previousHook;
};

// The message carries the time of the bar under the cross-hair in wParam and the view itself in
// lParam. The pointer is put on the centre of the tenth bar after the first visible one, so the
// expected slot is known.
TEST_F(KLineKeys, EnterOnADayChartOpensThatDaysTrend) {
  TTechForm& view = Make();
  const int bar = view.Geometry().FirstVisible() + 10;
  const int x = view.Geometry().BarCentre(bar);
  view.Mouse().Move(x, MainY(view));
  view.Mouse().ToggleCrossHair(x, MainY(view));
  ASSERT_TRUE(view.Pointer().crossHairOn);
  view.FormKeyDown(plat::VK_RETURN, 0);
  const std::vector<plat::MSG> msgs = Posted();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].message, 2541u);
  EXPECT_EQ(msgs[0].wParam, view.Data().slotTimes[static_cast<std::size_t>(bar)]);
  EXPECT_EQ(msgs[0].lParam, reinterpret_cast<plat::LPARAM>(&view));
}

TEST_F(KLineKeys, EnterWithoutTheCrossHair) {
  struct Case {
    std::uint32_t property;
    std::uint8_t cycle;
    bool crossHairAfter;
    std::uint32_t message;   // 0: none
  } cases[] = {
      {0x200, kCycleDay, true, 0},             // the switch: Enter toggles the cross-hair
      {0, kCycleDay, false, WM_PANE_SHOW},     // else the pane goes to the quote list
  };
  for (const Case& c : cases) {
    TTechForm& view = Make();
    // Messages from the case before would otherwise be read as this case's answer.
    posted.clear();
    view.attributes.property = c.property;
    view.attributes.cycle = c.cycle;
    // The pointer position is written directly, without a mouse move; the cross-hair is still off
    // when Enter arrives.
    view.Pointer().mouse = {view.Geometry().BarCentre(view.Geometry().FirstVisible() + 3), MainY(view)};
    view.FormKeyDown(plat::VK_RETURN, 0);
    EXPECT_EQ(view.Pointer().crossHairOn != 0, c.crossHairAfter) << c.property;
    const std::vector<plat::MSG> msgs = Posted();
    EXPECT_EQ(msgs.empty() ? 0u : msgs[0].message, c.message) << c.property;
  }
}

// Esc does one thing at a time. The first press ends the cross-hair, clears the selected slot and
// posts nothing; the second finds no cross-hair and posts WM_PANE_BACK.
TEST_F(KLineKeys, EscTurnsTheCrossHairOffThenGoesBack) {
  TTechForm& view = Make();
  view.Pointer().mouse = {view.Geometry().BarCentre(view.Geometry().FirstVisible() + 3), MainY(view)};
  view.Mouse().ToggleCrossHair(view.Pointer().mouse.x, view.Pointer().mouse.y);
  view.FormKeyDown(plat::VK_ESCAPE, 0);
  EXPECT_FALSE(view.Pointer().crossHairOn);
  EXPECT_EQ(view.State().selectedSlot, -1);
  EXPECT_TRUE(Posted().empty());
  view.FormKeyDown(plat::VK_ESCAPE, 0);
  const std::vector<plat::MSG> msgs = Posted();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].message, static_cast<plat::UINT>(WM_PANE_BACK));
}

// Up raises the level and Down lowers it, between 0 and 28. With no bars the level stays at 16 for
// both keys.
TEST_F(KLineKeys, ZoomKeysStopAtTheEndsAndNeedBars) {
  struct Case {
    std::uint32_t bars;
    std::uint32_t level;
    std::uint16_t key;
    std::uint32_t after;
  } cases[] = {{200, 28, plat::VK_UP, 28}, {200, 27, plat::VK_UP, 28}, {200, 0, plat::VK_DOWN, 0},
               {200, 16, plat::VK_DOWN, 15}, {0, 16, plat::VK_UP, 16}, {0, 16, plat::VK_DOWN, 16}};
  for (const Case& c : cases) {
    TTechForm& view = Make(c.bars);
    view.State().zoomLevel = c.level;
    view.FormKeyDown(c.key, 0);
    EXPECT_EQ(view.State().zoomLevel, c.after) << c.bars << " " << c.level;
  }
}

// A firstVisibleOverride of -1 means the view is pinned to the newest bars; any other value is the
// first bar shown. Right at the last bar has nowhere to move the selection, so all it can change
// is a scrolled view, which it pins again.
TEST_F(KLineKeys, RightAtTheLastBarPinsOnlyAScrolledView) {
  TTechForm& view = Make();
  const int last = static_cast<int>(view.Data().slotCount) - 1;
  view.Pointer().crossHairOn = 1;
  view.State().selectedSlot = last;
  view.FormKeyDown(plat::VK_RIGHT, 0);
  EXPECT_EQ(view.State().firstVisibleOverride, -1);
  EXPECT_EQ(view.State().selectedSlot, last) << "pinned: nothing happens";

  view.State().firstVisibleOverride = 10;
  view.State().selectedSlot = last;
  view.FormKeyDown(plat::VK_RIGHT, 0);
  EXPECT_EQ(view.State().firstVisibleOverride, -1) << "scrolled back: the view is pinned";

  // The same at the other end: with the first bar both selected and leftmost, Left must not take
  // the override below 0, where -1 would mean pinned.
  view.State().selectedSlot = 0;
  view.State().firstVisibleOverride = 0;
  view.FormKeyDown(plat::VK_LEFT, 0);
  EXPECT_EQ(view.State().firstVisibleOverride, 0);
}

TEST_F(KLineKeys, CtrlLeftPagesBackAndCtrlRightPinsAgain) {
  TTechForm& view = Make(500);
  const int full = FullVisibleCount(view.Geometry().PlotWidth(), view.State().zoomLevel);
  const int pinned = view.Geometry().PinnedFirst();
  // The page must fit in the bars to the left. With the pinned start greater than a full view,
  // pinned - (full - 5) stays above 0 and the test isn't disturbed by the limit at the first bar.
  ASSERT_GT(pinned, full);
  view.FormKeyDown(plat::VK_LEFT, kCtrlKey);
  EXPECT_EQ(view.State().firstVisibleOverride, pinned - (full - 5));
  view.FormKeyDown(plat::VK_RIGHT, kCtrlKey);
  // Paging forward by the same step arrives at the pinned start again, which is stored as -1 and
  // not as that bar's number.
  EXPECT_EQ(view.State().firstVisibleOverride, -1);
  view.FormKeyDown(plat::VK_HOME, kCtrlKey);
  EXPECT_EQ(view.State().firstVisibleOverride, -1) << "Home needs the cross-hair";
}

TEST_F(KLineKeys, BorderDragsKeep32PixelsOnEachSide) {
  TTechForm& view = Make();
  ASSERT_EQ(view.PaneCount(), 3);
  const int x = view.Geometry().BarCentre(view.Geometry().FirstVisible() + 5);
  const plat::RECT upper = view.Panes().rects[0];
  const plat::RECT lower = view.Panes().rects[1];
  struct Case {
    int to;
    int expected;
  } cases[] = {{upper.top, upper.top + 32}, {lower.bottom + 50, lower.bottom - 32}, {lower.top + 10, lower.top + 10}};
  for (const Case& c : cases) {
    // The drag before has moved the shared border, so both rectangles are put back and every case
    // starts from the same layout.
    view.Panes().rects[0] = upper;
    view.Panes().rects[1] = lower;
    // The press lands on the top row of the second pane, which is the border itself; dividerDrag
    // then holds 1 for the border between panes 0 and 1.
    view.Mouse().Down(true, x, lower.top);
    ASSERT_EQ(view.Pointer().dividerDrag, 1);
    view.Mouse().Move(x, c.to);
    view.Mouse().Up(x, c.to);
    EXPECT_EQ(view.Pointer().dividerDrag, 0);
    // The two panes share the border, so the bottom of the upper one and the top of the lower one
    // must change together; otherwise a gap or an overlap would appear.
    EXPECT_EQ(view.Panes().rects[0].bottom, c.expected) << c.to;
    EXPECT_EQ(view.Panes().rects[1].top, c.expected) << c.to;
  }
}

TEST_F(KLineKeys, ZoomRectanglesOfFourBarsOrFewerOnlyErase) {
  TTechForm& view = Make(300);
  const int first = view.Geometry().FirstVisible();
  const double pitch = BarPitch(view.State().zoomLevel);
  const int y = MainY(view);
  const int x0 = view.Geometry().BarCentre(first + 2);
  struct Case {
    double bars;
    bool zooms;
  } cases[] = {{4.0, false}, {2.5, false}, {20.0, true}};
  for (const Case& c : cases) {
    // The last case changes the zoom and may scroll the view, so the level and the pinned state
    // are set anew for each.
    view.State().zoomLevel = 16;
    view.State().firstVisibleOverride = -1;
    view.Mouse().Down(true, x0, y);
    ASSERT_TRUE(view.Pointer().selectionActive);
    const int x1 = x0 + static_cast<int>(c.bars * pitch);
    view.Mouse().Move(x1, y + 10);
    view.Mouse().Up(x1, y + 10);
    EXPECT_FALSE(view.Pointer().selectionActive);
    // The mouse moves in whole pixels, so the bars covered are worked out from the truncated x1
    // and not from c.bars. Otherwise the expected level could differ from the one the view finds.
    const double covered = (x1 - x0) / pitch;
    const std::uint32_t expected = c.zooms ? ZoomLevelForPitch(ColumnsOf(view).PlotWidth() / covered) : 16;
    EXPECT_EQ(view.State().zoomLevel, expected) << c.bars;
  }
  // The wide rectangle's expected level is computed and could itself be 16; this makes sure that
  // the zoom really changed.
  EXPECT_NE(view.State().zoomLevel, 16u);
}

TEST_F(KLineKeys, LinesAreDrawnWithTheArmedToolUpTo128) {
  TTechForm& view = Make();
  const int y = MainY(view);
  palette.tool = kToolSegment;
  // A segment takes two presses: the first sets one end, the move drags the other, and the second
  // press places it. No button release is needed between them.
  view.Mouse().Down(true, view.Geometry().BarCentre(view.Geometry().FirstVisible() + 5), y);
  view.Mouse().Move(view.Geometry().BarCentre(view.Geometry().FirstVisible() + 30), y - 20);
  view.Mouse().Down(true, view.Geometry().BarCentre(view.Geometry().FirstVisible() + 30), y - 20);
  ASSERT_EQ(view.DrawnLines().lines.size(), 1u);
  EXPECT_EQ(view.DrawnLines().lines[0]->State, 1);
  EXPECT_EQ(palette.tool, -1) << "a placed line disarms the tool";
  EXPECT_EQ(view.DrawnLines().editState, 0);
  EXPECT_EQ(LoadStoredLines(tmp.path() + "linerec.dat", view.LineFiles().Key(), kCycleDay).size(), 1u) << "saved at once";

  // With 128 lines the armed tool's click selects and starts a zoom rectangle instead.
  while (view.DrawnLines().lines.size() < 128) {
    view.DrawnLines().lines.push_back(CreateDrawTool(kToolHorizontal, view.Shell().App().Settings()));
  }
  // Lines pushed straight into the vector bypass the view's own bookkeeping, so the count is set
  // by hand to match the 128 entries.
  view.DrawnLines().count = 128;
  palette.tool = kToolSegment;
  view.Mouse().Down(true, view.Geometry().BarCentre(view.Geometry().FirstVisible() + 50), y + 30);
  EXPECT_EQ(view.DrawnLines().lines.size(), 128u);
  EXPECT_TRUE(view.Pointer().selectionActive);
  view.Mouse().Up(view.Geometry().BarCentre(view.Geometry().FirstVisible() + 50), y + 30);
}

// Moving a line also takes two presses, one to grab and one to drop. editState is 2 while the line
// is held and 0 after the drop, and State is 1 again once it is placed.
TEST_F(KLineKeys, APlacedLineIsGrabbedMovedAndDroppedByItsBody) {
  TTechForm& view = Make();
  const int y = MainY(view);
  const int x0 = view.Geometry().BarCentre(view.Geometry().FirstVisible() + 5), x1 = view.Geometry().BarCentre(view.Geometry().FirstVisible() + 30);
  palette.tool = kToolSegment;
  view.Mouse().Down(true, x0, y);
  view.Mouse().Move(x1, y);
  view.Mouse().Down(true, x1, y);
  ASSERT_EQ(view.DrawnLines().lines.size(), 1u);
  const float before = view.DrawnLines().lines[0]->Anchors[0].price;

  // Both ends were placed on the same row, so the point halfway between them lies exactly on the
  // line and the move finds its body.
  const int mid = (x0 + x1) / 2;
  view.Mouse().Move(mid, y);
  EXPECT_EQ(view.Pointer().cursor, 2) << "over the body of a placed line";
  view.Mouse().Down(true, mid, y);
  EXPECT_EQ(view.DrawnLines().editState, 2);
  EXPECT_EQ(view.Pointer().cursor, 3);
  view.Mouse().Move(mid, y - 40);
  view.Mouse().Down(true, mid, y - 40);
  EXPECT_EQ(view.DrawnLines().editState, 0);
  EXPECT_EQ(view.DrawnLines().lines[0]->State, 1);
  // Rows count downwards, so moving 40 pixels up must give a higher price.
  EXPECT_GT(view.DrawnLines().lines[0]->Anchors[0].price, before) << "moved up";
  const auto stored = LoadStoredLines(tmp.path() + "linerec.dat", view.LineFiles().Key(), kCycleDay);
  ASSERT_EQ(stored.size(), 1u);
  const float storedPrice = stored[0].value[0];
  // The stored value must equal the anchor's price exactly, which shows that the file was written
  // after the move and not just when the line was first placed.
  EXPECT_EQ(storedPrice, view.DrawnLines().lines[0]->Anchors[0].price) << "saved where it was dropped";
}

TEST_F(KLineKeys, DraggingTheTimeAxisRightShowsOlderBars) {
  TTechForm& view = Make(300);
  const int pinned = view.Geometry().PinnedFirst();
  const double pitch = BarPitch(view.State().zoomLevel);
  // 8 pixels above the chart's bottom is inside the time axis, below the panes, where a press
  // drags time instead of starting a zoom rectangle.
  const int y = view.State().chartRect.bottom - 8;
  const int x = view.Geometry().BarCentre(view.Geometry().FirstVisible() + 3);
  view.Mouse().Down(true, x, y);
  ASSERT_TRUE(view.Pointer().timeDrag);
  view.Mouse().Move(x + static_cast<int>(pitch / 2), y);
  EXPECT_EQ(view.State().firstVisibleOverride, -1) << "less than a bar: nothing yet";
  view.Mouse().Move(x + static_cast<int>(2 * pitch), y);
  EXPECT_EQ(view.State().firstVisibleOverride, pinned) << "the pinned view lets go where it stands";
  view.Mouse().Move(x + static_cast<int>(12 * pitch), y);
  // The drag counts from the point where the view let go. Two of the twelve bars were used up by
  // then, so 12 - 2 = 10 bars are scrolled.
  EXPECT_EQ(view.State().firstVisibleOverride, pinned - 10);
  view.Mouse().Up(x + static_cast<int>(12 * pitch), y);
  EXPECT_FALSE(view.Pointer().timeDrag);

  TTechForm& empty = Make(0);
  empty.Mouse().Down(true, x, y);
  EXPECT_FALSE(empty.Pointer().timeDrag) << "no bars, no drag";
}

// The press falls in the middle of the second pane. The tool is refused with one message box, and
// no line is left behind, not even a started one.
TEST_F(KLineKeys, RegressionToolsOnlyOnTheMainPane) {
  TTechForm& view = Make();
  palette.tool = kToolRegressionBand;
  view.Mouse().Down(true, view.Geometry().BarCentre(view.Geometry().FirstVisible() + 5), (view.Panes().rects[1].top + view.Panes().rects[1].bottom) / 2);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "线性回归带和回归通道只能在主图上绘制。  ");
  EXPECT_TRUE(view.DrawnLines().lines.empty());
}

// Delete acts on one thing at a time: a line under the pointer, then a selected indicator laid
// over the main one, then a selected sub pane after a question.
TEST_F(KLineKeys, DeleteChain) {
  TTechForm& view = Make();
  // A line under the pointer goes first.
  std::unique_ptr<TLine> line = CreateDrawTool(kToolHorizontal, view.Shell().App().Settings());
  line->State = 1;
  line->Anchors[0].time = view.Data().slotTimes[static_cast<std::size_t>(view.Geometry().FirstVisible() + 5)];
  // Half-way between the pane's lowest and highest value, the line is sure to be inside the
  // visible range.
  line->Anchors[0].price = static_cast<float>((view.Panes().ranges[0][0] + view.Panes().ranges[0][1]) / 2);
  line->Anchors[0].flag = 1;
  view.DrawnLines().lines.push_back(std::move(line));
  view.DrawnLines().count = 1;
  // Painting turns the anchor's time and price into pixels. The y read on the next line is what
  // the painting left there.
  view.ChartPaint().Repaint();
  const int lineY = view.DrawnLines().lines[0]->Anchors[0].y;
  view.Mouse().Move(view.Geometry().BarCentre(view.Geometry().FirstVisible() + 40), lineY);
  ASSERT_TRUE(view.Pointer().cursor == 3 || view.Pointer().cursor == 2 || view.Pointer().cursor == 6) << view.Pointer().cursor;
  // The move may leave any of the three line cursors, so one is fixed here to give the key a known
  // state.
  view.Pointer().cursor = 3;
  view.FormKeyDown(plat::VK_DELETE, 0);
  EXPECT_TRUE(view.DrawnLines().lines.empty());

  // The main indicator itself is never deleted; MA on K goes and remembers it.
  CZkIndex& main = *view.Panes().primary[0];
  main.Selected = 1;
  view.FormKeyDown(plat::VK_DELETE, 0);
  EXPECT_NE(view.Panes().primary[0], nullptr);
  // The overlay hangs on the main indicator's Next. It must exist here, or the check for a null
  // Next after the delete would pass without anything having been removed.
  ASSERT_NE(main.Next, nullptr);
  main.Selected = 0;
  main.Next->Selected = 1;
  view.FormKeyDown(plat::VK_DELETE, 0);
  EXPECT_EQ(main.Next, nullptr);
  // The choice is written to the user's SETTING.INI: 0 under MaOnK records that the averages were
  // taken off.
  EXPECT_EQ(plat::IniGetString(UserFile(context().Settings(), "SETTING.INI"), "PARAMETER", "MaOnK", ""), "0");

  // A selected sub pane is asked for; No keeps it, Yes removes it.
  view.Panes().primary[1]->Selected = 1;
  // This is the reply the fixture gives to the next message box. The pane stays selected after No,
  // so the second Delete asks about the same one.
  answer = plat::IDNO;
  view.FormKeyDown(plat::VK_DELETE, 0);
  EXPECT_EQ(view.PaneCount(), 3);
  answer = plat::IDYES;
  view.FormKeyDown(plat::VK_DELETE, 0);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1], "删除副图？  ");
  EXPECT_EQ(view.PaneCount(), 2);
  // The third pane has moved up into the removed one's place, and the next check shows it reaching
  // down to the time axis, 16 pixels above the bottom.
  EXPECT_EQ(plat::FieldToString(view.Panes().primary[1]->Name, 16), "MACD");
  EXPECT_EQ(view.Panes().rects[1].bottom, 400 - 16);
}

// The bar table taking the chart's place takes the cross-hair and its bar-info window with it.
TEST_F(KLineKeys, TheBarTableTakesTheCrossHairAndItsBarInfoWindowAway) {
  TTechForm& view = Make();
  const int x = view.Geometry().BarCentre(view.Geometry().FirstVisible() + 10);
  view.Mouse().Move(x, MainY(view));
  view.Mouse().ToggleCrossHair(x, MainY(view));
  ASSERT_NE(view.ChartPaint().BarInfo().Panel(), nullptr);
  ASSERT_TRUE(view.ChartPaint().BarInfo().Panel()->isVisible());
  // View key 28 switches to the bar table. The selected slot must be cleared along with the
  // cross-hair, or later keys would still act on a bar that can no longer be seen.
  view.HandleViewKey(28);
  EXPECT_TRUE(view.State().barTableShown);
  EXPECT_EQ(view.Pointer().crossHairOn, 0);
  EXPECT_EQ(view.State().selectedSlot, -1);
  EXPECT_FALSE(view.ChartPaint().BarInfo().Panel()->isVisible()) << "no window left over the table";
}

TEST_F(KLineKeys, TheBarInfoWindowComesWithTheCrossHairAndFollowsTheSelectedBar) {
  TTechForm& view = Make();
  // The panel may not have been created before the cross-hair is first used, so a null pointer
  // counts as hidden.
  EXPECT_TRUE(view.ChartPaint().BarInfo().Panel() == nullptr || !view.ChartPaint().BarInfo().Panel()->isVisible());
  const auto text = [&](int label) { return view.ChartPaint().BarInfo().Label(label)->text().toStdString(); };
  const auto price = [](const char* format, double v) {
    char out[32];
    std::snprintf(out, sizeof out, format, v);
    return std::string(out);
  };
  int bar = view.Geometry().FirstVisible() + 10;
  view.Mouse().Move(view.Geometry().BarCentre(bar), MainY(view));
  view.Mouse().ToggleCrossHair(view.Geometry().BarCentre(bar), MainY(view));
  ASSERT_NE(view.ChartPaint().BarInfo().Panel(), nullptr);
  ASSERT_TRUE(view.ChartPaint().BarInfo().Panel()->isVisible());
  // The scale is on the left: the window covers its column below the main pane's header.
  EXPECT_EQ(view.ChartPaint().BarInfo().Panel()->Left(), view.State().chartRect.left + 1);
  EXPECT_EQ(view.ChartPaint().BarInfo().Panel()->Top(), view.State().chartRect.top + 18 + 17);
  // The first pass checks the bar that was pointed at. Right then moves the selection on, and the
  // second pass checks that the window shows the next bar without a mouse move.
  for (int step = 0; step < 2; ++step) {
    const BarRecord& b = view.Data().bars[static_cast<std::size_t>(bar)];
    const BarRecord& before = view.Data().bars[static_cast<std::size_t>(bar - 1)];
    EXPECT_EQ(text(11).size(), 8u) << "yyyymmdd of a day bar";
    EXPECT_EQ(text(14), price("%.1f", b.close / 10.0));
    EXPECT_EQ(text(16), price("%.1f", b.high / 10.0));
    // The cast makes the subtraction a floating-point one, so a falling bar gives a negative
    // number, and the plus in the format prints the sign of a rise too.
    EXPECT_EQ(text(12), price("%+.1f", (double(b.close) - before.close) / 10.0));
    // Without a market store the instrument counts as stock-like: an amount in 万.
    EXPECT_EQ(text(9), "成交金额");
    // The amount is divided by 1e4 to match the 万 after it, with two decimals: 25000 would read
    // 2.50万.
    EXPECT_EQ(text(19), price("%.2f", b.amount * 1e-4) + "万");
    view.FormKeyDown(plat::VK_RIGHT, 0);
    ++bar;
  }
  // A new theme reaches the window while it is shown.
  const std::uint32_t background = context().Settings().colors[0];
  context().Settings().colors[0] = 0x402010;   // COLOR01
  // Changing the setting does nothing by itself; ApplyColors carries the new background to the
  // open window.
  view.ApplyColors();
  EXPECT_EQ(view.ChartPaint().BarInfo().Panel()->Color(), 0x402010u);
  // The settings belong to the fixture's context, so the old colour is put back once the check is
  // done.
  context().Settings().colors[0] = background;
  view.FormKeyDown(plat::VK_ESCAPE, 0);
  EXPECT_FALSE(view.ChartPaint().BarInfo().Panel()->isVisible());
}

}  // namespace
}  // namespace zenterm
