/*
 * Fetches market lists, version information and name tables from a simulated server and compares
 * the resulting files and stores with the server's model; the last test changes the password.
 * Downloads go through a client that LoggedIn has already logged in, while ChangePassword is
 * called on fresh clients and makes its own connection. Answer hooks swap single server answers
 * for hand-built frames, to show that an empty, broken or unexpected answer does not pass for a
 * good one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>
#include <optional>
#include <string>

#include "analysis/core/info_files.h"
#include "analysis/core/normal_client.h"
#include "analysis/core/stored_password.h"
#include "analysis/core/testing/lzw_test_encoder.h"
#include "analysis/core/tests/notice_recorder.h"
#include "analysis/core/tests/quote_link_fixture.h"
#include "platform/files.h"

namespace zenterm {
namespace {

sim::Bytes AsBytes(const std::string& s) { return sim::Bytes(s.begin(), s.end()); }

class NormalSyncTest : public testing::QuoteLinkFixture {
 protected:
  void SetUp() override {
    QuoteLinkFixture::SetUp();
    StartServer();
    SetQuoteAccount("demo", "secret1");
  }
  void TearDown() override {
    Context().Sockets().SetTimeouts(0, 0);
    QuoteLinkFixture::TearDown();
  }
  // Uses EXPECT because the ASSERT macros cannot be used in a function that returns a value. A
  // failed login is therefore recorded, but the test goes on with the client.
  std::unique_ptr<TNormalClnt> LoggedIn(ICoreNotices* notices = nullptr) {
    auto client = std::make_unique<TNormalClnt>(Context(), notices);
    EXPECT_EQ(client->Login(0, false), kLoginOk) << client->NoticeText;
    return client;
  }
  // A missing file yields a text that matches no expected content, so the comparison fails with a
  // readable message.
  std::string File(const std::string& path) const { return plat::ReadFileBytes(path).value_or("(missing)"); }
};

TEST_F(NormalSyncTest, MarketFilesAreDownloadedOnlyWhenNewer) {
  auto client = LoggedIn();
  ASSERT_EQ(client->UpdateMarketInfo(), 0);
  const sim::Bytes list = server->Model().MarketInfoFile();
  const sim::Bytes zones = server->Model().TimeZoneFile();
  EXPECT_EQ(File(Cfg("mkinfo.cfg")), std::string(list.begin(), list.end()));
  EXPECT_EQ(File(Cfg("systime.dat")), std::string(zones.begin(), zones.end()));
  // The file bears the date 20120101, not the day of the download.
  EXPECT_EQ(FileDateNumber(Cfg("mkinfo.cfg")), 20120101u);
  EXPECT_FALSE(plat::FileExists(ProgramFile(".\\updt.tmp")));

  // Current files: the answer is the header alone and nothing changes.
  const auto stamp = plat::FileModifiedTime(Cfg("mkinfo.cfg"));
  ASSERT_EQ(client->UpdateMarketInfo(), 0);
  // Comparing the time of modification tells a file left alone from one rewritten with the same
  // bytes.
  EXPECT_EQ(plat::FileModifiedTime(Cfg("mkinfo.cfg")), stamp);

  // An older local file and an answer that carries only its header: the file stays.
  ASSERT_TRUE(plat::WriteFileAtomic(Cfg("mkinfo.cfg"), "old list"));
  // An answer's header takes 38 bytes and begins with the file name; here nothing follows it.
  std::string header(38, '\0');
  std::memcpy(header.data(), "MKINFO.CFG", 10);
  server->Info().SetAnswerHook(206, [&](const sim::Bytes&) { return AsBytes(testing::FrameBytes(206, header)); });
  ASSERT_EQ(client->UpdateMarketInfo(), 0);
  EXPECT_EQ(File(Cfg("mkinfo.cfg")), "old list");

  // A link that breaks in the middle of an answer: failure, the file stays, no temporary is left.
  Context().Sockets().SetTimeouts(2000, 300);
  // The first frame arrives whole but the second stops after five bytes. The short time-outs set
  // above keep the client from waiting long for the rest.
  server->Info().SetAnswerHook(206, [&](const sim::Bytes&) {
    return AsBytes(testing::FrameBytes(206, header + "partial", 0, 2, 0) + testing::FrameBytes(206, header).substr(0, 5));
  });
  auto broken = LoggedIn();
  EXPECT_EQ(broken->UpdateMarketInfo(), -1);
  EXPECT_EQ(File(Cfg("mkinfo.cfg")), "old list");
  EXPECT_FALSE(plat::FileExists(ProgramFile(".\\updt.tmp")));
}

TEST_F(NormalSyncTest, VersionCheckStartsTheUpdaterOnlyForANewerVersion) {
  NoticeRecorder notices;
  auto client = LoggedIn(&notices);
  // No version.txt and no updater: version 0 is older, and the missing program is reported.
  ASSERT_EQ(client->CheckVersion(frame.Handle()), 0);
  ASSERT_EQ(notices.count(), 1u);
  EXPECT_EQ(notices.last().text, "客户端软件已更新，但无法启动自动升级程序。请稍后手动下载更新。  ");
  EXPECT_EQ(notices.last().caption, "提示");
  ASSERT_FALSE(Seen(LOGIN_PROGRESS_VERSION).empty());
  EXPECT_EQ(Seen(LOGIN_PROGRESS_VERSION).back().w, 1u);

  const std::string marker = tmp.path() + "updater-ran";
  const std::string updater = ProgramFile("Nivask");
  // The marker appears only when complete: the test may look at any moment.
  ASSERT_TRUE(plat::WriteFileAtomic(
      updater, "#!/bin/sh\necho \"$@\" > '" + marker + ".part' && mv '" + marker + ".part' '" + marker + "'\n"));
  // The script must be executable before the client can start it as a program.
  ASSERT_EQ(::chmod(updater.c_str(), 0755), 0);
  ASSERT_TRUE(plat::WriteFileAtomic(ProgramFile("version.txt"), "20000136"));
  ASSERT_EQ(client->CheckVersion(0), 0);
  EXPECT_TRUE(plat::testing::PumpUntil([&] { return plat::FileExists(marker); }));
  EXPECT_EQ(File(marker), "-Silently -runbyzentrik\n");
  // Still the one notice from before: an updater that starts is not reported.
  EXPECT_EQ(notices.count(), 1u);

  plat::RemoveFile(marker);
  // Version 20000136 started the updater and 20000137 must not, so an equal version counts as
  // current.
  ASSERT_TRUE(plat::WriteFileAtomic(ProgramFile("version.txt"), "20000137"));
  ASSERT_EQ(client->CheckVersion(0), 0);
  // There is no event to wait for when nothing should happen, so a wrongly started updater gets
  // 200 ms to leave its marker.
  plat::testing::PumpFor(200);
  EXPECT_FALSE(plat::FileExists(marker));
}

TEST_F(NormalSyncTest, NameTablesDownloadIntoTheStore) {
  // Market 3 has short names for two of its instruments.
  server->Model().AddMarket({2, "大商所", "DCE", "dce", 8, 0, {{"豆", false, {{540, 900}}, 535, 915}}});
  // The model already has two markets, so the two added here become 2 and 3, the numbers that
  // AddInstrument is given below.
  server->Model().AddMarket({2, "郑商所", "CZCE", "czc", 8, 0, {{"棉", false, {{540, 900}}, 535, 915}}});
  server->Model().AddInstrument(2, {"m1605", "豆粕", "", 0, 1, 10, 0});
  server->Model().AddInstrument(3, {"CF605", "棉花", "CF1605", 0, 1, 5, 0});
  // The empty third field means no short name, which leaves a blank entry between two filled ones.
  server->Model().AddInstrument(3, {"SR605", "白糖", "", 0, 1, 10, 0});
  server->Model().AddInstrument(3, {"TA605", "PTA", "TA1605", 0, 1, 5, 0});

  auto client = LoggedIn();
  ASSERT_EQ(client->UpdateMarketInfo(), 0);
  // Market 0 holds room for 250 of its 300 instruments.
  std::string list = File(Cfg("mkinfo.cfg"));
  const std::uint16_t capacity = 250;
  // The capacity can be patched only after the update has written the file. Room for 250 then
  // makes cu0249 the last instrument to fit.
  std::memcpy(list.data() + 39, &capacity, 2);
  ASSERT_TRUE(plat::WriteFileAtomic(Cfg("mkinfo.cfg"), list));

  // Emptying the queue here makes the 5 counted at the end this test's own: four name tables and
  // the short names of market 3.
  plat::FlushDeferredWrites();   // what an earlier test of this process left
  // The context owns the client from here on and `client` is null. It has to be in the slot before
  // Start, which fetches the tables through it.
  Context().InfoClientSlot() = std::move(client);
  Start();
  ASSERT_EQ(io->status, 0);
  ASSERT_EQ(Markets().MarketCount(), 4);
  EXPECT_EQ(Markets().GetMarket(0)->instrumentCount, 250);
  EXPECT_EQ(std::string(Markets().GetMarket(0)->nameTable[249].code), "cu0249");
  EXPECT_EQ(plat::FileSizeOf(DataFile("SHFE", "nametbl.shf")).value_or(0), 250u * 32);
  // Names are held in GBK and have to be converted before they can be compared with this file's
  // UTF-8 text.
  EXPECT_EQ(plat::GbkToUtf8(Markets().GetMarket(1)->nameTable[0].name), "上证指数");
  const TMarketData* czce = Markets().GetMarket(3);
  ASSERT_EQ(czce->instrumentCount, 3);
  ASSERT_NE(czce->shortNames, nullptr);
  EXPECT_EQ(std::string(czce->shortNames[0].code, 6), "CF1605");
  // Short names share their index with the name table, so an instrument without one keeps a blank
  // place.
  EXPECT_EQ(czce->shortNames[1].code[0], 0);
  EXPECT_EQ(std::string(czce->shortNames[2].code, 6), "TA1605");
  // Three entries of 7 bytes, the blank one included.
  EXPECT_EQ(plat::FileSizeOf(DataFile("CZCE", "nametble.czc")).value_or(0), 21u);
  // Fetched on the screen's thread at the login, the tables wait for the main timer to flush them.
  EXPECT_EQ(plat::FlushDeferredWrites(), 5);
}

TEST_F(NormalSyncTest, PasswordChange) {
  std::uint8_t request[40] = {};
  // The new password sits at offset 28 of the request; the remaining bytes stay zero. The current
  // one is taken from the stored settings.
  std::memcpy(request + 28, "newpass12", 9);
  TNormalClnt change{Context()};
  EXPECT_EQ(change.ChangePassword(request), kPasswordChanged) << change.NoticeText;
  EXPECT_FALSE(change.IsOpen());
  // Neither the new nor the old password may remain in the client once the change is done.
  EXPECT_FALSE(testing::BytesHold(change, "newpass12"));
  EXPECT_FALSE(testing::BytesHold(change, "secret1"));
  EXPECT_EQ(server->Model().Read([](const sim::ModelData& d) { return d.FindAccount("demo")->password; }), "newpass12");

  TNormalClnt refused{Context()};   // the stored current password is now wrong
  EXPECT_EQ(refused.ChangePassword(request), kPasswordRefused);
  EXPECT_FALSE(refused.NoticeText.empty());

  // Only the server's success answer counts as success.
  ASSERT_TRUE(WriteStoredPassword(UserFile(Context().Settings(), "SERVER.INI"), "Server", "Password", "newpass12"));
  // Request 30 is answered with a frame numbered 99, which must be treated as a refusal.
  server->Dispatcher().SetAnswerHook(30, [](const sim::Bytes&) { return AsBytes(testing::FrameBytes(99, "??")); });
  TNormalClnt odd{Context()};
  EXPECT_EQ(odd.ChangePassword(request), kPasswordRefused);
  EXPECT_EQ(odd.NoticeText, "未知错误。");

  // The dispatcher still runs, but NOJH 1 keeps the client from using it, and a password change
  // has no other route.
  plat::IniWriteString(ProgramFile(".\\server.ini"), "Server", "NOJH", "1");
  TNormalClnt direct{Context()};
  EXPECT_EQ(direct.ChangePassword(request), kPasswordNoDispatcher);
}

}  // namespace
}  // namespace zenterm
