/*
 * Clicks the drawing tool palette through mouse messages and checks three things that can change
 * separately: the armed tool code, which buttons are down, and what the palette asked of its host.
 * The host is a recorder whose answers the tests set beforehand. The palette and a chart window
 * share one main window, so the tests can also see that a click on the palette leaves the keyboard
 * focus on the chart.
 */
#include "analysis/charts/line_tool_box.h"

#include <gtest/gtest.h>

#include "analysis/charts/draw_tool.h"
#include "platform/input.h"
#include "platform/testing/gui_support.h"
#include "platform/testing/msgbox_recorder.h"

namespace zenterm {
namespace {

using plat::testing::TestWindow;

// The main frame's side as the palette sees it, recording what it was asked.
struct Frame {
  bool kline = true;
  bool confirm = true;
  int deletedAll = 0;
  int closed = 0;
  int activated = 0;
  std::vector<bool> calendar;
  // The callbacks keep a pointer to this object, so it has to outlive the palette and stay where
  // it is.
  LineToolHost Host() {
    LineToolHost h;
    h.ActiveIsKLine = [this] { return kline; };
    h.DeleteAllLines = [this] { ++deletedAll; };
    h.ShowSpiralCalendar = [this](bool shown) { calendar.push_back(shown); };
    h.PaletteClosed = [this] { ++closed; };
    h.ActivateMain = [this] { ++activated; };
    h.ConfirmDeleteAll = [this] { return confirm; };
    return h;
  }
};

class LineToolBoxTest : public ::testing::Test {
 protected:
  LineToolBoxTest() {
    main.resize(400, 400);
    chart.setGeometry(150, 0, 200, 200);
    main.show();
    chart.show();
    box.show();
  }
  // Press and release land on the same spot inside the button, which makes a full click. The code
  // must have a button, since the pointer is not checked.
  void Click(int code) {
    TLineToolButton* b = box.Button(code);
    plat::SendMouseInput(b->Handle(), plat::WM_LBUTTONDOWN, 5, 5, plat::MK_LBUTTON);
    plat::SendMouseInput(b->Handle(), plat::WM_LBUTTONUP, 5, 5);
  }

  // Members go in reverse order: the palette and the chart are destroyed before their parent
  // window, and the recorder last, so the callbacks stay valid throughout.
  Frame frame;
  TestWindow main{nullptr, 400, 400};
  TestWindow chart{&main, 200, 200};
  TLineToolBox box{&main, frame.Host()};
};

TEST_F(LineToolBoxTest, EveryToolHasItsButtonAtItsPlace) {
  for (int code = 1; code <= kDrawToolCount; ++code) {
    ASSERT_NE(box.Button(code), nullptr) << code;
    EXPECT_EQ(box.Button(code)->Tag, code);
    EXPECT_EQ(box.Button(code)->Hint, DrawToolHint(code));
  }
  EXPECT_EQ(box.Button(0), nullptr);
  EXPECT_EQ(box.Button(30), nullptr);
  struct Place {
    // Buttons sit 26 pixels apart and are 25 wide; button 19 spans two cells, 25 + 1 + 25 = 51.
    // Codes do not follow the places: 24 starts the second row.
    int code, x, y, w;
  } places[] = {{1, 0, 0, 25}, {3, 52, 0, 25}, {24, 0, 26, 25}, {29, 52, 104, 25}, {28, 52, 156, 25},
                {18, 0, 234, 25}, {19, 26, 234, 51}};
  for (const Place& p : places) {
    EXPECT_EQ(box.Button(p.code)->Left(), p.x) << p.code;
    EXPECT_EQ(box.Button(p.code)->Top(), p.y) << p.code;
    EXPECT_EQ(box.Button(p.code)->Width(), p.w) << p.code;
  }
}

TEST_F(LineToolBoxTest, PressingArmsAToolAndPressingAgainReleasesIt) {
  EXPECT_EQ(box.ArmedTool(), -1);
  Click(5);
  EXPECT_EQ(box.ArmedTool(), 5);
  EXPECT_TRUE(box.Button(5)->Down());
  Click(12);
  EXPECT_EQ(box.ArmedTool(), 12);
  EXPECT_FALSE(box.Button(5)->Down()) << "one tool of the group at a time";
  Click(12);
  EXPECT_EQ(box.ArmedTool(), -1);
  EXPECT_FALSE(box.Button(12)->Down());

  box.PressTool(9);
  EXPECT_EQ(box.ArmedTool(), 9);
  // The button and the code are separate: this raises the button alone, while Disarm below also
  // drops the code.
  box.ReleaseToolButton();
  EXPECT_FALSE(box.Button(9)->Down());
  EXPECT_EQ(box.ArmedTool(), 9) << "releasing the button keeps the code";
  box.PressTool(9);
  box.Disarm();
  EXPECT_EQ(box.ArmedTool(), -1);
}

TEST_F(LineToolBoxTest, DeleteAllNeverStaysDownAndDisarmsEvenWhenDeclined) {
  for (bool yes : {false, true}) {
    frame.confirm = yes;
    // Arms a tool first, so that the disarming by button 19 can be seen.
    Click(3);
    Click(19);
    EXPECT_EQ(box.ArmedTool(), -1);
    EXPECT_FALSE(box.Button(19)->Down());
    EXPECT_FALSE(box.Button(3)->Down());
    // The counter runs through both rounds: 0 after the refusal, 1 after the consent.
    EXPECT_EQ(frame.deletedAll, yes ? 1 : 0);
  }
  frame.kline = false;
  Click(19);
  EXPECT_EQ(frame.deletedAll, 1) << "no K-line chart, nothing deleted";
}

TEST_F(LineToolBoxTest, DeleteAllAsksBeforeDeletingWhenTheFrameDoesNotAnswer) {
  Frame plain;
  LineToolHost host = plain.Host();
  // Without this callback the palette asks with a message box of its own, which the recorder
  // answers with No.
  host.ConfirmDeleteAll = nullptr;
  TLineToolBox own(&main, host);
  plat::testing::MessageBoxRecorder boxes;
  boxes.Answer(plat::IDNO);
  own.PressTool(19);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "删除所有的自画线吗？  ");
  EXPECT_EQ(boxes.last().caption, "确认");
  EXPECT_EQ(plain.deletedAll, 0);
}

TEST_F(LineToolBoxTest, TheSpiralCalendarToggleLeavesTheArmedToolAlone) {
  Click(2);
  Click(28);
  Click(28);
  // Two clicks show the calendar and hide it again; the button works outside the group of tools,
  // so tool 2 stays down.
  EXPECT_EQ(frame.calendar, (std::vector<bool>{true, false}));
  EXPECT_EQ(box.ArmedTool(), 2);
  EXPECT_TRUE(box.Button(2)->Down());
}

TEST_F(LineToolBoxTest, ClosingOnlyHidesAndDisarms) {
  Click(7);
  // The palette handles the close message by hiding, so the object remains usable and the host
  // hears of it once.
  plat::SendMessage(box.Handle(), plat::WM_CLOSE, 0, 0);
  EXPECT_FALSE(box.isVisible());
  EXPECT_EQ(box.ArmedTool(), -1);
  EXPECT_FALSE(box.Button(7)->Down());
  EXPECT_EQ(frame.closed, 1);
}

TEST_F(LineToolBoxTest, ClickingThePaletteLeavesTheFocusWithTheChart) {
  plat::SetFocus(chart.Handle());
  ASSERT_EQ(plat::GetFocus(), chart.Handle());
  Click(1);
  EXPECT_EQ(box.ArmedTool(), 1);
  EXPECT_EQ(plat::GetFocus(), chart.Handle());
  // 3 is MA_NOACTIVATE in Windows: the click is delivered but the palette does not become the
  // active window.
  EXPECT_EQ(plat::SendMessage(box.Handle(), plat::WM_MOUSEACTIVATE, main.Handle(), 0), 3);
  EXPECT_EQ(plat::SendMessage(box.Handle(), plat::WM_ACTIVATE, 1, 0), 0);
  // If the palette is activated all the same, it passes that on to the main window. A count of one
  // shows the click above did not do so.
  EXPECT_EQ(frame.activated, 1);
}

}  // namespace
}  // namespace zenterm
