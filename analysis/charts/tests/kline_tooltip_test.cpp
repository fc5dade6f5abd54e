/*
 * Checks the calculations behind the chart tooltips: the text for a drawn line, the slots and mark
 * rows a pointer position covers, the value at a row, and the tooltip's left edge. All take plain
 * numbers or a rectangle, so no view is built.
 */
#include "analysis/charts/kline_tooltip.h"

#include <gtest/gtest.h>

namespace zenterm {
namespace {

TEST(KLineTooltip, LineNamesAndText) {
  EXPECT_STREQ(LineToolName(1), "两点直线");
  EXPECT_STREQ(LineToolName(10), "费波拉契周期线");
  EXPECT_STREQ(LineToolName(27), "下45度");
  // 18 and 19 are gaps inside the range; unknown types give an empty string, not null.
  for (int type : {0, 18, 19, 28, -1}) EXPECT_STREQ(LineToolName(type), "") << type;
  EXPECT_EQ(LineTooltipText(24, 2, 3.14159), "横线（点击右键修改属性）\r\n3.14");
  EXPECT_EQ(LineTooltipText(24, 7, 3.14159), "横线（点击右键修改属性）\r\n3.1416");   // at most 4
  EXPECT_EQ(LineTooltipText(24, -2, 3.6), "横线（点击右键修改属性）\r\n4");
}

TEST(KLineTooltip, HoverCountsSlotsWithinThreePixels) {
  // Three pixels at pitch 0.5 are six slots, so 50 gives 44 to 56. Slots are unsigned, so 2 - 6
  // must stop at 0 instead of wrapping.
  struct Case {
    std::uint32_t slot;
    double pitch;
    std::uint32_t bars;
    std::uint32_t lo, hi;
  };
  const Case cases[] = {
      {50, 6, 100, 50, 50},     // zoom 16: only the slot under the mouse
      {50, 0.5, 100, 44, 56},   // zoom 0: six on each side
      {2, 0.5, 100, 0, 8},      // not before the first bar
      {98, 0.5, 100, 92, 99},   // nor after the last
  };
  for (const Case& c : cases) {
    const HoverSlots s = HoverSlotsAt(c.slot, c.pitch, c.bars);
    EXPECT_EQ(s.lo, c.lo) << c.slot << " " << c.pitch;
    EXPECT_EQ(s.hi, c.hi) << c.slot << " " << c.pitch;
  }
}

TEST(KLineTooltip, MarkRowsAndPaneValue) {
  const plat::RECT main{0, 18, 600, 318};
  EXPECT_EQ(HoverMarkAt(main, 315), HoverMark::ExRights);
  EXPECT_EQ(HoverMarkAt(main, 310), HoverMark::ExRights);
  EXPECT_EQ(HoverMarkAt(main, 309), HoverMark::None);
  EXPECT_EQ(HoverMarkAt(main, 316), HoverMark::None);
  EXPECT_EQ(HoverMarkAt(main, 33), HoverMark::InfoMine);
  EXPECT_EQ(HoverMarkAt(main, 40), HoverMark::InfoMine);
  EXPECT_EQ(HoverMarkAt(main, 41), HoverMark::None);
  // 280 rows for 0..28: 10 rows per unit.
  EXPECT_DOUBLE_EQ(MainPaneValueAt(main, 0, 28, 315), 0);
  // Row 315 is value 0; 100 rows higher is 100 / 10 = 10.
  EXPECT_DOUBLE_EQ(MainPaneValueAt(main, 0, 28, 215), 10);
  // 500 + 150 passes 600, so the left edge becomes 600 - 150 = 350. A tooltip wider than the space
  // starts at 0, not -30.
  EXPECT_EQ(TooltipLeft(500, 150, 600), 350);
  EXPECT_EQ(TooltipLeft(100, 150, 600), 100);
  EXPECT_EQ(TooltipLeft(100, 150, 120), 0);
}

}  // namespace
}  // namespace zenterm
