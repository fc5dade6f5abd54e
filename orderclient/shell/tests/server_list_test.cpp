// ServerList.dat in both layouts with the proxy passwords kept beside it, and the server list
// windows' checks, duplicate names, deletion and rebuilding.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTreeWidget>

#include <cstring>

#include "orderclient/share/shared_utils.h"
#include "orderclient/shell/server_list.h"
#include "orderclient/shell/server_windows.h"
#include "orderclient/shell/tests/shell_test_support.h"
#include "platform/files.h"
#include "platform/text.h"

namespace corvord {
namespace {

// Checks the server list from its file up to the windows that edit it. The file tests write raw
// bytes, load them into a ServerList and compare both the records and what the file then holds.
// The window tests give the fixture's list to a setup window, run an add or modify window on one
// of its pages, and call the click handlers directly. Edits stay in the page's rows until the
// setup window's OK handler writes them back into that same list.
std::string OldRecord(char kind, const std::string& name, const std::string& address, const std::string& port) {
  std::string r(kOldServerRecordSize, '\0');
  r[0] = kind;
  const std::string gbk = plat::Utf8ToGbk(name);
  // The 21-byte limit counts GBK bytes, so the name is converted before it is cut. The fields
  // follow each other without gaps: kind at 0, name at 1, address at 22, port at 38, ending at 44.
  std::memcpy(r.data() + 1, gbk.data(), std::min<std::size_t>(gbk.size(), 21));
  std::memcpy(r.data() + 22, address.data(), std::min<std::size_t>(address.size(), 16));
  std::memcpy(r.data() + 38, port.data(), std::min<std::size_t>(port.size(), 6));
  return r;
}

using testing::Server;

using ServerFiles = testing::OwnUser;

TEST_F(ServerFiles, OldListIsConvertedOnceInItsOrder) {
  const std::string file = dir / "ServerList.dat";
  // The spaces around the name, before the address and after the port must all be gone from the
  // records compared below.
  dir.Write("ServerList.dat", OldRecord('1', " 电信交易 ", "192.168.1.10", "7001 ") +
                                  OldRecord('2', "行情一", " 10.1.1.1", "7002") + OldRecord('3', "代理", "10.2.2.2", "1080"));
  bool newServer = false;
  ServerList list = ReadServerListFile(file, newServer);
  EXPECT_TRUE(newServer);
  // Loading rewrites the file itself: three old records of 44 bytes (132) become three of 99
  // (297).
  EXPECT_EQ(plat::FileSizeOf(file).value_or(0), 3u * kServerRecordSize);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], Server(kServerTrade, "电信交易", "192.168.1.10", 7001));
  EXPECT_EQ(list[1], Server(kServerQuote, "行情一", "10.1.1.1", 7002));
  EXPECT_EQ(list[2], Server(kServerProxy, "代理", "10.2.2.2", 1080));
  // Read again as the current layout, unchanged.
  EXPECT_EQ(ReadServerListFile(file, newServer), list);

  // A record whose kind or port is no number is left out; a missing file gives an empty file.
  dir.Write("Old2.dat", OldRecord('x', "a", "1.1.1.1", "1") + OldRecord('1', "b", "1.1.1.1", "x1") +
                            OldRecord('1', "c", "1.1.1.1", "2"));
  // 'x' fails as a kind and "x1" as a port, so only record "c" is left; one bad record does not
  // discard the others.
  ASSERT_EQ(LoadOldServerList(dir / "Old2.dat").size(), 1u);
  newServer = false;
  EXPECT_TRUE(ReadServerListFile(dir / "none.dat", newServer).empty());
  EXPECT_TRUE(plat::FileExists(dir / "none.dat"));
  // A file in the current layout is kept when the setting that says so was lost.
  newServer = false;
  // The size fits both layouts here, so it cannot decide alone. With newServer false, reading the
  // file as old records would give nine entries instead of four.
  ASSERT_TRUE(SaveServerList({Server(kServerTrade, "A"), Server(kServerQuote, "B"), Server(kServerTrade, "C"),
                              Server(kServerQuote, "D")},
                             dir / "Kept.dat"));   // 396 bytes: 4 x 99 and 9 x 44
  EXPECT_EQ(ReadServerListFile(dir / "Kept.dat", newServer).size(), 4u);
  // A file of another size is no list.
  dir.Write("Bad.dat", std::string(kServerRecordSize + 1, '\1'));
  EXPECT_TRUE(LoadServerList(dir / "Bad.dat").empty());
}

TEST_F(ServerFiles, ProxyPasswordIsKeptProtectedBesideTheRecord) {
  const std::string file = dir / "ServerList.dat";
  ServerRecord proxy = Server(kServerProxy, "代理", "10.2.2.2", 1080);
  proxy.validate = true;
  proxy.user = "user1";
  // The same function also turns the stored form back into clear text, as the checks after loading
  // do.
  proxy.password = CryptSavedPassword("p@ss-word-long");
  proxy.proxyType = 1;
  proxy.domain = "corp";
  ServerList list = {Server(kServerTrade, "T"), proxy};
  ASSERT_TRUE(SaveServerList(list, file));
  const std::string bytes = plat::ReadFileBytes(file).value_or("");
  ASSERT_EQ(bytes.size(), 2u * kServerRecordSize);
  // Byte 60 of a record is the password's length and the text starts at 61. The proxy is the
  // second record, so its length sits at 99 + 60 = 159, and zero means the record itself carries
  // no password.
  EXPECT_EQ(bytes[kServerRecordSize + 60], '\0');
  EXPECT_EQ(bytes.find("p@ss"), std::string::npos);
  EXPECT_EQ(plat::ReadFileBytes(dir / "ServerList.psd").value_or("").find("p@ss"), std::string::npos);
  ServerList back = LoadServerList(file);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(CryptSavedPassword(back[1].password), "p@ss-word-long");
  EXPECT_EQ(back[1].user, "user1");
  EXPECT_EQ(back[1].domain, "corp");
  EXPECT_EQ(back[1].proxyType, 1);

  // An older record that held its password in clear: read, then never written in clear again.
  std::string rec = EncodeServerRecord(proxy);
  // Builds the older form by hand: length 4, then the four characters in clear.
  rec[60] = 4;
  std::memcpy(rec.data() + 61, "pw12", 4);
  // With the side file gone, the password can only come from the record.
  plat::RemoveFile(dir / "ServerList.psd");
  dir.Write("ServerList.dat", rec);
  back = LoadServerList(file);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(CryptSavedPassword(back[0].password), "pw12");
  ASSERT_TRUE(SaveServerList(back, file));
  EXPECT_EQ(plat::ReadFileBytes(file).value_or("").find("pw12"), std::string::npos);
}

class ServerWindows : public testing::OwnUser {
 protected:
  // The setup window works on this member, so a test sees the result of OK here.
  ServerList list = {Server(kServerTrade, "T1"), Server(kServerQuote, "Q1"), Server(kServerTrade, "T2")};
};

TEST_F(ServerWindows, AddressAndPortChecks) {
  struct Case {
    const char* name;
    const char* address;
    const char* port;
    const char* message;   // nullptr: accepted
  } cases[] = {
      {"A", "10.0.0.1", "65535", nullptr},
      {"A", "10.0.0.1", "65536", "端口错误，应该在1到65535之间"},
      {"A", "10.0.0.1", "0", "端口错误，应该在1到65535之间"},
      {"A", "10.0.0.1", "", "端口错误，应该在1到65535之间"},
      {"A", "10.0.256.1", "80", "主机地址格式错误"},
      {"A", "1.2.3.4.5", "80", "主机地址格式错误"},
      {"A", "server.example", "80", "主机地址格式错误"},
      {" ", "10.0.0.1", "80", "主机名称不能为空"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.address) + " " + c.port);
    // A fresh setup window for each case keeps the trade page at two rows, so an accepted server
    // always makes three.
    TServerSetup_Form setup;
    setup.SetServerList(list);
    TServerAdd_Form add(*setup.lvTrade, false);
    add.edName->setText(QString::fromUtf8(c.name));
    add.edIp->setText(c.address);
    add.edPort->setText(c.port);
    // The recorder keeps the boxes of earlier cases, so only the increase counts.
    const std::size_t before = boxes.count();
    const bool accepted = add.brnEnterClick();
    EXPECT_EQ(accepted, c.message == nullptr);
    if (c.message) {
      ASSERT_EQ(boxes.count(), before + 1);
      EXPECT_NE(boxes.last().text.find(c.message), std::string::npos) << boxes.last().text;
      EXPECT_EQ(setup.lvTrade->topLevelItemCount(), 2);
    } else {
      EXPECT_EQ(setup.lvTrade->topLevelItemCount(), 3);
    }
  }
}

TEST_F(ServerWindows, NamesAreUniqueWithinAPageAndOkRebuildsInPageOrder) {
  TServerSetup_Form setup;
  setup.SetServerList(list);
  TServerAdd_Form again(*setup.lvTrade, false);
  again.edName->setText("T1");
  again.edIp->setText("10.0.0.9");
  again.edPort->setText("1");
  EXPECT_FALSE(again.brnEnterClick());
  EXPECT_EQ(boxes.last().text, "主机名称己存在！");
  // "T1" is taken on the trade page but free on the quote page, so the same name passes here.
  TServerAdd_Form quote(*setup.lvMarket, false);
  quote.edName->setText("T1");
  quote.edIp->setText("10.0.0.9");
  quote.edPort->setText("1");
  EXPECT_TRUE(quote.brnEnterClick());

  // Deleting takes the ticked rows only, never the selected one.
  setup.ServerCtrl->setCurrentIndex(0);
  // Row 1 is selected but not ticked, so the first delete removes nothing; ticking row 0 then
  // removes "T1" and leaves "T2".
  setup.lvTrade->setCurrentItem(setup.lvTrade->topLevelItem(1));
  setup.btnDelClick();
  EXPECT_EQ(setup.lvTrade->topLevelItemCount(), 2);
  setup.lvTrade->topLevelItem(0)->setCheckState(0, Qt::Checked);
  setup.btnDelClick();
  ASSERT_EQ(setup.lvTrade->topLevelItemCount(), 1);

  // One server was deleted and one added, so the size stays 3; the copy shows that the content
  // changed.
  ServerList kept = list;
  setup.btnEnterClick();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].name, "T2");
  EXPECT_EQ(list[1].name, "Q1");
  EXPECT_EQ(list[2].name, "T1");
  EXPECT_EQ(list[2].kind, kServerQuote);
  EXPECT_NE(list, kept);
}

TEST_F(ServerWindows, ModifyingAProxyResetsItsDomainAndTypeAndProtectsThePassword) {
  ServerRecord proxy = Server(kServerProxy, "P", "10.9.9.9", 1080);
  proxy.proxyType = 2;
  proxy.domain = "corp";
  proxy.password = CryptSavedPassword("old");
  list.push_back(proxy);
  TServerSetup_Form setup;
  setup.SetServerList(list);
  setup.ServerCtrl->setCurrentIndex(2);
  // The modify window loads the current row of the page it is given, so the row is chosen before
  // the window is built.
  setup.lvProxy->setCurrentItem(setup.lvProxy->topLevelItem(0));
  TServerAdd_Form modify(*setup.lvProxy, true);
  EXPECT_EQ(modify.edPsw->text(), "old");
  EXPECT_FALSE(modify.edUser->isEnabled());
  modify.ckValidate->setChecked(true);
  // setChecked does not emit clicked, so the handler that enables the user field is called by
  // hand.
  modify.ckValidateClick();
  EXPECT_TRUE(modify.edUser->isEnabled());
  EXPECT_FALSE(modify.brnEnterClick());   // a user name is needed
  EXPECT_NE(boxes.last().text.find("代理服务器的用户名称不能为空"), std::string::npos);
  modify.edUser->setText("u");
  modify.edPsw->setText("newpw");
  EXPECT_TRUE(modify.brnEnterClick());
  setup.btnEnterClick();
  ASSERT_EQ(list.size(), 4u);
  // Taken only after OK has rebuilt the list. Proxies follow the two trade servers and the quote
  // server, hence index 3.
  const ServerRecord& p = list[3];
  EXPECT_EQ(p.kind, kServerProxy);
  // The record went in with domain "corp" and type 2; modifying it leaves an empty domain and type
  // 1.
  EXPECT_TRUE(p.domain.empty());
  EXPECT_EQ(p.proxyType, 1);
  EXPECT_TRUE(p.validate);
  EXPECT_EQ(p.password.find("newpw"), std::string::npos);
  EXPECT_EQ(CryptSavedPassword(p.password), "newpw");
}

}  // namespace
}  // namespace corvord
