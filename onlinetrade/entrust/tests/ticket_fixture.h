// The normal ticket over the main window's answer families, a fake link and a fake host whose
// boxes answer as the test scripts them; answers carry the sequence number of the request.
#pragma once

#include "onlinetrade/entrust/normal_ticket.h"
#include "onlinetrade/protocol/tests/answers_fixture.h"

namespace deltrex::testing {

class TicketTest : public AnswersTest {
 protected:
  TicketTest() {
    RegisterNormalTicketAnswers(reception, ctx, ticket);
    Pages(TradeView::Tickets, TradeView::NormalTicket);
  }

  // A 27-field 5200 answer row.
  static std::string ContractRow(std::string_view funds, std::string_view tick, std::string_view lots,
                                 std::string_view last, std::string_view up, std::string_view down,
                                 std::string_view exchange) {
    std::vector<std::string> f(27);
    f[0] = funds, f[5] = tick, f[6] = lots, f[7] = "500", f[8] = last, f[9] = "100", f[10] = "3";
    f[12] = "101", f[13] = "4", f[24] = up, f[25] = down, f[26] = exchange;
    std::string row;
    for (const std::string& x : f) row += x + '|';
    return row + "\r\n";
  }
  // A holdings row as the ticket's list shows it.
  static std::string HoldRow(std::string_view code, std::string_view bsUtf8, int today, int closable,
                             std::string_view exchange) {
    return std::string(code) + '|' + G(bsUtf8) + '|' + std::to_string(today) + '|' +
           std::to_string(closable - today) + '|' + std::to_string(closable) + '|' + std::to_string(closable) +
           "|0.00|0.00|0.00|0.00|A3|" + std::string(exchange) + '|';
  }
  // The answer to the packet sent `back` places from the end, carrying its sequence number.
  void Reply(std::string_view body, char error = '0', std::string_view message = {}, std::size_t back = 1) {
    const std::string& p = link.sent[link.sent.size() - back];
    ReplyWith(FakeLink::FunctionOf(p), p.substr(68, 4), body, error, message);
  }
  void ReplyWith(int fn, std::string sequence, std::string_view body, char error = '0', std::string_view message = {}) {
    sim::deltrex::PacketHeader h;
    h.function = fn;
    h.error = error;
    h.message = G(message);
    while (!sequence.empty() && sequence.back() == ' ') sequence.pop_back();
    h.sequence = sequence;
    std::string wire = *sim::deltrex::ApplyCipher('2', body, {}, true);
    reception.HandleAnswerData(sim::deltrex::BuildHeader(h, wire.size()) + wire, 0);
  }
  // Fills the ticket as the user would.
  void Fill(std::string_view code, int side, std::string_view openClose, std::string_view amount,
            std::string_view price) {
    model.ticket.normal.code.Text = std::string(code);
    model.ticket.normal.side.ItemIndex = side;
    SessionModel::Control& hd = model.ticket.normal.openClose;
    hd.ItemIndex = -1;
    for (std::size_t i = 0; i < hd.Items.size(); ++i)
      if (FirstWord(hd.Items[i]) == openClose) hd.ItemIndex = static_cast<int>(i);
    model.ticket.normal.amount.Text = std::string(amount);
    model.ticket.normal.price.Text = std::string(price);
  }
  // Open/close code and hands of every 5202 sent.
  std::vector<std::pair<std::string, std::string>> Orders() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [fn, body] : Sent())
      if (fn == 5202) out.emplace_back(GetField(body, 7), GetField(body, 10));
    return out;
  }

  NormalTicket ticket{ctx};
};

}  // namespace deltrex::testing
