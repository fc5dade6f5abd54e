// The normal ticket's figures and side around an order, in the shown main window over the
// simulated back end: the horizontal style's hint panel takes the contract's figures from the
// code and price checks and an order's answer empties it, and the stored options decide what an
// order's answer leaves in the ticket.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "onlinetrade/main/tests/window_back_end.h"
#include "onlinetrade/protocol/answers_system_base.h"
#include "onlinetrade/protocol/new_function.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/text.h"

namespace deltrex {
namespace {

class TicketHintWindow : public ::testing::Test, protected testing::WindowBackEnd {
 protected:
  // The window of a client whose settings file holds `ini`, shown at a usual size.
  TfrmMain& Shown(const std::string& ini) {
    dir.Write("10001/HalvixNormal.ini", ini);
    op.ExchangeAccount[1] = "DL0001";   // the client's trading code on Dalian, as the login gives it
    TfrmMain& w = Open();
    w.resize(1000, 800);
    w.show();
    QApplication::processEvents();
    return w;
  }
  QString Label(const char* name) {
    auto* l = window->findChild<QLabel*>(name);
    return l ? l->text() : QString("<none>");
  }
  // A Dalian contract with a price, typed into the ticket and checked as leaving the box does.
  const sim::deltrex::Contract& TypeCode(NormalTicketView& view) {
    const sim::deltrex::Contract* dalian = nullptr;
    for (const sim::deltrex::Contract& c : book.Contracts())
      if (c.exchange == '2' && c.last > 0) dalian = &c;
    EXPECT_NE(dalian, nullptr);
    view.ComboBoxNormalEntrustCode->setEditText(QString::fromStdString(dalian->code));
    EXPECT_TRUE(window->InputFields().CheckInputField(ticket::FormKey, view.ComboBoxNormalEntrustCode));
    Pump();
    return *dalian;
  }
  // Side, open and two hands, then the price check, as the fields are filled.
  void FillOrder(NormalTicketView& view) {
    view.ComboBoxNormalEntrustBs->setCurrentIndex(0);
    view.ComboBoxNormalEntrustHd->setCurrentIndex(0);
    view.EdtNormalEntrustAmount->setText("2");
    emit view.EdtNormalEntrustAmount->textEdited("2");
    window->CheckNormalEntrustPrice();
    Pump();
  }
  // The order button, and the back end's answers up to the order's own (the code check it sends
  // again is left unanswered).
  void Order(NormalTicketView& view) {
    bool placed = false;
    auto sync = window->Model().OnStatus;
    window->Model().OnStatus = [&](const TRDisplay& d) {
      placed = placed || d.Text.find("委托发送成功") != std::string::npos;
      sync(d);
    };
    view.BtnNormalEntrust->click();
    int fn = 0;
    while ((fn = AnswerNext()) != 0 && fn != 5202) {
    }
    window->Model().OnStatus = sync;
    EXPECT_EQ(fn, 5202);
    EXPECT_TRUE(placed) << window->StatusText();
    window->SyncFromModel();
  }
  // Field n of the simulated back end's answer to a code check of `code`.
  std::string CheckedField(const std::string& code, int n) {
    sim::deltrex::Answer a = Serve(5200, "0||10001|123456|" + code + "|");
    EXPECT_EQ(a.error, '0') << a.message;
    return plat::GbkToUtf8(TrimText(GetField(plat::Utf8ToGbk(a.body), n)));
  }

  plat::testing::MessageBoxRecorder boxes;
  testing::UnhurriedClock clock;   // no page switch is refused as too fast
};

TEST_F(TicketHintWindow, TheHorizontalHintPanelShowsTheContractsFiguresUntilAnOrderIsAnswered) {
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "the last order's data is kept" : "an order empties the ticket");
    TfrmMain& w = Shown(std::string("[FormSize]\r\nEntrustStyle=1\r\n[configs]\r\nbNotClearLastOrderData=") +
                        (keep ? "1" : "0") + "\r\n");
    NormalTicketView& view = w.TicketView();
    auto* across = view.findChild<QWidget*>("pnlHintV");
    ASSERT_NE(across, nullptr);
    EXPECT_TRUE(across->isVisible());
    EXPECT_EQ(across->mapTo(w.Page("TabsNormalEntrust"), QPoint(0, 0)), QPoint(0, 31));
    EXPECT_FALSE(view.findChild<QWidget*>("pnlHintH")->isVisible());

    const sim::deltrex::Contract& c = TypeCode(view);
    EXPECT_EQ(Label("StatAccount"), "DL0001");
    EXPECT_FALSE(Label("StatEnableBala").isEmpty());
    EXPECT_EQ(Label("StatEnableBala"), Label("lblEnableBala"));
    EXPECT_EQ(Label("StatLastPrice").toStdString(), CheckedField(c.code, 8));
    EXPECT_EQ(Label("StatUpDownLimited").toStdString(), CheckedField(c.code, 25) + "~" + CheckedField(c.code, 24));
    FillOrder(view);
    EXPECT_FALSE(Label("StatMaxAmount").isEmpty());
    EXPECT_EQ(Label("StatMaxAmount"), Label("lblMaxAmount"));

    const QString account = Label("StatAccount"), funds = Label("StatEnableBala"), last = Label("StatLastPrice"),
                  limits = Label("StatUpDownLimited"), max = Label("StatMaxAmount");
    Order(view);
    EXPECT_EQ(Label("StatAccount"), keep ? account : "");
    EXPECT_EQ(Label("StatEnableBala"), keep ? funds : "");
    EXPECT_EQ(Label("StatLastPrice"), keep ? last : "");
    EXPECT_EQ(Label("StatUpDownLimited"), keep ? limits : "");
    EXPECT_EQ(Label("StatMaxAmount"), keep ? max : "");
    EXPECT_EQ(Label("lblAccount").isEmpty(), !keep);
    EXPECT_EQ(view.EdtNormalEntrustAmount->text().isEmpty(), !keep);
    // The code checked again fills the panel anew; kept hands have their price checked again.
    Pump();
    EXPECT_EQ(Label("StatAccount"), "DL0001");
    EXPECT_EQ(Label("StatUpDownLimited"), limits);
    EXPECT_EQ(Label("StatMaxAmount").isEmpty(), !keep);

    // The vertical style has no room for it.
    for (QRadioButton* b : w.findChildren<QRadioButton*>())
      if (b->text() == QString::fromUtf8("纵向排列")) b->setChecked(true);
    QApplication::processEvents();
    EXPECT_FALSE(across->isVisible());
    EXPECT_TRUE(view.findChild<QWidget*>("pnlHintH")->isVisible());
    window->FormClose();
    window.reset();
  }
  EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(TicketHintWindow, AnOrdersAnswerClearsTheSideOnlyWhenNeitherOptionKeepsIt) {
  struct Case {
    const char* ini;
    int side;   // the side's item after the answer
  } cases[] = {
      {"", 0},   // the options as shipped: the side is shown by default
      {"[configs]\r\nshowDefaultBS=0\r\n", -1},
      {"[configs]\r\nshowDefaultBS=0\r\nbNotClearLastOrderData=1\r\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    TfrmMain& w = Shown(c.ini);
    NormalTicketView& view = w.TicketView();
    TypeCode(view);
    FillOrder(view);
    Order(view);
    EXPECT_EQ(view.ComboBoxNormalEntrustBs->currentIndex(), c.side);
    // The code check sent again after the order leaves the side as the answer did.
    Pump();
    EXPECT_EQ(view.ComboBoxNormalEntrustBs->currentIndex(), c.side);
    window->FormClose();
    window.reset();
  }
}

TEST_F(TicketHintWindow, ComingBackToTheOrderPageClearsTheSideUnlessItIsShownByDefault) {
  for (auto [ini, side] : {std::pair{"", 1}, std::pair{"[configs]\r\nshowDefaultBS=0\r\n", -1}}) {
    SCOPED_TRACE(ini);
    TfrmMain& w = Shown(ini);
    NormalTicketView& view = w.TicketView();
    view.ComboBoxNormalEntrustBs->setCurrentIndex(1);
    auto* pages = qobject_cast<QTabWidget*>(w.Page("TabsEntrust")->parentWidget()->parentWidget());
    ASSERT_NE(pages, nullptr);
    pages->setCurrentWidget(w.Page("TabsQueryEntrust"));
    Pump();
    pages->setCurrentWidget(w.Page("TabsEntrust"));
    Pump();
    EXPECT_EQ(view.ComboBoxNormalEntrustBs->currentIndex(), side);
    window->FormClose();
    window.reset();
  }
  EXPECT_EQ(boxes.count(), 0u);
}

}  // namespace
}  // namespace deltrex
