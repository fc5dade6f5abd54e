/*
 * Drives the stop-loss and take-profit dialog without showing it: a test opens it over a position
 * split in two records, fills its edits, calls a handler directly, then compares message boxes,
 * stop items, list rows, saved files and log lines. The dialog reaches the positions, the log, the
 * library and the hot-key state through pointers in its session, so the test and the dialog work
 * on the same data. Open has to come before the first use of the dialog. Stop stores are freed
 * before the position records that point to them are removed.
 */
#include "analysis/trading/stop_order_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <string>
#include <vector>

#include "analysis/controls/list_view.h"
#include "analysis/controls/xp_combo.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/controls/xp_list_view.h"
#include "analysis/trading/tests/stop_fixture.h"
#include "platform/modal_form.h"
#include "platform/shell_open.h"
#include "platform/testing/msgbox_recorder.h"

namespace zenterm {
namespace {

using testing::ItemsOf;
using testing::Position;
using testing::Volumes;

class StopOrderDialogTest : public testing::StopFixture {
 protected:
  // The base class starts the markets and creates the account folder, so it runs first. Quotes are
  // integers scaled by the market's divisor of 100: 350000 / 100 gives the last price of 3500 that
  // the price checks compare with.
  void SetUp() override {
    StopFixture::SetUp();
    LogIn();
    Markets().GetMarket(3)->quotes[0].last = 350000;   // 3500
  }
  // The dialog goes first because its session points at the positions the base class frees. The
  // desktop opener is reset because a test may have installed a lambda that refers to its own
  // local variables.
  void TearDown() override {
    dialog.reset();
    plat::testhooks::SetDesktopOpener(nullptr);
    StopFixture::TearDown();
  }
  // A long CF1601 of 5 lots held as today's 2 and the earlier 3, or a short of 5.
  void Open(char direction = '2', double tick = 1) {
    // Kind 2 is added first, so At(0) is today's record and At(1) the earlier one; the tests rely
    // on these indexes.
    for (std::uint8_t kind : {std::uint8_t(2), std::uint8_t(1)}) {
      InvestorPosition_Lite p = Position("CF1601", direction, kind == 2 ? 2 : 3, kind);
      // Position leaves the record on market 255, which has no quote. Market 3, index 0 links it
      // to the price set in SetUp.
      p.stock = STKPTR(3, 0, 0);
      Add(p);
    }
    StopDialogSession session;
    session.positions = &positions;
    session.log = &log;
    session.library = &tradeLibrary;
    session.accountDir = account;
    session.tradeDate = 20120305;
    session.input = &input;
    dialog = std::make_unique<TSetStopOrderDlg>(nullptr, session, Markets());
    dialog->Setup(At(0), tick);
  }
  // Values go in as text, so the dialog's own parsing is tested too. Validity 0 gives an item
  // without expiry, 1 an item that expires on the session's trade date.
  void Enter(const char* stop, const char* take, const char* trailing, const char* volume, int validity = 0) {
    dialog->XPPriceEdit1->SetText(stop);
    dialog->XPPriceEdit3->SetText(take);
    dialog->XPPriceEdit2->SetText(trailing);
    dialog->XPEdit1->SetText(volume);
    dialog->XPComboBox1->SetItemIndex(validity);
  }
  // The cells are volume, stop-loss, trailing, take-profit and validity; a price that is not set
  // shows as "-".
  std::vector<std::string> Row(int i) {
    TListItem* row = dialog->XPListView1->Item(i);
    std::vector<std::string> cells;
    for (int c = 0; c < 5; ++c) cells.push_back(row->SubItem(c));
    return cells;
  }

  testing::CountingLog log;
  InputState input;
  std::unique_ptr<TSetStopOrderDlg> dialog;
  plat::testing::MessageBoxRecorder boxes;
};

// With the last price at 3500, a price equal to it is refused on either side, so the limits are
// strict. A take-profit of 0.00001 counts as not set, which is why that case gets the message
// about missing prices and not the one about a take-profit below the market.
TEST_F(StopOrderDialogTest, RefusesWhatCannotProtectThePosition) {
  struct Case {
    char direction;
    const char *stop, *take, *volume;
    const char* want;
  } cases[] = {
      {'2', "3500", "", "1", "止损价必须低于该合约的最新价。  "},
      {'2', "3400", "3500", "1", "止盈价必须高于该合约的最新价。  "},
      {'3', "3500", "", "1", "止损价必须高于该合约的最新价。  "},
      {'3', "", "3500", "1", "止盈价必须低于该合约的最新价。  "},
      {'2', "0", "0.00001", "1", "请正确设置止损或止盈价。  "},
      {'2', "3400", "", "0", "数量应大于或等于 1。  "},
  };
  for (const Case& c : cases) {
    // The stores hang on the records by pointer, so they are freed while the records still exist.
    // Open then builds a new dialog for the other direction.
    FreeStopStores(positions);
    positions.RemoveAll();
    Open(c.direction);
    Enter(c.stop, c.take, "", c.volume);
    // The recorder keeps its boxes from case to case, so only the increase tells whether this case
    // raised exactly one.
    const std::size_t before = boxes.count();
    dialog->AddStop();
    ASSERT_EQ(boxes.count(), before + 1) << c.want;
    EXPECT_EQ(boxes.last().text, c.want);
    EXPECT_EQ(boxes.last().caption, "警告");
    EXPECT_EQ(CountStopItems(At(0)), 0) << c.want;
  }
  EXPECT_TRUE(LogLines('s').empty());
}

TEST_F(StopOrderDialogTest, AddedItemsAreSharedSortedTrimmedAndSaved) {
  Open();
  EXPECT_EQ(dialog->Label1->text().toStdString(), "为 CF1601 （买入,投机）设置止损止盈价。如填 0 则表示不使用该功能。");
  EXPECT_EQ(dialog->XPEdit1->Text(), "5");

  // No reference price is entered, so the trailing item takes the last price, 3500. The volume
  // edit then offers what is left without a stop: 5 - 3 = 2.
  Enter("3400", "", "20", "3");
  dialog->AddStop();
  EXPECT_EQ(boxes.count(), 0u);
  EXPECT_EQ(Volumes(At(1)), std::vector<std::int32_t>{3});   // the earlier record shows it too
  EXPECT_EQ(ItemsOf(At(0))[0].reference, 3500);
  EXPECT_EQ(dialog->Label11->text().toStdString(), "止损：3，止盈：0，持仓：5");
  EXPECT_EQ(dialog->XPEdit1->Text(), "2");
  EXPECT_EQ(dialog->XPPriceEdit1->Text(), "");
  EXPECT_EQ(Row(0), (std::vector<std::string>{"3", "3400", "20", "-", "永久"}));

  // 4 more lots of stop would exceed the position: the user may refuse the adjustment ...
  Enter("3450", "", "", "4", 1);
  // The answer is set beforehand because the question comes up inside AddStop. Cancelling leaves
  // the edits as they were, so the second AddStop below needs no new input.
  boxes.Answer(plat::IDCANCEL);
  dialog->AddStop();
  EXPECT_EQ(boxes.last().caption, "警告");
  EXPECT_EQ(CountStopItems(At(0)), 1);
  // ... or accept it: the nearer item goes to the head and gives up the excess.
  boxes.Answer(plat::IDOK);
  dialog->AddStop();
  // 3 + 4 = 7 lots against a position of 5 is 2 too many. The stop at 3450 is nearer to 3500 than
  // the one at 3400, so it drops from 4 lots to 2. Nothing is left to cover now, yet the volume
  // edit offers 1, not 0.
  EXPECT_EQ(Volumes(At(0)), (std::vector<std::int32_t>{2, 3}));
  EXPECT_EQ(ItemsOf(At(0))[0].expiry, 20120305);
  EXPECT_EQ(Row(0), (std::vector<std::string>{"2", "3450", "-", "-", "当日"}));
  EXPECT_EQ(dialog->XPEdit1->Text(), "1");

  // The name is the contract code, then direction 2 and hedge flag 1. The file holds an 8-byte
  // header and the two items.
  const auto file = plat::ReadFileBytes(account + "stoporder/CF160121.sto");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->size(), 8 + 2 * sizeof(StopItem));
  // The cancelled attempt writes its line as well, hence three additions for two items. The
  // settings log is called only for the two that were kept.
  EXPECT_EQ(LogLines('s'), (std::vector<std::string>{"添加止损止盈。", "添加止损止盈。", "添加止损止盈。",
                                                     "止损止盈数量超过持仓数量，已自动调整。"}));
  EXPECT_EQ(log.calls, 2);
}

TEST_F(StopOrderDialogTest, ModifyTakesTheItemBackAndDeleteRemovesTheSelection) {
  Open('3');
  // Three stops of 1 lot with a take-profit of 3300, then a day-only take-profit of 2 lots: 3 lots
  // of stop and 5 of take-profit, so nothing exceeds the position.
  for (double stop : {3600.0, 3700.0, 3800.0}) ASSERT_TRUE(AddStopItem(Markets(), positions, At(0), 1, stop, 0, 3300, 0, 0));
  ASSERT_TRUE(AddStopItem(Markets(), positions, At(0), 2, 0, 0, 3200, 0, 20120305));
  // The items were added without the dialog, so its list has to be refreshed. Passing the earlier
  // record works although Setup got today's, as both belong to the same position.
  dialog->RefreshIfPosition(At(1));
  ASSERT_EQ(dialog->XPListView1->ItemCount(), 4);

  dialog->ModifyStop();
  EXPECT_EQ(boxes.last().text, "请先选中需要修改的止损止盈单。  ");
  EXPECT_EQ(boxes.last().caption, "提示");
  dialog->DeleteStop();
  EXPECT_EQ(boxes.last().text, "请先选中需要删除的止损止盈单。按住 Ctrl 键可进行多选。  ");

  // Row 3 is the item with only a take-profit. Modifying moves it out of the store into the edits,
  // where the missing stop-loss becomes an empty text.
  dialog->XPListView1->Item(3)->SetSelected(true);
  dialog->ModifyStop();
  EXPECT_EQ(CountStopItems(At(0)), 3);
  EXPECT_EQ(dialog->XPEdit1->Text(), "2");
  EXPECT_EQ(dialog->XPPriceEdit1->Text(), "");
  EXPECT_EQ(dialog->XPPriceEdit3->Text(), "3200");
  EXPECT_EQ(dialog->XPComboBox1->ItemIndex(), 1);

  // Rows 0 and 2 are the stops at 3600 and 3800. Removing the first must not shift the second
  // choice onto another item, so 3700 has to remain.
  dialog->XPListView1->Item(0)->SetSelected(true);
  dialog->XPListView1->Item(2)->SetSelected(true);
  dialog->DeleteStop();
  ASSERT_EQ(CountStopItems(At(0)), 1);
  EXPECT_EQ(ItemsOf(At(0))[0].stopLoss, 3700);
  EXPECT_EQ(LogLines('s'), (std::vector<std::string>{"修改止损止盈。", "删除止损止盈。"}));
  // Closing now leaves the item taken into the edits deleted on file as well.
  const auto file = plat::ReadFileBytes(account + "stoporder/CF160131.sto");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->size(), 8 + sizeof(StopItem));
}

// Setup was given the record that is now removed, and the earlier part moves to index 0. The
// dialog has to find the position again by what it is, not by its old place, and count 3 lots as
// held.
TEST_F(StopOrderDialogTest, KeepsWorkingOnTheLeftPartAfterThePositionsAreRebuilt) {
  Open();
  FreeStopStores(positions);
  positions.RemoveAt(0, 1);   // today's part was closed
  Enter("3400", "", "", "3");
  dialog->AddStop();
  EXPECT_EQ(Volumes(At(0)), std::vector<std::int32_t>{3});
  EXPECT_EQ(dialog->Label11->text().toStdString(), "止损：3，止盈：0，持仓：3");
}

TEST_F(StopOrderDialogTest, PositionsRebuiltWhileTheQuestionIsUp) {
  Open();
  // These 5 lots fill the position, so adding 1 more is certain to raise the question during which
  // the list is rebuilt.
  ASSERT_TRUE(AddStopItem(Markets(), positions, At(0), 5, 3300, 0, 0, 0, 0));
  Enter("3400", "", "", "1");
  plat::MessageBoxResponder previous = plat::SetMessageBoxResponder([&](const plat::MessageBoxRequest&) {
    // A position answer arrives: the list is rebuilt with another contract first.
    FreeStopStores(positions);
    positions.RemoveAll();
    Add(Position("TA1601", '2', 1));
    for (std::uint8_t kind : {std::uint8_t(2), std::uint8_t(1)}) {
      InvestorPosition_Lite p = Position("CF1601", '2', kind == 2 ? 2 : 3, kind);
      p.stock = STKPTR(3, 0, 0);
      Add(p);
    }
    return plat::IDOK;
  });
  // After the answer the position has to be looked up again: index 0 is now TA1601, which must
  // stay without items. The 5-lot item went with the freed store, so CF1601 ends with just the new
  // lot.
  dialog->AddStop();
  plat::SetMessageBoxResponder(previous);
  EXPECT_EQ(CountStopItems(At(0)), 0);
  EXPECT_EQ(Volumes(At(1)), std::vector<std::int32_t>{1});
}

// Both directions count from the grid line at or below the text: 100.3 lies above 100.0, so up
// gives 100.5 and down 99.5. An empty text counts as 0, and a step of 0 returns the text
// unchanged.
TEST_F(StopOrderDialogTest, SpinButtonsStepOnThePriceGrid) {
  struct Case {
    const char* text;
    double step;
    int decimals;
    bool up;
    const char* want;
  } cases[] = {
      {"100.3", 0.5, 1, true, "100.5"}, {"100.3", 0.5, 1, false, "99.5"}, {"", 1, 0, true, "1"},
      {"3500", 0.2, 2, false, "3499.80"}, {"100.3", 0, 1, true, "100.3"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TSetStopOrderDlg::StepPrice(c.text, c.step, c.decimals, c.up), c.want) << c.text << " " << c.step;

  Open('2', 0);   // a contract without a price step: the buttons do nothing
  dialog->XPPriceEdit1->SetText("3400");
  dialog->PriceSpin(dialog->XPPriceEdit1, true);
  EXPECT_EQ(dialog->XPPriceEdit1->Text(), "3400");
}

TEST_F(StopOrderDialogTest, FailedSaveAndHelpAreReported) {
  Open();
  // A plain file under the folder's name keeps the folder from being created, so the save fails
  // after the item is already in the store.
  ASSERT_TRUE(plat::WriteFileAtomic(account + "stoporder", "a file in the folder's place"));
  Enter("3400", "", "", "1");
  dialog->AddStop();
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "写文件失败，止损止盈单未能保存。  ");
  EXPECT_EQ(CountStopItems(At(0)), 1);   // still armed for this session

  std::string opened;
  // Returning false plays a browser that does not start, while the captured address shows which
  // help section was asked for.
  plat::testhooks::SetDesktopOpener([&](const std::string& url) {
    opened = url;
    return false;
  });
  dialog->ShowHelp();
  EXPECT_EQ(opened.substr(opened.size() - 10), "#stoporder");
  EXPECT_EQ(boxes.last().text, "无法启动浏览器。  ");
}

TEST_F(StopOrderDialogTest, ExecuteHoldsTheHotKeysOff) {
  Open();
  int seen = -1;
  // The responder runs in place of the modal loop, the one moment when the counter can be seen
  // raised; it must be back at 0 once Execute returns.
  plat::ModalFormResponder previous = plat::SetModalFormResponder([&](QDialog&) {
    seen = input.modal;
    return plat::mrCancel;
  });
  EXPECT_EQ(dialog->Execute(), plat::mrCancel);
  plat::SetModalFormResponder(previous);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(input.modal, 0);
}

}  // namespace
}  // namespace zenterm
