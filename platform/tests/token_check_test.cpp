/*
 * Checks what is read from and decided about a token's certificate: days left, the subject name,
 * and whether it is accepted. The fixture fixes the clock at one moment, so the dates in the cases
 * have exact answers. Issue lets the test authority sign a token, then opens it and returns its
 * certificate, the bytes the checks take. Verification also needs the authority's certificate and
 * the revocation list as files, loaded by SetConfiguration before the first use.
 */
#include "platform/token_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/testing/test_support.h"
#include "platform/testing/token_test_ca.h"
#include "platform/text.h"
#include "platform/token_cert.h"

namespace plat {
namespace {

constexpr std::int64_t kNow = 1797552000;   // 2026-12-18 00:00 UTC
constexpr std::int64_t kDay = 86400;

class TokenCheckTest : public ::testing::Test {
 protected:
  void SetUp() override { SetUnixTimeSource([] { return kNow; }); }
  // The time source is not part of the fixture and would outlive it, so the fixed clock is taken
  // out after each test.
  void TearDown() override { SetUnixTimeSource(nullptr); }

  // The DER certificate of a token issued by the test authority.
  std::vector<std::uint8_t> Issue(std::int64_t notBefore, std::int64_t notAfter, std::string subject = "test token",
                                  long serial = 2) {
    testing::TokenCertSpec spec;
    spec.pin = "1234";
    spec.subject = std::move(subject);
    spec.notBefore = notBefore;
    spec.notAfter = notAfter;
    spec.serial = serial;
    // Each call overwrites the same file. Certificates returned earlier are copies and stay valid.
    dir.Write("t.p12", ca.IssueToken(spec));
    SoftToken token(dir / "t.p12");
    std::uint32_t s = 0;
    EXPECT_EQ(token.InitialSession(&s, kTokenDeviceKind, kTokenDeviceName, "1234"), kTokenOk);
    std::vector<std::uint8_t> buf(2048);
    std::uint16_t len = 2048;
    EXPECT_EQ(token.GetSelfCertificate(s, kTokenDeviceKind, kTokenDeviceName, "1234", buf.data(), &len), kTokenOk);
    buf.resize(len);
    return buf;
  }
  static std::uint16_t Len(const std::vector<std::uint8_t>& v) { return static_cast<std::uint16_t>(v.size()); }

  testing::TempDir dir;
  testing::TestCertAuthority ca;
};

TEST_F(TokenCheckTest, DaysLeftCountWholeDaysAndExpiryIsZeroOrLess) {
  struct Case {
    std::int64_t notAfter;
    // Days are rounded down, not towards zero. One second short of 31 days gives 30, and ten
    // seconds past the end gives -1, where cutting off the fraction would give 0 as for a
    // certificate with twelve hours left.
    std::int32_t days;
  } cases[] = {{kNow + 30 * kDay, 30}, {kNow + 31 * kDay - 1, 30}, {kNow + 12 * 3600, 0}, {kNow - 10, -1},
               {kNow - 5 * kDay, -5}};
  for (const Case& c : cases) {
    auto cert = Issue(kNow - 100 * kDay, c.notAfter);
    // 99 is no expected result, so a call that left the value unwritten would show.
    std::int32_t days = 99;
    ASSERT_EQ(CertValidDays(cert.data(), Len(cert), &days), kTokenOk);
    EXPECT_EQ(days, c.days) << c.notAfter - kNow;
  }
  std::uint8_t junk[4] = {1, 2, 3, 4};
  std::int32_t days = 0;
  EXPECT_EQ(CertValidDays(junk, 4, &days), kTokenCertError);
}

TEST_F(TokenCheckTest, SubjectIsTheCommonNameInGbkWithinTheRoomGiven) {
  auto cert = Issue(kNow - kDay, kNow + 90 * kDay, "张三");
  // One byte more than the room announced, and zeroed, so the text ends in a zero even if the call
  // fills all 100.
  std::uint8_t buf[101] = {};
  std::uint16_t len = 100;
  ASSERT_EQ(CertDetail(cert.data(), Len(cert), kCertDetailSubject, buf, &len), kTokenOk);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf)), Utf8ToGbk("张三"));
  // Two characters of two GBK bytes each; no closing zero is counted.
  EXPECT_EQ(len, 4);

  // One byte short of the four needed: the call must report it rather than hand back a cut name.
  len = 3;
  EXPECT_EQ(CertDetail(cert.data(), Len(cert), kCertDetailSubject, buf, &len), kTokenBufferTooShort);
  len = 100;
  EXPECT_EQ(CertDetail(cert.data(), Len(cert), 3, buf, &len), kTokenCertError);
}

TEST_F(TokenCheckTest, VerificationNeedsTheAuthorityAndTheBlackList) {
  dir.Write("ca.pem", ca.CertificatePem());
  // Only serial 7 is on the list. The expired certificate below has serial 8, so its refusal can
  // come only from its dates.
  dir.Write("black.crl", ca.RevocationListPem({7}, kNow));
  testing::TestCertAuthority stranger("another authority");
  dir.Write("other.pem", stranger.CertificatePem());

  auto good = Issue(kNow - kDay, kNow + 90 * kDay, "test token", 5);
  auto revoked = Issue(kNow - kDay, kNow + 90 * kDay, "test token", 7);
  auto expired = Issue(kNow - 90 * kDay, kNow - kDay, "test token", 8);

  CertVerifier unconfigured(dir / "ca.pem", dir / "black.crl");
  // Even a good certificate is refused until SetConfiguration has succeeded.
  EXPECT_EQ(unconfigured.VerifyCertificate(good.data(), Len(good)), kTokenChainError);

  CertVerifier v(dir / "ca.pem", dir / "black.crl");
  EXPECT_EQ(v.SetConfiguration(2), kTokenConfigError);
  ASSERT_EQ(v.SetConfiguration(1), kTokenOk);
  EXPECT_EQ(v.VerifyCertificate(good.data(), Len(good)), kTokenOk);
  EXPECT_EQ(v.VerifyCertificate(revoked.data(), Len(revoked)), kTokenCertRevoked);
  EXPECT_EQ(v.VerifyCertificate(expired.data(), Len(expired)), kTokenCertExpired);

  // Same certificate and list, but another authority: the configuration loads and the failure
  // comes only when the chain is checked.
  CertVerifier wrongAuthority(dir / "other.pem", dir / "black.crl");
  ASSERT_EQ(wrongAuthority.SetConfiguration(1), kTokenOk);
  EXPECT_EQ(wrongAuthority.VerifyCertificate(good.data(), Len(good)), kTokenChainVerifyFailed);

  // A missing file is reported by SetConfiguration, with a different code for the authority's
  // certificate than for the list.
  EXPECT_EQ(CertVerifier(dir / "none.pem", dir / "black.crl").SetConfiguration(1), kTokenConfigError);
  EXPECT_EQ(CertVerifier(dir / "ca.pem", dir / "none.crl").SetConfiguration(1), kTokenBlackListError);
}

}  // namespace
}  // namespace plat
