// The simulated quote servers on loopback with a data root whose market list comes from the
// servers' model, and a window standing in for the main frame that records what the quote
// clients post and send to it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/core/quote_account.h"
#include "analysis/core/quote_frame.h"
#include "analysis/core/quote_feed.h"
#include "analysis/core/realtime_client.h"
#include "analysis/core/stored_password.h"
#include "market_fixture.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/socket.h"
#include "platform/testing/test_support.h"
#include "sim/quote_server.h"
#include "sim/tests/fixtures.h"

namespace zenterm::testing {

using simtest::QuoteOf;

// Every market right and information category of the logged-in account.
inline void GrantAllQuoteRights(QuoteAccount& account) {
  std::uint8_t answer[128] = {};
  std::memset(answer + 2, 0xFF, 112);
  account.SetRights(answer);
}

// Exactly n bytes from a blocking socket (fewer when it fails or closes first).
inline std::string ReadExactly(plat::SOCKET s, std::size_t n) {
  std::string out(n, '\0');
  std::size_t got = 0;
  while (got < n) {
    const int r = plat::SocketRecv(s, out.data() + got, static_cast<int>(n - got));
    if (r <= 0) break;
    got += static_cast<std::size_t>(r);
  }
  out.resize(got);
  return out;
}

// True when the object's own bytes (its inline buffers, not what it points to) hold the text
// anywhere: a password a client left behind.
template <typename T>
bool BytesHold(const T& object, std::string_view text) {
  const std::string_view bytes(reinterpret_cast<const char*>(&object), sizeof object);
  return bytes.find(text) != std::string_view::npos;
}

class QuoteLinkFixture : public DataRootFixture {
 protected:
  static constexpr int kFutures = 300;

  void SetUp() override {
    DataRootFixture::SetUp();
    Context().RealtimeCodec() = 0;
    Context().Feed().clockTick = 0;
    Context().Feed().midnight = false;
    Context().Feed().serverClock = 0;
    Context().Account().user = QuoteUserInfo{};
    Context().Account().mainFrame = frame.Handle();
  }
  void TearDown() override {
    Context().Account().mainFrame = 0;
    if (server) server->Stop();
    DataRootFixture::TearDown();
  }

  // Market 0: futures SHFE (cu0000..cu0299) in a day group and a night group, both with an
  // order book; market 1: a stock-like index market whose one group has no book.
  static void BuildModel(sim::MarketModel& m) { simtest::BuildSmallModel(m, kFutures); }

  void StartServer(sim::QuoteServerOptions opt = {}) {
    opt.realtime.codecs = opt.realtime.codecs.empty() ? std::vector<sim::Codec>{sim::Codec::Plain} : opt.realtime.codecs;
    server = std::make_unique<sim::QuoteServer>(opt);
    BuildModel(server->Model());
    ASSERT_TRUE(server->Start());
    const std::string ini = ProgramFile(".\\server.ini");
    plat::IniWriteString(ini, "Server", "dsAddr", "127.0.0.1");
    plat::IniWriteInt(ini, "Server", "Port2", server->Realtime().Port());
    plat::IniWriteString(ini, "Server", "Address", "127.0.0.1");
    plat::IniWriteInt(ini, "Server", "Port", server->Dispatcher().Port());
    plat::IniWriteInt(ini, "Server", "Port1", server->Info().Port());
  }

  // The market list as the server makes it and name tables of the model's instruments, then
  // the registry started offline.
  void LoadStoreFromModel() {
    const sim::Bytes list = server->Model().MarketInfoFile();
    ASSERT_TRUE(plat::WriteFileAtomic(Cfg("mkinfo.cfg"), std::string(list.begin(), list.end())));
    server->Model().Read([&](const sim::ModelData& d) {
      for (const sim::Market& market : d.markets) {
        std::vector<NameTableEntry> table;
        for (const sim::Instrument& ins : market.instruments) table.push_back(Entry(ins.def.code.c_str(), ins.def.group));
        WriteRecords(DataFile(market.def.folder, "nametbl." + market.def.extension), table);
      }
      return 0;
    });
    Start();
    ASSERT_EQ(io->status, 0);
  }

  // The quote account of the user folder's SERVER.INI, its password in protected form.
  void SetQuoteAccount(const std::string& user, const std::string& password) {
    plat::IniWriteString(UserFile(Context().Settings(), "SERVER.INI"), "Server", "UserName", user);
    ASSERT_TRUE(WriteStoredPassword(UserFile(Context().Settings(), "SERVER.INI"), "Server", "Password", password));
  }

  // The messages of one number the frame got.
  std::vector<MessageLog::Seen> Seen(plat::UINT msg) const {
    std::vector<MessageLog::Seen> out;
    for (const auto& s : frame.seen) {
      if (s.msg == msg) out.push_back(s);
    }
    return out;
  }
  bool SawLinkEvent(plat::WPARAM w) const {
    for (const auto& s : Seen(WM_QUOTE_LINK_EVENT)) {
      if (s.w == w) return true;
    }
    return false;
  }

  MessageLog frame;
  std::unique_ptr<sim::QuoteServer> server;
};

}  // namespace zenterm::testing
