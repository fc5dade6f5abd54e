// The conditional order pages inside the main window: the stop-loss page and the defaults page
// with the rights, the defaults asked once when the settings page first shows, and an order
// typed into the dialog's widgets.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "onlinetrade/main/main_window.h"
#include "onlinetrade/main/tests/offline_window.h"
#include "onlinetrade/protocol/tests/session_fakes.h"
#include "onlinetrade/widgets/new_list.h"
#include "platform/modal_form.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"

namespace deltrex {
namespace {

std::string G(std::string_view utf8) { return plat::Utf8ToGbk(utf8); }

class ConditionalPagesWindow : public testing::OfflineWindowTest {
 protected:
  // With "12" the stop pages are shown; the first test switches ClientKindText to "1" and the stop
  // order page is gone.
  ConditionalPagesWindow() : OfflineWindowTest("12") {}
  static void ShowTab(QWidget* page) {
    auto* tabs = qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget());
    // A failed ASSERT leaves only this helper, not the test that called it, so the caller runs on
    // with the tab unchanged.
    ASSERT_NE(tabs, nullptr);
    tabs->setCurrentWidget(page);
  }
};

TEST_F(ConditionalPagesWindow, WithTheRightThePagesHoldTheirListsAndButtons) {
  TfrmMain& w = Open();
  ASSERT_TRUE(w.PageShown(FramePage::StopOrders));
  ASSERT_TRUE(w.PageShown(FramePage::StopSettings));
  QWidget* stop = w.Page(FramePage::StopOrders);
  EXPECT_TRUE(stop->isAncestorOf(w.List(FrameList::StopOrders)));
  for (const char* name : {"btnStopEntrustAdd", "btnStopEntrustModi", "btnStopEntrustDetail", "BtnStopEntrustWithdrw"})
    EXPECT_NE(stop->findChild<QPushButton*>(name), nullptr) << name;
  QWidget* config = w.Page(FramePage::StopSettings);
  EXPECT_TRUE(config->isAncestorOf(w.List(FrameList::StopCodes)));
  auto* code = config->findChild<QLineEdit*>("EdtStopEntrustCodeConfig");
  ASSERT_NE(code, nullptr);
  // The code cannot be typed here; it is filled in from the list, as the next test shows.
  EXPECT_FALSE(code->isEnabled());
  // The window is destroyed before the client kind changes, so that Open builds a new one under
  // the new rights.
  window.reset();

  op.ClientKindText = "1";
  EXPECT_FALSE(Open().PageShown(FramePage::StopOrders));
}

TEST_F(ConditionalPagesWindow, TheDefaultsAreAskedOnceWhenTheSettingsPageFirstShows) {
  TfrmMain& w = Open();
  ShowTab(w.Page(FramePage::Settings));
  // Bringing up the enclosing settings page alone must not ask for the defaults.
  EXPECT_TRUE(Bodies(5437).empty());
  ShowTab(w.Page(FramePage::StopSettings));
  ShowTab(w.Page(FramePage::GeneralSettings));
  // Leaving the page and coming back must not send the request again, so the count stays at one.
  ShowTab(w.Page(FramePage::StopSettings));
  EXPECT_EQ(Bodies(5437).size(), 1u);
  w.HandleAnswerData(testing::AnswerPacket(5437, "0|cu2701|1|5||3||||4|\r\n"), 0);
  // The row keeps fields 1, 2, 3, 5 and 9 of the answer; the leading "0" and the empty fields
  // between them are dropped. The first row's code then appears in the edit.
  EXPECT_EQ(w.List(FrameList::StopCodes)->Lines(), (StringList{"cu2701|1|5|3|4|"}));
  EXPECT_EQ(w.Page(FramePage::StopSettings)->findChild<QLineEdit*>("EdtStopEntrustCodeConfig")->text(), "cu2701");
}

TEST_F(ConditionalPagesWindow, AnOrderTypedIntoTheDialogIsSentAndTheListAskedAfterIt) {
  TfrmMain& w = Open();
  plat::testing::MessageBoxRecorder boxes;
  int shown = 0;
  // The responder stands in for the user: it gets the dialog instead of a modal loop, fills and
  // confirms it, and its return value becomes the dialog's result.
  plat::ModalFormResponder previous = plat::SetModalFormResponder([&](QDialog& form) {
    ++shown;
    EXPECT_EQ(form.objectName(), "frmStopEntrust");
    auto set = [&](const char* name, const char* text) {
      auto* e = form.findChild<QLineEdit*>(name);
      if (!e) {
        ADD_FAILURE() << name;
        return;
      }
      e->setText(QString::fromUtf8(text));
    };
    set("EdtStopEntrustCode", "cu2701");
    set("EdtStopEntrustAmount", "2");
    set("EdtStopEntrustPrice", "3000");
    set("EdtLossSpringPrice", "2990");
    set("EdtStopLossEntrustPrice", "2980");
    set("EdtProfitSpringPrice", "3001");
    set("EdtStopProfitEntrustPrice", "3010");
    form.findChild<QCheckBox*>("CheckBoxProfit")->click();   // unticked: sent as "0"
    form.findChild<QPushButton*>("BtnStopEntrust")->click();
    return plat::mrCancel;
  });
  w.Page(FramePage::StopOrders)->findChild<QPushButton*>("btnStopEntrustAdd")->click();
  // The lambda refers to locals of this test, so the previous responder goes back before they end.
  plat::SetModalFormResponder(previous);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(boxes.count(), 0u);
  // The confirm button ran the code and price checks first.
  EXPECT_EQ(Bodies(5200).size(), 1u);
  EXPECT_EQ(Bodies(5201).size(), 1u);
  // With the profit box unticked a "0" follows 2980, and the typed 3001 and 3010 do not appear in
  // the request at all.
  EXPECT_EQ(Bodies(5438),
            (std::vector<std::string>{"0||10001|123456|cu2701|1|1|3000|2|1|2990|1|1|2980|0|1|1|0|20261218|\r\n"}));
  EXPECT_FALSE(w.Model().IsDialogOpen(TradeDialog::StopOrder));

  // The accepted order, serial 41, makes the window ask for the stop list by itself; the test
  // sends no query of its own.
  w.HandleAnswerData(testing::AnswerPacket(5438, "0|41|\r\n"), 0);
  ASSERT_EQ(Bodies(5439).size(), 1u);
  w.HandleAnswerData(
      testing::AnswerPacket(5439, "0|20261218|41|1|1|cu2701|1|1|3000|2|1|0|0|2990|1|1|2980|0|1|1|0|20261218||\r\n"), 0);
  EXPECT_EQ(w.List(FrameList::StopOrders)->Lines().size(), 1u);
  EXPECT_EQ(w.StatusText(), "止损止盈委托成功，组合流水号：41");
}

TEST_F(ConditionalPagesWindow, TheStopListPagesFromItsLastRowAndDrawsItsRowsByState) {
  TfrmMain& w = Open();
  w.Conditionals().Lists().Query(ConditionalKind::Stop);
  // A printf pattern whose two %s take the serial and the state. The leading "0" of each answer
  // line is added when the line is appended.
  const std::string row = "|20261218|%s|%s|1|cu2701|1|1|3000|2|1|0|0|2990|1|1|2980|3010|1|1|3020|20261218||\r\n";
  std::string body;
  for (auto [serial, status] : {std::pair{"41", "1"}, std::pair{"40", "6"}}) {
    char line[256];
    std::snprintf(line, sizeof line, row.c_str(), serial, status);
    body += "0" + std::string(line);
  }
  w.HandleAnswerData(testing::AnswerPacket(5439, body), 0);
  TCustomNewList* list = w.List(FrameList::StopOrders);
  ASSERT_EQ(list->RowCount(), 2);
  EXPECT_EQ(w.Model().dialogs.stopLossShown.diff.Text, "10");   // the first row's parameters

  // A row whose state reads "取消" is red in every column; a buy is otherwise green.
  w.Model().stopOrderRows.Lines[1] = FieldsRow({"20261218", "40", G("取消"), G("未触发"), "cu2701", G("买入")});
  // The model row was changed directly, so Sync is needed to carry it into the list before the
  // colours are read.
  w.Conditionals().Sync();
  int side = -1;
  // The column is found by its tag, not by a fixed position. If none matches, side stays -1 and
  // the ASSERT stops the test before it is used as an index.
  for (int c = 0; c < list->ColumnCount(); ++c)
    if (list->Column(c).tag == 6) side = c;
  ASSERT_GE(side, 0);
  // Colours are stored as blue, green, red from the high byte down, so 0x0000FF is red.
  EXPECT_EQ(list->DrawInfo(1, side, false).text, 0x0000FFu);
  EXPECT_EQ(list->DrawInfo(0, side, false).text, 0x008000u);

  list->SetFocusedRow(0);
  // Key 40 is the down arrow. On row 0 there is still a row below, so the key is left to the list
  // and nothing is asked.
  EXPECT_FALSE(list->onKeyDown(40, false, false, false));
  EXPECT_EQ(Bodies(5439).size(), 1u);
  list->SetFocusedRow(1);
  EXPECT_TRUE(list->onKeyDown(40, false, false, false));
  ASSERT_EQ(Bodies(5439).size(), 2u);
  // On the last row the key asks for the next page, and the request carries that row's serial, 40,
  // as the place to go on from.
  EXPECT_EQ(Bodies(5439).back(), "0||10001|123456|20261218|20261218|40|2|");
}

}  // namespace
}  // namespace deltrex
