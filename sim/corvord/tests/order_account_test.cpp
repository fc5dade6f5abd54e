// The back end places an order for the account it names and refuses the query account "*".
#include "fixture.h"

namespace corvord_test {
namespace {

Package TraderOrder(const char* account) {
  Package o = Request(2, 0x2001, kTrader);
  o.Text(8, account).Char(10, '3').Text(18, "cu2701").Char(28, '1').Char(29, '1').Char(27, '1').Char(81, '1');
  o.Float(30, 76510).Char(36, '3').Int(37, 1).Int(24, 0).Int(19, 99).Char(21, '1');
  o.Text(46, "00000001").Text(61, "127.0.0.1 001122334455");
  return o;
}

TEST_F(BackEnd, AnOrderForTheQueryAccountIsRefused) {
  auto trader = LoggedIn(kTrader, kTraderPassword);
  trader->Send(TraderOrder("*"));
  auto refused = trader->Expect(0x23001);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->Num(2), 18);

  trader->Send(TraderOrder(kPersonal));
  auto placed = trader->Expect(0x23001);
  ASSERT_TRUE(placed);
  EXPECT_EQ(placed->Num(2), 0);
  EXPECT_EQ(placed->Str(40), "1");
}

}  // namespace
}  // namespace corvord_test
