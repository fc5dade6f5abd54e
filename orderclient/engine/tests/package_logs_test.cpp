// The package logs of a run: when they exist, their names and headers, what each kind of package
// writes, the fields they never show, and the exception handler's line, picture and box.
#include "orderclient/engine/package_logs.h"

#include <gtest/gtest.h>

#include <string>

#include "orderclient/engine/tests/trading_run.h"
#include "orderclient/share/shared_utils.h"
#include "platform/files.h"
#include "platform/profile.h"

namespace corvord {
namespace {

using PackageLogTest = testing::TradingRunTest;

// The names come back without their folder, so a caller that opens or removes an entry puts "Log/"
// in front again.
std::vector<std::string> Names(const std::string& folder, const std::string& pattern) {
  std::vector<std::string> out;
  for (const plat::DirEntry& e : plat::ListDir(folder, pattern)) out.push_back(e.name);
  return out;
}

// The lines of a log (UTF-8), without their line ends.
std::vector<std::string> Lines(const std::string& text) {
  // A CRLF at the very end adds no empty entry, and a last line without one still counts.
  // "a\r\nb\r\n" gives two: the first search ends at 1, the second at 4, and `at` then reaches 6,
  // the size of the text.
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return out;
}

TEST_F(PackageLogTest, TheLoginSwitchDecidesWhetherTheRunHasLogs) {
  // Written before Start(), so the run that begins there finds the switch off.
  plat::IniWriteString(Config(), "下单设置", "记录日志", "0");
  Start();
  EXPECT_FALSE(dm->IsPackageLogOn());
  EXPECT_TRUE(Names(dir / "Log", "80001 *").empty());

  dm->SetPackageLog(true);   // the user switches the key on later
  EXPECT_TRUE(dm->IsPackageLogOn());
  char id[16];
  std::snprintf(id, sizeof id, "%08X", dm->RunId());
  // The name is built by hand from account, program version, run id, date and kind, separated by
  // single spaces. A changed order or separator fails here, as does a kind whose file is not there
  // once logging is on.
  for (const char* kind : {"DownSend.log", "DownRecv.log", "Hold.log", "Contract.log", "Money.log", "Message.log"}) {
    const std::string name = std::string("80001 ") + kProgramVersion + " " + id + " " + testing::DateText(0) + " " + kind;
    EXPECT_TRUE(plat::FileExists(dir / ("Log/" + name))) << name;
  }
  dm->SetPackageLog(false);
  EXPECT_FALSE(dm->IsPackageLogOn());
  EXPECT_EQ(Names(dir / "Log", "80001 *").size(), 6u);   // switching off keeps the files
}

TEST_F(PackageLogTest, HeadersHaveTheWidthsOfTheirColumns) {
  Start();
  ASSERT_TRUE(dm->IsPackageLogOn());
  const std::vector<std::string> send = Lines(LogText("DownSend.log"));
  ASSERT_FALSE(send.empty());
  const std::string gbk = plat::Utf8ToGbk(send[0]);
  // The widths are counted in GBK bytes, where a Chinese character takes two: three characters and
  // two spaces fill the first 8 bytes, four characters and five spaces the next 13. In UTF-8 these
  // characters take three bytes each, so the header is converted before it is cut.
  EXPECT_EQ(gbk.substr(0, 8), plat::Utf8ToGbk("协议号  "));
  EXPECT_EQ(gbk.substr(8, 13), plat::Utf8ToGbk("接收时间     "));
  // The last column is not padded: the header ends exactly with its title.
  EXPECT_EQ(send[0].substr(send[0].size() - std::string("反馈信息").size()), "反馈信息");
  EXPECT_EQ(Lines(LogText("DownRecv.log")).at(0).rfind("接收时间", 0), 0u);
  EXPECT_EQ(Lines(LogText("Contract.log")).at(0).rfind("接收时间     流水号", 0), 0u);
  // The message log has no header, so it stays empty until something is written to it.
  EXPECT_TRUE(LogText("Message.log").empty());
}

TEST_F(PackageLogTest, FundsAreLoggedForPersonalUsersOnly) {
  struct Case {
    char userType;
    std::size_t lines;   // header included
  } cases[] = {{'2', 1}, {'8', 2}};
  // Each case is a run of its own. User type '2' leaves the header alone in the file, while '8'
  // adds the line of the funds package.
  for (const Case& c : cases) {
    Start(0, c.userType);
    PackagePtr funds = AllocatePackageHeld();
    funds->group = 1;
    funds->protocol = 0x9021;
    funds->PutField(8, "80001");
    funds->PutField(71, 1000.0);
    dm->LogPackage(*funds);
    EXPECT_EQ(Lines(LogText("Money.log")).size(), c.lines) << c.userType;
    Stop();
    // Removed between the cases, so that the second count cannot meet a file of the first run.
    for (const std::string& n : Names(dir / "Log", "*Money.log")) plat::RemoveFile(dir / ("Log/" + n));
  }
}

TEST_F(PackageLogTest, SentOrderRequestGoesToDownSendWithItsSuffix) {
  Start();
  PackagePtr order = AllocatePackageHeld();
  order->group = 2;
  order->protocol = 0x2001;
  order->PutField(8, "80001");
  order->PutField(18, "IF2612");
  order->PutField(37, 2);
  ASSERT_TRUE(dm->SendTrade(*order));
  const std::vector<std::string> lines = Lines(LogText("DownSend.log"));
  // The header and one line: the send itself writes the log, without a call to LogPackage here.
  ASSERT_EQ(lines.size(), 2u);
  const std::string& line = lines[1];
  // The protocol is written in hex and padded to the 8 bytes of its column.
  EXPECT_EQ(line.rfind("2001    ", 0), 0u) << line;
  EXPECT_NE(line.find("IF2612"), std::string::npos);
  // The order sets no field 4, so the chain character is a NUL. It is appended as a char because a
  // literal holding it would be cut off there when turned into a string.
  const std::string suffix = std::string(" 2001 Chain:") + '\0' + "; ErrorID:0; ErrorText:";
  EXPECT_EQ(line.substr(line.size() - suffix.size()), suffix);

  // Received orders and fills go to their own logs; other groups nowhere.
  PackagePtr reply = AllocatePackageHeld();
  reply->group = 2;
  reply->protocol = 0x9011;
  reply->PutChar(4, '0');
  // The receive path takes the package over, hence release(). Its line is awaited by pumping
  // messages, not expected at once.
  dm->Receive().OnTradePackage(reply.release());
  EXPECT_TRUE(plat::testing::PumpUntil([&] { return Lines(LogText("DownRecv.log")).size() == 2; }));
  EXPECT_NE(LogText("DownRecv.log").find(" 9011 Chain:0; ErrorID:0; ErrorText:"), std::string::npos);
}

TEST_F(PackageLogTest, PasswordsNeverReachTheLogs) {
  Start();
  // The login request (group 1, FIDs 13 and 14) went out; so does a password change.
  PackagePtr change = AllocatePackageHeld();
  dm->SetUserHeader(*change);
  change->protocol = 0x2002;
  change->PutField(13, "888888");
  change->PutField(14, "777777");
  dm->SendTrade(*change);
  // Message.log has no header, so a line is put in to give the search below some content there
  // too.
  dm->PackageLogs().Write(TPackageLogs::kMessage, "line");
  for (const std::string& n : Names(dir / "Log", "*.log")) {
    const std::string text = *plat::ReadFileBytes(dir / ("Log/" + n));
    EXPECT_EQ(text.find("888888"), std::string::npos) << n;
    EXPECT_EQ(text.find("777777"), std::string::npos) << n;
  }
}

// The picture is the ui's (the shell grabs the window); the engine names and writes it.
TEST_F(PackageLogTest, AnExceptionWritesOneLineOnePictureAndOneBox) {
  Start();
  // The handles below are made up. The registered ones are kept and put back at the end, before
  // the fixture takes the run down.
  const EngineWindows registered = dm->Windows();
  const plat::HWND main = 0x5001, login = 0x5002;
  dm->Windows().Main = main;
  dm->Windows().Login = login;
  // The length is given for the 8-byte signature, and a NUL follows it. A write that stopped at
  // the NUL would lose the rest and fail the comparison with the file's bytes.
  ui.picture = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(1, '\0') + "picture";
  dm->OnAppException("TButton", std::runtime_error("boom"));

  const std::vector<std::string> lines = Lines(plat::GbkToUtf8(*plat::ReadFileBytes(dir / "Log/AppExcept.log")));
  ASSERT_EQ(lines.size(), 1u);
  char id[16];
  std::snprintf(id, sizeof id, "%08X", dm->RunId());
  EXPECT_EQ(lines[0].rfind(testing::DateText(0) + " " + id + " ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("  [80001]  TButton  boom"), std::string::npos) << lines[0];
  // With both windows set, the main window is the one pictured, and the login window is not asked
  // for.
  EXPECT_EQ(ui.pictured, (std::vector<plat::HWND>{main}));
  const std::vector<std::string> pictures = Names(dir / "Log", "AppExcept*.png");
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(*plat::ReadFileBytes(dir / ("Log/" + pictures[0])), ui.picture);
  ASSERT_EQ(ui.count(), 1u);
  EXPECT_EQ(ui.last().kind, testing::RecordingUi::Kind::Error);
  EXPECT_EQ(ui.last().text, "TButton boom");
  dm->Windows() = registered;
}

TEST_F(PackageLogTest, NoWindowOrNoPictureLeavesOnlyTheLineAndTheBox) {
  Start();
  const EngineWindows registered = dm->Windows();
  // With all three handles zero the ui is not even asked for a picture.
  dm->Windows().Main = dm->Windows().Init = dm->Windows().Login = 0;
  dm->OnAppException("TForm", std::runtime_error("first"));
  EXPECT_TRUE(ui.pictured.empty());
  // Init alone is enough to be pictured. `ui.picture` is still empty, so the request is recorded
  // but no file appears, and the box is shown all the same.
  dm->Windows().Init = 0x5003;
  dm->OnAppException("TForm", std::runtime_error("second"));   // the ui could take no picture
  EXPECT_EQ(ui.pictured, (std::vector<plat::HWND>{0x5003}));
  EXPECT_TRUE(Names(dir / "Log", "AppExcept*.png").empty());
  ASSERT_EQ(ui.count(), 2u);
  EXPECT_EQ(ui.last().text, "TForm second");
  dm->Windows() = registered;
}

}  // namespace
}  // namespace corvord
