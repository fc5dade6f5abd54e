// Order entry inside the main window over the simulated back end: where the general order form
// puts the focus after its order's answer, the arbitrage dialog's side checks and its second hands.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include "onlinetrade/main/main_window.h"
#include "onlinetrade/main/tests/window_back_end.h"
#include "platform/modal_form.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/text.h"

namespace deltrex {
namespace {

class OrderEntryWindow : public ::testing::Test, protected testing::WindowBackEnd {
 protected:
  const sim::deltrex::Contract& ContractOn(char exchange) {
    for (const sim::deltrex::Contract& c : book.Contracts())
      if (c.exchange == exchange && c.last > 0) return c;
    ADD_FAILURE() << exchange;
    return book.Contracts().front();
  }
  std::vector<std::string> Bodies(int function) const {
    std::vector<std::string> bodies;
    for (const std::string& p : link.sent)
      if (testing::FakeLink::FunctionOf(p) == function) bodies.push_back(testing::FakeLink::BodyOf(p));
    return bodies;
  }
  static void Type(QLineEdit* edit, const QString& text) {
    edit->setText(text);
    emit edit->textEdited(text);
  }
};

TEST_F(OrderEntryWindow, TheGeneralFormsOrderAnswerMovesTheFocus) {
  plat::testing::MessageBoxRecorder boxes;
  const sim::deltrex::Contract& zhengzhou = ContractOn('1');
  struct Case {
    std::string code;
    const char* focused;   // after the answer
  } cases[] = {
      {"zz9999", "edtnewCombineEntrustAmount"},   // refused: the amount is typed again
      {zhengzhou.code, "ComboBoxExchtype"},        // placed: the next order starts at the exchange
  };
  TfrmMain& w = Open();
  w.CombinationPages().btnNewCombineEntrustClick();
  TfrmnewCombineEntrust* form = w.CombinationPages().GeneralFormWindow();
  ASSERT_NE(form, nullptr);
  for (const Case& c : cases) {
    Type(form->edtcontractcode, QString::fromStdString(c.code));
    Type(form->edtnewCombineEntrustPrice, QString::number(zhengzhou.last));
    Type(form->edtnewCombineEntrustAmount, "1");
    form->btnNewCombineEntrust->setFocus();
    const std::size_t sent = link.sent.size();
    form->btnNewCombineEntrust->click();
    ASSERT_EQ(link.sent.size(), sent + 1) << c.code << " " << form->Form().StatxHint;
    ASSERT_EQ(testing::FakeLink::FunctionOf(link.sent.back()), 5509);
    Pump();
    ASSERT_NE(form->focusWidget(), nullptr) << c.code;
    EXPECT_EQ(form->focusWidget()->objectName().toStdString(), c.focused) << c.code << " " << w.StatusText();
  }
}

// The side lists are filled as the dialog opens, which must not run their checks: a side is
// checked with the contract it trades, once the user has typed it.
TEST_F(OrderEntryWindow, TheArbitrageSideIsCheckedOnlyWithATypedCode) {
  plat::testing::MessageBoxRecorder boxes;
  const std::string code = ContractOn('1').code;
  // The contract of every 5201 sent, after the four leading fields and the exchange.
  auto sideChecks = [&] {
    std::vector<std::string> codes;
    for (const std::string& body : Bodies(5201)) {
      std::size_t at = 0;
      for (int field = 0; field < 5 && at != std::string::npos; ++field) at = body.find('|', at + (field > 0));
      codes.push_back(at == std::string::npos ? "?" : body.substr(at + 1, body.find('|', at + 1) - at - 1));
    }
    return codes;
  };
  TfrmMain& w = Open();
  w.Model().ActiveEntrustPage = TradeView::Arbitrage;
  std::vector<std::string> opened, changed;
  int priceKind = -1, priceKind2 = -1;
  plat::ModalFormResponder previous = plat::SetModalFormResponder([&](QDialog& form) {
    Pump();
    opened = sideChecks();
    auto* edit = form.findChild<QLineEdit*>("EdtCode");
    auto* side = form.findChild<QComboBox*>("CBoBs");
    if (!edit || !side) {
      ADD_FAILURE() << "fields";
      return plat::mrCancel;
    }
    edit->setText(QString::fromStdString(code));
    emit edit->textEdited(edit->text());
    // The user picks "2 卖出" from the list.
    side->setCurrentIndex(1);
    emit side->activated(1);
    Pump();
    changed = sideChecks();
    // A sell trades at the best bid ("3 买入价") and its buy leg at the best ask ("4 卖出价").
    priceKind = form.findChild<QComboBox*>("CboSpringPriceType")->currentIndex();
    priceKind2 = form.findChild<QComboBox*>("CboSpringPriceType2")->currentIndex();
    return plat::mrCancel;
  });
  w.Page(FramePage::Arbitrage)->findChild<QPushButton*>("btnArbitrageEntrustAdd")->click();
  plat::SetModalFormResponder(previous);
  EXPECT_EQ(opened, std::vector<std::string>{});
  EXPECT_EQ(changed, std::vector<std::string>{code});
  EXPECT_EQ(priceKind, 2);
  EXPECT_EQ(priceKind2, 3);
}

// The second hands are the first hands copied; the first hands were checked before the second
// contract was known, so the confirm tests them against that contract's own maximum.
TEST_F(OrderEntryWindow, TheArbitrageConfirmChecksTheSecondHands) {
  plat::testing::MessageBoxRecorder boxes;
  // Two months of one product, at one price so that either leg order is a fair spread.
  std::vector<sim::deltrex::Contract>& all = book.Contracts();
  auto prefix = [](const std::string& code) { return code.substr(0, code.find_first_of("0123456789")); };
  sim::deltrex::Contract *first = nullptr, *second = nullptr;
  for (std::size_t i = 1; i < all.size() && !first; ++i)
    if (all[i].last > 0 && all[i - 1].last > 0 && prefix(all[i].code) == prefix(all[i - 1].code))
      first = &all[i - 1], second = &all[i];
  ASSERT_NE(first, nullptr);
  first->max_lots = 50;
  second->max_lots = 5;
  second->last = first->last;
  struct Case {
    const char* hands;
    bool sent;
    const char* box;
  } cases[] = {
      {"6", false, "委托手数大于最大开仓量[5]！"},
      {"5", true, ""},
  };
  TfrmMain& w = Open();
  // The page is never offered; its dialog's checks are answered as if it were in front.
  w.Model().ActiveEntrustPage = TradeView::Arbitrage;
  for (const Case& c : cases) {
    const std::size_t shown = boxes.count();
    std::string second2;
    const std::size_t orders = Bodies(5450).size();
    plat::ModalFormResponder previous = plat::SetModalFormResponder([&](QDialog& form) {
      auto check = [&](const char* name) {
        auto* field = form.findChild<QWidget*>(name);
        if (!field) return ADD_FAILURE() << name;
        w.InputFields().CheckInputField("frmArbitrageEntrust", field);
        Pump();
      };
      auto type = [&](const char* name, const std::string& text) {
        auto* e = form.findChild<QLineEdit*>(name);
        if (!e) return ADD_FAILURE() << name;
        e->setText(QString::fromStdString(text));
        emit e->textEdited(e->text());
      };
      type("EdtCode", first->code);
      check("EdtCode");
      check("CBoBs");
      type("EdtAmount", c.hands);
      check("EdtAmount");
      type("EdtCode2", second->code);
      check("EdtCode2");
      check("CBoBs2");
      form.findChild<QPushButton*>("BtnStopEntrust")->click();
      second2 = form.findChild<QLineEdit*>("EdtAmount2")->text().toStdString();
      return plat::mrCancel;
    });
    w.Page(FramePage::Arbitrage)->findChild<QPushButton*>("btnArbitrageEntrustAdd")->click();
    plat::SetModalFormResponder(previous);
    EXPECT_EQ(second2, c.hands);
    EXPECT_EQ(Bodies(5450).size(), orders + (c.sent ? 1 : 0)) << c.hands << " " << w.StatusText();
    EXPECT_EQ(boxes.count() > shown ? boxes.last().text : std::string(), c.box) << c.hands;
  }
}

}  // namespace
}  // namespace deltrex
