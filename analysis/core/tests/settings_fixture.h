// A program folder and a per-user configuration folder below a temporary folder, for tests of
// the settings: <tmp>/prog/bin is the program folder, <tmp>/prog/CFG its configuration folder
// and <tmp>/config the user's configuration folder, in a fresh application context. Restores
// the current folder at the end.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "analysis/core/app_context.h"
#include "analysis/core/mem_alloc.h"
#include "analysis/core/user_settings.h"
#include "platform/files.h"
#include "platform/testing/test_support.h"

namespace zenterm::testing {

class SettingsFixture : public ::testing::Test {
 private:
  // Made first and gone last: what the tests and their fixtures make lives in it.
  mutable ScopedContext<AppContext> context_;

 protected:
  // The fixture's own context, handed to what the tests make.
  AppContext& Context() { return context_.Get(); }
  // Its settings, for the tests' const helpers too.
  const UtilSettings& UserSettings() const { return context_.Get().Settings(); }

  void SetUp() override {
    oldDir_ = plat::CurrentDir();
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    hadXdg_ = xdg != nullptr;
    if (xdg) oldXdg_ = xdg;
    ASSERT_TRUE(plat::MakeDirs(tmp.path() + "prog/bin"));
    ASSERT_TRUE(plat::MakeDirs(tmp.path() + "prog/CFG"));
    plat::SetProgramDirOverride(tmp.path() + "prog/bin");
    setenv("XDG_CONFIG_HOME", (tmp.path() + "config").c_str(), 1);
    Context().Settings().userFolder = tmp.path() + "user/";
    plat::MakeDirs(Context().Settings().userFolder);
  }
  void TearDown() override {
    plat::SetCurrentDir(oldDir_);
    plat::SetProgramDirOverride("");
    if (hadXdg_) {
      setenv("XDG_CONFIG_HOME", oldXdg_.c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
  }

  std::string Cfg(const std::string& name) const { return tmp.path() + "prog/CFG/" + name; }
  std::string AppData() const { return tmp.path() + "config/zentrik/"; }

  plat::testing::TempDir tmp;

 private:
  std::string oldDir_;
  std::string oldXdg_;
  bool hadXdg_ = false;
};

}  // namespace zenterm::testing
