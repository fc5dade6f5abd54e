/*
 * Checks that text sealed by Protect is opened by Unprotect with the same user's key and refused
 * otherwise. The fixture makes each temporary folder a separate user through XDG_CONFIG_HOME,
 * under which the key file is kept. The key is also held in memory, so a change of folder takes
 * effect after ForgetProtectKey.
 */
#include "platform/protect.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

#include "platform/files.h"
#include "platform/testing/test_support.h"

namespace {

using namespace plat;
using plat::testing::TempDir;

// Tells an unset variable from an empty one, so TearDown can restore either state exactly.
std::optional<std::string> Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}

// A user of its own: a fresh configuration folder and no key read yet.
class ProtectUser : public ::testing::Test {
 protected:
  void SetUp() override { Become(home); }
  void TearDown() override {
    if (saved) {
      setenv("XDG_CONFIG_HOME", saved->c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
    testhooks::ForgetProtectKey();
  }
  // The folder changes first and the key is forgotten second; otherwise a key already read would
  // go on serving the new user.
  void Become(const TempDir& dir) {
    setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    testhooks::ForgetProtectKey();
  }
  // Filled when the fixture is constructed, before SetUp changes the variable.
  std::optional<std::string> saved = Env("XDG_CONFIG_HOME");
  TempDir home;
};

TEST_F(ProtectUser, RoundTripsAndIsSafeInAnIniValue) {
  // The length 11 counts ten visible positions and the closing NUL, so zero bytes are tested in
  // the middle and at the end.
  for (std::string plain : {std::string(), std::string("secret"), std::string("密码 123"),
                            std::string("a\0b\r\n;=[x]", 11), std::string(5000, '\xFF')}) {
    auto sealed = Protect(plain);
    ASSERT_TRUE(sealed.has_value());
    for (char c : *sealed) {
      EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':') << *sealed;
    }
    // An empty string is found at position 0 of any string, hence the separate expectation for
    // empty input.
    EXPECT_EQ(sealed->find(plain.substr(0, 6)), plain.empty() ? 0u : std::string::npos);
    EXPECT_EQ(Unprotect(*sealed), plain);
  }
  EXPECT_NE(Protect("same"), Protect("same"));   // a fresh nonce each time
}

TEST_F(ProtectUser, SealsAndOpensWhileTheCipherIsSetUpOnAnotherThread) {
  // Declared outside the block so that it can be opened again after the first warmup has ended.
  std::optional<std::string> sealed;
  {
    ProtectionWarmup warmup;
    sealed = Protect("while warming");
    ASSERT_TRUE(sealed.has_value());
    EXPECT_EQ(Unprotect(*sealed), "while warming");
  }
  ProtectionWarmup again;   // a second set-up changes nothing
  EXPECT_EQ(Unprotect(*sealed), "while warming");
}

TEST_F(ProtectUser, RejectsWhatItDidNotMake) {
  std::string sealed = *Protect("trading password");
  std::string flipped = sealed;
  // Whatever stands in the middle is swapped for a different letter, so the text always changes
  // but stays within the permitted characters.
  flipped[sealed.size() / 2] = flipped[sealed.size() / 2] == 'A' ? 'B' : 'A';
  std::string otherScheme = "ZP2:" + sealed.substr(4);
  std::string badCharacter = sealed.substr(0, 10) + "+" + sealed.substr(11);
  for (const std::string& bad : {flipped, sealed.substr(0, sealed.size() - 1), sealed.substr(0, 20), sealed + "A",
                                 std::string("trading password"), std::string("ZP1:"), otherScheme, badCharacter,
                                 std::string()}) {
    EXPECT_FALSE(Unprotect(bad).has_value()) << bad;
  }
  TempDir other;
  Become(other);
  EXPECT_FALSE(Unprotect(sealed).has_value());   // another user's key
  Become(home);
  EXPECT_EQ(Unprotect(sealed), "trading password");   // the key file is read again
}

TEST_F(ProtectUser, KeyFileIsTheUsersAloneAndNeverReplaced) {
  ASSERT_TRUE(Protect("x").has_value());
  std::string dir = home / "zen-keys", key = dir + "/protect.key";
  struct stat st;
  ASSERT_EQ(::stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(key.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The length is part of the check: the 5 byte file written below is refused, not replaced by a
  // new key.
  EXPECT_EQ(st.st_size, 32);

  // A damaged key file: protection fails cleanly and the file stays as it was.
  ASSERT_TRUE(WriteFileAtomic(key, "short"));
  testhooks::ForgetProtectKey();
  EXPECT_FALSE(Protect("x").has_value());
  EXPECT_EQ(ReadFileBytes(key), "short");
}

}  // namespace
