/*
 * Runs the K-line chart form without a real window, feeding it data files on disk, window
 * messages, view commands and scripted dialog answers. Requests to the information service go to a
 * recording client, so the tests judge the form by its public state and by the logged calls. The
 * fixture owns the indicator library, the shell and the records behind each form, and these must
 * outlive the forms. Constructing a form loads no bars, so tests that need them attach the series
 * first and then load.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/charts/tech_form.h"
#include "analysis/charts/tests/null_page_frame.h"
#include "analysis/shell/frame_services.h"
#include "analysis/shell/multi_view_child.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/core/quote_account.h"
#include "analysis/core/tests/agent_fixture.h"
#include "analysis/formula/index_manager.h"
#include "analysis/shell/shell_context.h"
#include "analysis/shell/shell_dialogs.h"
#include "platform/clock.h"
#include "platform/modal_form.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace zenterm {
namespace {

// The information client with the chart file requests, recording them beside the others.
class FakeFileClient : public testing::FakeInfoClient, public IInfoFileRequests {
 public:
  // The log is held by reference and must outlive the client. The same object goes to the base, so
  // both kinds of request end up in one ordered list.
  explicit FakeFileClient(testing::InfoLog& log) : FakeInfoClient(log), log_(log) {}
  // The logged text is what Calls matches: market, index and kind, separated by spaces. Returning
  // true reports the request as accepted.
  bool RequestF10Index(int market, int index, int kind, std::uint32_t) override {
    log_.calls.push_back("f10 " + std::to_string(market) + " " + std::to_string(index) + " " + std::to_string(kind));
    return true;
  }
  void RequestWeights(int market, int index, std::uint32_t) override {
    log_.calls.push_back("weights " + std::to_string(market) + " " + std::to_string(index));
  }

 private:
  testing::InfoLog& log_;
 public:
  void RequestF10Text(int, int, int, std::string_view, uint32_t, uint32_t, uint32_t) override {}
  void RequestNews(bool, int) override {}
  void RequestNewsItem(uint32_t, uint32_t) override {}
  void RequestNoteText(int, const char*, int) override {}
  void RequestNotes(int) override {}
};

// Builds a compiled indicator for the test library. The kind goes into Flags: the fixture uses 2
// for the main chart, 0 for the sub-charts and 1 for the CLOSE line that overlays use. A formula
// that does not compile is reported under its name, but the object is still returned.
std::unique_ptr<CZkIndex> Indicator(const char* name, const char* formula, const UtilSettings& theme,
                                    std::uint32_t kind) {
  auto x = std::make_unique<CZkIndex>();
  std::strncpy(x->Name, name, sizeof x->Name - 1);
  x->Flags = kind;
  EXPECT_TRUE(x->Compile(formula, nullptr, theme)) << name;
  return x;
}

class KLineForm : public testing::AgentFixture {
 protected:
  void SetUp() override {
    AgentFixture::SetUp();
    Context().InfoClientSlot() = std::make_unique<FakeFileClient>(infoLog);
    shell.charts.kline = ChartSettings{};
    shell.charts.klineReloads = KLineRequestThrottle{};
    auto group = std::make_unique<CZkIndexGroup>();
    std::strcpy(group->Name, "TEST");
    group->Append(Indicator("K", "CLOSE;", library.Theme(), 2));
    // VOL has to be in the library, because a sub-chart with an unknown indicator name falls back
    // to it.
    group->Append(Indicator("VOL", "VOL;", library.Theme(), 0));
    group->Append(Indicator("MACD", "CLOSE-OPEN;", library.Theme(), 0));
    group->Append(Indicator("CLOSE", "CLOSE;", library.Theme(), 1));
    library.AddGroup(std::move(group));
    // Tests start without any market right, so one that expects an F10 request must grant the
    // right itself.
    std::memset(Context().Account().user.marketRights, 0, sizeof Context().Account().user.marketRights);
  }
  void TearDown() override {
    // The forms go first: they hold pointers into the records, the shell and the library, which
    // are destroyed only with the fixture.
    forms.clear();
    // A test's tick source refers to a local variable of that test, so it must not stay installed
    // for the next one.
    plat::SetTickCountSource(nullptr);
    std::memset(Context().Account().user.marketRights, 0, sizeof Context().Account().user.marketRights);
    AgentFixture::TearDown();
  }

  // A chart of the instrument with the panes named; the records live as long as the fixture.
  TTechForm& Make(const STKPTR& stock, std::initializer_list<const char*> panes, const float* ratios = nullptr) {
    // Each set of records is a separate heap object, so its address stays fixed when the vector
    // grows and the pointers given to the form remain valid.
    auto& r = records.emplace_back(std::make_unique<Records>(Context().Settings()));
    // An empty list stores 0 indicators, which the form turns into a single pane.
    r->data.indicatorCount = static_cast<std::uint32_t>(panes.size());
    int i = 0;
    for (const char* name : panes) plat::CopyToField(r->data.indicatorNames[i++], 16, name);
    for (int k = 0; k < 8; ++k) r->data.overlaid[k].SetEndMarker();
    r->data.overlayNames[0][0] = 0;
    for (int k = 0; k < 5; ++k) r->data.areaFractions[k] = ratios ? ratios[k] : 0;
    // The defaults are filled in first, then the instrument and the day period are written over
    // them.
    InitViewAttr(shell, kViewKLine, &r->attr);
    r->attr.stock.Set(stock);
    r->attr.cycle = kCycleDay;
    forms.push_back(std::make_unique<TTechForm>(shell, &r->attr, &r->data, &r->history, nullptr, &library));
    return *forms.back();
  }
  int Calls(const std::string& prefix) const {
    int n = 0;
    // Matches only at the start of the logged text, so "weights 1" counts the requests for every
    // instrument of market 1.
    for (const std::string& c : infoLog.calls) n += c.rfind(prefix, 0) == 0;
    return n;
  }

  struct Records {
    explicit Records(const UtilSettings& settings) : data(settings) {}
    VIEW_ATTR_12 attr;
    MVCDATA_12 data;
    EArray<VIEW_ATTR_12> history{20};
  };
  // The shell and the library are declared before the forms, and members are destroyed in reverse
  // order, so both are still there when a form goes.
  CZkIndexManager library{IndexLibraryFiles{}, Context().Settings(), nullptr};
  // The shell the charts (placed on no page) are in: gone after them.
  ShellContext shell{Context()};
  std::vector<std::unique_ptr<Records>> records;
  std::vector<std::unique_ptr<TTechForm>> forms;
  const STKPTR al{1, 1, 1};
  const STKPTR stock600010{0, 0, 0};
};

std::string NameOf(const CZkIndex* x) { return x ? plat::FieldToUtf8(x->Name, sizeof x->Name) : "<none>"; }

TEST_F(KLineForm, PanesLoadByNameWithFallbacksAndDefaultRatios) {
  TTechForm& f = Make(cu, {"K", "NOPE", "MACD"});
  ASSERT_EQ(f.PaneCount(), 3);
  // The last pane starts out selected: index 2 of 0 to 2.
  EXPECT_EQ(f.Panes().selected, 2);
  EXPECT_EQ(NameOf(f.Panes().primary[0].get()), "K");
  EXPECT_EQ(NameOf(f.Panes().primary[1].get()), "VOL") << "an unknown sub-chart indicator falls back";
  // The fallback name is also written back to the attributes, so they name the indicator that is
  // really shown.
  EXPECT_EQ(plat::FieldToString(f.attributes.indicatorNames[1], 16), "VOL");
  EXPECT_EQ(NameOf(f.Panes().primary[2].get()), "MACD");
  EXPECT_NEAR(f.Panes().ratios[0], 0.6, 1e-9);
  EXPECT_NEAR(f.Panes().ratios[1], 0.16, 1e-9);
  EXPECT_NEAR(f.Panes().ratios[2], 0.24, 1e-9);
  EXPECT_EQ(f.Data().series, -1) << "the constructor loads no data";
}

TEST_F(KLineForm, PaneCountZeroAndStoredRatios) {
  TTechForm& one = Make(cu, {});
  EXPECT_EQ(one.PaneCount(), 1);
  EXPECT_EQ(one.Panes().selected, 0);
  EXPECT_DOUBLE_EQ(one.Panes().ratios[0], 1.0);
  const float stored[5] = {0.5f, 0.3f, 0, 0, 0};
  TTechForm& f = Make(cu, {"K", "VOL", "MACD"}, stored);
  EXPECT_NEAR(f.Panes().ratios[0], 0.5, 1e-6);
  EXPECT_NEAR(f.Panes().ratios[1], 0.3, 1e-6);
  // The third stored value is 0, but the last pane takes what is left: 1 - 0.5 - 0.3 = 0.2.
  EXPECT_NEAR(f.Panes().ratios[2], 0.2, 1e-6);
}

TEST_F(KLineForm, OverlaysTakeTheOwnInstrumentOnceAndShareOneScale) {
  TTechForm& f = Make(cu, {"K", "VOL"});
  f.Overlays().Add(cu, true, false);
  f.Overlays().Add(cu, true, false);
  ASSERT_EQ(OverlayCount(f.Data().overlays.get()), 1) << "the own instrument once, then refused";
  EXPECT_EQ(NameOf(f.Data().overlays->Index.get()), "CLOSE");
  EXPECT_GE(f.Data().overlays->SeriesIndex, 0);
  f.Overlays().Add(al, false, false);
  ASSERT_EQ(OverlayCount(f.Data().overlays.get()), 2);
  // The two overlays were added with different flags, yet both end in mode 0, because they have to
  // be drawn on one scale.
  EXPECT_EQ(f.Data().overlays->Mode, 0);
  EXPECT_EQ(f.Data().overlays->Next->Mode, 0);
  EXPECT_FALSE(f.Overlays().SpreadOn());
  const KLinePaneState s = f.KLineState();
  ASSERT_EQ(s.overlaid.size(), 2u);
  EXPECT_TRUE(s.overlaid[0].ownFlag);
  f.Overlays().RemoveAll();
  EXPECT_EQ(f.Data().overlays, nullptr);
  EXPECT_EQ(NameOf(f.Panes().primary[0].get()), "K");
}

TEST_F(KLineForm, SpreadReplacesTheMainIndicatorUntilAnOverlayEndsIt) {
  TTechForm& f = Make(cu, {"K", "VOL"});
  f.Overlays().Add(al, true, false);
  // The spread takes the place of the overlay that was there, so the count stays 1 although al was
  // already overlaid.
  f.Overlays().StartSpread(al, 3, kSpreadBoth, false);
  ASSERT_TRUE(f.Overlays().SpreadOn());
  EXPECT_EQ(OverlayCount(f.Data().overlays.get()), 1);
  EXPECT_EQ(NameOf(f.Panes().primary[0].get()), "套利分析");
  EXPECT_EQ(f.Panes().primary[0]->ChartKind(), 2u);
  EXPECT_FALSE(f.KLineState().overlaid[0].ownFlag) << "the page keeps the spread flag";
  // An ordinary overlay ends the spread: the spread's own overlay is dropped, the main indicator
  // returns, and cu is the single overlay left.
  f.Overlays().Add(cu, true, false);
  EXPECT_FALSE(f.Overlays().SpreadOn());
  EXPECT_EQ(NameOf(f.Panes().primary[0].get()), "K");
  EXPECT_EQ(OverlayCount(f.Data().overlays.get()), 1);
  EXPECT_EQ(f.Data().overlays->Instrument, cu);
}

TEST_F(KLineForm, ReloadsOfOneInstrumentWithinTwoSecondsHappenOnce) {
  std::uint32_t now = 50000;
  // The clock reads the local variable by reference, so advancing it moves the form's time without
  // waiting.
  plat::SetTickCountSource([&] { return now; });
  TTechForm& a = Make(cu, {"K"});
  TTechForm& b = Make(al, {"K"});
  a.RequestData();
  // One reload may send more than one history request, so later checks compare with this number
  // instead of with 1.
  const int first = Calls("history 1 0");
  EXPECT_GE(first, 1);
  // At 51999 the previous reload is 1999 ms old, just inside the two seconds, so the request is
  // dropped.
  now += 1999;
  a.RequestData();
  EXPECT_EQ(Calls("history 1 0"), first);
  b.RequestData();
  EXPECT_GE(Calls("history 1 1"), 1) << "another instrument reloads at once";
  // At 53999 it is 3999 ms since a's accepted reload and 2000 ms since the dropped one, so the
  // request goes out again.
  now += 2000;
  a.RequestData();
  EXPECT_GT(Calls("history 1 0"), first);
}

TEST_F(KLineForm, ReloadDeletesTheBarAndTickFilesOfThePeriod) {
  // Only the existence of these files matters here; the single integer in each is filler.
  for (const char* file : {"day/cu0601.day", "tick/cu0601.trd", "tick/cu0601.nnt", "min/cu0601.min"})
    WriteRecords(DataFile("SHFE", file), std::vector<int>{1});
  TTechForm& f = Make(cu, {"K"});
  f.RequestData();
  EXPECT_FALSE(plat::FileExists(DataFile("SHFE", "day/cu0601.day")));
  EXPECT_FALSE(plat::FileExists(DataFile("SHFE", "tick/cu0601.nnt")));
  EXPECT_TRUE(plat::FileExists(DataFile("SHFE", "min/cu0601.min"))) << "another period's file stays";
}

TEST_F(KLineForm, ExRightsOnlyForStockMarkets) {
  WeightRecord w{};
  w.date = MakePackedTime(2012, 2, 1);
  w.dividend = 100;
  // The four bytes after the two records are too few for a third, and loading must ignore them.
  WriteRecords(DataFile("SH", "weight/600010.wgt"), std::vector<WeightRecord>{w, w}, "torn");
  TTechForm& stock = Make(stock600010, {"K"});
  EXPECT_TRUE(stock.Bars().LoadWeights());
  EXPECT_EQ(stock.Data().weights.size(), 2u);
  // The weights are requested from the server even though the local file was read.
  EXPECT_EQ(Calls("weights 0 0"), 1);
  TTechForm& future = Make(cu, {"K"});
  EXPECT_FALSE(future.Bars().LoadWeights());
  EXPECT_TRUE(future.Data().weights.empty());
  EXPECT_EQ(Calls("weights 1"), 0);
}

TEST_F(KLineForm, InformationMinesLoadAndAskWithTheMarketRight) {
  // Seven zeroed records, of which only two fields are set: the date at offset 3 and one text byte
  // at offset 11. The date is copied with memcpy because that offset is not aligned for a 32-bit
  // value.
  std::string bytes(7 * kInfoMineRecordSize, '\0');
  for (int i = 0; i < 7; ++i) {
    const std::uint32_t date = 20120201 + i;
    std::memcpy(&bytes[i * kInfoMineRecordSize + 3], &date, 4);
    bytes[i * kInfoMineRecordSize + 11] = static_cast<char>('A' + i);
  }
  // The file name is the instrument code cu0601 followed by the kind, 2, which is also the last
  // number in the F10 request below.
  WriteRecords(DataFile("SHFE", "base/cu06012.idx"), std::vector<char>(bytes.begin(), bytes.end()));
  TTechForm& f = Make(cu, {"K"});
  f.Bars().LoadInfoMines(true);
  ASSERT_EQ(f.Data().infoMines.size(), 7u);
  EXPECT_EQ(Calls("f10"), 0) << "no right to the market";
  // The entries dated 1 to 4 February are at indexes 0 to 3; the newest one inside the range is
  // returned.
  EXPECT_EQ(FindInfoMine(f.Data().infoMines, 20120101, 20120204), 3);
  // Seven entries are more than the tooltip lists, so it ends with the hint to double-click for
  // the rest.
  EXPECT_NE(InfoMineTipText(f.Data().infoMines, 20120101, 20120301).find("更多内容请双击标记查看。"), std::string::npos);
  Context().Account().user.marketRights[2] = 0x80;   // market 1, group 0
  f.Bars().LoadInfoMines(true);
  // Exactly one request in total: the first load, made without the right, sent none.
  EXPECT_EQ(Calls("f10 1 0 2"), 1);
}

// 信息地雷 (view command 20) opens the frame's information-mine list of the chart's instrument on
// the newest entry; without the dialogs nothing happens.
TEST_F(KLineForm, InformationMineCommandOpensTheListOnTheNewestEntry) {
  struct Dialogs : IInfoDialogs {
    void ShowUpdateNotice(std::string_view) override {}
    void ShowSystemMessages() override {}
    void ShowRealtimeMessage(int) override {}
    void InfoLinkApplyColors() override {}
    void InfoLinkFillList(const STKPTR&, int) override {}
    void InfoLinkRefreshText(const STKPTR&, int) override {}
    void ShowInfoLink(const STKPTR& stock, int kind, int entry) override { shown.push_back({stock.index, kind, entry}); }
    void PickerFillMarketList() override {}
    void RecreateViewFonts() override {}
    std::vector<std::array<int, 3>> shown;
   public:
    bool PickerChoose(const zenterm::STKPTR&) override { return false; }
    void ShowMessageOfKind(char, std::string_view) override {}
  } dialogs;
  struct Frame : testing::NullPageFrame {
    using NullPageFrame::NullPageFrame;
    // Returns the member below, which starts as null, so one frame serves both the case without
    // dialogs and the case with them.
    IInfoDialogs* InfoDialogs() const override { return dialogs; }
    plat::HWND FrameHandle() const override { return 0; }
    IInfoDialogs* dialogs = nullptr;
  } frame{shell};
  std::string bytes(3 * kInfoMineRecordSize, '\0');
  for (int i = 0; i < 3; ++i) {
    const std::uint32_t date = 20120201 + i;
    std::memcpy(&bytes[i * kInfoMineRecordSize + 3], &date, 4);
  }
  WriteRecords(DataFile("SHFE", "base/cu06012.idx"), std::vector<char>(bytes.begin(), bytes.end()));
  TTechForm& f = Make(cu, {"K"});
  f.Bars().LoadInfoMines(false);
  const STKPTR own = f.attributes.stock.Get();
  f.ViewCommand(kCmdOpenInfoMines, own, 0, 0);
  EXPECT_TRUE(dialogs.shown.empty()) << "a frame without the dialogs";
  frame.dialogs = &dialogs;
  f.ViewCommand(kCmdOpenInfoMines, own, 0, 0);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  // Three entries were loaded, so the newest is at index 2; the 2 before it is the kind.
  EXPECT_EQ(dialogs.shown[0], (std::array<int, 3>{own.index, 2, 2}));
}


TEST_F(KLineForm, PeriodSwitchingReattachesTheBarsAndAsksForAnyMinutes) {
  std::vector<std::string> prefilled;
  std::optional<std::string> answer;
  // Plays the user at the prompt: it records the text the prompt opens with, then enters the
  // answer, or cancels when none is set.
  plat::SetModalFormResponder([&](QDialog& form) {
    auto& prompt = dynamic_cast<TInputTextDlg&>(form);
    prefilled.push_back(prompt.Edit->Text());
    if (!answer) return plat::mrCancel;
    prompt.Edit->SetText(*answer);
    return plat::mrOk;
  });
  TTechForm& f = Make(cu, {"K", "VOL"});
  // Gives the kind and parameter of the attached series, or -1 and 0 when the form has none.
  const auto series = [&] {
    const CDataAgent* s = Context().Agents().At(f.Data().series);
    return s ? std::pair<int, std::uint32_t>{s->kind, s->parameter} : std::pair<int, std::uint32_t>{-1, 0};
  };
  f.Commands().SetCycle(kCycle30Min);
  EXPECT_EQ(f.Cycle(), kCycle30Min);
  EXPECT_EQ(series(), (std::pair<int, std::uint32_t>{kSeriesMinuteBars, 30}));
  // The series number would change if the bars were attached again, so an equal number shows that
  // the second call did nothing.
  const int attached = f.Data().series;
  f.Commands().SetCycle(kCycle30Min);
  EXPECT_EQ(f.Data().series, attached) << "the current period again does nothing";

  answer = "7";
  f.Commands().SetCycle(kCycleAnyMin);
  EXPECT_EQ(f.Cycle(), kCycleAnyMin);
  EXPECT_EQ(f.Period().count, 7u);
  EXPECT_EQ(series(), (std::pair<int, std::uint32_t>{kSeriesMinuteBars, 7}));
  // The accepted number is stored in the user's settings, which is why the next prompt opens with
  // 7.
  EXPECT_EQ(plat::IniGetString(UserFile(Context().Settings(), "SETTING.INI"), "PARAMETER", "LastAnyMin", ""), "7");
  answer = "0";
  f.Commands().SetCycle(kCycleAnyMin);   // asked again; 0 keeps the period
  EXPECT_EQ(f.Period().count, 7u);
  answer.reset();
  f.Commands().SetCycle(kCycleAnyDay);   // cancelled
  EXPECT_EQ(f.Cycle(), kCycleAnyMin);
  // Minutes start at 1 and then remember 7. The day prompt opens with 1 again, so the two numbers
  // are kept apart.
  EXPECT_EQ(prefilled, (std::vector<std::string>{"1", "7", "1"}));
  // The responder captures locals of this test by reference and has to be removed before they go
  // out of scope.
  plat::SetModalFormResponder(nullptr);
}

TEST_F(KLineForm, ProgressOfADownloadLeavesTheBarsAlone) {
  TTechForm& f = Make(cu, {"K"});
  f.Bars().AttachSeries(0, false);
  f.Bars().LoadBars(false, true, 2);
  const std::uint32_t bars = f.Data().barCount;
  f.Data().barCount = bars + 1;   // a reload would set it back
  // The first message parameter is the progress and the second the series. 37 only updates the
  // progress; 100 means the download is complete and reloads the bars.
  f.WndProc(f.Handle(), WM_AGENT_DATA, 37, f.Data().series);
  EXPECT_EQ(f.State().loadProgress, 37u);
  EXPECT_EQ(f.Data().barCount, bars + 1);
  f.WndProc(f.Handle(), WM_AGENT_DATA, 100, f.Data().series);
  EXPECT_EQ(f.State().loadProgress, 100u);
  EXPECT_EQ(f.Data().barCount, bars);
}


TEST_F(KLineForm, CodesThatAreNoPlainNameNameNoFiles) {
  // The code now contains a path separator, and a file name built from it could point outside the
  // data directory, so no files may be listed for it.
  std::memcpy(shfe->nameTable[2].code, "..\\x\0", 5);
  EXPECT_TRUE(ReloadFiles(Markets(), STKPTR(1, 0, 2), kCycleDay, 1, true).empty());
  // For the day period the last argument decides between three files and one.
  EXPECT_EQ(ReloadFiles(Markets(), cu, kCycleDay, 1, true).size(), 3u);
  EXPECT_EQ(ReloadFiles(Markets(), cu, kCycleDay, 1, false).size(), 1u);
}

TEST_F(KLineForm, AChangedLibraryIndicatorIsReloadedWhereverItIsShown) {
  TTechForm& f = Make(cu, {"K", "VOL"});
  f.Overlays().Add(al, true, false);
  // This is the library's own object. The chart learns of the change only through the message,
  // which carries the indicator's name.
  CZkIndex* stored = library.FindIndex("CLOSE");
  ASSERT_NE(stored, nullptr);
  ASSERT_TRUE(stored->Compile("OPEN;", nullptr, library.Theme()));
  ASSERT_TRUE(stored->SetFormulaText("OPEN;", 5));
  char name[16] = "CLOSE";
  // The name travels as a raw pointer. That works because the window procedure is called directly
  // and returns before the array goes out of scope.
  f.WndProc(f.Handle(), WM_INDEX_CHANGED, reinterpret_cast<plat::WPARAM>(name), 0);
  EXPECT_STREQ(f.Data().overlays->Index->FormulaOrEmpty(), "OPEN;");
  EXPECT_STREQ(f.Panes().primary[1]->FormulaOrEmpty(), "VOL;") << "other indicators stay";
}

// What a pane's indicators were last calculated over; a value no calculation leaves behind marks
// one that was not calculated.
constexpr std::uint32_t kNotCalculated = 999999;

// Live bars of the own series calculate the main indicator at once; the sub panes wait for the
// periodic refresh (view command 8 with 3), which calculates them once.
TEST_F(KLineForm, LiveBarsCalculateTheMainPaneAtOnceAndTheSubPanesAtTheRefresh) {
  std::vector<BarRecord> day(3);
  for (int i = 0; i < 3; ++i)
    day[i] = BarRecord{MakePackedTime(2012, 3, 1 + i), 5000u + i, 4990, 5010u + i, 4980, 10, 0, 0};
  // The bars must be on disk before LoadBars reads them.
  WriteRecords(DataFile("SHFE", "day/cu0601.day"), day);
  TTechForm& f = Make(cu, {"K", "VOL"});
  f.Bars().AttachSeries(0, false);
  f.Bars().LoadBars(false, true, 2);
  const std::uint32_t bars = f.Data().barCount;
  // With no bars the comparisons below would prove nothing.
  ASSERT_GT(bars, 0u);
  CZkIndex& main = *f.Panes().primary[0];
  CZkIndex& sub = *f.Panes().primary[1];
  // Marks both indicators, so that any calculation shows by replacing the value with the real bar
  // count.
  main.BarsEvaluated = sub.BarsEvaluated = kNotCalculated;
  const STKPTR own = f.attributes.stock.Get();
  // A progress of 0 stands for live data, not for a download in progress.
  f.WndProc(f.Handle(), WM_AGENT_DATA, 0, f.Data().series);
  EXPECT_EQ(main.BarsEvaluated, bars);
  EXPECT_EQ(sub.BarsEvaluated, kNotCalculated) << "the sub pane waits for the refresh";
  f.ViewCommand(8, own, 3, 0);
  EXPECT_EQ(sub.BarsEvaluated, bars);
  // Marked again to show that the first refresh cleared the pending state and the second has
  // nothing to calculate.
  sub.BarsEvaluated = kNotCalculated;
  f.ViewCommand(8, own, 3, 0);
  EXPECT_EQ(sub.BarsEvaluated, kNotCalculated) << "nothing was pending any more";
}

// Parameters another window stored for the view's period (or for every period) are loaded and
// calculated; the view's own notice, another period's, or a view showing the spread changes nothing.
TEST_F(KLineForm, ParametersStoredElsewhereReloadTheIndicators) {
  struct Case {
    const char* name;
    bool fromSelf;
    plat::LPARAM cycle;
    bool spread;
    bool reloads;
  };
  const Case cases[] = {
      {"another window, the view's period", false, kCycleDay, false, true},
      {"another window, every period", false, 0, false, true},
      {"another window, another period", false, kCycle30Min, false, false},
      {"the view itself", true, kCycleDay, false, false},
      {"a view showing the spread", false, kCycleDay, true, false},
  };
  for (const Case& c : cases) {
    // Each case gets a new form, so a spread or a reload from one cannot influence the next.
    TTechForm& f = Make(cu, {"K", "VOL"});
    if (c.spread) f.Overlays().StartSpread(al, 3, kSpreadBoth, false);
    CZkIndex& sub = *f.Panes().primary[1];
    sub.BarsEvaluated = kNotCalculated;
    // Any value other than the form's own handle stands for another window; here it is simply the
    // next number.
    const plat::HWND sender = c.fromSelf ? f.Handle() : f.Handle() + 1;
    f.WndProc(f.Handle(), WM_INDEX_PARAM_CHANGED, static_cast<plat::WPARAM>(sender), c.cycle);
    // The marker survives exactly when the indicator was not calculated, so comparing with it
    // tells whether the reload happened.
    EXPECT_EQ(sub.BarsEvaluated != kNotCalculated, c.reloads) << c.name;
  }
}

}  // namespace
}  // namespace zenterm
