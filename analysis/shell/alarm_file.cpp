// ALARM.SET: the magic "ZKAS04" (older "ZKAS03" is still read), a u32 flags word (bit 0 sound,
// bit 1 pop-up) and one record per alarm: market folder name (9 bytes), instrument code (7),
// the five conditions (f32 each) and, from ZKAS04 on, the sound path (260). Fired marks are
// not kept: every alarm is armed again after a load.
#include <cstring>
#include <string>
#include <string_view>

#include "analysis/core/market_registry.h"
#include "analysis/core/user_settings.h"
#include "analysis/shell/alarm_engine.h"
#include "platform/files.h"

namespace zenterm {
namespace {

constexpr std::string_view kMagic = "ZKAS04";
constexpr std::string_view kOldMagic = "ZKAS03";
constexpr std::size_t kHeader = 10;
constexpr std::size_t kOldRecord = 36;
constexpr std::size_t kRecord = 36 + kAlarmSoundPath;

std::string AlarmFile(const UtilSettings& settings) { return UserFile(settings, "ALARM.SET"); }

std::uint32_t ReadU32(const char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
float ReadF32(const char* p) {
  float v;
  std::memcpy(&v, p, 4);
  return v;
}
void AppendBytes(std::string& out, const void* p, std::size_t n) { out.append(static_cast<const char*>(p), n); }
std::string_view Field(const char* p, std::size_t size) { return std::string_view(p, strnlen(p, size)); }

}  // namespace

void TAlarm::Load() {
  alarms.RemoveAll();
  auto file = plat::ReadFileBytes(AlarmFile(settings_), kHeader + 4096 * kRecord);
  if (!file || file->size() < kHeader) return;
  const std::string_view magic(file->data(), kMagic.size());
  std::size_t recordSize = 0;
  if (magic == kMagic) {
    recordSize = kRecord;
  } else if (magic == kOldMagic) {
    recordSize = kOldRecord;
  } else {
    return;
  }
  // The switches are read even from a file without alarms, so that turning the sound off
  // survives a restart with an empty list.
  const std::uint32_t flags = ReadU32(file->data() + 6);
  soundOn = (flags & 1) ? 1 : 0;
  popupOn = (flags & 2) ? 1 : 0;

  for (std::size_t at = kHeader; at + recordSize <= file->size() && alarms.GetCount() < kMaxAlarms;
       at += recordSize) {
    const char* r = file->data() + at;
    TMarketData* store = markets_.FindMarketByName(Field(r, 9));
    const int index = store ? store->FindCodeIndex(Field(r + 9, 7)) : -1;
    if (index < 0) continue;
    AlarmData a = AlarmData::For(STKPTR(store->marketIndex, 0, static_cast<std::uint16_t>(index)));
    a.upper = ReadF32(r + 16);
    a.lower = ReadF32(r + 20);
    a.lastVolume = ReadF32(r + 24);
    a.volume = ReadF32(r + 28);
    a.amount = ReadF32(r + 32);
    if (recordSize == kRecord) {
      std::memcpy(a.sound, r + 36, kAlarmSoundPath - 1);
      if (a.sound[0] != '\0' && !plat::FileExists(a.SoundUtf8())) std::memset(a.sound, 0, sizeof a.sound);
    }
    if (alarms.Add(a) < 0) break;
  }
}

void TAlarm::Save() {
  std::string out(kMagic);
  const std::uint32_t flags = (soundOn ? 1u : 0u) | (popupOn ? 2u : 0u);
  AppendBytes(out, &flags, 4);
  for (int i = 0; i < alarms.GetCount(); ++i) {
    const AlarmData& a = alarms.GetData()[i];
    const TMarketData* store = markets_.GetMarket(a.stock.market);
    // Without its market's tables the alarm could not be written: keep the file as it is
    // rather than lose the alarm.
    if (!store) return;
    const NameTableEntry* entry = markets_.GetNameEntry(a.stock.Packed());
    // An instrument that is gone from its table could not be found again by a load.
    if (!entry) continue;
    char folder[9] = {}, code[7] = {};
    std::memcpy(folder, store->info.folder, strnlen(store->info.folder, sizeof folder - 1));
    std::memcpy(code, entry->code, strnlen(entry->code, sizeof code - 1));
    AppendBytes(out, folder, sizeof folder);
    AppendBytes(out, code, sizeof code);
    for (float v : {a.upper, a.lower, a.lastVolume, a.volume, a.amount}) AppendBytes(out, &v, 4);
    char sound[kAlarmSoundPath] = {};
    std::memcpy(sound, a.sound, strnlen(a.sound, sizeof sound - 1));
    AppendBytes(out, sound, sizeof sound);
  }
  // A failed write leaves the old file as it was.
  (void)plat::WriteFileAtomic(AlarmFile(settings_), out);
}

}  // namespace zenterm
