// The contract price window over the engine's price-level cache: the interval rule with the
// price-level right, the rows and totals of uneven level counts, the refresh timer's floor, and
// an answer that never ends given up after the time-out instead of refusing every later query.
#include "orderclient/windows/contract_price_window.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include "orderclient/engine/deeps_price.h"
#include "orderclient/windows/testing/board_fakes.h"

namespace corvord::board_test {
namespace {

// Tests TCodePrice_Form over a real DeepsPriceLevels and TDeepsPrice, with only the sending and
// the clock replaced. Each query that gets through is noted in queries, and the tests move now
// forward by hand, so intervals and time-outs pass without waiting. Make must come first: it sets
// the price-level right and opens the window on CU0806, with CU0806 and AL0806 as the offered
// contracts. Answers are fed in through depth.OnPriceLevel or straight into ShowLevels.
class ContractPriceTest : public ::testing::Test {
 protected:
  void Make(bool right) {
    levels = std::make_unique<DeepsPriceLevels>(
        depth, [right] { return right; }, [this] { return now; },
        [] { return std::vector<std::string>{"CU0806", "AL0806"}; });
    form = std::make_unique<TCodePrice_Form>(*levels, host, "CU0806");
  }
  TCommodityPrice Level(const std::string& code, char side, double price, int volume) {
    TCommodityPrice p;
    p.Commodity = code;
    p.Side = side;
    p.Price = price;
    p.Volume = volume;
    return p;
  }

  std::vector<std::string> queries;
  TDeepsPrice depth{[this](const std::string& code) {
                      queries.push_back(code);
                      return true;
                    },
                    [](const std::string&) { return 1.0; }};
  std::uint32_t now = 100000;
  FakeBoardHost host;
  std::unique_ptr<DeepsPriceLevels> levels;
  // Declared last and so destroyed first, because the form works on *levels, which in turn reads
  // depth and now.
  std::unique_ptr<TCodePrice_Form> form;
};

TEST_F(ContractPriceTest, SameContractWithinTheIntervalIsRefusedWithTheRight) {
  Make(true);
  EXPECT_EQ(form->ECode, "CU0806");
  EXPECT_EQ(form->sedMin, 3);
  form->sedRefSleep = 5;
  form->Query();
  EXPECT_EQ(form->lbRsp, "");
  // 2 s have passed of the 5 s set, so CU0806 is refused. AL0806 goes out at the same moment,
  // since the interval holds per contract.
  now += 2000;
  form->Query();
  EXPECT_EQ(form->lbRsp, "间隔时间太短");
  form->ECode = "AL0806";
  form->Query();
  EXPECT_EQ(form->lbRsp, "");
  EXPECT_EQ(queries, (std::vector<std::string>{"CU0806", "AL0806"}));
}

TEST_F(ContractPriceTest, UnevenLevelsGiveRowsAndTotals) {
  Make(true);
  std::vector<PriceLevel> buy, sell;
  for (int i = 0; i < 12; ++i) buy.push_back({100.0 + i, 1});
  for (int i = 0; i < 9; ++i) sell.push_back({200.0 - i, 2});
  form->ShowLevels(buy, sell);
  // The longer side sets the row count: 12 buy and 9 sell levels give 12 rows. Columns 0 and 1
  // hold the buy price and volume, 2 and 3 the sell side, which is blank from row 9 on. The totals
  // are 12 x 1 and 9 x 2.
  ASSERT_EQ(form->dxCodePrice->RowCount(), 12);
  EXPECT_EQ(form->dxCodePrice->Cell(0, 0), "100");
  EXPECT_EQ(form->dxCodePrice->Cell(8, 3), "2");
  EXPECT_EQ(form->dxCodePrice->Cell(9, 2), "");
  EXPECT_EQ(form->dxCodePrice->Cell(11, 1), "1");
  EXPECT_EQ(form->lbHint, "买总量:12  卖总量:18");
}

TEST_F(ContractPriceTest, RefreshTimerNeverRunsFasterThanThreeSeconds) {
  Make(false);
  EXPECT_EQ(form->sedMin, 1);
  // 1 s is allowed in the box without the right, yet the timer starts at 3000 ms. A later change
  // to 7 s reaches the running timer through sedRefSleepChange.
  form->sedRefSleep = 1;
  form->ckAutoRef = true;
  form->ckAutoRefClick();
  EXPECT_TRUE(form->timSleepRef->isActive());
  EXPECT_EQ(form->timSleepRef->interval(), 3000);
  form->sedRefSleep = 7;
  form->sedRefSleepChange();
  EXPECT_EQ(form->timSleepRef->interval(), 7000);
  EXPECT_TRUE(form->timSleepRef->isActive());
  form->ckAutoRef = false;
  form->ckAutoRefClick();
  EXPECT_FALSE(form->timSleepRef->isActive());
}

TEST_F(ContractPriceTest, AnAnswerWithoutItsEndIsGivenUpAfterTheTimeOut) {
  Make(false);
  form->Query();
  ASSERT_EQ(queries.size(), 1u);
  depth.OnPriceLevel(Level("CU0806", '1', 50, 3));   // the last package never comes
  now += 2000;
  form->Query();
  EXPECT_EQ(form->lbRsp, "上次未结束,稍等！");
  EXPECT_EQ(queries.size(), 1u);
  // The clock now stands 2000 ms plus kGiveUpMs after the first query. The open answer is dropped
  // and the query goes out, where 2 s after the start it was still refused.
  now += TCodePrice_Form::kGiveUpMs;
  form->Query();
  EXPECT_EQ(form->lbRsp, "");
  EXPECT_EQ(queries.size(), 2u);
  // What arrived before the give-up was shown.
  EXPECT_EQ(form->lbHint, "买总量:3  卖总量:0");
  form->FormClose();
}

TEST_F(ContractPriceTest, ButtonQueriesTheTypedCodeAndShowsTheAnswer) {
  Make(true);
  form->sedRefSleepBox->setValue(5);
  // The code is typed in lower case, and the request carries it in capitals.
  form->cbCode->setCurrentText("al0806");
  form->btnQurty->click();
  EXPECT_EQ(queries, std::vector<std::string>{"AL0806"});
  now += 1000;
  form->btnQurty->click();
  EXPECT_EQ(form->lbRspText->text().toStdString(), "间隔时间太短");
  form->ShowResponse("查询失败");
  EXPECT_EQ(form->lbRspText->text().toStdString(), "查询失败");
}

TEST_F(ContractPriceTest, BoardClickSelectsAndQueriesOfferedContractsOnly) {
  Make(false);
  form->SelectContract("CU0806");   // already shown: nothing
  EXPECT_TRUE(queries.empty());
  // SR801 is not among the offered contracts, so the code is cleared instead of keeping CU0806.
  form->SelectContract("SR801");
  EXPECT_EQ(form->ECode, "");
}

}  // namespace
}  // namespace corvord::board_test
