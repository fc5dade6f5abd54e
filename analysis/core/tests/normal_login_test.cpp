/*
 * Runs the client's login against a simulated dispatcher and information server on the local
 * machine. A login asks the dispatcher first and then the information server, while a saved
 * account or the NOJH setting takes it straight to the latter. The tests steer it through
 * server.ini, the account and the time-outs, and judge it by the return code, the notice, the
 * rights in the account and the sessions the server lists. The server works alongside the client,
 * so its state is awaited with PumpUntil instead of being read once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "analysis/core/link_connect.h"
#include "analysis/core/normal_client.h"
#include "analysis/core/stored_password.h"
#include "analysis/core/tests/quote_link_fixture.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/text.h"

namespace zenterm {
namespace {

using plat::testing::PumpUntil;

class NormalLoginTest : public testing::QuoteLinkFixture {
 protected:
  void SetUp() override {
    QuoteLinkFixture::SetUp();
    StartServer(Options());
    SetQuoteAccount("demo", "secret1");
  }
  // Some tests change the time-outs, so both go back to zero before the base class takes the
  // fixture down.
  void TearDown() override {
    Context().Sockets().SetTimeouts(0, 0);
    QuoteLinkFixture::TearDown();
  }
  // Called from SetUp, when the object is fully built, so an override in a derived fixture takes
  // effect.
  virtual sim::QuoteServerOptions Options() { return {}; }
  std::string ServerIni(const char* key) const { return plat::IniGetString(ProgramFile(".\\server.ini"), "Server", key, ""); }
  void SetServerIni(const char* key, const std::string& value) const {
    plat::IniWriteString(ProgramFile(".\\server.ini"), "Server", key, value);
  }
  // Keeps only the messages in the login progress range, in order of arrival, so that other
  // traffic to the window cannot upset an exact comparison.
  std::vector<plat::UINT> Progress() const {
    std::vector<plat::UINT> out;
    for (const auto& s : frame.seen) {
      if (s.msg >= WM_LOGIN_PROGRESS && s.msg <= LOGIN_PROGRESS_CONNECTED) out.push_back(s.msg);
    }
    return out;
  }
};

TEST_F(NormalLoginTest, DispatcherLoginInTwoPhasesThenFromTheSavedAccount) {
  TNormalClnt client{Context()};
  ASSERT_EQ(client.Login(frame.Handle(), false), kLoginOk) << client.NoticeText;
  EXPECT_EQ(Progress(), (std::vector<plat::UINT>{LOGIN_PROGRESS_SEARCHING, LOGIN_PROGRESS_CONNECTING}));
  std::optional<std::string> saved = plat::ReadFileBytes(Cfg("dsinfo.dat"));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->size(), 128u);
  EXPECT_EQ(ServerIni("dsAddr"), "127.0.0.1");
  EXPECT_TRUE(Context().Account().HasMarketRight(0, 1));
  EXPECT_TRUE(Context().Account().HasInfoRight(7));
  EXPECT_GT(Context().Account().rightsDate, 0);
  EXPECT_EQ(client.LoginTime[0], 2012);
  EXPECT_EQ(client.LoginTime[3], 2);
  // The client may return from Login before the server has listed the session, hence the wait.
  ASSERT_TRUE(PumpUntil([&] {
    auto s = server->Info().Sessions();
    return s.size() == 1 && s[0].logged_in && s[0].user == "demo";
  }));

  // The saved account skips the dispatcher: its tickets go straight to the information server.
  Context().Account().user = QuoteUserInfo{};
  // With the user record blanked and the dispatcher stopped, the next login can succeed only by
  // way of the saved account.
  server->Dispatcher().Stop();
  TNormalClnt again{Context()};
  EXPECT_EQ(again.Login(0, true), kLoginOk) << again.NoticeText;
  EXPECT_TRUE(Context().Account().HasMarketRight(0, 1));

  // Without the saved account the login has to turn to the dispatcher, which no longer runs.
  plat::RemoveFile(Cfg("dsinfo.dat"));
  TNormalClnt noSaved{Context()};
  EXPECT_EQ(noSaved.Login(0, true), kLoginNoDispatcher);
}

TEST_F(NormalLoginTest, TheLoginLeavesNoCopyOfThePasswordInTheClient) {
  // Both routes are tried, as NOJH 1 skips the dispatcher. The client is still alive when it is
  // searched, so Login itself must have wiped the password and cannot leave that to the
  // destructor.
  for (const char* nojh : {"0", "1"}) {
    SetServerIni("NOJH", nojh);
    TNormalClnt client{Context()};
    ASSERT_EQ(client.Login(0, false), kLoginOk) << client.NoticeText;
    EXPECT_FALSE(testing::BytesHold(client, "secret1")) << "NOJH " << nojh;
  }
}

TEST_F(NormalLoginTest, DirectLoginWithoutDispatcher) {
  SetServerIni("NOJH", "1");
  SetServerIni("Port1", std::to_string(server->Info().Port()));
  // An address that differs from the server's shows two things: the direct login does not depend
  // on dsAddr, and it overwrites it.
  SetServerIni("dsAddr", "10.9.9.9");
  TNormalClnt client{Context()};
  ASSERT_EQ(client.Login(0, true), kLoginOk) << client.NoticeText;   // the saved-account flag does nothing
  EXPECT_FALSE(client.UseDispatcher);
  EXPECT_EQ(ServerIni("dsAddr"), "127.0.0.1");   // Address itself
  // A direct login saves no account for later use.
  EXPECT_FALSE(plat::FileExists(Cfg("dsinfo.dat")));
  EXPECT_TRUE(Context().Account().HasMarketRight(1, 0));
}

TEST_F(NormalLoginTest, RefusalsAndUnreachableServers) {
  struct Case {
    const char* name;
    const char* password;
    const char* port1;   // empty: the information server's
    const char* port;    // empty: the dispatcher's
    int result;
    const char* notice;
  };
  const Case cases[] = {
      {"wrong password", "wrong", "", "", kLoginRefused, "用户名或密码错误。"},
      {"dispatcher unreachable", "secret1", "", "1", kLoginNoDispatcher, ""},
      {"information server unreachable", "secret1", "1", "", kLoginNoServer, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetQuoteAccount("demo", c.password);
    // Both ports are written on each pass, so the unreachable port of one case does not carry over
    // into the next.
    SetServerIni("Port1", *c.port1 ? c.port1 : std::to_string(server->Info().Port()));
    SetServerIni("Port", *c.port ? c.port : std::to_string(server->Dispatcher().Port()));
    TNormalClnt client{Context()};
    EXPECT_EQ(client.Login(0, false), c.result);
    // An empty notice in the table means that the text is not checked, not that it has to be
    // empty.
    if (*c.notice) {
      EXPECT_EQ(client.NoticeText, c.notice);
    }
    EXPECT_FALSE(client.IsOpen());
  }
}

class SilentServerTest : public NormalLoginTest {
 protected:
  // Silence is set in the information server's options only.
  sim::QuoteServerOptions Options() override {
    sim::QuoteServerOptions opt;
    opt.info.silent = true;
    return opt;
  }
};

TEST_F(SilentServerTest, ASilentServerEndsTheLoginAfterTheTimeOut) {
  Context().Sockets().SetTimeouts(2000, 300);
  TNormalClnt client{Context()};
  const std::uint32_t start = plat::TickCount();
  // A server that accepts the connection but does not answer counts as a network failure, whereas
  // one that cannot be reached gives kLoginNoServer.
  EXPECT_EQ(client.Login(0, false), kLoginNetworkFailure);
  // The unsigned difference stays right even if the tick counter wraps between the two readings.
  EXPECT_LT(plat::TickCount() - start, 3000u);
  EXPECT_EQ(client.NoticeText, "网络连接发生错误。");
}

// Given up from another thread, a login held by a silent server returns at once, and the client
// opens no further connection.
TEST_F(SilentServerTest, AnAbortedLoginReturnsAtOnce) {
  // The time-outs are three times the 20 seconds allowed below, so a login that ends within that
  // bound was ended by Abort.
  Context().Sockets().SetTimeouts(60000, 60000);
  TNormalClnt client{Context()};
  std::atomic<int> result{-1};
  std::thread login([&] { result = client.Login(0, false); });
  // The dispatcher holds the login once it has the connection.
  ASSERT_TRUE(PumpUntil([&] { return !server->Dispatcher().Sessions().empty(); }, 20000));
  const std::uint32_t start = plat::TickCount();
  client.Abort();
  // The result is final only once the thread has ended, so it is read after the join.
  login.join();
  Context().Sockets().SetTimeouts(0, 0);
  EXPECT_LT(plat::TickCount() - start, 20000u) << "ended by the abort, not the time-out";
  EXPECT_NE(result, kLoginOk);
  EXPECT_FALSE(client.IsOpen());
  EXPECT_EQ(client.Create(), 0);
}

// The login's rights go to the account of the client's own context, whichever context is in use.
TEST_F(NormalLoginTest, TheRightsGoToTheAccountOfTheClientsOwnContext) {
  TNormalClnt client{Context()};
  // Created after the client, so a login that looked up the context in use, instead of the one
  // handed to the client, would put the rights here.
  ScopedContext<AppContext> other;
  other.Get().Settings().userFolder = Context().Settings().userFolder;   // the same user's files
  ASSERT_EQ(client.Login(0, false), kLoginOk) << client.NoticeText;
  EXPECT_TRUE(Context().Account().HasMarketRight(0, 1));
  EXPECT_GT(Context().Account().rightsDate, 0);
  EXPECT_FALSE(other.Get().Account().HasMarketRight(0, 1));
  EXPECT_EQ(other.Get().Account().rightsDate, 0);
}

TEST_F(NormalLoginTest, AsyncLinkHeartbeatAndClose) {
  TNormalClnt client{Context()};
  ASSERT_EQ(client.Login(0, false), kLoginOk);
  ASSERT_EQ(client.StartAsync(), 1);
  EXPECT_EQ(client.SendHeartbeat(), 1);
  // Exactly one heartbeat is expected, so the link must not have sent another of its own by then.
  EXPECT_TRUE(PumpUntil([&] {
    auto s = server->Info().Sessions();
    return !s.empty() && s[0].heartbeats == 1;
  }));
  // Pushes no bytes; the flag makes the server end the connection, which the client has to notice
  // while messages are pumped.
  server->Info().PushRaw({}, true);
  EXPECT_TRUE(PumpUntil([&] { return !client.IsOpen(); }));
  EXPECT_TRUE(SawLinkEvent(0));
  EXPECT_EQ(Seen(WM_QUOTE_LINK_EVENT).back().l, 0);
}

}  // namespace
}  // namespace zenterm
