/*
 * Feeds bytes to a server link and checks what it consumes, dispatches, logs, writes and closes,
 * without a network or real waiting. Image and Frame build the wire bytes, Feed hands them to
 * OnReceiveBuffer, and packages that pass the frame checks reach Record through the notify list.
 * The fake socket reports through its Shared struct, and a replaced tick source lets a test move
 * time by changing a variable. Later tests use links without the fixture to check the order of
 * consumers, the ownership of packages and the routing of events to a serial-call target.
 */
#include "orderclient/comm/server_connection.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "orderclient/comm/client_links.h"
#include "orderclient/comm/tests/fake_socket.h"
#include "orderclient/comm/tests/log_capture.h"
#include "platform/clock.h"
#include "platform/testing/test_support.h"

namespace corvord {
namespace {

using testing::FakeSocket;

// The image of a group-2 package 0x2001 with UserNO (FID 8) set to user.
std::string Image(int group, const std::string& user = "8001") {
  PackagePtr p = AllocatePackageHeld();
  p->group = 2;
  p->protocol = 0x2001;
  p->PutField(8, user);
  p->group = static_cast<std::uint16_t>(group);
  std::uint8_t buf[256];
  int n = p->WriteBuffer(buf, sizeof buf);
  std::string image(reinterpret_cast<char*>(buf), static_cast<std::size_t>(n));
  // The image begins with its own six-byte header, so byte 7 is the low half of the big-endian
  // group. Group 0 gives the frame loop a package it must drop.
  if (group < 1 || group > 3) image[7] = static_cast<char>(group);   // the writer keeps the group as set
  return image;
}

// Puts six header bytes before the body: the kind in byte 0, the body length big-endian in bytes 2
// and 3, the rest zero. A 200-byte body gives 00 C8 and 206 bytes in all.
std::string Frame(int kind, const std::string& body) {
  std::string f(6, '\0');
  f[0] = static_cast<char>(kind);
  f[2] = static_cast<char>(body.size() >> 8);
  f[3] = static_cast<char>(body.size() & 0xFF);
  return f + body;
}

const std::uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

// A link over the fake socket that records what reaches its notify list.
class LinkFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("Comm.ini", "[CommCorvane]\r\nTimerInterval=20000\r\n");
    auto client = std::make_unique<TCommTCPClient>("127.0.0.1", 2000, std::make_unique<FakeSocket>(shared));
    socket = nullptr;
    link.SetIniFile(dir_ / "Comm.ini");
    link.SetClient(std::move(client));
    link.AddNotify(&Record, this);
  }
  // The tick sources capture a local of the test body by reference, so they must be gone once that
  // body has ended.
  void TearDown() override { plat::SetTickCountSource(nullptr); }

  // Sums a package up as user/group/field count, such as A/2/1, and must read it before Recycle.
  // Returning true tells the link that the package was kept, so the link does not recycle it too.
  static bool Record(void* self, TISO8583Package* pkg, TCommCorvane*) {
    auto* t = static_cast<LinkFixture*>(self);
    t->seen.push_back(pkg->FStr(8) + "/" + std::to_string(pkg->group) + "/" + std::to_string(pkg->FieldCount()));
    pkg->Recycle();
    return true;
  }

  int Feed(const std::string& bytes) { return link.OnReceiveBuffer(Bytes(bytes), static_cast<int>(bytes.size())); }

  testing::DailyLogCapture log;
  plat::testing::TempDir dir_;
  FakeSocket::Shared shared;
  FakeSocket* socket = nullptr;
  TCommCorvane link;
  std::vector<std::string> seen;
};

TEST_F(LinkFixture, FrameLoopConsumesWholeFramesOnly) {
  std::string a = Image(2, "A"), b = Image(2, "B"), c = Image(2, "C");
  // The explicit length 7 keeps the zero bytes, which would otherwise end the literal. Six header
  // bytes and these seven make 13: group 2, protocol 0x2001, no fields.
  std::string empty13 = Frame(0, std::string("\x00\x02\x20\x01\x00\x01\x00", 7));
  // consumed counts whole frames, even those that deliver nothing: three nested headers around a
  // give 18 + a.size() bytes, all taken although no package comes out. The half image in the first
  // case is left for a later call.
  struct Case {
    const char* name;
    std::string bytes;
    int consumed;
    std::vector<std::string> seen;
  } cases[] = {
      {"two frames and half a third", a + b + c.substr(0, c.size() / 2), static_cast<int>(a.size() + b.size()), {"A/2/1", "B/2/1"}},
      {"a lone heartbeat", std::string(6, '\0'), 6, {}},
      {"less than a header", std::string(5, '\0'), 0, {}},
      {"a kind-5 frame", Frame(5, a) + b, static_cast<int>(6 + a.size() + b.size()), {"B/2/1"}},
      {"a group-0 package", Image(0) + b, static_cast<int>(Image(0).size() + b.size()), {"B/2/1"}},
      {"13 bytes: a package without fields", empty13, 13, {"/2/0"}},
      {"a package inside an enciphered frame", Frame(2, a) + Frame(3, b), static_cast<int>(12 + a.size() + b.size()), {"A/2/1", "B/2/1"}},
      {"a transformed frame", Frame(1, c), static_cast<int>(6 + c.size()), {"C/2/1"}},
      {"enciphered frames nested too deep", Frame(2, Frame(2, Frame(2, a))), static_cast<int>(18 + a.size()), {}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    seen.clear();
    int pooled = PackagePoolCount();
    EXPECT_EQ(Feed(k.bytes), k.consumed);
    EXPECT_EQ(seen, k.seen);
    EXPECT_EQ(PackagePoolCount(), pooled);   // every package went back
  }
}

// A frame whose length is off, or a header that is not one, leaves every later byte read at the
// wrong place: the link closes (to come back clean) instead of waiting for bytes that never fit.
TEST_F(LinkFixture, FrameThatCannotBeValidClosesTheLink) {
  const std::string a = Image(2, "A"), b = Image(2, "B"), c = Image(2, "C");
  auto withLength = [](std::string frame, int length) {
    frame[2] = static_cast<char>(length >> 8);
    frame[3] = static_cast<char>(length & 0xFF);
    return frame;
  };
  const int body = static_cast<int>(a.size());
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> seen;
  } cases[] = {
      {"an enciphered frame three bytes short", withLength(Frame(2, a), body - 3) + Frame(2, b), {}},
      {"an enciphered frame forty bytes long", withLength(Frame(2, a), body + 40) + Frame(2, b) + Frame(2, c), {}},
      {"a frame header with a byte that is always 0", Frame(2, b) + std::string("\x02\x07\x00\x10\x00\x00", 6) + Frame(2, c), {"B/2/1"}},
      {"an enciphered frame holding half a frame", Frame(2, a.substr(0, a.size() - 2)) + Frame(2, b), {}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    seen.clear();
    const int closes = shared.closes;
    // Everything counts as consumed, even frames behind the bad one, since bytes of the closed
    // stream must not be offered again. Packages ahead of the bad frame are still delivered: the
    // third case yields B but not C.
    EXPECT_EQ(Feed(k.bytes), static_cast<int>(k.bytes.size()));
    EXPECT_EQ(seen, k.seen);
    EXPECT_EQ(shared.closes, closes + 1);
  }
  // A frame that is whole and right closes nothing, even when the package inside is bad.
  const int closes = shared.closes;
  EXPECT_EQ(Feed(Frame(2, Image(0)) + Frame(2, b)), static_cast<int>(12 + Image(0).size() + b.size()));
  EXPECT_EQ(shared.closes, closes);
}

TEST_F(LinkFixture, HeartbeatFrameRefreshesTheLivenessTick) {
  std::uint32_t now = 1000;
  plat::SetTickCountSource([&] { return now; });
  Feed(std::string(6, '\0'));
  EXPECT_EQ(link.LastReceiveTick(), 1000u);
  now = 5000;
  Feed(std::string(3, '\0'));   // part of a frame is a sign of life too
  EXPECT_EQ(link.LastReceiveTick(), 5000u);
}

TEST_F(LinkFixture, LivenessWindowIsTwiceTheIntervalAndTwentySecondsAcrossTheWrap) {
  std::uint32_t now = 0;
  plat::SetTickCountSource([&] { return now; });
  ASSERT_TRUE(link.Open());
  EXPECT_EQ(link.TimerInterval(), 20000);
  EXPECT_EQ(shared.timerMs, 20000);
  // The window is 2 * 20000 + 20000 = 60000 ms: alive at 59999, dead at 60000. From the second
  // start, adding 60000 wraps the tick to 29999, and the unsigned difference must still come to
  // 60000.
  for (std::uint32_t start : {1000u, 0xFFFFFFFFu - 30000u}) {
    now = start;
    Feed(std::string(6, '\0'));
    now = start + 59999u;
    EXPECT_TRUE(link.HadHeartBeat()) << start;
    now = start + 60000u;
    EXPECT_FALSE(link.HadHeartBeat()) << start;
  }
}

TEST_F(LinkFixture, TimerSendsHeartbeatsAndClosesASilentLink) {
  std::uint32_t now = 100;
  plat::SetTickCountSource([&] { return now; });
  int disconnects = 0;
  link.Client()->SetOnDisconnected([&](TClientNotifyProxy*) { ++disconnects; });
  ASSERT_TRUE(link.Open());
  link.OnTimer();
  ASSERT_EQ(shared.writes.size(), 1u);
  EXPECT_EQ(shared.writes[0], std::string(6, '\0'));

  link.SetHeartbeat(false);
  link.OnTimer();
  EXPECT_EQ(shared.writes.size(), 1u);
  link.SetHeartbeat(true);

  // The full 60000 ms window passes with nothing received, so this tick closes the link instead of
  // sending, and the write count stays at 1.
  now += 60000;
  link.OnTimer();
  EXPECT_EQ(shared.writes.size(), 1u);
  EXPECT_FALSE(link.IsConnected());
  EXPECT_EQ(disconnects, 1);
  EXPECT_TRUE(log.Contains("TCommCorvane.OnTimer"));
}

// A frame whose rest never comes closes the link once it has waited two heartbeat intervals,
// even while heartbeats keep the link alive; bytes that end the frame in time, or whole frames
// in between, keep it open. The socket offers the kept bytes again with every new piece.
TEST_F(LinkFixture, FrameThatStaysIncompleteClosesTheLink) {
  struct Case {
    const char* name;
    bool completeAt39s;   // the frame's rest arrives 39 s after its start
    bool wholeFrameAt30s; // the frame ends at 30 s and a new one starts
    bool closedAt40s;
  };
  const Case cases[] = {
      {"rest in time", true, false, false},
      {"a new frame restarts the clock", false, true, false},
      {"rest never comes", false, false, true},   // last: the log keeps what it wrote
  };
  const std::string whole = Frame(0, Image(2, "W"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint32_t now = 1000;
    plat::SetTickCountSource([&] { return now; });
    int disconnects = 0;
    link.Client()->SetOnDisconnected([&](TClientNotifyProxy*) { ++disconnects; });
    ASSERT_TRUE(link.Open());
    // Two intervals of 20000 ms. The liveness window is 60000 ms, so a close at 40 s can only come
    // from the waiting frame.
    ASSERT_EQ(link.IncompleteFrameLimitMs(), 40000u);
    seen.clear();
    // A whole frame, then the header and 10 of the 200 body bytes of the next.
    std::string kept = Frame(0, std::string(200, 'x')).substr(0, 16);
    ASSERT_EQ(Feed(whole + kept), static_cast<int>(whole.size()));
    // The frame starts at tick 1000 and the rounds end at 11000, 21000, 31000 and 41000, so its
    // age reaches the 40000 ms limit only in the last round.
    for (int second = 10; second <= 40; second += 10) {
      now = 1000 + second * 1000;
      if (c.completeAt39s && second == 40) {
        now -= 1000;
        // By now kept holds 16 + 3 * 6 = 34 bytes, so 172 more complete the 206-byte frame. The
        // clock stands at 39 s while they arrive and is put back to 40 s for the timer check.
        const std::string rest(206 - kept.size(), 'x');   // the heartbeats went into its body
        ASSERT_EQ(Feed(kept + rest), 206);
        kept.clear();
        now += 1000;
      } else if (c.wholeFrameAt30s && second == 30) {
        // Heartbeats ended the first frame's body; a new frame begins.
        kept = Frame(0, Image(2, "N")).substr(0, 8);
        // The wait starts afresh here, so at 40 s the new frame is only 10 s old.
        ASSERT_EQ(Feed(whole + kept), static_cast<int>(whole.size()));
      } else {
        kept += std::string(6, '\0');   // a heartbeat behind the waiting frame
        // These six bytes count as body of the open frame, so nothing is consumed, yet their
        // arrival refreshes the liveness tick.
        ASSERT_EQ(Feed(kept), 0);
      }
      link.OnTimer();
      if (second < 40) EXPECT_TRUE(link.IsConnected()) << second;
    }
    EXPECT_EQ(!link.IsConnected(), c.closedAt40s);
    EXPECT_EQ(disconnects, c.closedAt40s ? 1 : 0);
    EXPECT_EQ(log.Contains("a frame incomplete for 40000 ms"), c.closedAt40s);
    // Closed after the checks so that this disconnect is not counted; the callback is then removed
    // because it refers to this round's local counter.
    link.Close();
    link.Client()->SetOnDisconnected(nullptr);
  }
}

TEST_F(LinkFixture, SendWritesKindTwoHeaderAndImageInOneWrite) {
  EXPECT_FALSE(link.Send(*AllocatePackageHeld()));   // not connected
  ASSERT_TRUE(link.Open());
  PackagePtr p = AllocatePackageHeld();
  p->group = 2;
  p->protocol = 0x2001;
  p->PutField(8, "8001");
  ASSERT_TRUE(link.Send(*p));
  std::string image = Image(2);
  ASSERT_EQ(shared.writes.size(), 1u);
  EXPECT_EQ(shared.writes[0], Frame(2, image));
  EXPECT_EQ(shared.writes[0].substr(0, 6), std::string("\x02\x00\x00", 3) + static_cast<char>(image.size()) + std::string(2, '\0'));
  EXPECT_FALSE(p->IsRecycled());   // still the caller's

  PackagePtr bad = AllocatePackageHeld();   // a text longer than the wire carries
  bad->group = 2;
  bad->PutField(3, std::string(4096, 'x'));
  EXPECT_FALSE(link.Send(*bad));
  EXPECT_TRUE(log.Contains("TCommCorvane.Send发送失败"));
}

TEST_F(LinkFixture, ShortSendFailsAndClosesTheClient) {
  ASSERT_TRUE(link.Open());
  // The fake socket takes 60 of the 100 bytes. Another frame after such a fragment would be read
  // at the wrong place, so the client closes; writes holds the one partial write and the second
  // Send adds none.
  shared.sendLimit = 60;
  std::string hundred(100, 'x');
  EXPECT_FALSE(link.Client()->Send(Bytes(hundred), 100));
  EXPECT_FALSE(link.IsConnected());
  EXPECT_EQ(shared.closes, 1);
  EXPECT_FALSE(link.Client()->Send(Bytes(hundred), 100));   // closed: nothing goes out
  EXPECT_EQ(shared.writes.size(), 1u);
}

TEST_F(LinkFixture, OpenRaisesOnATimerIntervalThatIsNoNumber) {
  // Replaces the file after SetUp gave its path to the link, so Open meets the bad value when it
  // reads the interval. The error is logged and also reaches the caller.
  dir_.Write("Comm.ini", "[CommCorvane]\r\nTimerInterval=soon\r\n");
  EXPECT_THROW(link.Open(), std::invalid_argument);
  EXPECT_TRUE(log.Contains("TCommCorvane.Open"));
}

// The consumers in their order, each recording its turn and keeping the package when told.
struct Chain {
  std::vector<std::string> order;
  std::string keeper;
  std::string thrower;
  // The turn is noted before a throw, so a failing consumer still appears in order. True means the
  // package was kept and recycled here; false leaves it with the link.
  bool Turn(const std::string& who, TISO8583Package* pkg) {
    order.push_back(who);
    if (who == thrower) throw std::runtime_error("boom");
    if (who != keeper) return false;
    pkg->Recycle();
    return true;
  }
};

struct ChainListener : TPackageListener {
  Chain* chain;
  explicit ChainListener(Chain* c) : chain(c) {}
  bool ProcessPackage(TISO8583Package* pkg) override { return chain->Turn("listener", pkg); }
};

bool Before(void* c, TISO8583Package* p, TCommCorvane*) { return static_cast<Chain*>(c)->Turn("before", p); }
bool Notify1(void* c, TISO8583Package* p, TCommCorvane*) { return static_cast<Chain*>(c)->Turn("notify1", p); }
bool Notify2(void* c, TISO8583Package* p, TCommCorvane*) { return static_cast<Chain*>(c)->Turn("notify2", p); }
bool After(void* c, TISO8583Package* p, TCommCorvane*) { return static_cast<Chain*>(c)->Turn("after", p); }

TEST(LinkDispatch, RunsEachStageInOrderUntilOneKeepsThePackage) {
  testing::DailyLogCapture log;
  using V = std::vector<std::string>;
  // An empty keeper or thrower matches no consumer. One that throws counts as not having kept the
  // package: when listener throws, notify1, notify2 and after still get their turn.
  struct Case {
    const char* keeper;
    const char* thrower;
    V order;
  } cases[] = {
      {"", "", {"before", "listener", "notify1", "notify2", "after"}},
      {"before", "", {"before"}},
      {"listener", "", {"before", "listener"}},
      {"notify1", "", {"before", "listener", "notify1"}},
      {"", "listener", {"before", "listener", "notify1", "notify2", "after"}},
      {"", "after", {"before", "listener", "notify1", "notify2", "after"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.keeper) + "|" + k.thrower);
    Chain chain{{}, k.keeper, k.thrower};
    ChainListener listener(&chain);
    TCommCorvane link;
    link.SetBeforeReceive(&Before, &chain);
    link.SetAfterReceive(&After, &chain);
    link.AddListener(&listener);
    link.AddNotify(&Notify1, &chain);
    link.AddNotify(&Notify2, &chain);
    EXPECT_EQ(listener.Connection(), &link);
    TISO8583Package* pkg = AllocatePackage();
    // Counted once the package is out of the pool, so exactly one return must follow, whoever
    // makes it.
    int pooled = PackagePoolCount();
    link.ProcessReceivedPackage(pkg);
    EXPECT_EQ(chain.order, k.order);
    EXPECT_EQ(PackagePoolCount(), pooled + 1);   // kept and recycled, or recycled by the link
    link.DropListener(&listener);
    EXPECT_EQ(listener.Connection(), nullptr);
  }
  // One log serves all the cases: the throwing listener leaves the first text, the throwing after
  // stage the second.
  EXPECT_TRUE(log.Contains("TCommCorvane._ProcessReceivedPackage -->TPriorityQueue"));
  EXPECT_TRUE(log.Contains("TCommCorvane._ProcessReceivedPackage -->AfterReceive"));
}

TEST(LinkDispatch, RemoveNotifyTakesOnlyTheMatchingEntry) {
  Chain chain;
  Chain other;
  TCommCorvane link;
  link.AddNotify(&Notify1, &chain);
  link.AddNotify(&Notify1, &other);
  link.AddNotify(&Notify2, &chain);
  // An entry matches on function and context together, so Notify1 for other stays, as does Notify2
  // for chain.
  link.RemoveNotify(&Notify1, &chain);
  link.ProcessReceivedPackage(AllocatePackage());
  EXPECT_EQ(chain.order, std::vector<std::string>{"notify2"});
  EXPECT_EQ(other.order, std::vector<std::string>{"notify1"});
}

// A link whose package handling fails for the first package only.
struct FailingOnce : TCommCorvane {
  int calls = 0;
  std::vector<std::string> users;
  // held takes the package over at once, so it is released on the throwing path as well. calls
  // goes up before the throw, which lets the second package through.
  void ProcessReceivedPackage(TISO8583Package* pkg) override {
    PackagePtr held(pkg);
    if (calls++ == 0) throw std::runtime_error("handler failed");
    users.push_back(pkg->FStr(8));
  }
};

TEST(LinkReceive, FrameWhoseHandlingRaisesIsConsumedAndLogged) {
  testing::DailyLogCapture log;
  FailingOnce link;
  std::string bytes = Image(2, "A") + Image(2, "B");
  // Both frames are consumed though the first handler throws; a frame left unconsumed would be
  // offered again and hold up those behind it.
  EXPECT_EQ(link.OnReceiveBuffer(Bytes(bytes), static_cast<int>(bytes.size())), static_cast<int>(bytes.size()));
  EXPECT_EQ(link.users, std::vector<std::string>{"B"});
  EXPECT_TRUE(log.Contains("TCommCorvane.OnReceiveBuffer"));
}

// A serial-call target that records the posts.
struct Posts : SerialCallTarget {
  std::vector<int> calls;
  void PostIntCall(int id, std::int64_t, bool, TCommCorvane*) override { calls.push_back(id); }
  void PostPackageCall(int id, TISO8583Package* pkg, bool, TCommCorvane*) override {
    calls.push_back(id);
    pkg->Recycle();
  }
};

TEST(DirectLink, RoutesItsEventsThroughTheSerialCallTargetWhenSet) {
  FakeSocket::Shared shared;
  auto link = CreateDirectLink("127.0.0.1", 2000, nullptr, std::make_unique<FakeSocket>(shared));
  EXPECT_EQ(link->EventFlags(), 7);
  Posts posts;
  link->SetSerialCall(&posts);
  // Each step raises one event: connecting posts 111, the package 120 and closing 110. The default
  // flags, 7, let all three through.
  ASSERT_TRUE(link->Client()->Connect());
  std::string a = Image(2, "A");
  link->OnReceiveBuffer(Bytes(a), static_cast<int>(a.size()));
  link->Close();
  EXPECT_EQ(posts.calls, (std::vector<int>{111, 120, 110}));

  // With only the connected flag set, 111 is still posted, the disconnect is not, and the package
  // goes to the notify list instead.
  link->SetEventFlags(TCommClientE::kEventConnected);
  posts.calls.clear();
  bool seen = false;
  link->AddNotify([](void* s, TISO8583Package* p, TCommCorvane*) { *static_cast<bool*>(s) = true; p->Recycle(); return true; }, &seen);
  ASSERT_TRUE(link->Client()->Connect());
  link->OnReceiveBuffer(Bytes(a), static_cast<int>(a.size()));
  link->Close();
  EXPECT_EQ(posts.calls, std::vector<int>{111});
  EXPECT_TRUE(seen);
}

TEST(DirectLink, LoadsTheLinkKeyOfItsCommIniOnBothIndexes) {
  plat::testing::TempDir dir;
  dir.Write("Comm.ini", "[CommCorvane]\r\nLinkKey=ABCDEFGHIJKLMNOP\r\n");
  FakeSocket::Shared shared;
  auto link = CreateDirectLink("127.0.0.1", 2000, nullptr, std::make_unique<FakeSocket>(shared));
  EXPECT_EQ(shared.keys[0], TCommCorvane::kDefaultLinkKey);
  // Reading the file replaces the default key at both indexes at once, with no connection opened,
  // and the client is given the same path.
  link->SetIniFile(dir / "Comm.ini");
  EXPECT_EQ(shared.keys[0], "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(shared.keys[1], "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(link->Client()->IniFile(), dir / "Comm.ini");
}

}  // namespace
}  // namespace corvord
