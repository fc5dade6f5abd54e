/*
 * Checks how chosen positions and opening orders turn into close, reverse and lock scripts, and
 * when those scripts are sent. The tests fill tables.positions or tables.orders and then call one
 * of two layers: the Queue functions return the number of scripts they put into tables.scripts,
 * while the On handlers also show messages on the host and start the runner. Items() copies the
 * queue into comparable values. Rows are chosen by index, so the order in which a test adds them
 * matters.
 */
#include <gtest/gtest.h>

#include "analysis/trading/tests/list_host_fake.h"
#include "analysis/trading/tests/order_fixture.h"
#include "analysis/trading/trade_order_panel.h"

namespace zenterm {
namespace {

class QuickOpTest : public testing::OrderFixture {
 protected:
  void AddPosition(const char* code, char dir, std::uint8_t kind, int vol, int frozen, char hedge = '1') {
    tables.positions.Add(testing::MakePosition(code, dir, kind, vol, frozen, hedge));
  }
  // The script fields the tests compare; chained is 1 for a script that waits for the one before
  // it.
  struct Item {
    std::string description;
    char direction, offset;
    unsigned volume;
    int chained;
    bool operator==(const Item&) const = default;
  };
  std::vector<Item> Items() const {
    std::vector<Item> out;
    for (int i = 0; i < tables.scripts.GetCount(); ++i) {
      const OrderScript& s = tables.scripts.GetData()[i];
      out.push_back({s.Description, s.Direction, s.OffsetFlag, s.volume, s.chained});
    }
    return out;
  }
  testing::FakeListHost host{tradeLibrary};
};

TEST_F(QuickOpTest, PositionItems) {
  AddPosition("CF1601", '3', 2, 2, 0);        // today short of 2
  AddPosition("TA1601", '2', 1, 5, 2);        // yesterday long, 2 frozen
  AddPosition("SR1601", '2', 1, 4, 4, '3');   // wholly frozen hedge long
  AddPosition("SR1601", '1', 1, 4, 0);        // net: never
  int frozen = 0;
  // A today short is bought back with offset '3' and then bought again with offset '0', so both
  // scripts carry direction '0'.
  EXPECT_EQ(QueuePositionQuickOp(tables, QuickOp::Reverse, {0}, &frozen), 2);
  EXPECT_EQ(Items(), (std::vector<Item>{{"对 CF1601(卖,投) 快捷反手（平仓）", '0', '3', 2, 0},
                                       {"对 CF1601(卖,投) 快捷反手（反向开仓）", '0', '0', 2, 1}}));
  tables.scripts.RemoveAll();
  // Row 1 has 5 - 2 = 3 lots free, row 2 has 4 - 4 = 0, row 3 is net and row 9 does not exist, so
  // one script is left. The frozen lots add up to 2 + 4 = 6.
  EXPECT_EQ(QueuePositionQuickOp(tables, QuickOp::Close, {1, 2, 3, 9}, &frozen), 1);
  EXPECT_EQ(Items(), (std::vector<Item>{{"对 TA1601(买,投) 快捷平仓", '1', '1', 3, 0}}));
  EXPECT_EQ(frozen, 6);
  tables.scripts.RemoveAll();
  // A lock opens the opposite side, so it takes all 4 lots although they are frozen; the frozen
  // count may be null.
  EXPECT_EQ(QueuePositionQuickOp(tables, QuickOp::Lock, {2}, nullptr), 1);
  EXPECT_EQ(Items(), (std::vector<Item>{{"对 SR1601(买,保) 快捷锁仓", '1', '0', 4, 0}}));
}

TEST_F(QuickOpTest, ButtonsStartTheRunnerOrExplain) {
  OnPositionQuickOp(tables, host, host, QuickOp::Close, {});
  EXPECT_TRUE(host.shown.empty()) << "an empty list says nothing";
  AddPosition("SR1601", '2', 1, 4, 4);
  OnPositionQuickOp(tables, host, host, QuickOp::Close, {});
  EXPECT_EQ(host.shown.back(), "请先选中需要平仓的合约。按住 Ctrl 键可进行多选。  |提示");
  OnPositionQuickOp(tables, host, host, QuickOp::Reverse, {0});
  EXPECT_EQ(host.shown.back(), "现有的平仓委托还未成交，持仓被冻结，不可平仓。|提示");
  EXPECT_EQ(host.scriptPages, 0);
  OnOrderQuickOp(tables, host, host, QuickOp::Lock, {});
  EXPECT_EQ(host.shown.back(), "请先选中需要锁仓的“已成交开仓委托”。按住 Ctrl 键可进行多选。  |提示");
  OnPositionQuickOp(tables, host, host, QuickOp::Lock, {0});
  EXPECT_EQ(host.scriptPages, 1);
  EXPECT_EQ(backEnd.sent.size(), 1u) << "the runner sends the opening order";
}

TEST_F(QuickOpTest, ReverseOpensOnlyAfterTheClose) {
  AddPosition("CF1601", '3', 2, 2, 0);
  OnPositionQuickOp(tables, host, host, QuickOp::Reverse, {0});
  ASSERT_EQ(backEnd.sent.size(), 1u) << "the opening order waits for the close";
  EXPECT_EQ(backEnd.sent[0].direction, 1) << "the library's buy";
  EXPECT_EQ(backEnd.sent[0].volume, 2);
  EXPECT_EQ(tables.scripts.GetCount(), 2);
}

TEST_F(QuickOpTest, FilledOpeningOrders) {
  // Status '5' counts only when something was traded, while status '1' is refused even with 2 lots
  // traded.
  const struct {
    char status;
    int traded;
    bool eligible;
  } cases[] = {{'0', 3, true}, {'5', 2, true}, {'5', 0, false}, {'1', 2, false}, {'3', 0, false}};
  for (const auto& c : cases) {
    tables.orders.RemoveAll();
    tables.scripts.RemoveAll();
    CZentrikOrderField o = Order("1", c.status);
    o.Direction = '0';
    o.OffsetFlag = '0';
    o.HedgeFlag = '1';
    o.VolumeTraded = c.traded;
    tables.orders.Add(o);
    EXPECT_EQ(QueueOrderQuickOp(tables, tradeLibrary, QuickOp::Close, {0}), c.eligible ? 1 : 0) << c.status << c.traded;
    if (c.eligible) {
      // The volume is what was traded, and the direction is the opposite of the order's '0'.
      EXPECT_EQ(Items()[0], (Item{"对 CF1601(买,投) 快捷平仓", '1', '1', unsigned(c.traded), 0}));
    }
  }
}

}  // namespace
}  // namespace zenterm
