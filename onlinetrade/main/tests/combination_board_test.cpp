// The combination quote board: spreads from the legs, records applied to the rows, the code
// file and the row pick into the general order form.
#include "onlinetrade/main/combination_board.h"

#include "onlinetrade/main/client_settings.h"
#include "onlinetrade/protocol/tests/answers_fixture.h"

namespace deltrex::testing {
namespace {

// A record of the price stream with the given fields set (',' separated, 47 fields).
std::string Record(std::initializer_list<std::pair<int, std::string>> fields) {
  // Fields not given stay empty, and a comma follows each of the 47. Indexes must lie in 0 to 46,
  // since operator[] checks nothing.
  std::vector<std::string> f(47);
  for (const auto& [i, v] : fields) f[static_cast<std::size_t>(i)] = v;
  std::string r;
  for (const std::string& v : f) r += v + ',';
  return r;
}
std::string LegRecord(std::string code, std::string bid, std::string bidVolume, std::string ask, std::string askVolume) {
  return Record({{0, code}, {4, bid}, {5, bidVolume}, {7, ask}, {8, askVolume}, {46, "F2"}});
}
// The store's line has its own layout, with code, bid, bid volume, ask and ask volume side by
// side, unlike the gaps between them in the 47-field record.
void PutLeg(KeyedQueue& legs, const std::string& code, const char* bid, const char* bidVolume, const char* ask,
            const char* askVolume) {
  legs.Put(code, code + "," + bid + "," + bidVolume + "," + ask + "," + askVolume + ",");
}

TEST(CombinationCodes, Legs) {
  const struct {
    const char *code, *leg1, *leg2;
  } cases[] = {{"SP m2701&m2705", "m2701", "m2705"},
               {"SR701&SR705", "SR701", "SR705"},
               {"SPC a2701&m2701", "a2701", "m2701"},
               {"IF2701", "IF2701", ""}};
  // A word before the space is dropped and the rest splits at '&'; without an '&' the whole code
  // is the first leg and the second stays empty.
  for (const auto& c : cases) {
    const ComboLegs l = SplitComboCode(c.code);
    EXPECT_EQ(l.Leg1, c.leg1) << c.code;
    EXPECT_EQ(l.Leg2, c.leg2) << c.code;
  }
}

TEST(CombinationSpread, BestPricesFromLegsAndExchange) {
  const SpreadQuote leg1{30000000, 50000, 30010000, 70000}, leg2{29800000, 40000, 29810000, 20000};
  // No exchange quote: bid1 - ask2 = 190 with min(5, 2) and ask1 - bid2 = 210 with min(7, 4).
  SpreadQuote b = BestSpread(leg1, leg2, kNoExchangeQuote);
  EXPECT_EQ(b.Bid, 190000);
  EXPECT_EQ(b.BidVolume, 20000);
  EXPECT_EQ(b.Ask, 210000);
  EXPECT_EQ(b.AskVolume, 40000);
  // An equal exchange quote adds its volumes; a better one alone counts.
  b = BestSpread(leg1, leg2, {190000, 30000, 200000, 10000});
  // The exchange bid 190000 equals the legs' bid, so the volumes add: 20000 + 30000. Its ask
  // 200000 is below 210000 and replaces it, so the 40000 of the legs no longer counts.
  EXPECT_EQ(b.BidVolume, 50000);
  EXPECT_EQ(b.Ask, 200000);
  EXPECT_EQ(b.AskVolume, 10000);
}

// The board works on the rows list itself, so the tests read results straight from rows. rows is
// declared before board because members are built in that order and the board is given the list at
// construction.
class CombinationBoardTest : public ::testing::Test {
 protected:
  CombinationBoardTest() {
    for (const char* line : {"SP m2701&m2705|大连|", "SP m2705&m2709|大连|", "SR701&SR705|郑州|"})
      rows.push_back(CombinationQuoteRow(G(line)));
    board.Cells().MakeFlashCells();
  }
  std::string Cell(int row, int column) const { return GetField(rows[static_cast<std::size_t>(row)], column); }
  bool Apply(const std::string& record, bool shown = true) {
    return board.ApplyArbiPriceRecord(record, legs, best, shown, 0, 99, 100.0);
  }

  RowList rows;
  CombinationBoard board{rows};
  KeyedQueue legs, best;
};

TEST_F(CombinationBoardTest, LegOfTwoRowsUpdatesBoth) {
  // m2705 is not put in the store, so its prices can come only from the record applied below.
  PutLeg(legs, "m2701", "3000", "5", "3001", "7");
  PutLeg(legs, "m2709", "2990", "9", "2992", "9");
  ASSERT_TRUE(Apply(LegRecord("m2705", "2980", "4", "2981", "2")));
  // Row 0: m2701 - m2705.
  EXPECT_EQ(Cell(0, 3), "19");
  EXPECT_EQ(Cell(0, 4), "2");
  EXPECT_EQ(Cell(0, 6), "21");
  EXPECT_EQ(Cell(0, 7), "4");
  EXPECT_EQ(Cell(0, 14), ExchangeName("2"));
  // Row 1: m2705 - m2709.
  EXPECT_EQ(Cell(1, 3), "-12");
  EXPECT_EQ(Cell(1, 6), "-9");
  EXPECT_EQ(Cell(2, 3), "-");
  EXPECT_EQ(board.Cells().StyleOf(0, 3).Bold, true);
  EXPECT_EQ(board.Cells().StyleOf(0, 5).Bold, false);
  // The exchange's own better bid wins.
  best.Put("SP m2701&m2705", "SP m2701&m2705,25,1,30,1,");
  Apply(LegRecord("m2705", "2980", "4", "2981", "2"));
  EXPECT_EQ(Cell(0, 3), "25");
  EXPECT_EQ(Cell(0, 4), "1");
}

TEST_F(CombinationBoardTest, RecordsThatChangeNothing) {
  // The rows are compared as one string, so a record that returned false but still wrote a cell
  // would be caught.
  const std::string before = rows[0] + rows[1] + rows[2];
  EXPECT_FALSE(Apply(Record({{0, "m2705"}, {4, "1"}, {46, "F1"}})));                  // not a 大连 leg
  EXPECT_FALSE(Apply(Record({{0, "WWW SR701&SR705"}, {1, "1"}, {5, "3"}})));          // ignored
  EXPECT_FALSE(Apply(Record({{0, "SR701&SR709"}, {1, "1"}, {5, "3"}})));              // not in the list
  EXPECT_FALSE(Apply(Record({{0, "SR701&SR705"}, {1, "1"}, {5, "3"}}), false));      // another tab shown
  EXPECT_EQ(rows[0] + rows[1] + rows[2], before);
}

TEST_F(CombinationBoardTest, ExchangeRecords) {
  // Fields 5 to 14 land two columns lower: bid 12 goes from field 5 to column 3, ask 14 from field
  // 8 to column 6. SPD in field 4 shows as 跨期.
  ASSERT_TRUE(Apply(Record({{0, "SR701&SR705"}, {1, "1"}, {4, "SPD"}, {5, "12"}, {6, "3"}, {7, "30"}, {8, "14"},
                            {9, "2"}, {10, "20"}, {11, "15"}, {12, "10"}, {13, "99"}, {14, "-99"}})));
  EXPECT_EQ(rows[2], G("SR701|SR705|跨期|12|3|30|14|2|20|15|10|99|-99|SR701&SR705|郑州|"));
  EXPECT_EQ(board.Cells().StyleOf(2, 3).Bold, true);
  // 大连: the exchange quote of the record against the legs in the store.
  PutLeg(legs, "m2701", "3000", "5", "3001", "7");
  PutLeg(legs, "m2705", "2980", "4", "2981", "2");
  // The legs' bid 3000 - 2981 = 19 with volume 2 equals the record's, giving 2 + 6 = 8. Their ask
  // 3001 - 2980 = 21 with volume 4 beats the record's 25, whose volume is left out.
  ASSERT_TRUE(Apply(Record({{0, "SP m2701&m2705"}, {1, "2"}, {4, "SPD"}, {5, "19"}, {6, "6"}, {7, "40"}, {8, "25"},
                            {9, "1"}, {10, "50"}, {11, "30"}, {12, "10"}, {13, "90"}, {14, "-90"}})));
  EXPECT_EQ(rows[0], G("m2701|m2705|跨期|19|8|40|21|4|50|30|10|90|-90|SP m2701&m2705|大连|"));
}

TEST(CombinationCodeFile, SavedRowsKeepTheirOwnLegsAndReloadAlike) {
  plat::testing::TempDir dir;
  const std::string path = dir.path() + "/" + kCombinationCodeFile;
  const StringList chosen = {G("SR701&SR705|郑州|"), G("IF2701&IF2703|中金|"), G("SP m2701&m2705|大连|")};
  StringList rows = {"stale"};
  // Saving also rebuilds rows from the chosen codes, so the "stale" entry has to disappear.
  ASSERT_TRUE(SaveCombinationCodes(path, chosen, rows));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(GetField(rows[1], 0), "");   // not the 郑州 row's legs
  EXPECT_EQ(GetField(rows[2], 0), "m2701");
  StringList reloaded;
  // Lines read back from the file must build the same rows as the save did, or the board would
  // change on the next load.
  for (const std::string& line : ReadListFile(path)) reloaded.push_back(CombinationQuoteRow(line));
  EXPECT_EQ(reloaded, rows);
  ASSERT_TRUE(SaveCombinationCodes(path, {}, rows));
  EXPECT_TRUE(rows.empty());
  EXPECT_EQ(plat::ReadFileBytes(path, 100).value_or("x"), "");
  EXPECT_FALSE(SaveCombinationCodes(dir.path() + "/missing/x.ini", chosen, rows));
}

TEST(CombinationCodeChoice, ThrottleAndRequest) {
  std::optional<std::uint32_t> last;
  // An empty last lets the first query through and stores its tick. 1332 is 332 later and refused,
  // 1333 is 333 later and allowed. The refused call must leave last alone, or 1333 would count as
  // 1 later.
  EXPECT_TRUE(QueryAllowed(last, 1000, 1000));
  EXPECT_FALSE(QueryAllowed(last, 1332, 1000));
  EXPECT_TRUE(QueryAllowed(last, 1333, 1000));
  EXPECT_EQ(CombineExchangeCode(G("F2 大连交易所")), "F2");
  EXPECT_EQ(CombineExchangeCode("x"), "F4");
  TROperator op;
  op.ClientNo = 7;
  EXPECT_EQ(CombineCodeListBody(op, "F3"), "0||7||F3");
}

class CombinationPickTest : public AnswersTest {};

TEST_F(CombinationPickTest, RowPickFillsTheFormAndChecksTheCombination) {
  GeneralForm form(ctx, GeneralFormLists{}, 20261218);
  const std::string row = G("m2701|m2705|跨期|19|8|40|21|4|50|30|10|90|-90|SP m2701&m2705|大连|");
  // A pick runs in two steps. This one sets the selectors and sends the 5508 check, and hands back
  // price and amount for FinishCombinationPick to fill in. The true makes it a sell, which takes
  // the bid side: 19 and 8.
  const std::optional<CombinationPickRest> rest = StartCombinationPick(form, row, true, 20261218);
  ASSERT_TRUE(rest);
  EXPECT_EQ(form.ComboBoxExchtype.Text(), "2 大连");
  EXPECT_EQ(form.ComboBoxNewCombineEntrustBs.Text(), "2 卖出");
  EXPECT_EQ(form.comboxfutuentrustprop.Text(), "0 限价");
  EXPECT_EQ(form.ComboBoxweavetype.Text(), "1 套利定单");
  EXPECT_TRUE(form.edtsecondcode.Enabled);
  EXPECT_FALSE(form.ComboBoxvolumecondition.Enabled);
  EXPECT_EQ(form.ComboBoxvolumecondition.Index, -1);
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0], (std::pair<int, std::string>{5508, "0||10001|123456|2||m2701|m2705|SP m2701&m2705|1|2|"}));
  EXPECT_EQ(rest->Price, "19");
  EXPECT_EQ(rest->Amount, "8");
  FinishCombinationPick(form, *rest);
  EXPECT_EQ(form.ComboCode, "SP m2701&m2705");
  EXPECT_EQ(form.edtnewCombineEntrustPrice.Text, "19");

  // 郑州, buy, an inter-commodity spread: the second combination kind; "-" gives "0".
  const std::string zce = G("SR701|CF701|跨品种|-|-|-|-|-|-|-|-|-|-|SR701&CF701|郑州|");
  const std::optional<CombinationPickRest> buy = StartCombinationPick(form, zce, false, 20261218);
  ASSERT_TRUE(buy);
  EXPECT_EQ(form.comboxfutuentrustprop.Text(), "7 组合定单");
  EXPECT_EQ(form.ComboBoxweavetype.Text(), "8 跨品种套利");
  EXPECT_EQ(buy->Price, "0");
  // Other exchanges get the exchange and the disabled conditions only.
  EXPECT_FALSE(StartCombinationPick(form, G("a|b|-|-|-|-|-|-|-|-|-|-|-|SP a&b|上海|"), false, 20261218));
  EXPECT_EQ(form.ComboBoxExchtype.Text(), "3 上海");
  // Two requests for three picks: the 上海 row sent no check.
  EXPECT_EQ(Sent().size(), 2u);
}

TEST(CombinationCells, PickSideFollowsTheDrawnBidCells) {
  RowList rows;
  CombinationBoard board(rows);
  // Columns 4 and 5 are the bid cells, with both edges included. 220 lies past them, and 320 is
  // inside column 7, which does not make a sell.
  board.RecordCell(4, 100, 159);
  board.RecordCell(5, 160, 219);
  board.RecordCell(7, 300, 359);
  EXPECT_TRUE(board.SellAt(100));
  EXPECT_TRUE(board.SellAt(219));
  EXPECT_FALSE(board.SellAt(220));
  EXPECT_FALSE(board.SellAt(320));
}

}  // namespace
}  // namespace deltrex::testing
