/*
 * Checks the certificate token wrapper: result texts, reading the certificate into a login cell,
 * the unique id, PIN changes and session handling. The fixture writes a token file protected by a
 * given PIN into a temporary directory, and each test opens its own TDogCA on it. The recurring
 * check is that certificate reads and PIN changes, successful or not, leave no session open on the
 * token.
 */
#include "orderclient/share/dog_ca.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/testing/test_support.h"
#include "platform/testing/token_test_file.h"

namespace corvord {
namespace {

// The last rows cover codes without an entry, including ones next to known codes, such as
// 0x82040038 and 0x820400FE; all get the same unknown-error text.
TEST(DogResultText, CodesAndTheirTexts) {
  struct Case {
    std::uint32_t code;
    const char* text;
  };
  const Case cases[] = {
      {0, "成功"},
      {0x82040000, "装载动态库出错"},
      {0x82040003, "私钥密码错误"},
      {0x82040008, "超时, 私钥密码错误"},
      {0x82040016, "黑名单中(证书已废除)"},
      {0x82040027, "参数输入错误，有NULL值"},
      {0x8204002D, "加解密失败"},
      {0x82040037, "私钥密码密码长度错误。最长8位"},
      {0x820400FF, "API已过期"},
      {0x82040038, "未知错误"},
      {0x820400FE, "未知错误"},
      {1, "未知错误"},
      {0xFFFFFFFF, "未知错误"},
  };
  for (const Case& c : cases) EXPECT_EQ(DogResultText(c.code), c.text) << std::hex << c.code;
}

class DogCATest : public ::testing::Test {
 protected:
  // Uses EXPECT because a fatal assertion cannot return from a function with a result; after a
  // failed image the test goes on and fails later as well.
  std::string Token(const std::string& pin, int certBytes = 0) {
    std::string image = plat::testing::MakeTokenFile(pin, certBytes);
    EXPECT_FALSE(image.empty());
    dir.Write("key.p12", image);
    return dir / "key.p12";
  }
  plat::testing::TempDir dir;
};

TEST_F(DogCATest, NoTokenGivesTheDeviceText) {
  TDogCA none("");
  EXPECT_EQ(none.GetCertCell("1234"), nullptr);
  EXPECT_EQ(none.ResultText(), DogResultText(plat::kTokenDeviceError));
  EXPECT_EQ(none.GetCertUniqueID("1234"), "");
  EXPECT_FALSE(none.SessionOpen());
}

TEST_F(DogCATest, WrongPinLeavesNoSession) {
  TDogCA ca(Token("1234"));
  EXPECT_EQ(ca.GetCertCell("0000"), nullptr);
  EXPECT_EQ(ca.ResultText(), "私钥密码错误");
  EXPECT_FALSE(ca.SessionOpen());
  EXPECT_EQ(ca.token().OpenSessions(), 0);
  EXPECT_FALSE(ca.ChangePassword("0000", "5678"));
  EXPECT_EQ(ca.ResultText(), "私钥密码错误");
  EXPECT_EQ(ca.token().OpenSessions(), 0);
}

TEST_F(DogCATest, CertificateBecomesTheLoginCell) {
  // The length of 1500 needs more than one byte, so it exercises both parts of the packed length
  // below.
  TDogCA ca(Token("1234", 1500));
  const TISO8583Cell* cell = ca.GetCertCell("1234");
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->length, 1500);
  EXPECT_EQ(ca.ResultText(), "成功");
  EXPECT_FALSE(ca.SessionOpen());
  EXPECT_EQ(ca.token().OpenSessions(), 0);

  PackagePtr p = AllocatePackageHeld();
  p->group = 1;
  p->protocol = 0x2001;
  p->PutCell(121, cell);
  std::vector<std::uint8_t> buf(4096);
  int n = p->WriteBuffer(buf.data(), static_cast<int>(buf.size()));
  ASSERT_EQ(n, TISO8583Package::kHeaderSize + 4 + 1500);
  const std::uint8_t* f = buf.data() + TISO8583Package::kHeaderSize;
  EXPECT_EQ(f[0], 0);
  EXPECT_EQ(f[1], 121);
  // The third byte holds 14 in its high half and the top of a 12-bit length in its low half: 1500
  // is 0x5DC, so the bytes are E5 DC.
  EXPECT_EQ(f[2] >> 4, 14);
  EXPECT_EQ(((f[2] & 15) << 8) | f[3], 1500);
  EXPECT_EQ(0, std::memcmp(f + 4, cell->data, 1500));

  // A failed read empties the cell.
  EXPECT_EQ(ca.GetCertCell("bad"), nullptr);
  EXPECT_EQ(cell->length, 0);
}

TEST_F(DogCATest, UniqueIdAndPinChange) {
  TDogCA ca(Token("1234"));
  std::string id = ca.GetCertUniqueID("1234");
  EXPECT_EQ(id.size(), 40u);
  EXPECT_EQ(ca.GetCertUniqueID("1234"), id);
  EXPECT_EQ(ca.GetCertUniqueID("4321"), "");

  ASSERT_TRUE(ca.ChangePassword("1234", "5678"));
  EXPECT_EQ(ca.ResultText(), "成功");
  // The old PIN must stop working, while the id read with the new one stays the same because the
  // certificate has not changed.
  EXPECT_EQ(ca.GetCertCell("1234"), nullptr);
  EXPECT_NE(ca.GetCertCell("5678"), nullptr);
  EXPECT_EQ(ca.GetCertUniqueID("5678"), id);
  EXPECT_EQ(ca.token().OpenSessions(), 0);
}

TEST_F(DogCATest, AnOpenSessionIsNotOpenedAgain) {
  TDogCA ca(Token("1234"));
  ASSERT_TRUE(ca.OpenSession("1234"));
  EXPECT_FALSE(ca.OpenSession("1234"));
  // Reading the certificate needs a session of its own, so it fails while the caller holds one and
  // works again after CloseSession.
  EXPECT_EQ(ca.GetCertCell("1234"), nullptr);
  ca.CloseSession();
  EXPECT_FALSE(ca.SessionOpen());
  EXPECT_EQ(ca.token().OpenSessions(), 0);
  EXPECT_NE(ca.GetCertCell("1234"), nullptr);
}

}  // namespace
}  // namespace corvord
