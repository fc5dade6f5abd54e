// The demo deployment puts the trading adapter beside zenterm, as scripts/run does, and the
// library found there offers every name the host binds, at the interface version it expects.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "demo/demo_trade_settings.h"
#include "platform/testing/test_support.h"

namespace zenterm {
namespace {

// What zenterm binds by name; the demo may not reach into the adapter's sources for the list.
const char* const kAdapterExports[] = {
    "GetTraderDllVersion", "GetNameOfTradeSystem", "GetShortNameOfTradeSystem", "GetServerCount", "GetServerName",
    "TradeInitialize", "TradeFinalize", "TraderDllFree", "GetTradeDate", "QueryMoneyHistory", "QuerySettlementInfo",
    "SettlementInfoConfirm", "QueryContract", "QueryMaxOrderVolume", "OrderInsert", "OrderAction",
    "QueryTradeStatistics", "QueryTradingAccount", "QueryInvestorPosition", "QueryTrade", "QueryOrder",
    "QuerySingleOrder", "ChangePassword", "ProcessCloseToday", "GetInvestor", "QueryInvestorPositionDetail",
    "QueryBrokerNotice", "QueryBank", "QueryBankBalance", "QueryBankTransferDetail", "QueryFutureToBankLimit",
    "TransferBankToFuture", "TransferFutureToBank", "QuerySinglePosition", "QueryCFMMC"};
static_assert(sizeof kAdapterExports / sizeof kAdapterExports[0] == 35);

TEST(EndToEndAdapter, DeploymentPutsTheAdapterBesideZenterm) {
  // The build makes it in zenterm's own folder.
  EXPECT_EQ(std::filesystem::path(ZEN_KOBALTRADER_LIBRARY).parent_path(), std::filesystem::path(ZEN_ZENTERM_DIR));

  plat::testing::TempDir root;
  std::string error;
  ASSERT_TRUE(InstallTradeAdapter(root.path(), ZEN_KOBALTRADER_LIBRARY, &error)) << error;
  const std::string library = root / "bin/libKobaltrader.so";
  void* module = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_TRUE(module) << dlerror();
  for (const char* name : kAdapterExports) EXPECT_TRUE(dlsym(module, name)) << name;
  auto version = reinterpret_cast<int (*)()>(dlsym(module, "GetTraderDllVersion"));
  ASSERT_TRUE(version);
  EXPECT_EQ(version(), 17);
  // Nothing it links in is visible to the host.
  EXPECT_FALSE(dlsym(module, "_ZN4plat11PostMessageEmjml"));
  dlclose(module);

  EXPECT_FALSE(InstallTradeAdapter(root.path(), root / "missing.so", &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace zenterm
