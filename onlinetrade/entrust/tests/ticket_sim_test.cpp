// One order from the normal ticket against the simulated back end: the code check, the price
// check and the order, each answer coming back under its request's sequence number.
#include "onlinetrade/entrust/tests/back_end_fixture.h"

namespace deltrex {
namespace {

using testing::G;

using testing::TicketAgainstTheBackEnd;

TEST_F(TicketAgainstTheBackEnd, OneOrderFromCodeToOrderNumber) {
  const sim::deltrex::Contract* dalian = nullptr;
  for (const sim::deltrex::Contract& c : book.Contracts())
    if (c.exchange == '2' && c.last > 0) dalian = &c;
  ASSERT_NE(dalian, nullptr);

  model.ticket.normal.code.Text = dalian->code;
  bool ok = true;
  ticket.ValidateNormalEntrustCode(ok);
  Pump();
  EXPECT_EQ(op.CurrentExchType, "2");
  ASSERT_FALSE(model.ticket.normal.upLimit.Text.empty()) << model.statusHint.Text;
  ASSERT_FALSE(model.ticket.normal.price.Text.empty());

  ticket.ComboBoxNormalEntrustCodeEnter(ticket::Amount);
  Fill(dalian->code, 0, "1", "2", model.ticket.normal.price.Text);
  ticket.CheckNormalEntrustPrice(NormalTicket::PriceSender::OtherField, ok);
  Pump();
  EXPECT_TRUE(ok);
  EXPECT_FALSE(model.ticket.normal.maxAmount.Text.empty()) << model.statusHint.Text;

  std::vector<std::string> shown;
  model.OnStatus = [&](const TRDisplay& d) { shown.push_back(d.Text); };
  ticket.BtnNormalEntrustClick();
  Pump();
  ASSERT_FALSE(book.Orders().empty());
  const sim::deltrex::Order& placed = book.Orders().back();
  EXPECT_EQ(placed.code, dalian->code);
  EXPECT_EQ(placed.client, 10001);
  EXPECT_EQ(placed.side, '1');
  EXPECT_EQ(placed.open_close, '1');
  const std::string success = "委托发送成功,委托号：" + std::to_string(placed.no);
  EXPECT_NE(std::find(shown.begin(), shown.end(), success), shown.end());
  std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].find("10001#13#10"), 0u);
  EXPECT_NE(lines[1].find(G(success)), std::string::npos);
  // The ticket checked its code again and took the answer.
  EXPECT_EQ(Sent().back().first, 5200);
  EXPECT_FALSE(model.ticket.normal.upLimit.Text.empty());
}

}  // namespace
}  // namespace deltrex
