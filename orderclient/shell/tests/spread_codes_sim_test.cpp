// A spread pair typed into "本地套利设置" in either case, over the main window and the simulated
// server whose contracts are registered in lower case: the pair is kept with the registered codes,
// the engine and the pair's derived quote find its ratios under the legs' own codes, and a local
// arbitrage typed in upper case into the general ticket sends its legs with the registered codes
// and the ratio's volumes when the pair's quote reaches the spread price.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <string>
#include <vector>

#include "orderclient/engine/order_work.h"
#include "orderclient/engine/quote_records.h"
#include "orderclient/shell/tests/main_window_sim.h"
#include "orderclient/windows/auto_engines.h"
#include "orderclient/windows/general_ticket.h"
#include "orderclient/windows/spread_setup.h"
#include "platform/modal_form.h"
#include "platform/text.h"

namespace corvord {
namespace {

using plat::testing::PumpUntil;
using SpreadCodesSim = testing::MainWindowSim;

// Key by key, as the user types.
void Type(QLineEdit* edit, const std::string& text) {
  for (char ch : text) {
    const QString t(QChar::fromLatin1(ch));
    QKeyEvent press(QEvent::KeyPress, t.toUpper()[0].unicode(), Qt::NoModifier, t);
    QApplication::sendEvent(edit, &press);
  }
}

TEST_F(SpreadCodesSim, PairTypedInEitherCaseIsFoundQuotedAndItsLegsGoOutAsRegistered) {
  const auto& contracts = server->GetMarket().Contracts();
  // Two contracts the exchange registered in lower case.
  std::vector<std::string> lower;
  for (const auto& contract : contracts)
    if (contract.code != plat::AsciiUpper(contract.code)) lower.push_back(contract.code);
  ASSERT_GE(lower.size(), 2u);
  const std::string leg1 = lower[0], leg2 = lower[1];
  ASSERT_NE(wiring->AutoEngines(), nullptr);
  TAutoSpread& spread = wiring->AutoEngines()->Spread();

  struct Case {
    const char* how;
    bool typed;   // keys typed (the edits upper-case them), or the text put in as it stands
    std::string code1, code2;
    int ratio2;
  };
  for (const Case& c : {Case{"typed", true, leg1, leg2, 2}, Case{"upper", false, plat::AsciiUpper(leg1),
                                                                  plat::AsciiUpper(leg2), 3},
                        Case{"lower", false, leg1, leg2, 2}}) {
    SCOPED_TRACE(c.how);
    std::string shown1, shown2;
    auto previous = plat::SetModalFormResponder(nullptr);
    plat::SetModalFormResponder([&](QDialog& form) -> int {
      auto* d = dynamic_cast<TfrmAutoSpreadSet*>(&form);
      if (!d) return previous(form);
      d->edCode1->clear();
      d->edCode2->clear();
      if (c.typed) {
        Type(d->edCode1, c.code1);
        Type(d->edCode2, c.code2);
        EXPECT_EQ(d->edCode1->text().toStdString(), plat::AsciiUpper(c.code1));
      } else {
        d->edCode1->setText(QString::fromStdString(c.code1));
        d->edCode2->setText(QString::fromStdString(c.code2));
      }
      EXPECT_TRUE(d->btnAddClick());
      plat::TreeList& grid = *d->dxTreeList;
      EXPECT_EQ(grid.RowCount(), 1) << "one row per pair, whatever the case";
      if (grid.RowCount() < 1) return plat::mrCancel;
      shown1 = grid.Cell(0, 0);
      shown2 = grid.Cell(0, 2);
      grid.Model().SetCell(0, 3, std::to_string(c.ratio2));
      d->btnEnter->click();
      return d->result();
    });
    EXPECT_TRUE(main->Execute("actSpreadSet"));
    plat::SetModalFormResponder(previous);
    EXPECT_EQ(shown1, leg1);
    EXPECT_EQ(shown2, leg2);
    int r1 = 0, r2 = 0;
    EXPECT_TRUE(spread.GetSpreadParam(leg1, leg2, r1, r2));
    EXPECT_EQ(r2, c.ratio2);
    EXPECT_TRUE(wiring->AutoEngines()->GetSpreadRatios(leg1, leg2, r1, r2));
    EXPECT_EQ(r2, c.ratio2);
  }

  // A commodity pair typed in letters is taken too, under the commodities' own codes.
  const std::string goods1 = TOrderWork::CommodityCodeOf(leg1), goods2 = TOrderWork::CommodityCodeOf(leg2);
  std::string goodsShown = "no window";
  auto previous = plat::SetModalFormResponder(nullptr);
  plat::SetModalFormResponder([&](QDialog& form) -> int {
    auto* d = dynamic_cast<TfrmAutoSpreadSet*>(&form);
    if (!d) return previous(form);
    Type(d->edCode1, goods1);
    Type(d->edCode2, goods2);
    goodsShown = d->btnAddClick() && d->dxTreeList->RowCount() == 2
                     ? d->dxTreeList->Cell(1, 0) + "/" + d->dxTreeList->Cell(1, 2)
                     : "refused";
    return plat::mrCancel;
  });
  EXPECT_TRUE(main->Execute("actSpreadSet"));
  plat::SetModalFormResponder(previous);
  EXPECT_EQ(goodsShown, goods1 + "/" + goods2) << (boxes.count() ? boxes.last().text : "");

  // The legs' quotes as the quote feed files them, under the registered codes, and the pair's
  // derived quote weighed by the ratio the calculator is given (1:2 now).
  auto quoteOf = [&](const std::string& leg) {
    const sim::corvord::Quote m = server->GetMarket().QuoteOf(leg);
    RecSingleQuote q;
    q.Commodity = leg;
    q.LimitUp = m.limit_up;
    q.LimitDown = m.limit_down;
    q.Levels[0].AskPrice = m.ask[0] > 0 ? m.ask[0] : m.limit_down;
    q.Levels[0].BidPrice = m.bid[0] > 0 ? m.bid[0] : m.limit_up;
    q.Levels[0].AskLot = q.Levels[0].BidLot = 10;
    return q;
  };
  const RecSingleQuote q1 = quoteOf(leg1), q2 = quoteOf(leg2);
  int m1 = 0, m2 = 0;
  ASSERT_TRUE(wiring->AutoEngines()->GetSpreadRatios(leg1, leg2, m1, m2));
  RecCmbQuote cmb;
  cmb.Commodity = leg1;
  cmb.Commodity2 = leg2;
  cmb.DeriveAskPrice = m1 * q1.Levels[0].AskPrice - m2 * q2.Levels[0].BidPrice;
  cmb.DeriveBidPrice = m1 * q1.Levels[0].BidPrice - m2 * q2.Levels[0].AskPrice;
  cmb.DeriveAskLot = cmb.DeriveBidLot = 5;

  // A local arbitrage typed in upper case: a buy at a spread price always reached.
  ASSERT_TRUE(main->Execute("actGroupDown"));
  TCmbDownOrder_Form* g = kit->GeneralTicket();
  ASSERT_NE(g, nullptr);
  g->SetOrderType(250, 0);
  g->EOrderTypeChange();
  ASSERT_EQ(g->OrderTypeCode(), '9');
  g->SetDirect("1");
  g->SetOffset("1");
  g->ECode1->setText(QString::fromStdString(plat::AsciiUpper(leg1)));
  g->ECode2->setText(QString::fromStdString(plat::AsciiUpper(leg2)));
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", cmb.DeriveAskPrice + 100);
  g->EPrice->setText(text);
  g->EVol->setText("1");
  g->btnEnterClick('1');
  ASSERT_TRUE(PumpUntil([&] { return spread.All().size() == 1; }, 15000)) << (boxes.count() ? boxes.last().text : "");
  EXPECT_EQ(spread.All()[0]->Contract1, leg1);
  EXPECT_EQ(spread.All()[0]->Contract2, leg2);
  spread.QuoteChanged(&cmb, &q1, &q2);
  // Both legs reach the server under the codes it registered, leg 2 with twice the lots.
  auto legs = [&] {
    int one = -1, two = -1;
    server->WithDesk([&](sim::corvord::Desk& desk) {
      for (const sim::corvord::Order& o : desk.Orders()) {
        if (o.commodity == leg1 && o.direct == '1') one = o.vol;
        if (o.commodity == leg2 && o.direct == '3') two = o.vol;
      }
    });
    return std::pair{one, two};
  };
  EXPECT_TRUE(PumpUntil([&] { return legs().first > 0 && legs().second > 0; }, 15000))
      << (boxes.count() ? boxes.last().text : "");
  EXPECT_EQ(legs(), (std::pair{1, 2}));
  g->close();
  plat::ProcessMessages();
}

}  // namespace
}  // namespace corvord
