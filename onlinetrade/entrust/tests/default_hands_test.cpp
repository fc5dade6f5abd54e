// Default hands: the over-price check in fixed point, the table and its file, and the dialog's
// contract check answered by sequence number.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>

#include "onlinetrade/entrust/default_hands.h"
#include "onlinetrade/entrust/tests/ticket_fixture.h"
#include "platform/files.h"
#include "platform/testing/test_support.h"

namespace deltrex {
namespace {

// Exercises the default hands feature from the bare over-price verdict up to the dialog. The file
// fixture hands one row list to the table, which writes its changes to an ini file in a temporary
// directory, so a test can compare the rows with the bytes on disk. The dialog fixture sends code
// checks over a fake link and answers them by hand. Key presses go in through this helper one
// character at a time, because setText would bypass the input validators of a QLineEdit.
void Type(QLineEdit* edit, const char* text) {
  for (const char* p = text; *p; ++p) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(*p)));
    QApplication::sendEvent(edit, &press);
  }
}

// In tenths, 0.3 over 0.2 is 3 over 2 and leaves 1, while 0.6 is 6 over 2 and leaves nothing. A
// price under one tick has its own verdict, so 0.1 is not reported as NotMultiple. An empty or
// zero over-price passes without a tick, but 0.4 needs one that is a number above 0.
TEST(DefaultHands, OverPriceMustBeAWholeNumberOfTicks) {
  struct Case {
    const char *over, *tick;
    OverPriceVerdict want;
  } cases[] = {
      {"0.4", "0.2", OverPriceVerdict::Ok},       {"0.3", "0.2", OverPriceVerdict::NotMultiple},
      {"0.1", "0.2", OverPriceVerdict::BelowTick}, {"0.6", "0.2", OverPriceVerdict::Ok},   // 0.6 / 0.2 is not 3 in binary
      {"", "", OverPriceVerdict::Ok},              {" 0 ", "", OverPriceVerdict::Ok},
      {"0.4", "", OverPriceVerdict::NotNumber},    {"x", "0.2", OverPriceVerdict::NotNumber},
      {"1", "0", OverPriceVerdict::NotNumber},     {"5", "5", OverPriceVerdict::Ok},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckOverPrice(c.over, c.tick), c.want) << c.over << " / " << c.tick;
  EXPECT_EQ(OverPriceMessage(OverPriceVerdict::NotMultiple, "cu0901", "0.2"), "超买超卖价应为为该合约最小价差的整倍数！");
  EXPECT_EQ(OverPriceMessage(OverPriceVerdict::BelowTick, "cu0901", "0.2"),
            "超买超卖价小于该合约最小价差！\n合约cu0901最小价差：0.2");
}

class DefaultHandsFile : public ::testing::Test {
 protected:
  std::string Path() { return dir / "DefaultAmount.ini"; }
  // The marker keeps a file that could not be read apart from an empty one.
  std::string File() { return plat::ReadFileBytes(Path()).value_or("<none>"); }
  plat::testing::TempDir dir;
  RowList rows;
  // Stands last because its initialiser uses rows and, through Path(), dir; both must be
  // constructed before it.
  DefaultHandsTable table{rows, Path()};
};

TEST_F(DefaultHandsFile, ChangesAreWrittenWholeAndRefusalsLeaveTheFile) {
  EXPECT_FALSE(plat::FileExists(Path()));   // the first change makes the file
  EXPECT_EQ(table.Add({"cu0901", "3", "2", "20", "10"}), "");
  EXPECT_EQ(table.Add({"a0901", "1", "", "", "1"}), "");
  EXPECT_EQ(table.Add({"m0901", "5", "5", "0", "1"}), "");
  // Each of the five values is followed by a bar, so the empty ones of a0901 still hold their
  // places.
  EXPECT_EQ(File(), "cu0901|3|2|20|10|\r\na0901|1|||1|\r\nm0901|5|5|0|1|\r\n");
  // A code differing only in letter case is the same contract.
  EXPECT_EQ(table.Add({"CU0901 ", "9", "9", "", "10"}), kCodeExists);
  EXPECT_EQ(rows.size(), 3u);
  // Modify keeps the row's place; delete takes exactly the selected row.
  EXPECT_EQ(table.Modify(1, {"a0901", "4", "4", "2", "1"}), "");
  EXPECT_EQ(table.Delete(0), "");
  EXPECT_EQ(File(), "a0901|4|4|2|1|\r\nm0901|5|5|0|1|\r\n");
  // m0901 moved from index 2 to 1 when row 0 went.
  EXPECT_EQ(table.Find("M0901"), 1);
}

TEST_F(DefaultHandsFile, EditingNeedsARowAndASelection) {
  EXPECT_EQ(table.CanEdit(0), kNoDefaultRows);
  EXPECT_EQ(table.Delete(0), kNoDefaultRows);
  // Set directly instead of through Add, so a file found at the end could only come from a refused
  // edit.
  rows = {"cu0901|3|2||10|"};
  EXPECT_EQ(table.CanEdit(-1), kNoDefaultSelection);
  EXPECT_EQ(table.Modify(1, {"x", "", "", "", ""}), kNoDefaultSelection);
  EXPECT_FALSE(plat::FileExists(Path()));
}

class DefaultHandsDialog : public testing::TicketTest {
 protected:
  DefaultHandsDialog() {
    Pages(TradeView::Settings, TradeView::None, TradeView::Settings, TradeView::TicketSettings);
    model.ActiveConfigPage = TradeView::TicketSettings;
  }
};

TEST_F(DefaultHandsDialog, OnlyItsOwnCheckSetsTheTick) {
  TfrmDefaultAmount dialog(ctx, nullptr, false);
  ASSERT_TRUE(model.IsDialogOpen(TradeDialog::DefaultLots));
  EXPECT_FALSE(SendDefaultHandsCheck(ctx, " "));
  EXPECT_EQ(host.boxes.back(), "输入非法不能为空！");
  EXPECT_EQ(host.sounds.back(), 6);
  ASSERT_TRUE(SendDefaultHandsCheck(ctx, "cu0901"));
  EXPECT_EQ(model.CheckedCode, "cu0901");
  // Another request's answer arriving on the page fills nothing.
  ReplyWith(5200, "9999", ContractRow("1000", "5", "1", "3000", "3100", "2900", "3"));
  EXPECT_EQ(dialog.PriceTick(), "");
  // The blanks around the tick are dropped; 10 also differs from the 5 of the foreign answer.
  Reply(ContractRow("1000", " 10 ", "1", "3000", "3100", "2900", "3"));
  EXPECT_EQ(dialog.PriceTick(), "10");
}

TEST_F(DefaultHandsDialog, TheCodeIsCheckedWhenLeftAfterAChangeOrARefusal) {
  TfrmDefaultAmount dialog(ctx, nullptr, false);
  // setText does not emit textEdited, so the dialog takes this as a value filled in by code; the
  // test emits the signal itself below.
  dialog.edtCode->setText("cu0901");
  emit dialog.edtCode->editingFinished();
  EXPECT_TRUE(link.sent.empty());   // not typed
  emit dialog.edtCode->textEdited("cu0901");
  emit dialog.edtCode->editingFinished();
  ASSERT_EQ(link.sent.size(), 1u);
  // Nothing was edited since the request, so leaving the field again does not repeat it.
  emit dialog.edtCode->editingFinished();
  EXPECT_EQ(link.sent.size(), 1u);
  Reply("", '1', "合约代码不存在");
  emit dialog.edtCode->editingFinished();
  EXPECT_EQ(link.sent.size(), 2u);
}

TEST_F(DefaultHandsDialog, OkRefusesAnOverPriceOffTheTick) {
  TfrmDefaultAmount dialog(ctx, nullptr, false);
  dialog.ForModify({"cu0901", "3", "2", "0.3", "0.2"});
  EXPECT_FALSE(dialog.edtCode->isEnabled());
  dialog.BtnOkClick();
  EXPECT_EQ(host.boxes.back(), "超买超卖价应为为该合约最小价差的整倍数！");
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  dialog.edtBSPrice->setText("0.4");
  dialog.BtnOkClick();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(DefaultAmountLine(dialog.Values()), "cu0901|3|2|0.4|0.2|");

  // Without ForModify the code starts empty, and OK refuses that.
  TfrmDefaultAmount empty(ctx, nullptr, false);
  empty.BtnOkClick();
  EXPECT_EQ(host.boxes.back(), "代码不能位空！");
}

TEST_F(DefaultHandsDialog, HandFieldsTakeDigitsOnly) {
  TfrmDefaultAmount dialog(ctx, nullptr, false);
  // The hands drop the letter and the point, the over-price keeps its point.
  Type(dialog.edtAmountBuy, "1a2.");
  Type(dialog.edtBSPrice, "0.5x");
  EXPECT_EQ(dialog.edtAmountBuy->text().toStdString(), "12");
  EXPECT_EQ(dialog.edtBSPrice->text().toStdString(), "0.5");
}

}  // namespace
}  // namespace deltrex
