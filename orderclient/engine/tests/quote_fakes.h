// Small stand-ins around the quote side: the contract tables, the two boards, a quote link that
// records what it is asked to send, and quote packages built field by field.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "orderclient/comm/field_package.h"
#include "orderclient/comm/server_connection.h"
#include "orderclient/engine/board_feed.h"
#include "orderclient/engine/quotes.h"
#include "orderclient/engine/testing/quiet_hosts.h"

namespace corvord::testing {

class FakeLookups : public corvord::testing::QuietQuoteLookups {
 public:
  struct Contract {
    char trade = '1';
    char type = '1';
    double tick = 1;
  };
  void Add(const std::string& code, char trade, double tick = 1, char type = '1') { contracts[code] = {trade, type, tick}; }
  bool ContractExists(std::string_view code) const override { return Find(code) != nullptr; }
  char GetExchangeOf(std::string_view code) const override { return Find(code) ? Find(code)->trade : '1'; }
  char GetContractType(std::string_view code) const override { return Find(code) ? Find(code)->type : ' '; }
  double GetPriceTick(std::string_view code) const override { return Find(code) ? Find(code)->tick : 0; }
  bool GetSpreadRatios(std::string_view leg1, std::string_view leg2, int& m1, int& m2) const override {
    auto it = ratios.find({std::string(leg1), std::string(leg2)});
    if (it == ratios.end()) return false;
    m1 = it->second.first;
    m2 = it->second.second;
    return true;
  }
  void QuoteChanged(const RecSingleQuote& rec, const RecSingleQuote&) override { hits.push_back(rec.Commodity); }

  std::map<std::string, Contract, std::less<>> contracts;
  std::map<std::pair<std::string, std::string>, std::pair<int, int>> ratios;
  std::vector<std::string> hits;   // the re-pricing engine's quote hook

 private:
  const Contract* Find(std::string_view code) const {
    auto it = contracts.find(code);
    return it == contracts.end() ? nullptr : &it->second;
  }
};

class FakeBoards : public corvord::testing::QuietQuoteBoards {
 public:
  int MarketTabIndex() const override { return tab; }
  bool FuturesBoardExists() const override { return futuresExists; }
  bool FuturesBoardVisible() const override { return futuresVisible; }
  void UpdateFuturesRow(RecSingleQuote& rec) override { futuresRows.push_back(rec.Commodity); }
  void RepaintFuturesGrid() override { ++futuresRepaints; }
  void SetFuturesGridUpdating(bool on) override { updating.push_back(on); }
  bool CmbBoardExists() const override { return cmbExists; }
  bool CmbBoardVisible() const override { return cmbVisible; }
  void UpdateCmbRow(RecCmbQuote& rec) override { cmbRows.push_back(rec.Commodity + "/" + rec.Commodity2); }
  void RepaintCmbGrid() override { ++cmbRepaints; }

  int tab = 0;
  bool futuresExists = true, futuresVisible = true, cmbExists = true, cmbVisible = true;
  std::vector<std::string> futuresRows, cmbRows;
  std::vector<bool> updating;
  int futuresRepaints = 0, cmbRepaints = 0;
};

// A connected quote link that keeps a line per package sent: "$30011 1 SR701 S 2" (protocol,
// exchange, code(s), action, contract type).
class RecordingLink : public TCommCorvane {
 public:
  bool IsConnected() override { return connected; }
  bool Send(const TISO8583Package& p) override {
    std::string line = p.ProtocolText() + " " + p.FStr(10) + " " + p.FStr(20);
    if (p.HasField(31)) line += "/" + p.FStr(31);
    line += " " + p.FStr(30);
    if (p.HasField(22)) line += " " + p.FStr(22);
    sent.push_back(line);
    return true;
  }
  bool connected = true;
  std::vector<std::string> sent;
};

// A group 3 quote package of the exchange and code; more fields are put by the caller.
inline PackagePtr SinglePackage(char trade, const std::string& code, std::uint16_t protocol = 0x1011) {
  PackagePtr p = AllocatePackageHeld();
  p->group = 3;
  p->protocol = protocol;
  p->PutChar(10, trade);
  p->PutField(20, code);
  return p;
}

inline PackagePtr CmbPackage(char trade, const std::string& leg1, const std::string& leg2,
                             std::uint16_t protocol = 0x1013) {
  PackagePtr p = SinglePackage(trade, leg1, protocol);
  p->PutField(31, leg2);
  return p;
}

// Level-1 book and the open price: what most tests need of a quote.
inline void PutBook(TISO8583Package& p, double bid, int bidLot, double ask, int askLot, double open = 1000) {
  p.PutField(61, open);
  p.PutField(39, bid);
  p.PutField(41, bidLot);
  p.PutField(38, ask);
  p.PutField(40, askLot);
}

}  // namespace corvord::testing
