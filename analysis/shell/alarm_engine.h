// The price alarm engine TAlarm: up to 100 alarms, each on one instrument with up to five
// conditions, checked against every real-time quote; a firing queues its sounds for the
// engine's sound thread and tells the alarm windows and the main frame. The alarms are kept
// in the user folder's ALARM.SET by market folder name and instrument code.
//
// Threads: the list, the flags and the windows belong to the GUI thread. The sound slots and
// queues are shared with the sound thread and touched only under the engine's lock, which the
// thread never holds while a sound plays.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/core/earray.h"
#include "analysis/core/locks.h"
#include "analysis/core/market_records.h"
#include "analysis/shell/alarm_sound.h"
#include "platform/wintypes.h"

namespace plat {
class WorkerThread;
}

namespace zenterm {

constexpr int kMaxAlarms = 100;
constexpr int kAlarmSlots = 20;
constexpr int kAlarmQueues = 3;
constexpr int kAlarmSoundPath = 260;

// Fired-condition bits of AlarmData::fired.
enum : std::uint32_t {
  kAlarmAboveUpper = 0x01,
  kAlarmBelowLower = 0x02,
  kAlarmLastVolume = 0x10,
  kAlarmVolume = 0x20,
  kAlarmAmount = 0x40,
};

// The broken-down local time of a firing, laid out as the platform's system-time record.
struct UtilSettings;

struct AlarmTime {
  std::uint16_t year, month, weekday, day, hour, minute, second, millisecond;
};
static_assert(sizeof(AlarmTime) == 16);

// A condition that is not set holds this NaN (all 32 bits set).
float AlarmNotSet();
bool IsAlarmSet(float condition);

// One alarm.
struct AlarmData {
  STKPTR stock;
  std::uint32_t fired;   // 0 while armed; then the kAlarm* bits of the conditions met
  float upper;           // 价格上限
  float lower;           // 价格下限
  float lastVolume;      // 现手上限
  float volume;          // 成交量上限
  float amount;          // 持仓（金额）上限: open interest for futures
  char sound[kAlarmSoundPath];   // GBK wave file path; empty = the default sound
  AlarmTime firedAt;

  // An armed alarm on the instrument with no condition set and no sound.
  static AlarmData For(const STKPTR& stock);
  std::string SoundUtf8() const;
  void SetSoundUtf8(const std::string& path);
};

// A sound slot: free while plays < 1; "BEP" stands for the built-in beep.
struct AlarmSlot {
  std::int32_t plays;
  char path[kAlarmSoundPath];
};

// The alarm windows as the engine sees them; their keeper registers them with SetWindows.
class AlarmWindowHooks {
 public:
  virtual ~AlarmWindowHooks() = default;
  virtual bool TriggeredWindowVisible() const = 0;
  virtual void RefreshTriggeredWindow() = 0;
  virtual bool ListWindowVisible() const = 0;
  virtual void RefreshListWindow() = 0;
};

// Sound thread pacing: one sleep per idle cycle, and the least time one play takes.
struct AlarmSoundTiming {
  int cycleMs = 1000;
  int minPlayMs = 500;
};

class MarketRegistry;
class ShellContext;

class TAlarm {
 public:
  // Loads ALARM.SET, allocates the sound pool and starts the sound thread. WM_SHOW_ALARMS and
  // WM_SUBSCRIBE go to mainFrame. A null player is the platform's. Becomes the shell's engine
  // (ShellContext::alarms) until destroyed; a null shell: none's. ALARM.SET lies in the
  // settings' user folder; the alarms' instruments are looked up in markets (both borrowed).
  TAlarm(const UtilSettings& settings, const MarketRegistry& markets, ShellContext* shell, plat::HWND mainFrame,
         std::unique_ptr<AlarmSoundPlayer> player = nullptr, AlarmSoundTiming timing = {});
  // Stops the sound thread and saves the alarms.
  ~TAlarm();
  TAlarm(const TAlarm&) = delete;
  TAlarm& operator=(const TAlarm&) = delete;
  // The settings it lives under.
  const UtilSettings& Settings() const { return settings_; }
  // The stores its alarms' instruments are looked up in.
  const MarketRegistry& Markets() const { return markets_; }

  // The user folder's ALARM.SET. A load resolves every alarm's market and code against the
  // current name tables (alarms on vanished instruments are dropped) and arms it again; the
  // frame saves before it reloads the name tables and loads afterwards.
  void Load();
  void Save();

  // Index of the new alarm (armed, zero firing time); -1 when 100 exist or memory is out.
  int AddAlarm(const AlarmData& alarm);
  // False for an index outside the list.
  bool RemoveAlarm(int index);
  // Tests the armed alarms of the instrument (market in the low byte, index in the high word)
  // against its quote; the number of alarms that fired.
  int CheckQuote(std::uint32_t packedStock, const RealQuote& quote);
  // Frees every sound slot and empties the queues; a sound already playing finishes.
  void StopSounds();
  void StartSoundThread();
  void StopSoundThread();
  // Called by the main timer every second; nothing to do.
  void Tick() {}
  // Arms every alarm again (a new day has begun).
  void ClearFiredMarks();

  void SetWindows(AlarmWindowHooks* windows) { windows_ = windows; }
  // The queued plays in the order the thread will play them (paths as queued).
  std::vector<std::string> PendingSounds() const;
  // False when the sound pool could not be had: alarms fire silently.
  bool HasSoundPool() const { return slots_ != nullptr; }

  std::uint8_t soundOn = 1;   // 预警时播放声音
  std::uint8_t popupOn = 1;   // 预警时弹出提示窗口
  EArray<AlarmData> alarms{kMaxAlarms};

 private:
  bool QueueSound(const char* path);
  bool TakeNextSound(std::string& path);
  void SoundThread(plat::WorkerThread& self);

  const UtilSettings& settings_;
  const MarketRegistry& markets_;
  ShellContext* shell_;
  plat::HWND mainFrame_;
  std::unique_ptr<AlarmSoundPlayer> player_;
  AlarmSoundTiming timing_;
  AlarmWindowHooks* windows_ = nullptr;

  AlarmSlot* slots_ = nullptr;                 // kAlarmSlots, MemAlloc
  AlarmSlot** queues_[kAlarmQueues] = {};      // kAlarmSlots entries each, MemAlloc
  mutable ECriticalSection lock_;
  std::unique_ptr<plat::WorkerThread> thread_;
  std::atomic<int> running_{0};
};

// The default sound of a firing whose own sound is missing.
inline constexpr char kDefaultAlarmSound[] = ".\\alarm.wav";

}  // namespace zenterm
