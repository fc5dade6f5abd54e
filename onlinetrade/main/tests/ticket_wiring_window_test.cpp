// The normal ticket inside the main window: an order typed into the ticket's widgets against the
// simulated back end, the quote board's follow price into the ticket, the order query list's
// detail, and the agent answer as the one source of the agent page and the holdings client.
#include <gtest/gtest.h>

#include <tuple>

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "onlinetrade/main/main_window.h"
#include "onlinetrade/main/tests/ticket_quote.h"
#include "onlinetrade/main/tests/window_back_end.h"
#include "onlinetrade/widgets/new_list.h"
#include "onlinetrade/protocol/stored_text.h"
#include "onlinetrade/protocol/tests/session_fakes.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/modal_form.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"
#include "sim/deltrex/deltrex_sim.h"
#include "sim/deltrex/functions.h"

namespace deltrex {
namespace {

std::string G(std::string_view utf8) { return plat::Utf8ToGbk(utf8); }

// Fields joined by '|', each followed by one; `at` gives the non-empty ones.
std::string Row(std::initializer_list<std::pair<int, std::string>> at, int count) {
  std::vector<std::string> f(static_cast<std::size_t>(count));
  for (const auto& [n, v] : at) f[static_cast<std::size_t>(n)] = v;
  std::string row;
  for (const std::string& x : f) row += x + '|';
  return row;
}

class TicketWiringWindow : public ::testing::Test, protected testing::WindowBackEnd {
 protected:
  std::vector<int> SentFunctions() const {
    std::vector<int> fns;
    for (const std::string& p : link.sent) fns.push_back(testing::FakeLink::FunctionOf(p));
    return fns;
  }
  // A Dalian contract that has traded.
  const sim::deltrex::Contract* Dalian() {
    const sim::deltrex::Contract* dalian = nullptr;
    for (const sim::deltrex::Contract& c : book.Contracts())
      if (c.exchange == '2' && c.last > 0) dalian = &c;
    return dalian;
  }
  QString Label(std::string_view name) {
    auto* l = window->findChild<QLabel*>(QString::fromUtf8(name.data(), static_cast<int>(name.size())));
    return l ? l->text() : QString("<none>");
  }
};

TEST_F(TicketWiringWindow, OrderTypedIntoTheTicketGoesOutAndItsAnswerShows) {
  plat::testing::MessageBoxRecorder boxes;
  const sim::deltrex::Contract* dalian = Dalian();
  ASSERT_NE(dalian, nullptr);
  TfrmMain& w = Open();
  NormalTicketView& view = w.NormalTicketPage().TicketView();
  ASSERT_TRUE(w.Page(FramePage::NormalTicket)->isAncestorOf(&view));
  ASSERT_TRUE(w.Page(FramePage::OrderLog)->isAncestorOf(&w.NormalTicketPage().OrderLog()));

  // The code typed, then left: the window's input fields run the ticket's code check.
  view.ComboBoxNormalEntrustCode->setEditText(QString::fromStdString(dalian->code));
  EXPECT_TRUE(w.InputFields().CheckInputField(ticket::FormKey, view.ComboBoxNormalEntrustCode));
  ASSERT_EQ(SentFunctions(), std::vector<int>{5200});
  Pump();
  EXPECT_FALSE(view.EdtNormalEntrustPrice->text().isEmpty()) << w.StatusText();
  EXPECT_FALSE(view.findChild<QLabel*>("lblUpLimited")->text().isEmpty());

  view.ComboBoxNormalEntrustBs->setCurrentIndex(0);
  view.ComboBoxNormalEntrustHd->setCurrentIndex(0);
  view.EdtNormalEntrustAmount->setText("2");
  emit view.EdtNormalEntrustAmount->textEdited("2");
  // The back end's answers ask the window to check the price again.
  w.AsSessionHost().CheckNormalEntrustPrice();
  ASSERT_EQ(SentFunctions().back(), 5201);
  Pump();

  // The status line shows each answer in turn; the code check after the order has the last word.
  std::vector<std::string> shown;
  auto sync = w.Model().OnStatus;
  w.Model().OnStatus = [&](const TRDisplay& d) {
    shown.push_back(d.Text);
    sync(d);
  };
  view.BtnNormalEntrust->click();
  ASSERT_EQ(SentFunctions().back(), 5202);
  const std::size_t orderSent = SentFunctions().size();
  Pump();
  ASSERT_FALSE(book.Orders().empty());
  const sim::deltrex::Order& placed = book.Orders().back();
  EXPECT_EQ(placed.code, dalian->code);
  EXPECT_EQ(placed.client, 10001);
  EXPECT_EQ(placed.side, '1');
  EXPECT_EQ(placed.amount, 2);
  const std::string success = "委托发送成功,委托号：" + std::to_string(placed.no);
  EXPECT_NE(std::find(shown.begin(), shown.end(), success), shown.end());
  // The ticket took the answer and is ready again (amount emptied, code checked anew).
  EXPECT_TRUE(view.EdtNormalEntrustAmount->text().isEmpty());
  // After the order: the code is checked anew and the order list under the ticket asks again.
  const std::vector<int> sent = SentFunctions();
  const std::vector<int> after(sent.begin() + static_cast<std::ptrdiff_t>(orderSent), sent.end());
  EXPECT_NE(std::find(after.begin(), after.end(), 5200), after.end());
  EXPECT_NE(std::find(after.begin(), after.end(), 5301), after.end());
  // The order log page shows the day's records.
  w.NormalTicketPage().OrderLog().DateTimePickerOrderLog->setDate(QDate(2026, 12, 18));
  w.NormalTicketPage().OrderLog().BitBtnQueryOrderLogClick();
  EXPECT_TRUE(w.NormalTicketPage().OrderLog().mmoOrder->toPlainText().contains(QString::fromStdString(success)))
      << w.NormalTicketPage().OrderLog().mmoOrder->toPlainText().toStdString();
  EXPECT_EQ(boxes.count(), 0u);

  // The order list under the ticket took the re-query; Delete on its row asks, then cancels a
  // working order or tells why a finished one cannot be.
  Pump();
  const SessionModel::List& orders = w.Model().ticket.orders.rows;
  ASSERT_FALSE(orders.Rows.empty());
  w.SyncFromModel();
  w.List(FrameList::Orders)->SelectRow(0);   // as a click does
  boxes.Answer(plat::IDYES);
  const std::size_t beforeDelete = SentFunctions().size();
  ASSERT_TRUE(w.NavigationPages().OnOrderListItem);
  w.NavigationPages().OnOrderListItem(FocusMenuItem::Cancel);
  ASSERT_GE(boxes.count(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "真的要撤消所选的委托单吗？");
  const bool working = book.Orders().back().Working();
  EXPECT_EQ(SentFunctions().size(), beforeDelete + (working ? 1u : 0u));
  if (working) EXPECT_EQ(SentFunctions().back(), 5203);
  else EXPECT_NE(boxes.last().text.find("时不可撤单"), std::string::npos) << boxes.last().text;
}

// A price or an amount in an exponent form ("7e4" would be 70,000) is refused with a box and
// nothing goes to the back end; the plain price then places the one order the book sees.
TEST_F(TicketWiringWindow, ExponentFormsInThePriceOrAmountAreRefused) {
  plat::testing::MessageBoxRecorder boxes;
  const sim::deltrex::Contract* dalian = Dalian();
  ASSERT_NE(dalian, nullptr);
  TfrmMain& w = Open();
  NormalTicketView& view = w.NormalTicketPage().TicketView();
  view.ComboBoxNormalEntrustCode->setEditText(QString::fromStdString(dalian->code));
  ASSERT_TRUE(w.InputFields().CheckInputField(ticket::FormKey, view.ComboBoxNormalEntrustCode));
  Pump();
  const QString plain = view.EdtNormalEntrustPrice->text();
  ASSERT_FALSE(plain.isEmpty());
  auto type = [](QLineEdit* e, const QString& text) {
    e->setText(text);
    emit e->textEdited(text);
  };
  const std::size_t placed = book.Orders().size();
  struct Case {
    const char *price, *amount, *refusal;   // refusal: the box's text, or the status line's
  } cases[] = {{"7e4", "2", "价格输入非法"},         {"7E4", "2", "价格输入非法"},
               {"3.5e3", "2", "价格输入非法"},       {"1e308", "2", "价格输入非法"},
               {"inf", "2", "价格输入非法"},         {nullptr, "2e1", "委托手数输入非法！"},
               {nullptr, "1E1", "委托手数输入非法！"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusal + std::string(" ") + (c.price ? c.price : c.amount));
    view.ComboBoxNormalEntrustBs->setCurrentIndex(0);
    view.ComboBoxNormalEntrustHd->setCurrentIndex(0);
    type(view.EdtNormalEntrustAmount, c.amount);
    type(view.EdtNormalEntrustPrice, c.price ? QString(c.price) : plain);
    const std::size_t sent = link.sent.size(), shown = boxes.count();
    view.BtnNormalEntrust->click();
    Pump();
    for (std::size_t i = sent; i < link.sent.size(); ++i) EXPECT_NE(testing::FakeLink::FunctionOf(link.sent[i]), 5202);
    const std::string said = boxes.count() > shown ? boxes.last().text : w.StatusText();
    EXPECT_NE(said.find(c.refusal), std::string::npos) << said;
  }
  EXPECT_EQ(book.Orders().size(), placed);
  type(view.EdtNormalEntrustAmount, "2");
  type(view.EdtNormalEntrustPrice, plain);
  view.BtnNormalEntrust->click();
  Pump();
  ASSERT_EQ(book.Orders().size(), placed + 1) << w.StatusText();
  EXPECT_EQ(book.Orders().back().amount, 2);
}

TEST_F(TicketWiringWindow, QuotesOfTheTicketsContractReachTheTicket) {
  struct Case {
    const char* what;
    bool follow, selected, shown, overPrice;
    std::string price;   // the ticket's price afterwards
  };
  const Case cases[] = {
      {"follow: the buyer gets the sell price", true, true, true, false, "3003"},
      {"follow with the contract's over-price", true, true, true, true, "3005"},
      {"no follow keeps the typed price", false, true, true, false, "2990"},
      {"the user is typing a price", true, false, true, false, "2990"},
      {"the ticket is not in front", true, true, false, false, "2990"},
  };
  for (const Case& c : cases) {
    TfrmMain& w = Open();
    w.QuoteBoard().chkEntrustPriceChangeClick(c.follow);
    w.OptionBox(FrameOption::CombinationPrice)->setChecked(c.overPrice);
    if (c.overPrice) w.Model().ticket.defaultHands.rows.Rows = {"m2701|3|4|2|1|"};
    NormalTicketView& view = w.NormalTicketPage().TicketView();
    view.ComboBoxNormalEntrustCode->setEditText("m2701");
    view.ComboBoxNormalEntrustBs->setCurrentIndex(0);
    w.Model().ticket.normal.price.Text = "2990";
    w.Model().ticket.normal.price.TextSelected = c.selected;
    w.SyncFromModel();
    if (!c.shown) {
      auto* tabs = qobject_cast<QTabWidget*>(w.Page(FramePage::Tickets)->parentWidget()->parentWidget());
      tabs->setCurrentWidget(w.Page(FramePage::OrderQuery));
    }
    w.AsTimerHost().ApplyPriceRecord(testing::TicketQuote("m2701"));
    w.SyncFromModel();
    EXPECT_EQ(w.Model().ticket.normal.price.Text, c.price) << c.what;
    EXPECT_EQ(view.EdtNormalEntrustPrice->text().toStdString(), c.price) << c.what;
    EXPECT_EQ(Label("lblNormalSalePrice"), c.shown ? "3003" : "") << c.what;
    EXPECT_EQ(Label("lblLastPrice"), c.shown ? "3002" : "") << c.what;
    if (c.shown && c.selected) {
      EXPECT_EQ(Label("lblUpLimited"), "3300.00") << c.what;
      EXPECT_EQ(w.Model().ticket.normal.bar.limits.Text, "2700~3300") << c.what;
    }
    // Only the contract in the ticket counts.
    w.Model().ticket.normal.price.Text = "2990";
    w.Model().ticket.normal.price.TextSelected = true;
    w.AsTimerHost().ApplyPriceRecord(testing::TicketQuote("m2705"));
    EXPECT_EQ(w.Model().ticket.normal.price.Text, "2990") << c.what;
    window->FormClose();
    window.reset();
  }
}

TEST_F(TicketWiringWindow, TheSelectedOrderShowsItsDetailBelowTheOrderList) {
  TfrmMain& w = Open();
  auto order = [](const char* no, const char* reason, const char* error) {
    return Row({{1, no}, {15, G("投机")}, {16, "A" + std::string(no)}, {17, "S" + std::string(no)}, {18, G("普通")},
                {21, G(error)}, {23, G(reason)}},
               26);
  };
  w.Model().bank.query.orders.Rows = {order("7", "", "ok"), order("8", "强平", "资金不足")};
  w.SyncFromModel();
  TCustomNewList* list = w.List(FrameList::OrderQuery);
  ASSERT_NE(list, nullptr);
  list->selectRow(1);
  EXPECT_EQ(Label("StxtEntrustFrozen").toStdString(), "强平");
  EXPECT_EQ(Label("StxtEntrustConfirmSerial").toStdString(), "S8");
  EXPECT_EQ(Label("StxtEntrustHedge").toStdString(), "普通");
  EXPECT_EQ(Label("StxtEntrustType").toStdString(), "投机");
  EXPECT_EQ(Label("StxtEntrustAccount").toStdString(), "A8");
  EXPECT_EQ(Label("StaticText1").toStdString(), "资金不足");
  EXPECT_EQ(list->toolTip().toStdString(), "资金不足");
  list->selectRow(0);
  EXPECT_EQ(Label("StxtEntrustAccount").toStdString(), "A7");
  EXPECT_EQ(Label("StxtEntrustFrozen").toStdString(), "");

  // Without a selection (an emptied list) the last detail stays.
  w.Model().bank.query.orders.Rows.clear();
  w.SyncFromModel();
  w.AsSessionHost().ShowQueriedOrder();
  EXPECT_EQ(Label("StxtEntrustAccount").toStdString(), "A7");
}

TEST_F(TicketWiringWindow, TheAgentAnswerDecidesTheAgentPageAndTheHoldingsClient) {
  struct Case {
    const char* rights;
    bool agent;
    std::string holdings;   // the 5303 request after the funds answer
  };
  const Case cases[] = {
      {"0", false, "0||10001|123456||||||1|10001|123456||"},
      {"1", true, "0||10001|123456||||||1|10002|222222||"},
  };
  for (const Case& c : cases) {
    op.ClientKindText = c.rights;
    TfrmMain& w = Open();
    EXPECT_FALSE(w.PageShown(FramePage::AgentTicket)) << c.rights;
    const std::string info = G("1|7|代理信息|\r\n") + "2||10002|" + G("李四") + "|" +
                             ScrambleStoredText("222222", 234567) + "|\r\n";
    w.HandleAnswerData(testing::AnswerPacket(5420, info), 0);
    EXPECT_EQ(w.PageShown(FramePage::AgentTicket), c.agent) << c.rights;
    EXPECT_EQ(w.Model().agent.page.Visible, c.agent) << c.rights;
    // The holdings page's client combo starts with the logged-in client; the agent picks another.
    ComboItems& holdClient = w.Model().bank.query.holdingClient;
    ASSERT_EQ(holdClient.Items.size(), 2u) << c.rights;
    EXPECT_EQ(holdClient.Items[0], "10001 " + G("张三"));
    holdClient.ItemIndex = 1;

    w.Model().ActivePage = TradeView::FundsAndHoldings;
    w.Model().bank.query.holdingsSplit.Visible = false;
    const std::size_t before = link.sent.size();
    w.HandleAnswerData(testing::AnswerPacket(5300, Row({{0, "1000"}, {1, "900"}, {3, "5000"}, {4, "100"}}, 14)), 0);
    ASSERT_EQ(link.sent.size(), before + 1) << c.rights << w.StatusText();
    EXPECT_EQ(testing::FakeLink::FunctionOf(link.sent.back()), 5303);
    EXPECT_EQ(testing::FakeLink::BodyOf(link.sent.back()), c.holdings) << c.rights;
    window->FormClose();
    window.reset();
  }
}

// A side change colours the five fields and their captions: dark green for a sell, dark red for
// a buy.
TEST_F(TicketWiringWindow, ASideChangeColoursTheFieldsAndTheirCaptions) {
  TfrmMain& w = Open();
  NormalTicketView& view = w.NormalTicketPage().TicketView();
  struct Case {
    int side;
    QColor colour;
  } cases[] = {{1, QColor(0, 128, 0)}, {0, QColor(128, 0, 0)}};
  for (const Case& c : cases) {
    view.ComboBoxNormalEntrustBs->setCurrentIndex(c.side);
    for (const TicketField& f : {ticket::Code, ticket::Side, ticket::OpenClose, ticket::Amount, ticket::Price}) {
      auto* edit = view.FieldWidget(f);
      ASSERT_NE(edit, nullptr);
      const std::string field = edit->objectName().toStdString();
      QLabel* caption = view.FieldLabel(f);
      ASSERT_NE(caption, nullptr) << field;
      EXPECT_EQ(caption->palette().color(QPalette::WindowText), c.colour) << field << " " << c.side;
      ASSERT_NE(edit, nullptr) << field;
      EXPECT_EQ(edit->palette().color(QPalette::Text), c.colour) << field << " " << c.side;
    }
  }
}

// A quick-code digit typed into the ticket's code box becomes the saved contract.
TEST_F(TicketWiringWindow, QuickCodeDigitInTheCodeBoxExpands) {
  TfrmMain& w = Open();
  w.SettingsPages().QuickCodeEdit(false, 1)->setText("cu0509");
  QLineEdit* code = w.NormalTicketPage().TicketView().ComboBoxNormalEntrustCode->lineEdit();
  ASSERT_NE(code, nullptr);
  code->setText("1");
  emit code->textEdited("1");
  EXPECT_EQ(code->text(), "cu0509");
}

// The query pages' code boxes expand a quick-code digit too, and filter by the expanded code.
TEST_F(TicketWiringWindow, QuickCodeDigitInTheQueryCodeBoxesExpands) {
  TfrmMain& w = Open();
  w.SettingsPages().QuickCodeEdit(false, 1)->setText("cu0509");
  const QueryPageState& s = w.Queries().Pages().State();
  for (auto [page, name, filter] : {std::tuple{FramePage::OrderQuery, "EdtQueryEntrustCode", &s.EntrustCode},
                                    std::tuple{FramePage::FillQuery, "EdtQueryBusinCode", &s.BusinCode}}) {
    auto* code = w.Page(page)->findChild<QLineEdit*>(name);
    ASSERT_NE(code, nullptr) << name;
    code->setText("1");
    emit code->textEdited("1");
    EXPECT_EQ(code->text(), "cu0509") << name;
    EXPECT_EQ(*filter, "cu0509") << name;
  }
}

// The re-pricing dialog: the arrows step the price by the tick and the hands by one, OK refuses
// a price past the limits the code check left in the model, and OK with a good price closes it.
TEST_F(TicketWiringWindow, RepricingDialogStepsAndChecksAgainstTheLimits) {
  plat::testing::MessageBoxRecorder boxes;
  TfrmMain& w = Open();
  ModiPriceDialog d;
  d.Code = "cu2701";
  d.Price = "3000";
  d.Amount = "2";
  d.PriceTickX100 = 100;   // a tick of 1
  w.Model().ticket.orders.modifyPrice.upLimit.Text = "30100000";     // 3010 x 10,000
  w.Model().ticket.orders.modifyPrice.downLimit.Text = "29000000";   // 2900
  int round = 0;
  auto previous = plat::SetModalFormResponder([&](QDialog& form) {
    auto* price = form.findChild<QLineEdit*>("edtPrice");
    auto* up = form.findChild<QPushButton*>("sbtnUpPrice");
    auto* more = form.findChild<QPushButton*>("sbtnUpAmount");
    auto* ok = form.findChild<QPushButton*>("BtnStopEntrust");
    if (!price || !up || !more || !ok) return plat::mrCancel;
    up->click();
    more->click();
    EXPECT_EQ(price->text(), "3001");
    price->setText("3020");   // past the upper limit
    ok->click();
    ++round;
    if (form.isVisible() && form.result() != QDialog::Accepted) {
      price->setText("3005");
      ok->click();
    }
    return form.result() == QDialog::Accepted ? plat::mrOk : plat::mrCancel;
  });
  const bool accepted = w.OrderLists().OrderListDialogs().ShowModiPrice(d);
  plat::SetModalFormResponder(std::move(previous));
  EXPECT_EQ(round, 1);
  EXPECT_TRUE(accepted);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "价格大于涨停板！");
  EXPECT_EQ(d.Price, "3005");
  EXPECT_EQ(d.Amount, "3");
}

// The dialog's steps come from the contract information page's list; a contract it does not list,
// or a row without a usable step, keeps the dialog's own.
TEST_F(TicketWiringWindow, RepricingStepsComeFromTheContractList) {
  TfrmMain& w = Open();
  w.Model().marginRows.Lines = {"上期所|cu2701|铜2701|5|10|2|500|8%|", "郑商所|SR701|白糖701|10|1|0|100|6%|"};
  for (auto& line : w.Model().marginRows.Lines) line = plat::Utf8ToGbk(line);
  double minOpen = 0, step = 0;
  ASSERT_TRUE(w.OrderLists().OrderListDialogs().ContractSteps(" cu2701 ", minOpen, step));
  EXPECT_EQ(minOpen, 2);
  EXPECT_EQ(step, 10);
  EXPECT_FALSE(w.OrderLists().OrderListDialogs().ContractSteps("SR701", minOpen, step));
  EXPECT_FALSE(w.OrderLists().OrderListDialogs().ContractSteps("cu2702", minOpen, step));
}

}  // namespace
}  // namespace deltrex
