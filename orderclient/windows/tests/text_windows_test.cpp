// The statement window over the engine's receive path (a day queried twice, saving as GBK text)
// and the two message lists (returned messages newest first, the popup of a message).
#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>

#include "orderclient/engine/tests/receive_fixture.h"
#include "orderclient/engine/testing/quiet_hosts.h"
#include "orderclient/share/skin_popup.h"
#include "orderclient/windows/list_window_kinds.h"
#include "orderclient/windows/message_window.h"
#include "orderclient/windows/statement_window.h"
#include "orderclient/windows/tests/list_fakes.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/text.h"

namespace corvord::list_test {
namespace {

// The trading date lies one day before today, so a test can tell the form's starting date from its
// upper bound. A query is only recorded and accepted; the reply is fed in by hand through
// StatementPiece.
struct FakeStatementPort : StatementPort {
  std::vector<std::string> queries;
  bool QuerySettlement(const std::string& date) override {
    queries.push_back(date);
    return true;
  }
  std::string QueryAccount() override { return "80001"; }
  std::string TradingDate() override { return "2026-12-17"; }
  std::string Today() override { return "2026-12-18"; }
};

// The engine's notifications reach the windows through the main window's notifier.
struct NotifierViews : corvord::testing::QuietTradeViews {
  ListNotifier* notifier = nullptr;
  void ShowStatement(TBalance& b) override { notifier->ShowStatement(b); }
  void ReloadReturnMsgs() override { notifier->ReloadReturnMsgs(); }
};

// Puts the notifier behind the engine's receive path, so a dispatched package travels engine,
// views, notifier, window. A test hooks its own form into the notifier before it sends anything.
class TextWindows : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    views.notifier = &notifier;
    engine.path.SetViews(&views);
  }
  void TearDown() override {
    // The views object belongs to this fixture and is destroyed before the base part that holds
    // the engine, so the engine must let go of the pointer first.
    engine.path.SetViews(nullptr);
    ListTest::TearDown();
  }
  // Feeds one piece of a statement reply as if it had come from the server. Chain '1' says that
  // more pieces follow and '0' marks the last one, which is what makes the window show the text.
  void StatementPiece(const std::string& text, char chain) {
    engine.path.DispatchPackage(
        testing::Pkg(3, 0x1017, chain).S(8, "80001").S(81, "2026-12-17").S(37, text).C(82, 'Y'));
  }

  ListNotifier notifier;
  NotifierViews views;
};

TEST_F(TextWindows, SameDayQueriedTwiceShowsItsStatementOnce) {
  FakeStatementPort port;
  TBalanceFind_Form form(engine, port);
  notifier.statement = &form;
  EXPECT_EQ(form.eDate, "2026-12-17");
  EXPECT_EQ(form.MaxDate, "2026-12-18");
  // The second round sends the same pieces again. Text left over from the first round would show
  // up as a doubled statement.
  for (int round = 0; round < 2; ++round) {
    form.FormActivate();
    EXPECT_EQ(form.moBalanceView, "正在查询，请稍等...");
    StatementPiece("  结算单\r\n第一行\r\n", '1');
    EXPECT_EQ(form.moBalanceView, "正在查询，请稍等...") << "not before the last piece";
    StatementPiece("第二行  ", '0');
    // The pieces are joined before the outer blanks go: the two leading and two trailing spaces
    // are gone, while the line break at the joint between the pieces is kept.
    EXPECT_EQ(form.moBalanceView, "结算单\r\n第一行\r\n第二行") << "round " << round;
    EXPECT_EQ(form.CaretPos, 0);
  }
  EXPECT_EQ(port.queries, (std::vector<std::string>{"2026-12-17", "2026-12-17"}));
}

TEST_F(TextWindows, StatementIsSavedAsGbkLines) {
  FakeStatementPort port;
  TBalanceFind_Form form(engine, port);
  // One line ends in CRLF and the other in a bare LF; the saved file must have CRLF after both.
  form.moBalanceView = "结算单\r\n合计\n";
  const std::string file = engine.style / "statement.txt";
  plat::OPENFILENAME asked;
  bool answer = false;
  auto previous = plat::SetCommonDialogResponder([&](plat::CommonDialogRequest& r) {
    asked = *r.file;
    // The path is filled in even when the answer is no, so the missing file after the first click
    // shows that the answer decides, not an empty name.
    r.file->file = file;
    return answer;
  });
  EXPECT_FALSE(form.btnSaveClick());
  EXPECT_FALSE(plat::FileExists(file)) << "cancelled";
  answer = true;
  EXPECT_TRUE(form.btnSaveClick());
  // Put back before the ASSERT below, which leaves the test at once on failure and would otherwise
  // keep a responder that refers to dead locals.
  plat::SetCommonDialogResponder(previous);
  EXPECT_EQ(asked.defExt, "txt");
  ASSERT_EQ(asked.filters.size(), 1u);
  EXPECT_EQ(asked.filters[0].first, "文本文件(*.txt)");
  EXPECT_EQ(asked.filters[0].second, "*.txt");
  EXPECT_EQ(plat::ReadFileBytes(file).value_or(""), plat::Utf8ToGbk("结算单\r\n合计\r\n"));
}

TEST_F(TextWindows, ReturnedMessagesNewestFirstAndOnlyWhileCurrent) {
  TReturnMsgHint_Form form(engine, host);
  notifier.returnMsgs = &form;
  for (int i = 1; i <= 9; ++i) engine.path.AddReturnMsg("回报" + std::to_string(i));
  EXPECT_EQ(form.dxTreeList().RowCount(), 0) << "not the current list";
  // The nine messages were kept by the engine while the list was not current, so showing it now
  // brings in all of them; the tenth then arrives through the notifier alone.
  host.current = &form;
  form.DoShow();
  EXPECT_EQ(form.dxTreeList().RowCount(), 9);
  engine.path.AddReturnMsg("回报10");
  const auto numbers = ColumnTexts(form.dxTreeList(), "dxNo");
  ASSERT_EQ(numbers.size(), 10u);
  // Ten messages are needed to see the padding at work: as plain text "10" would sort below "9",
  // but "00000010" sorts above "00000009".
  EXPECT_EQ(numbers[0], "00000010");
  EXPECT_EQ(numbers[1], "00000009");
  EXPECT_EQ(ColumnTexts(form.dxTreeList(), "dxEcho")[0], "回报10");
}

TEST_F(TextWindows, MessagesSortedByKeyAndAPopupEvenWithoutContent) {
  TMsgBrow_Form form(engine, host);
  ASSERT_EQ(host.dictGrids.size(), 1u) << "the message type column draws its dictionary text";
  // The key starts with the time. This later message is stored first and still comes second in the
  // list, because 20261217... sorts before 20261218...
  TMyMsg a{"20261218100000" "1" "7", "7", '1', "admin", "20261218100000", "公告", "", "20261231"};
  TMyMsg b{"20261217090000" "4" "3", "3", '4', "admin", "20261217090000", "私信", "内容", "20261231"};
  engine.Tables().Messages.Store(a.Key, a);
  engine.Tables().Messages.Store(b.Key, b);
  host.current = &form;
  form.DoShow();
  EXPECT_EQ(ColumnTexts(form.dxTreeList(), "dxMsgId"), (std::vector<std::string>{"3", "7"}));
  EXPECT_EQ(ColumnTexts(form.dxTreeList(), "dxMsgType"), (std::vector<std::string>{"4", "1"}));
  // Row 1 is message 7, the one whose content is empty.
  form.dxTreeList().SetFocusedRow(1);
  QPointer<TfrmSkin> popup = form.dxTreeListDblClick();
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->lbCaption->text().toStdString().find("公告") != std::string::npos, true);
  popup->close();
  plat::ProcessMessages();
}

}  // namespace
}  // namespace corvord::list_test
