/*
 * Runs the line property dialog and the text note dialog without a modal loop: the tests set the
 * controls' text, call the button handlers directly and read what is left behind. The property
 * dialog hands its result back in its own anchors and colour, while the text dialog writes
 * straight into the note it was given. The colour and font choosers behind the buttons are
 * answered by a scoped responder, which has to be in place before the handler is called.
 */
#include "analysis/charts/line_dialogs.h"

#include <QLabel>
#include <cstring>

#include "analysis/charts/tests/line_fixture.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/controls/xp_button.h"
#include "platform/dialogs.h"
#include "platform/modal_form.h"

namespace zenterm {
namespace {

using plat::testing::Scoped;
using testing::BarTime;

class LineDialogsTest : public testing::LineFixture {};

TEST_F(LineDialogsTest, ThePropertyDialogShowsAOnePointLinesSingleEnd) {
  auto arrow = Line(kToolUpArrow, 4, 12.5);
  TLinePropertyDlg dialog(nullptr, *arrow);
  EXPECT_EQ(dialog.EndpointCount, 1);
  // One end needs less room: 42 pixels less than the 200 of a line with two ends, so the button
  // below moves up as well.
  EXPECT_EQ(dialog.height(), 158);
  EXPECT_TRUE(dialog.Edit2->isHidden());
  EXPECT_TRUE(dialog.Label5->isHidden());
  EXPECT_EQ(dialog.XPButton2->Top(), 92);
  EXPECT_EQ(dialog.DateTimePicker1->Text(), "2008-03-05");
  EXPECT_EQ(dialog.Edit1->Text(), "12.5000000");
}

TEST_F(LineDialogsTest, ThePropertyDialogReadsBothEndsAndTheColour) {
  auto line = Line(kToolSegment, 2, 10, 6, 20);
  line->Color = plat::RGB(1, 2, 3);
  TLinePropertyDlg dialog(nullptr, *line);
  ASSERT_EQ(dialog.EndpointCount, 2);
  EXPECT_EQ(dialog.height(), 200);
  EXPECT_EQ(dialog.ChosenColor, plat::RGB(1, 2, 3));
  dialog.DateTimePicker1->SetText("2008-03-09");
  // The first two pickers hold the date and the time of the same end, joined on OK into 2008-03-09
  // 14:35.
  dialog.DateTimePicker2->SetText("14:35");
  dialog.Edit1->SetText("33.25");
  dialog.DateTimePicker3->SetText("2008-02-30");   // no such day: the end keeps its time
  dialog.Edit2->SetText("abc");                    // not a number: 0
  {
    Scoped<plat::CommonDialogResponder> answer(plat::SetCommonDialogResponder, [](plat::CommonDialogRequest& r) {
      if (r.kind != plat::CommonDialogRequest::Kind::Color) return false;
      EXPECT_EQ(r.color->rgbResult, plat::RGB(1, 2, 3));
      // The top byte is no part of an RGB colour and has to be dropped: 0x7F00FF00 ends up as
      // 0x0000FF00.
      r.color->rgbResult = 0x7F00FF00;
      return true;
    });
    dialog.XPButton1Click();
  }
  dialog.XPButton2Click();
  EXPECT_EQ(dialog.result(), plat::mrOk);
  EXPECT_EQ(dialog.Anchor0.time, MakePackedTime(2008, 3, 9, 14, 35));
  EXPECT_FLOAT_EQ(dialog.Anchor0.price, 33.25f);
  EXPECT_EQ(dialog.Anchor1.time, BarTime(6));
  EXPECT_EQ(dialog.Anchor1.price, 0);
  EXPECT_EQ(dialog.ChosenColor, 0x0000FF00u);
}

TEST_F(LineDialogsTest, TheTextDialogStartsEveryNoteFromTheDefaultsAndTakesTheChosenFont) {
  for (auto [background, colour] : {std::pair{plat::RGB(255, 255, 255), plat::RGB(0, 0, 0)},
                                    {plat::RGB(0, 0, 40), plat::RGB(255, 255, 255)}}) {
    Context().Settings().colors[0] = background;
    auto note = CreateDrawTool(kToolText, Context().Settings());
    note->FontHeight = 40;
    note->FontStyle = 3;
    std::strcpy(note->FontName, "Arial");
    // Constructing the dialog is enough to reset the note: height 40, style 3 and Arial are gone
    // before a button is pressed.
    TTextLineDlg dialog(nullptr, *note);
    EXPECT_EQ(note->FontHeight, 15);
    EXPECT_EQ(note->FontStyle, 0u);
    EXPECT_STREQ(note->FontName, "Tahoma");
    EXPECT_EQ(note->Color, colour);
  }
  auto note = CreateDrawTool(kToolText, Context().Settings());
  TTextLineDlg dialog(nullptr, *note);
  Scoped<plat::CommonDialogResponder> answer(plat::SetCommonDialogResponder, [](plat::CommonDialogRequest& r) {
    r.font->lf.lfHeight = -20;
    r.font->lf.lfWeight = plat::FW_BOLD;
    r.font->lf.lfItalic = 1;
    r.font->lf.lfFaceName = "宋体";
    r.font->rgbColors = plat::RGB(0, 0, 200);
    return true;
  });
  dialog.Button3Click();
  EXPECT_EQ(note->FontHeight, -20);
  // Bold is 1 and italic 2 in the style, so both together give 3.
  EXPECT_EQ(note->FontStyle, 3u);
  EXPECT_STREQ(note->FontName, "宋体");
  EXPECT_EQ(note->Color, plat::RGB(0, 0, 200));
  dialog.Edit1->SetText("压力");
  dialog.Button1Click();
  EXPECT_EQ(dialog.result(), plat::mrOk);
  plat::SIZE upright = MeasureLineText("压力", -20, 1, "宋体");
  EXPECT_EQ(note->TextWidth, MeasureLineText("压力", -20, 3, "宋体").cx);
  EXPECT_GT(note->TextWidth, upright.cx) << "italic text is measured wider";
}

}  // namespace
}  // namespace zenterm
