/*
 * Drives the system answers: exchange clocks, margin centre, combination codes and orders, and
 * file downloads with unpacking and the upgrade start. Most tests push hand-written packets
 * through the reception and read the model, the timer state and a fake page object that counts
 * what it was asked to do. A download runs as a chain: the list answer (9002) leads to file
 * requests (9003), whose answers lead to the next file, and the pages are enabled again at the
 * end. The last test runs that chain over a real socket against the simulated back end.
 */
#include "onlinetrade/protocol/answers_system.h"

#include <filesystem>

#include "onlinetrade/protocol/tests/answers_system_fixture.h"
#include "platform/files.h"

namespace deltrex {
namespace {

using testing::G;
namespace fs = std::filesystem;

struct FakeSystemPages : testing::QuietSystemPages {
  int Today() override { return 20261218; }
  // The form stays owned by this fake; a null pointer stands for a form that is not open.
  GeneralFormAnswerState* GeneralOrderForm() override { return dialogOpen ? &dialog : nullptr; }
  void QueryTodayEntrust() override { ++orderQueries; }
  void ShowSettingsPage() override { ++configChanges; }
  // Notes the folder and reports success without starting a program.
  bool StartUpgradeProgram(const std::string& dir, std::string&) override {
    started.push_back(dir);
    return true;
  }
  void CloseMainWindow() override { ++closes; }
  bool dialogOpen = true;
  GeneralFormAnswerState dialog;
  int orderQueries = 0, configChanges = 0, closes = 0;
  std::vector<std::string> started;
};

// Turns a time of day into the fraction of a day that host.now uses: 09:29:59.000 is 34199000 ms
// of 86400000, about 0.3958.
double Clock(int h, int m, int s, int ms) { return (((h * 60 + m) * 60 + s) * 1000 + ms) / 86400000.0; }

// Deletes what an earlier run left under this name, so checks that a file does not exist mean
// something. Two tests must not share a name.
std::string FreshDir(const std::string& name) {
  std::string dir = ::testing::TempDir() + "/" + name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

class SystemAnswersTest : public testing::FamilyAnswersTest {
 protected:
  // Registers in the constructor body, when pages and answers are both built; pages stands first
  // because answers is built from it.
  SystemAnswersTest() { answers.Register(reception); }
  FakeSystemPages pages;
  SystemAnswers answers{Context(), pages};
};

// The local clock reads 09:29:59.000 and the exchange 09:30:00.500, so the plain offset is 1500
// ms. A correction of 200 is added for "2006", giving 1700, and subtracted for "2005", giving
// 1300.
TEST_F(SystemAnswersTest, ExchangeClockOffsetsByBackEndVersion) {
  struct Case {
    const char *version, *correction;
    int offset;
  } cases[] = {{"2006", "0", 1500}, {"2005", "0", 1500}, {"2006", "200", 1700}, {"2005", "200", 1300}};
  for (const Case& c : cases) {
    op.ServerVersion = c.version;
    host.now = Clock(9, 29, 59, 0);
    Answer(5506, std::string("F2|") + c.correction + "|093000500|\r\nF5|0|120000000|\r\n");
    // F2 fills the second slot; F5 lies beyond the four slots and must change none of them.
    EXPECT_EQ(timer.ExchangeTimeOffsets, (std::array<int, 4>{0, c.offset, 0, 0})) << c.version << c.correction;
  }
  // A field that is no number is reported; the rows before it keep their offsets.
  Answer(5506, "F1|0|093001000|\r\nF3|x|093000000|\r\n");
  // 09:30:01.000 less the local 09:29:59.000 gives 2000 ms; the F3 row with "x" leaves its slot at
  // 0.
  EXPECT_EQ(timer.ExchangeTimeOffsets[0], 2000);
  EXPECT_EQ(timer.ExchangeTimeOffsets[2], 0);
  EXPECT_EQ(model.statusHint.Color, TextColor::Red);
}

TEST_F(SystemAnswersTest, MarginCentreCombinationCodesAndSystemInformation) {
  Answer(5507, "C01|K9|secret|\r\n");
  EXPECT_EQ(timer.MarginCentreMode, "1");
  EXPECT_EQ(timer.MarginCentrePassword, "secret");
  // An empty answer is a valid one here and switches the mode to "2".
  Answer(5507, "");
  EXPECT_EQ(timer.MarginCentreMode, "2");

  // A stale entry is planted and the same answer fed twice: two codes at the end prove that the
  // list is replaced and not appended to.
  model.CombineCodeCache[1] = {"old|"};
  for (int i = 0; i < 2; ++i) Answer(5510, "F2|SP m2701&m2705|\r\nF2|SP y2701&y2705|\r\n");
  // The F2 field selects the cache slot and is dropped from the row; the exchange's name in GBK is
  // added as a last field.
  EXPECT_EQ(model.CombineCodeCache[1], (StringList{"SP m2701&m2705|" + G("大连|"), "SP y2701&y2705|" + G("大连|")}));
  EXPECT_EQ(model.combineCodeChoices.Lines.size(), 2u);

  // The caret separates lines and must come out as a line break in the information text.
  op.ProductKind = "A^B";
  Answer(5998, "0|0| |\r\n");
  EXPECT_EQ(model.system.info.Text, "A\r\nB");
  EXPECT_TRUE(op.UpgradeAllowed);
  EXPECT_EQ(model.ActivePage, TradeView::Settings);
  EXPECT_EQ(pages.configChanges, 1);
}

TEST_F(SystemAnswersTest, CombinationCodeCheckAndOrderFocus) {
  // A failed check quotes this code in its text, as the refused answer itself brings no body.
  pages.dialog.CombineContractId = "SP m2701&m2705";
  Answer(5508, "", true, "合约不存在");
  EXPECT_FALSE(pages.dialog.CodeCheckPassed);
  EXPECT_EQ(pages.dialog.CodeCheckText, "检查组合合约代码:SP m2701&m2705失败！");
  Answer(5508, "SP1 | a|b|c|d|0.5|\r\n");
  EXPECT_TRUE(pages.dialog.CodeCheckPassed);
  // The first field arrives as "SP1 " and is stored without the trailing blank.
  EXPECT_EQ(pages.dialog.ArbitCodeFields[0], "SP1");

  struct Case {
    const char *version, *message;
    GeneralFormFocus focus;
  } cases[] = {{"2006", "[251018]委托价格超出涨跌停板", GeneralFormFocus::None},
               {"2006", "[251007]资金不足", GeneralFormFocus::Amount},
               {"2005", "[251007]资金不足", GeneralFormFocus::None}};
  // Of the three refusals just the 251007 message under "2006" moves the focus to the amount; the
  // same text under "2005" leaves it alone. Focus and button are reset per row, so each refusal
  // has to make the order confirmable again by itself.
  for (const Case& c : cases) {
    op.ServerVersion = c.version;
    pages.dialog.Focused = GeneralFormFocus::None;
    pages.dialog.CanConfirm = false;
    Answer(5509, "", true, c.message);
    EXPECT_EQ(pages.dialog.Focused, c.focus) << c.message;
    EXPECT_TRUE(pages.dialog.CanConfirm);
  }
  model.ActivePage = TradeView::Tickets;
  model.ActiveEntrustPage = TradeView::NormalTicket;
  Answer(5509, "9001|\r\n");
  EXPECT_EQ(model.statusHint.Text, "委托发送成功,委托号：9001");
  EXPECT_EQ(pages.dialog.Focused, GeneralFormFocus::Exchange);
  // The count covers the whole test, refusals included, so a query after a refused order would
  // show here.
  EXPECT_EQ(pages.orderQueries, 1);
}

TEST(DownloadNames, OnlyRelativeNamesOfAtMostTwoLevels) {
  struct Case {
    const char* name;
    bool safe;
  } cases[] = {{"a.txt", true},     {"a\\f", true},      {"a\\b\\f", true},  {"a\\b\\c\\f", false},
               {"..\\x", false},    {"a\\..\\x", false}, {"\\x", false},     {"C:x", false},
               {"a/b", false},      {"a\\\\f", false},   {"a\x01", false},   {"", false},
               // The second byte of a double-byte character is no separator.
               {"x\\y\\\x81\\.txt", true}};
  // Backslashes separate folders, with two folders and a file as the limit. In the last name the
  // byte after 0x81 has a backslash's value but belongs to the character; counted as a separator,
  // it would make three levels and reject the name.
  for (const Case& c : cases) EXPECT_EQ(SafeDownloadName(c.name), c.safe) << c.name;
}

TEST_F(SystemAnswersTest, FileListAndFilesWithFoldersAndSpeed) {
  timer.ProgramDir = FreshDir("download_fake");
  // Put into the state of a running download, so finding it true later proves that the answer
  // ended the download.
  model.pagesEnabled = false;
  // A file of size 0 needs no request, and with nothing else listed the download is over at once.
  Answer(9002, "empty.txt|0|20261218|\r\n");
  EXPECT_TRUE(TakeSent().empty());
  EXPECT_TRUE(op.ReadyToSend);
  EXPECT_TRUE(model.pagesEnabled);

  model.pagesEnabled = false;
  Answer(9002, "..\\evil|3|20261218|\r\n");
  EXPECT_TRUE(TakeSent().empty());
  EXPECT_TRUE(model.pagesEnabled);
  // The refused name must leave no trace on disk, not even the download folder.
  EXPECT_FALSE(fs::exists(timer.ProgramDir + "/DownLoad"));

  const std::string big(90000, 'x');
  Answer(9002, "a\\one.txt|3|d|\r\na\\b\\two.txt|" + std::to_string(big.size()) + "|d|\r\n");
  EXPECT_EQ(model.download.fileSize, "3");
  auto sent = TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].first, 9003);
  // The standard prefix fills fields 0 to 3, so the file name is field 4.
  EXPECT_EQ(GetField(sent[0].second, 4), "a\\one.txt");
  // The timeout is off while files are coming in and is armed again after the last one.
  EXPECT_FALSE(op.TimeoutArmed);
  // Three bytes in ten seconds round to 0.00 kb/s. By then the size shown is already that of the
  // second file, which is requested next.
  host.now += 10.0 / 86400;
  Answer(9003, "one");
  EXPECT_EQ(model.download.speedText, "0.00 kb/s");
  EXPECT_EQ(model.download.fileSize, "90,000");
  // 90000 bytes in a hundredth of a second would be about 9 million bytes a second; the display
  // stops at 500 kb/s.
  host.now += 0.01 / 86400;
  Answer(9003, big);
  EXPECT_EQ(model.download.speedText, "500 kb/s");
  EXPECT_EQ(plat::ReadFileBytes(timer.ProgramDir + "/DownLoad/a/one.txt"), "one");
  EXPECT_EQ(plat::ReadFileBytes(timer.ProgramDir + "/DownLoad/a/b/two.txt")->size(), big.size());
  EXPECT_EQ(model.download.filesDone, 2);
  EXPECT_TRUE(model.pagesEnabled);
  EXPECT_TRUE(op.TimeoutArmed);
  // Without a key nothing is started.
  EXPECT_TRUE(pages.started.empty());
  EXPECT_EQ(host.boxes.size(), 1u);

  // A failed file ends the download with the pages usable.
  model.pagesEnabled = false;
  Answer(9002, "c.txt|3|d|\r\n");
  Answer(9003, "", true, "文件不存在");
  EXPECT_TRUE(model.pagesEnabled);
}

TEST(DownloadNames, TheUpgradeKeyIsSixtyFourHexDigitsOfTheSettings) {
  const std::string file = FreshDir("upgrade_key") + "/Deltrex.ini";
  struct Case {
    std::string value;
    bool valid;
  } cases[] = {{std::string(62, 'a') + "0F", true}, {std::string(62, 'a') + "0G", false}, {"abcd", false}, {"", false}};
  for (const Case& c : cases) {
    ASSERT_TRUE(plat::WriteFileAtomic(file, "[Upgrade]\r\nPublicKey=" + c.value + "\r\n"));
    // Two hex digits make one byte, so 64 digits give 32 bytes: 62 times 'a' become 31 bytes of
    // 0xAA and "0F" the last one. The value ending in "0G" has the right length but is rejected
    // for its G.
    auto key = LoadUpgradePublicKey(file);
    EXPECT_EQ(key.has_value(), c.valid) << c.value;
    if (key) EXPECT_EQ(*key, std::string(31, '\xAA') + '\x0F');
  }
}

TEST(Unpack, OnlyExactZzipFilesThreeLevelsDeepAndBounded) {
  std::string dir = FreshDir("unpack");
  fs::create_directories(dir + "/s/t/u");
  std::string packed = sim::deltrex::ZlibCompress("hello");
  for (const char* name : {"/x.Zzip", "/s/y.Zzip", "/s/t/z.Zzip", "/s/t/u/deep.Zzip", "/w.zzip"})
    ASSERT_TRUE(plat::WriteFileAtomic(dir + name, packed));
  // Five files are packed but three count: the root, s and s/t are searched, s/t/u is one level
  // too deep, and the lower-case ".zzip" does not match.
  EXPECT_EQ(UnpackDownloads(dir, 1024), 3);
  EXPECT_EQ(plat::ReadFileBytes(dir + "/x"), "hello");
  EXPECT_TRUE(fs::exists(dir + "/s/y") && fs::exists(dir + "/s/t/z"));
  EXPECT_FALSE(fs::exists(dir + "/s/t/u/deep") || fs::exists(dir + "/w"));
  // "hello" unpacks to 5 bytes, one more than the limit of 4, and passing the limit is an
  // exception rather than a skipped file.
  EXPECT_THROW(UnpackDownloads(dir, 4), std::runtime_error);
}

// One download from the simulated back end: signed files, one packed, one in a folder.
class SimDownload : public testing::SimAnswersTest {
 protected:
  void SetUp() override {
    // Must come first: it starts the back end and sets the port that LogIn connects to.
    SimAnswersTest::SetUp();
    timer.ProgramDir = FreshDir("download_sim");
    ASSERT_TRUE(LogIn(10001, "123456"));
  }
  bool Download(std::string key) {
    SystemAnswers answers{Context(), pages, std::move(key)};
    answers.Register(reception);
    // Ask waits for this flag to become true, so without clearing it the wait would end before the
    // answers arrive.
    model.pagesEnabled = false;
    return Ask(9002, "", [&] { return model.pagesEnabled; });
  }
  FakeSystemPages pages;
};

TEST_F(SimDownload, SignedFilesAreUnpackedAndTheUpgradeStartsOnlyUnderTheRightKey) {
  std::string wrong = sim_->Upgrades().PublicKey();
  // One flipped bit in the key is enough: the four files are still listed, but the program is
  // neither unpacked nor started.
  wrong[0] = static_cast<char>(wrong[0] ^ 1);
  ASSERT_TRUE(Download(wrong));
  EXPECT_EQ(model.download.files.Lines.size(), 4u);
  EXPECT_TRUE(pages.started.empty());
  EXPECT_FALSE(fs::exists(timer.ProgramDir + "/DownLoad/Deltrex.exe"));

  ASSERT_TRUE(Download(sim_->Upgrades().PublicKey()));
  const std::string dir = timer.ProgramDir + "/DownLoad";
  EXPECT_TRUE(fs::exists(dir + "/Help/readme.txt"));
  auto program = plat::ReadFileBytes(dir + "/Deltrex.exe");
  ASSERT_TRUE(program);
  EXPECT_EQ(program->rfind("DELTREX-UPGRADE-PACKAGE", 0), 0u);
  // The starter is given the program folder, not the DownLoad folder below it, and the main window
  // closes once so that the upgrade can take over.
  EXPECT_EQ(pages.started, (std::vector<std::string>{timer.ProgramDir}));
  EXPECT_EQ(pages.closes, 1);
  EXPECT_EQ(model.download.filesDone, 4);
}

}  // namespace
}  // namespace deltrex
