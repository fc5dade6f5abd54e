/*
 * Checks how a chart's indicator parameters are loaded from and saved to a binary file, with an
 * indicator library supplying values the file lacks. The file is a four-byte version followed by
 * fixed-size records, each a 16-byte name and a 16 by 16 table of doubles indexed by parameter,
 * then period slot. The library holds one set of values and the chart copies start with another,
 * 50 throughout, so a result shows which source it came from.
 */
#include "analysis/formula/user_params.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "analysis/formula/tests/index_library_fixture.h"

namespace zenterm::testing {
namespace {

// A chart's copy of the library's MACD-like indicator; the library holds its own values.
class UserParamsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto group = std::make_unique<CZkIndexGroup>();
    group->Append(MakeIndex("MACD", {12, 26, 9}));
    group->Append(MakeIndex("KDJ", {9, 3, 3}));
    library.AddGroup(std::move(group));
  }

  // Gives the parameters the range 1 to 100. Only three parameter names exist, so values may hold
  // at most three numbers.
  static std::unique_ptr<CZkIndex> MakeIndex(const char* name, std::vector<double> values) {
    auto index = std::make_unique<CZkIndex>();
    std::strcpy(index->Name, name);
    const char* names[] = {"P1", "P2", "P3"};
    for (std::size_t p = 0; p < values.size(); ++p) EXPECT_TRUE(index->AddParam(MakeParam(names[p], 1, 100, values[p])));
    return index;
  }
  // A chart's copy whose values differ from the library's.
  static std::unique_ptr<CZkIndex> Chart(const char* name) { return MakeIndex(name, {50, 50, 50}); }

  static std::vector<double> Values(const CZkIndex& index) {
    std::vector<double> out;
    for (std::uint32_t p = 0; p < index.ParamCount; ++p) out.push_back(index.Params[p].Value);
    return out;
  }

  // A file of the records given: name and a value for every parameter and slot.
  std::string FileOf(std::initializer_list<std::pair<const char*, double>> records, std::uint32_t version = 1) {
    std::string file(4, '\0');
    std::memcpy(file.data(), &version, 4);
    for (const auto& [name, value] : records) {
      std::string record(kUserParamRecordSize, '\0');
      // strncpy zero-fills the rest of the 16 bytes; a 16-letter name would fill them with no
      // terminator.
      std::strncpy(record.data(), name, 16);
      for (std::size_t v = 0; v < 256; ++v) std::memcpy(record.data() + 16 + v * 8, &value, 8);
      file += record;
    }
    return file;
  }
  // Computes the byte offset of one double: record 0, parameter 1, slot 8 lies at 4 + 16 + (1 * 16
  // + 8) * 8 = 212. memcpy is used because that position need not be aligned for a double.
  static double Stored(const std::string& file, std::size_t record, std::uint32_t param, std::uint32_t slot) {
    double v = 0;
    std::memcpy(&v, file.data() + 4 + record * kUserParamRecordSize + 16 + (param * 16 + slot) * 8, 8);
    return v;
  }
  std::string File() const { return plat::ReadFileBytes(path).value_or("<missing>"); }

  plat::testing::TempDir tmp;
  const std::string path = tmp.path() + "iparam.dat";
  RecordedNotices notices;
  const UtilSettings theme;
  // Declared last because its initializer uses theme and notices, and members are built in
  // declaration order.
  CZkIndexManager library{IndexLibraryFiles{}, theme, &notices};
};

TEST_F(UserParamsTest, WithoutAFileTheChainTakesTheLibrarysValues) {
  auto chart = Chart("macd");
  chart->Next = Chart("KDJ");
  chart->Next->Next = Chart("NOTINLIB");
  // One call on the head serves the whole Next chain. The chart's "macd" finds the library's
  // "MACD", so letter case does not matter.
  LoadUserParams(*chart, 8, library, path);
  EXPECT_EQ(Values(*chart), (std::vector<double>{12, 26, 9}));
  EXPECT_EQ(Values(*chart->Next), (std::vector<double>{9, 3, 3}));
  EXPECT_EQ(Values(*chart->Next->Next), (std::vector<double>{50, 50, 50})) << "no library indicator: the values stay";
  EXPECT_FALSE(plat::FileExists(path));
}

// A stored value is kept to the parameter's range; one that is no number is the default.
TEST_F(UserParamsTest, StoredValuesAreBoundedByTheirRange) {
  struct Case {
    double stored;
    double loaded;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  // Finite values are clamped to 1 to 100, so 120 gives 100 and -5 gives 1. Infinities are not
  // clamped but replaced by the default 50, like NaN.
  for (const Case& c : {Case{120, 100}, Case{nan, 50}, Case{inf, 50}, Case{-inf, 50}, Case{-5, 1}, Case{42.5, 42.5}}) {
    SCOPED_TRACE(c.stored);
    ASSERT_TRUE(plat::WriteFileAtomic(path, FileOf({{"OTHER", 1}, {"Macd", c.stored}})));
    auto chart = Chart("MACD");
    for (std::uint32_t p = 0; p < 3; ++p) chart->Params[p].DefaultValue = 50;
    chart->Params[0].Value = 7;
    LoadUserParams(*chart, 3, library, path);
    EXPECT_EQ(Values(*chart), (std::vector<double>{c.loaded, c.loaded, c.loaded}));
  }
}

TEST_F(UserParamsTest, SavingOnePeriodKeepsTheLibrarysValuesForTheOthers) {
  auto chart = Chart("MACD");
  ASSERT_TRUE(SaveUserParams(*chart, 8, library, path));
  const std::string file = File();
  ASSERT_EQ(file.size(), 4 + kUserParamRecordSize);
  EXPECT_EQ(Stored(file, 0, 1, 8), 50);
  // Slots other than the saved one are filled from the library, 26 for the second parameter, not
  // from the chart's 50.
  EXPECT_EQ(Stored(file, 0, 1, 7), 26);
  EXPECT_EQ(Stored(file, 0, 1, 0), 26);

  auto period9 = Chart("MACD");
  LoadUserParams(*period9, 9, library, path);
  EXPECT_EQ(Values(*period9), (std::vector<double>{12, 26, 9}));
  auto period8 = Chart("MACD");
  period8->Params[0].Value = 1;
  LoadUserParams(*period8, 8, library, path);
  EXPECT_EQ(Values(*period8), (std::vector<double>{50, 50, 50}));

  // The record is found again (in any letter case) and only the period's column changes.
  auto other = Chart("macd");
  other->Params[2].Value = 77;
  ASSERT_TRUE(SaveUserParams(*other, 9, library, path));
  const std::string changed = File();
  // An equal size shows that the second save reused the existing record instead of appending
  // another.
  ASSERT_EQ(changed.size(), file.size());
  EXPECT_EQ(Stored(changed, 0, 2, 9), 77);
  EXPECT_EQ(Stored(changed, 0, 2, 8), 50);
  EXPECT_EQ(Stored(changed, 0, 2, 10), 9);
}

TEST_F(UserParamsTest, SavingForAllPeriodsFillsEverySlot) {
  ASSERT_TRUE(plat::WriteFileAtomic(path, FileOf({{"KDJ", 5}, {"MACD", 5}})));
  auto chart = Chart("MACD");
  chart->Params[1].Value = 30;
  // Period 0 stands for all periods, so the values go into all 16 slots.
  ASSERT_TRUE(SaveUserParams(*chart, 0, library, path));
  const std::string file = File();
  ASSERT_EQ(file.size(), 4 + 2 * kUserParamRecordSize);
  for (std::uint32_t s = 0; s < 16; ++s) {
    EXPECT_EQ(Stored(file, 1, 1, s), 30) << s;
    EXPECT_EQ(Stored(file, 0, 1, s), 5) << "another indicator's record stays";
  }
}

TEST_F(UserParamsTest, ARecordCutShortAtTheEndGivesWayToTheNewOne) {
  ASSERT_TRUE(plat::WriteFileAtomic(path, FileOf({{"KDJ", 5}}) + std::string(100, 'x')));
  // The 100 stray bytes are less than a record, so the new record starts where they did. Appending
  // after them would shift it off the position at which a reader looks for the second record.
  ASSERT_TRUE(SaveUserParams(*Chart("MACD"), 2, library, path));
  const std::string file = File();
  ASSERT_EQ(file.size(), 4 + 2 * kUserParamRecordSize);
  EXPECT_EQ(Stored(file, 0, 0, 2), 5);
  EXPECT_EQ(std::string(file.data() + 4 + kUserParamRecordSize, 4), "MACD");
  EXPECT_EQ(Stored(file, 1, 0, 2), 50);
}

// A file of another version is no file of this program: it goes aside, never deleted, and the
// next save begins a new one.
TEST_F(UserParamsTest, AFileOfAnotherVersionIsRenamedAside) {
  const std::string other = FileOf({{"MACD", 5}}, 2);
  // The second content is only two bytes, too short for the version field. It needs the explicit
  // length because it contains a zero byte.
  for (const std::string& stored : {other, std::string("\x01\x00", 2)}) {
    ASSERT_TRUE(plat::WriteFileAtomic(path, stored));
    auto chart = Chart("MACD");
    LoadUserParams(*chart, 8, library, path);
    // The chart keeps its own 50s here, whereas with no file at all the library's values are
    // taken.
    EXPECT_EQ(Values(*chart), (std::vector<double>{50, 50, 50}));
    EXPECT_FALSE(plat::FileExists(path));
    EXPECT_EQ(plat::ReadFileBytes(path + ".bad").value_or("<missing>"), stored);
  }
  ASSERT_TRUE(plat::WriteFileAtomic(path, other));
  ASSERT_TRUE(SaveUserParams(*Chart("MACD"), 8, library, path));
  EXPECT_EQ(plat::ReadFileBytes(path + ".bad").value_or("<missing>"), other);
  EXPECT_EQ(File().size(), 4 + kUserParamRecordSize);
  EXPECT_EQ(File().substr(0, 4), std::string("\x01\x00\x00\x00", 4));
}

TEST_F(UserParamsTest, NothingIsStoredForAnIndicatorWithoutNameOrParameters) {
  CZkIndex unnamed;
  EXPECT_TRUE(unnamed.AddParam(MakeParam("P", 0, 1, 1)));
  // Having nothing to store counts as success, while a slot outside 0 to 15 is a failure, as the
  // last check shows.
  EXPECT_TRUE(SaveUserParams(unnamed, 1, library, path));
  CZkIndex bare;
  std::strcpy(bare.Name, "BARE");
  EXPECT_TRUE(SaveUserParams(bare, 1, library, path));
  EXPECT_FALSE(plat::FileExists(path));
  EXPECT_FALSE(SaveUserParams(*Chart("MACD"), 16, library, path)) << "no such period slot";
}

}  // namespace
}  // namespace zenterm::testing
