/*
 * Tests the program's message box: its results, its layout, its text rules and the restart
 * question built on it. Most boxes are answered by a responder, either MsgBoxAnswers or a local
 * lambda, so that a modal call returns without a user; others are constructed directly and
 * inspected unshown. A ticked box adds 100 to the result of the pressed button, which ShowMsgBox
 * passes on and MsgBox removes.
 */
#include "orderclient/share/msg_box.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>

#include <atomic>
#include <thread>

#include "orderclient/share/shared_ui.h"
#include "orderclient/share/tests/msg_box_answers.h"
#include "platform/modal_form.h"
#include "platform/process.h"
#include "platform/testing/test_support.h"

namespace corvord {
namespace {

TEST(MsgBoxResults, TheTickAddsAHundredAndMsgBoxFoldsItBack) {
  struct Case {
    int press;
    bool tick;
    int shown, folded;
  } cases[] = {{plat::IDYES, true, 106, 6}, {plat::IDNO, true, 107, 7}, {plat::IDCANCEL, true, 102, 2},
               {plat::IDYES, false, 6, 6},  {plat::IDCANCEL, false, 2, 2}};
  for (const Case& c : cases) {
    testing::MsgBoxAnswers boxes;
    // One queued answer serves one box, so each call below needs its own. The button is found by
    // its result modulo 100, as the tick has already turned 6 into 106.
    boxes.Answer(c.press, c.tick);
    EXPECT_EQ(ShowMsgBox("继续吗？", 2, kMsgQuestion, {}, true), c.shown) << c.press << c.tick;
    boxes.Answer(c.press, c.tick);
    EXPECT_EQ(MsgBox("继续吗？", 2, kMsgQuestion, {}, true), c.folded) << c.press << c.tick;
    EXPECT_TRUE(boxes.last().hasCheckBox);
  }
}

TEST(MsgBoxResults, AWorkersBoxIsShownByTheGuiThread) {
  testing::MsgBoxAnswers boxes;
  boxes.Answer(plat::IDNO);
  std::atomic<int> result{-1};
  std::thread worker([&] { result = ShowMsgBox("后台", 2, kMsgQuestion); });
  // The worker's call waits until this thread has shown the box. Events must be pumped before the
  // join, or both threads would wait for each other.
  EXPECT_TRUE(plat::testing::PumpUntil([&] { return result != -1; }));
  worker.join();
  EXPECT_EQ(result, plat::IDNO);
  EXPECT_EQ(boxes.count(), 1u);
}

TEST(MsgBoxResults, TickingTwiceLeavesTheResultsAlone) {
  TMsgBox box("x", 2, kMsgInfo, {}, true, {});
  box.CheckBox()->click();
  box.CheckBox()->click();
  std::vector<int> results;
  for (QPushButton* b : box.Buttons()) results.push_back(TMsgBox::ResultOf(b));
  // The first click adds 100 and the second takes it off again, so the results must not drift to
  // 206 or stay at 106.
  EXPECT_EQ(results, (std::vector<int>{6, 7, 2}));
  box.CheckBox()->click();
  EXPECT_EQ(TMsgBox::ResultOf(box.Buttons()[1]), 107);
}

TEST(MsgBoxResults, EscPressesCancelAndClosingGivesCancel) {
  auto esc = [](QDialog& form) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &key);
    // -1 marks a box that Esc did not close, which keeps it apart from every button result.
    return form.isVisible() ? -1 : form.result();
  };
  {
    plat::ModalFormResponder prev = plat::SetModalFormResponder(esc);
    EXPECT_EQ(ShowMsgBox("a", 1, kMsgInfo, {}, true), 2);
    // A box with OK alone stays up on Esc; the responder's -1 then closes it.
    EXPECT_EQ(ShowMsgBox("a", 0, kMsgInfo), -1);
    plat::SetModalFormResponder(prev);
  }
  TMsgBox box("a", 2, kMsgInfo, {}, true, {});
  box.CheckBox()->click();
  // Closing the box bypasses the Cancel button, so the result is the plain mrCancel even though
  // the tick has raised that button to 102.
  box.reject();
  EXPECT_EQ(box.result(), plat::mrCancel);
}

TEST(MsgBoxLayout, ButtonsStandRightWithTheTickAndCentredWithout) {
  for (int set = 0; set <= 2; ++set) {
    TMsgBox ticked("一行文字", set, kMsgWarning, {}, true, {});
    const auto& tb = ticked.Buttons();
    ASSERT_EQ(tb.size(), static_cast<std::size_t>(set + 1));
    // QRect's right() is the last pixel inside, hence the + 1. The row ends 11 pixels from the
    // box's edge.
    EXPECT_EQ(tb.back()->geometry().right() + 1, ticked.width() - 11) << set;
    // 75 pixels of button and a gap of 4.
    for (std::size_t k = 1; k < tb.size(); ++k) EXPECT_EQ(tb[k]->x() - tb[k - 1]->x(), 79) << set;
    EXPECT_EQ(tb.front()->y(), ticked.CheckBox()->y() + ticked.CheckBox()->height() + 13);
    // 21 pixels of button and 11 below it.
    EXPECT_EQ(ticked.height(), tb.front()->y() + 32);

    TMsgBox plain("一行文字", set, kMsgWarning, {}, false, {});
    const auto& pb = plain.Buttons();
    const int leftGap = pb.front()->x(), rightGap = plain.width() - (pb.back()->geometry().right() + 1);
    // An odd remainder cannot be split evenly, so the two gaps may differ by one pixel.
    EXPECT_LE(std::abs(leftGap - rightGap), 1) << set;
    // Room for the buttons, their gaps and 11 pixels on each side: three buttons need 225 + 8 + 22
    // = 255.
    EXPECT_GE(plain.width(), (set + 1) * 75 + set * 4 + 22);
    EXPECT_EQ(pb.front()->width(), 75);
    EXPECT_EQ(pb.front()->height(), 21);
  }
}

TEST(MsgBoxLayout, AnEmptyTextIsOneBlankLine) {
  TMsgBox box("", 0, kMsgInfo, {}, false, {});
  ASSERT_EQ(box.Lines(), std::vector<std::string>{" "});
  EXPECT_EQ(box.height(), box.LineHeight() + 34 + 32);
  // CR LF, a lone CR and a lone LF each end a line, and the break at the end adds no empty fifth
  // line.
  TMsgBox two("一\r\n二\r三\n四\r\n", 0, kMsgInfo, {}, false, {});
  EXPECT_EQ(two.Lines(), (std::vector<std::string>{"一", "二", "三", "四"}));
  EXPECT_EQ(two.CheckBox(), nullptr);
}

TEST(MsgBoxText, WrapWidthFollowsTheScreenAndTheFirstCharacter) {
  // 46 is 553 / 12 rounded down. A character width of 0 must not be divided by and gives the
  // undivided 553.
  EXPECT_EQ(MsgWrapWidth(1024, 12), 46);
  EXPECT_EQ(MsgWrapWidth(1024, 0), 553);
  EXPECT_EQ(MsgWrapWidth(100, 12), 0);   // a tiny screen still cuts one character a line

  const std::string a46(46, 'a');
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {std::string(47, 'a'), {std::string(47, 'a')}},
      {std::string(100, 'a'), {std::string(47, 'a'), std::string(47, 'a'), std::string(6, 'a')}},
      // The 47th byte starts "中": the line takes the whole character.
      {a46 + "中b", {a46 + "中", "b"}},
      // The 47th byte ends "中": cut after it as usual.
      {std::string(45, 'a') + "中bc", {std::string(45, 'a') + "中", "bc"}},
      {"短\r\n" + std::string(48, 'c'), {"短", std::string(47, 'c'), "c"}},
  };
  // With a limit of 46 the cut comes after the 47th byte, so 100 letters give 47, 47 and 6. A line
  // break starts the count anew.
  for (const Case& c : cases) EXPECT_EQ(WrapMsgLines(c.text, 46), c.lines) << c.text;
}

TEST(MsgBoxText, ABlankCaptionTakesTheKindsTitle) {
  struct Case {
    std::string caption;
    int kind;
    std::string title;
  } cases[] = {{"", 1, "警告 - Corvane下单"}, {"  ", 0, "提示 - Corvane下单"}, {"", 2, "错误 - Corvane下单"},
               {"", 3, "提示 - Corvane下单"}, {" ", 7, "  - Corvane下单"},     {"下单确认", 1, "下单确认"}};
  // A caption with visible text is used alone, without the program's name. A blank one gives way
  // to the kind's title, and an unknown kind such as 7 leaves a blank before the dash.
  for (const Case& c : cases) EXPECT_EQ(MsgBoxTitle(c.caption, c.kind, "Corvane下单"), c.title) << c.kind;
  TMsgBox box("x", 0, kMsgWarning, "", false, {});
  EXPECT_EQ(box.windowTitle().toStdString(), "警告 - " + MsgBoxCaption());
}

TEST(MsgBoxText, TheTickBoxCaptionDefaults) {
  // A caption of blanks alone counts as none.
  TMsgBox box("x", 1, kMsgInfo, {}, true, "  ");
  EXPECT_EQ(box.CheckBox()->text().toStdString(), kMsgBoxCheckText);
  TMsgBox own("x", 1, kMsgInfo, {}, true, "记住");
  EXPECT_EQ(own.CheckBox()->text().toStdString(), "记住");
  EXPECT_EQ(own.CheckBox()->x(), 63);
}

// The program starts itself again at most once: a second restart, asked or not, starts nothing
// and asks nothing.
TEST(Relogin, StartsTheProgramAgainAtMostOnce) {
  std::vector<std::vector<std::string>> starts;
  // Replaces the real process start; the returned 4242 acts as the id of a started process.
  plat::testhooks::SetProcessStarter([&](const std::string&, const std::vector<std::string>& args) {
    starts.push_back(args);
    return 4242;
  });
  testing::MsgBoxAnswers boxes;
  // A cancelled question must not use up the one permitted start, which the next unasked call
  // still gets.
  boxes.Answer(plat::IDCANCEL);
  EXPECT_FALSE(Relogin(true, ""));
  EXPECT_TRUE(starts.empty());
  EXPECT_TRUE(Relogin(false, " /LExp"));
  EXPECT_FALSE(Relogin(false, ""));
  boxes.Answer(plat::IDOK);
  EXPECT_FALSE(Relogin(true, ""));
  // Cleared before the first ASSERT, which may leave the test early: the hook holds a reference to
  // the local starts.
  plat::testhooks::SetProcessStarter({});
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0], std::vector<std::string>{"/LExp"});
  EXPECT_EQ(boxes.count(), 1u) << "no question once restarted";
}

}  // namespace
}  // namespace corvord
