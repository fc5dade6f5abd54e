/*
 * Drives the secure client socket against a TLS server inside the test process and watches both
 * ends. The fixture hands the socket a recorder, whose callbacks note what happened under a mutex
 * and wake the test waiting on it. A test normally sets the fingerprint, connects, acts on one end
 * and waits for the effect at the other, because the two ends do not move in step. The cases cover
 * pinning, a late switch to TLS, the reporting of ended links and the timer.
 */
#include "platform/tls_socket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/socket.h"
#include "platform/testing/tls_test_server.h"

namespace plat {
namespace {

using plat::testing::TlsTestServer;

// Records the socket's callbacks; consumes at most `take` bytes of each offer.
class Recorder : public SecureSocketNotify {
 public:
  void OnConnected() override { Note([&] { ++connected; }); }
  int OnReceive(const std::uint8_t* bytes, int length) override {
    // A negative take consumes the whole offer. With take 4 and ten bytes offered, 4 is returned
    // and six bytes stay with the socket.
    int used = take < 0 ? length : std::min(take.load(), length);
    // The full offer is recorded, not just the part consumed, so bytes offered a second time show
    // up in the next entry.
    Note([&] { offers.emplace_back(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length)); });
    // Close is called after Note has released the mutex, because a disconnect reported from inside
    // Close takes that mutex again.
    if (closeOnReceive) socket->Close();
    return used;
  }
  void OnDisconnected() override { Note([&] { ++disconnected; }); }
  void OnTimer() override { Note([&] { ++timers; }); }
  void OnLog(std::string_view text) override { Note([&] { logs.emplace_back(text); }); }

  // The predicate runs with the mutex held, so it may read the counters directly but must not call
  // AllLogs, which locks the same mutex. The result is false if the time runs out first.
  template <class Pred>
  bool WaitFor(Pred pred, int ms = 5000) {
    std::unique_lock<std::mutex> hold(mu);
    return cv.wait_for(hold, std::chrono::milliseconds(ms), pred);
  }
  std::string AllLogs() {
    std::lock_guard<std::mutex> hold(mu);
    std::string all;
    for (auto& l : logs) all += l + "\n";
    return all;
  }

  std::mutex mu;
  std::condition_variable cv;
  // Atomic because the test changes these two while callbacks read them outside the mutex.
  std::atomic<int> take{-1};
  std::atomic<bool> closeOnReceive{false};
  SecureClientSocket* socket = nullptr;
  int connected = 0, disconnected = 0, timers = 0;
  std::vector<std::string> offers, logs;

 private:
  template <class F>
  void Note(F f) {
    {
      std::lock_guard<std::mutex> hold(mu);
      f();
    }
    cv.notify_all();
  }
};

class TlsSocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    socket = CreateSecureClient();
    socket->SetNotify(&rec);
    rec.socket = socket.get();
    socket->SetConnectTimeout(3000);
  }
  // The socket goes first, while the recorder it points to still exists to take a last callback.
  void TearDown() override { socket.reset(); }

  const std::uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

  TlsTestServer server;
  Recorder rec;
  std::unique_ptr<SecureClientSocket> socket;
};

TEST_F(TlsSocketTest, PinnedServerCarriesBytesBothWaysAndKeepsWhatWasNotConsumed) {
  socket->SetServerFingerprint(server.fingerprint());
  ASSERT_TRUE(socket->Connect("127.0.0.1", server.port())) << rec.AllLogs();
  EXPECT_TRUE(socket->Connected());
  EXPECT_EQ(rec.connected, 1);
  EXPECT_EQ(socket->AddressText(), "127.0.0.1");

  std::string hello = "\x02\x00\x00\x03\x00\x00" "abc";
  EXPECT_EQ(socket->Send(Bytes(hello), static_cast<int>(hello.size())), static_cast<int>(hello.size()));
  ASSERT_TRUE(server.WaitReceived(hello.size()));
  EXPECT_EQ(server.received(), hello);

  rec.take = 4;
  ASSERT_TRUE(server.Send("0123456789"));
  ASSERT_TRUE(rec.WaitFor([&] { return !rec.offers.empty(); }));
  // Sent only after the first offer was seen, so the two sends cannot arrive merged into one.
  ASSERT_TRUE(server.Send("AB"));
  ASSERT_TRUE(rec.WaitFor([&] { return rec.offers.size() >= 2 && rec.offers.back().find("AB") != std::string::npos; }));
  EXPECT_EQ(rec.offers[0], "0123456789");
  // Four of the ten bytes were consumed, so the remaining 456789 is offered again in front of the
  // new AB.
  EXPECT_EQ(rec.offers.back(), "456789AB");
}

TEST_F(TlsSocketTest, RefusesServersWhoseCertificateIsNotThePinned) {
  TlsTestServer other;
  struct Case {
    const char* name;
    std::string pin;
    bool pinRefused;   // a certificate other than the pinned one, as against no usable pin
  } cases[] = {{"another server's", other.fingerprint(), true}, {"none", "", false}, {"malformed", "12:34", false},
               {"another server's again", other.fingerprint(), true}};
  // One socket runs through the rows in order, so PinRefused must go from true to false and back
  // to true: a refusal may not stick to the next attempt.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    socket->SetServerFingerprint(c.pin);
    EXPECT_FALSE(socket->Connect("127.0.0.1", server.port()));
    EXPECT_FALSE(socket->Connected());
    EXPECT_EQ(socket->PinRefused(), c.pinRefused);
    EXPECT_EQ(socket->Send(Bytes("x"), 1), 0);
  }
  EXPECT_EQ(server.handshakes(), 0);
  EXPECT_EQ(server.received(), "");
  EXPECT_EQ(rec.connected, 0);
  EXPECT_NE(rec.AllLogs().find("fingerprint"), std::string::npos);
}

TEST_F(TlsSocketTest, PlainLinkTurnsSecureOnRequest) {
  socket->SetServerFingerprint(server.fingerprint());
  socket->SetSecureOnConnect(false);
  ASSERT_TRUE(socket->Connect("127.0.0.1", server.port()));
  EXPECT_EQ(server.handshakes(), 0);
  ASSERT_TRUE(socket->StartSecure()) << rec.AllLogs();
  ASSERT_TRUE(server.WaitHandshakes(1));
  EXPECT_EQ(socket->Send(Bytes("ping"), 4), 4);
  ASSERT_TRUE(server.WaitReceived(4));
  EXPECT_EQ(server.received(), "ping");
}

TEST_F(TlsSocketTest, FailedLateHandshakeClosesTheLink) {
  // The pin comes from a temporary second server, so it is well formed but does not match the
  // certificate of the one connected to.
  socket->SetServerFingerprint(TlsTestServer().fingerprint());
  socket->SetSecureOnConnect(false);
  ASSERT_TRUE(socket->Connect("127.0.0.1", server.port()));
  // The plain link has shown no certificate yet, so there is nothing to refuse until StartSecure.
  EXPECT_FALSE(socket->PinRefused());
  EXPECT_FALSE(socket->StartSecure());
  EXPECT_TRUE(socket->PinRefused());
  ASSERT_TRUE(rec.WaitFor([&] { return rec.disconnected == 1; }));
  EXPECT_FALSE(socket->Connected());
  EXPECT_EQ(server.received(), "");
}

TEST_F(TlsSocketTest, ReportsEachEndOnceWhateverEndedIt) {
  socket->SetServerFingerprint(server.fingerprint());
  ASSERT_TRUE(socket->Connect("127.0.0.1", server.port()));
  ASSERT_TRUE(server.WaitHandshakes(1));
  server.DropClient();
  ASSERT_TRUE(rec.WaitFor([&] { return rec.disconnected == 1; }));
  EXPECT_FALSE(socket->Connected());

  // Closing from inside the receive callback must not wait for itself.
  ASSERT_TRUE(socket->Connect("127.0.0.1", server.port()));
  // The server's count runs on across connections, so the second link is awaited as 2.
  ASSERT_TRUE(server.WaitHandshakes(2));
  // Set before the server sends, so that the callback for these bytes already sees it.
  rec.closeOnReceive = true;
  ASSERT_TRUE(server.Send("bye"));
  ASSERT_TRUE(rec.WaitFor([&] { return rec.disconnected == 2; }));

  rec.closeOnReceive = false;
  ASSERT_TRUE(socket->Connect("127.0.0.1", server.port()));
  socket->Close();
  // Read without waiting: a Close from outside the callbacks must have reported the end by the
  // time it returns. The second Close finds no link and adds nothing.
  EXPECT_EQ(rec.disconnected, 3);
  socket->Close();
  EXPECT_EQ(rec.disconnected, 3);
}

TEST_F(TlsSocketTest, ConnectToNobodyFailsAndTimerTicksWithoutALink) {
  std::uint16_t port = 0;
  // Listening and closing at once yields a port number on which nobody answers.
  SOCKET probe = ListenLocal(41000, 1, &port);
  SocketClose(probe);
  socket->SetServerFingerprint(server.fingerprint());
  EXPECT_FALSE(socket->Connect("127.0.0.1", port));
  EXPECT_FALSE(socket->Connected());
  EXPECT_FALSE(socket->PinRefused()) << "nobody listening is no certificate of another";

  socket->SetTimer(10);
  // Two ticks show that the timer repeats, and does so with no connection open.
  EXPECT_TRUE(rec.WaitFor([&] { return rec.timers >= 2; }));
  socket->SetTimer(0);
}

// A timer callback that takes its time, so that stopping the timer meets it under way.
struct SlowTimer : Recorder {
  std::atomic<bool> entered{false}, finished{false};
  void OnTimer() override {
    entered = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    finished = true;
  }
};

TEST(TlsSocketTimer, StoppingWaitsForACallUnderWay) {
  SlowTimer slow;
  auto socket = CreateSecureClient();
  socket->SetNotify(&slow);
  socket->SetTimer(5);
  while (!slow.entered) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The loop above saw the callback enter, and that callback sleeps 200 ms before setting
  // finished. A SetTimer(0) that returned without waiting would find finished still false.
  socket->SetTimer(0);
  EXPECT_TRUE(slow.finished);
}

TEST(TlsFingerprint, ParsesHexWithOrWithoutSeparators) {
  std::string colons;
  // Gives 32 pairs with 31 colons between them, in mixed case; each pair reads as the byte 0xAB.
  for (int i = 0; i < 32; ++i) colons += (i ? ":" : "") + std::string("aB");
  EXPECT_EQ(ParseFingerprint(colons), std::string(32, '\xAB'));
  EXPECT_EQ(ParseFingerprint(std::string(64, '0')), std::string(32, '\0'));
  // A fingerprint is 32 bytes, hence 64 digits. 62 digits make only 31 bytes, 63 leave half a
  // byte, and g is no hex digit.
  EXPECT_EQ(ParseFingerprint(std::string(62, '0')), "");
  EXPECT_EQ(ParseFingerprint(std::string(63, '0')), "");
  EXPECT_EQ(ParseFingerprint(std::string(64, 'g')), "");
}

}  // namespace
}  // namespace plat
