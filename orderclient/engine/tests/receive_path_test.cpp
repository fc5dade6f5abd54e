// The dispatch of trade and depth packages: reply ends and the initialisation steps, error
// replies, the failed login, packages nobody handles, a handler that raises, and the hand-over
// of depth packages and returned-message refreshes to the main thread.
#include <thread>

#include "orderclient/comm/thread_pool.h"
#include "orderclient/engine/tests/receive_fixture.h"
#include "platform/files.h"
#include "platform/testing/test_support.h"

namespace corvord {
namespace {

using testing::FillPkg;
using testing::OrderPkg;
using testing::Pkg;
using testing::Posted;

// Packages built by hand go through the receive path, and the tests compare what comes out on
// three sides: the record tables, the calls noted by the fake services, and the messages posted to
// the main window. Most tests call Dispatch for one package; those about a whole batch call
// OnTradeBatch, and the depth tests enter through OnDepthPackage or HandleDepthPackage. PostedNow
// takes the messages out as it reads them, so a later check in the same test sees just what was
// posted since.
class ReceivePath : public testing::ReceiveTest {};

TEST_F(ReceivePath, FillsReplyInThreePackagesEndsOnceWithOneSelfTradeScan) {
  auto reply = [](const char* tag, const char* time, char chain) {
    Pkg p = FillPkg(tag, time, 1, 3000, chain);
    // FillPkg builds a fill for another protocol; as 0x1020 it counts as part of a query reply,
    // whose end triggers the scan and the step.
    p.get()->protocol = 0x1020;
    return p;
  };
  Dispatch(reply("3", "10:00:01", '1'));
  Dispatch(reply("1", "10:00:02", '1'));
  // Chain '1' says more packages follow, so neither the scan nor the step may come before the
  // package with '0'.
  EXPECT_EQ(services.Count("self"), 0);
  EXPECT_TRUE(PostedNow().empty());
  Dispatch(reply("2", "10:00:03", '0'));
  EXPECT_EQ(T().Fills.Count(), 3);
  // The scan passes every fill in fill-number order, once.
  EXPECT_EQ(services.calls, (std::vector<std::string>{"self 00000001", "self 00000002", "self 00000003"}));
  EXPECT_EQ(PostedNow(), (std::vector<Posted>{{WM_INITSTEP, 2, 0x1020, ""}}));
}

TEST_F(ReceivePath, EmptyReplyPostsTheStepOnlyDuringInitialisation) {
  // Chain '2' marks an empty reply: the order fields it carries must not create a record, yet the
  // step is posted so that the initialisation can go on.
  Dispatch(Pkg(2, 0x1011, '2').S(87, "1").S(40, "1"));
  EXPECT_EQ(T().Orders.Count(), 0);
  EXPECT_EQ(PostedNow(), (std::vector<Posted>{{WM_INITSTEP, 2, 0x1011, ""}}));
  rx->Session().Initialised = true;
  Dispatch(Pkg(2, 0x1011, '2'));
  Dispatch(OrderPkg(0x1011, "2", "1"));
  EXPECT_TRUE(PostedNow().empty());
  EXPECT_EQ(T().Orders.Count(), 1);
}

TEST_F(ReceivePath, ErrorReplyIsReturnedAndPostedWithoutTouchingRecords) {
  // A non-zero field 2 makes the package an error reply, with field 3 as its text. Group 2 and
  // protocol 0x3001 are joined into the number 0x23001.
  Dispatch(OrderPkg(0x3001, "7", "1").I(2, 5).S(3, "资金不足"));
  EXPECT_EQ(T().Orders.Count(), 0);
  ASSERT_EQ(T().ReturnMsgs.Count(), 1);
  EXPECT_EQ(T().ReturnMsgs.Get("00000001")->Text, "$23001 资金不足");
  // No step for an error even though it closes its reply.
  EXPECT_EQ(PostedNow(), (std::vector<Posted>{{WM_REQUESTFAILED, 0x23001, 1, "资金不足"}}));
}

TEST_F(ReceivePath, TwoErrorsInOneBatchKeepTheirOwnTexts) {
  // The raw pointers outlive the temporary Pkg objects; OnTradeBatch takes the packages over and
  // leaves the vector empty.
  std::vector<TISO8583Package*> batch{Pkg(2, 0x3010).I(2, 1).S(3, "first").get(),
                                      Pkg(2, 0x3010).I(2, 1).S(3, "second").get()};
  rx->OnTradeBatch(batch);
  EXPECT_TRUE(batch.empty());
  auto posted = PostedNow();
  ASSERT_EQ(posted.size(), 2u);
  // Both messages are read after the whole batch has run, so a text buffer shared between them
  // would show "second" twice.
  EXPECT_EQ(posted[0].text, "first");
  EXPECT_EQ(posted[1].text, "second");
}

TEST_F(ReceivePath, FailedLoginTellsTheLoginWindowAndDropsTheLink) {
  struct Case {
    bool newPassword;
    plat::WPARAM result;
  };
  // Field 113 set to 1 turns the result from 0 into 2; the error text travels separately in the
  // second message.
  for (Case c : {Case{true, 2}, Case{false, 0}}) {
    SCOPED_TRACE(c.newPassword);
    // The fixture lives through both cases, so the first "link lost" has to go before the second
    // is compared.
    services.calls.clear();
    Pkg p(1, 0x3001);
    p.I(2, 1).S(3, "需要修改密码");
    if (c.newPassword) p.I(113, 1);
    Dispatch(p);
    EXPECT_EQ(services.calls, (std::vector<std::string>{"link lost"}));
    EXPECT_EQ(PostedNow(), (std::vector<Posted>{{WM_LOGINRESULT, c.result, 1, ""},
                                                {WM_REQUESTFAILED, 0x13001, 1, "需要修改密码"}}));
  }
}

TEST_F(ReceivePath, UnknownProtocolIsRecycledWithoutEffect) {
  TISO8583Package* p = Pkg(2, 0x1099, '1').S(87, "9").S(40, "1");
  // Counted after the package was taken from the pool, so the rise by one is exactly this package
  // coming back.
  const int before = PackagePoolCount();
  Dispatch(p);
  EXPECT_EQ(PackagePoolCount(), before + 1);
  EXPECT_EQ(T().Orders.Count(), 0);
  EXPECT_TRUE(services.calls.empty());
  EXPECT_TRUE(PostedNow().empty());
}

TEST_F(ReceivePath, HandlerExceptionIsLoggedAndTheBatchGoesOn) {
  plat::testing::TempDir dir;
  rx->OpenExceptLog(dir.path(), "7.5.0.2");
  services.throwOnLogin = true;
  // The login reply that throws comes first; the order behind it is stored only if the loop
  // survives the exception.
  std::vector<TISO8583Package*> batch{Pkg(1, 0x3001).get(), OrderPkg(0x9001, "1", "2").get()};
  rx->OnTradeBatch(batch);
  EXPECT_EQ(T().Orders.Count(), 1);
  const std::string log = plat::ReadFileBytes(dir / "AppExcept.log").value_or("");
  EXPECT_NE(log.find("runtime_error  login reply broke"), std::string::npos) << log;
}

TEST_F(ReceivePath, LoginReplyAndBankPackagesGoToTheirOwners) {
  // With the initialisation finished, the end of the login reply posts no step, which keeps the
  // last check empty.
  rx->Session().Initialised = true;
  Dispatch(Pkg(1, 0x3001));
  EXPECT_EQ(services.calls, (std::vector<std::string>{"login"}));
  // Without a bank window the transfer reply is dropped.
  Dispatch(Pkg(1, 0x3080));
  EXPECT_TRUE(PostedNow().empty());
}

TEST_F(ReceivePath, DepthPackagesAreHandledOnTheMainThreadOnly) {
  // A default-constructed id belongs to no thread, so it doubles as "not shown yet" in the wait
  // below.
  std::thread::id shownOn;
  rx->Depth().SetCurrentCode("cu2701");
  rx->Depth().SetDisplay([&](const PriceLevels& buy, const PriceLevels&) {
    shownOn = std::this_thread::get_id();
    EXPECT_EQ(buy.size(), 1u);
  });
  ASSERT_TRUE(rx->Depth().Refresh());
  std::thread socket([&] {
    Pkg level(3, 0x1020, '0');
    level.S(20, "cu2701").C(13, '1').S(21, "3000").S(16, "5");
    EXPECT_TRUE(rx->OnDepthPackage(level));
  });
  // Joining before pumping proves that the package waits for the main thread's message loop after
  // the socket thread has ended.
  socket.join();
  EXPECT_TRUE(plat::testing::PumpUntil([&] { return shownOn != std::thread::id(); }, 5000));
  EXPECT_EQ(shownOn, std::this_thread::get_id());
}

TEST_F(ReceivePath, FailedDepthQueryShowsWhatIsHeldAndPostsTheNumber) {
  int shown = 0;
  rx->Depth().SetCurrentCode("cu2701");
  rx->Depth().SetDisplay([&](const PriceLevels&, const PriceLevels&) { ++shown; });
  ASSERT_TRUE(rx->Depth().Refresh());
  // The posted text is the error number 7 from field 2, not the words of field 3, and the display
  // still runs once.
  rx->HandleDepthPackage(Pkg(3, 0x1020, '0').I(2, 7).S(3, "查询失败了"));
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(PostedNow(), (std::vector<Posted>{{WM_REQUESTFAILED, 0x31020, 1, "7"}}));
  rx->HandleDepthPackage(Pkg(1, 0x3001));
  // An empty depth reply is no error, so nothing is posted for it.
  rx->HandleDepthPackage(Pkg(3, 0x1020, '2'));
  EXPECT_EQ(services.calls, (std::vector<std::string>{"query cu2701", "depth login"}));
  EXPECT_TRUE(PostedNow().empty());
}

TEST_F(ReceivePath, ReturnedMessageFromAWorkerRefreshesOnTheMainThread) {
  ASSERT_TRUE(InitThreadPool(2));
  std::thread worker([&] { rx->AddReturnMsg("登录请求已发送"); });
  worker.join();
  // The worker has already ended; the reload appears once the main thread pumps its messages.
  EXPECT_TRUE(plat::testing::PumpUntil([&] { return views.Count("reload") == 1; }, 5000));
  EXPECT_TRUE(views.reloadOnGuiThread);
  EXPECT_EQ(T().ReturnMsgs.Get("00000001")->Text, "登录请求已发送");
}

}  // namespace
}  // namespace corvord
