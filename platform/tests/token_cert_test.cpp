/*
 * Exercises a token kept in a PKCS#12 file: opening a session with the PIN, reading the
 * certificate and its id, changing the PIN and closing. The fixture writes a fresh token file into
 * a temporary directory for each test. InitialSession fills in the session number that the later
 * calls take, and ClearSession ends it. Lengths are passed by pointer, holding the room available
 * on the way in and the size used on the way out.
 */
#include "platform/token_cert.h"

#include <gtest/gtest.h>

#include <openssl/x509.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/testing/test_support.h"
#include "platform/testing/token_test_file.h"

namespace plat {
namespace {

constexpr int kKind = kTokenDeviceKind;
constexpr std::string_view kDev = kTokenDeviceName;

class SoftTokenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string image = testing::MakeTokenFile("1234");
    ASSERT_FALSE(image.empty());
    dir.Write("key.p12", image);
  }
  std::string Path() const { return dir / "key.p12"; }

  std::vector<std::uint8_t> ReadCert(SoftToken& token, std::uint32_t session) {
    std::vector<std::uint8_t> buf(2048);
    std::uint16_t len = 2048;
    // An EXPECT rather than an ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_EQ(token.GetSelfCertificate(session, kKind, kDev, "", buf.data(), &len), kTokenOk);
    // Cut to the length reported, so that two reads can be compared as vectors without the unused
    // tail.
    buf.resize(len);
    return buf;
  }

  testing::TempDir dir;
};

TEST_F(SoftTokenTest, OpenReadsTheCertificateAndItsId) {
  SoftToken token(Path());
  std::uint32_t s = 0;
  ASSERT_EQ(token.InitialSession(&s, kKind, kDev, "1234"), kTokenOk);
  std::vector<std::uint8_t> cert = ReadCert(token, s);
  // d2i_X509 moves the pointer it is given, so it gets a copy and the buffer's start stays known.
  const unsigned char* p = cert.data();
  X509* x = d2i_X509(nullptr, &p, static_cast<long>(cert.size()));
  ASSERT_NE(x, nullptr);
  X509_free(x);

  std::uint8_t id[256];
  std::uint16_t idLen = sizeof id;
  ASSERT_EQ(token.GetCertUniqueID(s, cert.data(), static_cast<std::uint16_t>(cert.size()), id, &idLen), kTokenOk);
  EXPECT_EQ(idLen, 40);
  // Starts again from the full room, as the first call has overwritten its own length with 40.
  std::uint16_t again = sizeof id;
  std::uint8_t id2[256];
  token.GetCertUniqueID(s, cert.data(), static_cast<std::uint16_t>(cert.size()), id2, &again);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(id), idLen), std::string(reinterpret_cast<char*>(id2), again));

  EXPECT_EQ(token.OpenSessions(), 1);
  EXPECT_EQ(token.ClearSession(s), kTokenOk);
  EXPECT_EQ(token.OpenSessions(), 0);
  // The session is already gone, so a second clear is refused rather than repeated.
  EXPECT_EQ(token.ClearSession(s), kTokenClearError);
}

TEST_F(SoftTokenTest, FailuresGiveTheLibraryCodes) {
  std::uint32_t s = 0;
  SoftToken none("");
  EXPECT_EQ(none.InitialSession(&s, kKind, kDev, "1234"), kTokenDeviceError);
  SoftToken missing(dir / "absent.p12");
  EXPECT_EQ(missing.InitialSession(&s, kKind, kDev, "1234"), kTokenDeviceError);
  SoftToken token(Path());
  EXPECT_EQ(token.InitialSession(&s, kKind, kDev, "9999"), kTokenWrongPin);
  EXPECT_EQ(token.InitialSession(&s, kKind, "usb2", "1234"), kTokenDeviceError);
  EXPECT_EQ(token.InitialSession(nullptr, kKind, kDev, "1234"), kTokenNullParameter);
  // Neither the wrong PIN, the wrong device name nor the null pointer may leave a session counted.
  EXPECT_EQ(token.OpenSessions(), 0);
  dir.Write("junk.p12", "not a token");
  SoftToken junk(dir / "junk.p12");
  EXPECT_EQ(junk.InitialSession(&s, kKind, kDev, "1234"), kTokenBadPkcs12);
}

TEST_F(SoftTokenTest, ShortBuffersAndBadCertificatesAreRefused) {
  SoftToken token(Path());
  std::uint32_t s = 0;
  ASSERT_EQ(token.InitialSession(&s, kKind, kDev, "1234"), kTokenOk);
  std::uint8_t small[16];
  std::uint16_t len = sizeof small;
  EXPECT_EQ(token.GetSelfCertificate(s, kKind, kDev, "", small, &len), kTokenBufferTooShort);
  std::uint8_t junk[4] = {1, 2, 3, 4};
  std::uint8_t id[256];
  std::uint16_t idLen = sizeof id;
  EXPECT_EQ(token.GetCertUniqueID(s, junk, sizeof junk, id, &idLen), kTokenCertIdError);
  // s + 1 is a session number that no open handed out here.
  EXPECT_EQ(token.GetSelfCertificate(s + 1, kKind, kDev, "", small, &len), kTokenDeviceError);
  token.ClearSession(s);
}

TEST_F(SoftTokenTest, PinChangeReEnciphersTheFile) {
  SoftToken token(Path());
  std::uint32_t s = 0;
  ASSERT_EQ(token.InitialSession(&s, kKind, kDev, "1234"), kTokenOk);
  std::vector<std::uint8_t> before = ReadCert(token, s);
  // A wrong old PIN must change nothing: the next call still succeeds with 1234.
  EXPECT_EQ(token.ChangePassword(s, kKind, kDev, "wrong", "5678"), kTokenWrongPin);
  ASSERT_EQ(token.ChangePassword(s, kKind, kDev, "1234", "5678"), kTokenOk);
  token.ClearSession(s);

  // Opening anew shows that the change reached the file and did not just live in the closed
  // session.
  EXPECT_EQ(token.InitialSession(&s, kKind, kDev, "1234"), kTokenWrongPin);
  ASSERT_EQ(token.InitialSession(&s, kKind, kDev, "5678"), kTokenOk);
  // Only the protection of the file changed; the certificate inside is the same byte for byte.
  EXPECT_EQ(ReadCert(token, s), before);
  token.ClearSession(s);
}

TEST(SoftTokenFile, CertificateSizeCanBeChosen) {
  // The second argument is the wanted certificate size in bytes, which the length read back below
  // must match exactly.
  std::string image = testing::MakeTokenFile("1", 1500);
  ASSERT_FALSE(image.empty());
  testing::TempDir dir;
  dir.Write("t.p12", image);
  SoftToken token(dir / "t.p12");
  std::uint32_t s = 0;
  ASSERT_EQ(token.InitialSession(&s, kKind, kDev, "1"), kTokenOk);
  std::uint8_t buf[2048];
  std::uint16_t len = sizeof buf;
  ASSERT_EQ(token.GetSelfCertificate(s, kKind, kDev, "", buf, &len), kTokenOk);
  EXPECT_EQ(len, 1500);
  token.ClearSession(s);
}

}  // namespace
}  // namespace plat
