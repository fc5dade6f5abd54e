/*
 * Checks the search behind the typed-key window, from single matching rules up to complete result
 * lists. The first cases call the matching and completion functions with literal values, and one
 * reads the level-2 characters back from a settings file. The others fill an in-memory set of
 * hotkeys, indicator names, pages and instruments, run a search over it and compare the order,
 * kinds and indexes of the hits. Chinese names are written as UTF-8 literals and converted to GBK,
 * because the matching works on GBK bytes.
 */
#include "analysis/quotes/smart_kb_search.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "analysis/core/tests/settings_fixture.h"
#include "analysis/core/user_settings.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace zenterm {
namespace {

std::string Gbk(const char* utf8) { return plat::Utf8ToGbk(utf8); }

TEST(SmartKBMatch, PrefixIgnoresLetterCaseAndNeedsTheWholeTypedText) {
  EXPECT_TRUE(PrefixMatch("cu", "CU2605"));
  EXPECT_TRUE(PrefixMatch("CU2605", "cu2605"));
  EXPECT_FALSE(PrefixMatch("cu26050", "CU2605"));
  EXPECT_FALSE(PrefixMatch("cv", "CU2605"));
}

// The table goes by letter, so 'P' is slot 15. Its value holds six bytes, two for each Chinese
// character and one each for "a" and "b"; taking only the two-byte characters leaves two pairs.
TEST(SmartKBMatch, PinyinInitials) {
  PinyinLevel2 none;
  std::array<std::string, 26> values;
  values['P' - 'A'] = Gbk("钯") + "ab" + Gbk("钯");   // single bytes are skipped, the repeat kept
  const PinyinLevel2 level2 = ParsePinyinLevel2(values);
  ASSERT_TRUE(level2.loaded);
  EXPECT_EQ(level2.chars['P' - 'A'].size(), 2u);

  struct Case {
    const char* name;
    const char* typed;
    bool withLevel2;
    bool match;
  } cases[] = {
      {"白糖", "bt", false, true},
      {"白糖", "BT", false, true},
      {"白糖", "t", false, true},        // any position
      {"白糖", "tb", false, false},
      {"白糖", "b.", false, true},       // '.' stands for any character
      {"白糖", "btx", false, false},     // longer than the name
      {"沪铜2605", "ht2", false, true},  // digits match themselves
      {"沪铜2605", "h2", false, false},
      {"ＣＵ", "cu", false, true},        // full-width letters
      {"钯金", "pj", false, false},       // not a level-1 character
      {"钯金", "pj", true, true},
      {"玉米", "22", false, false},       // no letter typed
      {"玉米", "", false, false},
      {"", "y", false, false},
      {"螺纹", "l\xb0", false, false},   // a typed byte of 0x80 or above
      {"abc", "c", false, false},        // a lone last byte is never examined
      {"abc", "B", false, true},
      {"a-b.c", "ab", false, true},      // other bytes are skipped
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchPinyinInitials(Gbk(c.name), c.typed, c.withLevel2 ? level2 : none), c.match)
        << c.name << " / " << c.typed;
  }
}

// Twenty pairs go in and the first slot ends with sixteen, so the surplus of a long setting is
// dropped. A table that receives no characters at all counts as not loaded.
TEST(SmartKBMatch, LevelTwoTableKeepsSixteenPairsPerLetterAndOnlyHighPairs) {
  std::array<std::string, 26> values;
  for (int i = 0; i < 20; ++i) values[0] += Gbk("钯");
  values[1] = "\x81\x40";   // a GBK pair below 160 is not taken
  const PinyinLevel2 table = ParsePinyinLevel2(values);
  EXPECT_EQ(table.chars[0].size(), 16u);
  EXPECT_TRUE(table.chars[1].empty());
  EXPECT_FALSE(ParsePinyinLevel2({}).loaded);
}

// A contract typed with a one-digit year gets the decade of the given year after its two letters:
// with 2026 "sr605" becomes "sr2605", with 2031 it becomes "sr3605". An empty result means that
// the text cannot be completed.
TEST(SmartKBMatch, ContractAndCodeCompletion) {
  struct Case {
    const char* typed;
    const char* contract;
  } cases[] = {
      {"sr605", "sr2605"}, {"SR605", "SR2605"}, {"cu60", "cu260"}, {"cu6", "cu26"},
      {"SR6055", ""},        // an upper-case start must stay below 6 characters
      {"sr6x", ""},  {"s1605", ""}, {"sr", ""}, {"1r605", ""}, {"sr60x", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ContractCompletion(c.typed, 2026), c.contract) << c.typed;
  EXPECT_EQ(ContractCompletion("sr605", 2031), "sr3605");

  // Three digits are filled up to six with 600 and 000, four digits with 00 and 60, and the
  // candidates come in that order.
  EXPECT_EQ(CodeCompletions("519"), (std::vector<std::string>{"600519", "000519"}));
  EXPECT_EQ(CodeCompletions("2605"), (std::vector<std::string>{"002605", "602605"}));
  EXPECT_TRUE(CodeCompletions("26").empty());
  EXPECT_TRUE(CodeCompletions("a26").empty());
}

class PinyinSettings : public testing::SettingsFixture {};

// The character is written as UTF-8 and then found in a GBK name, so loading has to end with GBK
// pairs. The first check must precede the write, while the section is still missing.
TEST_F(PinyinSettings, LevelTwoCharactersComeFromTheProgramSettings) {
  EXPECT_FALSE(LoadPinyinLevel2().loaded);   // no section: nothing loaded
  ASSERT_TRUE(plat::IniWriteString(ProgramFile("..\\CFG\\SETTING.INI"), "PYLEVEL2", "P", "钯"));
  const PinyinLevel2 table = LoadPinyinLevel2();
  EXPECT_TRUE(table.loaded);
  EXPECT_TRUE(MatchPinyinInitials(Gbk("钯金"), "pj", table));
}

class SmartKBSearchTest : public ::testing::Test {
 protected:
  // Zeroing the entry and copying at most size - 1 bytes keeps the code NUL-terminated. ownIndex
  // counts over all markets: the third entry added gets 2 even if it is the first of its market.
  const NameTableEntry* Add(int market, const char* code, const char* utf8Name, const char* shortName = "") {
    NameTableEntry e{};
    e.market = static_cast<std::uint8_t>(market);
    std::strncpy(e.code, code, sizeof e.code - 1);
    plat::Utf8ToField(e.name, sizeof e.name, utf8Name);
    e.ownIndex = static_cast<std::uint16_t>(entries_.size());
    entries_.push_back(e);
    if (sources_.markets.size() <= static_cast<std::size_t>(market)) sources_.markets.resize(market + 1);
    // The sources keep a pointer to the entry. It stays valid through later additions because
    // push_back on a deque does not move existing elements, as a vector could.
    sources_.markets[market].push_back({&entries_.back(), shortName});
    return &entries_.back();
  }
  void Hotkey(int command, const char* keys, std::uint32_t flags = HK_ENTER) {
    HotkeyDef h{};
    h.command = static_cast<std::uint16_t>(command);
    h.keyFlags = flags;
    std::strncpy(h.keys, keys, sizeof h.keys - 1);
    // New definitions go in before the blank last entry, since the sources get a bare pointer
    // without a count. The pointer is taken again each time because the insert may reallocate the
    // vector.
    hotkeys_.insert(hotkeys_.end() - 1, h);
    sources_.hotkeys = hotkeys_.data();
  }
  SmartKBResult Search(const char* typed) { return SmartKBSearch(typed, sources_, level2_); }
  static std::vector<std::string> Codes(const SmartKBResult& r) {
    std::vector<std::string> codes;
    for (const NameTableEntry& e : r.stocks) codes.emplace_back(e.code);
    return codes;
  }
  static std::vector<int> Kinds(const SmartKBResult& r) {
    std::vector<int> kinds;
    for (const SmartKBHit& h : r.hits) kinds.push_back(h.kind);
    return kinds;
  }

  std::deque<NameTableEntry> entries_;
  std::vector<HotkeyDef> hotkeys_{HotkeyDef{}};
  SmartKBSources sources_;
  PinyinLevel2 level2_;
};

TEST_F(SmartKBSearchTest, CommandsIndicatorsPagesThenInstrumentsWithExactCodeFirst) {
  Hotkey(5, "CU");
  Hotkey(81, "CUX");
  Hotkey(6, "CUT", HK_CTRL | HK_ENTER);   // needs more than typed characters
  Hotkey(7, "");
  sources_.indicatorNames = {"MACD", "CUM", "KDJ", "cuv"};
  Add(0, "CU2605", "沪铜2605");
  Add(0, "CU", "沪铜指数");
  Add(1, "AU2606", "沪金2606");
  Add(1, "XX", "测试", "CUP");

  const SmartKBResult r = Search("cu");
  EXPECT_EQ(Kinds(r), (std::vector<int>{kHitCommand, kHitCommand, kHitIndicator, kHitIndicator, kHitStock, kHitStock,
                                        kHitStock}));
  EXPECT_EQ(r.hits[0].index, 81);   // 81 is listed before 1-42
  EXPECT_EQ(r.hits[1].index, 5);
  EXPECT_EQ(r.hits[2].index, 1);
  EXPECT_EQ(r.hits[3].index, 3);
  EXPECT_EQ(Codes(r), (std::vector<std::string>{"CU", "CU2605", "XX"}));
  // The index of a stock hit is its position in r.stocks: "XX", found through its short name
  // "CUP", is third there and gives 2, although its ownIndex is 3.
  EXPECT_EQ(r.hits.back().index, 2);
  EXPECT_TRUE(Search("").hits.empty());
}

TEST_F(SmartKBSearchTest, NamesShortNamesContractsAndInitials) {
  Add(0, "SR605", "白糖605", "SR2605");
  Add(0, "PTA605", "精对苯605", "TA2605");
  Add(0, "M2605", "豆粕2605");
  Add(0, "Y2605", "豆油2605");

  EXPECT_EQ(Codes(Search("sr605")), (std::vector<std::string>{"SR605"}));
  EXPECT_EQ(Codes(Search("sr2605")), (std::vector<std::string>{"SR605"}));    // exact short name
  EXPECT_EQ(Codes(Search("ta60")), (std::vector<std::string>{"PTA605"}));     // via "ta260"
  EXPECT_EQ(Codes(Search("dp")), (std::vector<std::string>{"M2605"}));
  EXPECT_EQ(Codes(Search("d")), (std::vector<std::string>{"PTA605", "M2605", "Y2605"}));   // 对 counts too
  EXPECT_EQ(Codes(Search("dy")), (std::vector<std::string>{"Y2605"}));
  EXPECT_EQ(Codes(Search(Gbk("豆").c_str())), (std::vector<std::string>{"M2605", "Y2605"}));
}

TEST_F(SmartKBSearchTest, ThreeDigitsCompleteStockCodesAndMayListOneTwice) {
  const NameTableEntry* moutai = Add(0, "600519", "贵州茅台");
  Add(1, "519001", "基金");
  // Stands in for the lookup by full code. The candidates for "519" are 600519 and 000519, and
  // only the first is known here; it comes ahead of 519001, the plain prefix match.
  sources_.findCode = [&](std::string_view code) -> const NameTableEntry* {
    return code == "600519" ? moutai : nullptr;
  };
  EXPECT_EQ(Codes(Search("519")), (std::vector<std::string>{"600519", "519001"}));
  EXPECT_EQ(Codes(Search("600")), (std::vector<std::string>{"600519"}));
  EXPECT_EQ(Codes(Search("6005")), (std::vector<std::string>{"600519"}));
}

// Page numbers run from 0 to pageCount inclusive, without those that pageExists refuses, here 12.
// The digits after the dot are a prefix of the number: ".1" gives 1 and 10 to 19, while ".0" gives
// page 0 alone and not 10 or 20.
TEST_F(SmartKBSearchTest, PagesByDotAndNumber) {
  sources_.pageCount = 20;
  sources_.pageExists = [](int n) { return n != 12; };
  auto pages = [&](const char* typed) {
    std::vector<int> n;
    for (const SmartKBHit& h : Search(typed).hits) n.push_back(h.index);
    return n;
  };
  std::vector<int> all;
  for (int n = 0; n <= 20; ++n) {
    if (n != 12) all.push_back(n);
  }
  EXPECT_EQ(pages("."), all);
  EXPECT_EQ(pages(".1"), (std::vector<int>{1, 10, 11, 13, 14, 15, 16, 17, 18, 19}));
  EXPECT_EQ(pages(".0"), (std::vector<int>{0}));
  EXPECT_EQ(pages(".20"), (std::vector<int>{20}));
}

TEST_F(SmartKBSearchTest, InstrumentHitsStopAt512AndAllHitsAt1024) {
  for (int i = 0; i < 600; ++i) Add(0, ("A" + std::to_string(i)).c_str(), "x");
  const SmartKBResult r = Search("a");
  EXPECT_EQ(r.stocks.size(), static_cast<std::size_t>(kSmartKBMaxStocks));
  EXPECT_EQ(r.hits.size(), static_cast<std::size_t>(kSmartKBMaxStocks));

  // Indicators are listed before instruments, so 700 of them leave 1024 - 700 = 324 places, and
  // the last hit is the instrument with index 323.
  for (int i = 0; i < 700; ++i) sources_.indicatorNames.push_back("A" + std::to_string(i));
  const SmartKBResult capped = Search("a");
  EXPECT_EQ(capped.hits.size(), static_cast<std::size_t>(kSmartKBMaxHits));
  EXPECT_EQ(capped.hits.back().kind, kHitStock);
  EXPECT_EQ(capped.hits.back().index, kSmartKBMaxHits - 700 - 1);
}

}  // namespace
}  // namespace zenterm
