/*
 * Tests how the trade library is bound from the program folder and how late events of an earlier
 * login are recognised. Each binding case copies one library into a temporary folder that serves
 * as the program folder, calls Bind, and checks the function table or the error box.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/core/market_registry.h"
#include "analysis/core/user_settings.h"
#include "analysis/trading/trade_adapter.h"
#include "analysis/trading/trade_library.h"
#include "platform/dynlib.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/testing/test_support.h"

namespace zenterm {
namespace {

struct BindCase {
  const char* built;     // the stand-in (or real library) to place in the program folder
  const char* fileName;  // its name there
  // The binding is asked for a .dll name but finds the .so file: "Kobaltrader.dll" leads to
  // "libKobaltrader.so".
  const char* lookup;    // the name the binding asks for
  int result;
  const char* message;   // the error box, empty when none
};

class TradeBinding : public ::testing::TestWithParam<BindCase> {
 protected:
  void SetUp() override {
    plat::SetProgramDirOverride(folder_.path());
    previous_ = plat::SetMessageBoxResponder([this](const plat::MessageBoxRequest& r) {
      boxes_.push_back(r);
      return 1;
    });
  }
  // The library is cleared here while the temporary folder still exists; folder_ is declared after
  // library_ and would be destroyed before it.
  void TearDown() override {
    plat::SetMessageBoxResponder(previous_);
    plat::SetProgramDirOverride("");
    library_.Clear();
  }
  UtilSettings settings_;  // no user folder
  MarketRegistry markets_;   // no markets loaded
  TradeLibrary library_{settings_, markets_};
  plat::testing::TempDir folder_;   // the program folder the library is looked for in
  std::vector<plat::MessageBoxRequest> boxes_;
  plat::MessageBoxResponder previous_;
};

TEST_P(TradeBinding, BindsOrRefusesWithItsMessage) {
  const BindCase& c = GetParam();
  // A null source leaves the folder empty, which is the case of the lost file.
  if (c.built) ASSERT_TRUE(plat::CopyFileTo(c.built, plat::ProgramDir() + c.fileName, false));
  EXPECT_EQ(library_.Bind(0, c.lookup), c.result);
  EXPECT_EQ(library_.Bound(), c.result == 1);
  EXPECT_EQ(library_.Module() != nullptr, c.result == 1);
  if (c.result == 1) {
    EXPECT_TRUE(boxes_.empty());
    // Version 17 is the one accepted; the library with version 18 is refused. The next two slots
    // may stay null without making the binding fail, so a caller has to test them before use.
    EXPECT_EQ(library_.Table().GetTraderDllVersion(), 17);
    EXPECT_EQ(library_.Table().GetExchangeID, nullptr);
    EXPECT_EQ(library_.Table().QueryBankAccount, nullptr);
    EXPECT_NE(library_.Table().QueryCFMMC, nullptr);
    // Bound a second time, the loaded library is reused.
    EXPECT_EQ(library_.Bind(0, c.lookup), 1);
  } else {
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, c.message);
    EXPECT_EQ(boxes_[0].caption, "错误");
    EXPECT_EQ(boxes_[0].flags, unsigned(plat::MB_TOPMOST | plat::MB_ICONERROR));
    // The table is read as a plain array of pointers to show that a refused library leaves no slot
    // filled, even when it was found and loaded first.
    const auto* slots = reinterpret_cast<void* const*>(&library_.Table());
    for (int i = 0; i < kTradeAdapterSlots; ++i) EXPECT_EQ(slots[i], nullptr) << i;
  }
}

// The second library binds under its older names. The error texts name libKobaltrader.so whatever
// file was asked for.
INSTANTIATE_TEST_SUITE_P(
    Libraries, TradeBinding,
    ::testing::Values(
        BindCase{ZEN_KOBALTRADER, "libKobaltrader.so", "Kobaltrader.dll", 1, ""},
        BindCase{ZEN_TRADE_STUB_OLDNAMES, "libKtOldNames.so", "KtOldNames.dll", 1, ""},
        BindCase{ZEN_TRADE_STUB_WRONGVERSION, "libKtVersion18.so", "KtVersion18.dll", 0,
                 "文件 libKobaltrader.so 不匹配，交易初始化失败。  "},
        BindCase{ZEN_TRADE_STUB_MISSING, "libKtNoNotice.so", "KtNoNotice.dll", 0,
                 "交易初始化失败，请重新安装本软件。  "},
        BindCase{nullptr, "", "KtNowhere.dll", 0, "交易初始化失败，文件 libKobaltrader.so 丢失。  "}));

TEST(TradeEvents, AnEarlierLoginsEventIsStale) {
  // The login generation sits from bit 32 upwards, here 7; the 8 and the 0x40000 below it must not
  // affect it.
  const plat::WPARAM event = plat::WPARAM(8) | (plat::WPARAM(7) << 32) | 0x40000;
  EXPECT_EQ(TradeEventGeneration(event), 7u);
  EXPECT_TRUE(TradeEventIsCurrent(event, 7));
  EXPECT_FALSE(TradeEventIsCurrent(event, 8));
  EXPECT_TRUE(TradeEventIsCurrent(plat::WPARAM(0xFFFF) << 32, 0x1FFFF));   // the generation wraps at 16 bits
}

}  // namespace
}  // namespace zenterm
