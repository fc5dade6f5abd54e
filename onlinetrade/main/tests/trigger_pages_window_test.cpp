// The trigger order pages and the holdings shortcuts inside the main window: the pages and the
// holdings button follow the rights, a price-triggered order typed into its dialog is sent, and
// a double click on a holding fills the ticket.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <map>
#include <string>
#include <vector>

#include "onlinetrade/main/main_window.h"
#include "onlinetrade/main/tests/offline_window.h"
#include "onlinetrade/protocol/tests/session_fakes.h"
#include "onlinetrade/widgets/new_list.h"
#include "platform/menu.h"
#include "platform/modal_form.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"

namespace deltrex {
namespace {

// The list rows and the model's control items hold GBK while the literals here are UTF-8, so
// Chinese text put into a row or compared with a raw item has to pass through this first; an
// unconverted literal would not match byte for byte.
std::string G(std::string_view utf8) { return plat::Utf8ToGbk(utf8); }

class TriggerPagesWindow : public testing::OfflineWindowTest {
 protected:
  TriggerPagesWindow() : OfflineWindowTest("34") {}
  // A missing edit is recorded as a failure and the call returns, so a responder using this still
  // goes on to give the dialog its result. setText raises textChanged but not textEdited, so
  // handlers that wait for real typing do not run from here.
  static void Set(QDialog& form, const char* name, const char* text) {
    auto* e = form.findChild<QLineEdit*>(name);
    if (!e) return ADD_FAILURE() << name;
    e->setText(QString::fromUtf8(text));
  }
};

TEST_F(TriggerPagesWindow, ThePagesAndTheHoldingsButtonFollowTheRights) {
  TfrmMain& w = Open();
  struct Page {
    FramePage page;
    std::vector<const char*> buttons;
  } pages[] = {
      {FramePage::PriceTrigger,
       {"btnPriceSpringEntrustAdd", "btnPriceSpringEntrustModi", "btnPriceSpringEntrustDetail",
        "btnPriceSpringEntrustWithdrw"}},
      {FramePage::FillTrigger, {"btnBusinSpringEntrustAdd", "btnBusinSpringEntrustDetail", "BtnBusinSpringEntrustWotdrw"}},
      {FramePage::Arbitrage,
       {"btnArbitrageEntrustAdd", "btnArbitrageEntrustModi", "btnArbitrageEntrustCancel", "btnArbitrageEntrustDetail"}},
  };
  for (const Page& p : pages) {
    // findChild also reaches widgets on a page that is not shown, so the arbitrage buttons are
    // required here although that page is expected to be hidden below.
    for (const char* name : p.buttons) EXPECT_NE(w.Page(p.page)->findChild<QPushButton*>(name), nullptr) << name;
  }
  EXPECT_TRUE(w.PageShown(FramePage::PriceTrigger));
  EXPECT_TRUE(w.PageShown(FramePage::FillTrigger));
  EXPECT_FALSE(w.PageShown(FramePage::Arbitrage));
  EXPECT_EQ(w.Page(FramePage::FillTrigger)->findChild<QPushButton*>("btnBusinSpringEntrustModi"), nullptr);
  auto* button = w.findChild<QPushButton*>("btnPriceSpring");
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->isHidden());
  EXPECT_NE(w.findChild<QPushButton*>("btnDropOpen"), nullptr);
  // The first window is closed and destroyed before the second Open. From here on w and button
  // refer to destroyed objects, and only the reference returned by the next Open may be used.
  window->FormClose();
  window.reset();

  // The client kind changes while no window exists, so the second window is opened under it from
  // the start. The holdings button is still created then and is only hidden, unlike the fill
  // trigger page's modify button, which does not exist at all.
  op.ClientKindText = "1";
  TfrmMain& without = Open();
  EXPECT_FALSE(without.PageShown(FramePage::PriceTrigger));
  EXPECT_FALSE(without.PageShown(FramePage::FillTrigger));
  EXPECT_TRUE(without.findChild<QPushButton*>("btnPriceSpring")->isHidden());
}

TEST_F(TriggerPagesWindow, APriceTriggerTypedIntoTheDialogIsSent) {
  TfrmMain& w = Open();
  plat::testing::MessageBoxRecorder boxes;
  int shown = 0;
  // The responder stands in for the user while the modal dialog is up: it runs inside the click
  // that opens the form, and its return value is the dialog's result. By the time that click
  // returns, the order has been typed, confirmed and the form dismissed.
  plat::ModalFormResponder previous = plat::SetModalFormResponder([&](QDialog& form) {
    ++shown;
    EXPECT_EQ(form.objectName(), "frmPriceSpringEntrust");
    Set(form, "EdtPriceSpringEntrustCode", "cu2701");
    Set(form, "EdtComparePrice", "2990");
    Set(form, "EdtPriceSpringEntrustAmount", "2");
    Set(form, "EdtPriceSpringLimitedPrice", "2980");
    form.findChild<QPushButton*>("BtnStopEntrust")->click();
    // The confirm button's own handler does the sending, so the dialog can end with cancel and the
    // order is still expected among the sent requests.
    return plat::mrCancel;
  });
  w.Page(FramePage::PriceTrigger)->findChild<QPushButton*>("btnPriceSpringEntrustAdd")->click();
  // The responder captures locals of this test by reference, so the previous one must be back in
  // place before they go out of scope; a later dialog would otherwise call into dead variables.
  plat::SetModalFormResponder(previous);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(boxes.count(), 0u);
  // The confirm button ran the code and limit price checks first.
  EXPECT_EQ(Bodies(5200).size(), 1u);
  EXPECT_EQ(Bodies(5455).size(), 1u);
  // The typed values can be followed into the body: the code cu2701 is the fifth field, the amount
  // 2 the eighth, the compare price 2990 the twelfth and the limit price 2980 the fifteenth. The
  // other fields come from the session and from what the dialog had selected.
  EXPECT_EQ(Bodies(5442),
            (std::vector<std::string>{"0||10001|123456|cu2701|1|1|2|1|1|1|2990|1|1|2980|0|20261218|\r\n"}));
  EXPECT_FALSE(w.Model().IsDialogOpen(TradeDialog::PriceTrigger));
}

// A quick-code digit typed into a dialog expands in its code fields, and in no other edit.
TEST_F(TriggerPagesWindow, AQuickCodeDigitExpandsInTheDialogsCodeFieldsOnly) {
  TfrmMain& w = Open();
  // This binds the digit 1 to cu0509, so the same keystroke must become cu0509 in a code edit and
  // stay 1 in an amount or price edit.
  w.SettingsPages().QuickCodeEdit(false, 1)->setText("cu0509");
  struct Case {
    FramePage page;
    const char* add;
    std::vector<std::pair<const char*, const char*>> typed;   // edit, its text after the digit
  } cases[] = {
      {FramePage::PriceTrigger, "btnPriceSpringEntrustAdd",
       {{"EdtPriceSpringEntrustCode", "cu0509"}, {"EdtPriceSpringEntrustAmount", "1"}, {"EdtComparePrice", "1"}}},
      {FramePage::FillTrigger, "btnBusinSpringEntrustAdd",
       {{"EdtCode", "cu0509"}, {"EdtCode2", "cu0509"}, {"EdtAmount", "1"}, {"EdtPrice", "1"}}},
      {FramePage::Arbitrage, "btnArbitrageEntrustAdd", {{"EdtCode", "cu0509"}, {"EdtCode2", "cu0509"}, {"EdtAmount2", "1"}}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> texts, expected;
    plat::ModalFormResponder previous = plat::SetModalFormResponder([&](QDialog& form) {
      for (auto [name, after] : c.typed) {
        expected.push_back(std::string(name) + '=' + after);
        auto* e = form.findChild<QLineEdit*>(name);
        // A missing edit leaves an entry that cannot equal the expected one, so the final
        // comparison names it and the remaining edits are still tried.
        if (!e) {
          texts.push_back(std::string(name) + " missing");
          continue;
        }
        e->setText("1");
        // Setting the text from code does not raise textEdited, so it is emitted by hand to reach
        // the handlers a keystroke would reach. The edit is read back afterwards because such a
        // handler may have replaced the digit.
        emit e->textEdited("1");
        texts.push_back(std::string(name) + '=' + e->text().toStdString());
      }
      return plat::mrCancel;
    });
    w.Page(c.page)->findChild<QPushButton*>(c.add)->click();
    plat::SetModalFormResponder(previous);
    EXPECT_EQ(texts, expected) << c.add;
  }
}

// A dialog takes a second request for the field the user has left, as it took the first.
TEST_F(TriggerPagesWindow, ADialogTakesARepeatedFocusRequestAgain) {
  TfrmMain& w = Open();
  std::vector<std::string> focused;
  plat::ModalFormResponder previous = plat::SetModalFormResponder([&](QDialog& form) {
    auto* amount = form.findChild<QLineEdit*>("EdtPriceSpringEntrustAmount");
    auto* code = form.findChild<QLineEdit*>("EdtPriceSpringEntrustCode");
    // The comma records the failure and still hands the dialog a result, which the responder must
    // return on every path.
    if (!amount || !code) return ADD_FAILURE(), plat::mrCancel;
    for (int round = 0; round < 2; ++round) {
      // The request is made on the model and reaches the edit only through SyncFromModel. The
      // second round asks for the same control again, so a sync that merely compared the request
      // with the last one served would leave the focus on the code edit.
      w.Model().FocusIfEnabled(w.Model().dialogs.priceTrigger.amount);
      w.SyncFromModel();
      focused.push_back(form.focusWidget() ? form.focusWidget()->objectName().toStdString() : "");
      code->setFocus();
      // This sync has no new request behind it and must leave the focus where the user put it. If
      // the served request stayed pending, the amount edit would take the focus back and the
      // second and fourth entries would be wrong.
      w.SyncFromModel();
      focused.push_back(form.focusWidget() ? form.focusWidget()->objectName().toStdString() : "");
    }
    return plat::mrCancel;
  });
  w.Page(FramePage::PriceTrigger)->findChild<QPushButton*>("btnPriceSpringEntrustAdd")->click();
  plat::SetModalFormResponder(previous);
  EXPECT_EQ(focused, (std::vector<std::string>{"EdtPriceSpringEntrustAmount", "EdtPriceSpringEntrustCode",
                                               "EdtPriceSpringEntrustAmount", "EdtPriceSpringEntrustCode"}));
}

TEST_F(TriggerPagesWindow, TheDialogsOpenFromTheirPagesAndTheHoldingsPage) {
  TfrmMain& w = Open();
  std::vector<std::string> shown;
  std::string hands;
  // The fill-triggered dialog's contract panels each sit in their captioned group.
  std::map<std::string, std::vector<std::string>> grouped;
  plat::ModalFormResponder previous = plat::SetModalFormResponder([&](QDialog& form) {
    shown.push_back(form.objectName().toStdString());
    for (const char* name : {"GroupBox1", "GroupBox2"})
      if (auto* group = form.findChild<QGroupBox*>(name)) {
        grouped[name].push_back(group->title().toStdString());
        // Labels without an object name are skipped, so the comparison covers the group's title
        // followed by its named labels in child order.
        for (auto* e : group->findChildren<QLabel*>())
          if (!e->objectName().isEmpty()) grouped[name].push_back(e->objectName().toStdString());
      }
    if (auto* amount = form.findChild<QLineEdit*>("EdtPriceSpringEntrustAmount"))
      hands = amount->text().toStdString();
    return plat::mrCancel;
  });
  w.Page(FramePage::FillTrigger)->findChild<QPushButton*>("btnBusinSpringEntrustAdd")->click();
  w.Page(FramePage::Arbitrage)->findChild<QPushButton*>("btnArbitrageEntrustAdd")->click();
  TCustomNewList* list = w.List(FrameList::Holdings);
  list->ClearLines();
  list->AddLines({FieldsRow({"cu2701", G("买入"), "2", "7", "9", "9", "0", "0", "0", "0", "A3", "0", "3"})});
  // The list widget and the model each keep the holdings, so both get the same lines; the focused
  // row then picks the holding the button passes to the dialog. Of the row's 2 and 7 hands, the
  // dialog is expected to offer 2.
  w.Model().bank.query.holdings.Rows = list->Lines();
  list->SetFocusedRow(0);
  w.findChild<QPushButton*>("btnPriceSpring")->click();
  plat::SetModalFormResponder(previous);
  EXPECT_EQ(shown, (std::vector<std::string>{"frmBusinSpringEntrust", "frmArbitrageEntrust", "frmPriceSpringEntrust"}));
  EXPECT_EQ(hands, "2");   // the hands opened today, closed as such on Shanghai
  EXPECT_EQ(grouped["GroupBox1"], (std::vector<std::string>{"原始委托", "lblEnableBala", "lblDownLimited", "lblUpLimited",
                                                             "lblMaxAmount"}));
  EXPECT_EQ(grouped["GroupBox2"], (std::vector<std::string>{"成交触发单", "lblEnableBala2", "lblDownLimited2",
                                                             "lblUpLimited2", "lblMaxAmount2"}));
  EXPECT_TRUE(Bodies(5442).empty());
  EXPECT_TRUE(w.Model().OpenDialogs.empty());
}

// While a conditional list has the focus its popup offers the list style, 撤消指令, 全部撤单 and
// the order detail; the detail item asks for the selected order's detail.
TEST_F(TriggerPagesWindow, AConditionalListOffersItsPopupItemsWhileFocused) {
  TfrmMain& w = Open();
  plat::testing::MessageBoxRecorder boxes;
  TCustomNewList* list = w.List(FrameList::PriceTriggers);
  QWidget* quotes = w.List(FrameList::ShanghaiQuotes);
  ASSERT_TRUE(list && quotes);
  // Collects the captions of the visible actions in the order listed, leaving out absent and
  // hidden ones. Comparing the whole result therefore also proves that the price change item is
  // not offered on a conditional list.
  auto offered = [&] {
    std::vector<std::string> names;
    using enum FocusMenuItem;
    for (FocusMenuItem item : {ListStyle, ModifyPrice, Cancel, CancelAll, OrderDetail})
      if (QAction* a = w.FocusMenus().FocusMenuAction(item); a && a->isVisible()) names.push_back(a->text().toStdString());
    return names;
  };
  // The focus change is reported directly as a pair of old and new widget, so the test needs
  // neither an active window nor real keyboard focus.
  w.FocusMenus().FocusMoved(nullptr, list);
  EXPECT_EQ(offered(), (std::vector<std::string>{"抬头、字体等格式", "撤消指令", "全部撤单", "查看委托明细"}));

  w.Model().ActivePage = TradeView::Tickets;
  w.Model().ActiveEntrustPage = TradeView::PriceTrigger;
  list->ClearLines();
  list->AddLines({FieldsRow({"20261218", "7", G("运行中"), G("未触发"), "cu2701"})});
  w.Model().priceTriggerRows.Lines = list->Lines();
  w.Model().priceTriggerRows.ItemIndex = 0;
  // The popup is answered with the id of the item bearing this caption, as if the trader had
  // picked it. The request checked below must then carry 20261218 and 7, the first two fields of
  // the selected row.
  auto previous = plat::SetPopupMenuResponder([](const plat::PopupMenuRequest& r) { return r.IdOf("查看委托明细"); });
  emit list->customContextMenuRequested(QPoint(5, 5));
  plat::SetPopupMenuResponder(previous);
  ASSERT_EQ(Bodies(5430).size(), 1u) << (boxes.count() ? boxes.last().text : "");
  EXPECT_NE(Bodies(5430)[0].find("20261218|7|3|"), std::string::npos) << Bodies(5430)[0];

  w.FocusMenus().FocusMoved(list, quotes);
  EXPECT_EQ(offered(), (std::vector<std::string>{"抬头、字体等格式"}));   // the quote list's own
  // One action serves both kinds of list under two captions, so leaving the conditional list must
  // restore the ordinary one even though the action is hidden at this point.
  EXPECT_EQ(w.FocusMenus().FocusMenuAction(FocusMenuItem::Cancel)->text().toStdString(), "撤单");
}

TEST_F(TriggerPagesWindow, ADoubleClickOnAHoldingFillsTheTicket) {
  TfrmMain& w = Open();
  TCustomNewList* list = w.List(FrameList::Holdings);
  ASSERT_NE(list, nullptr);
  list->ClearLines();
  list->AddLines({FieldsRow({"cu2701", G("买入"), "0", "7", "7", "7", "0", "0", "0", "0", "A3", "0", "3"}),
                  FieldsRow({"m2705", G("卖出"), "0", "1500", "1500", "1500", "0", "0", "0", "0", "A2", "0", "2"})});
  w.Model().bank.query.holdings.Rows = list->Lines();   // as the holdings answer leaves them
  // Finds a column by its tag instead of its position, so the test does not depend on the order in
  // which the list shows its columns. It gives -1 when no column has the tag, hence the check
  // before the first use.
  auto columnOf = [&](int tag) {
    for (int c = 0; c < list->ColumnCount(); ++c)
      if (list->Column(c).tag == tag) return c;
    return -1;
  };
  ASSERT_GE(columnOf(3), 0);
  emit list->doubleClicked(list->model()->index(0, columnOf(3)));
  EXPECT_EQ(w.Model().ticket.normal.code.Text, "cu2701");
  const SessionModel::Control& hd = w.Model().ticket.normal.openClose;
  ASSERT_GE(hd.ItemIndex, 0);
  EXPECT_EQ(hd.Items[hd.ItemIndex], G("2 平仓"));
  EXPECT_EQ(w.Model().ticket.normal.amount.Text, "7");
  EXPECT_EQ(w.Model().ActiveEntrustPage, TradeView::NormalTicket);

  emit list->doubleClicked(list->model()->index(1, columnOf(5)));
  // The second holding has 1500 hands, but the ticket is filled with 1000, so the amount is
  // capped; the 7 hands of the first row pass unchanged.
  EXPECT_EQ(w.Model().ticket.normal.amount.Text, "1000");
}

// A double click on a merged holding closes the side of the clicked column; on Shanghai today's
// hands go first as close-today.
TEST_F(TriggerPagesWindow, ADoubleClickOnAMergedHoldingClosesTheClickedSide) {
  TfrmMain& w = Open();
  plat::testing::MessageBoxRecorder boxes;
  TCustomNewList* list = w.List(FrameList::CombinationHoldings);
  ASSERT_NE(list, nullptr);
  list->ClearLines();
  list->AddLines({FieldsRow({"cu2701", "3", "1", "5", "2", "0", "0", "0", "3"}),
                  FieldsRow({"m2705", "0", "0", "1,200", "0", "0", "0", "0", "2"})});
  w.Model().bank.query.combinedHoldings.Rows = list->Lines();
  auto columnOf = [&](int tag) {
    for (int c = 0; c < list->ColumnCount(); ++c)
      if (list->Column(c).tag == tag) return c;
    return -1;
  };
  // Tags 2 to 5 point at the row's 3, 1, 5 and 2. Clicking the 5 still gives 3 hands as
  // close-today, and clicking the 2 gives 1. The second row has none from today, so its 1,200 is
  // read despite the comma, capped to 1000 and closed with the plain flag.
  struct Case {
    int row, tag;
    const char *code, *side, *hd, *hands;
  } cases[] = {
      {0, 2, "cu2701", "2 卖出", "4 平今仓", "3"}, {0, 3, "cu2701", "1 买入", "4 平今仓", "1"},
      {0, 4, "cu2701", "2 卖出", "4 平今仓", "3"}, {0, 5, "cu2701", "1 买入", "4 平今仓", "1"},
      {1, 4, "m2705", "2 卖出", "2 平仓", "1000"},
  };
  // An index outside the items gives an empty string, so a control left unselected shows up as a
  // failed comparison and not as an out-of-range read.
  auto item = [&](const SessionModel::Control& c) {
    return c.ItemIndex >= 0 && c.ItemIndex < static_cast<int>(c.Items.size()) ? plat::GbkToUtf8(c.Items[c.ItemIndex])
                                                                              : std::string();
  };
  for (const Case& c : cases) {
    ASSERT_GE(columnOf(c.tag), 0) << c.tag;
    // Cleared before each click, so hands left by an earlier case cannot satisfy this one.
    w.Model().ticket.normal.amount.Text.clear();
    emit list->doubleClicked(list->model()->index(c.row, columnOf(c.tag)));
    EXPECT_EQ(w.Model().ticket.normal.code.Text, c.code) << c.tag;
    EXPECT_EQ(item(w.Model().ticket.normal.side), c.side) << c.row << " " << c.tag;
    EXPECT_EQ(item(w.Model().ticket.normal.openClose), c.hd) << c.row << " " << c.tag;
    EXPECT_EQ(w.Model().ticket.normal.amount.Text, c.hands) << c.row << " " << c.tag;
  }
  EXPECT_EQ(boxes.count(), 0u);
  // The clicked column holds 0 although the same row has 1,200 under tag 4. The click is refused
  // with a message and does not fall back on the other column.
  emit list->doubleClicked(list->model()->index(1, columnOf(2)));
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "没有可平仓量！");
}

}  // namespace
}  // namespace deltrex
