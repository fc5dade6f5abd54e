// The ticket's Qt face: the widgets carry the controls' names, typing reaches the model and the
// buttons reach the ticket.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "onlinetrade/entrust/ticket_view.h"
#include "onlinetrade/entrust/tests/ticket_fixture.h"

namespace deltrex {
namespace {

using TicketViewTest = testing::TicketTest;

TEST_F(TicketViewTest, WidgetsFollowTheModelAndPressTheTicket) {
  NormalTicketView view(ticket, ctx, nullptr);
  for (const char* name : {"ComboBoxNormalEntrustCode", "ComboBoxNormalEntrustBs", "ComboBoxNormalEntrustHd",
                           "EdtNormalEntrustAmount", "EdtNormalEntrustPrice", "chkEntrustHedge", "BtnNormalEntrust",
                           "BrnNormalEntrustCancel", "lblUpLimited", "lblEnableBala"})
    EXPECT_NE(view.findChild<QWidget*>(name), nullptr) << name;

  // No contract answer arrives in this test, so the exchange that one would bring is set by hand.
  op.CurrentExchType = "2";
  view.ComboBoxNormalEntrustCode->setEditText("m2701");
  EXPECT_EQ(model.ticket.normal.code.Text, "m2701");
  view.ComboBoxNormalEntrustBs->setCurrentIndex(0);
  view.ComboBoxNormalEntrustHd->setCurrentIndex(0);
  // QLineEdit::setText raises textChanged but not textEdited, which Qt keeps for the user's own
  // typing, so the test emits textEdited itself after each setText.
  view.EdtNormalEntrustAmount->setText("3");
  emit view.EdtNormalEntrustAmount->textEdited("3");
  view.EdtNormalEntrustPrice->setText("3100");
  emit view.EdtNormalEntrustPrice->textEdited("3100");
  // Written to the model alone: the label read after the click shows 3300 only if the view has
  // refreshed from the model by then.
  model.ticket.normal.upLimit.Text = "3300";
  view.BtnNormalEntrust->click();
  ASSERT_EQ(Orders(), (std::vector<std::pair<std::string, std::string>>{{"1", "3"}}));
  // The order is left unanswered, and the button stays disabled meanwhile.
  EXPECT_FALSE(view.BtnNormalEntrust->isEnabled());
  EXPECT_EQ(view.findChild<QLabel*>("lblUpLimited")->text(), "3300");

  // Cancelling has to clear both sides, so one field is read from the widget and another from the
  // model.
  view.BrnNormalEntrustCancel->click();
  EXPECT_EQ(view.ComboBoxNormalEntrustCode->currentText(), "");
  EXPECT_EQ(model.ticket.normal.amount.Text, "");
}

}  // namespace
}  // namespace deltrex
