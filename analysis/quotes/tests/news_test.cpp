/*
 * Checks the news view and the pieces it is built from. The type file, an INI file, names the news
 * types, their keyword branches and the filter that decides which types get a tab; the chooser
 * rewrites that filter. BuildNewsRows turns the news index into list rows, and TMsgForm shows
 * them, opens texts and asks the server for what is absent. The index belongs to the shared
 * context, so tests fill it through Put and TearDown empties it again. Type keys and entries have
 * to be written before a form is made.
 */
#include "analysis/quotes/news.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <memory>

#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"
#include "analysis/quotes/tests/text_view_fixture.h"
#include "analysis/quotes/text_view_box.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/modal_form.h"
#include "platform/profile.h"

namespace zenterm {
namespace {

class NewsTest : public testing::InfoViewFixture {
 protected:
  void SetUp() override {
    InfoViewFixture::SetUp();
    std::memset(Context().Account().user.infoRights, 0xFF, sizeof Context().Account().user.infoRights);
    typeFile = plat::MapPath(NewsTypeFile());
    Context().News().Load();
  }
  void TearDown() override {
    // The forms go before the index is reset, because they read it. The index fields and the
    // rights are cleared by hand so that the next test starts without this one's entries or a
    // leftover busy state.
    forms.clear();
    TNewsIndex& index = Context().News();
    index.count = 0;
    index.refreshing = false;
    index.dirty = false;
    std::memset(Context().Account().user.infoRights, 0, sizeof Context().Account().user.infoRights);
    InfoViewFixture::TearDown();
  }
  void WriteTypes(const std::vector<std::pair<std::string, std::string>>& keys) {
    for (const auto& [key, value] : keys) ASSERT_TRUE(plat::IniWriteString(typeFile, "NEWSTYPE", key, value));
  }
  // Bit 0 of the flags is the read mark and the type sits above it. The time packs the date into
  // the low 20 bits and hour and minute above them: 2 May at 9 becomes 120502 | 905 << 20, which
  // the list shows as 5/02 9:05. The year is fixed at 12 and the minute at 5.
  static NewsEntry Entry(std::uint32_t id, std::uint32_t type, unsigned month, unsigned day, unsigned hour,
                         const std::string& title, bool read = false) {
    NewsEntry e{};
    e.flags = type << 1 | (read ? 1u : 0u);
    e.time = (120000 + month * 100 + day) | (hour * 100 + 5) << 20;
    e.id = id;
    plat::Utf8ToField(e.headline, sizeof e.headline, title);
    return e;
  }
  void Put(const std::vector<NewsEntry>& entries) {
    for (const NewsEntry& e : entries) ASSERT_TRUE(Context().News().Put(e, false));
  }
  static std::vector<std::string> Texts(const std::vector<NewsRow>& rows) {
    std::vector<std::string> out;
    for (const NewsRow& r : rows) out.push_back(r.text);
    return out;
  }
  TMsgForm& Make() {
    InitViewAttr(shell, kViewNews, &attr);
    // The forms are held by pointer, so a returned reference stays valid when the vector grows.
    forms.push_back(std::make_unique<TMsgForm>(shell, &attr, &data, &history, nullptr, shared));
    forms.back()->resize(700, 400);
    forms.back()->show();
    forms.back()->InitView();
    return *forms.back();
  }
  // Finds a row by the object stored with it, either a news id or one of the special row
  // constants. With several day separators the first one is returned, and -1 means there is no
  // such row.
  static int RowOf(const TMsgForm& f, std::int64_t object) {
    for (int i = 0; i < f.NewsList->count(); ++i) {
      if (f.NewsList->item(i)->data(Qt::UserRole).toLongLong() == object) return i;
    }
    return -1;
  }

  std::string typeFile;
  VIEW_ATTR_12 attr;
  MVCDATA_12 data{shell.App().Settings()};
  EArray<VIEW_ATTR_12> history{20};
  NewsViewsState shared;
  std::vector<std::unique_ptr<TMsgForm>> forms;
};

// The filter is four signed 32-bit words in decimal, and type n is bit (n - 1) % 32 of word (n -
// 1) / 32. In "5,1,0,0" the 5 sets bits 0 and 2 for types 1 and 3, and the second word's bit 0 is
// type 33. Type 128 is the top bit of the last word, which makes that word negative.
TEST_F(NewsTest, FilterWordsGiveTheTabbedTypes) {
  const struct {
    const char* filter;
    std::vector<int> types;
  } cases[] = {
      {"1,0,0,0", {1}},
      {"0,0,0,-2147483648", {128}},
      {"5,1,0,0", {1, 3, 33}},
      {"", {}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(plat::IniWriteString(typeFile, "NEWSTYPE", "Filter", c.filter));
    const NewsTypeFilter filter = ReadNewsFilter(typeFile);
    std::vector<int> on;
    for (int n = 1; n <= 128; ++n) {
      if (FilterHas(filter, n)) on.push_back(n);
    }
    EXPECT_EQ(on, c.types) << c.filter;
  }
}

// The first field is the label and the rest are keywords; a branch needs both, and a rejected one
// leaves the label empty. Labels are cut to 9 bytes and set between spaces, keywords to 15 bytes,
// so that they fit their fields with the closing NUL.
TEST_F(NewsTest, BranchValuesGiveLabelAndKeywords) {
  const struct {
    const char* value;
    bool has;
    const char* label;
    std::vector<std::string> keywords;
  } cases[] = {
      {"财经,股票,期货", true, " 财经 ", {"股票", "期货"}},
      {"财经", false, "", {}},                       // a label alone ends the branch list
      {",股票", false, "", {}},                      // no label, no keyword
      {"财经,股票,,期货", true, " 财经 ", {"股票"}},  // an empty field ends the keywords
      {"财经,", false, "", {}},
      {"ABCDEFGHIJKL,0123456789abcdefXYZ", true, " ABCDEFGHI ", {"0123456789abcde"}},
  };
  for (const auto& c : cases) {
    cls_msg_search::Branch b;
    EXPECT_EQ(ParseNewsBranch(c.value, b), c.has) << c.value;
    EXPECT_EQ(plat::FieldToUtf8(b.label, sizeof b.label), c.label) << c.value;
    std::vector<std::string> keywords;
    for (const auto& k : b.keywords) {
      if (k[0] != 0) keywords.push_back(plat::FieldToUtf8(k, sizeof k));
    }
    EXPECT_EQ(keywords, c.keywords) << c.value;
  }
  std::string many = "多";
  for (int i = 0; i < 20; ++i) many += ",k" + std::to_string(i);
  cls_msg_search::Branch b;
  ASSERT_TRUE(ParseNewsBranch(many, b));
  EXPECT_EQ(plat::FieldToUtf8(b.keywords[15], 16), "k15") << "sixteen keywords at most";
}

// Loading stops at the first branch that does not parse, so ID1_BRANCH3 is never reached although
// it is well formed.
TEST_F(NewsTest, TypeListHoldsNamedTypesWithTheRightAndStopsAtAnEmptyBranch) {
  WriteTypes({{"ID1", "财经"}, {"ID1_BRANCH1", "期货,期货,期指"}, {"ID1_BRANCH2", "无词"}, {"ID1_BRANCH3", "外汇,美元"},
              {"ID2", "公告"}, {"ID4", "港股"}, {"ID128", "其他"}});
  NewsTypes list;
  LoadNewsTypes(list, typeFile, [](int n) { return n != 2; });
  std::vector<int> ids;
  for (const cls_msg_search& t : list.types) ids.push_back(t.id);
  EXPECT_EQ(ids, (std::vector<int>{1, 4})) << "no right for 2, 3 unnamed, 128 beyond the list";
  const cls_msg_search* finance = list.Find(1);
  ASSERT_NE(finance, nullptr);
  EXPECT_EQ(plat::FieldToUtf8(finance->branches[0].label, 12), " 期货 ");
  EXPECT_EQ(finance->branches[1].label[0], 0) << "the branch without a keyword ends the list";
  EXPECT_EQ(finance->branches[2].label[0], 0);
}

TEST_F(NewsTest, ChooserWritesTheListedTypesOnlyAfterAMove) {
  // 17 is 16 + 1, that is bits 4 and 0, so types 5 and 1 start out as chosen and 128 as available.
  WriteTypes({{"ID1", "财经"}, {"ID5", "公告"}, {"ID128", "其他"}, {"Filter", "17,0,0,0"}});
  {
    TSelNewsTypes chooser(nullptr, typeFile);
    EXPECT_EQ(chooser.chosenIds, (std::vector<int>{1, 5}));
    EXPECT_EQ(chooser.availableIds, (std::vector<int>{128}));
    EXPECT_FALSE(chooser.SaveChoice()) << "nothing moved";
    EXPECT_EQ(plat::IniGetString(typeFile, "NEWSTYPE", "Filter", ""), "17,0,0,0");
    chooser.Button2Click();
    chooser.Button2Click();
    chooser.Button2Click();   // from an empty list: nothing
    EXPECT_EQ(chooser.ListBox1->count(), 0);
    EXPECT_TRUE(chooser.SaveChoice());
    EXPECT_EQ(plat::IniGetString(typeFile, "NEWSTYPE", "Filter", ""), "0,0,0,0");
  }
  TSelNewsTypes chooser(nullptr, typeFile);
  // The saved filter is now empty, so types 1, 5 and 128 are all available and row 2 is 128. Its
  // bit is the sign bit of the fourth word, hence the negative number below.
  chooser.ListBox2->setCurrentRow(2);
  chooser.Button1Click();
  ASSERT_EQ(chooser.chosenIds, (std::vector<int>{128}));
  ASSERT_TRUE(chooser.SaveChoice());
  EXPECT_EQ(plat::IniGetString(typeFile, "NEWSTYPE", "Filter", ""), "0,0,0,-2147483648");
}

TEST_F(NewsTest, RowsRunByDayNewestFirstWithSeparatorsAndTheMoreRow) {
  Put({Entry(1, 1, 5, 2, 9, "铜价上涨"), Entry(2, 2, 5, 2, 10, "大豆到港", true), Entry(3, 1, 5, 3, 8, "铜矿停产")});
  NewsListQuery all;
  // Rows run from the last entry put to the first. A separator stands where the day changes and
  // names the day below it, so the newest day has none. The star marks entry 2, which was put in
  // as read.
  const std::vector<NewsRow> rows = BuildNewsRows(Context().Settings().timeZones, Context().News(), all);
  EXPECT_EQ(Texts(rows), (std::vector<std::string>{"   5/03  8:05 铜矿停产", "               --- 5/2 ---",
                                                   "★ 5/02 10:05 大豆到港", "   5/02  9:05 铜价上涨",
                                                   "◇ 查看更多新闻..."}));
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[1].object, kNewsRowDay);
  EXPECT_EQ(rows[2].object, 2);
  EXPECT_EQ(rows.back().object, kNewsRowMore);

  NewsListQuery copper;
  copper.type = 1;
  cls_msg_search::Branch branch;
  ASSERT_TRUE(ParseNewsBranch("铜,停产", branch));
  // The query keeps a pointer to branch, so parsing another value into it below changes the query
  // too. In "铜,停产" the first word is just the label, which is why entry 1 with 铜 in its title does
  // not match.
  copper.branch = &branch;
  EXPECT_EQ(Texts(BuildNewsRows(Context().Settings().timeZones, Context().News(), copper)), (std::vector<std::string>{"   5/03  8:05 铜矿停产", "◇ 查看更多新闻..."}));
  ASSERT_TRUE(ParseNewsBranch("铝,锌", branch));
  EXPECT_EQ(Texts(BuildNewsRows(Context().Settings().timeZones, Context().News(), copper)), (std::vector<std::string>{"◇ 查看更多新闻..."}));

  NewsListQuery search;
  search.keywordGbk = plat::Utf8ToGbk("铜");
  search.hasRight = [](std::uint32_t category) { return category == 1; };
  EXPECT_EQ(Texts(BuildNewsRows(Context().Settings().timeZones, Context().News(), search)),
            (std::vector<std::string>{"   5/03  8:05 铜矿停产", "               --- 5/2 ---", "   5/02  9:05 铜价上涨"}))
      << "a search has no more row";

  // A busy index hides its entries behind a single waiting row, even though all three are still
  // there.
  Context().News().refreshing = true;
  EXPECT_EQ(Texts(BuildNewsRows(Context().Settings().timeZones, Context().News(), all)), (std::vector<std::string>{"◇ 正在补全新闻，请稍候..."}));
}

TEST_F(NewsTest, SearchHistoryKeepsFiveNewestFirst) {
  NewsSearchHistory h;
  for (const char* k : {"a", "b", "c", "d", "e"}) PushSearch(h, k);
  EXPECT_EQ(h, (NewsSearchHistory{"e", "d", "c", "b", "a"}));
  // The repeated text is taken out of its old place before it goes to the front, so the others
  // keep their order and nothing is lost.
  PushSearch(h, "c");
  EXPECT_EQ(h, (NewsSearchHistory{"c", "e", "d", "b", "a"})) << "a repeated search moves to the front";
  PushSearch(h, "f");
  EXPECT_EQ(h, (NewsSearchHistory{"f", "c", "e", "d", "b"})) << "a sixth text drops the oldest";
  PushSearch(h, "f");
  EXPECT_EQ(h, (NewsSearchHistory{"f", "c", "e", "d", "b"}));
  const std::string setting = UserFile(Context().Settings(), "SETTING.INI");
  SaveSearchHistoryFile(setting, h);
  // The keys count from 1, so NewsSearch2 holds the second newest text.
  EXPECT_EQ(plat::IniGetString(setting, "MRU", "NewsSearch2", ""), "c");
  EXPECT_EQ(LoadSearchHistoryFile(setting), h);
}

TEST_F(NewsTest, ViewOpensItemsAndAsksForOlderNewsAndMissingTexts) {
  WriteTypes({{"ID1", "财经"}, {"ID2", "公告"}, {"Filter", "2,0,0,0"}});
  // Only entry 8 gets a text file, so opening entry 7 later has to lead to a request. The filter 2
  // is bit 1, which gives type 2 a tab beside the one for all types. The four rows are the two
  // entries, a separator and the more row.
  Put({Entry(7, 1, 5, 2, 9, "铜价上涨"), Entry(8, 2, 5, 3, 9, "交易所公告")});
  const std::string text = TNewsIndex::TextPath(8);
  ASSERT_TRUE(plat::MakeDirs(plat::MapPath(text.substr(0, text.rfind('\\')))));
  ASSERT_TRUE(plat::WriteFileAtomic(plat::MapPath(text), plat::Utf8ToGbk("公告正文")));
  TMsgForm& f = Make();
  ASSERT_EQ(f.TypeTabCount(), 2);
  EXPECT_EQ(f.TabType(1), 2u);
  ASSERT_EQ(f.NewsList->count(), 4);

  f.NewsList->setCurrentRow(RowOf(f, kNewsRowDay));
  f.OpenSelectedNews();
  EXPECT_FALSE(f.TextVisible()) << "a day separator opens nothing";
  f.NewsList->setCurrentRow(RowOf(f, kNewsRowMore));
  f.OpenSelectedNews();
  EXPECT_EQ(Calls("news"), (std::vector<std::string>{"news 1 0"}));

  f.NewsList->setCurrentRow(RowOf(f, 8));
  f.OpenSelectedNews();
  EXPECT_TRUE(f.TextVisible());
  EXPECT_EQ(f.RichEdit1->Text(), "公告正文");
  EXPECT_TRUE(Calls("item").empty()) << "a text on disk is not asked for";
  f.N8Click();
  // Entry 8 was put in as unread; opening it set the read mark, which shows as the star.
  EXPECT_EQ(f.NewsList->currentItem()->text().toStdString(), "★ 5/03  9:05 交易所公告");

  // The ticker's item of type 1, which has no tab: it opens under 所有类型 and is asked for.
  plat::SendMessage(f.Handle(), WM_NEWS_OPEN, 1, 7);
  EXPECT_EQ(f.CategoryFilter(), 0u);
  EXPECT_EQ(Calls("item"), (std::vector<std::string>{"item 3 7"}));
  EXPECT_EQ(f.ShownFile(), "00000007.txt");
  EXPECT_TRUE(f.TextVisible());

  // The argument is the click time in milliseconds, and each click is compared with the one before
  // it: 1600 - 1400 = 200 counts as a double click and returns to the list.
  f.RichEdit1MouseDown(1000);
  f.RichEdit1MouseDown(1400);
  EXPECT_TRUE(f.TextVisible()) << "400 ms apart is no double click";
  f.RichEdit1MouseDown(1600);
  EXPECT_FALSE(f.TextVisible());

  Context().News().refreshing = true;
  f.RefreshNewsList();
  ASSERT_EQ(f.NewsList->count(), 1);
  EXPECT_EQ(f.NewsList->item(0)->text().toStdString(), "◇ 正在补全新闻，请稍候...");
  f.OpenSelectedNews();
  EXPECT_EQ(Calls("news").size(), 1u) << "nothing is asked while the index is busy";
}

TEST_F(NewsTest, ChoosingTypesRebuildsTheTabsOnlyAfterOk) {
  WriteTypes({{"ID1", "财经"}, {"ID2", "公告"}, {"Filter", "1,0,0,0"}});
  TMsgForm& f = Make();
  ASSERT_EQ(f.TypeTabCount(), 2);
  int answer = plat::mrCancel;
  // The responder plays the user: it moves the one available type, 2, to the chosen list and then
  // returns answer. That variable is captured by reference, so the second run ends with OK instead
  // of cancel.
  plat::ModalFormResponder previous = plat::SetModalFormResponder([&](QDialog& form) {
    if (auto* chooser = dynamic_cast<TSelNewsTypes*>(&form)) chooser->Button1Click();
    return answer;
  });
  f.NSelTypesClick();
  EXPECT_EQ(f.TypeTabCount(), 2);
  EXPECT_EQ(plat::IniGetString(typeFile, "NEWSTYPE", "Filter", ""), "1,0,0,0") << "cancel writes nothing";
  answer = plat::mrOk;
  f.NSelTypesClick();
  plat::SetModalFormResponder(std::move(previous));
  // Types 1 and 2 are bits 0 and 1, so the word is 1 + 2 = 3, and the tabs are all types, 1 and 2.
  EXPECT_EQ(plat::IniGetString(typeFile, "NEWSTYPE", "Filter", ""), "3,0,0,0");
  ASSERT_EQ(f.TypeTabCount(), 3);
  EXPECT_EQ(f.TabType(2), 2u);
}

}  // namespace
}  // namespace zenterm
