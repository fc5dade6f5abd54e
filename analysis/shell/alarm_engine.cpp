/*
 * Turns quotes into alarm firings and firings into sound. CheckQuote marks the matching alarms on
 * its caller's thread, hands their sound paths to QueueSound and notifies the windows and the main
 * frame; SoundThread polls TakeNextSound and plays what it gets. The two sides meet in one pool of
 * slots and three queues that point into it, so the pool must exist before the thread starts and
 * must outlive it.
 */
#include "analysis/shell/alarm_engine.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "analysis/core/mem_alloc.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/zen_messages.h"
#include "analysis/shell/shell_context.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/sync.h"
#include "platform/text.h"
#include "platform/thread_priority.h"

namespace zenterm {
namespace {

constexpr char kBeep[] = "BEP";
constexpr int kBeepHz = 597;
constexpr int kBeepMs = 500;

AlarmTime LocalAlarmTime() {
  plat::DateTime now = plat::LocalNow();
  auto u16 = [](int v) { return static_cast<std::uint16_t>(v); };
  return {u16(now.year), u16(now.month), u16(now.weekday), u16(now.day),
          u16(now.hour), u16(now.minute), u16(now.second), u16(now.millisecond)};
}

std::string FieldText(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

}  // namespace

float AlarmNotSet() { return std::bit_cast<float>(0xFFFFFFFFu); }
bool IsAlarmSet(float condition) { return !std::isnan(condition); }

// The zeroed record is armed and has no sound, but a limit of 0 would count as set: a price of 0
// or more would meet an upper limit of 0. The five conditions therefore get the NaN.
AlarmData AlarmData::For(const STKPTR& stock) {
  AlarmData a{};
  a.stock = stock;
  a.upper = a.lower = a.lastVolume = a.volume = a.amount = AlarmNotSet();
  return a;
}

std::string AlarmData::SoundUtf8() const { return plat::FieldToUtf8(sound, sizeof sound); }

void AlarmData::SetSoundUtf8(const std::string& path) { plat::Utf8ToField(sound, sizeof sound, path); }

TAlarm::TAlarm(const UtilSettings& settings, const MarketRegistry& markets, ShellContext* shell, plat::HWND mainFrame,
               std::unique_ptr<AlarmSoundPlayer> player, AlarmSoundTiming timing)
    : settings_(settings), markets_(markets), shell_(shell), mainFrame_(mainFrame), player_(player ? std::move(player) : MakePlatformSoundPlayer()),
      timing_(timing) {
  Load();
  slots_ = static_cast<AlarmSlot*>(MemAlloc(sizeof(AlarmSlot) * kAlarmSlots));
  bool ok = slots_ != nullptr;
  // After one failed allocation ok stays false and the remaining queues are set to null, so the
  // cleanup below meets either a block of this pool or null. QueueSound looks for zero plays and
  // null entries from the start, so the blocks have to come zeroed.
  for (auto& q : queues_) {
    q = ok ? static_cast<AlarmSlot**>(MemAlloc(sizeof(AlarmSlot*) * kAlarmSlots)) : nullptr;
    ok = ok && q != nullptr;
  }
  if (!ok) {
    MemFree(slots_);
    slots_ = nullptr;
    for (auto& q : queues_) {
      MemFree(q);
      q = nullptr;
    }
    plat::MessageBox(mainFrame_, "内存不足，价格预警系统无法正常运行。  ", "警告",
                     plat::MB_OK | plat::MB_ICONWARNING | plat::MB_TOPMOST);
  } else {
    StartSoundThread();
  }
  if (shell_) shell_->alarms = this;
}

TAlarm::~TAlarm() {
  if (shell_ && shell_->alarms == this) shell_->alarms = nullptr;
  // The thread reads the slots and queues, so it is stopped before they are freed.
  StopSoundThread();
  Save();
  MemFree(slots_);
  for (auto& q : queues_) MemFree(q);
}

int TAlarm::AddAlarm(const AlarmData& alarm) {
  if (alarms.GetCount() >= kMaxAlarms) return -1;
  AlarmData a = alarm;
  a.fired = 0;
  a.firedAt = {};
  return alarms.Add(a);
}

bool TAlarm::RemoveAlarm(int index) {
  if (index < 0 || index >= alarms.GetCount()) return false;
  alarms.RemoveAt(index, 1);
  return true;
}

void TAlarm::ClearFiredMarks() {
  for (int i = 0; i < alarms.GetCount(); ++i) {
    alarms.GetData()[i].fired = 0;
    alarms.GetData()[i].firedAt = {};
  }
}

int TAlarm::CheckQuote(std::uint32_t packedStock, const RealQuote& quote) {
  // A quote without a last price is skipped whole, the volume and amount conditions included.
  if (quote.last == 0) return 0;
  // 0x00050002 gives market 2 and index 5; bits 8 to 15 are not compared.
  const auto market = static_cast<std::uint8_t>(packedStock);
  const auto index = static_cast<std::uint16_t>(packedStock >> 16);
  const NameTableEntry* entry = markets_.GetNameEntry(packedStock);
  // The price as the user typed the limit: a float, so that 10.3 meets a limit of 10.3.
  const bool havePrice = entry && entry->priceDivisor != 0;
  // A last of 10300 with divisor 1000 is 10.3 as a double, slightly below the float 10.3 (about
  // 10.3000002); without the narrowing an upper limit of 10.3 would not be met.
  const float price = havePrice ? static_cast<float>(static_cast<double>(quote.last) / entry->priceDivisor) : 0.0f;

  int firedCount = 0;
  bool wantDefault = false;
  for (int i = 0; i < alarms.GetCount(); ++i) {
    AlarmData& a = alarms.GetData()[i];
    if (a.fired != 0 || a.stock.market != market || a.stock.index != index) continue;
    std::uint32_t flags = 0;
    if (havePrice && IsAlarmSet(a.upper) && price >= a.upper) flags |= kAlarmAboveUpper;
    if (havePrice && IsAlarmSet(a.lower) && price <= a.lower) flags |= kAlarmBelowLower;
    if (IsAlarmSet(a.lastVolume) && quote.lastVolume >= a.lastVolume) flags |= kAlarmLastVolume;
    if (IsAlarmSet(a.volume) && quote.volume >= a.volume) flags |= kAlarmVolume;
    if (IsAlarmSet(a.amount) && quote.amount >= a.amount) flags |= kAlarmAmount;
    if (flags == 0) continue;
    a.fired = flags;
    a.firedAt = LocalAlarmTime();
    ++firedCount;
    if (soundOn) {
      if (a.sound[0] == '\0' || !plat::FileExists(a.SoundUtf8())) {
        wantDefault = true;
      } else {
        EAutoLock hold(lock_);
        QueueSound(a.sound);
      }
    }
  }
  if (firedCount == 0) return 0;

  // The beep follows the sound switch like every other alarm sound.
  if (soundOn) {
    // The queues keep this order: with one alarm on a.wav and one without a file, queues that were
    // empty play a.wav, beep, default, and that sequence three times.
    EAutoLock hold(lock_);
    QueueSound(kBeep);
    if (wantDefault) QueueSound(kDefaultAlarmSound);
  }

  if (windows_ && windows_->TriggeredWindowVisible()) {
    windows_->RefreshTriggeredWindow();
  } else if (popupOn) {
    plat::PostMessage(mainFrame_, WM_SHOW_ALARMS, 0, 0);
  }
  if (windows_ && windows_->ListWindowVisible()) windows_->RefreshListWindow();
  plat::PostMessage(mainFrame_, WM_SUBSCRIBE, 0, 0);
  return firedCount;
}

// Under the lock. A free slot takes the path and is put into every queue, so that it plays
// three times: all first plays before all second plays before all third. A full pool drops it.
bool TAlarm::QueueSound(const char* path) {
  if (!slots_) return false;
  for (int s = 0; s < kAlarmSlots; ++s) {
    AlarmSlot& slot = slots_[s];
    if (slot.plays >= 1) continue;
    slot.plays = kAlarmQueues;
    std::memset(slot.path, 0, sizeof slot.path);
    std::memcpy(slot.path, path, strnlen(path, sizeof slot.path - 1));
    for (auto* q : queues_) {
      // Entries are packed to the front, so the first null is the tail. A slot in use stands at
      // most once in a queue, and a queue has as many entries as there are slots, so a place is
      // found.
      for (int k = 0; k < kAlarmSlots; ++k) {
        if (q[k] == nullptr) {
          q[k] = &slot;
          break;
        }
      }
    }
    return true;
  }
  return false;
}

void TAlarm::StopSounds() {
  if (!slots_) return;
  EAutoLock hold(lock_);
  // Slots and queues are cleared under one lock; a queue entry left on a freed slot would play
  // whatever path lands there next.
  std::memset(slots_, 0, sizeof(AlarmSlot) * kAlarmSlots);
  for (auto* q : queues_) std::memset(q, 0, sizeof(AlarmSlot*) * kAlarmSlots);
}

// Copies the path out so that the lock is gone before the sound plays. The first non-empty queue
// wins: a sound queued while the second queue drains enters the first and is played next. The
// third take brings plays from 1 to 0 and frees the slot.
bool TAlarm::TakeNextSound(std::string& path) {
  EAutoLock hold(lock_);
  if (!slots_) return false;
  for (auto* q : queues_) {
    if (q[0] == nullptr) continue;
    AlarmSlot* slot = q[0];
    std::memmove(q, q + 1, sizeof(AlarmSlot*) * (kAlarmSlots - 1));
    q[kAlarmSlots - 1] = nullptr;
    path = FieldText(slot->path, sizeof slot->path);
    --slot->plays;
    return true;
  }
  return false;
}

std::vector<std::string> TAlarm::PendingSounds() const {
  std::vector<std::string> out;
  EAutoLock hold(lock_);
  if (!slots_) return out;
  for (auto* q : queues_) {
    for (int k = 0; k < kAlarmSlots && q[k]; ++k) out.push_back(FieldText(q[k]->path, sizeof q[k]->path));
  }
  return out;
}

void TAlarm::StartSoundThread() {
  if (thread_ || !slots_) return;
  running_ = 1;
  player_->SetInterrupted(false);
  thread_ = std::make_unique<plat::WorkerThread>("alarm sound");
  thread_->Start([this](plat::WorkerThread& self) { SoundThread(self); });
}

void TAlarm::StopSoundThread() {
  if (!thread_) return;
  running_ = 0;
  thread_->Terminate();
  // A long wave file is cut short rather than waited for.
  player_->SetInterrupted(true);
  thread_->WaitFor(2000);
  thread_.reset();
}

void TAlarm::SoundThread(plat::WorkerThread& self) {
  plat::SetCurrentThreadIdle();
  for (;;) {
    if (self.SleepUnlessTerminated(timing_.cycleMs)) return;
    std::string path;
    // Queued sounds play back to back; the thread sleeps again once the queues are empty.
    while (running_ != 0 && TakeNextSound(path)) {
      if (path.empty()) break;
      if (path == kBeep) {
        player_->Beep(kBeepHz, kBeepMs);
        continue;
      }
      const std::uint32_t start = plat::TickCount();
      player_->PlayWave(plat::GbkToUtf8(path));
      // Unsigned subtraction stays right when the tick counter wraps. With minPlayMs 500, a play
      // that returns after 120 ms is followed by 380 ms of sleep, so a file that ends at once does
      // not rush through its repeats.
      const std::uint32_t took = plat::TickCount() - start;
      if (took < static_cast<std::uint32_t>(timing_.minPlayMs) &&
          self.SleepUnlessTerminated(static_cast<int>(timing_.minPlayMs - took)))
        return;
    }
    if (running_ == 0) return;
  }
}

}  // namespace zenterm
