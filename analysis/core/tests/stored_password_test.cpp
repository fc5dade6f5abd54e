/*
 * Checks that a stored password reads back unchanged while its plain text no longer appears in the
 * INI file, and that a password held in memory takes precedence over the filed one.
 */
#include "analysis/core/stored_password.h"

#include <gtest/gtest.h>

#include "analysis/core/user_settings.h"
#include "platform/profile.h"
#include "platform/testing/test_support.h"
#include "settings_fixture.h"

namespace zenterm {
namespace {

using StoredPasswordTest = testing::SettingsFixture;

TEST_F(StoredPasswordTest, ClearTextFromAnOlderFileIsReadAndProtectedAtTheNextWrite) {
  const std::string ini = tmp / "SERVER.INI";
  plat::IniWriteString(ini, "Server", "Password", "oldclear");
  EXPECT_EQ(ReadStoredPassword(ini, "Server", "Password"), "oldclear");
  ASSERT_TRUE(WriteStoredPassword(ini, "Server", "Password", "oldclear"));
  // IniGetString bypasses ReadStoredPassword, so this sees the stored form itself; the read after
  // it shows that the form still yields the same text.
  const std::string stored = plat::IniGetString(ini, "Server", "Password", "");
  EXPECT_EQ(stored.find("oldclear"), std::string::npos);
  EXPECT_EQ(ReadStoredPassword(ini, "Server", "Password"), "oldclear");
  EXPECT_EQ(ReadStoredPassword(ini, "Server", "Missing"), "");
}

TEST_F(StoredPasswordTest, AnUnsavedQuotePasswordStandsInForTheFileUntilForgotten) {
  const std::string ini = UserFile(Context().Settings(), "SERVER.INI");
  ASSERT_TRUE(WriteStoredPassword(ini, "Server", "Password", "filed1"));
  EXPECT_EQ(Context().UnsavedAccount().ReadPassword(Context().Settings()), "filed1");
  Context().UnsavedAccount().SetUnsavedPassword("typed22");
  EXPECT_EQ(Context().UnsavedAccount().ReadPassword(Context().Settings()), "typed22");
  // The empty string means no unsaved password rather than an empty one, so the next read falls
  // back to "filed1", which the unsaved value never overwrote.
  Context().UnsavedAccount().SetUnsavedPassword("");
  EXPECT_EQ(Context().UnsavedAccount().ReadPassword(Context().Settings()), "filed1");
}

}  // namespace
}  // namespace zenterm
