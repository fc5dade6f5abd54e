/*
 * Runs the alarm list, the condition dialog and the triggered-alarms window against the fixture's
 * alarm engine, with fakes for the instrument picker and the frame's links. A test shows a form
 * through TAlarmWindows, calls its click handlers directly and then compares grid cells, engine
 * records and the subscribe messages the frame received. Dialogs and message boxes are answered by
 * responders put in place before the click, because the click returns only when the dialog is
 * done. In the list grid row r stands for alarm index r - 1, as row 0 holds the headings.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>

#include "alarm_fixture.h"
#include "analysis/controls/draw_grid.h"
#include "analysis/controls/xp_string_grid.h"
#include "analysis/controls/tests/control_fixture.h"
#include "analysis/controls/xp_check.h"
#include "analysis/core/zen_messages.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/shell/alarm_form_util.h"
#include "analysis/shell/alarm_list_form.h"
#include "analysis/shell/alarm_modify_dialog.h"
#include "analysis/shell/alarm_rows.h"
#include "analysis/shell/alarm_win.h"
#include "analysis/shell/alarm_windows.h"
#include "platform/dialogs.h"
#include "platform/modal_form.h"
#include "platform/testing/gui_support.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/testing/test_support.h"

namespace zenterm::testing {
namespace {

using plat::testing::MessageBoxRecorder;
using plat::testing::Scoped;

// An empty answer plays the user cancelling the picker, which is the state a new fake starts in.
class FakePicker : public InstrumentPicker {
 public:
  std::optional<STKPTR> PickInstrument(QWidget*) override {
    ++asked;
    return answer;
  }
  std::optional<STKPTR> answer;
  int asked = 0;
 public:
  // Forwards to the plain call, so asked rises by one whichever way the picker is opened.
  std::optional<zenterm::STKPTR> PickWithOptions(QWidget* owner, int, zenterm::PickOptions&) override { return PickInstrument(owner); }
};

// Gives no page window, so asking for a trend has no page to draw on and only its effect on the
// alarm window can be seen.
class FakeLinks : public AlarmFrameLinks {
 public:
  TMultiViewMain* PageWindow() override { return nullptr; }
  bool TickChartFirst() const override { return false; }
  void RunAlarmSettings() override { ++settingsRuns; }
  int settingsRuns = 0;
};

// Answers the condition dialog: work fills it in, then OK is pressed; Cancel when work says no.
class ModifyAnswer {
 public:
  // The lambda holds this, so the object must stay where it was built. scope_ is declared last:
  // the responder is installed after runs and title exist and is taken out before they are
  // destroyed.
  explicit ModifyAnswer(std::function<bool(TModifyAlert&)> work)
      : scope_(plat::SetModalFormResponder, [this, work](QDialog& d) {
          auto& dialog = dynamic_cast<TModifyAlert&>(d);
          ++runs;
          title = dialog.Label1->text().toStdString();
          if (work(dialog)) dialog.OKClick();
          // Returned even after OKClick; the tests count on the result that OKClick sets in the
          // dialog itself winning over this value.
          return plat::mrCancel;
        }) {}
  int runs = 0;
  std::string title;

 private:
  Scoped<plat::ModalFormResponder> scope_;
};

class AlarmWindowsTest : public AlarmFixture {
 protected:
  void SetUp() override {
    AlarmFixture::SetUp();
    MakeEngine();
    // With the thread stopped nothing takes sounds off the queue, so a test can still find them in
    // PendingSounds.
    engine->StopSoundThread();
    windows = std::make_unique<TAlarmWindows>(*engine, nullptr, frame.Handle(), links);
  }
  void TearDown() override {
    // The windows were built on the engine and on the frame's handle, so they go before the base
    // fixture takes those down.
    windows.reset();
    AlarmFixture::TearDown();
  }
  // Shows the form first, because ListForm is null while there is no list form and the result is
  // dereferenced at once.
  TAlartfm& List() {
    windows->ShowSettings();
    return *windows->ListForm();
  }
  // Starts at row 1 to leave out the headings. A grid without data keeps one blank row, so the
  // result is then one empty string and not an empty vector.
  std::vector<std::string> Column(TStringGrid& grid, int col) {
    std::vector<std::string> out;
    for (int r = 1; r < grid.RowCount(); ++r) out.push_back(grid.Cells(col, r));
    return out;
  }
  // Pumps the queue first, since the messages arrive through it. Everything the frame has seen is
  // then dropped, so each call counts only what came after the previous one.
  int Subscribes() {
    plat::ProcessMessages();
    int n = 0;
    for (const auto& s : frame.seen) n += s.msg == WM_SUBSCRIBE;
    frame.seen.clear();
    return n;
  }
  // Three alarms on SH 600011, 600012, 600013; the first has fired.
  void ThreeAlarms() {
    for (int i = 1; i <= 3; ++i) engine->AddAlarm(Alarm(0, i, 10.0f));
    engine->CheckQuote(Packed(0, 1), Quote(1000));
    // Throws away the messages caused by this set-up, so the next count starts from zero.
    Subscribes();
  }

  FakeLinks links;
  FakePicker picker;
  std::unique_ptr<TAlarmWindows> windows;
};

TEST_F(AlarmWindowsTest, ListIsSizedByTheGridFontAndDrivesTheSwitches) {
  TAlartfm& list = List();
  TStringGrid& grid = *list.StringGrid1;
  const int w = TextSizeIn(grid, "商").cx;
  const std::vector<int> widths = {4 * w + 10, 4 * w + 10, 4 * w + 10, 4 * w + 10, 4 * w + 10, 5 * w + 10,
                                   8 * w + 10, 28};
  for (int c = 0; c < 8; ++c) EXPECT_EQ(grid.ColWidths(c), widths[static_cast<std::size_t>(c)]) << c;
  EXPECT_EQ(grid.Cells(6, 0), "持仓（金额）上限");
  EXPECT_EQ(grid.DefaultRowHeight(), TextSizeIn(grid, "商").cy + 4);
  // The columns add up to 33 * w + 98: 33 characters, seven margins of 10 and the fixed 28. The
  // other 20 pixels lie outside the columns.
  EXPECT_EQ(list.width(), 33 * w + 118);
  EXPECT_EQ(Column(grid, 0), std::vector<std::string>{""});   // an empty list shows one empty row
  EXPECT_TRUE(list.isVisible());
  EXPECT_FALSE(list.CheckBox2->isVisible());

  list.CheckBox1->SetChecked(false);
  EXPECT_EQ(engine->soundOn, 0);
  list.CheckBox2->SetChecked(false);
  EXPECT_EQ(engine->popupOn, 0);
  list.CloseClick();
  EXPECT_FALSE(list.isVisible());
  EXPECT_EQ(windows->ListForm(), &list);   // hidden, kept
}

TEST_F(AlarmWindowsTest, ListRowsShowTheStateAsAPicture) {
  ThreeAlarms();
  TAlartfm& list = List();
  TStringGrid& grid = *list.StringGrid1;
  EXPECT_EQ(Column(grid, 0), (std::vector<std::string>{"600011", "600012", "600013"}));
  EXPECT_EQ(Column(grid, 2), (std::vector<std::string>{"10", "10", "10"}));
  const QImage picture = Picture(grid);
  auto centre = [&](int row) {
    // Samples one pixel of the state column, 11 right and 7 down from the cell's corner, which
    // must fall inside the picture's coloured part.
    plat::RECT r = grid.CellRect(7, row);
    return plat::testing::PixelOf(picture, r.left + 11, r.top + 7);
  };
  EXPECT_EQ(centre(1), plat::RGB(230, 40, 40));   // fired
  EXPECT_EQ(centre(2), plat::RGB(40, 180, 40));   // armed
}

TEST_F(AlarmWindowsTest, AddingNeedsThePickerAndTheDialogsOk) {
  TAlartfm& list = List();
  EXPECT_FALSE(list.AddAction->isEnabled());
  windows->SetInstrumentPicker(&picker);
  EXPECT_TRUE(list.AddAction->isEnabled() && list.AddRowAction->isEnabled());

  // The answer is still empty, so the click must end here without opening the condition dialog.
  list.AddClick();   // picker cancelled
  EXPECT_EQ(picker.asked, 1);
  picker.answer = STKPTR(1, 0, 0);
  {
    ModifyAnswer cancel([](TModifyAlert&) { return false; });
    list.AddClick();
    EXPECT_EQ(cancel.runs, 1);
    EXPECT_EQ(cancel.title, "名cu0601(cu0601)");
  }
  EXPECT_EQ(engine->alarms.GetCount(), 0);
  EXPECT_EQ(Subscribes(), 0);

  // Stays installed to the end of the test, so its run count also shows whether the dialog opened
  // for the last, refused click.
  ModifyAnswer ok([](TModifyAlert& d) {
    d.CheckBoxes[3]->SetChecked(true);
    d.Edits[3]->SetText("5000");
    return true;
  });
  list.AddClick();
  ASSERT_EQ(engine->alarms.GetCount(), 1);
  EXPECT_EQ(engine->alarms.GetAt(0).volume, 5000.0f);
  EXPECT_FALSE(IsAlarmSet(engine->alarms.GetAt(0).upper));
  EXPECT_EQ(Column(*list.StringGrid1, 5), std::vector<std::string>{"5000"});
  EXPECT_EQ(Subscribes(), 1);

  MessageBoxRecorder boxes;
  // Starts at 1 because one alarm is already stored; the loop brings the list to exactly
  // kMaxAlarms.
  for (int i = 1; i < kMaxAlarms; ++i) engine->AddAlarm(Alarm(0, 0, 1.0f));
  list.AddClick();
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "报警项目个数已达到上限，无法添加。  ");
  EXPECT_EQ(boxes.last().caption, "错误");
  EXPECT_EQ(ok.runs, 1);
}

TEST_F(AlarmWindowsTest, EditingMovesTheAlarmToTheEnd) {
  ThreeAlarms();
  TAlartfm& list = List();
  list.StringGrid1->SetRow(1);
  {
    // Even a cancelled edit moves the alarm from first to last place. Its fired state survives,
    // and the selected row follows it from 1 to 3.
    ModifyAnswer cancel([](TModifyAlert&) { return false; });
    list.ModifyClick();
  }
  EXPECT_EQ(Column(*list.StringGrid1, 0), (std::vector<std::string>{"600012", "600013", "600011"}));
  EXPECT_EQ(engine->alarms.GetAt(2).fired, kAlarmAboveUpper);   // still fired
  EXPECT_EQ(list.StringGrid1->Row(), 3);

  ModifyAnswer ok([](TModifyAlert& d) {
    d.Edits[0]->SetText("11.5");
    return true;
  });
  list.ModifyClick();
  const AlarmData& edited = engine->alarms.GetAt(2);
  EXPECT_EQ(edited.stock, STKPTR(0, 0, 1));
  EXPECT_EQ(edited.upper, 11.5f);
  // Accepting the dialog clears the fired state, so the alarm is armed again with its new limit of
  // 11.5.
  EXPECT_EQ(edited.fired, 0u);
  EXPECT_EQ(Column(*list.StringGrid1, 7)[2], kAlarmArmedText);
  // Nothing was counted since ThreeAlarms, so the 2 covers the cancelled and the accepted edit
  // together.
  EXPECT_EQ(Subscribes(), 2);
}

TEST_F(AlarmWindowsTest, DeletingAndClearingAsk) {
  ThreeAlarms();
  TAlartfm& list = List();
  MessageBoxRecorder boxes;
  list.StringGrid1->SetRow(2);
  boxes.Answer(plat::IDNO);
  list.DeleteClick();
  EXPECT_EQ(engine->alarms.GetCount(), 3);
  EXPECT_EQ(boxes.last().text, "删除 名600012 ？  ");
  EXPECT_EQ(boxes.last().caption, "确认");
  boxes.Answer(plat::IDYES);
  list.DeleteClick();
  EXPECT_EQ(Column(*list.StringGrid1, 0), (std::vector<std::string>{"600011", "600013"}));
  EXPECT_EQ(Subscribes(), 1);

  boxes.Answer(plat::IDYES);
  list.ClearClick();
  EXPECT_EQ(boxes.last().text, "删除全部项目？  ");
  EXPECT_EQ(engine->alarms.GetCount(), 0);
  EXPECT_EQ(Subscribes(), 1);
  list.ClearClick();   // nothing to clear: no question
  list.DeleteClick();
  // The three boxes are the delete answered No, the delete answered Yes and the first clear. The
  // two clicks on the empty list add none.
  EXPECT_EQ(boxes.count(), 3u);
}

// ---- The condition dialog

TEST_F(AlarmWindowsTest, ConditionDialogShowsTheSetConditions) {
  // Two decimals turn the price 10.5 into "10.50", while the amount 300 is shown without any.
  Markets().GetMarket(0)->nameTable[1].decimals = 2;
  AlarmData a = Alarm(0, 1, 10.5f);
  a.amount = 300;
  TModifyAlert d(nullptr, Markets(), a);
  const std::vector<std::string> texts = {"10.50", "", "", "", "300"};
  // The text also gives the expected state: an empty one means the box is unchecked and its edit
  // disabled.
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(d.Edits[i]->Text(), texts[i]);
    EXPECT_EQ(d.CheckBoxes[i]->Checked(), !texts[i].empty());
    EXPECT_EQ(d.Edits[i]->Enabled(), !texts[i].empty());
  }
  d.CheckBoxes[0]->SetChecked(false);
  EXPECT_EQ(d.Edits[0]->Text(), "");
  EXPECT_FALSE(d.Edits[0]->Enabled());
  d.CheckBoxes[1]->SetChecked(true);
  EXPECT_TRUE(d.Edits[1]->Enabled());
}

TEST_F(AlarmWindowsTest, ConditionDialogOkChecksWhatWasTyped) {
  MessageBoxRecorder boxes;
  AlarmData a = Alarm(0, 1, 10.5f);
  TModifyAlert d(nullptr, Markets(), a);
  // The upper price was the only condition set, so emptying its edit leaves none.
  d.Edits[0]->SetText("");
  d.OKClick();
  EXPECT_EQ(boxes.last().text, "必须设定至少一项报警条件。  ");
  EXPECT_EQ(d.result(), 0);   // still open

  d.Edits[1]->SetText("  9.25 ");
  d.SoundEdit->SetText(tmp.path() + "none.wav");
  // Yes means choose another file, so the dialog stays open. No accepts the alarm but drops the
  // missing sound, which leaves sound empty.
  boxes.Answer(plat::IDYES);
  d.OKClick();
  EXPECT_EQ(boxes.last().text, "指定的报警声音“" + tmp.path() + "none.wav”不存在或路径太深，是否重新指定？  ");
  EXPECT_EQ(d.result(), 0);

  boxes.Answer(plat::IDNO);
  d.OKClick();
  EXPECT_EQ(d.result(), plat::mrOk);
  EXPECT_EQ(d.alarm.lower, 9.25f);
  EXPECT_FALSE(IsAlarmSet(d.alarm.upper));
  EXPECT_EQ(d.alarm.sound[0], '\0');

  d.SoundEdit->SetText(tmp.path() + "none.wav");
  d.PlayClick();
  EXPECT_EQ(boxes.last().text, "指定的报警声音不存在。  ");
}

TEST_F(AlarmWindowsTest, BrowsingFillsTheSoundEdit) {
  AlarmData a = Alarm(0, 1, 10.5f);
  TModifyAlert d(nullptr, Markets(), a);
  d.SoundEdit->SetText("old.wav");
  plat::OPENFILENAME seen;
  Scoped<plat::CommonDialogResponder> answer(plat::SetCommonDialogResponder, [&](plat::CommonDialogRequest& r) {
    // Copied before the answer is written, because the request's file field carries the old name
    // in and the chosen name out.
    seen = *r.file;
    r.file->file = "/sounds/ding.wav";
    return true;
  });
  d.BrowseClick();
  EXPECT_EQ(seen.title, "选择预警声音");
  EXPECT_EQ(seen.file, "old.wav");
  ASSERT_EQ(seen.filters.size(), 1u);
  EXPECT_EQ(seen.filters[0].second, "*.wav");
  EXPECT_TRUE(seen.flags & plat::OFN_FILEMUSTEXIST);
  EXPECT_EQ(d.SoundEdit->Text(), "/sounds/ding.wav");
}

// ---- The triggered-alarms window

TEST_F(AlarmWindowsTest, TriggeredWindowListsFiredAlarmsNewestFirst) {
  windows->ShowTriggered();
  TAlarmWin& win = *windows->TriggeredWindow();
  TStringGrid& grid = *win.StringGrid1;
  const std::vector<int> widths = {TextSizeIn(grid, "商品代码").cx + 10, TextSizeIn(grid, "0000-00-00 00:00").cx + 30,
                                   TextSizeIn(grid, "00000.00").cx + 20, TextSizeIn(grid, "超过价格上限").cx + 10};
  for (int c = 0; c < 4; ++c) EXPECT_EQ(grid.ColWidths(c), widths[static_cast<std::size_t>(c)]) << c;
  EXPECT_EQ(win.width(), widths[0] + widths[1] + widths[2] + widths[3] + 100);
  EXPECT_EQ(grid.Cells(3, 0), "报警原因");
  EXPECT_EQ(Column(*win.StringGrid1, 0), std::vector<std::string>{""});
  win.ShowTrendClick();   // no row: nothing
  EXPECT_TRUE(win.isVisible());

  engine->AddAlarm(Alarm(1, 0, 5.0f));
  engine->AddAlarm(Alarm(1, 1, AlarmNotSet(), 20.0f));
  // cu0601 fires first and al0601 second, so newest first puts al0601 in row 1 and at stocks index
  // 0.
  engine->CheckQuote(Packed(1, 0), Quote(1000));
  engine->CheckQuote(Packed(1, 1), Quote(1000));
  // Visible: the engine refreshed the window itself, without asking the frame.
  EXPECT_EQ(Column(*win.StringGrid1, 0), (std::vector<std::string>{"名al0601", "名cu0601"}));
  EXPECT_EQ(Column(*win.StringGrid1, 3), (std::vector<std::string>{"低于价格下限", "超过价格上限"}));
  EXPECT_EQ(win.stocks.GetCount(), 2);
  EXPECT_EQ(win.stocks.GetAt(0), STKPTR(1, 0, 1));

  EXPECT_FALSE(engine->PendingSounds().empty());
  win.StopSoundClick();
  EXPECT_TRUE(engine->PendingSounds().empty());

  win.StringGrid1->SetRow(1);
  win.ShowTrendClick();   // no page window here: the window still hides
  EXPECT_FALSE(win.isVisible());
  win.show();
  win.SettingsClick();
  EXPECT_FALSE(win.isVisible());
  EXPECT_EQ(links.settingsRuns, 1);
}

TEST_F(AlarmWindowsTest, ShowAlarmsMessageShowsTheWindowAndRefreshesTheList) {
  TAlartfm& list = List();
  engine->AddAlarm(Alarm(1, 0, 5.0f));
  engine->CheckQuote(Packed(1, 0), Quote(1000));   // the list is visible: refreshed at once
  EXPECT_EQ(Column(*list.StringGrid1, 7), std::vector<std::string>{kAlarmFiredText});
  EXPECT_EQ(windows->TriggeredWindow(), nullptr);
  windows->OnShowAlarms();
  ASSERT_NE(windows->TriggeredWindow(), nullptr);
  EXPECT_TRUE(windows->TriggeredWindow()->isVisible());
  EXPECT_EQ(Column(*windows->TriggeredWindow()->StringGrid1, 0), std::vector<std::string>{"名cu0601"});

  list.RecordsClick();   // 报警记录 reaches the same window
  // The list's button reuses the window already open, so its one record is not doubled.
  EXPECT_EQ(windows->TriggeredWindow()->stocks.GetCount(), 1);
  windows->CloseAll();
  EXPECT_EQ(windows->ListForm(), nullptr);
  EXPECT_EQ(windows->TriggeredWindow(), nullptr);
}

}  // namespace
}  // namespace zenterm::testing
