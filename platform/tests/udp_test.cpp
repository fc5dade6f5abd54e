/*
 * Exercises UdpSocket over loopback: binding within a port range, reading from the event loop, and
 * handing datagrams from a receive thread to the owner thread. The tests that exchange data open a
 * receiver and a sender on port 0, register a handler, and only then send to the port the receiver
 * was given. Handlers run while PumpUntil or PumpFor pumps events, so results are checked after
 * pumping.
 */
#include "platform/udp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/messages.h"
#include "platform/testing/test_support.h"

namespace {

using namespace plat;
using plat::testing::PumpFor;
using plat::testing::PumpUntil;

// A failed ASSERT_EQ leaves only this helper, not the calling test, which goes on to its own wait.
// The void return type is required by ASSERT_EQ.
void Send(UdpSocket& from, const std::string& bytes, std::uint16_t port) {
  ASSERT_EQ(from.SendTo(bytes.data(), static_cast<int>(bytes.size()), kLoopbackAddress, port),
            static_cast<int>(bytes.size()));
}

TEST(Udp, FallsBackToTheNextFreePort) {
  UdpSocket taken;
  ASSERT_TRUE(taken.Open(kLoopbackAddress, 0));
  std::uint16_t port = taken.Port();

  UdpSocket strict;
  EXPECT_FALSE(strict.Open(kLoopbackAddress, port));
  EXPECT_EQ(WSAGetLastError(), WSAEADDRINUSE);

  UdpSocket next;
  // The first port of the range is still held by taken, so the search has to move past it; the
  // upper bound is inclusive.
  ASSERT_TRUE(next.Open(kLoopbackAddress, port, port + 20));
  EXPECT_GT(next.Port(), port);
  EXPECT_LE(next.Port(), port + 20);
}

TEST(Udp, DatagramsArriveOnTheEventLoopWithTheirSenderAndLength) {
  UdpSocket rx, tx;
  ASSERT_TRUE(rx.Open(kLoopbackAddress, 0));
  ASSERT_TRUE(tx.Open(kLoopbackAddress, 0));
  std::vector<std::string> got;
  std::vector<Datagram> info;
  ASSERT_TRUE(rx.SetReadHandler([&] {
    char buf[16];
    Datagram d;
    // Reads until nothing is left, so one call may collect several datagrams.
    while (rx.ReceiveFrom(buf, sizeof buf, &d)) {
      got.emplace_back(buf, static_cast<std::size_t>(d.length));
      info.push_back(d);
    }
  }));
  Send(tx, "one", rx.Port());
  Send(tx, "two", rx.Port());
  Send(tx, std::string(40, 'x'), rx.Port());   // longer than the reader's buffer
  ASSERT_TRUE(PumpUntil([&] { return got.size() == 3; }));
  EXPECT_EQ(got[0], "one");
  EXPECT_EQ(got[1], "two");
  // The 40-byte datagram meets a 16-byte buffer: length is what was copied, fullLength what was
  // sent.
  EXPECT_EQ(info[2].length, 16);
  EXPECT_EQ(info[2].fullLength, 40);
  EXPECT_EQ(info[0].address, kLoopbackAddress);
  EXPECT_EQ(info[0].port, tx.Port());
}

TEST(Udp, ReceiveThreadHandsEachDatagramToTheOwnerThread) {
  UdpSocket rx, tx;
  ASSERT_TRUE(rx.Open(kLoopbackAddress, 0));
  ASSERT_TRUE(tx.Open(kLoopbackAddress, 0));
  std::vector<std::string> got;
  int timeouts = 0;
  bool allOnOwner = true;
  ASSERT_TRUE(rx.StartReceiveThread(
      30,
      [&] {
        allOnOwner = allOnOwner && IsGuiThread();
        char buf[64];
        Datagram d;
        // One read per call, so two datagrams need two calls of this handler.
        if (rx.ReceiveFrom(buf, sizeof buf, &d)) got.emplace_back(buf, static_cast<std::size_t>(d.length));
      },
      [&] {
        allOnOwner = allOnOwner && IsGuiThread();
        ++timeouts;
      }));
  EXPECT_FALSE(rx.StartReceiveThread(30, [] {}));
  Send(tx, "alpha", rx.Port());
  Send(tx, "beta", rx.Port());
  ASSERT_TRUE(PumpUntil([&] { return got.size() == 2 && timeouts > 0; }));
  EXPECT_TRUE(allOnOwner);
  EXPECT_EQ(got, (std::vector<std::string>{"alpha", "beta"}));
  // Stopping while the thread waits for ever returns at once.
  rx.StopReceiveThread();
  ASSERT_TRUE(rx.StartReceiveThread(-1, [] {}));
  rx.StopReceiveThread();
  EXPECT_FALSE(rx.ReceiveThreadRunning());
}

TEST(Udp, ReceiveThreadCanBeStoppedFromItsOwnHandler) {
  UdpSocket rx, tx;
  ASSERT_TRUE(rx.Open(kLoopbackAddress, 0));
  ASSERT_TRUE(tx.Open(kLoopbackAddress, 0));
  int calls = 0;
  ASSERT_TRUE(rx.StartReceiveThread(-1, [&] {
    ++calls;
    // Closes the socket without reading the datagram; the extra 50 ms of pumping below would
    // reveal a second call.
    rx.Close();
  }));
  Send(tx, "bye", rx.Port());
  ASSERT_TRUE(PumpUntil([&] { return calls == 1 && !rx.ReceiveThreadRunning(); }));
  PumpFor(50);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(rx.IsOpen());
}

}  // namespace
