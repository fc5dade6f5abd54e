// The quote board's plain side fed with datagrams and records built here, a hand-made ticket and
// the self-selected code lists in a temporary folder.
#include "onlinetrade/main/quote_board.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "onlinetrade/main/quote_codes.h"
#include "platform/files.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"

namespace deltrex {
namespace {

// A quote record of 47 fields: code, then the given fields, "0" elsewhere.
std::string Record(const std::string& code, const std::map<int, std::string>& fields = {}) {
  // Field 0 is the code, so the loop starts at 1 and ends at 46. Record("cu0901", {{3, "100"}})
  // begins "cu0901,0,0,100,0"; a key outside 1 to 46 is ignored.
  std::string r = code;
  for (int i = 1; i < 47; ++i) {
    auto it = fields.find(i);
    r += "," + (it == fields.end() ? std::string("0") : it->second);
  }
  return r;
}

// One character for the kind, the payload's length as five digits with leading zeros, then the
// payload: kind '0' with "abc&" gives "000004abc&".
std::string Datagram(char kind, const std::string& payload) {
  char len[8];
  std::snprintf(len, sizeof len, "%05zu", payload.size());
  return std::string(1, kind) + len + payload;
}

TEST(QuoteIntake, CutsTheStreamIntoRecords) {
  QuoteIntake in;
  const std::string a = Record("cu0901", {{3, "100"}}), b = Record("al0901");
  // Two datagrams in one text, the second cut after five characters.
  const std::string second = Datagram('0', b + "&");
  // The record ends at the first &, so "tail" does not reach the queue. The five characters added
  // from the second datagram are fewer than the six of a header, so its length is not known yet
  // and they wait in QuoteRemainder.
  in.Feed(Datagram('0', a + "&tail&") + second.substr(0, 5));
  EXPECT_TRUE(in.QuotesReceived);
  EXPECT_EQ(in.QuoteQueue.Lines(), std::vector<std::string>{a});
  EXPECT_EQ(in.QuoteRemainder, second.substr(0, 5));
  // The waiting characters are put in front of the new text, which completes the second datagram
  // and empties the remainder.
  in.Feed(second.substr(5));
  EXPECT_EQ(in.QuoteQueue.Lines(), (std::vector<std::string>{a, b}));
  EXPECT_EQ(in.QuoteRemainder, "");

  // A datagram that announces more than it carries drops the rest and the remainder.
  QuoteIntake cut;
  // Together with the next two characters the header reads kind 0 and length 99999, far more than
  // follows. The complete datagram behind it is lost as well.
  cut.Feed("0999");
  cut.Feed("99" + a + "&" + Datagram('0', b + "&"));
  EXPECT_TRUE(cut.QuoteQueue.Empty());
  EXPECT_EQ(cut.QuoteRemainder, "");
  // Lengths that are no number carry nothing (and no record); other kinds are skipped whole.
  cut.Feed("0ab12x" + Datagram('7', b + "&") + Datagram('0', b + "&"));
  EXPECT_EQ(cut.QuoteQueue.Lines(), std::vector<std::string>{b});
}

TEST(QuoteIntake, KeepsTheNewestRecordOfEachContract) {
  QuoteIntake in;
  const std::string a1 = Record("cu0901", {{3, "1"}}), b = Record("al0901"), a2 = Record("cu0901", {{3, "2"}});
  // The second cu0901 record replaces the first and goes to the end of the queue, so al0901 now
  // comes first.
  in.Feed(Datagram('0', a1 + "&") + Datagram('0', b + "&") + Datagram('0', a2 + "&"));
  EXPECT_EQ(in.QuoteQueue.Lines(), (std::vector<std::string>{b, a2}));
  // At most the asked number of records move per take, oldest first.
  for (int i = 0; i < 60; ++i) in.Feed(Datagram('0', Record("c" + std::to_string(i)) + "&"));
  std::deque<std::string> tick;
  // Two records were queued and 60 codes were added, 62 in all. 51 move to the tick's own list and
  // 11 stay for later takes.
  EXPECT_EQ(QuoteIntake::Take(in.QuoteQueue, tick, 51), 51);
  EXPECT_EQ(tick.front(), b);
  EXPECT_EQ(in.QuoteQueue.Size(), 11u);
}

TEST(QuoteIntake, CombinationsAndLegsGoToTheirLists) {
  QuoteIntake in;
  // The code itself contains an &, so a combination record cannot end at the first one as a plain
  // quote does; here it ends at the second.
  const std::string combo = "SP a&b,2,x,x,x,5,6,x,8,9";
  in.Feed(Datagram('9', combo + "&rest&"));
  EXPECT_EQ(in.ArbiQuoteQueue.Lines(), std::vector<std::string>{"SP a&b,2,x,x,x,5,6,x,8,9"});
  // The short form is the code followed by fields 5, 6, 8 and 9, each closed by a comma.
  EXPECT_EQ(in.ArbiBestQuoteList.Lines(), std::vector<std::string>{"SP a&b,5,6,8,9,"});
  const std::string leg = Record("a", {{4, "10"}, {5, "1"}, {7, "11"}, {8, "2"}, {46, "F2"}});
  in.Feed(Datagram('0', leg + "&"));
  EXPECT_TRUE(in.LegQuoteList.Empty());   // only while the combination page is shown
  in.CombinationPageShown = true;
  in.Feed(Datagram('0', leg + "&"));
  // A leg's short form takes fields 4, 5, 7 and 8 instead.
  EXPECT_EQ(in.LegQuoteList.Lines(), std::vector<std::string>{"a,10,1,11,2,"});
  // The combination and the leg. The leg was fed twice but adds a single entry.
  EXPECT_EQ(in.ArbiQuoteQueue.Size(), 2u);
}

TEST(QuoteIntake, TheRelayTakesTheFirstCompleteQuoteOnly) {
  QuoteIntake in;
  const std::string a = Record("cu0901"), b = Record("al0901");
  // Both datagrams are complete, yet only the first is queued.
  in.FeedRelayed(Datagram('0', a + "&") + Datagram('0', b + "&"));
  // Unlike Feed(), the relay keeps no remainder: an incomplete header is dropped. The kind 9
  // datagram after it is ignored too.
  in.FeedRelayed(Datagram('0', b + "&").substr(0, 5));
  in.FeedRelayed(Datagram('9', "x,2&y&"));
  EXPECT_EQ(in.QuoteQueue.Lines(), std::vector<std::string>{a});
  EXPECT_EQ(in.QuoteRemainder, "");
  EXPECT_TRUE(in.ArbiQuoteQueue.Empty());
}

TEST(QuoteRow, BuildsTheThirtyFourFields) {
  std::map<int, std::string> f{{1, "3000"}, {2, "2990"}, {3, "3010"}, {4, "3009"}, {5, "7"}, {7, "3011"},
                               {8, "0"},    {10, "3020"}, {11, "2980"}, {12, "3001"}, {13, "10"}, {14, "500"},
                               {15, "900"}, {17, "3300"}, {18, "2700"}, {19, "3"},  {30, "3008"}, {45, "9"}};
  // Output columns follow their own order, not the record's: column 2 is field 3, column 9 is
  // field 13, column 15 is field 30. Field 8 is "0" and shows as "-" in column 6. The percentage
  // is the change over field 1: 10 / 3000 gives 0.33%.
  const std::string text = BuildQuoteRow(QuoteFields(Record("cu0901", f)), "name");
  std::vector<std::string> p;
  // The pieces are copied into strings. The closing separator yields one more, empty piece, which
  // is removed before the 34 fields are counted.
  for (std::string_view v : SplitFields(text)) p.emplace_back(v);
  ASSERT_EQ(p.back(), "");   // every field ends with the separator
  p.pop_back();
  ASSERT_EQ(p.size(), 34u);
  EXPECT_EQ((std::vector<std::string>(p.begin(), p.begin() + 16)),
            (std::vector<std::string>{"cu0901", "name", "3010", "3009", "7", "3011", "-", "500", "900", "10", "0.33%",
                                      "3020", "2980", "3001", "2990", "3008"}));
  EXPECT_EQ(p[30], "9");
  EXPECT_EQ((std::vector<std::string>(p.begin() + 31, p.end())), (std::vector<std::string>{"3300", "2700", "3"}));
  // 中金 shows the previous settlement.
  f[19] = "4";
  // With field 19 at "4", column 13 is taken from field 1 (3000) and no longer from field 12
  // (3001).
  EXPECT_EQ(GetField(BuildQuoteRow(QuoteFields(Record("IF0901", f)), "n"), 13), "3000");
}

class QuoteList : public ::testing::Test {
 protected:
  RowList rows{"cu0901|" + plat::Utf8ToGbk("铜") + "|-|-|-|-|-|-|-|-|-|-|-|-|",
                  "al0901|" + plat::Utf8ToGbk("铝") + "|-|-|-|-|-|-|-|-|-|-|-|-|"};
  // The list works on the fixture's own rows, so the tests read its results there. rows has to be
  // declared before list, as members are initialised in that order.
  QuoteListState list{rows, false};
  std::vector<std::string> Quote(std::map<int, std::string> f) { return QuoteFields(Record("al0901", f)); }
  // The cells lie row after row, 15 to a row: row 1, column 2 is cell 17.
  const FlashCell& Cell(int row, int column) { return list.FlashCells().at(row * 15 + column); }
};

TEST_F(QuoteList, ZeroLastPriceShowsDashAndNoChange) {
  list.MakeFlashCells();
  ASSERT_TRUE(list.ApplyRecord(Quote({{3, "0"}, {13, "5"}, {1, "3000"}}), false, 0));
  EXPECT_EQ(GetField(rows[1], 2), "-");
  // Field 13 says 5, but without a last price the change is shown as 0.
  EXPECT_EQ(GetField(rows[1], 9), "0");
  // The record carries no name, so the name already in the row has to survive the update.
  EXPECT_EQ(GetField(rows[1], 1), plat::Utf8ToGbk("铝"));
  EXPECT_EQ(GetField(rows[0], 2), "-");
  // A contract without a row is reported with false, and no row is added for it.
  EXPECT_FALSE(list.ApplyRecord(QuoteFields(Record("zn0901")), false, 0));
}

TEST_F(QuoteList, ColoursCompareTheWholeValue) {
  list.MakeFlashCells();
  // Settlement 3000: last 3000.4 is above it, the change 0.4 is a rise, volumes keep the font colour.
  ASSERT_TRUE(list.ApplyRecord(Quote({{1, "3000"}, {3, "3000.4"}, {13, "0.4"}, {4, "2999.6"}, {5, "3"}, {12, "3000"},
                                      {10, "3000"}, {15, "12"}}),
                               false, 0));
  // Columns are those of the row, not of the record. Column 2 (3000.4) is above the settlement and
  // red, column 3 (2999.6) below it and lime, column 11 (3000) equal and white. Cut to whole
  // numbers, 3000.4 would count as equal. Columns 4 and 8 are not prices and stay yellow.
  struct Case {
    int column;
    std::uint32_t color;
  };
  for (const Case& c : {Case{2, kQuoteRed}, Case{3, kQuoteLime}, Case{4, kQuoteYellow}, Case{9, kQuoteRed},
                        Case{10, kQuoteRed}, Case{11, kQuoteWhite}, Case{8, kQuoteYellow}}) {
    EXPECT_EQ(Cell(1, c.column).Color, c.color) << c.column;
    // Without the flash option the style shown is the stored colour itself.
    EXPECT_EQ(list.StyleOf(1, c.column).Color, c.color) << c.column;
    EXPECT_EQ(Cell(1, c.column).Row, 1);
  }
  // 0.4 / 3000 is 0.0133%, rounded to two decimals.
  EXPECT_EQ(GetField(rows[1], 10), "0.01%");
  // A falling change is lime.
  ASSERT_TRUE(list.ApplyRecord(Quote({{1, "3000"}, {3, "2999.5"}, {13, "-0.5"}}), false, 0));
  EXPECT_EQ(Cell(1, 9).Color, kQuoteLime);
  EXPECT_EQ(PriceMoveColor(5, 5), kQuoteWhite);
  // A cell may hold a dash or nothing where a number is needed; both read as "0" and other text
  // passes unchanged.
  EXPECT_EQ(DashToZero("-"), "0");
  EXPECT_EQ(DashToZero(""), "0");
  EXPECT_EQ(DashToZero("1.5"), "1.5");
}

TEST_F(QuoteList, ChangedCellsFlashOnlyWithTheOption) {
  list.MakeFlashCells();
  // The last argument is the time of the change, on the same clock that AgeFlashes() is given
  // below.
  ASSERT_TRUE(list.ApplyRecord(Quote({{1, "3000"}, {3, "3001"}, {13, "1"}, {15, "12"}}), true, 100.0));
  EXPECT_TRUE(list.StyleOf(1, 8).Bold);   // the open interest flashes under its own caption
  CellStyle flashing = list.StyleOf(1, 2);
  // While flashing, the cell is white, bold and two sizes larger. The red due for 3001 over 3000
  // shows only once the flash is over.
  EXPECT_EQ(flashing.Color, kQuoteWhite);
  EXPECT_EQ(flashing.FontSize, list.FontSize + 2);
  EXPECT_TRUE(flashing.Bold);
  EXPECT_EQ(list.StyleOf(1, 14).Color, kQuoteYellow);   // the open price did not change
  EXPECT_FALSE(list.StyleOf(0, 2).Bold);
  list.AgeFlashes(100.9);
  // 0.9 after the change the cell still flashes; at exactly 1.0 it settles.
  EXPECT_TRUE(list.StyleOf(1, 2).Bold);
  list.AgeFlashes(101.0);
  CellStyle settled = list.StyleOf(1, 2);
  EXPECT_EQ(settled.Color, kQuoteRed);
  EXPECT_EQ(settled.FontSize, list.FontSize);
  EXPECT_FALSE(settled.Bold);
  // Without the option the new colour shows at once.
  ASSERT_TRUE(list.ApplyRecord(Quote({{1, "3000"}, {3, "2999"}, {13, "-1"}}), false, 200.0));
  EXPECT_EQ(list.StyleOf(1, 2).Color, kQuoteLime);
  EXPECT_FALSE(list.StyleOf(1, 2).Bold);
}

TEST_F(QuoteList, RowsAddedLaterGetTheirCells) {
  list.MakeFlashCells();
  // The row is added behind the list's back after the cells were made, so ApplyRecord() has to
  // supply the cells for row 2 before it can colour them.
  rows.push_back("zn0901|锌|-|-|-|-|-|-|-|-|-|-|-|-|");
  ASSERT_TRUE(list.ApplyRecord(QuoteFields(Record("zn0901", {{3, "5"}, {1, "4"}, {13, "1"}})), true, 0));
  EXPECT_TRUE(list.StyleOf(2, 2).Bold);
  int index = -1;
  FlashCell none;
  none.Row = 9;
  // A cell for row 9, where only three rows exist, is refused and the index is left as it was.
  EXPECT_FALSE(list.StoreFlashCell(index, none));
  EXPECT_EQ(index, -1);
}

// Stands in for a ticket window: its plain fields answer what ApplyTicketQuote() asks, and what it
// is told to show is joined into strings for comparison.
class FakeTicket : public QuoteHintTicket {
 public:
  std::string code = "cu0901", side = "1", price, over;
  bool whole = true, hasOver = false;
  // Counts the writes, so that a price left alone can be told from one written again with the same
  // text.
  int priceSets = 0;
  std::string hints, limits;
  std::string TicketCode() override { return code; }
  void ShowQuoteHints(const std::string& bp, const std::string& ba, const std::string& sp, const std::string& sa,
                      const std::string& last) override {
    hints = bp + "/" + ba + "/" + sp + "/" + sa + "/" + last;
  }
  bool PriceWhollySelected() override { return whole; }
  std::string PriceText() override { return price; }
  std::string SideText() override { return side; }
  void SetPrice(const std::string& text) override {
    price = text;
    ++priceSets;
  }
  // No value means that there is no default-hands row, which differs from a row whose text is
  // empty or no number.
  std::optional<std::string> OverPrice(const std::string&) override {
    return hasOver ? std::optional<std::string>(over) : std::nullopt;
  }
  void ShowLimits(const std::string& down, const std::string& up, const std::string& range) override {
    limits = down + "/" + up + "/" + range;
  }
};

TEST(TicketQuote, FollowsTheOppositeBestPriceInsideTheLimits) {
  struct Case {
    const char* name;
    const char* side;
    const char* price;   // before
    bool follow;
    const char* ask;
    const char* over;    // nullptr: no default-hands row
    const char* expect;
  };
  // Bid 3009, last 3010 and limits 2700 to 3300 hold for every case. The over-price is added for a
  // buy (3011 + 2.5 = 3013.5) and taken off for a sell (3009 - 1 = 3008). A result that only
  // touches a limit already counts as outside: 3011 + 289 = 3300 and 3009 - 309 = 2700 both fall
  // back to the plain opposite price.
  const Case cases[] = {
      {"buy takes the ask", "1", "", true, "3011", nullptr, "3011"},
      {"zero ask gives the last price", "1", "", true, "0", nullptr, "3010"},
      {"zero ask ignores the over-price", "1", "", true, "0", "2", "3010"},
      {"sell takes the bid", "2", "", true, "3011", nullptr, "3009"},
      {"fixed price fills an empty edit", "1", " ", false, "3011", nullptr, "3010"},
      {"fixed price keeps a price", "1", "3000", false, "3011", nullptr, "3000"},
      {"buy over-price", "1", "", true, "3011", "2.5", "3013.5"},
      {"sell over-price", "2", "", true, "3011", "1", "3008"},
      {"buy over-price reaching the upper limit", "1", "", true, "3011", "289", "3011"},
      {"sell over-price reaching the lower limit", "2", "", true, "3011", "309", "3009"},
      {"bad over-price counts as zero", "1", "", true, "3011", "x", "3011"},
      {"other side is left alone", "3", "12", true, "3011", nullptr, "12"},
  };
  for (const Case& c : cases) {
    FakeTicket t;
    t.side = c.side;
    t.price = c.price;
    t.hasOver = c.over != nullptr;
    if (c.over) t.over = c.over;
    ApplyTicketQuote(t,
                     QuoteFields(Record("cu0901", {{3, "3010"}, {4, "3009"}, {5, "4"}, {7, c.ask}, {8, "6"},
                                                   {17, "3300"}, {18, "2700"}})),
                     c.follow, true);
    EXPECT_EQ(t.price, c.expect) << c.name;
    // The two separate limits get two decimals, while the range keeps the texts of the record.
    EXPECT_EQ(t.limits, "2700.00/3300.00/2700~3300") << c.name;
    // Hints are refreshed in every case, whatever happens to the price: bid, its volume, ask, its
    // volume, last.
    EXPECT_EQ(t.hints, std::string("3009/4/") + c.ask + "/6/3010") << c.name;
  }
}

TEST(TicketQuote, LeavesAPriceBeingTypedAndOtherContracts) {
  FakeTicket t;
  // A price that is not wholly selected counts as being typed: price and limits are left alone and
  // only the hints change.
  t.whole = false;
  t.price = "30";
  const auto f = QuoteFields(Record("cu0901", {{3, "3010"}, {7, "3011"}, {17, "3300"}, {18, "2700"}}));
  ApplyTicketQuote(t, f, true, true);
  EXPECT_EQ(t.price, "30");
  EXPECT_EQ(t.priceSets, 0);
  EXPECT_EQ(t.limits, "");
  EXPECT_FALSE(t.hints.empty());
  // The agent ticket shows the limits as they come.
  FakeTicket agent;
  // The added false turns off the two-decimal form, so 2700 and 3300.5 appear as in the record.
  ApplyTicketQuote(agent, QuoteFields(Record("cu0901", {{3, "3010"}, {7, "3011"}, {17, "3300.5"}, {18, "2700"}})), true,
                   true, false);
  EXPECT_EQ(agent.limits, "2700/3300.5/2700~3300.5");
  FakeTicket other;
  // The ticket's code differs from the record's, so not even the hints are touched.
  other.code = "al0901";
  ApplyTicketQuote(other, f, true, true);
  EXPECT_EQ(other.hints, "");
  EXPECT_EQ(other.priceSets, 0);
}

TEST(QuoteCodes, MovesKeepTheOrderAndReportEmptyLists) {
  QuoteCodeLists c;
  c.Selectable = {"a|A", "b|B", "c|C", "d|D"};
  c.Selected = {"x|X"};
  // The moves answer with an empty text on success and with the message to show otherwise.
  EXPECT_EQ(c.MoveRight(), kNoSelection);
  // Marks are row indexes. Rows 0 and 2 leave together, keep their order and are appended behind
  // what the other list already holds.
  c.SelectableMarks = {0, 2};
  EXPECT_EQ(c.MoveRight(), "");
  EXPECT_EQ(c.Selected, (StringList{"x|X", "a|A", "c|C"}));
  EXPECT_EQ(c.Selectable, (StringList{"b|B", "d|D"}));
  EXPECT_TRUE(c.SaveEnabled);
  EXPECT_EQ(c.MoveLeftAll(), "");
  EXPECT_EQ(c.Selectable, (StringList{"b|B", "d|D", "x|X", "a|A", "c|C"}));
  // Selected is empty by now and nothing is marked; the empty list is reported, not the missing
  // selection.
  EXPECT_EQ(c.MoveLeft(), kNoRecords);
  EXPECT_EQ(c.MoveRightAll(), "");
  EXPECT_EQ(c.MoveRightAll(), kNoRecords);
  EXPECT_EQ(c.Selected.size(), 5u);
}

TEST(QuoteCodes, UpAndDownMoveEachSelectedRowOnePlace) {
  struct Case {
    std::set<int> marks;
    bool up;
    StringList expect;
  };
  // Marked rows move as a block: {1, 2} up takes b and then c past a. A row at the edge stays and
  // holds back a marked neighbour, so {0, 1} up changes nothing. With {1, 3} down, d stays at the
  // end while b still changes places with c.
  const Case cases[] = {
      {{0}, true, {"a", "b", "c", "d"}},    {{3}, false, {"a", "b", "c", "d"}}, {{1, 2}, true, {"b", "c", "a", "d"}},
      {{0, 1}, true, {"a", "b", "c", "d"}}, {{1, 3}, false, {"a", "c", "b", "d"}}, {{2}, false, {"a", "b", "d", "c"}},
  };
  for (const Case& k : cases) {
    QuoteCodeLists c;
    c.Selected = {"a", "b", "c", "d"};
    c.SelectedMarks = k.marks;
    k.up ? c.MoveUp() : c.MoveDown();
    EXPECT_EQ(c.Selected, k.expect);
    // Saving is enabled even where the order came out unchanged, as for row 0 moved up.
    EXPECT_TRUE(c.SaveEnabled);
  }
  QuoteCodeLists none;
  none.Selected = {"a", "b"};
  // With no row marked the move does nothing, and saving stays disabled.
  none.MoveUp();
  EXPECT_FALSE(none.SaveEnabled);
}

TEST(QuoteCodes, SavingReplacesTheFile) {
  plat::testing::TempDir dir;
  QuoteCodeLists c;
  c.Selected = {"cu0901|\xcd\xad", "al0901|x"};
  c.SaveEnabled = true;
  StringList quoteRows;
  // Besides writing the file, Save() rebuilds the quote rows from the selected codes, with dashes
  // in the columns that wait for quotes.
  ASSERT_TRUE(c.Save(dir / "SelectPriceCode.ini", quoteRows));
  EXPECT_FALSE(c.SaveEnabled);
  // Entries are written byte for byte, each closed by CR LF, the last one too.
  EXPECT_EQ(plat::ReadFileBytes(dir / "SelectPriceCode.ini", 1000).value_or(""), "cu0901|\xcd\xad\r\nal0901|x\r\n");
  EXPECT_EQ(QuoteCodeLists::Load(dir / "SelectPriceCode.ini"), c.Selected);
  EXPECT_EQ(quoteRows[1], "al0901|x|-|-|-|-|-|-|-|-|-|-|-|-|");
  c.Selected.clear();
  ASSERT_TRUE(c.Save(dir / "SelectPriceCode.ini", quoteRows));
  // The fallback "x" tells an empty file from one that could not be read.
  EXPECT_EQ(plat::ReadFileBytes(dir / "SelectPriceCode.ini", 1000).value_or("x"), "");
  EXPECT_TRUE(quoteRows.empty());
  // A file that cannot be written leaves the save to be done.
  c.SaveEnabled = true;
  // Save() does not create the missing folder. It returns false and keeps SaveEnabled set, so the
  // user can try again.
  EXPECT_FALSE(c.Save(dir / "missing/SelectPriceCode.ini", quoteRows));
  EXPECT_TRUE(c.SaveEnabled);
  // A file that does not exist loads as an empty list.
  EXPECT_TRUE(QuoteCodeLists::Load(dir / "none.ini").empty());
}

}  // namespace
}  // namespace deltrex
