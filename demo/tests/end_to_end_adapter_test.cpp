// The demo deployment puts the trading adapter beside zenterm, as scripts/run does, and the
// library found there offers every name the host binds, at the interface version it expects.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "adapter/exports/kobaltrader_names.h"
#include "demo/demo_trade_settings.h"
#include "platform/testing/test_support.h"

namespace zenterm {
namespace {

TEST(EndToEndAdapter, DeploymentPutsTheAdapterBesideZenterm) {
  // The build makes it in zenterm's own folder.
  EXPECT_EQ(std::filesystem::path(ZEN_KOBALTRADER_LIBRARY).parent_path(), std::filesystem::path(ZEN_ZENTERM_DIR));

  plat::testing::TempDir root;
  std::string error;
  ASSERT_TRUE(InstallTradeAdapter(root.path(), ZEN_KOBALTRADER_LIBRARY, &error)) << error;
  const std::string library = root / "bin/libKobaltrader.so";
  void* module = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_TRUE(module) << dlerror();
  for (const char* name : kobaltrader::kKobaltraderExports) EXPECT_TRUE(dlsym(module, name)) << name;
  auto version = reinterpret_cast<int (*)()>(dlsym(module, "GetTraderDllVersion"));
  ASSERT_TRUE(version);
  EXPECT_EQ(version(), kobaltrader::kKobaltraderVersion);
  // Nothing it links in is visible to the host.
  EXPECT_FALSE(dlsym(module, "_ZN4plat11PostMessageEmjml"));
  dlclose(module);

  EXPECT_FALSE(InstallTradeAdapter(root.path(), root / "missing.so", &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace zenterm
