// The real trading library (built beside zenterm) logged in to the simulated trade back end: the
// back end on a model the test fills, the library's server list in the program-wide Consign.ini,
// the library bound and logged in. The library's posted events are recorded with their payloads;
// boxes are answered Yes and recorded.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "analysis/core/app_context.h"
#include "analysis/core/tests/market_fixture.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_adapter.h"
#include "analysis/trading/trade_library.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/testing/test_support.h"
#include "sim/trade_server.h"

namespace zenterm::testing {

struct PostedEvent {
  std::uintptr_t wParam;
  std::intptr_t lParam;
  std::uint32_t Code() const { return std::uint32_t(wParam & 0xFFFF); }
  bool Error() const { return ((wParam >> 16) & 0xFFFF) != 0; }
};

inline std::mutex g_postedMu;
inline std::vector<PostedEvent> g_posted;

inline bool RecordPost(std::uintptr_t, std::uint32_t, std::uintptr_t wParam, std::intptr_t lParam) {
  std::lock_guard lock(g_postedMu);
  g_posted.push_back({wParam, lParam});
  return true;
}
inline int AnswerBox(std::uintptr_t, const char*, const char*, unsigned) { return 1; }

class BackEndFixture : public DataRootFixture {
 protected:
  // Starts the back end with the options and logs in as their first account.
  void StartBackEnd(const sim::TradeServerOptions& opt) {
    {
      std::lock_guard lock(g_postedMu);
      g_posted.clear();
    }
    server_ = std::make_unique<sim::TradeServer>(model_, log_, opt);
    ASSERT_TRUE(server_->Start(0));
    const auto key = server_->PublicKeyDer();
    const auto tag = server_->Tag();
    ASSERT_TRUE(plat::WriteFileAtomic(
        Cfg("Consign.ini"), "[qx]\ns1=Demo\ns1a=127.0.0.1\ns1p=" + std::to_string(server_->Port()) + "\nPublicKey=" +
                                Hex(key.data(), key.size()) + "\nServerTag=" + Hex(tag.data(), tag.size()) + "\n"));
    plat::SetCurrentDir(plat::ProgramDir());
    ASSERT_TRUE(plat::CopyFileTo(ZEN_KOBALTRADER, plat::ProgramDir() + "libKobaltrader.so", false));
    previous_ = plat::SetMessageBoxResponder([this](const plat::MessageBoxRequest& r) {
      boxes.push_back(r.text);
      return int(plat::IDYES);
    });
    ASSERT_EQ(tradeLibrary.Bind(0), 1);
    tradeLibrary.HostSetter()(RecordPost, AnswerBox);
    const std::string settings = Context().Settings().userFolder + "Consign.ini";
    const sim::TradeAccount& a = opt.accounts.front();
    const TradeAdapterTable& t = tradeLibrary.Table();
    ASSERT_EQ(t.TradeInitialize(77, 2566, 0, a.investor.c_str(), a.password.c_str(), settings.c_str()), 0);
    ASSERT_TRUE(WaitForEvent(9, false));   // logged in
    account = tradeLibrary.AccountDir();
    ASSERT_EQ(account, Context().Settings().userFolder + a.investor + "/");
  }
  void TearDown() override {
    if (tradeLibrary.Table().TradeFinalize) tradeLibrary.Table().TradeFinalize();
    tradeLibrary.Clear();
    tradeLibrary.Contracts().Release();
    if (previous_) plat::SetMessageBoxResponder(previous_);
    server_.reset();
    DataRootFixture::TearDown();
  }

  // The first event of the code (and variant; with endOnly, without payload) posted after the
  // given count; none after 20 s.
  std::optional<PostedEvent> WaitForEvent(std::uint32_t code, bool error, std::size_t after = 0, bool endOnly = false) {
    std::optional<PostedEvent> found;
    plat::testing::PumpUntil(
        [&] {
          std::lock_guard lock(g_postedMu);
          for (std::size_t i = after; i < g_posted.size(); ++i)
            if (g_posted[i].Code() == code && g_posted[i].Error() == error && (!endOnly || !g_posted[i].lParam)) {
              found = g_posted[i];
              return true;
            }
          return false;
        },
        20000);
    return found;
  }
  static std::vector<PostedEvent> PostedSince(std::size_t after) {
    std::lock_guard lock(g_postedMu);
    return {g_posted.begin() + long(std::min(after, g_posted.size())), g_posted.end()};
  }
  static std::size_t PostedCount() {
    std::lock_guard lock(g_postedMu);
    return g_posted.size();
  }
  bool Sent(const std::string& request) const {
    for (const std::string& r : server_->Requests())
      if (r.rfind(request, 0) == 0) return true;
    return false;
  }

  // The library bound from the program folder.
  TradeLibrary tradeLibrary{Context().Settings(), Context().Markets()};
  sim::MarketModel model_;
  sim::EventLog log_;
  std::unique_ptr<sim::TradeServer> server_;
  plat::MessageBoxResponder previous_;
  std::vector<std::string> boxes;
  std::string account;

 private:
  static std::string Hex(const std::uint8_t* p, std::size_t n) {
    std::string out;
    char two[3];
    for (std::size_t i = 0; i < n; ++i) std::snprintf(two, sizeof two, "%02X", p[i]), out += two;
    return out;
  }
};

}  // namespace zenterm::testing
