// All peers of the online trading terminal over one Book: the trade back end
// (TCP), the UDP returns back end and the price server, with the demo's
// accounts, contracts and upgrade files. 127.0.0.1 only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "sim/deltrex/book.h"
#include "sim/deltrex/price_server.h"
#include "sim/deltrex/returns_server.h"
#include "sim/deltrex/trade_backend.h"
#include "sim/deltrex/upgrade.h"
#include "sim/net.h"

namespace sim::deltrex {

struct DemoLogin {
  int client = 10001;
  std::string password = "123456";       // trading password (a demo setting)
  std::string fund_password = "654321";  // fund password (a demo setting)
};

// Fills an empty Book with the demo: clients 10001 and 10002, the agent 20001
// trading for both with one group, bank accounts, a bill, and two contract
// months of every product of the demo market counted from `date` (YYYYMMDD).
void BuildDemoBook(Book& book, const std::string& date, uint64_t seed, const DemoLogin& login = {});
// The demo's upgrade files (one packed, one in a folder), signed.
void AddDemoUpgrades(UpgradeStore& store, const std::string& date);
// A first self-selected quote list for the demo client: the near month of a few products of
// each exchange, as the book lists them, each code with its name ("cu2701|铜2701,rb2701|...").
std::string DemoQuotePicks(const Book& book);
// The book's first copper month (the near one of the demo), null when it has none.
const Contract* FirstCopper(const Book& book);
// A 32-byte signing seed made from the run's seed, so that --seed reproduces the key.
std::string SigningSeed(uint64_t seed);

struct DeltrexSimOptions {
  uint64_t seed = 1;
  BookSettings book;
  TradeBackendOptions trade;
  int feed_step_ms = 1000;
};

class DeltrexSim {
 public:
  explicit DeltrexSim(DeltrexSimOptions opt);
  ~DeltrexSim();

  // 0 picks free ports.
  bool Start(uint16_t trade_port, uint16_t returns_port, uint16_t price_port);
  void Stop();

  Book& GetBook() { return book_; }
  UpgradeStore& Upgrades() { return upgrades_; }
  EventLog& Log() { return log_; }
  TradeBackend& Trade() { return trade_; }
  ReturnsServer& Returns() { return returns_; }
  PriceServer& Prices() { return prices_; }

 private:
  DeltrexSimOptions opt_;
  EventLog log_;
  Book book_;
  UpgradeStore upgrades_;
  TradeBackend trade_;
  ReturnsServer returns_;
  PriceServer prices_;
};

}  // namespace sim::deltrex
