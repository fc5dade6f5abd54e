/*
 * Exercises the three background workers: one that takes quotes out of the receive path, one that
 * hands over packages in batches, and one that runs registered calls periodically. The tests queue
 * work, then pump messages until the expected results have arrived, so the main thread must keep
 * pumping for the callbacks to be seen. Exceptions thrown by a callback must end up in a log while
 * the worker carries on. Packages are passed as raw pointers, and whoever takes one has to recycle
 * it.
 */
#include "orderclient/comm/refresh_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "log_capture.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"

namespace corvord {
namespace {

using plat::testing::PumpUntil;

// The caller owns the result until a worker takes it. The chain character goes into field 4, after
// the group has been set.
TISO8583Package* Quote(std::uint16_t group, std::uint16_t protocol, char chain) {
  TISO8583Package* p = AllocatePackage();
  p->group = group;
  p->protocol = protocol;
  p->PutChar(4, chain);
  return p;
}

std::string ReadText(const std::string& path) { return plat::GbkToUtf8(plat::ReadFileBytes(path).value_or("")); }

// ---- quote thread

TEST(UpdateQuoteThread, HookTakesQuotesAndLeavesTheRest) {
  std::vector<std::uint16_t> applied;
  TUpdateQuoteThread quotes([&](TISO8583Package& p) { applied.push_back(p.protocol); });
  struct Case {
    std::uint16_t group, protocol;
    char chain;
    bool taken, applied;
  } cases[] = {
      {3, 0x9011, '2', true, false},   // closes a reply chain: recycled at once
      {3, 0x1013, '1', true, true},
      {3, 0x0011, '0', true, true},
      {3, 0x1001, '1', false, false},  // exchange states go through the link's dispatch
      {2, 0x2011, '1', false, false},
  };
  std::size_t wantApplied = 0;
  for (const Case& c : cases) {
    TISO8583Package* p = Quote(c.group, c.protocol, c.chain);
    EXPECT_EQ(quotes.BeforeReceive(p, nullptr), c.taken) << std::hex << c.protocol;
    // Looking at p is sound here because this case was recycled at once; a package waiting to be
    // applied already belongs to the thread.
    if (c.taken && !c.applied) EXPECT_TRUE(p->IsRecycled());
    // The hook returned false, so the package is still the test's to give back.
    if (!c.taken) p->Recycle();
    wantApplied += c.applied;
  }
  ASSERT_TRUE(PumpUntil([&] { return applied.size() == wantApplied; }));
  EXPECT_EQ(applied, (std::vector<std::uint16_t>{0x1013, 0x0011}));
}

TEST(UpdateQuoteThread, PackageThatThrowsIsLoggedAndQuotesGoOn) {
  testing::DailyLogCapture log;
  std::vector<std::uint16_t> applied;
  TUpdateQuoteThread quotes([&](TISO8583Package& p) {
    // Throws before recording, so only packages that went through cleanly appear in the list.
    if (p.protocol == 0x1011) throw std::runtime_error("bad quote");
    applied.push_back(p.protocol);
  });
  quotes.BeforeReceive(Quote(3, 0x1011, '1'), nullptr);
  quotes.BeforeReceive(Quote(3, 0x1013, '1'), nullptr);
  ASSERT_TRUE(PumpUntil([&] { return applied.size() == 1; }));
  EXPECT_TRUE(log.Contains("TUpdateQuoteThread.Execute"));
  EXPECT_TRUE(log.Contains("bad quote"));
  // The thread is still there for the rest of the run.
  quotes.BeforeReceive(Quote(3, 0x9011, '0'), nullptr);
  ASSERT_TRUE(PumpUntil([&] { return applied.size() == 2; }));
  EXPECT_EQ(applied, (std::vector<std::uint16_t>{0x1013, 0x9011}));
}

// ---- refresh thread

struct Batches {
  std::vector<std::uint16_t> protocols;
  int calls = 0;
  bool allOnGui = true;
  bool throwOnce = false;
  // The callback takes over the packages: it recycles them and empties the list. The throw comes
  // after that, so a failed dispatch leaves nothing behind to be delivered twice.
  static void Take(void* data, std::vector<TISO8583Package*>& list) {
    auto* self = static_cast<Batches*>(data);
    ++self->calls;
    self->allOnGui = self->allOnGui && plat::IsGuiThread();
    for (TISO8583Package* p : list) {
      self->protocols.push_back(p->protocol);
      p->Recycle();
    }
    list.clear();
    if (self->throwOnce) {
      self->throwOnce = false;
      throw std::runtime_error("dispatch failed");
    }
  }
};

TEST(RefreshThread, HandsPackagesOverInArrivalOrderOnTheMainThread) {
  plat::testing::TempDir dir;
  // Declared before the thread object so that it is destroyed after it; the callback holds a
  // pointer to it.
  Batches b;
  // With true the thread waits for Resume, with false it starts by itself, as the next test relies
  // on. The braces hold the log folder and the number and version text printed in its lines.
  TRefreshThread refresh(true, Batches::Take, &b, {dir.path(), 0x1234ABCD, "1.0.0.1"});
  refresh.SetPeriod(50);
  std::thread receiver([&] {
    for (std::uint16_t i = 1; i <= 30; ++i) refresh.AddPackage(Quote(2, i, '0'));
  });
  // All 30 packages are queued before Resume, which is what makes a single batch certain.
  receiver.join();
  refresh.Resume();
  ASSERT_TRUE(PumpUntil([&] { return b.protocols.size() == 30; }));
  for (std::uint16_t i = 1; i <= 30; ++i) EXPECT_EQ(b.protocols[i - 1u], i);
  EXPECT_TRUE(b.allOnGui);
  EXPECT_EQ(b.calls, 1) << "what arrived before the start goes in one batch";
}

TEST(RefreshThread, ExceptionGoesToItsLogAndTheLoopGoesOn) {
  plat::testing::TempDir dir;
  Batches b;
  b.throwOnce = true;
  TRefreshThread refresh(false, Batches::Take, &b, {dir.path(), 0x1234ABCD, "1.0.0.1"});
  refresh.SetPeriod(10);
  refresh.AddPackage(Quote(2, 1, '0'));
  ASSERT_TRUE(PumpUntil([&] { return b.calls == 1; }));
  // Only a loop that survived the first exception can deliver this second package.
  refresh.AddPackage(Quote(2, 2, '0'));
  ASSERT_TRUE(PumpUntil([&] { return b.calls == 2; }));
  std::string text = ReadText(dir / "RefshTask Except.log");
  plat::DateTime t = plat::LocalNow();
  char date[16];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", t.year, t.month, t.day);
  // rfind with position 0 matches at the very start only, so the log must open with the date, the
  // number in hex and the version.
  EXPECT_EQ(text.rfind(std::string(date) + " 1234ABCD 1.0.0.1 ", 0), 0u) << text;
  EXPECT_NE(text.find("  std::runtime_error  dispatch failed\r\n"), std::string::npos) << text;
}

TEST(RefreshThread, PackageAddedDuringTheCallbackGoesInTheNextBatch) {
  plat::testing::TempDir dir;
  struct Ctx {
    TRefreshThread* refresh = nullptr;
    std::vector<std::vector<std::uint16_t>> batches;
  } ctx;
  auto take = [](void* data, std::vector<TISO8583Package*>& list) {
    auto* c = static_cast<Ctx*>(data);
    c->batches.emplace_back();
    for (TISO8583Package* p : list) {
      c->batches.back().push_back(p->protocol);
      p->Recycle();
    }
    list.clear();
    // Adds from inside the callback, so the thread must not hold its queue's lock during the call.
    // Limited to the first batch, or each batch would bring on another.
    if (c->batches.size() == 1) c->refresh->AddPackage(Quote(2, 9, '0'));
  };
  TRefreshThread refresh(true, take, &ctx, {dir.path(), 0, ""});
  // Filled in before Resume, because the callback uses this pointer as soon as the first batch
  // arrives.
  ctx.refresh = &refresh;
  refresh.SetPeriod(10);
  refresh.AddPackage(Quote(2, 1, '0'));
  refresh.Resume();
  ASSERT_TRUE(PumpUntil([&] { return ctx.batches.size() == 2; }));
  EXPECT_EQ(ctx.batches[0], (std::vector<std::uint16_t>{1}));
  EXPECT_EQ(ctx.batches[1], (std::vector<std::uint16_t>{9}));
}

TEST(RefreshThread, WithoutCallbackItIsLoggedAndNeverStarts) {
  testing::DailyLogCapture log;
  plat::testing::TempDir dir;
  TRefreshThread refresh(false, nullptr, nullptr, {dir.path(), 0, ""});
  EXPECT_TRUE(log.Contains("TRefreshThread.Create 刷新过程初始化失败"));
}

// ---- periodic calls

struct Calls {
  std::vector<char> order;
  // The number given to AddCall comes back as arg, so the letters show which registration ran.
  static void A(void* data, std::intptr_t arg) { static_cast<Calls*>(data)->order.push_back(static_cast<char>(arg)); }
  static void Throw(void*, std::intptr_t) { throw std::logic_error("cycle failed"); }
};

TEST(RefThread, KeptCallsRunEveryPeriodInRegistrationOrder) {
  plat::testing::TempDir dir;
  Calls c;
  {
    TRefThread ref(true, {dir.path(), 0, ""});
    ref.SetPeriod(1000);
    // Calls are dropped after one run by default; this keeps them for the following periods.
    ref.SetFreeAfterCall(false);
    ref.AddCall('a', Calls::A, &c);
    ref.AddCall('b', Calls::A, &c);
    ref.Resume();
    // Two calls per period mean that four entries need two full periods, hence the longer limit.
    ASSERT_TRUE(PumpUntil([&] { return c.order.size() >= 4; }, 5000));
  }
  std::size_t n = c.order.size();
  // Pumps on after the thread is destroyed, so a call still waiting in the message queue would
  // show up as a longer list.
  plat::testing::PumpFor(50);
  EXPECT_EQ(c.order.size(), n) << "nothing runs once the thread is gone";
  for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(c.order[i], i % 2 ? 'b' : 'a');
}

TEST(RefThread, CallMayRegisterAnotherFromInsideItsRun) {
  plat::testing::TempDir dir;
  struct Ctx {
    TRefThread* ref = nullptr;
    std::vector<char> order;
  } ctx;
  auto second = [](void* data, std::intptr_t) { static_cast<Ctx*>(data)->order.push_back('b'); };
  // The first lambda must capture nothing to convert to a plain function pointer; a static can be
  // used inside it without a capture.
  static TaskCode secondCode = second;
  auto first = [](void* data, std::intptr_t) {
    auto* c = static_cast<Ctx*>(data);
    c->order.push_back('a');
    c->ref->AddCall(0, secondCode, c);
  };
  TRefThread ref(true, {dir.path(), 0, ""});
  ctx.ref = &ref;
  ref.SetPeriod(10);
  ref.AddCall(0, first, &ctx);
  ref.Resume();
  ASSERT_TRUE(PumpUntil([&] { return ctx.order.size() == 2; }));
  // Several periods of 10 pass here, so a call that was not dropped after its run would add more
  // letters.
  plat::testing::PumpFor(40);
  EXPECT_EQ(ctx.order, (std::vector<char>{'a', 'b'}));
}

TEST(RefThread, CallsRunOnceByDefaultAndExceptionsGoToItsLog) {
  plat::testing::TempDir dir;
  Calls c;
  TRefThread ref(true, {dir.path(), 0, "2.0"});
  ref.SetPeriod(10);
  // Registered ahead of the good call, so the letter only arrives if the exception did not stop
  // the calls after it.
  ref.AddCall(0, Calls::Throw, nullptr);
  ref.AddCall('a', Calls::A, &c);
  ref.Resume();
  ASSERT_TRUE(PumpUntil([&] { return c.order.size() == 1; }));
  plat::testing::PumpFor(60);
  EXPECT_EQ(c.order.size(), 1u);
  std::string text = ReadText(dir / "RefshMarket Except.log");
  // The number is padded to eight hex digits, so 0 appears as 00000000.
  EXPECT_NE(text.find(" 00000000 2.0 "), std::string::npos) << text;
  EXPECT_NE(text.find("  std::logic_error  cycle failed\r\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace corvord
