/*
 * Checks the helpers around the process-wide Global() object: exchange closing times and clock
 * offsets, protocol version comparison, user input detection and local address texts. Tests set
 * fields of the global state or of an exchange and then call the helper that reads them. The
 * fixture assigns a fresh TGlobal after each test, so each starts from defaults.
 */
#include "orderclient/share/global.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/netinfo.h"

namespace corvord {
namespace {

// Seconds since midnight, the unit of the exchange times: 15:15:03 is 54903.
double At(int h, int m, int s) { return h * 3600.0 + m * 60 + s; }

// Restores the process-wide state each test changes.
class GlobalState : public ::testing::Test {
 protected:
  void TearDown() override { Global() = TGlobal{}; }
};

// Closing takes effect three seconds after the day's end: 15:15:03 for exchange 4 and 15:00:03 for
// 1 and 5. The unknown code x closes only at the later time. In state 4 an exchange is not closed
// even at 23:00.
TEST_F(GlobalState, ExchangeClosesAtItsDaysEndOnlyInStateSeven) {
  for (char c = '1'; c <= '5'; ++c) ExchangeOf(c)->MarketStatusId = '7';
  struct Case {
    char code;
    double time;
    bool closed;
  } cases[] = {
      {'4', At(15, 10, 0), false}, {'4', At(15, 15, 2), false}, {'4', At(15, 15, 3), true},
      {'1', At(15, 0, 2), false},  {'1', At(15, 0, 3), true},   {'5', At(15, 0, 3), true},
      {'3', At(9, 0, 0), false},   {'x', At(15, 0, 3), false},  {'x', At(15, 15, 3), true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsExchangeClosed(c.code, c.time), c.closed) << c.code << " " << c.time;
  ExchangeOf('1')->MarketStatusId = '4';
  EXPECT_FALSE(IsExchangeClosed('1', At(23, 0, 0)));
}

TEST_F(GlobalState, ExchangeClockOffsetMovesItsTime) {
  ExchangeOf('2')->MarketStatusId = '7';
  // The offset is a fraction of a day, so local 14:59:53 is 15:00:03 at the exchange, the first
  // closed second.
  ExchangeOf('2')->ClockOffset = 10.0 / 86400;   // the exchange is ten seconds ahead
  EXPECT_DOUBLE_EQ(ExchangeTime('2', At(15, 0, 0)), At(15, 0, 10));
  EXPECT_TRUE(IsExchangeClosed('2', At(14, 59, 53)));
  EXPECT_FALSE(IsExchangeClosed('2', At(14, 59, 52)));
  EXPECT_DOUBLE_EQ(ExchangeTime('?', 100), 100);   // as exchange '1'
}

TEST_F(GlobalState, NothingIsClosedBeforeTheFirstExchangeState) {
  for (char c : {'1', '2', '3', '4', '5'}) EXPECT_FALSE(IsExchangeClosed(c, At(23, 59, 59))) << c;
}

// Parts compare as numbers, so 2.10 is above 2.2, which a text comparison would reverse. A missing
// or unreadable second part counts as below 2.2.
TEST_F(GlobalState, ProtocolVersionsCompareByNumber) {
  struct Case {
    const char* version;
    bool atLeast22;
  } cases[] = {{"2.2", true},  {"2.3", true},  {"2.10", true}, {"10.0", true}, {"3", true},   {"2.2.1", true},
               {"2.1", false}, {"", false},    {"2", false},   {"1.9.9", false}, {"2.x", false}, {"2.", false}};
  for (const Case& c : cases) {
    Global().ProtocolVersion = c.version;
    EXPECT_EQ(ProtocolAtLeast22(), c.atLeast22) << '"' << c.version << '"';
  }
}

TEST_F(GlobalState, UserInputMessages) {
  EXPECT_TRUE(IsUserInputMessage(0x100, 0));   // key down
  EXPECT_TRUE(IsUserInputMessage(0x109, 0));
  EXPECT_TRUE(IsUserInputMessage(0x201, 0));   // left button
  EXPECT_TRUE(IsUserInputMessage(0x20A, 0));   // wheel
  EXPECT_FALSE(IsUserInputMessage(0x10A, 0));
  EXPECT_FALSE(IsUserInputMessage(0x0F, 0));   // paint
  // Mouse moves count only when the position differs from the last one seen, so these three checks
  // depend on their order.
  EXPECT_TRUE(IsUserInputMessage(0x200, 0x00050005));
  EXPECT_FALSE(IsUserInputMessage(0x200, 0x00050005)) << "the pointer did not move";
  EXPECT_TRUE(IsUserInputMessage(0x200, 0x00050006));
}

TEST_F(GlobalState, AddressTextCarriesTheFirstAdaptersAddress) {
  // Stays empty on a machine without an adapter, and the expectations are built from it so that
  // they hold there too.
  std::string mac;
  if (auto m = plat::FirstAdapterMac()) {
    char buf[13];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X%02X%02X", (*m)[0], (*m)[1], (*m)[2], (*m)[3], (*m)[4], (*m)[5]);
    mac = buf;
  }
  Global().LoginAddress = "192.168.1.20";
  Global().TradeLocalAddress = "bad";
  EXPECT_EQ(LocalAddressText(), "192.168.1.20 " + mac);
  EXPECT_EQ(GetLocalMac(false), mac);
  EXPECT_EQ(GetLocalMac(true), "") << "no IPv4 address, no hardware address";
  // Too few or too many parts, a part above 255 and a trailing space are all refused.
  for (const char* bad : {"", "1.2.3", "1.2.3.256", "1.2.3.4.5", "1.2.3.4 "}) EXPECT_EQ(MacOfAddress(bad), "") << bad;
}

}  // namespace
}  // namespace corvord
