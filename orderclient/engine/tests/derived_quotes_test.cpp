// Derived combination quotes: the spread of the legs, merged with the exchange's own book, and
// the engine's filing, leg subscriptions and notices.
#include "orderclient/engine/derived_quotes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace corvord {
namespace {

// The data module as the engine sees it: quotes in maps, a watched set, what was subscribed.
class FakeHost : public CmbDeriveHost {
 public:
  RecSingleQuote& Leg(const std::string& code) {
    RecSingleQuote& r = legs[code];
    r.Commodity = code;
    return r;
  }
  RecCmbQuote& Cmb(const std::string& leg1, const std::string& leg2) {
    RecCmbQuote& r = cmbs[leg1 + "/" + leg2];
    r.Commodity = leg1;
    r.Commodity2 = leg2;
    return r;
  }
  RecSingleQuote* GetSingleQuote(std::string_view code) override {
    auto it = legs.find(std::string(code));
    return it == legs.end() ? nullptr : &it->second;
  }
  RecCmbQuote* GetCmbQuote(std::string_view leg1, std::string_view leg2) override {
    auto it = cmbs.find(std::string(leg1) + "/" + std::string(leg2));
    return it == cmbs.end() ? nullptr : &it->second;
  }
  bool IsWatchedContract(std::string_view code) override {
    for (const auto& w : watched)
      if (w == code) return true;
    return false;
  }
  void AddToWatchedSet(std::string_view code) override { watched.emplace_back(code); }
  void OnSingleQuoteUpdate(RecSingleQuote& rec, const RecSingleQuote&) override { shown.push_back(rec.Commodity); }
  void SubscribeLeg(std::string_view code) override { subscribed.emplace_back(code); }
  double GetPriceTick(std::string_view code) override { return code == "SR701" ? 0.5 : 0; }
  bool GetSpreadRatios(std::string_view, std::string_view, int& m1, int& m2) override {
    if (!ratios) return false;
    m1 = r1;
    m2 = r2;
    return true;
  }

  std::map<std::string, RecSingleQuote> legs;
  std::map<std::string, RecCmbQuote> cmbs;
  std::vector<std::string> watched, shown, subscribed;
  bool ratios = false;
  int r1 = 1, r2 = 1;
};

void Book(RecSingleQuote& r, double bid, int bidLot, double ask, int askLot) {
  r.Levels[0] = {ask, bid, askLot, bidLot};
}

TEST(DerivedQuotes, DerivesFromTheLegsAndMergesTheExchangeBook) {
  struct Case {
    const char* what;
    double bid1, ask1, bid2, ask2;        // legs' prices, 10 lots on every side
    double exBid, exAsk;
    int exBidLot, exAskLot;
    int m1, m2;
    double wantBid, wantAsk;
    int wantBidLot, wantAskLot;
  };
  const Case cases[] = {
      {"legs only", 3500, 3502, 3400, 3401, 0, 0, 0, 0, 1, 1, 99, 102, 10, 10},
      {"leg 2 without an ask", 3500, 3502, 3400, 0, 0, 0, 0, 0, 1, 1, 0, 102, 0, 10},
      {"both legs empty: one tick of leg 1", 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0.5, 0, 0},
      {"equal exchange bid adds its lot", 3500, 3502, 3400, 3401, 99.00005, 0, 3, 0, 1, 1, 99, 102, 13, 10},
      {"better exchange bid without a lot is ignored", 3499, 3502, 3401, 3401, 99, 105, 0, 2, 1, 1, 98, 101, 10, 10},
      {"better exchange bid with a lot wins", 3499, 3502, 3401, 3401, 99, 0, 4, 0, 1, 1, 99, 101, 4, 10},
      {"lower exchange ask with a lot wins", 3500, 3502, 3400, 3401, 0, 101, 0, 6, 1, 1, 99, 101, 10, 6},
      {"ratios divide the lots", 3500, 3502, 1700, 1701, 0, 0, 0, 0, 1, 2, 98, 102, 5, 5},
      {"a ratio of 0 counts as 1", 3500, 3502, 3400, 3401, 0, 0, 0, 0, 0, 1, 99, 102, 10, 10},
      {"equal: a tick above the middle", 3500, 3500, 3401, 3401, 0, 0, 0, 0, 1, 1, 99, 99.5, 10, 10},
      {"crossed by the exchange's bid", 3500, 3502, 3400, 3401, 104, 0, 2, 0, 1, 1, 103, 103.5, 2, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeHost host;
    host.ratios = !(c.m1 == 1 && c.m2 == 1);
    host.r1 = c.m1;
    host.r2 = c.m2;
    TCmbDeriveQuote engine(host);
    RecSingleQuote& leg1 = host.Leg("SR701");
    RecSingleQuote& leg2 = host.Leg("SR705");
    Book(leg1, c.bid1, c.bid1 ? 10 : 0, c.ask1, c.ask1 ? 10 : 0);
    Book(leg2, c.bid2, c.bid2 ? 10 : 0, c.ask2, c.ask2 ? 10 : 0);
    RecCmbQuote& cmb = host.Cmb("SR701", "SR705");
    cmb.BidPrice = c.exBid;
    cmb.AskPrice = c.exAsk;
    cmb.BidLot = c.exBidLot;
    cmb.AskLot = c.exAskLot;
    engine.Derive(leg1, leg2, cmb, cmb);
    EXPECT_NEAR(cmb.DeriveBidPrice, c.wantBid, 1e-9);
    EXPECT_NEAR(cmb.DeriveAskPrice, c.wantAsk, 1e-9);
    EXPECT_EQ(cmb.DeriveBidLot, c.wantBidLot);
    EXPECT_EQ(cmb.DeriveAskLot, c.wantAskLot);
  }
}

TEST(DerivedQuotes, AnUnknownCommodityTicksByOne) {
  FakeHost host;
  TCmbDeriveQuote engine(host);
  RecSingleQuote& a = host.Leg("m2609");
  RecSingleQuote& b = host.Leg("m2701");
  RecCmbQuote& cmb = host.Cmb("m2609", "m2701");
  engine.Derive(a, b, cmb, cmb);
  EXPECT_DOUBLE_EQ(cmb.DeriveBidPrice, 0);
  EXPECT_DOUBLE_EQ(cmb.DeriveAskPrice, 1);
}

struct Notices {
  std::vector<std::string> lines;
  static void Handler(void* data, RecCmbQuote& cmb, const RecCmbQuote& before) {
    static_cast<Notices*>(data)->lines.push_back("update " + cmb.Commodity + " " + std::to_string(before.DeriveBidPrice) +
                                                 "->" + std::to_string(cmb.DeriveBidPrice));
  }
  static void Listener(void* data, RecCmbQuote& cmb, const RecSingleQuote& l1, const RecSingleQuote& l2) {
    static_cast<Notices*>(data)->lines.push_back("listen " + cmb.Commodity + " " + l1.Commodity + " " + l2.Commodity);
  }
};

TEST(DerivedQuotes, RegisteredPairsAreFiledOnceWatchLegsAndFollowThem) {
  FakeHost host;
  TCmbDeriveQuote engine(host);
  Notices notices;
  engine.SetUpdateHandler(&Notices::Handler, &notices);
  EXPECT_EQ(engine.AddListener(&Notices::Listener, &notices), 0);

  engine.RegisterCmb("SR701", "SR705");   // no combination quote yet: nothing is filed
  EXPECT_FALSE(engine.IsFiled("SR701", "SR705"));

  host.Cmb("SR701", "SR705");
  Book(host.Leg("SR701"), 3500, 5, 3502, 5);
  host.watched = {"SR705"};
  engine.RegisterCmb("SR701", "SR705");
  EXPECT_TRUE(engine.IsFiled("SR701", "SR705"));
  EXPECT_EQ(host.subscribed, std::vector<std::string>{"SR701"});   // SR705 was watched already
  EXPECT_EQ(host.shown, std::vector<std::string>{"SR701"});
  EXPECT_TRUE(notices.lines.empty());   // leg 2 has no quote: nothing to derive

  Book(host.Leg("SR705"), 3400, 5, 3401, 5);
  engine.OnSingleQuoteChanged(*host.GetSingleQuote("SR705"));
  const std::vector<std::string> want = {"update SR701 0.000000->99.000000", "listen SR701 SR701 SR705"};
  EXPECT_EQ(notices.lines, want);

  engine.RegisterCmb("SR701", "SR705");   // filed pairs are never filed twice
  notices.lines.clear();
  engine.OnSingleQuoteChanged(*host.GetSingleQuote("SR701"));
  EXPECT_EQ(notices.lines.size(), 2u);

  engine.Clear();
  notices.lines.clear();
  engine.OnSingleQuoteChanged(*host.GetSingleQuote("SR701"));
  EXPECT_TRUE(notices.lines.empty());
}

}  // namespace
}  // namespace corvord
