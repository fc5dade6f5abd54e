/*
 * Checks the dialog that edits an indicator's parameters, first through its free functions and
 * then through the form. The functions build the caption, judge one typed text against its bounds
 * and apply a list of texts to an indicator. The form tests use a three-parameter indicator, set
 * texts, click buttons inside RunModal and compare the result, the edits and the recorded message
 * boxes. Throughout the form tests the indicator's own values must stay as they were, since the
 * dialog hands back texts and leaves applying them to its caller.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <functional>

#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_check.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/formula/dialogs/index_param_dialog.h"
#include "analysis/formula/dialogs/tests/run_modal.h"
#include "platform/modal_form.h"
#include "platform/msgbox.h"
#include "platform/testing/gui_support.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/text.h"

namespace zenterm {
namespace {

CZkIndexParam Param(const char* name, double min, double max, double def, double value) {
  CZkIndexParam p;
  plat::Utf8ToField(p.Name, sizeof p.Name, name);
  p.MinValue = min;
  p.MaxValue = max;
  p.DefaultValue = def;
  p.Value = value;
  return p;
}

// MACD with three parameters, the last one named in Chinese and wider than the others.
void MakeMacd(CZkIndex& index) {
  plat::Utf8ToField(index.Name, sizeof index.Name, "MACD");
  // The current values 10 and 30 differ from the defaults 12 and 26, so a test can tell which of
  // the two an edit shows. The assertions return from this helper alone, not from the calling
  // test.
  ASSERT_TRUE(index.AddParam(Param("SHORT", 2, 200, 12, 10)));
  ASSERT_TRUE(index.AddParam(Param("LONG", 2, 200, 26, 30)));
  ASSERT_TRUE(index.AddParam(Param("平滑周期", 2, 200, 9, 9)));
  index.SetNotes(plat::Utf8ToGbk("DIF线与DEA线的差。").c_str());
}

using testing::RunModal;

TEST(IndexParamCaption, NameAndPeriod) {
  CZkIndex index;
  plat::Utf8ToField(index.Name, sizeof index.Name, "KDJ");
  // A period number outside the known ones, here 15 and -1, leaves the brackets empty and is not
  // an error.
  const std::pair<int, std::string> cases[] = {
      {0, "KDJ 指标参数（即时）"},   {3, "KDJ 指标参数（任意分）"}, {8, "KDJ 指标参数（日线）"},
      {14, "KDJ 指标参数（240分）"}, {15, "KDJ 指标参数（）"},      {-1, "KDJ 指标参数（）"},
  };
  for (const auto& [cycle, caption] : cases) EXPECT_EQ(IndexParamCaption(index, cycle), caption) << cycle;
}

TEST(CheckParamText, EmptyAboveAndBelowTheBounds) {
  const CZkIndexParam p = Param("N", 2, 100, 12, 12);
  // Both bounds belong to the range. Text is read as a leading number: "1e3" is 1000, "abc" counts
  // as 0 and falls below 2, and in " 50日" the space and the trailing character are ignored.
  const std::pair<const char*, ParamTextCheck> cases[] = {
      {"", ParamTextCheck::Empty},        {"12", ParamTextCheck::Ok},        {"2", ParamTextCheck::Ok},
      {"100", ParamTextCheck::Ok},        {"100.5", ParamTextCheck::AboveMax}, {"1e3", ParamTextCheck::AboveMax},
      {"1.99", ParamTextCheck::BelowMin}, {"-5", ParamTextCheck::BelowMin},  {"abc", ParamTextCheck::BelowMin},
      {" 50日", ParamTextCheck::Ok},
  };
  for (const auto& [text, check] : cases) EXPECT_EQ(CheckParamText(text, p), check) << text;
  EXPECT_EQ(CheckParamText("7", Param("N", 7, 7, 7, 7)), ParamTextCheck::Ok);
}

TEST(ApplyParamTexts, OnlyChangedValuesWithinTheBoundsAreTaken) {
  CZkIndex index;
  MakeMacd(index);
  // "30.0" is the same number as the stored 30, so the comparison is by value and nothing counts
  // as changed.
  EXPECT_FALSE(ApplyParamTexts(index, {"10", "30.0", "9"}));
  // Of the four texts one takes effect: 10 is unchanged, 50 is taken, 999 is above 200 and is
  // dropped without being clamped, and 77 has no parameter to go to.
  EXPECT_TRUE(ApplyParamTexts(index, {"10", "50", "999", "77"}));
  EXPECT_EQ(index.Params[0].Value, 10);
  EXPECT_EQ(index.Params[1].Value, 50);
  EXPECT_EQ(index.Params[2].Value, 9);
  // Fewer texts than parameters is allowed; those without a text keep their values.
  EXPECT_FALSE(ApplyParamTexts(index, {}));
}

class IndexParamDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { MakeMacd(index); }
  CZkIndex index;
  plat::testing::MessageBoxRecorder boxes;
};

TEST_F(IndexParamDialogTest, ShowsTheParametersWithTheEditsAfterTheWidestLabel) {
  TIndexParamDlg dialog(index, nullptr, 8);
  EXPECT_EQ(dialog.windowTitle().toStdString(), "MACD 指标参数（日线）");
  EXPECT_EQ(dialog.Labels[0]->text().toStdString(), "SHORT:");
  EXPECT_EQ(dialog.Labels[2]->text().toStdString(), "平滑周期:");
  EXPECT_EQ(dialog.Edits[0]->Text(), "10");
  EXPECT_EQ(dialog.Edits[1]->Text(), "30");
  EXPECT_EQ(dialog.Edits[2]->Text(), "9");
  EXPECT_EQ(dialog.Memo1->Text(), "DIF线与DEA线的差。");
  for (int i = 0; i < 16; ++i) {
    // The form has 16 pairs of label and edit and hides the ones not needed. isHidden is asked
    // because the dialog is not shown here, and isVisible would be false for every child.
    EXPECT_EQ(dialog.Labels[i]->isHidden(), i >= 3) << i;
    EXPECT_EQ(dialog.Edits[i]->isHidden(), i >= 3) << i;
  }

  int widest = 0;
  for (int i = 0; i < 3; ++i) widest = std::max(widest, dialog.Labels[i]->width());
  EXPECT_EQ(widest, dialog.Labels[2]->width());
  // The edits start 3 pixels after the widest label, which itself starts at 14. With a widest
  // label of 50 that is 67, so the shift is 74 - 67 = 7.
  const int shift = 74 - (14 + widest + 3);
  for (int i = 0; i < 3; ++i) {
    const int columnLeft = i % 2 == 0 ? 74 : 242;
    EXPECT_EQ(dialog.Edits[i]->Left(), columnLeft - shift) << i;
    // The right edge stays put while the left one moves, so with a shift of 7 an edit grows from
    // 70 to 77. A label wider than 57 makes the shift negative and the edits narrower.
    EXPECT_EQ(dialog.Edits[i]->Left() + dialog.Edits[i]->Width(), columnLeft + 70) << i;
  }
  // Two rows in use: the check box under the second row's left edit, then notes and buttons.
  const TXPEdit& lastLeft = *dialog.Edits[2];
  EXPECT_EQ(dialog.CheckBox1->Top(), lastLeft.Top() + lastLeft.Height() + 11);
  EXPECT_EQ(dialog.Memo1->Top(), dialog.CheckBox1->Top() + 27);
  const int buttonTop = dialog.Memo1->Top() + dialog.Memo1->Height() + 8;
  for (TXPButton* b : {dialog.Button1, dialog.Button2, dialog.Button3}) EXPECT_EQ(b->Top(), buttonTop);
  EXPECT_EQ(dialog.height(), buttonTop + 25 + 12);
  EXPECT_EQ(dialog.Button3->Caption(), "恢复默认值");
  EXPECT_EQ(dialog.CheckBox1->Caption(), "应用到所有周期");
}

TEST_F(IndexParamDialogTest, AnIndicatorWithoutParametersShowsOnlyTheNoteAndOneCentredButton) {
  CZkIndex plain;
  plat::Utf8ToField(plain.Name, sizeof plain.Name, "VOL");
  TIndexParamDlg dialog(plain, nullptr, 6);
  EXPECT_EQ(dialog.windowTitle().toStdString(), "VOL 指标参数（30分）");
  // With no parameters the first label is reused for the note, which is why the loop over hidden
  // labels starts at 1.
  EXPECT_EQ(dialog.Labels[0]->text().toStdString(), "此指标无需设置参数。");
  EXPECT_FALSE(dialog.Labels[0]->isHidden());
  for (int i = 1; i < 16; ++i) EXPECT_TRUE(dialog.Labels[i]->isHidden()) << i;
  for (int i = 0; i < 16; ++i) EXPECT_TRUE(dialog.Edits[i]->isHidden()) << i;
  for (QWidget* w : std::initializer_list<QWidget*>{dialog.CheckBox1, dialog.Memo1, dialog.Button2, dialog.Button3}) {
    EXPECT_TRUE(w->isHidden());
  }
  EXPECT_FALSE(dialog.Button1->isHidden());
  EXPECT_EQ(dialog.Button1->Left(), (dialog.width() - dialog.Button1->Width()) / 2);
  const QLabel& note = *dialog.Labels[0];
  EXPECT_EQ(dialog.Button1->Top(), note.y() + note.height() + 8);
  EXPECT_EQ(dialog.height(), dialog.Button1->Top() + dialog.Button1->Height() + 12);

  // With no edits to check, OK closes the dialog at once and no message box comes up.
  EXPECT_EQ(RunModal(dialog, [&] { dialog.Button1Click(); }), plat::mrOk);
  EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(IndexParamDialogTest, OkChecksEachEditInOrder) {
  // The number in the message counts from 1, so parameter 2 is the edit with index 1.
  const std::string range = "参数 2 超出了允许的取值范围，是否进行修改？如果点击“否”程序将自动修正。";
  struct Case {
    const char* name;
    std::vector<std::string> texts;
    std::vector<int> answers;
    int result;
    std::vector<std::string> textsAfter;
    std::vector<std::string> boxTexts;
    int focused;   // the edit given the focus, -1 none
  };
  // No puts the nearest bound into the edit and goes on: 250 becomes 200 and 1.5 becomes 2. Yes,
  // or an empty edit, stops there and gives that edit the focus. In the last case 250 is corrected
  // first, then the empty third edit stops the check, and the 200 stays.
  const Case cases[] = {
      {"all within", {"10", "200", "2"}, {}, plat::mrOk, {"10", "200", "2"}, {}, -1},
      {"empty", {"10", "", "9"}, {}, 99, {"10", "", "9"}, {"参数值不能留空。  "}, 1},
      {"above, No corrects", {"10", "250", "9"}, {plat::IDNO}, plat::mrOk, {"10", "200", "9"}, {range}, -1},
      {"below, No corrects", {"10", "1.5", "9"}, {plat::IDNO}, plat::mrOk, {"10", "2", "9"}, {range}, -1},
      {"above, Yes mends", {"10", "250", "9"}, {plat::IDYES}, 99, {"10", "250", "9"}, {range}, 1},
      {"corrected, then empty", {"10", "250", ""}, {plat::IDNO}, 99, {"10", "200", ""}, {range, "参数值不能留空。  "}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A recorder for each case starts with no boxes and no left-over answers, so the counts below
    // belong to this case alone.
    plat::testing::MessageBoxRecorder recorder;
    for (int a : c.answers) recorder.Answer(a);
    TIndexParamDlg dialog(index, nullptr, 8);
    for (int i = 0; i < 3; ++i) dialog.Edits[i]->SetText(c.texts[i]);
    int focused = -1;
    EXPECT_EQ(RunModal(dialog,
                       [&] {
                         dialog.Button1Click();
                         // The focus is read inside the callback, straight after the click, while
                         // the dialog is still running.
                         for (int i = 0; i < 3; ++i) {
                           if (dialog.Edits[i]->Focused()) focused = i;
                         }
                       }),
              c.result);
    // ParamTexts returns one text for each parameter in use, here three, and not one for each of
    // the 16 edits.
    EXPECT_EQ(dialog.ParamTexts(), c.textsAfter);
    ASSERT_EQ(recorder.count(), c.boxTexts.size());
    for (std::size_t b = 0; b < c.boxTexts.size(); ++b) {
      const plat::MessageBoxRequest& box = recorder.shown()[b];
      EXPECT_EQ(box.text, c.boxTexts[b]);
      const bool empty = c.boxTexts[b] != range;
      EXPECT_EQ(box.caption, empty ? "错误" : "警告");
      EXPECT_EQ(box.flags, empty ? plat::MB_ICONERROR | plat::MB_TOPMOST
                                 : plat::MB_YESNO | plat::MB_ICONWARNING | plat::MB_TOPMOST);
    }
    if (c.focused >= 0) {
      EXPECT_EQ(focused, c.focused);
    }
    // The values change only through the view after OK.
    EXPECT_EQ(index.Params[1].Value, 30);
  }
}

TEST_F(IndexParamDialogTest, RestoringTheDefaultsFillsTheEditsAndKeepsTheDialogOpen) {
  TIndexParamDlg dialog(index, nullptr, 8);
  // Ticked beforehand to show that restoring the defaults leaves this choice alone.
  dialog.CheckBox1->SetChecked(true);
  // Goes through the button's click message and not the handler, so the connection between the two
  // is tested as well.
  EXPECT_EQ(RunModal(dialog, [&] { dialog.Button3->Perform(plat::BM_CLICK, 0, 0); }), 99);
  EXPECT_EQ(dialog.ParamTexts(), (std::vector<std::string>{"12", "26", "9"}));
  EXPECT_TRUE(dialog.AllPeriods());
  // The defaults went into the edits alone. The indicator still has 10 and 30, so cancelling
  // afterwards would lose nothing.
  EXPECT_EQ(index.Params[0].Value, 10);
  EXPECT_EQ(index.Params[1].Value, 30);
}

}  // namespace
}  // namespace zenterm
