/*
 * Runs windows and sockets through the message loop and compares the calls their handlers recorded
 * with the expected sequence, so an extra or missing call fails too. The window test logs messages
 * from inside WndProc. Most socket tests post WM_SOCKET_NOTIFY to a registry's window by hand and
 * then pump, which lets the registry route each notice to the TestSock owning that handle. Posting
 * alone runs no handler, so expectations about calls must follow a pump. The loopback test instead
 * lets real traffic raise the notices.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/core/app_context.h"
#include "analysis/core/esock.h"
#include "analysis/core/ewnd.h"
#include "platform/messages.h"
#include "platform/socket.h"
#include "platform/testing/test_support.h"

namespace zenterm {
namespace {

// The log is borrowed and written even from the destructor, so it must be declared before the
// window and outlive it.
class RecordingWnd : public EWnd {
 public:
  explicit RecordingWnd(std::vector<std::string>* log) : log_(log) {}
  ~RecordingWnd() override {
    if (log_) log_->push_back("deleted");
  }
  plat::LRESULT WndProc(plat::UINT msg, plat::WPARAM w, plat::LPARAM l) override {
    // Reading Handle() during creation shows whether the object was bound before WM_CREATE
    // arrived, not merely once Create had returned.
    if (msg == plat::WM_CREATE) log_->push_back(Handle() != 0 ? "create bound" : "create unbound");
    // The expected logs hold no "nccreate", so this entry would show up as a failure if the
    // message ever reached the object.
    if (msg == plat::WM_NCCREATE) log_->push_back("nccreate");
    // The numbers come from the object, not from lParam: "size 120x45" means Width() and Height()
    // were already updated when the message got here.
    if (msg == plat::WM_SIZE) log_->push_back("size " + std::to_string(Width()) + "x" + std::to_string(Height()));
    if (msg == plat::WM_NCDESTROY) log_->push_back("ncdestroy");
    return DefWndProc(msg, w, l);
  }

 private:
  std::vector<std::string>* log_;
};

TEST(EWndTest, BindingSizeAndDestruction) {
  std::vector<std::string> log;
  RecordingWnd keeper(&log);
  ASSERT_EQ(keeper.Create(0, 0, 0, 0, 0, 0, 0), 1);
  // Kept because Destroy sets Handle() to 0, and the old value is needed to show that the map
  // entry is gone too.
  const plat::HWND first = keeper.Handle();
  EXPECT_EQ(EWnd::FromHandle(first), &keeper);
  plat::SendMessage(first, plat::WM_SIZE, 0, plat::MAKELPARAM(120, 45));
  keeper.Destroy();
  EXPECT_EQ(keeper.Handle(), 0u);
  EXPECT_EQ(EWnd::FromHandle(first), nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"create bound", "size 120x45", "ncdestroy"}));
  ASSERT_EQ(keeper.Create(0, 0, 0, 0, 0, 0, 0), 1);   // a later Create binds it again
  EXPECT_NE(keeper.Handle(), first);

  log.clear();
  // A plain new, since auto-delete makes destroying the window free the object. A second owner
  // would free it twice, and nothing may touch it after DestroyWindow.
  auto* orphan = new RecordingWnd(&log);
  orphan->SetAutoDelete(true);
  ASSERT_EQ(orphan->Create(0, 0, 0, 0, 0, 0, 0), 1);
  plat::DestroyWindow(orphan->Handle());   // frees the object
  EXPECT_EQ(log, (std::vector<std::string>{"create bound", "ncdestroy", "deleted"}));

  // Many objects share the class and the map.
  std::vector<std::string> quiet;
  // Declared after its log, so the windows are destroyed first and can still write "deleted" into
  // it.
  std::vector<std::unique_ptr<RecordingWnd>> many;
  for (int i = 0; i < 200; ++i) {
    many.push_back(std::make_unique<RecordingWnd>(&quiet));
    ASSERT_EQ(many.back()->Create(0, 0, 0, 0, 0, 0, 0), 1);
  }
  // Looked up only once all 200 exist, so an early binding lost while later ones were added would
  // be noticed.
  for (auto& w : many) EXPECT_EQ(EWnd::FromHandle(w->Handle()), w.get());
}

class TestSock : public ESock {
 public:
  using ESock::ESock;
  void OnReceive(int error) override {
    calls.push_back("read " + std::to_string(error));
    if (onReceive) onReceive();
    char buffer[256];
    // Empties the socket; the bytes themselves do not matter to these tests. A result of 0 or
    // below ends the loop.
    while (Receive(buffer, sizeof buffer) > 0) {
    }
  }
  void OnSend(int error) override {
    calls.push_back("write " + std::to_string(error));
    if (onSend) onSend();
  }
  void OnOutOfBandData(int) override {}
  void OnAccept(int) override {}
  void OnConnect(int) override {}
  void OnClose(int error) override {
    calls.push_back("close " + std::to_string(error));
    // The socket closes itself on the close notice, which the loopback test later sees through
    // IsOpen().
    Close();
  }
  std::vector<std::string> calls;
  // Lets a test run its own code inside the handler, such as a nested message loop.
  std::function<void()> onSend;
  std::function<void()> onReceive;
};

// The sockets of a test register with its context's registry.
class ESockTest : public ::testing::Test {
 protected:
  SocketRegistry& Sockets() { return context_.Sockets(); }
  // The registry's window (0 while it is missing).
  plat::HWND RegistryWindow() {
    const ESockWnd* window = Sockets().Window();
    return window ? window->Handle() : 0;
  }
  // The handle travels in wParam; lParam carries the event in its low word and the error in its
  // high word, as with WSAAsyncSelect.
  void Notify(const ESock& s, long event, int error) {
    plat::PostMessage(RegistryWindow(), WM_SOCKET_NOTIFY, static_cast<plat::WPARAM>(s.Handle()),
                      plat::WSAMAKESELECTREPLY(static_cast<std::uint16_t>(event), static_cast<std::uint16_t>(error)));
  }

 private:
  AppContext context_;
};

TEST_F(ESockTest, NoticesReachTheOwningSocket) {
  TestSock a(Sockets()), b(Sockets()), c(Sockets());
  ASSERT_TRUE(a.Create() && b.Create() && c.Create());
  ASSERT_NE(RegistryWindow(), 0u);
  Notify(a, plat::FD_READ, 0);                   // nothing readable, no error: nothing
  Notify(a, plat::FD_READ, plat::WSAECONNRESET);   // an error is reported even with nothing to read
  b.Close();
  Notify(c, plat::FD_WRITE, 0);                  // the third stays reachable after the second closed
  Notify(b, plat::FD_WRITE, 0);                  // a closed socket gets nothing
  // A fixed time, because calls that must not happen offer no condition to wait for.
  plat::testing::PumpFor(50);
  EXPECT_EQ(a.calls, (std::vector<std::string>{"read 10054"}));
  EXPECT_TRUE(b.calls.empty());
  EXPECT_EQ(c.calls, (std::vector<std::string>{"write 0"}));
}

// A socket made with a context's registry registers there and hears its notices through that
// registry's window, not another context's.
TEST_F(ESockTest, ASocketBelongsToTheRegistryItIsMadeWith) {
  AppContext own;
  TestSock mine(own.Sockets());
  ASSERT_EQ(mine.Create(), 1);
  EXPECT_EQ(own.Sockets().Find(mine.Handle()), &mine);
  EXPECT_EQ(Sockets().Find(mine.Handle()), nullptr);
  ASSERT_NE(own.Sockets().Window(), nullptr);
  const plat::HWND window = own.Sockets().Window()->Handle();
  EXPECT_NE(window, RegistryWindow());
  plat::PostMessage(window, WM_SOCKET_NOTIFY, static_cast<plat::WPARAM>(mine.Handle()),
                    plat::WSAMAKESELECTREPLY(static_cast<std::uint16_t>(plat::FD_WRITE), 0));
  plat::testing::PumpFor(50);
  EXPECT_EQ(mine.calls, (std::vector<std::string>{"write 0"}));
  // Saved before Close so that the lookup afterwards uses the value the socket was registered
  // under.
  const plat::SOCKET handle = mine.Handle();
  mine.Close();
  EXPECT_EQ(own.Sockets().Find(handle), nullptr);
}

TEST_F(ESockTest, NestedLoopsDispatchEachNoticeOnce) {
  TestSock a(Sockets()), b(Sockets());
  ASSERT_TRUE(a.Create() && b.Create());
  // When this handler starts, b's read is already queued; it adds b's write and a's close. The
  // inner pump delivers all three in that order while the handler is still on the stack, and the
  // outer pump must not repeat them.
  a.onSend = [&] {
    Notify(b, plat::FD_WRITE, 0);
    Notify(a, plat::FD_CLOSE, 0);
    plat::testing::PumpFor(30);   // a modal box inside the handler
  };
  Notify(a, plat::FD_WRITE, 0);
  Notify(b, plat::FD_READ, 7);
  plat::testing::PumpFor(100);
  EXPECT_EQ(a.calls, (std::vector<std::string>{"write 0", "close 0"}));
  EXPECT_EQ(b.calls, (std::vector<std::string>{"read 7", "write 0"}));
}

TEST_F(ESockTest, AtMostEightSockets) {
  std::vector<std::unique_ptr<TestSock>> socks;
  for (int i = 0; i < kMaxSockets; ++i) {
    socks.push_back(std::make_unique<TestSock>(Sockets()));
    ASSERT_EQ(socks.back()->Create(), 1);
  }
  TestSock ninth(Sockets());
  // With every place taken Create returns 0, and the same object can try again once a place is
  // free.
  EXPECT_EQ(ninth.Create(), 0);
  socks.pop_back();   // its destructor closes and unregisters it
  EXPECT_EQ(ninth.Create(), 1);
}

TEST_F(ESockTest, ConnectsAndReceivesOverLoopback) {
  std::uint16_t port = 0;
  plat::SOCKET listener = plat::ListenLocal(20000, 4, &port);
  ASSERT_NE(listener, plat::INVALID_SOCKET);
  TestSock client(Sockets());
  ASSERT_EQ(client.Create(), 1);
  ASSERT_EQ(client.Connect("127.0.0.1", port), 1);
  // The connection completes in the listener's backlog, so one thread can connect first and accept
  // afterwards.
  plat::SOCKET server = plat::SocketAccept(listener);
  ASSERT_EQ(client.AsyncSelect(plat::FD_READ | plat::FD_WRITE | plat::FD_CLOSE), 1);
  ASSERT_EQ(plat::SocketSend(server, "hello", 5), 5);
  // Searches the whole list because write notices may come before or between the calls of
  // interest.
  auto saw = [&](const char* call) {
    return std::find(client.calls.begin(), client.calls.end(), call) != client.calls.end();
  };
  EXPECT_TRUE(plat::testing::PumpUntil([&] { return saw("read 0"); }));
  plat::SocketClose(server);
  EXPECT_TRUE(plat::testing::PumpUntil([&] { return saw("close 0"); }));
  EXPECT_FALSE(client.IsOpen());
  plat::SocketClose(listener);

  TestSock unresolved(Sockets());
  ASSERT_EQ(unresolved.Create(), 1);
  // The .invalid domain is reserved and never resolves, so this fails with or without a network.
  EXPECT_EQ(unresolved.Connect("no-such-host.invalid", 1), 0);
  EXPECT_EQ(ESock::GetLastError(), plat::WSAEINVAL);
}

}  // namespace
}  // namespace zenterm
