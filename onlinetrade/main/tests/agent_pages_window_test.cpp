// The agent pages in the main window: the agent information goes out only with the agent right,
// and its answer shows the agent ticket page with its widgets.
#include <gtest/gtest.h>

#include <QTableWidget>

#include "onlinetrade/main/main_window.h"
#include "onlinetrade/protocol/stored_text.h"
#include "onlinetrade/protocol/tests/session_fakes.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"

namespace deltrex {
namespace {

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
    for (const std::string& p : link.sent) n += testing::FakeLink::FunctionOf(p) == fn;
    return n;
  }

  plat::testing::TempDir dir;
  TROperator op;
  testing::FakeLink link;
  MainWindowOptions options;
};

TEST_F(AgentPagesWindow, AgentPagesFollowTheRightsAndTheAgentInformation) {
  for (const char* rights : {"", "1"}) {
    op.ClientKindText = rights;
    link.sent.clear();
    auto w = std::make_unique<TfrmMain>(op, link, options);
    for (int i = 0; i < 3; ++i) {
      op.ReadyToSend = true;
      w->TmrSystemTimer();
    }
    const bool agent = std::string(rights) == "1";
    EXPECT_EQ(Sent(5420), agent ? 1 : 0) << rights;
    if (agent) {
      std::string body = "1|7|" + plat::Utf8ToGbk("王代理") + "|\r\n2||20002|" + plat::Utf8ToGbk("李四") + '|' +
                         ScrambleStoredText("pw2", 100001) + "|\r\n";
      w->HandleAnswerData(testing::AnswerPacket(5420, body), 0);
    }
    EXPECT_EQ(w->PageShown("TabsCombineEntrust"), agent) << rights;
    EXPECT_FALSE(w->PageShown("TabSCombineEntrustConfig")) << rights;
    ASSERT_NE(w->findChild<QTableWidget*>("dxTreeListCombineEntrust"), nullptr);
    EXPECT_EQ(w->AgentTicketPage().GroupMode(), false);
  }
}

}  // namespace
}  // namespace deltrex
