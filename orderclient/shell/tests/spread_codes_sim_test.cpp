// A spread pair typed into "本地套利设置" in either case, in the main window of the demo folder over
// the simulated servers, whose contracts are registered in lower case: the pair is kept with the registered codes,
// the engine and the pair's derived quote find its ratios under the legs' own codes, and a local
// arbitrage typed in upper case into the general ticket sends its legs with the registered codes
// and the ratio's volumes when the pair's quote reaches the spread price.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "orderclient/engine/order_work.h"
#include "orderclient/engine/quote_records.h"
#include "orderclient/shell/main_session.h"
#include "orderclient/shell/tests/main_session_sim.h"
#include "orderclient/windows/auto_engines.h"
#include "orderclient/windows/general_ticket.h"
#include "orderclient/windows/spread_setup.h"
#include "platform/modal_form.h"
#include "platform/text.h"

namespace corvord {
namespace {

using plat::testing::PumpUntil;
class SpreadCodesSim : public testing::MainSessionSim {};

// Key by key, as the user types.
void Type(QLineEdit* edit, const std::string& text) {
  for (char ch : text) {
    const QString t(QChar::fromLatin1(ch));
    QKeyEvent press(QEvent::KeyPress, t.toUpper()[0].unicode(), Qt::NoModifier, t);
    QApplication::sendEvent(edit, &press);
  }
}

TEST_F(SpreadCodesSim, PairTypedInEitherCaseIsFoundQuotedAndItsLegsGoOutAsRegistered) {
  LogIn();
  ASSERT_FALSE(HasFatalFailure());
  OpenMainWindow();
  const auto& contracts = server->GetMarket().Contracts();
  // Two contracts of different commodities that the exchange registered in lower case (no
  // exchange book of the pair mixes into its derived quote).
  std::vector<std::string> lower;
  for (const auto& contract : contracts)
    if (contract.code != plat::AsciiUpper(contract.code) &&
        (lower.empty() || TOrderWork::CommodityCodeOf(contract.code) != TOrderWork::CommodityCodeOf(lower[0])))
      lower.push_back(contract.code);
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
    EXPECT_TRUE(session->Window().Execute("actSpreadSet"));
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
  EXPECT_TRUE(session->Window().Execute("actSpreadSet"));
  plat::SetModalFormResponder(previous);
  EXPECT_EQ(goodsShown, goods1 + "/" + goods2) << (boxes.count() ? boxes.last().text : "");

  // The pair's derived quote, as the combination board asks for it, weighs leg 2 by the ratio
  // saved last (1:2).
  ASSERT_NE(dm->SubscribeCmbQuote(leg1, leg2), nullptr);
  auto quoted = [&] {
    const RecSingleQuote* a = dm->GetSingleQuote(leg1);
    const RecSingleQuote* b = dm->GetSingleQuote(leg2);
    const RecCmbQuote* c = dm->GetCmbQuote(leg1, leg2);
    return a && b && c && a->LimitUp > 1 && b->LimitUp > 1 && a->Levels[0].AskPrice > 0 &&
           b->Levels[0].BidPrice > 0 && c->DeriveAskLot > 0;
  };
  ASSERT_TRUE(PumpUntil(quoted, 15000));
  const RecSingleQuote& q1 = *dm->GetSingleQuote(leg1);
  const RecSingleQuote& q2 = *dm->GetSingleQuote(leg2);
  const RecCmbQuote& cmb = *dm->GetCmbQuote(leg1, leg2);
  EXPECT_NEAR(cmb.DeriveAskPrice, q1.Levels[0].AskPrice - 2 * q2.Levels[0].BidPrice, 1e-6);

  // A local arbitrage typed in upper case: a buy at a spread price always reached.
  ASSERT_TRUE(session->Window().Execute("actGroupDown"));
  TCmbDownOrder_Form* g = session->Kit().GeneralTicket();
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
