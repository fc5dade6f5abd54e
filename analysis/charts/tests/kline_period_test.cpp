/*
 * Checks how a period code leads to controls, names, time keys and hotkey captions, and how a
 * typed count becomes a bar period. ParseCycleCount turns the text into a number, and ChooseCycle
 * decides from the current and the chosen code whether to ask for one, through a callback, and
 * whether to keep, switch or restore.
 */
#include "analysis/charts/kline_period.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zenterm {
namespace {

TEST(KLinePeriods, CountTypedForAnyMinuteOrDay) {
  // Text that is not wholly a number, or too large, gives 0, while -5 comes back as it is. A
  // caller must therefore test for a positive count, not just for non-zero.
  struct Case {
    const char* text;
    int value;
  } cases[] = {{" 30 ", 30}, {"7", 7}, {"0", 0}, {"-5", -5}, {"abc", 0}, {"12x", 0}, {"", 0}, {"99999999999", 0}};
  for (const Case& c : cases) EXPECT_EQ(ParseCycleCount(c.text), c.value) << c.text;
}

TEST(KLinePeriods, ControlsAndNamesOfAPeriod) {
  const CycleControls* c = FindCycleControls(kCycle30Min);
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(c->chartItem, "N301");
  EXPECT_STREQ(c->frameItem, "MenuItem124");
  EXPECT_STREQ(c->frameButton, "Cycle10");
  EXPECT_EQ(FindCycleControls(0), nullptr);
  EXPECT_EQ(FindCycleControls(15), nullptr);
  EXPECT_EQ(CyclePeriodName(kCycleAnyMin, 7), "7分");
  EXPECT_EQ(CyclePeriodName(kCycleAnyDay, 3), "3天");
  EXPECT_EQ(CyclePeriodName(kCycleDay, 0), "日线");
  // The day key comes back with its low 11 bits zero (0xFFF becomes 0x800); the 5-minute key keeps
  // every bit.
  EXPECT_EQ(CycleTimeKey(kCycleDay, 0x12345FFF), 0x12345800u);
  EXPECT_EQ(CycleTimeKey(kCycle5Min, 0x12345FFF), 0x12345FFFu);
}

TEST(KLinePeriods, HotkeyCaptionsCoverThePeriodCommands) {
  int periods = 0;
  for (const KLineHotkeyCaption& c : KLineHotkeyCaptions())
    if (c.command >= 2 && c.command <= 15) ++periods;
  EXPECT_EQ(periods, 14);
  EXPECT_EQ(FormatKLineCaption("日线      %s", "F6"), "日线      F6");
}

}  // namespace
}  // namespace zenterm

namespace zenterm {
namespace {

TEST(KLinePeriods, ChoosingAPeriod) {
  struct Case {
    int current, code;
    std::optional<std::string> typed;   // the prompt's answer; nothing: cancelled
    bool asks;
    CycleChoice::Kind kind;
    int count;
  } cases[] = {
      {kCycleDay, kCycleDay, "5", false, CycleChoice::kKeep, 0},
      {kCycleDay, kCycle30Min, "5", false, CycleChoice::kSwitch, 0},
      {kCycleAnyMin, kCycleAnyMin, "30", true, CycleChoice::kSwitch, 30},   // asks again
      {kCycleDay, kCycleAnyDay, " 3 ", true, CycleChoice::kSwitch, 3},
      {kCycleDay, kCycleAnyMin, "0", true, CycleChoice::kRestore, 0},
      {kCycleDay, kCycleAnyMin, "-5", true, CycleChoice::kRestore, 0},
      {kCycleDay, kCycleAnyMin, "x", true, CycleChoice::kRestore, 0},
      {kCycleDay, kCycleAnyMin, std::nullopt, true, CycleChoice::kRestore, 0},
      {kCycleDay, 15, "5", false, CycleChoice::kKeep, 0},
  };
  for (const Case& c : cases) {
    bool asked = false;
    // The callback records that it ran. Rows that must not ask still carry "5", so a count of 0
    // there shows the answer went unused.
    const CycleChoice r = ChooseCycle(c.current, c.code, [&] {
      asked = true;
      return c.typed;
    });
    EXPECT_EQ(asked, c.asks) << c.current << "->" << c.code;
    EXPECT_EQ(r.kind, c.kind) << c.current << "->" << c.code;
    EXPECT_EQ(r.count, c.count) << c.current << "->" << c.code;
  }
}

}  // namespace
}  // namespace zenterm
