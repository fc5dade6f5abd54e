/*
 * Checks how the trade library turns the investor id and trading date reported by its bound
 * functions into folder, file and date strings. The tests put two fake functions into the
 * library's table and change their answers through globals. Without bound functions, or with an
 * unusable answer, the result is empty or 0.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "analysis/core/app_context.h"
#include "analysis/core/user_settings.h"
#include "analysis/trading/trade_adapter.h"
#include "analysis/trading/trade_library.h"

namespace zenterm {
namespace {

// The fakes read these on each call, so a loop can change the answer without binding again. The
// values outlive a test, so each one sets what it needs.
const char* g_investor = "";
const char* g_date = "";

int FakeInvestor(char* name, char* investor, char* password) {
  std::strcpy(name, "demo");
  std::strcpy(investor, g_investor);
  std::strcpy(password, "secret");
  return 0;
}
int FakeDate(char* out) {
  std::strcpy(out, g_date);
  return 0;
}

class TradeAccountTest : public testing::Test {
 private:
  // Declared before the library, which is built from this context's settings and markets.
  ScopedContext<AppContext> app_;

 protected:
  void SetUp() override {
    tradeLibrary.Clear();
    saved_ = app_.Get().Settings().userFolder;
    app_.Get().Settings().userFolder = "/tmp/u/";
  }
  void TearDown() override {
    tradeLibrary.Clear();
    app_.Get().Settings().userFolder = saved_;
  }
  std::string saved_;
  TradeLibrary tradeLibrary{app_.Get().Settings(), app_.Get().Markets()};
};

TEST_F(TradeAccountTest, FolderAndDateComeFromTheBoundLibrary) {
  EXPECT_EQ(tradeLibrary.AccountDir(), "");
  EXPECT_EQ(tradeLibrary.TradeDateNumber(), 0u);
  tradeLibrary.Table().GetInvestor = FakeInvestor;
  tradeLibrary.Table().GetTradeDate = FakeDate;
  g_investor = "10001";
  g_date = "20261218";
  EXPECT_EQ(tradeLibrary.AccountDir(), "/tmp/u/10001/");
  EXPECT_EQ(tradeLibrary.AccountFile("Consign.ini"), "/tmp/u/10001/Consign.ini");
  EXPECT_EQ(tradeLibrary.TradeDate(), "20261218");
  EXPECT_EQ(tradeLibrary.TradeDateNumber(), 20261218u);
}

TEST_F(TradeAccountTest, IdsAndDatesThatCannotNameFilesGiveNothing) {
  tradeLibrary.Table().GetInvestor = FakeInvestor;
  tradeLibrary.Table().GetTradeDate = FakeDate;
  // These ids are empty, name a directory by dots, or contain a separator or a colon, so joined to
  // the user folder they could point elsewhere.
  for (const char* id : {"", "..", ".", "a/b", "a\\b", "c:x"}) {
    g_investor = id;
    EXPECT_EQ(tradeLibrary.AccountDir(), "") << id;
    EXPECT_EQ(tradeLibrary.AccountFile("Pending.dat"), "") << id;
  }
  // A date needs eight digits: "2026121" has seven, and "2026121x" has the length but ends in a
  // letter.
  for (const char* date : {"", "2026121", "2026121x", "../../etc"}) {
    g_date = date;
    EXPECT_EQ(tradeLibrary.TradeDate(), "") << date;
  }
}

}  // namespace
}  // namespace zenterm
