// The query pages inside the main window: their lists on the page control, the export into a
// file the user picks, the page change's query and the re-query timer's ticks.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>

#include "onlinetrade/main/main_window.h"
#include "onlinetrade/main/tests/offline_window.h"
#include "onlinetrade/protocol/tests/session_fakes.h"
#include "onlinetrade/widgets/list_export.h"
#include "onlinetrade/widgets/new_list.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"
#include "platform/vkeys.h"

namespace deltrex {
namespace {

// Rows in the model and the exported file hold GBK bytes while the literals here are UTF-8, so
// Chinese text passes through this before it is put into a row or looked for in the file.
std::string G(std::string_view utf8) { return plat::Utf8ToGbk(utf8); }

class QueryPagesWindow : public testing::OfflineWindowTest {
 protected:
  QueryPagesWindow() : OfflineWindowTest("") {
    op.ClientName = G("张三");
    Open();
  }
  // The function number of the newest message on the fake link, 0 when nothing was sent. A later
  // message hides an earlier one, so it has to be read right after the action under test.
  int LastFn() const { return link.sent.empty() ? 0 : testing::FakeLink::FunctionOf(link.sent.back()); }

};

TEST_F(QueryPagesWindow, ListsSitOnTheirPagesOfThePageControl) {
  for (auto [list, page] : {std::pair{FrameList::OrderQuery, FramePage::OrderQuery},
                            std::pair{FrameList::FillQuery, FramePage::FillQuery},
                            std::pair{FrameList::CashFlow, FramePage::CashFlow}, std::pair{FrameList::Funds, FramePage::FundsAndHoldings}}) {
    ASSERT_NE(window->List(list), nullptr) << ListObjectName(list);
    // isAncestorOf accepts a list nested in panels at any depth of the page, where comparing the
    // direct parent would not.
    EXPECT_TRUE(window->Page(page)->isAncestorOf(window->List(list))) << ListObjectName(list);
  }
}

TEST_F(QueryPagesWindow, ListsKeepTheirOwnKeysAndColourTheirCells) {
  // Fields count from 0: field 4 is 买入, field 5 is 平仓 with a leading space, field 6 is empty. The
  // colours expected below belong to these three.
  window->Model().bank.query.orders.Rows = {"20261218|093000|7|ag2606|" + G("买入") + "|" + G(" 平仓") + "|"};
  window->SyncFromModel();
  TCustomNewList* list = window->List(FrameList::OrderQuery);
  EXPECT_TRUE(list->onKeyDown(plat::VK_RIGHT, false, false, false));   // still scrolls sideways
  std::vector<plat::COLORREF> colors;
  for (int field : {4, 5, 6}) {
    plat::TreeListCellDraw d;
    // The column is found by its tag, which holds the field index plus one, so field 4 is the
    // column tagged 5 wherever it stands in the list.
    for (int c = 0; c < list->ColumnCount(); ++c)
      if (list->Column(c).tag == field + 1) d.column = c;
    d.row = 0;
    // A colour unlike the two the list sets. If it comes back unchanged, as for the empty field 6,
    // the handler left the cell alone.
    d.text = plat::RGB(1, 2, 3);
    list->onCustomDrawCell(d);
    colors.push_back(d.text);
  }
  EXPECT_EQ(colors, (std::vector<plat::COLORREF>{plat::RGB(0, 128, 0), plat::RGB(0, 0, 128), plat::RGB(1, 2, 3)}));
}

TEST_F(QueryPagesWindow, ExportWritesTheChosenFileOrSaysThereIsNothing) {
  plat::testing::MessageBoxRecorder boxes;
  std::string offered;
  std::string target = dir / "out/orders.csv";
  plat::MakeDirs(dir / "out");
  // Answers save requests in place of the user and returns false for other kinds of dialog. The
  // lambda captures locals of this test by reference, which is why the previous responder is put
  // back at the end.
  plat::CommonDialogResponder previous = plat::SetCommonDialogResponder([&](plat::CommonDialogRequest& r) {
    if (r.kind != plat::CommonDialogRequest::Kind::SaveFile) return false;
    // The request arrives with the suggested name in the same field that carries the choice back,
    // so it is copied before being overwritten.
    offered = r.file->file;
    r.file->file = target;
    return true;
  });
  window->Model().ActivePage = TradeView::OrderQuery;
  // An empty result means that no file was written; otherwise the path of the written file is
  // returned.
  EXPECT_EQ(window->Queries().ExportQueryList(), "");
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "没有数据可以导出！");
  EXPECT_TRUE(offered.empty());   // no file asked for without rows

  window->Model().bank.query.orders.Rows = {"20261218|093000|7|ag2606|" + G("买入") + "|"};
  window->SyncFromModel();
  EXPECT_EQ(window->Queries().ExportQueryList(), target);
  EXPECT_NE(offered.find("委托查询20261218.csv"), std::string::npos) << offered;
  // rfind with position 0 can match only at the start, so this tests that the offered path begins
  // with the documents folder.
  EXPECT_NE(offered.rfind(DocumentsFolder(), 0), std::string::npos) << offered;
  std::string text = plat::ReadFileBytes(target).value_or("");
  EXPECT_NE(text.find(G("委托日期")), std::string::npos);
  // Every field separator of the row becomes a comma, the closing one included.
  EXPECT_NE(text.find("20261218,093000,7,ag2606," + G("买入") + ","), std::string::npos) << text;
  EXPECT_EQ(boxes.last().text, "数据导出成功！" + target);
  plat::SetCommonDialogResponder(previous);
}

TEST_F(QueryPagesWindow, FilterBarAsksAndTheFooterCounts) {
  auto* hideFilled = window->findChild<QCheckBox*>("CheckBoxHideBusin");
  ASSERT_NE(hideFilled, nullptr);
  // click() toggles the box and emits clicked as a user's click would; setChecked() would not emit
  // clicked.
  hideFilled->click();
  ASSERT_EQ(LastFn(), 5301);
  std::string body = testing::FakeLink::BodyOf(link.sent.back());
  EXPECT_EQ(GetField(body, 9), "124567ABEF");   // the older letters, to either back end
  window->Model().ActivePage = TradeView::OrderQuery;
  // One record closed by a line break, hence the 1 in the footer's count.
  window->HandleAnswerData(testing::AnswerPacket(5301, "20261218|1|1|A|ag2606|1|1|5000|3|0|2|0|0|0|x|0|0|0|0|0|1|0|e|1|r|0||0|\r\n"), 0);
  auto* footer = window->findChild<QLabel*>("dxTreeListQueryEntrustFooter");
  ASSERT_NE(footer, nullptr);
  EXPECT_TRUE(footer->text().startsWith(QString::fromUtf8("累计[1]"))) << footer->text().toStdString();

  // Ticking history sends nothing and shows the date pickers.
  std::size_t before = link.sent.size();
  window->findChild<QCheckBox*>("chkboxEntrustHis")->click();
  // The number of messages is compared because 5301 was already the last function sent; a second
  // query would look the same through LastFn().
  EXPECT_EQ(link.sent.size(), before);
  // isHidden() reads the widget's own state, so the check does not depend on the window being on
  // screen.
  EXPECT_FALSE(window->findChild<QWidget*>("btnQueryEntrust")->isHidden());
}

TEST_F(QueryPagesWindow, RequeryTimerAndPageChange) {
  SessionModel& m = window->Model();
  m.ActivePage = TradeView::Tickets;
  m.ActiveEntrustPage = TradeView::NormalTicket;
  window->Queries().tmrRecvMessageTimer();   // not started: nothing
  window->Queries().Pages().StartRecvTimer();
  // Each tick after the start adds one to RecvTimerTag. Seven ticks leave it at 7 and the eighth
  // brings it back to 0.
  for (int i = 0; i < 7; ++i) window->Queries().tmrRecvMessageTimer();
  EXPECT_EQ(window->Queries().Pages().State().RecvTimerTag, 7);
  window->Queries().tmrRecvMessageTimer();
  EXPECT_EQ(window->Queries().Pages().State().RecvTimerTag, 0);

  // PageChange() takes the page from the model, so ActivePage is set first. It sends that page's
  // query and notes the page in RequestPage.
  m.ActivePage = TradeView::OrderQuery;
  window->Queries().Pages().PageChange();
  EXPECT_EQ(LastFn(), 5301);
  EXPECT_EQ(m.RequestPage, TradeView::OrderQuery);
}

// Before the 2006 back end 持仓合并 is offered: the holdings panel then shows the merged holdings
// in place of the holdings, on the funds page and on the split holdings page alike.
class OlderBackEndQueryPages : public testing::OfflineWindowTest {
 protected:
  OlderBackEndQueryPages() : OfflineWindowTest("") {
    // Set before Open(), so that the window is opened with the older version.
    op.ServerVersion = "20050101";
    Open();
  }
};

TEST_F(OlderBackEndQueryPages, CombiningHoldingsSwapsTheHoldingsPanelsList) {
  QWidget* panel = window->findChild<QWidget*>("pnlHold");
  TCustomNewList* holdings = window->List(FrameList::Holdings);
  TCustomNewList* merged = window->List(FrameList::CombinationHoldings);
  auto* box = window->findChild<QCheckBox*>("chkCombinehold");
  // The pointers are dereferenced below, so a missing widget ends the test here.
  ASSERT_TRUE(panel && holdings && merged && box);
  EXPECT_TRUE(panel->isAncestorOf(merged));
  ASSERT_FALSE(box->isChecked());
  // Both lists live in the same panel and exactly one of them is shown. Each click swaps them, and
  // the second click restores the first state.
  EXPECT_FALSE(holdings->isHidden());
  EXPECT_TRUE(merged->isHidden());
  box->click();
  EXPECT_TRUE(window->Model().CombinedHoldingsOption);
  EXPECT_TRUE(holdings->isHidden());
  EXPECT_FALSE(merged->isHidden());
  box->click();
  EXPECT_FALSE(holdings->isHidden());
  EXPECT_TRUE(merged->isHidden());
}

}  // namespace
}  // namespace deltrex
