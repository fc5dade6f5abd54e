// The general order form and the combination quote board inside the main window: the button,
// the row pick, the code settings page and its file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>

#include "onlinetrade/main/list_layouts.h"
#include "onlinetrade/main/main_window.h"
#include "onlinetrade/protocol/tests/session_fakes.h"
#include "onlinetrade/widgets/new_list.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"

namespace deltrex {
namespace {

// Rows, files and answers hold GBK while the literals here are UTF-8, so expected rows pass
// through G. Widget texts are compared as UTF-8 and do not.
std::string G(std::string_view utf8) { return plat::Utf8ToGbk(utf8); }

class CombinationWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    op.ClientNo = 10001;
    op.ClientName = G("张三");
    op.PasswordKind = 1;
    op.ShowQuotes = true;
    op.ClientKindText = "15";
    op.ReadyToSend = true;
    op.ServerAddress = op.PriceServerAddress = "127.0.0.1";
    options.ProgramDir = dir.path();
    options.LayoutStore = dir / "layouts.ini";
    options.Screen = {1280, 1024};
    options.ManualTimer = true;
    // The file sits in a folder named after ClientNo and must exist before a window is built,
    // since the window loads its combination rows from it.
    dir.Write("10001/SelectPriceArbiCode.ini",
              G("SP m2701&m2705|大连|\r\nSR701&SR705|郑州|\r\nIF2701&IF2703|中金|\r\n"));
    // The source reads ticks at every call, so a test moves time by adding to the member.
    plat::SetTickCountSource([this] { return ticks; });
  }
  // The lambda holds this fixture's address, so it has to be removed before the fixture is
  // destroyed.
  void TearDown() override { plat::SetTickCountSource(nullptr); }
  int LastFunction() const { return link.sent.empty() ? 0 : testing::FakeLink::FunctionOf(link.sent.back()); }

  plat::testing::TempDir dir;
  TROperator op;
  testing::FakeLink link;
  MainWindowOptions options;
  std::uint32_t ticks = 100000;
};

TEST_F(CombinationWindow, GeneralOrderButtonOpensOneForm) {
  TfrmMain w(op, link, options);
  ASSERT_EQ(w.CombinationPages().GeneralFormWindow(), nullptr);
  w.CombinationPages().btnNewCombineEntrustClick();
  TfrmnewCombineEntrust* form = w.CombinationPages().GeneralFormWindow();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->windowTitle().toStdString(), "通用下单");
  EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(form->Form().ClearAfterOrder);
  // A second click while the form is open must return the same window, not build another.
  w.CombinationPages().btnNewCombineEntrustClick();
  EXPECT_EQ(w.CombinationPages().GeneralFormWindow(), form);
  form->close();
  // The pointer is cleared only once the event loop has run, so wait up to 2000 ms for it. form
  // must not be used after the close.
  plat::testing::PumpUntil([&] { return w.CombinationPages().GeneralFormWindow() == nullptr; }, 2000);
  EXPECT_EQ(w.CombinationPages().GeneralFormWindow(), nullptr);
}

TEST_F(CombinationWindow, RowPickFillsTheFormAndChecksTheCombination) {
  TfrmMain w(op, link, options);
  const StringList& rows = w.Model().system.combinations.Rows;
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(GetField(rows[2], 0), "");   // 中金 rows keep their own (empty) legs
  // Price records change the rows only while the combination tab is shown, so the tab is chosen
  // before the record is applied.
  w.QuoteBoard().SetActiveQuotePage(5);
  w.AsTimerHost().ApplyArbiPriceRecord(
      "SR701&SR705,1,x,x,SPD,12,3,30,14,2,20,15,10,99,-99,");
  EXPECT_EQ(rows[1], G("SR701|SR705|跨期|12|3|30|14|2|20|15|10|99|-99|SR701&SR705|郑州|"));
  EXPECT_EQ(w.List(FrameList::CombinationQuotes)->Lines()[1], rows[1]);

  // Starting from another view lets the later check prove that the pick itself switches to the
  // tickets.
  w.Model().ActivePage = TradeView::OrderQuery;
  w.List(FrameList::CombinationQuotes)->SelectRow(1);
  w.Depth().Picks().MouseX = -5;   // over no bid cell: a buy
  w.Depth().dxTreeListPriceSelectedClick(5);
  TfrmnewCombineEntrust* form = w.CombinationPages().GeneralFormWindow();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(w.Model().ActivePage, TradeView::Tickets);
  EXPECT_EQ(LastFunction(), 5508);
  EXPECT_EQ(form->ComboBoxExchtype->currentText().toStdString(), "1 郑州");
  EXPECT_EQ(form->comboxfutuentrustprop->currentText().toStdString(), "7 组合定单");
  EXPECT_EQ(form->edtsecondcode->text().toStdString(), "SR705");
  // The request is out but price and amount are not filled yet; the pick timer does that, and the
  // test fires it by hand.
  EXPECT_TRUE(form->Form().PickCheckPending);
  ASSERT_TRUE(w.CombinationPages().CombinationPickWaiting());
  w.CombinationPages().tmrCombinationPickTimer();
  // A buy takes the ask side of the row, 14 with volume 2, not the bid 12 with volume 3.
  EXPECT_EQ(form->edtnewCombineEntrustPrice->text().toStdString(), "14");
  EXPECT_EQ(form->edtnewCombineEntrustAmount->text().toStdString(), "2");
  EXPECT_EQ(form->Form().ComboCode, "SR701&SR705");
}

TEST_F(CombinationWindow, CodePageThrottlesSavesAndRebuildsTheList) {
  TfrmMain w(op, link, options);
  plat::testing::MessageBoxRecorder boxes;
  QComboBox* exchange = w.findChild<QComboBox*>("CboCombineFutuExchType");
  ASSERT_NE(exchange, nullptr);
  exchange->setCurrentIndex(1);
  // Had setCurrentIndex already run the query, this call at the same tick would be throttled and
  // return false.
  ASSERT_TRUE(w.CombinationPages().CboCombineFutuExchTypeChange());
  EXPECT_EQ(LastFunction(), 5510);
  EXPECT_EQ(testing::FakeLink::BodyOf(link.sent.back()), "0||10001||F2");
  // 300 is still under the 333 the throttle needs, so the call is refused with a message and sends
  // nothing.
  ticks += 300;
  const std::size_t sent = link.sent.size();
  EXPECT_FALSE(w.CombinationPages().CboCombineFutuExchTypeChange());
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "你查询的频率太快了，请减慢按键速度！");
  EXPECT_EQ(link.sent.size(), sent);

  w.HandleAnswerData(testing::AnswerPacket(5510, "F2|SP a2701&a2705|\r\nF2|SP y2701&y2705|\r\n"), 0);
  TCustomNewList* from = w.List(FrameList::UnpickedCombinationCodes);
  TCustomNewList* to = w.List(FrameList::PickedCombinationCodes);
  ASSERT_EQ(from->Lines().size(), 2u);
  // Row 1 is the y2701 pair. Moved right, it joins the three codes loaded from the file, which
  // makes four, and it becomes the last row after the save.
  from->SelectRow(1);
  w.CombinationPages().MoveCombinationCodes(&QuoteCodeLists::MoveRight);
  ASSERT_EQ(to->Lines().size(), 4u);
  ASSERT_TRUE(w.CombinationPages().btnPriceSaveCombineClick());
  // This is a reference into the model, so the check for empty rows at the end sees the result of
  // the second save.
  const StringList& rows = w.Model().system.combinations.Rows;
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(GetField(rows[2], 0), "");        // 中金 does not take the 郑州 row's legs
  EXPECT_EQ(GetField(rows[3], 0), "y2701");
  EXPECT_EQ(w.List(FrameList::CombinationQuotes)->Lines().size(), 4u);

  // Cached codes come back without a request, once the throttle allows.
  ticks += 400;
  ASSERT_TRUE(w.CombinationPages().CboCombineFutuExchTypeChange());
  EXPECT_EQ(link.sent.size(), sent);
  EXPECT_EQ(from->Lines().size(), 2u);

  w.CombinationPages().MoveCombinationCodes(&QuoteCodeLists::MoveLeftAll);
  ASSERT_TRUE(w.CombinationPages().btnPriceSaveCombineClick());
  EXPECT_TRUE(rows.empty());
  // The "x" fallback tells a file that could not be read from one that was written empty.
  EXPECT_EQ(plat::ReadFileBytes(dir / "10001/SelectPriceArbiCode.ini").value_or("x"), "");
}

TEST_F(CombinationWindow, TheCodePageAsksForTheFirstExchangeAndTheBoardKeepsItsLayout) {
  // The width is stored before the window is built, because the window reads its layout while
  // opening. Key F2 belongs to Column(2), just as F3 below belongs to column 3.
  plat::IniWriteString(options.LayoutStore, ColumnKey("frmMain", "lst_Arbit", "F2"), "Width", "123");
  {
    TfrmMain w(op, link, options);
    TCustomNewList* board = w.List(FrameList::CombinationQuotes);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->Column(2).width, 123);
    board->SetColumnWidth(3, 77);

    QWidget* page = w.Page(FramePage::CombinationSettings);
    ASSERT_NE(page, nullptr);
    // A tab page's parent is the QTabWidget's inner stack, and the stack's parent is the tab
    // widget itself, hence two steps up.
    auto* tabs = qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget());
    ASSERT_NE(tabs, nullptr);
    tabs->setCurrentWidget(page);
    EXPECT_EQ(w.findChild<QComboBox*>("CboCombineFutuExchType")->currentIndex(), 0);
    // Each code list in its captioned group.
    for (auto [list, caption] : {std::pair{FrameList::UnpickedCombinationCodes, "可选组合行情代码"},
                                 std::pair{FrameList::PickedCombinationCodes, "已选组合行情代码"}}) {
      auto* group = qobject_cast<QGroupBox*>(w.List(list)->parentWidget());
      ASSERT_NE(group, nullptr) << ListObjectName(list);
      EXPECT_EQ(group->title().toStdString(), caption);
      EXPECT_TRUE(page->isAncestorOf(group));
    }
    std::vector<std::string> asked;
    for (const std::string& p : link.sent)
      if (testing::FakeLink::FunctionOf(p) == 5510) asked.push_back(testing::FakeLink::BodyOf(p));
    // Showing the page sends exactly one code request, for the first entry of the exchange box.
    EXPECT_EQ(asked, std::vector<std::string>{"0||10001||F1"});
    // Closing the form writes the changed width of 77 to the layout store, which is read back once
    // the window is gone.
    w.FormClose();
  }
  EXPECT_EQ(plat::IniGetString(options.LayoutStore, ColumnKey("frmMain", "lst_Arbit", "F3"), "Width", ""), "77");
}

}  // namespace
}  // namespace deltrex
