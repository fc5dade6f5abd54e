// The agent pages in the main window: the agent information goes out only with the agent right,
// and its answer shows the agent ticket page with its widgets.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QPushButton>
#include <QTableWidget>

#include "onlinetrade/entrust/agent_groups.h"
#include "onlinetrade/main/list_layouts.h"
#include "onlinetrade/main/main_window.h"
#include "onlinetrade/main/tests/ticket_quote.h"
#include "onlinetrade/protocol/stored_text.h"
#include "onlinetrade/protocol/tests/session_fakes.h"
#include "onlinetrade/widgets/new_list.h"
#include "platform/menu.h"
#include "platform/modal_form.h"
#include "platform/profile.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"

namespace deltrex {
namespace {

// Holds the login, the fake link, the options and a temporary directory that each test builds its
// main window from. The timer is manual, so nothing runs until a test calls TmrSystemTimer. Rights
// and ini files have to be in place before the window is created, and requests are judged by what
// the link recorded.
class AgentPagesWindow : public ::testing::Test {
 protected:
  AgentPagesWindow() {
    op.ClientNo = 10001;
    op.ClientName = plat::Utf8ToGbk("张三");
    op.TradePassword = "123456";
    op.PasswordKind = 1;
    op.ServerVersion = "2006";
    op.ReadyToSend = true;
    options.ProgramDir = dir.path();
    options.LayoutStore = dir / "layouts.ini";
    options.FileVersion = "6.1.3.42";
    options.Screen = {1280, 1024};
    options.ManualTimer = true;
    options.Today = 20261218;
  }
  int Sent(int fn) const {
    int n = 0;
    // The comparison adds 1 for each packet with this function number and 0 for the others.
    for (const std::string& p : link.sent) n += testing::FakeLink::FunctionOf(p) == fn;
    return n;
  }

  plat::testing::TempDir dir;
  TROperator op;
  testing::FakeLink link;
  MainWindowOptions options;
};

TEST_F(AgentPagesWindow, TheProgramSettingShowsTheZeroPriceBoxWhichSwitchesTheTicket) {
  op.ClientKindText = "1";
  for (const char* shown : {"0", "1"}) {
    SCOPED_TRACE(shown);
    // The setting is written before the window is made, because the box is expected to be shown or
    // hidden as soon as the constructor is done.
    dir.Write("Deltrex.ini", plat::Utf8ToGbk(std::string("[Param]\r\n显示代理委托价格转换选项=") + shown + "\r\n"));
    auto w = std::make_unique<TfrmMain>(op, link, options);
    QCheckBox* box = w->OptionBox(FrameOption::AgentZeroToLimit);
    ASSERT_NE(box, nullptr);
    const bool on = shown[0] == '1';
    EXPECT_EQ(box->isHidden(), !on);
    EXPECT_EQ(w->Model().agent.ticket.zeroPriceToLimit.Visible, on);
    box->setChecked(true);
    // The ticket page reaches the option through a pointer, so it is checked before it is read.
    // Both states are tried even while the box is hidden: visibility and effect are separate.
    ASSERT_NE(w->Agents().AgentTicketPage().ZeroPriceToLimit, nullptr);
    EXPECT_TRUE(*w->Agents().AgentTicketPage().ZeroPriceToLimit);
    box->setChecked(false);
    EXPECT_FALSE(*w->Agents().AgentTicketPage().ZeroPriceToLimit);
    w->FormClose();
  }
}

TEST_F(AgentPagesWindow, AgentPagesFollowTheRightsAndTheAgentInformation) {
  for (const char* rights : {"", "1"}) {
    op.ClientKindText = rights;
    // The link outlives the window of each round, so its record is emptied to count only this
    // round's requests.
    link.sent.clear();
    auto w = std::make_unique<TfrmMain>(op, link, options);
    // Three ticks, each with the session ready to send, must still give just one 5420 with the
    // right and none without it, so a repeated request would fail the count.
    for (int i = 0; i < 3; ++i) {
      op.ReadyToSend = true;
      w->TmrSystemTimer();
    }
    const bool agent = std::string(rights) == "1";
    EXPECT_EQ(Sent(5420), agent ? 1 : 0) << rights;
    if (agent) {
      // The answer has two kinds of lines: the one starting with 1 names group 7, the one starting
      // with 2 adds client 20002 with its password in the scrambled form.
      std::string body = "1|7|" + plat::Utf8ToGbk("王代理") + "|\r\n2||20002|" + plat::Utf8ToGbk("李四") + '|' +
                         ScrambleStoredText("pw2", 100001) + "|\r\n";
      w->HandleAnswerData(testing::AnswerPacket(5420, body), 0);
    }
    EXPECT_EQ(w->PageShown(FramePage::AgentTicket), agent) << rights;
    EXPECT_FALSE(w->PageShown(FramePage::AgentSettings)) << rights;
    // The order list has to exist in both rounds; the right decides only whether the ticket page
    // is shown.
    ASSERT_NE(w->findChild<QTableWidget*>("dxTreeListCombineEntrust"), nullptr);
    EXPECT_EQ(w->Agents().AgentTicketPage().GroupMode(), false);
  }
}

// While the agent order list has the focus its popup offers the list style, 撤单, 全部撤单 and the
// order detail, which asks for the selected order's detail.
TEST_F(AgentPagesWindow, TheOrderListOffersItsPopupItemsWhileFocused) {
  op.ClientKindText = "1";
  auto w = std::make_unique<TfrmMain>(op, link, options);
  auto* orders = w->findChild<QTableWidget*>("dxTreeListCombineEntrust");
  ASSERT_NE(orders, nullptr);
  // Collects the visible items in a fixed order, so the result can be compared as a whole.
  // ModifyPrice is asked for as well, and its absence from the expected names shows that this list
  // does not offer it.
  auto offered = [&] {
    std::vector<std::string> names;
    using enum FocusMenuItem;
    for (FocusMenuItem item : {ListStyle, ModifyPrice, Cancel, CancelAll, OrderDetail})
      if (QAction* a = w->FocusMenus().FocusMenuAction(item); a && a->isVisible()) names.push_back(a->text().toStdString());
    return names;
  };
  w->FocusMenus().FocusMoved(nullptr, orders);
  EXPECT_EQ(offered(), (std::vector<std::string>{"抬头、字体等格式", "撤单", "全部撤单", "查看委托明细"}));

  w->Model().ActivePage = TradeView::Tickets;
  w->Model().ActiveEntrustPage = TradeView::AgentTicket;
  // One order is put in the model and synced to the table, so that there is a current row whose
  // detail can be asked for.
  w->Model().agentOrderRows.Lines = {
      FieldsRow({"1", "7", "10001", "x", "cu2701", "1", "1", "71000", "2", "0", "0", "1", "55", "x"})};
  w->SyncFromModel();
  ASSERT_EQ(orders->rowCount(), 1);
  orders->setCurrentCell(0, 0);
  // The responder picks the menu item in place of a user. It has to be set before the menu is
  // requested, and the previous one is put back right after so that later tests do not inherit it.
  auto previous = plat::SetPopupMenuResponder([](const plat::PopupMenuRequest& r) { return r.IdOf("查看委托明细"); });
  emit orders->customContextMenuRequested(QPoint(5, 5));
  plat::SetPopupMenuResponder(previous);
  EXPECT_EQ(Sent(5430), 1);

  // Moving the focus away must take back all the items, not just disable them.
  w->FocusMenus().FocusMoved(orders, nullptr);
  EXPECT_TRUE(offered().empty());
}

TEST_F(AgentPagesWindow, TheTicketsFieldsAreCheckedThroughTheRegistryInTabOrder) {
  op.ClientKindText = "1";
  auto w = std::make_unique<TfrmMain>(op, link, options);
  for (const char* name : {"CboGroupId", "CboCombineEntrustClientId", "EdtCombineEntrustCode", "ComboBoxCombineEntrustBs",
                           "ComboBoxCombineEntrustHd", "EdtCombineEntrustAmount", "EdtCombineEntrustPrice"}) {
    // Each name must be found as a widget and also be registered under the agent ticket's key; a
    // field that exists but was not registered fails on the second check.
    QWidget* field = w->findChild<QWidget*>(name);
    ASSERT_NE(field, nullptr) << name;
    EXPECT_NE(w->InputFields().Find(kAgentTicketKey, field), nullptr) << name;
  }
  // The code's registered check is the contract check: an empty code refuses.
  plat::testing::MessageBoxRecorder boxes;
  auto* code = w->findChild<QLineEdit*>("EdtCombineEntrustCode");
  w->InputFields().InputFieldChanged(kAgentTicketKey, code);
  EXPECT_FALSE(w->InputFields().CheckInputField(kAgentTicketKey, code));
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "输入非法不能为空！");
}

// A quote of the agent ticket's contract moves its price to the opposite best price while
// "代理委托价格随行情变动" is on and the user is not typing a price, and gives its limits as they
// come; another contract, another page in front or a typed price leave the ticket alone.
TEST_F(AgentPagesWindow, QuotesOfTheTicketsContractReachTheAgentTicket) {
  op.ClientKindText = "1";
  // One quote and the state it meets: follow is the price-follow setting, selected tells whether
  // the price text is selected, where unselected means the user is typing, and shown tells whether
  // the agent ticket is the page in front.
  struct Case {
    const char* what;
    bool follow, selected, shown;
    const char* code;
    std::string price;
  };
  // The first case meets every condition, and each later one changes a single condition, so a
  // failure points to the rule that broke. All start from a price of 2990.
  const Case cases[] = {
      {"follow: the buyer gets the sell price", true, true, true, "m2701", "3003"},
      {"no follow keeps the price", false, true, true, "m2701", "2990"},
      {"the user is typing a price", true, false, true, "m2701", "2990"},
      {"the agent ticket is not in front", true, true, false, "m2701", "2990"},
      {"another contract's quote", true, true, true, "m2705", "2990"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto w = std::make_unique<TfrmMain>(op, link, options);
    w->HandleAnswerData(testing::AnswerPacket(5420, "1|7|" + plat::Utf8ToGbk("王代理") + "|\r\n"), 0);
    ASSERT_TRUE(w->PageShown(FramePage::AgentTicket));
    w->ShowPage(c.shown ? FramePage::AgentTicket : FramePage::NormalTicket);
    w->Settings().AgentPriceChangFlag = c.follow;
    AgentModel& a = w->Model().agent;
    a.ticket.code.Text = "m2701";
    // Index 0 is the buying side, which is why the followed price is the sell price 3003.
    a.ticket.side.ItemIndex = 0;
    a.ticket.price.Text = "2990";
    w->SyncFromModel();
    auto* price = w->findChild<QLineEdit*>("EdtCombineEntrustPrice");
    ASSERT_NE(price, nullptr);
    if (c.selected) price->selectAll();
    else price->deselect();
    w->AsTimerHost().ApplyPriceRecord(testing::TicketQuote(c.code));
    w->SyncFromModel();
    // The price is checked in the model and in the widget, since a change that reached only one of
    // them would be lost at the next sync.
    EXPECT_EQ(a.ticket.price.Text, c.price);
    EXPECT_EQ(price->text().toStdString(), c.price);
    // The follow setting is left out on purpose: in the second case the price stays 2990, yet the
    // limits 3300 and 2700 still arrive.
    const bool applied = c.shown && c.selected && std::string(c.code) == "m2701";
    EXPECT_EQ(a.ticket.upLimit.Text, applied ? "3300" : "");
    EXPECT_EQ(a.ticket.downLimit.Text, applied ? "2700" : "");
    if (applied && c.follow) {
      EXPECT_TRUE(price->hasSelectedText());   // the followed price stays selected
    }
    w->FormClose();
  }
}

TEST_F(AgentPagesWindow, DetailWindowOverTheDetailAnswer) {
  op.ClientKindText = "1";
  op.PasswordKind = 3;   // a fund-password login
  auto w = std::make_unique<TfrmMain>(op, link, options);
  op.ReadyToSend = true;
  w->TmrSystemTimer();
  w->Model().ActivePage = TradeView::Tickets;
  w->Model().ActiveEntrustPage = TradeView::AgentTicket;
  // Two member orders, one filled and one cancelled, in the back end's layout.
  std::string body = "55|1|10001|cu2701|1|1|71000|2|1||8|0|2|20261218|093000|cu2701|\r\n"
                     "55|2|20002|cu2701|1|1|71000|3|1||6|3|0|20261218|093001|cu2701|\r\n";
  w->HandleAnswerData(testing::AnswerPacket(5430, body), 0);
  plat::testing::MessageBoxRecorder boxes;
  // The list's layout is the one the user left it in last time.
  const std::string price = ColumnKey("frmEntrustDetail", "dxTreeListQueryEntrust", "dxTreeListQueryEntrustColumn7");
  // The width is stored before the window opens, so reading 91 there proves that it was loaded.
  // The key names column 7, which is index 6 in the list.
  plat::IniWriteString(options.LayoutStore, price, "Width", "91");
  // The starting values are ones the checks below refuse, so the test also fails if the responder
  // never ran.
  int rows = -1, detailsBefore = -1, detailsAfter = -1, priceWidth = -1;
  bool withdrawEnabled = true;
  // Runs in place of the user while the modal window is open. It only stores what it sees in the
  // locals, which are checked after the window has closed.
  plat::ModalFormResponder previous = plat::SetModalFormResponder([&](QDialog& form) {
    auto* list = form.findChild<TCustomNewList*>("dxTreeListQueryEntrust");
    rows = list->RowCount();
    priceWidth = list->Column(6).width;
    // The new width must be written back on closing; 57 differs from the loaded 91, so an
    // unchanged file cannot pass.
    list->SetColumnWidth(6, 57);
    withdrawEnabled = form.findChild<QPushButton*>("btnWitdrw")->isEnabled();
    form.findChild<QPushButton*>("btnModiPrice")->click();
    // The requests are counted directly before and after the refresh click, so only that click is
    // measured; it is expected to send nothing.
    detailsBefore = Sent(5430);
    form.findChild<QPushButton*>("btnRefresh")->click();
    detailsAfter = Sent(5430);
    return plat::mrCancel;
  });
  op.ReadyToSend = true;
  // This tick opens the detail window for the answer handled above, so the responder has to be in
  // place by now.
  w->TmrSystemTimer();
  plat::SetModalFormResponder(previous);
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(priceWidth, 91);
  EXPECT_EQ(plat::IniGetString(options.LayoutStore, price, "Width", ""), "57");
  EXPECT_FALSE(withdrawEnabled);
  ASSERT_GE(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "没有可撤单委托！");
  EXPECT_EQ(detailsAfter, detailsBefore);
}

}  // namespace
}  // namespace deltrex
