/*
 * Runs CZkIndexManager against real enciphered library files in a temporary folder. A test
 * composes plain images with ImageBuilder, Put enciphers them at the system and user paths, and
 * Loaded builds a manager and loads both, so the files must be in place before Loaded is called.
 * The results are read back three ways: through the manager's groups and indicators, through the
 * notices it raised, and from the files after a save. Bytes compares files as stored, Plain
 * deciphers them first so that they can be set against an image built here.
 */
#include "analysis/formula/index_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <unistd.h>

#include "analysis/formula/index_library_file.h"
#include "analysis/formula/tests/index_library_fixture.h"
#include "platform/clock.h"
#include "platform/profile.h"

namespace zenterm::testing {
namespace {

// Carried by the definitions that go into the system image and absent from Mine and Own; the flags
// are stored with each indicator, so round trips compare them too.
constexpr std::uint32_t kSystem = IndexSystemIndex;
// RecordedNotices joins kind, caption and text with single spaces; the two spaces at the end
// belong to the message itself.
constexpr char kDamagedUser[] = "error 错误 读取自定义指标配置文件时出现错误。  ";

// The library holds names and texts as GBK, so a non-ASCII literal must be converted before it is
// given to FindGroup or compared with a field.
std::string Gbk(const char* utf8) { return plat::Utf8ToGbk(utf8); }

// A system library of two groups and a user library that lists them too, as a save writes them.
class IndexManagerTest : public IndexLibraryFixture {
 protected:
  // The Chinese texts make stored lengths differ from those of the literals: the four characters
  // of the notes are 12 bytes here in UTF-8 but 8 in the image.
  static StoredDef Kline() {
    StoredDef d("K", "K:CLOSE,KSTICK;", kSystem | IndexChartMain);
    d.description = "K线";
    d.notes = "开高低收";
    return d;
  }
  // The definition with a parameter: its formula divides by N, which only the stored parameter
  // declares, so it compiles only if the parameters are read before compilation.
  static StoredDef Mid() {
    StoredDef d("MID", "MID:(HIGH+LOW)/N;", kSystem);
    d.params = {MakeParam("N", 1, 10, 2)};
    d.description = "中价";
    return d;
  }
  static StoredDef Mine() { return StoredDef("MINE", "A:C-O;", IndexChartOverlay); }
  static StoredDef Own() { return StoredDef("OWN", "X:C;"); }

  // Both files list both groups in the same order, with a group left empty where that file has no
  // indicator for it. A save writes this form, which is why the result can be compared byte for
  // byte.
  void PutCanonical() {
    Put(SystemFile(), ImageBuilder().Group("趋势型").Index(Kline()).Index(Mid()).End().Group("自编").End().bytes());
    Put(UserLibraryFile(), ImageBuilder().Group("趋势型").End().Group("自编").Index(Mine()).End().bytes());
  }
};

// The user's TREND finds the system's Trend whatever the letter case, and its indicators follow
// the system's there. A group that only the user has comes after the system groups.
TEST_F(IndexManagerTest, BothLibrariesLoadCompiledAndAUserGroupJoinsTheSystemGroupOfItsName) {
  Put(SystemFile(), ImageBuilder().Group("Trend").Index(Kline()).End().Group("Osc").Index(Mid()).End().bytes());
  Put(UserLibraryFile(), ImageBuilder().Group("TREND").Index(Mine()).End().Group("Own").Index(Own()).End().bytes());
  bool userRead = false;
  const auto m = Loaded(&userRead);
  EXPECT_TRUE(userRead);
  EXPECT_TRUE(notices.lines.empty());
  EXPECT_EQ(GroupNames(*m), (std::vector<std::string>{"Trend", "Osc", "Own"}));
  EXPECT_EQ(Names(m->FindGroup("trend")), (std::vector<std::string>{"K", "MINE"}));
  // The joined group's count covers indicators from both files, K and MINE.
  EXPECT_EQ(m->FindGroup("TREND")->Count, 2u);
  EXPECT_EQ(m->FindGroup("Other"), nullptr);

  const CZkIndex* k = m->FindIndex("k");
  ASSERT_NE(k, nullptr);
  EXPECT_NE(k->Variables, nullptr) << "compiled";
  EXPECT_FALSE(IndexCompileFailed(*k));
  EXPECT_EQ(k->ChartKind(), static_cast<std::uint32_t>(IndexChartMain));
  EXPECT_EQ(plat::FieldToUtf8(k->Description, sizeof k->Description), "K线");
  EXPECT_STREQ(k->NotesText, Gbk("开高低收").c_str());
  const CZkIndex* mid = m->FindIndex("Mid");
  ASSERT_NE(mid, nullptr);
  ASSERT_EQ(mid->ParamCount, 1u);
  EXPECT_EQ(mid->Params[0].Value, 2);

  // Counting through the groups: Trend K, MINE; Osc MID; Own OWN.
  const char* order[] = {"K", "MINE", "MID", "OWN"};
  for (std::uint32_t n = 0; n < 4; ++n) {
    ASSERT_NE(m->IndexAt(n), nullptr) << n;
    EXPECT_STREQ(m->IndexAt(n)->Name, order[n]);
  }
  EXPECT_EQ(m->IndexAt(4), nullptr);
}

TEST_F(IndexManagerTest, WithoutAUserLibraryTheSystemLibraryLoadsSilently) {
  Put(SystemFile(), ImageBuilder().Group("Trend").Index(Kline()).End().bytes());
  // Starts as the opposite of the expected result, so that the false below must come from Load. A
  // missing user file is reported only this way, with no notice.
  bool userRead = true;
  const auto m = Loaded(&userRead);
  EXPECT_FALSE(userRead);
  EXPECT_TRUE(notices.lines.empty());
  EXPECT_NE(m->FindIndex("K"), nullptr);
}

TEST_F(IndexManagerTest, LoadThenSaveWritesBothFilesByteForByte) {
  PutCanonical();
  // Comparing the enciphered bytes works because the same key and image give the same file.
  const std::string system = Bytes(SystemFile()), user = Bytes(UserLibraryFile());
  const auto m = Loaded();
  ASSERT_EQ(m->Save(), "");
  EXPECT_EQ(Bytes(SystemFile()), system);
  EXPECT_EQ(Bytes(UserLibraryFile()), user);
  // Put made cfg/ZkIndexS.dat while Files names cfg/zkindexs.dat for the save. Writing to the
  // literal name on a case-sensitive file system would leave two entries here.
  EXPECT_EQ(plat::ListDir(tmp.path() + "cfg").size(), 1u) << "the save found the system file in another letter case";
}

// A merged library is written as one: every group in both files, each indicator in its own file,
// the group as the system library spells it; loading and saving that again changes nothing.
TEST_F(IndexManagerTest, AMergedLibrarySavesOnceAndThenRoundTrips) {
  Put(SystemFile(), ImageBuilder().Group("Trend").Index(Kline()).End().bytes());
  Put(UserLibraryFile(), ImageBuilder().Group("trend").Index(Mine()).End().Group("Own").End().bytes());
  ASSERT_EQ(Loaded()->Save(), "");
  // Own gains an empty entry in the system file, and the user's trend takes the spelling Trend.
  EXPECT_EQ(Plain(SystemFile()), ImageBuilder().Group("Trend").Index(Kline()).End().Group("Own").End().bytes());
  EXPECT_EQ(Plain(UserLibraryFile()), ImageBuilder().Group("Trend").Index(Mine()).End().Group("Own").End().bytes());

  // Taken after the first save: the second save is measured against the first, not against the
  // files as they were put.
  const std::string system = Bytes(SystemFile()), user = Bytes(UserLibraryFile());
  const auto again = Loaded();
  EXPECT_EQ(GroupNames(*again), (std::vector<std::string>{"Trend", "Own"}));
  ASSERT_EQ(again->Save(), "");
  EXPECT_EQ(Bytes(SystemFile()), system);
  EXPECT_EQ(Bytes(UserLibraryFile()), user);
  EXPECT_TRUE(notices.lines.empty());
}

// A formula of a newer program (or none at all) does not compile: the indicator stays with its
// stored text, is reported once, refuses to be copied into a chart and is saved again unchanged.
TEST_F(IndexManagerTest, AnIndicatorThatNoLongerCompilesIsKeptAndSavedAgain) {
  // Each stored field is filled, so comparing the image after the save covers parameters, texts,
  // password and flags of an indicator that has no compiled form.
  StoredDef newer("NEWER", "x:newfunc(c);", IndexChartOverlay);
  newer.params = {MakeParam("P", 0, 9, 3)};
  newer.description = "新版";
  newer.notes = "说明";
  newer.password = "pw";
  const StoredDef empty("EMPTY", "");
  Put(SystemFile(), ImageBuilder().Group("Trend").Index(Kline()).End().bytes());
  // The only group is the system's own, spelled alike, so the save has no group to add and must
  // reproduce this image exactly.
  const std::string userImage = ImageBuilder().Group("Trend").Index(newer).Index(empty).End().bytes();
  Put(UserLibraryFile(), userImage);
  const auto m = Loaded();
  // Two indicators fail to compile, yet one warning stands for both.
  EXPECT_EQ(notices.lines, (std::vector<std::string>{
                               "warning 提示 部分技术分析指标未能导入，这些指标可能是由较新版本的软件所生成。  "}));

  const CZkIndex* kept = m->FindIndex("NEWER");
  ASSERT_NE(kept, nullptr);
  EXPECT_TRUE(IndexCompileFailed(*kept));
  EXPECT_EQ(kept->Variables, nullptr);
  EXPECT_STREQ(kept->FormulaText, "x:newfunc(c);");
  EXPECT_STREQ(kept->Password, "pw");
  EXPECT_EQ(kept->Flags, static_cast<std::uint32_t>(IndexChartOverlay));
  ASSERT_EQ(kept->ParamCount, 1u);
  EXPECT_EQ(kept->Params[0].Value, 3);
  EXPECT_STREQ(kept->NotesText, Gbk("说明").c_str());
  ASSERT_NE(m->FindIndex("EMPTY"), nullptr);
  EXPECT_TRUE(IndexCompileFailed(*m->FindIndex("EMPTY")));

  // The refusal leaves its reason in the caller's index: an unknown function here, an empty
  // formula below.
  CZkIndex copy;
  EXPECT_FALSE(m->LoadIndex("newer", copy));
  EXPECT_STREQ(copy.ErrorText, Gbk("不支持此函数。").c_str());
  CZkIndex none;
  EXPECT_FALSE(m->LoadIndex("EMPTY", none));
  EXPECT_STREQ(none.ErrorText, Gbk("指标公式不能为空。").c_str());

  ASSERT_EQ(m->Save(), "");
  EXPECT_EQ(Plain(UserLibraryFile()), userImage);
}

TEST_F(IndexManagerTest, LoadIndexGivesACompiledCopyOrSaysTheNameIsUndefined) {
  PutCanonical();
  const auto m = Loaded();
  CZkIndex copy;
  ASSERT_TRUE(m->LoadIndex("mid", copy));
  EXPECT_STREQ(copy.Name, "MID");
  EXPECT_NE(copy.Variables, nullptr);
  EXPECT_NE(&copy, m->FindIndex("MID"));

  CZkIndex unknown;
  EXPECT_FALSE(m->LoadIndex("NOSUCH", unknown));
  char text[64];
  // Neither start value is the expected zero, so GetError has to write both.
  std::int32_t pos = -1;
  std::uint32_t len = 9;
  unknown.GetError(text, sizeof text, &pos, &len);
  EXPECT_EQ(plat::GbkToUtf8(text), "指标未定义");
  EXPECT_EQ(pos, 0);
  EXPECT_EQ(len, 0u);
  EXPECT_EQ(unknown.Variables, nullptr);
}

// A draw statement's theme colour is copied when its formula compiles: the library's own copy
// keeps the colour of the load, a chart's copy takes the theme as it is when the chart loads it.
TEST_F(IndexManagerTest, ADrawStatementTakesTheThemeColourOfItsCompilation) {
  const StoredDef bars("BARS", "DRAWBARLINE(H,O,L,C),COLORSYSCOLOR5;", kSystem);
  Put(SystemFile(), ImageBuilder().Group("Trend").Index(bars).End().bytes());
  // Must be set before Loaded, because the load compiles the formula and the draw statement takes
  // its colour then.
  theme.colors[5] = 0x112233;
  const auto m = Loaded();
  const CZkIndex* stored = m->FindIndex("BARS");
  ASSERT_NE(stored, nullptr);
  ASSERT_NE(stored->DrawStatements, nullptr);
  EXPECT_EQ(stored->DrawStatements->Color, 0x112233u);

  // The theme is changed in place after the manager was built. The new colour in the copy below
  // shows that the manager refers to this object and holds no snapshot of it.
  theme.colors[5] = 0x445566;
  EXPECT_EQ(stored->DrawStatements->Color, 0x112233u);
  CZkIndex copy;
  ASSERT_TRUE(m->LoadIndex("bars", copy));
  ASSERT_NE(copy.DrawStatements, nullptr);
  EXPECT_EQ(copy.DrawStatements->Color, 0x445566u);
}

TEST_F(IndexManagerTest, IndexAtTrustsNoCountBeyondItsChain) {
  CZkIndexManager m(Files(), theme, &notices);
  auto group = std::make_unique<CZkIndexGroup>();
  group->Append(std::make_unique<CZkIndex>());
  // The count claims three while the chain holds one: place 1 is within the count but off the
  // chain, place 3 is past both.
  group->Count = 3;
  m.AddGroup(std::move(group));
  EXPECT_NE(m.IndexAt(0), nullptr);
  EXPECT_EQ(m.IndexAt(1), nullptr);
  EXPECT_EQ(m.IndexAt(3), nullptr);
}

// Lengths, counts and markers the bytes left cannot hold: the file is refused whole (nothing of it
// half read), the user's goes aside so that a save cannot lose what it still holds, and a system
// library that could not be read is never replaced by an empty one.
TEST_F(IndexManagerTest, ADamagedFileIsRefusedWhole) {
  struct Case {
    const char* what;
    std::string image;
  };
  // An intact indicator stands before the damaged one. A reader that kept what it had read so far
  // would leave MINE in the library, which the checks below rule out.
  const auto with = [](StoredDef d) { return ImageBuilder().Group("Mine").Index(Mine()).Index(d).End().bytes(); };
  StoredDef longDescription = Mine(), manyParams = Mine(), longFormula = Mine();
  // Close to the 32-bit limit, so that an offset plus this length would wrap: 100 + 0xFFFFFFF0
  // gives 84 in 32 bits, which looks like a place inside the file.
  longDescription.descriptionLength = 0xFFFFFFF0u;
  // 2^27 records of 32 bytes are already 2^32 bytes, so a byte total computed in 32 bits would
  // wrap to a small number and pass a size check.
  manyParams.paramCount = 0x08000000u;
  longFormula.formulaLength = 1000;
  // After an indicator comes 1 for another one or 0 for the end of the group; 2 is neither.
  std::string badMarker = ImageBuilder().Group("Mine").Index(Mine()).bytes() + '\x02';
  std::string noEnd = ImageBuilder().Group("Mine").Index(Mine()).bytes();
  std::string cut = with(Mine());
  // The image ends with notes length (4 bytes), no notes, flags (4) and the end marker (1). Six
  // bytes less takes the marker, the flags and the last byte of the notes length.
  cut.resize(cut.size() - 6);
  const Case cases[] = {
      {"description longer than the file", with(longDescription)},
      {"parameters beyond the file", with(manyParams)},
      {"formula beyond the file", with(longFormula)},
      {"a marker other than 0 and 1", badMarker},
      {"a group without its end", noEnd},
      {"an indicator cut short", cut},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    notices.lines.clear();
    // Removed so that the check of the .bad file can only be met by this round's load.
    plat::RemoveFile(UserLibraryFile() + ".bad");
    // Written anew in each round, since the second half of the round before put a damaged image
    // there.
    Put(SystemFile(), ImageBuilder().Group("Trend").Index(Kline()).End().bytes());
    Put(UserLibraryFile(), c.image);
    // Read before the load, which moves the file away.
    const std::string damaged = Bytes(UserLibraryFile());
    bool userRead = true;
    auto m = Loaded(&userRead);
    EXPECT_FALSE(userRead);
    EXPECT_EQ(notices.lines, std::vector<std::string>{kDamagedUser});
    EXPECT_EQ(m->FindIndex("MINE"), nullptr);
    EXPECT_NE(m->FindIndex("K"), nullptr);
    EXPECT_FALSE(plat::FileExists(UserLibraryFile()));
    EXPECT_EQ(Bytes(UserLibraryFile() + ".bad"), damaged);

    // The same damage in the system library: its message, the user's indicators all the same,
    // and a save that leaves the system file as it was.
    notices.lines.clear();
    Put(SystemFile(), c.image);
    Put(UserLibraryFile(), ImageBuilder().Group("Own").Index(Own()).End().bytes());
    const std::string system = Bytes(SystemFile());
    m = Loaded(&userRead);
    EXPECT_TRUE(userRead);
    EXPECT_EQ(notices.lines, std::vector<std::string>{"error 错误 系统指标配置文件出错，请重新安装本软件。  "});
    EXPECT_EQ(m->FindIndex("MINE"), nullptr);
    EXPECT_NE(m->FindIndex("OWN"), nullptr);
    // Leaving the unreadable system file alone is no failure: the save still returns an empty
    // message.
    EXPECT_EQ(m->Save(), "");
    EXPECT_EQ(Bytes(SystemFile()), system);
  }
}

TEST_F(IndexManagerTest, AUserLibraryOfAnotherKeyOrKindGoesAside) {
  Put(SystemFile(), ImageBuilder().Group("Trend").Index(Kline()).End().bytes());
  struct Case {
    const char* what;
    std::string image;
    const char* key;
    std::vector<std::string> notices;
  };
  // A file that does not decipher brings the error notice, while one that deciphers to another
  // kind or version goes aside without a word. The magic differs only in the case of its last
  // letter, so the comparison is exact.
  const Case cases[] = {
      {"another key", ImageBuilder().Group("Own").End().bytes(), "Another-Key-1234", {kDamagedUser}},
      {"another kind", ImageBuilder("ZkIndeX", 1).Group("Own").End().bytes(), kTestLibraryKey, {}},
      {"another version", ImageBuilder("ZkIndex", 2).Group("Own").End().bytes(), kTestLibraryKey, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    notices.lines.clear();
    Put(UserLibraryFile(), c.image, c.key);
    const std::string stored = Bytes(UserLibraryFile());
    bool userRead = true;
    const auto m = Loaded(&userRead);
    EXPECT_FALSE(userRead);
    EXPECT_EQ(notices.lines, c.notices);
    EXPECT_NE(m->FindIndex("K"), nullptr);
    // The .bad file of the round before is still there, so each load also has to replace an older
    // one.
    EXPECT_EQ(Bytes(UserLibraryFile() + ".bad"), stored);
  }
}

TEST_F(IndexManagerTest, WithoutASystemLibraryTheUserLibraryStillLoadsAndNoneIsWritten) {
  Put(UserLibraryFile(), ImageBuilder().Group("Own").Index(Own()).End().bytes());
  bool userRead = false;
  const auto m = Loaded(&userRead);
  EXPECT_TRUE(userRead);
  // A missing system file has its own message, different from that of a damaged one.
  EXPECT_EQ(notices.lines, std::vector<std::string>{"error 错误 读取系统指标配置文件时出现错误，请重新安装本软件。  "});
  EXPECT_NE(m->FindIndex("OWN"), nullptr);
  EXPECT_EQ(m->Save(), "");
  EXPECT_FALSE(plat::FileExists(SystemFile()));
  EXPECT_TRUE(plat::FileExists(UserLibraryFile()));
}

// The process dies after the new library is written beside the old one and before the rename.
TEST_F(IndexManagerTest, ACrashBeforeTheRenameLeavesTheOldLibrary) {
  // In this style the test program is started anew for the child, so the lines before EXPECT_EXIT
  // run there as well.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  PutCanonical();
  const std::string user = Bytes(UserLibraryFile());
  const std::string userFolder = tmp.path() + "user/";
  const auto m = Loaded();
  // Makes the library differ from the stored file, so that a finished save would show in the
  // bytes.
  m->FindGroup(Gbk("自编"))->Append(std::make_unique<CZkIndex>());
  EXPECT_EXIT(
      {
        plat::testhooks::SetBeforeRenameHook([&](const std::string& temp) {
          // Only a temporary file in the user folder ends the process; a rename for the system
          // file goes through. _exit runs no destructors, as in a crash, and code 7 tells this
          // exit from an ordinary one.
          if (temp.rfind(userFolder, 0) == 0) _exit(7);
        });
        (void)m->Save();
      },
      ::testing::ExitedWithCode(7), "");
  EXPECT_EQ(Bytes(UserLibraryFile()), user);
  EXPECT_EQ(Names(Loaded()->FindGroup(Gbk("自编"))), std::vector<std::string>{"MINE"});
}

// The worker shows nothing: its failure waits for whoever joins it, and the listener hears of it.
TEST_F(IndexManagerTest, AFailedSaveOnTheWorkerIsKeptForTheCaller) {
  PutCanonical();
  IndexLibraryFiles files = Files();
  // The folder does not exist, so the user file cannot be opened, while the system path stays
  // valid.
  files.userFile = tmp.path() + "no/such/folder/zkindexu.dat";
  CZkIndexManager m(files, theme, &notices);
  (void)m.Load();
  // Atomic because the worker calls the listener while this thread goes on.
  std::atomic<int> heard{0};
  m.SetSaveListener([&] { ++heard; });
  ASSERT_TRUE(m.SaveAsync());
  // Waiting also takes the failure out of the manager, so TakeSaveFailure finds nothing
  // afterwards.
  EXPECT_EQ(m.WaitForSave().value_or("<none>"), "保存指标时出现错误：打开文件失败。  ");
  EXPECT_EQ(heard, 1);
  EXPECT_FALSE(m.TakeSaveFailure().has_value()) << "taken once";
  EXPECT_TRUE(notices.lines.empty());
}

// A save asked for while a dialog holds the library waits for it, and writes what the dialog left.
TEST_F(IndexManagerTest, TheSaveWorkerWaitsForTheLibraryLock) {
  PutCanonical();
  const auto m = Loaded();
  {
    // The block must end before WaitForSave: the worker needs this lock, and joining it while
    // holding the lock would never return.
    EAutoLock lock(m->Lock());
    ASSERT_TRUE(m->SaveAsync());
    // A second request while the first is still waiting is accepted too.
    ASSERT_TRUE(m->SaveAsync());
    // Gives the worker time to reach the lock. A worker that ignored it would by now have written
    // the library without LATE.
    plat::SleepMs(50);
    auto own = std::make_unique<CZkIndex>();
    std::strcpy(own->Name, "LATE");
    m->FindGroup(Gbk("自编"))->Append(std::move(own));
  }
  EXPECT_FALSE(m->WaitForSave().has_value());
  // Loaded reads the files afresh, so LATE must have reached the disk.
  EXPECT_NE(Loaded()->FindIndex("LATE"), nullptr);
}

TEST_F(IndexManagerTest, TheLibraryKeyIsASettingOfTheInstallation) {
  ASSERT_TRUE(plat::MakeDirs(tmp.path() + "bin"));
  // The settings are looked up in cfg beside the program folder, here the temporary one. The
  // override belongs to the process and would outlast the fixture.
  plat::SetProgramDirOverride(tmp.path() + "bin");
  const std::string setting = tmp.path() + "cfg/SETTING.INI";
  struct Case {
    const char* value;
    const char* key;
  };
  // The round without a value must come first, as later rounds leave theirs in the file. The last
  // value has 17 letters, one more than the default key, and is passed over for the default.
  for (const Case& c : {Case{nullptr, kDefaultIndexLibraryKey}, Case{"Own-Key", "Own-Key"},
                        Case{"", kDefaultIndexLibraryKey}, Case{"seventeen-letters", kDefaultIndexLibraryKey}}) {
    if (c.value) {
      ASSERT_TRUE(plat::IniWriteString(setting, "Formula", "LibraryKey", c.value));
    }
    EXPECT_EQ(ReadIndexLibraryKey(), c.key) << (c.value ? c.value : "(none)");
  }
  plat::SetProgramDirOverride("");
  EXPECT_EQ(std::strlen(kDefaultIndexLibraryKey), 16u);
}

}  // namespace
}  // namespace zenterm::testing
