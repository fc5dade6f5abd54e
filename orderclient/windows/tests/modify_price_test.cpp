// The modify-price window re-sends only the orders the exchange reports cancelled, for the volume
// left and under one new client key per press; and the cancel by system number.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <string>
#include <utility>

#include "orderclient/share/global.h"
#include "orderclient/share/own_edits.h"
#include "orderclient/share/tests/msg_box_answers.h"
#include "orderclient/windows/cancel_by_number.h"
#include "orderclient/windows/modify_price.h"
#include "orderclient/windows/tests/general_fakes.h"
#include "platform/testing/test_support.h"

namespace corvord {
namespace {

using general_test::FakeGeneralEngine;

// Each test has its own engine, which owns the records. Batch hands out pointers into it, so they
// are valid only as long as the order stays in the engine's table.
class ModifyPrice : public ::testing::Test {
 protected:
  // A batch of orders stamped with the group tag "G7".
  std::vector<TOrderRec*> Batch(const std::vector<std::string>& statuses, int vol = 5, int filled = 0) {
    std::vector<TOrderRec*> out;
    for (std::size_t i = 0; i < statuses.size(); ++i) {
      // The keys are k0, k1 and so on by position, so a test can name an order by its index:
      // orders[3] is k3. A second batch in the same test would reuse them, hence the clearing of
      // the table in the loops below.
      TOrderRec& o = engine_.AddOrder("k" + std::to_string(i), "A1", "cu2601", '1', '1', statuses[i]);
      o.Vol = vol;
      o.CVol = filled;
      o.Price = 70000;
      engine_.StampNewOrder("G7", o);
      out.push_back(&o);
    }
    return out;
  }
  FakeGeneralEngine engine_;
};

TEST_F(ModifyPrice, ResendsCancelledOrdersAndKeepsPendingOnesForTheNextPress) {
  // The first three orders, with statuses 5, 255 and 5, are ready to be sent again. The one with 9
  // is still waiting for its cancel and makes up the 1 that Modify returns.
  auto orders = Batch({"5", "255", "5", "9"});
  TChangeOrderWork work(engine_);
  work.SetOrders(orders);
  // Batch has already moved the counter by stamping its orders, so it is read only now. One step
  // more after the press means a single new key for all three orders and not one each.
  const int stampsBefore = engine_.counter;
  EXPECT_EQ(work.Modify("71000"), 1u);
  ASSERT_EQ(engine_.resent.size(), 3u);
  EXPECT_EQ(engine_.counter, stampsBefore + 1);
  TOrderRec first = engine_.resent[0].first;
  for (auto& [rec, protocol] : engine_.resent) {
    EXPECT_DOUBLE_EQ(rec.Price, 71000);
    EXPECT_EQ(rec.Vol, 5);
    EXPECT_EQ(protocol, 0x2001);
    EXPECT_EQ(GetClientTag(rec), GetClientTag(first));
    EXPECT_EQ(GetClientTag2(rec), GetClientTag2(first));
    EXPECT_EQ(GetTagUser(rec), "G7");
  }
  // The serial changes while the group tag G7 stays, so the new orders can be told from the old
  // ones and still belong to the same batch.
  EXPECT_NE(GetTagSerial(first), GetTagSerial(*orders[0]));
  EXPECT_EQ(ModifyLeftText(work.Left()), "还有1笔没有改单成功，按【改单】可继续改单！");

  // Once the last order reports 5, the second press sends just this one. The three sent before
  // have left the list, or the total would grow beyond 4.
  orders[3]->OrderStatus = "5";
  EXPECT_EQ(work.Modify("71000"), 0u);
  ASSERT_EQ(engine_.resent.size(), 4u);
  EXPECT_EQ(engine_.resent.back().first.Key.str(), "k3");
}

TEST_F(ModifyPrice, RemainingVolumeCountsCombinationFillsOnBothLegs) {
  // Type 7 counts the fills of both legs, so two fills make one lot: 4 - 2/2 = 3, and with 3 fills
  // the half is rounded down, again 3. Type 99 subtracts them in full: 4 - 2 = 2, and 4 - 4 = 0
  // sends nothing.
  struct {
    std::uint8_t cmbType;
    int vol, filled, expected;
  } cases[] = {{7, 4, 2, 3}, {99, 4, 2, 2}, {7, 4, 3, 3}, {99, 4, 4, 0}};
  for (const auto& c : cases) {
    engine_.resent.clear();
    engine_.orders.clear();
    auto orders = Batch({"5"}, c.vol, c.filled);
    orders[0]->CmbType = c.cmbType;
    TChangeOrderWork work(engine_);
    work.SetOrders(orders);
    // Returns 0 in the last case too: an order with no volume left is dropped and does not wait
    // for another press.
    EXPECT_EQ(work.Modify("1"), 0u);
    if (c.expected == 0) {
      EXPECT_TRUE(engine_.resent.empty());
    } else {
      ASSERT_EQ(engine_.resent.size(), 1u);
      EXPECT_EQ(engine_.resent[0].first.Vol, c.expected) << int(c.cmbType) << " " << c.vol << "/" << c.filled;
    }
  }
}

TEST_F(ModifyPrice, FilledOrFreedOrdersLeaveWithoutBeingSent) {
  // Unlike status 9 above, statuses 3 and 2 do not stay in the list for the next press. The middle
  // one would be sent if it still existed.
  auto orders = Batch({"3", "5", "2"});
  TChangeOrderWork work(engine_);
  work.SetOrders(orders);
  // Erased after SetOrders, so the pointer in the list must not be read any more. Modify has to
  // learn from the engine that k1 is gone before it touches the record.
  engine_.orders.erase("k1");   // a refresh of the trading data freed it
  EXPECT_EQ(work.Modify("1"), 0u);
  EXPECT_TRUE(engine_.resent.empty());
}

TEST_F(ModifyPrice, WindowShowsWhatIsLeftAndClosesWhenDone) {
  // Declared before the window and so destroyed after it, which keeps the folder of Config.ini in
  // place for the window's whole life.
  plat::testing::TempDir dir;
  auto orders = Batch({"5", "9"});
  TfrmChangeOrder w(engine_, dir / "Config.ini");
  w.SetOrders(orders);
  w.show();
  EXPECT_EQ(w.ledBrtchGroupNo->text().toStdString(), "G7");
  EXPECT_EQ(w.ledCode->text().toStdString(), "cu2601");
  w.ledPrice->setText("69000");
  w.btnEnterClick();
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.lbInfo->text().toStdString(), "还有1笔没有改单成功，按【改单】可继续改单！");
  // The press before sent one order and kept the window open for the other. Now nothing is left
  // and the window closes; two sends in all mean that neither order went out twice.
  orders[1]->OrderStatus = "5";
  w.btnEnterClick();
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(engine_.resent.size(), 2u);
}

TEST_F(ModifyPrice, EscapeInThePriceClosesWithoutSending) {
  plat::testing::TempDir dir;
  auto orders = Batch({"5"});
  TfrmChangeOrder w(engine_, dir / "Config.ini");
  w.SetOrders(orders);
  w.show();
  // The key goes to the price field, where the user is typing, and closes the whole window from
  // there. The order has status 5, so a press of the button would have sent it.
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(w.ledPrice, &esc);
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(engine_.resent.empty());
}

// Every listed order is re-sent at the typed price: a key that is no part of a price never
// reaches the field, and a text that is no number (pasted) is refused with a message, never
// read as 0 (atof).
TEST_F(ModifyPrice, APriceThatIsNoNumberIsRefusedAndNothingIsResent) {
  plat::testing::TempDir dir;
  testing::MsgBoxAnswers boxes;
  auto orders = Batch({"5", "5"});
  TfrmChangeOrder w(engine_, dir / "Config.ini");
  w.SetOrders(orders);
  w.show();
  for (auto [typed, kept] : {std::pair{"69x00", "6900"}, {"-69000", "69000"}, {"1e3", "13"}}) {
    SCOPED_TRACE(typed);
    w.ledPrice->clear();
    w.lbInfo->clear();
    // Sent as single key presses, because the filter sits on the keys; setText goes past it, as
    // the second loop needs. The refused characters drop out and the rest stays, so 1e3 becomes
    // 13.
    for (QChar c : QString(typed)) {
      // Qt numbers its letter keys by the upper-case character, hence toUpper for the key code,
      // while the text keeps the character as typed.
      QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
      QApplication::sendEvent(w.ledPrice, &press);
    }
    EXPECT_EQ(w.ledPrice->text().toStdString(), kept);
    EXPECT_EQ(w.lbInfo->text().toStdString(), "委托价格只能输入数字");
  }
  // 1e308 is a number to atof but no price here, and 69x00 would be read as 69. Each text has to
  // bring exactly one message and leave the window open for a correction.
  for (const char* pasted : {"1e308", "69x00", "-69000", "."}) {
    SCOPED_TRACE(pasted);
    w.ledPrice->setText(pasted);
    const std::size_t before = boxes.count();
    w.btnEnterClick();
    ASSERT_EQ(boxes.count(), before + 1);
    EXPECT_EQ(boxes.last().text, std::string("委托价格") + pasted + "不是有效的数字");
    EXPECT_TRUE(w.isVisible());
  }
  EXPECT_TRUE(engine_.resent.empty());
  w.ledPrice->setText("69500");
  w.btnEnterClick();
  // Both orders go out after the four refusals, so a refused press takes nothing off the list.
  ASSERT_EQ(engine_.resent.size(), 2u);
  EXPECT_DOUBLE_EQ(engine_.resent[0].first.Price, 69500);
}

// 0 is a price only for a market order while those may be entered at 0, or for a spread; a
// single contract's price under one tick is none.
TEST_F(ModifyPrice, ZeroOrLessThanATickGoesOutOnlyWhereItIsAPrice) {
  // Global() is shared by the tests of this program, so the settings are copied here and put back
  // at the end.
  const TConfig saved = Global().Config;
  engine_.tick = 0.2;
  struct {
    int orderType;
    bool spread, marketAtZero;
    const char* price;
    const char* refusal;   // "": sent
  } cases[] = {
      {0, false, true, "0", "价格不能为零"},  {0, false, true, "0.1", "委托价格0.1小于最小变动价位0.2"},
      {0, false, true, "0.2", ""},           {1, false, true, "0", ""},
      {1, false, false, "0", "价格不能为零"}, {2, true, true, "0", ""},
      {2, true, true, "-3", ""},
  };
  // With a tick of 0.2, 0.1 is refused and 0.2 itself passes. Zero passes for order type 1 only
  // while MarketOrder is on, and a spread takes even -3.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.price);
    engine_.resent.clear();
    engine_.orders.clear();
    Global().Config.MarketOrder = c.marketAtZero;
    auto orders = Batch({"5"});
    orders[0]->OrderType = static_cast<std::uint8_t>(c.orderType);
    // A second contract code is what makes the order a spread in these cases.
    if (c.spread) orders[0]->Commodity2 = "cu2602";
    TChangeOrderWork work(engine_);
    work.SetOrders(orders);
    EXPECT_EQ(work.PriceRefusal(c.price), c.refusal);
    // Called after a refusal as well: Modify has to hold back by itself and not rely on its caller
    // having asked PriceRefusal first.
    work.Modify(c.price);
    EXPECT_EQ(engine_.resent.size(), *c.refusal ? 0u : 1u);
  }
  Global().Config = saved;
}

TEST(CancelBySysNo, CancelsOnlyTheFirstMatchInKeyOrder) {
  FakeGeneralEngine engine;
  // B2 is added first and also comes first in plain byte order, where capitals precede small
  // letters. That a1 is cancelled shows that the key order ignores case.
  engine.AddOrder("B2", "A1", "cu2601", '1', '1', "2").SysNO = "777";
  engine.AddOrder("a1", "A1", "cu2601", '1', '1', "2").SysNO = "777";
  engine.AddOrder("c3", "A1", "cu2601", '1', '1', "2").SysNO = "AB12";
  struct {
    // Blanks around the number are dropped, but then it has to match in full and in case: ab12
    // does not find AB12, 77 does not find 777, and an empty field finds nothing.
    const char* typed;
    const char* cancelled;   // nullptr: none
  } cases[] = {{" 777 ", "a1"}, {"777", "a1"}, {"AB12", "c3"}, {"ab12", nullptr}, {"77", nullptr}, {"", nullptr}};
  for (const auto& c : cases) {
    engine.cancels.clear();
    TOrderRec* o = CancelBySysNo(engine, c.typed, true);
    if (!c.cancelled) {
      EXPECT_EQ(o, nullptr) << c.typed;
      EXPECT_TRUE(engine.cancels.empty()) << c.typed;
      continue;
    }
    ASSERT_NE(o, nullptr) << c.typed;
    EXPECT_EQ(engine.cancels, (std::vector<std::string>{c.cancelled})) << c.typed;
  }
}

TEST(CancelBySysNo, DialogAsksWhenTheOptionSaysSoAndCloses) {
  const TConfig saved = Global().Config;
  FakeGeneralEngine engine;
  engine.AddOrder("k1", "A1", "cu2601", '1', '1', "2").SysNO = "42";
  for (bool confirm : {true, false}) {
    Global().Config.ConfirmCancel = confirm;
    TSysNoCancel_Form form(engine);
    form.show();
    form.ESysNo->setText("42");
    form.Button1Click();
    EXPECT_FALSE(form.isVisible());
    // The setting reaches the engine as the flag of the cancel call. The form closes either way,
    // and both rounds cancel, which makes the 2 below.
    EXPECT_EQ(engine.asked.back(), confirm);
  }
  EXPECT_EQ(engine.cancels.size(), 2u);
  Global().Config = saved;
}

}  // namespace
}  // namespace corvord
