/*
 * Checks how the alarm list and its two switches are kept in ALARM.SET: a six-byte tag, a 32-bit
 * word of switches, then records up to the end of the file. The tests build the expected bytes
 * themselves, so the layout is checked apart from the engine's own writing. Making an engine loads
 * the file, so a test writes it first; Save or destroying the engine writes it back.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "alarm_fixture.h"
#include "analysis/core/user_settings.h"
#include "platform/files.h"

namespace zenterm::testing {
namespace {

// Copies the bytes as they lie in memory, so the number has the byte order of the machine.
std::string U32(std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
// Cuts or pads with zero bytes to exactly size: "sh" in 9 bytes gets seven zeros, and a text that
// fills the field has no terminator.
std::string Fixed(const std::string& text, std::size_t size) {
  std::string out = text.substr(0, size);
  out.resize(size, '\0');
  return out;
}

// One record: market folder, code, the five conditions and (with a sound) the ZKAS04 tail.
std::string Record(const std::string& folder, const std::string& code, std::vector<float> conditions,
                   const std::string* sound = nullptr) {
  // 9 + 7 bytes of text and five floats of 4 make 36 bytes; the 260 of the sound path bring a
  // ZKAS04 record to 296.
  std::string r = Fixed(folder, 9) + Fixed(code, 7);
  for (float c : conditions) r += U32(std::bit_cast<std::uint32_t>(c));
  if (sound) r += Fixed(*sound, 260);
  return r;
}

class AlarmFileTest : public AlarmFixture {
 protected:
  std::string File() const { return UserFile(UserSettings(), "ALARM.SET"); }
  void WriteFile(const std::string& bytes) { ASSERT_TRUE(plat::WriteFileAtomic(File(), bytes)); }
  std::string ReadFile() const { return plat::ReadFileBytes(File()).value_or(""); }
};

TEST_F(AlarmFileTest, OlderFileLoadsWhatStillExistsAndIsRewrittenInTheNewForm) {
  const float n = AlarmNotSet();
  // Folder and code are matched without regard to case: "sh" and "CU0601" are found, while 999999
  // is in no name table and is left out.
  WriteFile("ZKAS03" + U32(3) + Record("sh", "600011", {10.5f, n, n, n, n}) +
            Record("SH", "999999", {1, 2, 3, 4, 5}) + Record("SHFE", "CU0601", {n, 20.0f, 5, 100, 2000}));
  MakeEngine();
  ASSERT_EQ(engine->alarms.GetCount(), 2);
  const AlarmData& a = engine->alarms.GetAt(0);
  const AlarmData& b = engine->alarms.GetAt(1);
  EXPECT_EQ(a.stock, STKPTR(0, 0, 1));
  EXPECT_EQ(a.upper, 10.5f);
  EXPECT_FALSE(IsAlarmSet(a.lower));
  EXPECT_EQ(b.stock, STKPTR(1, 0, 0));
  EXPECT_EQ(b.lower, 20.0f);
  EXPECT_EQ(b.amount, 2000.0f);
  EXPECT_EQ(a.sound[0], '\0');
  EXPECT_EQ(b.fired, 0u);
  EXPECT_EQ(engine->soundOn, 1);
  EXPECT_EQ(engine->popupOn, 1);

  engine->Save();
  // An empty path still has to be passed, because a null one would leave out the 260 bytes the new
  // form always has.
  const std::string empty;
  EXPECT_EQ(ReadFile(), "ZKAS04" + U32(3) + Record("SH", "600011", {10.5f, n, n, n, n}, &empty) +
                            Record("SHFE", "cu0601", {n, 20.0f, 5, 100, 2000}, &empty));
}

TEST_F(AlarmFileTest, SoundPathsSurviveOnlyWhileTheirFilesExist) {
  tmp.Write("提示.wav", "RIFF");
  const std::string kept = plat::Utf8ToGbk(tmp.path() + "提示.wav");
  const std::string gone = tmp.path() + "gone.wav";
  // In the word of switches bit 0 is the sound and bit 1 the popup: 1 gives sound without popup, 3
  // gives both.
  WriteFile("ZKAS04" + U32(1) + Record("SH", "600010", {1, 1, 1, 1, 1}, &kept) +
            Record("SH", "600010", {2, 2, 2, 2, 2}, &gone));
  MakeEngine();
  ASSERT_EQ(engine->alarms.GetCount(), 2);
  EXPECT_EQ(engine->alarms.GetAt(0).SoundUtf8(), tmp.path() + "提示.wav");
  EXPECT_EQ(engine->alarms.GetAt(1).SoundUtf8(), "");
  EXPECT_EQ(engine->soundOn, 1);
  EXPECT_EQ(engine->popupOn, 0);
}

TEST_F(AlarmFileTest, SwitchesSurviveWithoutAlarms) {
  WriteFile("ZKAS04" + U32(0));
  MakeEngine();
  EXPECT_EQ(engine->soundOn, 0);
  EXPECT_EQ(engine->popupOn, 0);
  engine->soundOn = 1;
  engine.reset();   // the engine saves as it goes
  EXPECT_EQ(ReadFile(), "ZKAS04" + U32(1));
}

TEST_F(AlarmFileTest, SavingWithoutMarketTablesKeepsTheFile) {
  MakeEngine();
  engine->AddAlarm(Alarm(0, 3, 1.0f));
  engine->Save();
  const std::string saved = ReadFile();
  io.reset();   // the registry is gone
  // Without the tables an alarm's folder and code cannot be looked up, so writing now would lose
  // the saved alarms; the file has to stay as it is.
  engine->Save();
  EXPECT_EQ(ReadFile(), saved);
  EXPECT_EQ(saved.size(), 10u + 296u);
}

TEST_F(AlarmFileTest, UnknownOrShortFilesGiveAnEmptyList) {
  for (const std::string& bytes : {std::string("ZKAS05") + U32(0) + Record("SH", "600010", {1, 1, 1, 1, 1}),
                                   std::string("ZKAS0")}) {
    WriteFile(bytes);
    MakeEngine();
    EXPECT_EQ(engine->alarms.GetCount(), 0);
    // The word in the ZKAS05 file is 0, so a sound switch still at 1 shows that nothing after an
    // unknown tag was used.
    EXPECT_EQ(engine->soundOn, 1);
    engine.reset();
  }
}

TEST_F(AlarmFileTest, LoadStopsAtAHundredAlarms) {
  std::string bytes = "ZKAS03" + U32(3) + Record("XX", "600010", {1, 1, 1, 1, 1});
  for (int i = 0; i < 105; ++i) bytes += Record("SH", "6000" + std::to_string(10 + i % 20), {1, 1, 1, 1, 1});
  WriteFile(bytes);
  MakeEngine();
  EXPECT_EQ(engine->alarms.GetCount(), kMaxAlarms);
}

TEST_F(AlarmFileTest, ReloadArmsFiredAlarmsAndFindsTheirInstrumentsByCode) {
  MakeEngine();
  engine->AddAlarm(Alarm(0, 3, 1.0f));
  engine->CheckQuote(Packed(0, 3), Quote(500));
  ASSERT_NE(engine->alarms.GetAt(0).fired, 0u);
  engine->Save();

  // The name table changes order between save and load.
  std::vector<NameTableEntry> sh;
  // Lists the codes downward from 600014, so 600013 moves from index 3 to index 1.
  for (int i = 0; i < 5; ++i) sh.push_back(Entry(("6000" + std::to_string(14 - i)).c_str(), 0));
  WriteRecords(DataFile("SH", "nametbl.sh"), sh);
  Markets().GetMarket(0)->LoadNameTable();
  // Loading replaces the list; had it added to it, the count below would be 2.
  engine->Load();
  ASSERT_EQ(engine->alarms.GetCount(), 1);
  EXPECT_EQ(engine->alarms.GetAt(0).stock, STKPTR(0, 0, 1));   // 600013
  EXPECT_EQ(engine->alarms.GetAt(0).fired, 0u);
}

}  // namespace
}  // namespace zenterm::testing
