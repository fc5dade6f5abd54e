// The login's request, the framing of its answer and what the answer fills, on both layouts.
#include <gtest/gtest.h>

#include "onlinetrade/main/login_answer.h"
#include "onlinetrade/protocol/packet_cipher.h"
#include "platform/text.h"
#include "sim/deltrex/packet.h"

namespace deltrex {
namespace {

std::string Packet(int function, std::string_view body, char cipher = '2', char error = '0') {
  sim::deltrex::PacketHeader h;
  h.function = function;
  h.cipher = cipher;
  h.error = error;
  auto wire = sim::deltrex::ApplyCipher(cipher, body, {}, true);
  std::string b = wire ? *wire : std::string(body);
  return sim::deltrex::BuildHeader(h, b.size()) + b;
}

// A first line of `n` fields with the given ones set, ended by '|' and CR LF.
std::string Line(int n, std::initializer_list<std::pair<int, std::string>> set) {
  std::vector<std::string> f(n);
  for (auto& [k, v] : set) f[k] = plat::Utf8ToGbk(v);
  std::string s;
  for (auto& v : f) s += v + '|';
  return s + "\r\n";
}

TEST(LoginRequest, CarriesTheTypedTextsVersionAndKind) {
  EXPECT_EQ(LoginRequestBody("10001", "123456", "6.1.3.0042", 1), "0||10001|||123456|6.1.3.0042|1|1|0|");
  EXPECT_EQ(LoginRequestBody("7", "pw", "", 3), "0||7|||pw||3|1|0|");
}

TEST(LoginFraming, SplitAnswersForeignPacketsAndStrayBytes) {
  const std::string answer = Packet(5100, "x|10001|\r\n");
  const std::string stream = "junk" + Packet(5300, "other") + answer;
  std::string buffer;
  LoginPacket p;
  LoginFrame last = LoginFrame::NeedMore;
  int answers = 0;
  for (char c : stream) {   // one byte a read
    buffer += c;
    while ((last = TakeLoginPacket(buffer, p)) == LoginFrame::Answer) ++answers;
  }
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(p.body.substr(0, 10), "x|10001|\r\n");
  EXPECT_TRUE(buffer.empty());

  // A length that is no number drops only its start byte; the packet behind it still counts.
  std::string broken = Packet(5100, "bad");
  broken.replace(26, 5, "   -8");
  buffer = broken + answer;
  EXPECT_EQ(TakeLoginPacket(buffer, p), LoginFrame::Answer);

  buffer = Packet(5100, "a|", '0');
  EXPECT_EQ(TakeLoginPacket(buffer, p), LoginFrame::BadCipher);
  EXPECT_TRUE(buffer.empty());
  buffer = Packet(5100, "a|b|", '1');
  ASSERT_EQ(TakeLoginPacket(buffer, p), LoginFrame::Answer);
  EXPECT_EQ(p.body.substr(0, 4), "a|b|");
}

// A client number past every integer (sixty nines) is held at the integer's end, never
// converted with undefined behaviour; the sanitizer build aborts on such a conversion.
TEST(LoginAnswer, AClientNumberPastEveryIntegerIsHeldAtTheEnd) {
  struct Case {
    std::string field;
    int clientNo;
  } cases[] = {{std::string(60, '9'), 2147483647}, {"-" + std::string(60, '9'), -2147483647 - 1},
               {"1e300", 2147483647}, {"10001.7", 10001}};
  for (const Case& c : cases) {
    TROperator op;
    const LoginAnswerResult r = ApplyLoginAnswer(op, Line(33, {{0, "6.1.3.0042"}, {1, c.field}, {18, "2006"}}),
                                                 "6.1.3.0042", "20070516");
    EXPECT_EQ(r.clientNo, c.clientNo) << c.field;
  }
}

TEST(LoginAnswer, NewerLayoutFillsTheSessionAndExchangeCodes) {
  const std::string body = Line(33, {{0, "6.1.3.0042"}, {1, "10001"}, {2, "张三"}, {3, "123456"}, {4, "1"}, {5, "0"},
                                     {7, "1"}, {9, "46374"}, {10, "1"}, {11, "20261217"}, {12, "20261218"},
                                     {13, "1.2.3.4"}, {16, "20261216"}, {17, "083000"}, {18, "2006"}, {19, "7"},
                                     {20, "1"}, {21, "期货25"}, {22, "20070516"}, {23, "1"}, {24, "1"}, {25, "2"},
                                     {26, "0"}, {27, "http://m"}, {28, "1"}, {30, "1"}, {32, "1"}}) +
                           "1||ZZ001|\r\n3||SH003|\r\n9||X|\r\n\r\n4||CF004|";
  TROperator op;
  op.UpgradeAllowed = true;
  const LoginAnswerResult r = ApplyLoginAnswer(op, body, "6.1.3.0042", "20070516");
  EXPECT_EQ(r.clientNo, 10001);
  EXPECT_EQ(plat::GbkToUtf8(op.ClientName), "张三");
  EXPECT_EQ(op.ClientKindText, "156");
  EXPECT_TRUE(op.ShowQuotes);
  EXPECT_FALSE(op.LoginFlag5);
  EXPECT_EQ(op.BillConfirmFlag, "1");
  EXPECT_TRUE(op.SystemInfoFlag);
  EXPECT_FALSE(op.UpgradeAllowed);
  EXPECT_EQ(op.PasswordChangeTail, "7");   // SessionSuffix
  EXPECT_TRUE(op.CertificateRequired && r.certificateLoginRequired);
  EXPECT_EQ(op.BackEndLevel, "2.5");
  EXPECT_EQ(op.LoginField23, "1");
  EXPECT_EQ(op.BillParam1, "1");
  EXPECT_EQ(op.BillMode, "2");
  EXPECT_EQ(op.BillParam2, "0");
  EXPECT_EQ(op.MarginCentreAddress, "http://m");
  EXPECT_EQ(op.BillParam6, "1");
  EXPECT_EQ(op.BillParam5, "1");
  EXPECT_EQ(op.BillParam3, "1");   // empty field 31 reads "1"
  EXPECT_EQ(op.BillParam4, "1");
  EXPECT_EQ(r.serverDate, "20261218");
  EXPECT_EQ(op.ExchangeAccount[0], "ZZ001");
  EXPECT_EQ(op.ExchangeAccount[2], "SH003");
  EXPECT_EQ(op.ExchangeAccount[3], "");   // a last line without CR LF is not whole
  EXPECT_TRUE(r.versionNotice.empty());
  EXPECT_FALSE(r.configNotice);
}

// The older layout: field 21 is the margin centre's address and field 23 the fund-fare flag;
// neither becomes the back-end name or the service page.
TEST(LoginAnswer, OlderLayoutReadsFields21And23ByItsOwnMeaning) {
  const std::string body = Line(25, {{1, "10001"}, {18, "20080101"}, {19, ""}, {20, "1"}, {21, "http://old"},
                                     {22, "旧版提示"}, {23, "0"}, {24, "1"}});
  TROperator op;
  const LoginAnswerResult r = ApplyLoginAnswer(op, body, "6.1.3.0042", "20070516");
  EXPECT_EQ(op.ServerVersion, "20080101");
  EXPECT_EQ(op.MarginCentreAddress, "http://old");
  EXPECT_EQ(op.ProductKind, "");
  EXPECT_EQ(op.BackEndLevel, "2006");
  EXPECT_EQ(op.BillParam3, "0");
  EXPECT_EQ(op.LoginField23, "");
  EXPECT_EQ(op.PasswordChangeTail, "0");
  EXPECT_FALSE(op.CertificateRequired);
  EXPECT_EQ(op.BillParam2, "1");   // empty on older back ends reads "1"
  EXPECT_EQ(op.BillMode, "1");
  EXPECT_EQ(op.BillParam5, "1");
  EXPECT_TRUE(r.configNotice);     // field 18, a later configuration date than ours
}

TEST(LoginAnswer, VersionNoticeRules) {
  const std::string fixed = "客户端版本同服务端版本不一致，请在非交易时间到『系统设置->在线升级』下载！";
  const struct {
    const char* server;
    const char* notice;
    std::string shown;
    bool mismatch;
  } cases[] = {{"6.1.2.0042", "请升级", "请升级", true},   // back end older: its text
               {"6.1.2.0042", "", fixed, true},           // ... or the fixed one
               {"6.1.4.0001", "请升级", fixed, true},      // back end newer: the fixed text
               {"6.1.3.0042", "请升级", "", false},        // equal: none
               {"", "请升级", "", false}};
  for (const auto& c : cases) {
    TROperator op;
    const std::string body = Line(33, {{0, c.server}, {1, "1"}, {18, "2006"}, {29, c.notice}});
    const LoginAnswerResult r = ApplyLoginAnswer(op, body, "6.1.3.0042", "20070516");
    EXPECT_EQ(r.versionNotice, c.shown) << c.server << c.notice;
    EXPECT_EQ(op.UpgradeNeeded, c.mismatch) << c.server;
  }
}

}  // namespace
}  // namespace deltrex
