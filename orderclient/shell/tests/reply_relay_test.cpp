// What the trade link's replies become for the login side: the statement and the end of each
// chain reply for the initialisation window, refusals, and the password-change answers.
#include <gtest/gtest.h>

#include "orderclient/engine/tests/link_test_support.h"
#include "orderclient/shell/reply_relay.h"
#include "orderclient/shell/tests/shell_test_support.h"

namespace corvord {
namespace {

struct ChangeWindow : PasswordChangeWindow {
  std::vector<std::string> got;
  void SetErrorText(const std::string& text) override { got.push_back("error:" + text); }
  void PasswordChanged() override { got.push_back("changed"); }
};

class ReplyRelay : public testing::OwnUser {
 protected:
  void SetUp() override {
    OwnUser::SetUp();
    dm = std::make_unique<TDM>(host, host, TDMOptions{dir.path(), false, false});
    engine = std::make_unique<TdmShellEngine>(*dm, TdmShellEngine::Hooks{});
    relay.Attach(*dm, *engine);
    window.RegisterWith(*dm);
    relay.OnStepFailed = [this](const std::string& text) { failed.push_back(text); };
  }
  // A reply as the server sends it: chain '0' last (or only) package, '1' more to come.
  void Reply(std::uint16_t group, std::uint16_t protocol, char chain, int error = 0, const char* text = "",
             std::initializer_list<std::pair<int, const char*>> fields = {}) {
    TISO8583Package* p = AllocatePackage();
    p->group = group;
    p->protocol = protocol;
    p->PutField(2, error);
    p->PutField(3, text);
    p->PutField(4, chain);
    for (auto [fid, value] : fields) p->PutField(fid, value);
    relay.Receive(p);
    plat::ProcessMessages();
  }
  testing::LinkHost host;
  std::unique_ptr<TDM> dm;
  std::unique_ptr<TdmShellEngine> engine;
  ShellReplyRelay relay;
  testing::LinkRecordingWindow window;
  std::vector<std::string> failed;
};

TEST_F(ReplyRelay, ChainRepliesEndAsInitStepsWithTheStatementCollected) {
  Reply(3, 0x1017, '1', 0, "", {{37, "第一页"}, {82, "N"}});
  EXPECT_TRUE(window.Of(WM_INITSTEP).empty());
  Reply(3, 0x1017, '0', 0, "", {{37, "第二页"}, {82, "Y"}});
  EXPECT_EQ(window.Of(WM_INITSTEP), std::vector<std::string>{"3,4119"});
  EXPECT_EQ(relay.Statement().text, "第一页第二页");
  EXPECT_EQ(relay.Statement().agreed, 'N');   // the first package's
  Reply(1, 0x1004, '2');                      // an empty reply ends too
  Reply(2, 0x9011, '0');                      // a push does not
  Reply(1, 0x1029, '0', 5, "合约参数查询失败");
  EXPECT_EQ(window.Of(WM_INITSTEP), (std::vector<std::string>{"3,4119", "1,4100"}));
  EXPECT_EQ(failed, std::vector<std::string>{"合约参数查询失败"});

  dm->SetInitialised(true);
  Reply(1, 0x1004, '0');
  Reply(1, 0x1029, '0', 5, "later");
  EXPECT_EQ(window.Of(WM_INITSTEP).size(), 2u);
  EXPECT_EQ(failed.size(), 1u);
}

TEST_F(ReplyRelay, PasswordAnswersGoToTheOpenChangeWindowOnly) {
  Reply(1, 0x3002, '0');   // no window: nothing
  ChangeWindow change;
  engine->SetPasswordWindow(&change);
  Reply(1, 0x3002, '0', 31, "原密码错误");
  Reply(1, 0x3002, '0');
  EXPECT_EQ(change.got, (std::vector<std::string>{"error:原密码错误", "changed"}));
  EXPECT_TRUE(window.Of(WM_INITSTEP).empty());
  EXPECT_TRUE(failed.empty());
  engine->SetPasswordWindow(nullptr);
}

}  // namespace
}  // namespace corvord
