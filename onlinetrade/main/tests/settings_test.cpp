// Deltrex.ini: sites renumbered without gaps, addresses and the proxy password never in clear,
// older files read, the connection parameters and the packet key setting.
#include <gtest/gtest.h>

#include "onlinetrade/main/deltrex_ini.h"
#include "onlinetrade/protocol/stored_text.h"
#include "platform/profile.h"
#include "platform/testing/test_support.h"

namespace deltrex {
namespace {

class Settings : public ::testing::Test {
 protected:
  plat::testing::TempDir dir;
  std::string file = dir / "Deltrex.ini";
  std::string Get(const char* section, const std::string& key) { return plat::IniGetString(file, section, key, "<none>"); }
};

TEST_F(Settings, SitesAreRenumberedWithoutGapsAndTheirAddressesScrambled) {
  std::vector<SiteRow> sites = {{"电信", "10.0.0.1", "7001", "7002"},
                                {"联通", "10.0.0.2", "7003", "7004"},
                                {"移动", "10.0.0.3", "", ""}};
  WriteSites(file, "Address", sites);
  // The second write has fewer rows than the first, so it must also drop the keys of number 3, or
  // the old IP3 would stay behind. 移动 moves from number 3 to 2.
  sites.erase(sites.begin() + 1);
  WriteSites(file, "Address", sites);
  EXPECT_EQ(ReadSites(file, "Address"), sites);
  EXPECT_EQ(Get("Address", "Name2"), "移动");
  EXPECT_EQ(Get("Address", "IP3"), "<none>");
  EXPECT_EQ(Get("Address", "ServerPort2"), "");   // a site without ports keeps empty keys
  for (const char* key : {"IP1", "IP2"}) {
    const std::string stored = Get("Address", key);
    EXPECT_EQ(stored.find("10.0.0"), std::string::npos) << key;
    EXPECT_TRUE(UnscrambleStoredText(stored).has_value()) << key;
  }
  // Price sites get no "UdpPort" keys, even when an older file had them.
  plat::IniWriteString(file, "PriceAddress", "UdpPort1", "9");
  // The row carries the UDP port 8002, yet WriteSites leaves it out for this section and removes
  // the old key, so it reads back empty.
  WriteSites(file, "PriceAddress", {{"行情", "10.0.1.1", "8001", "8002"}});
  EXPECT_EQ(Get("PriceAddress", "UdpPort1"), "<none>");
  EXPECT_EQ(ReadSites(file, "PriceAddress")[0].udpPort, "");
}

TEST_F(Settings, TheProxyPasswordIsStoredProtectedAndOlderFormsStillRead) {
  ProxySettings p{true, true, "127.0.0.1", "1080", true, "proxy", "proxy123"};
  WriteProxySettings(file, p);
  const std::string stored = Get("Address", "UserPassword");
  auto inner = UnscrambleStoredText(stored);
  ASSERT_TRUE(inner.has_value());   // the file's stored-text form
  EXPECT_EQ(inner->find("proxy123"), std::string::npos);   // and inside it no clear text
  ProxySettings back = ReadProxySettings(file);
  EXPECT_EQ(back.password, "proxy123");
  EXPECT_TRUE(back.use && back.socks4 && back.userCheck);
  // The type is stored as a number: "2" stands for Socks 4.
  EXPECT_EQ(Get("Address", "ProxyType"), "2");

  // The reader has to tell the protected form from a text that is only scrambled and from one that
  // does not unscramble, which is taken as it stands. An empty value gives an empty password.
  const struct {
    std::string stored, plain;
  } older[] = {{ScrambleStoredText("secret"), "secret"},   // scrambled plain text
               {"plainpw", "plainpw"},                      // clear text of a hand-written file
               {"", ""}};
  for (const auto& c : older) {
    plat::IniWriteString(file, "Address", "UserPassword", c.stored);
    EXPECT_EQ(ReadProxySettings(file).password, c.plain) << c.stored;
  }
}

TEST_F(Settings, ConnectParametersFollowTheSiteAndTheProxySwitch) {
  WriteSites(file, "Address", {{"a", "10.0.0.1", "7001", "7101"}, {"b", "10.0.0.2", "7002", "7102"}});
  WriteSites(file, "PriceAddress", {{"p", "10.0.1.1", "8001", ""}, {"q", "10.0.1.2", "8002", ""}});
  plat::IniWriteString(file, "PriceAddress", "Index", "1");
  WriteProxySettings(file, {false, false, "h", "1", true, "u", "pw"});
  TROperator op;
  // The file does hold the password "pw" while the proxy is off; the read must clear this old
  // value and not load the saved one.
  op.ProxyPassword = "stale";
  // The site number counts from 1, so 2 picks "b" with ports 7002 and 7102, while the price site
  // follows its own Index of 1.
  ReadConnectParameters(file, 2, op);
  EXPECT_EQ(op.ServerAddress, "10.0.0.2");
  EXPECT_EQ(op.ServerPort, 7002);
  EXPECT_EQ(op.UdpServerPort, 7102);
  EXPECT_EQ(op.PriceServerAddress, "10.0.1.1");   // the price site's own index
  EXPECT_FALSE(op.UseProxy);
  EXPECT_EQ(op.ProxyPassword, "");

  // With this switch on, the trade site's number also picks the price site: 2 gives "q" although
  // the Index in PriceAddress still says 1.
  plat::IniWriteString(file, "Address", "ExchangeAndPrice", "1");
  WriteProxySettings(file, {true, false, "127.0.0.1", "1080", true, "u", "pw"});
  ReadConnectParameters(file, 2, op);
  EXPECT_EQ(op.PriceServerAddress, "10.0.1.2");   // linked to the trade site
  EXPECT_EQ(op.PriceServerPort, 8002);
  EXPECT_TRUE(op.UseProxy && op.ProxyAuth);
  EXPECT_EQ(op.SocksLevel, "5");
  EXPECT_EQ(op.ProxyPassword, "pw");
}

TEST_F(Settings, ThePacketKeyIsASettingWrittenForANewFileOnly) {
  EXPECT_EQ(ReadSessionCipherKey(file), kDefaultSessionCipherKey);
  EXPECT_EQ(Get("Param", "SessionCipherKey"), "<none>");   // no file is made by reading
  // Any key would do here, as it only makes the file exist. From then on a read that finds no
  // packet key also writes the default into the file, which the first read did not.
  plat::IniWriteString(file, "Param", "Company", "x");
  EXPECT_EQ(ReadSessionCipherKey(file), kDefaultSessionCipherKey);
  EXPECT_EQ(Get("Param", "SessionCipherKey"), kDefaultSessionCipherKey);
  plat::IniWriteString(file, "Param", "SessionCipherKey", "Other#K1");
  // A key already in the file wins over the default.
  EXPECT_EQ(ReadSessionCipherKey(file), "Other#K1");
  EXPECT_EQ(GetIniVersionDate(file), "20070516");
}

}  // namespace
}  // namespace deltrex
