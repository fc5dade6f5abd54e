#include <gtest/gtest.h>

#include <cstring>

#include "sim/gbk.h"
#include "sim/quote_server.h"
#include "sim/tests/fixtures.h"
#include "sim/tests/raw_client.h"

namespace {

using sim::Bytes;
using simtest::RawClient;

void PutText(Bytes& b, size_t at, const std::string& s) { std::memcpy(b.data() + at, s.data(), s.size()); }

Bytes FirstLogin(const std::string& user, const std::string& password, uint32_t mode) {
  Bytes b(64, 0);
  PutText(b, 0, user);
  PutText(b, 16, password);
  b[28] = 1;  // network
  b[60] = uint8_t(mode);
  return b;
}

Bytes SecondLogin(const std::string& user, const std::string& password, const Bytes& account) {
  Bytes b(160, 0);
  PutText(b, 0, user);
  PutText(b, 16, password);
  b[28] = 2;
  std::memcpy(b.data() + 30, account.data() + 2, 96);
  std::memcpy(b.data() + 126, account.data() + 98, 16);
  std::memcpy(b.data() + 142, account.data() + 118, 10);  // the three ticket words
  return b;
}

std::string NoticeText(const simtest::Frame& f) { return sim::FromGbk(sim::GetField(f.payload, 3, 256)); }

class InfoLoginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    opt_.info.codecs = {sim::Codec::Plain, sim::Codec::Lzw};
    server_ = std::make_unique<sim::QuoteServer>(opt_);
    simtest::BuildSmallModel(server_->Model());
    ASSERT_TRUE(server_->Start());
  }
  // A direct login to the information server (no dispatcher).
  void LogIn(RawClient& c, const std::string& user = "demo") {
    ASSERT_TRUE(c.Connect(server_->Info().Port()));
    ASSERT_TRUE(c.SendFrame(3, FirstLogin(user, "secret1", 2)));
    auto f = c.ReadFrame();
    ASSERT_TRUE(f);
    ASSERT_EQ(f->header.code, 3);
  }

  sim::QuoteServerOptions opt_;
  std::unique_ptr<sim::QuoteServer> server_;
};

TEST_F(InfoLoginTest, TwoPhaseLoginThroughTheDispatcher) {
  RawClient d(server_->Dispatcher().Port());
  ASSERT_TRUE(d.SendFrame(3, FirstLogin("demo", "secret1", 0)));
  auto f = d.ReadFrame();
  ASSERT_TRUE(f);
  ASSERT_EQ(f->header.code, 3);
  ASSERT_EQ(f->payload.size(), 128u);
  const Bytes a = f->payload;
  EXPECT_EQ(sim::GetU16(a, 0), (99u << 9) | (12u << 5) | 31u) << "rights until 2099-12-31";
  EXPECT_EQ(a[2], 0xFF) << "market 0, groups 0-7";
  EXPECT_EQ(a[98], 0xFF) << "information categories 1-8";
  EXPECT_EQ(Bytes(a.begin() + 114, a.begin() + 118), (Bytes{127, 0, 0, 1}));
  EXPECT_NE(sim::GetU32(a, 118) | sim::GetU32(a, 124), 0u);

  // The dispatcher serves no data.
  ASSERT_TRUE(d.SendFrame(202, Bytes(4, 0)));
  EXPECT_TRUE(d.WaitClosed());

  RawClient info(server_->Info().Port());
  ASSERT_TRUE(info.SendFrame(207, SecondLogin("demo", "secret1", a)));
  f = info.ReadFrame();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->header.code, 207);
  ASSERT_TRUE(info.SendFrame(202, Bytes(4, 0)));
  f = info.ReadFrame();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->header.code, 202);
  EXPECT_EQ(sim::GetU32(f->payload, 0), 20000137u);

  // Tickets that the dispatcher did not hand out are refused.
  Bytes forged = a;
  forged[118] ^= 1;
  RawClient other(server_->Info().Port());
  ASSERT_TRUE(other.SendFrame(207, SecondLogin("demo", "secret1", forged)));
  f = other.ReadFrame();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->header.code, 2);
  EXPECT_EQ(NoticeText(*f), "登录凭证无效，请重新登录。");
  ASSERT_TRUE(other.SendFrame(202, Bytes(4, 0)));
  EXPECT_TRUE(other.WaitClosed()) << "not logged in";
}

TEST_F(InfoLoginTest, RefusalsAreCode2WithLevelAndTextFromByte3) {
  server_->Model().Write([](sim::ModelData& d) {
    sim::Account off;
    off.user = "off";
    off.password = "secret1";
    off.refusal = "帐号已停用，请联系客服。";
    d.accounts.push_back(off);
    sim::Account old;
    old.user = "old";
    old.password = "secret1";
    old.rights_until = 20120304;
    d.accounts.push_back(old);
  });
  struct Case {
    std::string user, password, text;
  };
  const Case cases[] = {{"demo", "wrong", "用户名或密码错误。"},
                        {"nobody", "secret1", "用户名或密码错误。"},
                        {"off", "secret1", "帐号已停用，请联系客服。"},
                        {"old", "secret1", "帐号已过期。"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.user);
    RawClient client(server_->Info().Port());
    ASSERT_TRUE(client.SendFrame(3, FirstLogin(c.user, c.password, 2)));
    auto f = client.ReadFrame();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->header.code, 2);
    EXPECT_EQ(f->payload[2], 20);
    EXPECT_EQ(NoticeText(*f), c.text);
  }
  const auto lines = server_->Log().Lines();
  for (const auto& l : lines) EXPECT_EQ(l.find("secret1"), std::string::npos) << "passwords never logged: " << l;
}

TEST_F(InfoLoginTest, RequestsBeforeTheLoginClose) {
  RawClient c(server_->Info().Port());
  ASSERT_TRUE(c.SendFrame(6, Bytes{0}));
  EXPECT_TRUE(c.WaitClosed());
}

TEST_F(InfoLoginTest, MarketFilesAreSentUnlessTheClientsCopyIsCurrent) {
  RawClient c;
  LogIn(c);
  const Bytes mkinfo = server_->Model().MarketInfoFile();
  ASSERT_EQ(mkinfo.size(), 2 * 1590u);
  EXPECT_EQ(sim::FromGbk(sim::GetField(mkinfo, 2, 15)), "上海期货");
  EXPECT_EQ(sim::GetField(mkinfo, 17, 9), "SHFE");
  EXPECT_EQ(sim::GetU16(mkinfo, 39), 300);
  EXPECT_EQ(sim::GetU16(mkinfo, 41), 2);
  EXPECT_EQ(mkinfo[43 + 102 + 10], 4) << "group 1 has four sessions";
  EXPECT_EQ(sim::GetU16(mkinfo, 43 + 102 + 11 + 6), 1260);
  EXPECT_EQ(sim::GetU16(mkinfo, 43 + 98), 535) << "open minute";

  auto request = [](const std::string& name, uint16_t size, uint32_t date) {
    Bytes b(38, 0);
    PutText(b, 0, name);
    b[32] = uint8_t(size);
    b[33] = uint8_t(size >> 8);
    std::memcpy(b.data() + 34, &date, 4);
    return b;
  };
  for (const auto& [name, file] : {std::pair{std::string("MKINFO.CFG"), mkinfo},
                                   std::pair{std::string("SYSTIME.DAT"), server_->Model().TimeZoneFile()}}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(c.SendFrame(206, request(name, 0, 0)));
    Bytes data;
    for (const auto& f : c.ReadAnswer()) {
      EXPECT_EQ(f.header.code, 206);
      ASSERT_GT(f.payload.size(), 38u);
      EXPECT_EQ(sim::GetField(f.payload, 0, 32), name);
      EXPECT_EQ(sim::GetU16(f.payload, 32), file.size() & 0xFFFF);
      EXPECT_EQ(sim::GetU32(f.payload, 34), 20120101u);
      data.insert(data.end(), f.payload.begin() + 38, f.payload.end());
    }
    EXPECT_EQ(data, file);
    ASSERT_TRUE(c.SendFrame(206, request(name, uint16_t(file.size()), 20120101)));
    auto current = c.ReadAnswer();
    ASSERT_EQ(current.size(), 1u);
    EXPECT_EQ(current[0].payload.size(), 38u) << "only the header: the client's copy is current";
  }
  EXPECT_EQ(server_->Model().TimeZoneFile().size(), 24872u);
}

TEST_F(InfoLoginTest, NameTablesAndShortNames) {
  server_->Model().Write([](sim::ModelData& d) { d.markets[1].instruments[2].def.short_name = "IF300"; });
  auto o = server_->Info().Options();
  o.codecs = {sim::Codec::Plain};
  server_->Info().SetOptions(o);
  RawClient c;
  LogIn(c);
  ASSERT_TRUE(c.SendFrame(6, Bytes{0}));
  auto frames = c.ReadAnswer();
  ASSERT_EQ(frames.size(), 2u) << "300 entries do not fit one 8192-byte body";
  Bytes entries;
  for (const auto& f : frames) {
    EXPECT_EQ(f.payload[0], 0) << "every part starts with the market";
    entries.insert(entries.end(), f.payload.begin() + 1, f.payload.end());
  }
  ASSERT_EQ(entries.size(), 300 * 32u);
  const Bytes e(entries.begin() + 7 * 32, entries.begin() + 8 * 32);
  EXPECT_EQ(e[0], 0);
  EXPECT_EQ(e[1], 1) << "group";
  EXPECT_EQ(sim::GetField(e, 2, 7), "cu0007");
  EXPECT_EQ(sim::FromGbk(sim::GetField(e, 9, 9)), "沪铜7");
  EXPECT_EQ(sim::GetU32(e, 18), 1u);
  EXPECT_EQ(sim::GetU32(e, 22), 5u);
  EXPECT_EQ(sim::GetU16(e, 28), 7);

  ASSERT_TRUE(c.SendFrame(34, Bytes{1}));
  auto shorts = c.ReadAnswer();
  ASSERT_EQ(shorts.size(), 1u);
  ASSERT_EQ(shorts[0].payload.size(), 1 + 14u);
  EXPECT_EQ(sim::GetField(shorts[0].payload, 1, 7), "IF300");
  EXPECT_EQ(sim::GetField(shorts[0].payload, 8, 7), "000300");
}

TEST_F(InfoLoginTest, PasswordChange) {
  auto body = [](const std::string& user, const std::string& current, const std::string& fresh) {
    Bytes b(40, 0);
    PutText(b, 0, user);
    PutText(b, 16, current);
    PutText(b, 28, fresh);
    return b;
  };
  RawClient d(server_->Dispatcher().Port());
  ASSERT_TRUE(d.SendFrame(30, body("demo", "wrong1", "newpass1")));
  auto f = d.ReadFrame();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->header.code, 2);
  EXPECT_EQ(NoticeText(*f), "原密码错误，密码未修改。");
  ASSERT_TRUE(d.SendFrame(30, body("demo", "secret1", "short")));
  f = d.ReadFrame();
  ASSERT_TRUE(f && f->header.code == 2);
  ASSERT_TRUE(d.SendFrame(30, body("demo", "secret1", "newpass1")));
  f = d.ReadFrame();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->header.code, 30);
  EXPECT_FALSE(f->payload.empty());

  // After a login, the queued form changes only the session's own account.
  RawClient c(server_->Info().Port());
  ASSERT_TRUE(c.SendFrame(3, FirstLogin("demo", "newpass1", 2)));
  ASSERT_TRUE(c.ReadFrame());
  server_->Model().AddAccount([] {
    sim::Account a;
    a.user = "other";
    a.password = "secret2";
    return a;
  }());
  ASSERT_TRUE(c.SendFrame(30, body("other", "secret2", "stolen99")));
  f = c.ReadFrame();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->header.code, 2);
  ASSERT_TRUE(c.SendFrame(30, body("demo", "newpass1", "secret1")));
  f = c.ReadFrame();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->header.code, 30);
}

TEST_F(InfoLoginTest, SameUserElsewherePushesTheOlderSessionsOut) {
  RawClient info_a, rt_a;
  LogIn(info_a);
  ASSERT_TRUE(rt_a.Connect(server_->Realtime().Port()));
  ASSERT_TRUE(rt_a.Send(Bytes{'@', 202, 1, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0}));
  ASSERT_TRUE(rt_a.ReadFrameWithCode(8));
  ASSERT_TRUE(server_->Log().WaitFor("login user=demo", 2000));

  RawClient info_b;
  LogIn(info_b);
  auto f = info_a.ReadFrameWithCode(2);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->payload[2], 20);
  EXPECT_TRUE(info_a.WaitClosed());
  f = rt_a.ReadFrameWithCode(52);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->payload.size(), 148u);
  EXPECT_TRUE(rt_a.WaitClosed());
  ASSERT_TRUE(info_b.SendFrame(202, Bytes(4, 0)));
  EXPECT_TRUE(info_b.ReadFrameWithCode(202)) << "the newer session stays";
}

TEST_F(InfoLoginTest, SilentServerAndScriptedBrokenAnswers) {
  RawClient c;
  LogIn(c);
  // A frame cut short, then the link closes.
  server_->Info().SetAnswerHook(202, [](const Bytes&) {
    Bytes f = sim::MakeFrame(202, Bytes(100, 1));
    f.resize(60);
    return std::optional<Bytes>(f);
  });
  ASSERT_TRUE(c.SendFrame(202, Bytes(4, 0)));
  auto cut = c.Read(60);
  ASSERT_TRUE(cut);
  EXPECT_EQ(sim::GetU16(*cut, 6), 100);

  auto o = server_->Info().Options();
  o.silent = true;
  server_->Info().SetOptions(o);
  server_->Info().SetAnswerHook(202, nullptr);
  ASSERT_TRUE(c.SendFrame(202, Bytes(4, 0)));
  EXPECT_FALSE(c.ReadSome(1, 300)) << "a silent server answers nothing";
}

}  // namespace
