/*
 * Runs real loopback connections to pin down the socket layer's results, error numbers and
 * notices. The notice tests select a socket for a window or callback and then pump messages,
 * because that is when notices are delivered; SocketWindow logs what arrives so that order and
 * count can be checked afterwards. The remaining tests call the blocking functions directly, with
 * helper threads where one side would otherwise stall the other. Sockets are plain handles, so
 * whoever opens one closes it, apart from the two ends that Pair closes.
 */
#include "platform/socket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include "platform/messages.h"
#include "platform/testing/test_support.h"

namespace {

using namespace plat;
using plat::testing::PumpFor;
using plat::testing::PumpUntil;

// WSAAsyncSelect is given this number and WndProc tests for it; if the two differ, notices go to
// the base window and the tests see none.
constexpr UINT WM_SOCKET_NOTIFY = 883;

// A connected pair on loopback: the client end and the server end, both blocking.
struct Pair {
  // INVALID_SOCKET marks an end that needs no closing. A test that closes an end early must put
  // this value back, or the destructor closes the same handle again.
  SOCKET client = INVALID_SOCKET;
  SOCKET server = INVALID_SOCKET;
  ~Pair() {
    if (client != INVALID_SOCKET) SocketClose(client);
    if (server != INVALID_SOCKET) SocketClose(server);
  }
};

// One thread can do both halves because the system completes the connection in the listener's
// queue before accept is called. Closing the listener afterwards leaves the accepted connection
// alone.
Pair Connected() {
  Pair p;
  std::uint16_t port = 0;
  SOCKET listener = ListenLocal(0, 4, &port);
  EXPECT_NE(listener, INVALID_SOCKET);
  p.client = SocketOpen(SocketKind::Stream);
  EXPECT_EQ(SocketConnect(p.client, kLoopbackAddress, port, 2000), 0);
  p.server = SocketAccept(listener);
  SocketClose(listener);
  return p;
}

// A port on loopback where nobody listens.
std::uint16_t ClosedPort() {
  // The socket is bound but never listens, so it serves only to obtain a port number; after the
  // close, a connect to that port is refused.
  SOCKET s = SocketOpen(SocketKind::Stream);
  std::uint16_t port = 0;
  SocketBindFirstFree(s, kLoopbackAddress, 0, 0, &port);
  SocketClose(s);
  return port;
}

// Expects a single send to take the whole text. A failed ASSERT leaves only this helper, and the
// calling test carries on.
void SendAll(SOCKET s, const std::string& bytes) {
  ASSERT_EQ(SocketSend(s, bytes.data(), static_cast<int>(bytes.size())), static_cast<int>(bytes.size()));
}

// Receives socket notices the way the quote clients do: reads what is there on FD_READ.
class SocketWindow : public MessageWindow {
 public:
  struct Notice {
    std::uint16_t event;
    std::uint16_t error;
  };
  // The socket arrives in w, and l packs the event with its error. Depth stays raised during the
  // reads and onNotice, so a notice dispatched by a nested loop would push maxDepth to 2.
  LRESULT WndProc(HWND h, UINT msg, WPARAM w, LPARAM l) override {
    if (msg != WM_SOCKET_NOTIFY) return MessageWindow::WndProc(h, msg, w, l);
    ++depth;
    maxDepth = std::max(maxDepth, depth);
    notices.push_back({WSAGETSELECTEVENT(l), WSAGETSELECTERROR(l)});
    if (WSAGETSELECTEVENT(l) == FD_READ && readEach != 0) {
      char buf[4096];
      for (;;) {
        int n = SocketRecv(static_cast<SOCKET>(w), buf, readEach < 0 ? int(sizeof buf) : readEach);
        // Zero or less means closed, failed or drained. Reading until then relies on the selected
        // socket not blocking; otherwise the last recv would hold up the message loop.
        if (n <= 0) break;
        received.append(buf, static_cast<std::size_t>(n));
        if (readEach > 0) break;
      }
    }
    if (onNotice) onNotice(WSAGETSELECTEVENT(l));
    --depth;
    return 0;
  }
  std::vector<std::uint16_t> Events() const {
    std::vector<std::uint16_t> e;
    for (auto& n : notices) e.push_back(n.event);
    return e;
  }
  bool Has(std::uint16_t event) const {
    for (auto& n : notices)
      if (n.event == event) return true;
    return false;
  }
  std::vector<Notice> notices;
  std::string received;
  // A positive value must stay within the 4096-byte buffer in WndProc.
  int readEach = -1;   // bytes read per FD_READ: -1 all that waits, 0 none
  int depth = 0;
  int maxDepth = 0;
  // Called after the notice is logged and the reading is done, so a handler may close the socket
  // or run a nested loop here.
  std::function<void(std::uint16_t)> onNotice;
};

TEST(SocketNotify, ConnectReadAndCloseArriveInOrder) {
  std::uint16_t port = 0;
  SOCKET listener = ListenLocal(0, 4, &port);
  ASSERT_NE(listener, INVALID_SOCKET);
  SocketWindow win;
  ASSERT_TRUE(win.Create());
  SOCKET s = SocketOpen(SocketKind::Stream);
  // Selecting comes before the connect so that its outcome is reported as FD_CONNECT.
  ASSERT_EQ(WSAAsyncSelect(s, win.Handle(), WM_SOCKET_NOTIFY, FD_CONNECT | FD_READ | FD_WRITE | FD_CLOSE), 0);
  int r = SocketBeginConnect(s, kLoopbackAddress, port);
  ASSERT_TRUE(r == 0 || WSAGetLastError() == WSAEWOULDBLOCK);
  SOCKET peer = SocketAccept(listener);
  ASSERT_NE(peer, INVALID_SOCKET);
  // Waiting for FD_WRITE before the peer sends fixes the order; data sent sooner could put an
  // FD_READ in second place.
  ASSERT_TRUE(PumpUntil([&] { return win.Has(FD_WRITE); }));
  SendAll(peer, "hello ");
  SendAll(peer, "world");
  SocketClose(peer);
  ASSERT_TRUE(PumpUntil([&] { return win.Has(FD_CLOSE); }));
  // Gives a stray late notice time to show up, so that FD_CLOSE being last means something.
  PumpFor(50);

  std::vector<std::uint16_t> events = win.Events();
  ASSERT_GE(events.size(), 4u);
  EXPECT_EQ(events[0], FD_CONNECT);
  EXPECT_EQ(win.notices[0].error, 0);
  EXPECT_EQ(events[1], FD_WRITE);
  // The two sends may be announced together or apart, so one or more FD_READ notices are accepted
  // between FD_WRITE and FD_CLOSE.
  for (std::size_t i = 2; i + 1 < events.size(); ++i) EXPECT_EQ(events[i], FD_READ);
  EXPECT_EQ(events.back(), FD_CLOSE);
  EXPECT_EQ(win.notices.back().error, 0);
  EXPECT_EQ(win.received, "hello world");
  SocketClose(s);
  SocketClose(listener);
}

TEST(SocketNotify, ConnectToAClosedPortReportsTheErrorAndNothingElse) {
  SocketWindow win;
  ASSERT_TRUE(win.Create());
  SOCKET s = SocketOpen(SocketKind::Stream);
  ASSERT_EQ(WSAAsyncSelect(s, win.Handle(), WM_SOCKET_NOTIFY, FD_CONNECT | FD_READ | FD_WRITE | FD_CLOSE), 0);
  // The result is ignored because the refusal has to arrive as a notice, whether or not the call
  // itself already failed.
  SocketBeginConnect(s, kLoopbackAddress, ClosedPort());
  ASSERT_TRUE(PumpUntil([&] { return win.Has(FD_CONNECT); }));
  PumpFor(100);
  ASSERT_EQ(win.notices.size(), 1u);
  EXPECT_EQ(win.notices[0].error, WSAECONNREFUSED);
  SocketClose(s);
}

// A flood of data with a handler that reads a little and runs a nested loop each time: no
// notice is lost, none is seen twice inside the nested loop, and the close comes last.
TEST(SocketNotify, FloodIsCoalescedAndNestedLoopsSeeNoRepeats) {
  Pair p = Connected();
  SocketWindow win;
  ASSERT_TRUE(win.Create());
  // The 500 chunks come to 4890 bytes, so at 700 bytes a notice at least seven FD_READ notices are
  // needed.
  win.readEach = 700;
  win.onNotice = [](std::uint16_t event) {
    if (event == FD_READ) ProcessMessages();
  };
  ASSERT_EQ(WSAAsyncSelect(p.client, win.Handle(), WM_SOCKET_NOTIFY, FD_READ | FD_CLOSE), 0);
  std::string sent;
  for (int i = 0; i < 500; ++i) sent += "chunk " + std::to_string(i) + ";";
  SendAll(p.server, sent);
  // Closed before any pumping, so the data and the close are pending together; an FD_CLOSE
  // delivered too soon would leave received short.
  SocketClose(p.server);
  p.server = INVALID_SOCKET;
  ASSERT_TRUE(PumpUntil([&] { return win.Has(FD_CLOSE); }, 10000));
  PumpFor(50);
  EXPECT_EQ(win.received, sent);
  EXPECT_EQ(win.maxDepth, 1);
  EXPECT_EQ(win.Events().back(), FD_CLOSE);
  int closes = 0;
  for (auto e : win.Events()) closes += e == FD_CLOSE;
  EXPECT_EQ(closes, 1);
}

// A handler that does not read gets no further FD_READ (no spinning) until a recv is made.
TEST(SocketNotify, ReadNoticeWaitsForARecvBeforeComingAgain) {
  Pair p = Connected();
  SocketWindow win;
  ASSERT_TRUE(win.Create());
  win.readEach = 0;
  ASSERT_EQ(WSAAsyncSelect(p.client, win.Handle(), WM_SOCKET_NOTIFY, FD_READ), 0);
  SendAll(p.server, "abcdef");
  ASSERT_TRUE(PumpUntil([&] { return win.Has(FD_READ); }));
  PumpFor(100);
  EXPECT_EQ(win.notices.size(), 1u);
  char c;
  // Taking one of the six bytes is what allows the next FD_READ; the five left over are the reason
  // it comes.
  ASSERT_EQ(SocketRecv(p.client, &c, 1), 1);
  ASSERT_TRUE(PumpUntil([&] { return win.notices.size() == 2; }));
  EXPECT_EQ(SocketBytesAvailable(p.client), 5);
}

// Notices already queued for a socket that a handler closes never reach the window, and a new,
// unconnected socket selected in its place gives none either.
TEST(SocketNotify, ClosingDropsQueuedNotices) {
  Pair p = Connected();
  SendAll(p.server, "x");
  // Waits until the byte has arrived, so the socket is already readable as well as writable when
  // it is selected.
  ASSERT_EQ(SocketWait(p.client, false, 2000), 1);
  SocketWindow win;
  ASSERT_TRUE(win.Create());
  win.readEach = 0;
  win.onNotice = [&](std::uint16_t) {
    SocketClose(p.client);
    // The new socket may be given the number just freed, so a stale notice could pass for its own.
    // Linux also polls an unconnected stream socket as writable and hung up, which must not become
    // FD_WRITE or FD_CLOSE.
    p.client = SocketOpen(SocketKind::Stream);
    ASSERT_EQ(WSAAsyncSelect(p.client, win.Handle(), WM_SOCKET_NOTIFY, FD_READ | FD_WRITE | FD_CLOSE), 0);
  };
  // Readable and writable at once: both notices are queued in the same round.
  ASSERT_EQ(WSAAsyncSelect(p.client, win.Handle(), WM_SOCKET_NOTIFY, FD_READ | FD_WRITE | FD_CLOSE), 0);
  ASSERT_TRUE(PumpUntil([&] { return !win.notices.empty(); }));
  PumpFor(100);
  EXPECT_EQ(win.notices.size(), 1u);
}

TEST(SocketNotify, ListenerAnnouncesEachConnection) {
  std::uint16_t port = 0;
  SOCKET listener = ListenLocal(0, 4, &port);
  std::vector<SOCKET> accepted;
  // Uses a callback instead of a window. Each call accepts one connection, so the second must be
  // announced again even though both were queued before pumping began.
  ASSERT_EQ(SocketNotify(listener, FD_ACCEPT,
                         [&](SOCKET s, std::uint16_t event, std::uint16_t) {
                           if (event == FD_ACCEPT) accepted.push_back(SocketAccept(s));
                         }),
            0);
  SOCKET a = SocketOpen(SocketKind::Stream), b = SocketOpen(SocketKind::Stream);
  ASSERT_EQ(SocketConnect(a, kLoopbackAddress, port, 2000), 0);
  ASSERT_EQ(SocketConnect(b, kLoopbackAddress, port, 2000), 0);
  ASSERT_TRUE(PumpUntil([&] { return accepted.size() == 2; }));
  for (SOCKET s : accepted) EXPECT_NE(s, INVALID_SOCKET);
  for (SOCKET s : {a, b, accepted[0], accepted[1], listener}) SocketClose(s);
}

TEST(SocketSendAll, WholeBuffersArriveAndExactReadsWaitForThem) {
  Pair p = Connected();
  std::string sent(1 << 20, '\0');
  // The pattern repeats every 251 bytes, which does not line up with power-of-two block sizes, so
  // a lost or shifted block shows up.
  for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>(i * 7 % 251);
  // A megabyte can exceed what the system buffers, so sending on this thread before reading could
  // block for good.
  std::thread sender([&] {
    EXPECT_TRUE(SocketSendAll(p.server, sent));
    SocketShutdown(p.server);
  });
  std::string got(sent.size(), '\0');
  EXPECT_TRUE(SocketRecvExact(p.client, got.data(), got.size()));
  sender.join();
  // Compared inside EXPECT_TRUE so that a mismatch does not print two megabyte strings.
  EXPECT_TRUE(got == sent);
  char more = 0;
  EXPECT_FALSE(SocketRecvExact(p.client, &more, 1));  // the peer closed: no error number
  EXPECT_EQ(WSAGetLastError(), 0);
}

TEST(SocketConnect, FailsWithinTheTimeOut) {
  // A listener whose queue is full does not answer further connects.
  std::uint16_t port = 0;
  SOCKET listener = ListenLocal(0, 0, &port);
  SOCKET first = SocketOpen(SocketKind::Stream);
  // This connection is never accepted, so it keeps the zero-length queue full for the time-out
  // case below.
  ASSERT_EQ(SocketConnect(first, kLoopbackAddress, port, 2000), 0);

  struct Case {
    std::uint16_t port;
    int error;
  };
  for (Case c : {Case{ClosedPort(), WSAECONNREFUSED}, Case{port, WSAETIMEDOUT}}) {
    SOCKET s = SocketOpen(SocketKind::Stream);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SocketConnect(s, kLoopbackAddress, c.port, 300), SOCKET_ERROR);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(WSAGetLastError(), c.error);
    // The upper bound is loose for slow machines; the lower one sits a little under the 300 ms
    // asked for, to tolerate timer rounding.
    EXPECT_LT(ms, 3000);
    if (c.error == WSAETIMEDOUT) {
      EXPECT_GE(ms, 250);
    }
    SocketClose(s);
  }
  SocketClose(first);
  SocketClose(listener);
}

TEST(SocketConnect, ConnectsByName) {
  std::uint16_t port = 0;
  SOCKET listener = ListenLocal(0, 4, &port);
  SOCKET s = SocketOpen(SocketKind::Stream);
  EXPECT_EQ(SocketConnectHost(s, "localhost", port, 2000), 0);
  SocketClose(s);
  SocketClose(listener);
}

TEST(SocketListen, TakesTheFirstFreePortFromTheStart) {
  std::uint16_t taken = 0;
  SOCKET first = ListenLocal(0, 4, &taken);
  ASSERT_NE(first, INVALID_SOCKET);
  std::uint16_t next = 0;
  SOCKET second = ListenLocal(taken, 4, &next);
  ASSERT_NE(second, INVALID_SOCKET);
  EXPECT_GT(next, taken);
  // Every port skipped was in use.
  for (std::uint32_t p = taken + 1u; p < next; ++p) {
    SOCKET probe = SocketOpen(SocketKind::Stream);
    EXPECT_NE(SocketBind(probe, kLoopbackAddress, static_cast<std::uint16_t>(p)), 0) << p;
    SocketClose(probe);
  }
  std::uint32_t address = 0;
  SocketLocalAddress(second, &address, nullptr);
  EXPECT_EQ(address, kLoopbackAddress);
  SocketClose(second);
  SocketClose(first);
}

// Test programs run side by side and each takes listeners from the same first port: one that
// binds a port between another's bind and listen must not make that other fail.
TEST(SocketListen, ListenersStartedTogetherAllGetAPortOfTheirOwn) {
  constexpr int kThreads = 12;
  constexpr int kEach = 40;
  // Each thread appends only to its own inner vector, so no lock is needed.
  std::vector<std::vector<plat::SOCKET>> got(kThreads);
  std::vector<std::vector<std::uint16_t>> ports(kThreads);
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Holds the threads until all twelve are running, so that their searches really collide.
      ++ready;
      while (ready.load() < kThreads) std::this_thread::yield();
      for (int i = 0; i < kEach; ++i) {
        std::uint16_t port = 0;
        got[t].push_back(plat::ListenLocal(41000, 5, &port));
        ports[t].push_back(port);
      }
    });
  }
  // Sockets are closed only after every thread has finished; a port freed earlier could be handed
  // out again and spoil the count of 480 distinct ports.
  for (auto& th : threads) th.join();
  std::set<std::uint16_t> distinct;
  int failed = 0;
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kEach; ++i) {
      if (got[t][i] == plat::INVALID_SOCKET) {
        ++failed;
        continue;
      }
      distinct.insert(ports[t][i]);
      plat::SocketClose(got[t][i]);
    }
  }
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kThreads * kEach - failed));
}

TEST(SocketIo, TimeOutsAndWouldBlockGiveTheirErrors) {
  Pair p = Connected();
  char buf[8];
  // The 100 ms limit applies to receiving. Nothing has been sent, so the recv must run into it.
  ASSERT_EQ(SocketSetTimeouts(p.client, 0, 100), 0);
  EXPECT_EQ(SocketRecv(p.client, buf, sizeof buf), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);
  ASSERT_EQ(SocketSetBlocking(p.client, false), 0);
  EXPECT_EQ(SocketRecv(p.client, buf, sizeof buf), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
  EXPECT_EQ(SocketWait(p.client, false, 0), 0);
  SocketClose(p.server);
  p.server = INVALID_SOCKET;
  // A closed peer counts as readable, and the recv that follows returns 0 rather than an error.
  EXPECT_EQ(SocketWait(p.client, false, 2000), 1);
  EXPECT_EQ(SocketRecv(p.client, buf, sizeof buf), 0);
}

TEST(SocketNames, DottedAddressesAndNames) {
  struct Case {
    const char* text;
    std::optional<std::uint32_t> address;
  };
  for (Case c : {Case{"127.0.0.1", 0x7F000001}, Case{"192.168.10.254", 0xC0A80AFE}, Case{"0.0.0.0", 0},
                 Case{"1.2.3", std::nullopt}, Case{"1.2.3.4.5", std::nullopt}, Case{"256.1.1.1", std::nullopt},
                 Case{"1.2.3.x", std::nullopt}, Case{"1..2.3", std::nullopt}, Case{"", std::nullopt}}) {
    EXPECT_EQ(ParseDottedAddress(c.text), c.address) << c.text;
  }
  EXPECT_EQ(FormatAddress(0xC0A80AFE), "192.168.10.254");
  auto local = ResolveHost("localhost");
  ASSERT_TRUE(local.has_value());
  // Only the top byte is checked, since any 127.x.x.x address is loopback.
  EXPECT_EQ(*local >> 24, 127u);
  EXPECT_FALSE(ResolveHost("").has_value());
  EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND);
}

}  // namespace
