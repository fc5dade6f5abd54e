/*
 * Exercises the pooled call records and the serial-call queue built on them, from posting to
 * execution. Recorder overrides ExecuteCall and notes the id, value and thread of a call, while
 * the tests post from the main thread and pump its messages so that calls meant for that thread
 * get to run. The log capture shows what a second free, a throwing call and a missing worker leave
 * behind.
 */
#include "orderclient/comm/serial_calls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "log_capture.h"
#include "orderclient/comm/thread_pool.h"
#include "platform/messages.h"
#include "platform/testing/test_support.h"

namespace corvord {
namespace {

using plat::testing::PumpUntil;

struct Seen {
  int funId;
  std::int64_t value;
  bool onGui;
};

// Calls arrive on the worker or the main thread while a test polls Count, so m guards seen on both
// sides.
class Recorder : public TSerialCall {
 public:
  using TSerialCall::TSerialCall;
  void ExecuteCall(TCallArg& a) override {
    // Thrown before anything is recorded, so a failed call never adds to Count.
    if (a.FunID == 99) throw std::runtime_error("call failed");
    std::lock_guard hold(m);
    // The protocol is copied out first because the package is recycled on the next line.
    std::int64_t v = a.FunType == TCallArg::kFunPackage ? a.Package->protocol : a.Values[0].AsInteger();
    if (a.FunType == TCallArg::kFunPackage) a.Package->Recycle();
    seen.push_back({a.FunID, v, plat::IsGuiThread()});
  }
  std::string ClassName() const override { return "Recorder"; }
  std::size_t Count() {
    std::lock_guard hold(m);
    return seen.size();
  }
  std::mutex m;
  std::vector<Seen> seen;
};

TEST(CallArgPool, SecondFreeIsLoggedAndKeepsTheRecordOnce) {
  testing::DailyLogCapture log;
  TCallArg* a = NewCallArg();
  a->FunID = 7;
  a->Values[3] = FieldValue::Integer(5);
  int before = CallArgPoolCount();
  FreeCallArg(a);
  EXPECT_EQ(CallArgPoolCount(), before + 1);
  EXPECT_FALSE(log.Contains("FreeCallArg::重复释放"));
  FreeCallArg(a);
  // Still one more than before: a record pooled twice could be handed to two callers at once.
  EXPECT_EQ(CallArgPoolCount(), before + 1);
  EXPECT_TRUE(log.Contains("FreeCallArg::重复释放"));
  // The record comes back zeroed.
  TCallArg* again = NewCallArg();
  EXPECT_EQ(again->FunID, 0);
  EXPECT_TRUE(again->Values[3].IsEmpty());
  FreeCallArg(again);
}

TEST(SerialCall, RunsCallsInOrderOnTheWorkerOrTheMainThread) {
  ASSERT_TRUE(InitThreadPool(8));
  TSerialCallThread worker;
  Recorder target(&worker);
  target.PostIntCall(1, 10, false);
  target.PostIntCall(2, 20, true);
  TISO8583Package* pkg = AllocatePackage();
  pkg->group = 2;
  pkg->protocol = 0x2001;
  target.PostPackageCall(3, pkg, false);
  target.PostIntCall(4, 40, true);
  ASSERT_TRUE(PumpUntil([&] { return target.Count() == 4; }));
  // All four posted calls have run, so nothing appends any more and seen can be read without the
  // lock.
  ASSERT_EQ(target.seen.size(), 4u);
  const Seen want[] = {{1, 10, false}, {2, 20, true}, {3, 0x2001, false}, {4, 40, true}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(target.seen[i].funId, want[i].funId) << i;
    EXPECT_EQ(target.seen[i].value, want[i].value) << i;
    EXPECT_EQ(target.seen[i].onGui, want[i].onGui) << i;
  }
}

TEST(SerialCall, CallThatThrowsIsLoggedWithItsRecordAndTheNextStillRuns) {
  testing::DailyLogCapture log;
  TSerialCallThread worker;
  Recorder target(&worker);
  target.PostIntCall(99, 123, false, FieldValue::Text("extra"));
  target.PostIntCall(5, 50, false);
  ASSERT_TRUE(PumpUntil([&] { return target.Count() == 1; }));
  EXPECT_TRUE(log.Contains("TSerialCall.DriveCall;\r ClassName=Recorder\r FunType=2\r FunID=99\r BeSync=False"
                           "\r Valuse:[0]=123[1]=extra\r 出现异常："));
  EXPECT_TRUE(log.Contains("call failed"));
}

TEST(SerialCall, PostWithoutWorkerIsLoggedAndRefused) {
  testing::DailyLogCapture log;
  Recorder target(nullptr);
  TCallArg* a = NewCallArg();
  EXPECT_FALSE(target.PostFunction(a));
  EXPECT_TRUE(log.Contains("TSerialCall.PostFunction  ==> m_Worker<>nil"));
}

}  // namespace
}  // namespace corvord
