/*
 * Checks how the server list, the selected server, the account and the proxy choice are kept in
 * two SERVER.INI files, one in the program folder and one in the user's folder. A test seeds raw
 * keys with plat::IniWriteString, calls the code under test, then compares both what the matching
 * reader returns and what the raw keys hold. The raw look matters because blanked keys, protected
 * passwords and leftover entries would not show through the readers alone. The order of calls
 * within a test counts, since later steps build on the files and the unsaved password left by
 * earlier ones.
 */
#include "analysis/shell/server_list.h"

#include <gtest/gtest.h>

#include "analysis/core/stored_password.h"
#include "analysis/core/tests/settings_fixture.h"
#include "analysis/core/user_settings.h"
#include "platform/profile.h"

namespace zenterm {
namespace {

class ServerListTest : public testing::SettingsFixture {
 protected:
  // The unsaved password is held outside the INI files, so it is blanked separately, and before
  // the base teardown because the call goes through Context().
  void TearDown() override {
    Context().UnsavedAccount().SetUnsavedPassword("");
    SettingsFixture::TearDown();
  }
  std::string ProgramIni() const { return ProgramFile(".\\SERVER.INI"); }
  std::string UserIni() const { return UserFile(UserSettings(), "SERVER.INI"); }
  // The "?" default tells a key that is absent from one that is present but blank, which reads as
  // "".
  std::string Right(const std::string& key) const { return plat::IniGetString(ProgramIni(), "RIGHT", key, "?"); }
  void WriteRight(int i, const std::string& name, const std::string& address) const {
    plat::IniWriteString(ProgramIni(), "RIGHT", "company" + std::to_string(i), name);
    plat::IniWriteString(ProgramIni(), "RIGHT", "svraddr" + std::to_string(i), address);
  }
  // Derives the address from the name, so Entry("x") has the address x.example. Login server and
  // green channel stay at the defaults of ServerEntry.
  static ServerEntry Entry(const std::string& name, std::uint16_t port = 7000) {
    ServerEntry e;
    e.name = name;
    e.address = name + ".example";
    e.port = port;
    return e;
  }
  static std::vector<std::string> Names(const ServerList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i) out.push_back(list.At(i).name);
    return out;
  }
};

// Entry 2 has an address but no name, so reading stops there and the complete entry 3 is not
// reached. Entry 1 has no network or port key and shows the defaults, while entry 0 shows the same
// kind of values read from its own keys.
TEST_F(ServerListTest, ReadsUpToTheFirstEntryWithoutNameOrAddressWithDefaults) {
  WriteRight(0, "电信主站", "10.0.0.1");
  plat::IniWriteString(ProgramIni(), "RIGHT", "Network0", "2");
  plat::IniWriteString(ProgramIni(), "RIGHT", "GC0", "relay.example");
  plat::IniWriteString(ProgramIni(), "RIGHT", "GCPort0", "443");
  WriteRight(1, "网通主站", "10.0.0.2");
  WriteRight(2, "", "10.0.0.3");                 // no name: the list ends here
  WriteRight(3, "after the end", "10.0.0.4");
  const ServerList list = ServerList::Load();
  ASSERT_EQ(Names(list), (std::vector<std::string>{"电信主站", "网通主站"}));
  EXPECT_EQ(list.At(0).network, kNetworkUnicom);
  EXPECT_TRUE(list.At(0).HasGreenChannel());
  EXPECT_EQ(list.At(1).network, kNetworkTelecom);
  EXPECT_EQ(list.At(1).port, kDefaultServerPort);
  EXPECT_FALSE(list.At(1).HasGreenChannel());
  // No lastindex key was written, and the first entry is the answer then.
  EXPECT_EQ(ReadLastIndex(), 0);
}

TEST_F(ServerListTest, SaveReplacesTheSectionAndLoadsBackTheSame) {
  // With two entries saved, a surviving company5 would sit behind the gap at 2 to 4, unseen by
  // Load until the list grew up to it. Save therefore has to drop the old section, not just
  // overwrite keys.
  WriteRight(5, "stale", "old.example");
  ServerList list;
  ServerEntry a = Entry("a", 7001);
  a.loginServer = "login.example";
  a.loginPort = 9000;
  a.gcAddress = "gc.example";
  a.gcPort = 443;
  a.network = kNetworkUnicom;
  list.Add(-1, Entry("b", 7002));
  list.Add(0, Entry("a"));
  // Assigned through At() because Add with a selected entry takes the login and green channel
  // values from that entry, here b, instead of those passed in.
  list.At(0) = a;
  ASSERT_TRUE(list.Save(1));
  EXPECT_EQ(Right("lastindex"), "1");
  EXPECT_EQ(Right("company5"), "?");
  const ServerList back = ServerList::Load();
  ASSERT_EQ(back.Count(), 2);
  EXPECT_EQ(back.At(0), a);
  EXPECT_EQ(back.At(1), Entry("b", 7002));
}

// Add takes the selected index and returns where the new entry landed, or -1 when the list is
// full. Here "second" goes in before "first" and takes over its login and green channel; index 5
// is outside the two entries, so "top" goes to index 0 with neither.
TEST_F(ServerListTest, AddInsertsBeforeTheSelectedKeepingItsLoginAndGreenChannelUpTo32) {
  ServerList list;
  EXPECT_EQ(list.Add(-1, Entry("first")), 0);
  list.At(0).loginServer = "login.example";
  list.At(0).loginPort = 9000;
  list.At(0).gcAddress = "gc.example";
  list.At(0).gcPort = 443;
  EXPECT_EQ(list.Add(0, Entry("second")), 0);
  EXPECT_EQ(list.At(0).loginServer, "login.example");
  EXPECT_EQ(list.At(0).gcPort, 443);
  EXPECT_EQ(list.Add(5, Entry("top")), 0);   // nothing selected there: at the top, nothing kept
  EXPECT_EQ(list.At(0).loginServer, "");
  EXPECT_EQ(Names(list), (std::vector<std::string>{"top", "second", "first"}));
  while (list.CanAdd()) list.Add(1, Entry("more"));
  EXPECT_EQ(list.Count(), kMaxServers);
  EXPECT_EQ(list.Add(0, Entry("one too many")), -1);
  EXPECT_EQ(list.Count(), kMaxServers);
}

// Remove returns the index to select next. From a, b, c, removing 1 leaves a, c and index 1 still
// exists; removing 1 again leaves only a, so the selection falls to 0; removing the last entry
// gives -1.
TEST_F(ServerListTest, RemoveSelectsTheSameIndexOrTheFirst) {
  ServerList list;
  // Each Add at 0 goes in front, so adding c, b, a yields a, b, c.
  for (const char* n : {"c", "b", "a"}) list.Add(0, Entry(n));
  EXPECT_EQ(list.Remove(1), 1);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(list.Remove(1), 0);
  EXPECT_EQ(list.Remove(0), -1);
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(ServerListTest, TheSelectedServerKeepsTheOtherServerKeys) {
  plat::IniWriteString(ProgramIni(), "Server", "Port1", "13152");
  plat::IniWriteString(ProgramIni(), "Server", "NOJH", "1");
  ServerEntry e = Entry("x", 7005);
  e.loginServer = "10.1.1.1";
  e.loginPort = 8000;
  ASSERT_TRUE(WriteSelectedServer(e));
  WriteSelectedNetwork(2);
  auto server = [&](const char* key) { return plat::IniGetString(ProgramIni(), "Server", key, "?"); };
  EXPECT_EQ(server("Address"), "x.example");
  EXPECT_EQ(server("Port"), "7005");
  EXPECT_EQ(server("Network"), "2");
  EXPECT_EQ(server("LoginServer"), "10.1.1.1");
  EXPECT_EQ(server("LoginPort"), "8000");
  // An entry without a green channel still writes both keys, as "" and 0 instead of "?", so the
  // values of a server selected earlier cannot linger.
  EXPECT_EQ(server("GC"), "");
  EXPECT_EQ(server("GCPort"), "0");
  EXPECT_EQ(server("Port1"), "13152");
  // Rests on the NOJH=1 seeded above, which writing the selected server must leave in place.
  EXPECT_TRUE(DirectLoginMode());
}

TEST_F(ServerListTest, OldProgramFolderValuesMoveOnceWithThePasswordProtected) {
  plat::IniWriteString(ProgramIni(), "Server", "UserName", "olduser");
  plat::IniWriteString(ProgramIni(), "Server", "Password", "clear123");
  plat::IniWriteString(ProgramIni(), "ProxyServer", "UseProxy", "1");
  plat::IniWriteString(ProgramIni(), "ProxyServer", "Address", "proxy.example");
  plat::IniWriteString(ProgramIni(), "ProxyServer", "Password", "proxypw");
  MoveOldServerValues(Context().Settings());

  const AccountChoice account = ReadAccount(Context().Settings(), true);
  EXPECT_EQ(account.userName, "olduser");
  EXPECT_EQ(account.password, "clear123");
  // The old section has no SavePass key, and a missing one counts as a password to be saved.
  EXPECT_TRUE(account.savePass);
  const std::string stored = plat::IniGetString(UserIni(), "Server", "Password", "");
  EXPECT_FALSE(stored.empty());
  // The user's file must not contain the clear text, while ReadAccount above still gets the
  // original back.
  EXPECT_EQ(stored.find("clear123"), std::string::npos);
  const ProxyChoice proxy = ReadProxyChoice(Context().Settings());
  EXPECT_EQ(proxy.useProxy, 1);
  EXPECT_EQ(proxy.address, "proxy.example");
  EXPECT_EQ(proxy.password, "proxypw");
  EXPECT_EQ(plat::IniGetString(UserIni(), "ProxyServer", "Password", "").find("proxypw"), std::string::npos);
  // The old keys are blanked, not deleted, so they read "" and not "?". SavePass is blanked too
  // although it was never seeded.
  for (const char* key : {"UserName", "Password", "SavePass"}) {
    EXPECT_EQ(plat::IniGetString(ProgramIni(), "Server", key, "?"), "") << key;
  }
  EXPECT_EQ(plat::IniGetString(ProgramIni(), "ProxyServer", "Password", "?"), "");
  // The move is recorded in the user's file. The program folder has no Version key here, which
  // counts as version 1.
  EXPECT_EQ(plat::IniGetString(UserIni(), "Server", "Version", ""), "1");

  // Moved once: later changes of the user are not overwritten.
  WriteAccount(Context().Settings(), Context().UnsavedAccount(), {"newuser", "pw2", true}, false);
  MoveOldServerValues(Context().Settings());
  EXPECT_EQ(ReadAccount(Context().Settings(), true).userName, "newuser");
  // An installation that raises the program folder's version moves its values again.
  plat::IniWriteString(ProgramIni(), "Server", "Version", "2");
  // Version 2 is above the recorded 1, so the move runs again and replaces "newuser".
  plat::IniWriteString(ProgramIni(), "Server", "UserName", "deployed");
  MoveOldServerValues(Context().Settings());
  EXPECT_EQ(ReadAccount(Context().Settings(), true).userName, "deployed");
  MoveOldServerValues(Context().Settings());   // and only once: the blanked values never come back over the user's
  EXPECT_EQ(ReadAccount(Context().Settings(), true).userName, "deployed");
}

TEST_F(ServerListTest, AnOldPasswordThatWasNotToBeSavedIsNotMoved) {
  plat::IniWriteString(ProgramIni(), "Server", "UserName", "olduser");
  plat::IniWriteString(ProgramIni(), "Server", "Password", "clear123");
  plat::IniWriteString(ProgramIni(), "Server", "SavePass", "0");
  MoveOldServerValues(Context().Settings());
  // The user's key is written blank, not left out. The clear text in the program folder is erased
  // all the same, as the last check shows.
  EXPECT_EQ(plat::IniGetString(UserIni(), "Server", "Password", "?"), "");
  EXPECT_FALSE(ReadAccount(Context().Settings(), true).savePass);
  EXPECT_EQ(plat::IniGetString(ProgramIni(), "Server", "Password", "?"), "");
}

TEST_F(ServerListTest, AProgramFolderWithoutOldValuesBlanksNothingOfTheUsers) {
  plat::IniWriteString(UserIni(), "Server", "UserName", "mine");
  ASSERT_TRUE(WriteStoredPassword(UserIni(), "Server", "Password", "mine123"));
  plat::IniWriteString(UserIni(), "ProxyServer", "UseProxy", "2");
  MoveOldServerValues(Context().Settings());
  EXPECT_EQ(ReadAccount(Context().Settings(), true).userName, "mine");
  EXPECT_EQ(ReadAccount(Context().Settings(), true).password, "mine123");
  EXPECT_EQ(ReadProxyChoice(Context().Settings()).useProxy, 2);
  EXPECT_EQ(plat::IniGetString(UserIni(), "ProxyServer", "CertUser", ""), "0");   // a default where none was
}

// Three writes in a row, each starting from what the one before left. The second must blank the
// password stored by the first, and the third must also drop the one held in memory by the second,
// although its own save flag is true.
TEST_F(ServerListTest, ThePasswordIsStoredOnlyWhenItIsToBeSaved) {
  WriteAccount(Context().Settings(), Context().UnsavedAccount(), {"demo", "secret1", true}, false);
  EXPECT_EQ(ReadAccount(Context().Settings(), true).password, "secret1");
  EXPECT_EQ(Context().UnsavedAccount().ReadPassword(Context().Settings()), "secret1");

  WriteAccount(Context().Settings(), Context().UnsavedAccount(), {"demo", "secret2", false}, false);
  EXPECT_EQ(plat::IniGetString(UserIni(), "Server", "Password", "?"), "");
  EXPECT_EQ(plat::IniGetString(UserIni(), "Server", "UserName", ""), "demo");
  EXPECT_EQ(plat::IniGetString(UserIni(), "Server", "SavePass", ""), "0");
  EXPECT_EQ(Context().UnsavedAccount().ReadPassword(Context().Settings()), "secret2");   // for this run only

  // The outside account library verifies the user: no password is kept at all.
  WriteAccount(Context().Settings(), Context().UnsavedAccount(), {"demo", "secret3", true}, true);
  EXPECT_EQ(plat::IniGetString(UserIni(), "Server", "Password", "?"), "");
  EXPECT_EQ(Context().UnsavedAccount().ReadPassword(Context().Settings()), "");
}

// With useProxy 0 the switches go off but the address, port and login are not written, so the
// address of the second choice is discarded and the first one's stays.
TEST_F(ServerListTest, ProxySettingsAreWrittenOnlyWithAProxy) {
  ProxyChoice p;
  p.useProxy = 2;
  p.address = "127.0.0.1";
  p.port = 1081;
  p.certUser = false;
  p.userName = "u";
  p.password = "pp";
  p.greenWay = true;
  WriteProxyChoice(Context().Settings(), p);
  ProxyChoice back = ReadProxyChoice(Context().Settings());
  EXPECT_EQ(back.useProxy, 2);
  EXPECT_EQ(back.port, 1081);
  EXPECT_FALSE(back.certUser);
  EXPECT_EQ(back.password, "pp");
  EXPECT_TRUE(back.greenWay);

  ProxyChoice none;
  none.address = "ignored.example";
  WriteProxyChoice(Context().Settings(), none);
  back = ReadProxyChoice(Context().Settings());
  EXPECT_EQ(back.useProxy, 0);
  EXPECT_FALSE(back.greenWay);
  EXPECT_EQ(back.address, "127.0.0.1");   // the proxy values stay for the next time
}

TEST_F(ServerListTest, TextsAndPortsAreCutAsTheRecordsHoldThem) {
  EXPECT_EQ(CutText("abcdef", 4), "abcd");
  // The limit counts two bytes per Chinese character, as in GBK: 5 would split the third
  // character, so only two characters, 4 bytes, are kept.
  EXPECT_EQ(CutText("电信主站", 5), "电信");   // never half a character
  EXPECT_EQ(ParsePort("13130"), 13130);
  // Leading blanks and trailing text are tolerated. A number above 65535 gives 0 and does not wrap
  // round: 99999 must not become 34463.
  EXPECT_EQ(ParsePort(" 80x"), 80);
  EXPECT_EQ(ParsePort("99999"), 0);
  EXPECT_EQ(ParsePort(""), 0);
}

}  // namespace
}  // namespace zenterm
