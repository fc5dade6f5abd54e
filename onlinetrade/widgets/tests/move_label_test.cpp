/*
 * Drives the scrolling label by calling Tick directly, so no test waits for the timer. Each tick
 * moves the first character of the GBK caption to its end and shows the result as Unicode text.
 */
#include "onlinetrade/widgets/move_label.h"

#include <gtest/gtest.h>

#include "platform/text.h"

namespace deltrex {
namespace {

std::string U(const std::string& gbk) { return plat::GbkToUtf8(gbk); }

TEST(TMoveLabel, RotatesByWholeCharacters) {
  TMoveLabel label;
  label.SetCaption("abc");
  label.Tick();
  EXPECT_EQ(label.Caption(), "bca");
  EXPECT_EQ(label.text(), "bca");

  // Each Chinese character takes two bytes and "a" one; four ticks, one per character, restore the
  // text.
  label.SetCaption(plat::Utf8ToGbk("豆粕a涨"));
  const char* steps[] = {"粕a涨豆", "a涨豆粕", "涨豆粕a", "豆粕a涨"};
  for (const char* want : steps) {
    label.Tick();
    EXPECT_EQ(U(label.Caption()), want);
    EXPECT_EQ(label.text().toStdString(), want);
  }
}

TEST(TMoveLabel, EmptyTextBringsBackTheKeyHelp) {
  TMoveLabel label;
  label.SetCaption("xy");
  label.StartScroll();
  label.SetCaption("");
  label.Tick();
  // The help text begins with "F1"; this tick has already carried its F to the end.
  EXPECT_EQ(U(label.Caption()), "1帮助 F2行情盘口 F5刷新 Del撤单 =撤单改价 F");
}

TEST(TMoveLabel, StopFreezesAndStartContinues) {
  TMoveLabel label;
  EXPECT_FALSE(label.Scrolling());
  label.Interval = 250;
  label.StartScroll();
  EXPECT_TRUE(label.Scrolling());
  label.SetCaption("abc");
  label.Tick();
  label.StopScroll();
  EXPECT_FALSE(label.Scrolling());
  EXPECT_EQ(label.Caption(), "bca");
  label.StartScroll();
  label.Tick();
  // Going on from "bca" gives "cab"; starting over from "abc" would give "bca" again.
  EXPECT_EQ(label.Caption(), "cab");
  EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0, 0, 255));
  EXPECT_EQ(label.font().pointSize(), 9);
}

}  // namespace
}  // namespace deltrex
