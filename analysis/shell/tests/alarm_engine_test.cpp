/*
 * Takes the price alarm engine from an incoming quote to its fired marks, queued sounds and
 * messages to the main frame. The AlarmEngineTest cases stop the sound thread first, so what
 * CheckQuote queues can be compared; the AlarmSoundThreadTest cases look at what the recording
 * player was given. A fired alarm does not fire again until ClearFiredMarks arms it, so tests that
 * fire one twice call that in between. The time source and the memory failure hook outlive an
 * engine and have to be set back to null.
 */
#include <gtest/gtest.h>

#include <functional>

#include "alarm_fixture.h"
#include "analysis/core/mem_alloc.h"
#include "analysis/core/zen_messages.h"
#include "platform/clock.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/testing/test_support.h"

namespace zenterm::testing {
namespace {

using Flags = std::uint32_t;
// Given as a price limit, it leaves that condition off. NaN is unequal even to itself, so a limit
// cannot be tested for it with ==.
const float kNaN = AlarmNotSet();

class AlarmEngineTest : public AlarmFixture {
 protected:
  void SetUp() override {
    AlarmFixture::SetUp();
    MakeEngine();
    engine->StopSoundThread();   // sounds stay queued where the tests can see them
  }
};

// The quote holds the price as a whole number to be divided by the market's divisor: 1050 in a
// market with divisor 100 is 10.50. The flags are the exact set expected, and 0 means that the
// alarm must not fire.
struct ConditionCase {
  const char* name;
  AlarmData alarm;
  RealQuote quote;
  Flags fired;
};

// Market 0 (SH) has divisor 100.
TEST_F(AlarmEngineTest, EachConditionFiresAtItsThreshold) {
  // Starts with both price limits off, so only the condition put in by the caller can fire.
  auto with = [](std::function<void(AlarmData&)> set) {
    AlarmData a = Alarm(0, 0, kNaN);
    set(a);
    return a;
  };
  // The limit 10.3f is really about 10.3000002, so 1030 / 100 worked out in double precision would
  // fall just short of it, yet the alarm must fire. In the last case the volume of 10 meets the
  // limit of 0, but a last price of 0 keeps the alarm from firing.
  const ConditionCase cases[] = {
      {"upper reached", Alarm(0, 0, 10.5f), Quote(1050), kAlarmAboveUpper},
      {"upper not reached", Alarm(0, 0, 10.5f), Quote(1049), 0},
      {"upper that is no exact float", Alarm(0, 0, 10.3f), Quote(1030), kAlarmAboveUpper},
      {"lower met when equal", Alarm(0, 0, kNaN, 10.5f), Quote(1050), kAlarmBelowLower},
      {"lower not met above", Alarm(0, 0, kNaN, 10.5f), Quote(1051), 0},
      {"both price limits", Alarm(0, 0, 10.0f, 12.0f), Quote(1100), kAlarmAboveUpper | kAlarmBelowLower},
      {"last trade volume", with([](AlarmData& a) { a.lastVolume = 50; }), Quote(1, 50), kAlarmLastVolume},
      {"last trade volume below", with([](AlarmData& a) { a.lastVolume = 50; }), Quote(1, 49), 0},
      {"total volume", with([](AlarmData& a) { a.volume = 1000; }), Quote(1, 0, 1000), kAlarmVolume},
      {"amount", with([](AlarmData& a) { a.amount = 5e6f; }), Quote(1, 0, 0, 5e6f), kAlarmAmount},
      {"no trade yet", with([](AlarmData& a) { a.volume = 0; }), Quote(0, 0, 10), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine->alarms.RemoveAll();
    ASSERT_EQ(engine->AddAlarm(c.alarm), 0);
    // The return value counts alarms, not conditions: 11.00 meets both an upper limit of 10 and a
    // lower limit of 12, which sets two flags but counts as 1.
    EXPECT_EQ(engine->CheckQuote(Packed(0, 0), c.quote), c.fired ? 1 : 0);
    EXPECT_EQ(engine->alarms.GetAt(0).fired, c.fired);
  }
}

TEST_F(AlarmEngineTest, FiresOncePerAlarmOnlyForItsOwnInstrument) {
  engine->AddAlarm(Alarm(0, 1, 5.0f));
  engine->AddAlarm(Alarm(1, 0, 5.0f));   // same index, other market: divisor 100 there too
  plat::SetUnixTimeSource([] { return UnixOf(2012, 3, 5, 2, 0); });
  EXPECT_EQ(engine->CheckQuote(Packed(0, 1), Quote(600)), 1);
  const AlarmTime first = engine->alarms.GetAt(0).firedAt;
  // A later clock for the second quote: if the alarm fired again, its firing time would change and
  // the byte comparison below would show it.
  plat::SetUnixTimeSource([] { return UnixOf(2012, 3, 5, 3, 30); });
  EXPECT_EQ(engine->CheckQuote(Packed(0, 1), Quote(700)), 0);
  plat::SetUnixTimeSource(nullptr);

  EXPECT_EQ(std::memcmp(&engine->alarms.GetData()[0].firedAt, &first, sizeof first), 0);
  EXPECT_NE(first.year, 0);
  EXPECT_EQ(engine->alarms.GetAt(1).fired, 0u);
  EXPECT_EQ(engine->PendingSounds().size(), 6u);   // one firing: beep and default sound, 3 times

  engine->ClearFiredMarks();
  EXPECT_EQ(engine->alarms.GetAt(0).fired, 0u);
  EXPECT_EQ(engine->CheckQuote(Packed(0, 1), Quote(700)), 1);
}

TEST_F(AlarmEngineTest, QueuesSoundsByTheSoundSwitch) {
  const std::string wave = tmp.path() + "提示.wav";
  tmp.Write("提示.wav", "RIFF");
  AlarmData own = Alarm(0, 2, 1.0f);
  own.SetSoundUtf8(wave);
  // PendingSounds gives paths in GBK, so the expected UTF-8 path is converted before comparing.
  const std::string waveGbk = plat::Utf8ToGbk(wave);
  AlarmData missing = Alarm(0, 3, 1.0f);
  missing.SetSoundUtf8(tmp.path() + "gone.wav");

  struct Case {
    const char* name;
    AlarmData alarm;
    std::uint8_t soundOn;
    std::vector<std::string> queued;
  };
  const Case cases[] = {
      {"missing file: beep and the default",
       missing,
       1,
       {"BEP", kDefaultAlarmSound, "BEP", kDefaultAlarmSound, "BEP", kDefaultAlarmSound}},
      {"own sound first", own, 1, {waveGbk, "BEP", waveGbk, "BEP", waveGbk, "BEP"}},
      {"sound off: silent, the beep too", own, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Sounds of the case before would otherwise still be queued, because no thread takes them out.
    engine->StopSounds();
    engine->alarms.RemoveAll();
    engine->soundOn = c.soundOn;
    engine->AddAlarm(c.alarm);
    // The result is 1 with the sound off too: the switch silences an alarm but does not keep it
    // from firing.
    EXPECT_EQ(engine->CheckQuote(c.alarm.stock.Packed(), Quote(500)), 1);
    EXPECT_EQ(engine->PendingSounds(), c.queued);
  }
  engine->StopSounds();
  EXPECT_TRUE(engine->PendingSounds().empty());
}

TEST_F(AlarmEngineTest, AFullSlotPoolDropsFurtherSounds) {
  const std::string wave = tmp.path() + "a.wav";
  tmp.Write("a.wav", "RIFF");
  for (int i = 0; i < 25; ++i) {
    AlarmData a = Alarm(0, 4, 1.0f);
    a.SetSoundUtf8(wave);
    engine->AddAlarm(a);
  }
  EXPECT_EQ(engine->CheckQuote(Packed(0, 4), Quote(500)), 25);
  const auto queued = engine->PendingSounds();
  // Three plays of 25 waves would need 75 places even without beeps, but the queue ends at 60. The
  // beep comes after the alarms' own waves, so it finds no place left, while all 25 alarms still
  // count as fired.
  EXPECT_EQ(queued.size(), 60u);
  EXPECT_EQ(std::count(queued.begin(), queued.end(), "BEP"), 0);
}

TEST_F(AlarmEngineTest, TellsTheWindowsAndTheFrame) {
  struct Windows : AlarmWindowHooks {
    bool triggeredVisible = false, listVisible = false;
    int triggeredRefreshes = 0, listRefreshes = 0;
    bool TriggeredWindowVisible() const override { return triggeredVisible; }
    void RefreshTriggeredWindow() override { ++triggeredRefreshes; }
    bool ListWindowVisible() const override { return listVisible; }
    void RefreshListWindow() override { ++listRefreshes; }
  } windows;
  // The engine keeps a pointer to this local object, so it is taken back at the end of the test,
  // before the fixture destroys the engine.
  engine->SetWindows(&windows);

  engine->AddAlarm(Alarm(0, 5, 1.0f));
  engine->CheckQuote(Packed(0, 5), Quote(100));
  EXPECT_EQ(FrameMessages(), (std::vector<plat::UINT>{WM_SHOW_ALARMS, WM_SUBSCRIBE}));

  frame.seen.clear();
  // With the windows on screen, a firing refreshes each of them once and WM_SHOW_ALARMS is not
  // sent.
  windows.triggeredVisible = windows.listVisible = true;
  engine->ClearFiredMarks();
  engine->CheckQuote(Packed(0, 5), Quote(100));
  EXPECT_EQ(FrameMessages(), std::vector<plat::UINT>{WM_SUBSCRIBE});
  EXPECT_EQ(windows.triggeredRefreshes, 1);
  EXPECT_EQ(windows.listRefreshes, 1);

  frame.seen.clear();
  windows.triggeredVisible = false;
  // Hidden window and popup switched off: the firing neither opens the window nor refreshes it.
  engine->popupOn = 0;
  engine->ClearFiredMarks();
  engine->CheckQuote(Packed(0, 5), Quote(100));
  EXPECT_EQ(FrameMessages(), std::vector<plat::UINT>{WM_SUBSCRIBE});

  frame.seen.clear();
  engine->CheckQuote(Packed(0, 5), Quote(100));   // already fired: nothing at all
  EXPECT_TRUE(FrameMessages().empty());
  engine->SetWindows(nullptr);
}

TEST_F(AlarmEngineTest, HoldsAtMostAHundredAlarms) {
  // AddAlarm returns the index of the new alarm. The instruments repeat after 30, so one
  // instrument may carry several alarms.
  for (int i = 0; i < kMaxAlarms; ++i) ASSERT_EQ(engine->AddAlarm(Alarm(0, i % 30, 1.0f)), i);
  EXPECT_EQ(engine->AddAlarm(Alarm(0, 0, 1.0f)), -1);
  // Valid indexes run from 0 to kMaxAlarms - 1, so this is the first one past the end.
  EXPECT_FALSE(engine->RemoveAlarm(kMaxAlarms));
  EXPECT_FALSE(engine->RemoveAlarm(-1));
  EXPECT_TRUE(engine->RemoveAlarm(0));
  EXPECT_EQ(engine->alarms.GetCount(), kMaxAlarms - 1);
  // Removing moves the later alarms down: the one added second, on instrument 1, is now at 0.
  EXPECT_EQ(engine->alarms.GetAt(0).stock.index, 1);
}

TEST_F(AlarmEngineTest, AddingArmsTheAlarm) {
  AlarmData a = Alarm(0, 0, 1.0f);
  // A mark left over from an earlier firing; if AddAlarm kept it, the new alarm would count as
  // fired and stay quiet.
  a.fired = kAlarmAboveUpper;
  a.firedAt.year = 2012;
  engine->AddAlarm(a);
  EXPECT_EQ(engine->alarms.GetAt(0).fired, 0u);
  EXPECT_EQ(engine->alarms.GetAt(0).firedAt.year, 0);
}

// ---- The sound thread

class AlarmSoundThreadTest : public AlarmFixture {};

TEST_F(AlarmSoundThreadTest, PlaysEveryFirstPlayBeforeTheSecondAndThird) {
  MakeEngine({5, 0});
  engine->AddAlarm(Alarm(0, 0, 1.0f));
  engine->CheckQuote(Packed(0, 0), Quote(500));
  const std::string beep = "beep 597 500";
  const std::vector<std::string> expected = {beep, kDefaultAlarmSound, beep, kDefaultAlarmSound, beep,
                                             kDefaultAlarmSound};
  EXPECT_TRUE(plat::testing::PumpUntil([&] { return sounds->Played().size() >= 6; }));
  // Leaves time for a seventh sound to turn up, which the comparison below would then catch.
  plat::SleepMs(30);
  EXPECT_EQ(sounds->Played(), expected);
  EXPECT_TRUE(engine->PendingSounds().empty());
}

TEST_F(AlarmSoundThreadTest, StoppingCutsALongWaveShort) {
  // Set before the engine is made, because the player reads waveMs without taking the lock.
  sounds->waveMs = 20000;
  const std::string wave = tmp.path() + "long.wav";
  tmp.Write("long.wav", "RIFF");
  MakeEngine({5, 0});
  AlarmData a = Alarm(0, 0, 1.0f);
  a.SetSoundUtf8(wave);
  engine->AddAlarm(a);
  engine->CheckQuote(Packed(0, 0), Quote(500));
  // The player records a wave before it starts to wait, so from here on the stop meets a wave in
  // progress.
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return !sounds->Played().empty(); }));

  const std::uint32_t start = plat::TickCount();
  engine->StopSoundThread();
  // The wave would last 20 seconds, so ending within one shows that it was interrupted. The single
  // entry below shows that the remaining plays were dropped.
  EXPECT_LT(plat::TickCount() - start, 1000u);
  EXPECT_EQ(sounds->Played(), std::vector<std::string>{wave});
}

TEST_F(AlarmSoundThreadTest, WithoutMemoryForSoundsAlarmsFireSilently) {
  plat::testing::MessageBoxRecorder boxes;
  // Fails only an allocation of exactly the size of the slot pool, so the rest of the engine still
  // gets its memory.
  testhooks::SetMemAllocFailure([](std::size_t n) { return n == sizeof(AlarmSlot) * kAlarmSlots; });
  MakeEngine();
  // Removed before the first ASSERT, which could leave the test early with the hook still in
  // place.
  testhooks::SetMemAllocFailure(nullptr);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "内存不足，价格预警系统无法正常运行。  ");
  EXPECT_EQ(boxes.last().caption, "警告");
  EXPECT_FALSE(engine->HasSoundPool());

  engine->AddAlarm(Alarm(0, 0, 1.0f));
  EXPECT_EQ(engine->CheckQuote(Packed(0, 0), Quote(500)), 1);
  EXPECT_TRUE(engine->PendingSounds().empty());
  // Has to return normally when there is no pool to clear.
  engine->StopSounds();
}

}  // namespace
}  // namespace zenterm::testing
