/*
 * Takes lines through their life on an offscreen canvas: created by clicks, laid out, hit,
 * grabbed, dropped and drawn away again. State is 0 while a line is being created, 1 when it is
 * complete and 2 while it is dragged, and the mouse calls move it from one to the next. Most
 * checks lean on XOR drawing: a second identical draw undoes the first, so comparing the canvas
 * with an earlier image shows whether something was left behind.
 */
#include "analysis/charts/line_object.h"

#include <QDialog>

#include "analysis/charts/line_dialogs.h"
#include "analysis/charts/tests/line_fixture.h"
#include "analysis/controls/xp_edits.h"
#include "platform/modal_form.h"

namespace zenterm {
namespace {

using plat::testing::DifferingPixels;
using testing::BarTime;
using testing::Centre;
using testing::kPane;
using testing::Row;

class LineObjectTest : public testing::LineFixture {};

TEST_F(LineObjectTest, DrawingALineTwiceRestoresEveryPixel) {
  // The tools drawn wholly in XOR; level labels, cycle labels, notes and arrows are not.
  for (unsigned tool : {1u, 2u, 3u, 4u, 7u, 8u, 9u, 11u, 12u, 13u, 14u, 24u, 25u, 26u, 27u}) {
    // Anchors at pixels (47, 160) and (107, 80); a tool with a single anchor ignores the second
    // pair.
    auto line = Line(tool, 3, 30, 9, 70);
    QImage before = canvas.Image();
    line->Layout(canvas.dc, 1);
    EXPECT_GT(DifferingPixels(before, canvas.Image()), 0) << "tool " << tool << " drew nothing";
    // The handle flag has to equal the one given to Layout, or the handles would stay on the
    // canvas after the line is gone.
    line->Draw(canvas.dc, 1);
    EXPECT_EQ(DifferingPixels(before, canvas.Image()), 0) << "tool " << tool;
  }
}

TEST_F(LineObjectTest, XorPenShowsTheLineColourOnTheBackground) {
  auto line = Line(24, 3, 50);
  line->Layout(canvas.dc, 0);
  // The pen holds red XOR white, which is cyan, and drawing it in XOR over white gives red again.
  // Column 200 is far from the anchor at x = 47, so the line has to run across the pane.
  EXPECT_EQ(canvas.Pixel(200, Row(50)), plat::RGB(255, 0, 0));
  EXPECT_EQ(canvas.Pixel(200, Row(50) + 1), plat::RGB(255, 255, 255));
}

// Closeness is a luma distance in thousandths: the grey 250 is 5 x 1000 = 5000 from white and
// counts as too close, while pure blue is 255 x 114 = 29070 from black and is kept.
TEST_F(LineObjectTest, ColoursTooCloseToTheBackgroundTurnBlackOrWhite) {
  struct Case {
    plat::COLORREF background, colour, shown;
  } cases[] = {
      {plat::RGB(255, 255, 255), plat::RGB(250, 250, 250), plat::RGB(0, 0, 0)},
      {plat::RGB(0, 0, 0), plat::RGB(10, 10, 10), plat::RGB(255, 255, 255)},
      {plat::RGB(255, 255, 255), plat::RGB(255, 0, 0), plat::RGB(255, 0, 0)},
      {plat::RGB(0, 0, 0), plat::RGB(0, 0, 255), plat::RGB(0, 0, 255)},   // luma 29070 away
  };
  auto line = Line(1, 1, 10, 2, 20);
  for (const Case& c : cases) {
    // The background is changed after the line was made; LineColor has to read it at each call.
    Context().Settings().colors[0] = c.background;
    line->Color = c.colour;
    EXPECT_EQ(line->LineColor(false), c.shown) << std::hex << c.colour;
    EXPECT_EQ(line->LineColor(true), c.shown ^ c.background);
  }
}

// A line keeps to the theme of the view that made it, whatever the fixture's context holds.
TEST_F(LineObjectTest, ALineTakesItsColoursFromTheThemeItIsMadeWith) {
  // The line goes on reading these settings after it is made, so they are declared first and
  // outlive it.
  UtilSettings own = Context().Settings();
  own.colors[0] = plat::RGB(0, 0, 0);
  own.colors[34] = plat::RGB(0, 200, 0);
  auto line = CreateDrawTool(1, own);
  EXPECT_EQ(line->Color, plat::RGB(0, 200, 0));
  EXPECT_EQ(line->LineColor(true), plat::RGB(0, 200, 0));
  own.colors[0] = plat::RGB(0, 190, 0);   // now too close: white, XOR-ed with the background
  EXPECT_EQ(line->LineColor(false), plat::RGB(255, 255, 255));
  // White XOR (0, 190, 0): 255 ^ 190 = 65 in the green channel, 255 in the other two.
  EXPECT_EQ(line->LineColor(true), plat::RGB(255, 65, 255));
}

// With ten bars visible the right limit is x = 107, the centre of slot 9, although the pane runs
// on to 410. The left limit is the pane's edge at 10, not the first bar's centre.
TEST_F(LineObjectTest, ClampToPaneEndsAtTheLastVisibleBarsCentre) {
  Fill(context, 0, 10);
  auto line = CreateDrawTool(1, Context().Settings());
  line->Context = context;
  struct Case {
    LinePoint p;
    bool outside;
    int x, y;
  } cases[] = {
      {{Centre(9), Row(50)}, false, Centre(9), Row(50)},
      {{Centre(9) + 1, Row(50)}, true, Centre(9), Row(50)},
      {{kPane.left - 1, kPane.top - 1}, true, kPane.left, kPane.top},
      {{Centre(3), kPane.bottom + 1}, true, Centre(3), kPane.bottom},
  };
  // Each case is copied because the second call moves its point. With false the method reports
  // without touching the point; with true it also pulls it inside.
  for (Case c : cases) {
    LinePoint kept = c.p;
    EXPECT_EQ(line->ClampToPane(kept, false), c.outside) << c.p.x << "," << c.p.y;
    EXPECT_EQ(kept.x, c.p.x);
    EXPECT_EQ(line->ClampToPane(c.p, true), c.outside);
    EXPECT_EQ(c.p.x, c.x);
    EXPECT_EQ(c.p.y, c.y);
  }
}

TEST_F(LineObjectTest, AnEmptyChartLaysOutNothingAndHitsTheLastPixels) {
  auto line = Line(24, 3, 50);
  line->Context.BarTimeCount = 0;
  QImage before = canvas.Image();
  line->Layout(canvas.dc, 1);
  EXPECT_EQ(DifferingPixels(before, canvas.Image()), 0);
  // The points derived while the chart still had bars stay in use, so a click one pixel below the
  // old row still finds the body.
  EXPECT_EQ(line->HitTest({Centre(12), Row(50) + 1}), kLineBodyHit);
}

TEST_F(LineObjectTest, ClicksCreateALineSnappedToBars) {
  Fill(context, 0, 10);
  auto line = CreateDrawTool(1, Context().Settings());
  line->Context = context;
  // Two pixels right of slot 2's centre; the anchor must end up on the centre itself, x = 37.
  EXPECT_TRUE(line->MouseDown(Centre(2) + 2, Row(30), canvas.dc));
  EXPECT_EQ(line->State, 0);
  EXPECT_EQ(line->HitTest({Centre(2), Row(30)}), -1) << "a line being created is never hit";
  line->MouseMove(Centre(5), Row(40), canvas.dc);
  // The second click lies beyond the last visible bar (slot 9): it snaps onto that bar.
  EXPECT_TRUE(line->MouseDown(Centre(12), Row(30) - 100, canvas.dc));
  EXPECT_EQ(line->State, 1);
  EXPECT_EQ(line->Anchors[0].time, BarTime(2));
  EXPECT_EQ(line->Anchors[0].x, Centre(2));
  EXPECT_EQ(line->Anchors[1].time, BarTime(9));
  EXPECT_EQ(line->Anchors[1].x, Centre(9));
  // HitTest gives the index of an anchor near the point, kLineBodyHit for the body and -1 for a
  // miss.
  EXPECT_EQ(line->HitTest({Centre(2) + 1, Row(30) - 1}), 0);
  EXPECT_EQ(line->HitTest({line->Anchors[1].x, line->Anchors[1].y + 2}), 1);
}

TEST_F(LineObjectTest, TwoClicksWithoutAMoveLeaveOnlyTheLine) {
  QImage before = canvas.Image();
  auto line = CreateDrawTool(2, Context().Settings());
  line->Context = context;
  line->MouseDown(Centre(3), Row(30), canvas.dc);
  line->MouseDown(Centre(8), Row(60), canvas.dc);
  ASSERT_EQ(line->State, 1);
  EXPECT_GT(DifferingPixels(before, canvas.Image()), 0);
  // Drawn with the flag the line currently has, this removes the finished line exactly; a pixel
  // that still differs would come from the band drawn during creation.
  line->Draw(canvas.dc, line->ShowHandles);
  EXPECT_EQ(DifferingPixels(before, canvas.Image()), 0) << "no band to the unplaced anchor left behind";
}

TEST_F(LineObjectTest, TheGoldenSectionsFirstClickBecomesTheSecondAnchor) {
  auto line = CreateDrawTool(kToolGolden, Context().Settings());
  line->Context = context;
  line->MouseDown(Centre(2), Row(20), canvas.dc);
  line->MouseDown(Centre(6), Row(80), canvas.dc);
  // The two clicks are stored in reverse: slot 2 was clicked first and lies in the second anchor.
  EXPECT_EQ(line->Anchors[1].time, BarTime(2));
  EXPECT_EQ(line->Anchors[0].time, BarTime(6));
}

TEST_F(LineObjectTest, GrabbingAndDroppingTheBodyMovesTheWholeLine) {
  auto line = Line(2, 3, 30, 6, 30);
  QImage before = canvas.Image();
  line->Layout(canvas.dc, 0);
  int grabbed = line->HitTest({Centre(4), Row(30) + 1});
  ASSERT_EQ(grabbed, kLineBodyHit);
  // The caller must pass the hit on before the press, since MouseDown takes the part to drag from
  // here.
  line->ActivePart = static_cast<std::uint32_t>(grabbed);
  line->MouseDown(Centre(4), Row(30), canvas.dc);
  EXPECT_EQ(line->State, 2);
  line->MouseMove(Centre(6), Row(40), canvas.dc);
  line->MouseDown(Centre(6), Row(40), canvas.dc);
  EXPECT_EQ(line->State, 1);
  // The drag goes from slot 4 to slot 6 and from value 30 to 40, so both anchors move by 2 slots
  // and 10 units: 3 and 6 become 5 and 8.
  EXPECT_EQ(line->Anchors[0].time, BarTime(5));
  EXPECT_EQ(line->Anchors[1].time, BarTime(8));
  EXPECT_FLOAT_EQ(line->Anchors[0].price, 40);
  // The image now shows the moved line only: drawing it once more clears the canvas.
  line->Draw(canvas.dc, 0);
  EXPECT_EQ(DifferingPixels(before, canvas.Image()), 0);
}

TEST_F(LineObjectTest, ATextNoteLivesOnlyWhenItsDialogEndsWithText) {
  for (auto [typed, kept] : {std::pair{"", false}, {"支撑位", true}}) {
    // Stands in for the user while MouseDown has the dialog open. The copy of typed is needed
    // because a lambda cannot capture a structured binding by reference before C++20.
    plat::testing::Scoped<plat::ModalFormResponder> answer(plat::SetModalFormResponder, [&, typed = typed](QDialog& form) {
      auto& dialog = dynamic_cast<TTextLineDlg&>(form);
      dialog.Edit1->SetText(typed);
      dialog.Button1Click();
      return form.result();
    });
    auto line = CreateDrawTool(kToolText, Context().Settings());
    line->Context = context;
    line->FontHeight = 30;   // the dialog starts every note from its defaults
    EXPECT_EQ(line->MouseDown(Centre(3), Row(50), canvas.dc), kept) << typed;
    if (!kept) continue;
    EXPECT_STREQ(line->Text, "支撑位");
    EXPECT_EQ(line->FontHeight, 15);
    EXPECT_GT(line->TextWidth, 0);
    EXPECT_EQ(line->HitTest({Centre(3) + line->TextWidth - 1, Row(50)}), 0);
    // The text starts at the anchor and covers TextWidth columns, so the column at exactly that
    // offset is the first one outside.
    EXPECT_EQ(line->HitTest({Centre(3) + line->TextWidth, Row(50)}), -1);
  }
}

}  // namespace
}  // namespace zenterm
