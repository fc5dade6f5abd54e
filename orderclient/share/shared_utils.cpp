/*
 * Supplies windowless helpers for text, colours, record files, stored passwords, processes, dates
 * and adapters; platform work is left to the plat functions. Most helpers keep no state. The
 * exceptions are the date offset, which SetLocalDate writes and ProgramDateText adds to today, and
 * the adapter list, which MacOfIP reads on first need and LoadAdapterList refreshes. Each has its
 * own mutex, so these two groups can be called from several threads.
 */
#include "orderclient/share/shared_utils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "orderclient/share/aes_string.h"
#include "orderclient/share/trading_records.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/keystate.h"
#include "platform/process.h"
#include "platform/protect.h"

namespace corvord {

// Length counts bytes, and only the first byte of pad is used, so pad should start with a
// single-byte character. "7" padded with "0" to 3 gives "007"; an empty text stays empty.
std::string PadLeft(std::string_view text, std::string_view pad, int length, bool padOn) {
  std::string out(text);
  if (!padOn || text.empty() || pad.empty()) return out;
  while (static_cast<int>(out.size()) < length) out.insert(out.begin(), pad.front());
  return out;
}

double RoundHalfAway(double x) { return std::round(x); }   // std::round takes halves away from zero

// Step 5 and value 12.5 give 2.5, rounded to 3, hence 15; -12.5 gives -15. The zero test avoids a
// division by zero.
double RoundToStep(double step, double value) {
  if (step == 0) return value;
  return step * RoundHalfAway(value / step);
}

bool IsValidIPv4(std::string_view text) {
  // The added point closes the last part, so the loop needs no separate step after the end. An
  // empty text becomes "." and fails on its empty part.
  std::string t = TrimText(text) + ".";
  int parts = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    char c = t[i];
    if (c != '.' && (c < '0' || c > '9')) return false;
    if (c != '.') continue;
    std::string_view part(t.data() + start, i - start);
    // An empty part counts as 256; long digit runs are never below 256.
    if (part.empty() || part.size() > 3 || std::stoi(std::string(part)) > 255) return false;
    if (++parts > 4) return false;
    start = i + 1;
  }
  return true;
}

std::string ColorToHex(std::uint32_t color) {
  char b[7];
  // The low byte is red and is printed first: 0x00112233 gives "332211".
  std::snprintf(b, sizeof b, "%02X%02X%02X", color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
  return b;
}

namespace {

int Channel(std::uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

template <typename F>
std::uint32_t PerChannel(std::uint32_t c1, std::uint32_t c2, F f) {
  std::uint32_t out = 0;
  for (int shift : {0, 8, 16}) {
    int v = f(Channel(c1, shift), Channel(c2, shift));
    // Without the clamp a value above 255 or below 0 would spill into the neighbouring channels.
    // The top byte of the result stays zero.
    out |= static_cast<std::uint32_t>(std::clamp(v, 0, 255)) << shift;
  }
  return out;
}

}  // namespace

std::uint32_t BlendColor(std::uint32_t c1, std::uint32_t c2, int steps, int step) {
  if (steps == 0) return c1 & 0xFFFFFF;
  // Multiplying before dividing keeps the fraction: from 0 to 255 in 4 steps, step 1 gives 255 / 4
  // = 63, while step / steps alone would be 0. A step beyond the range runs past the end colour
  // and is clamped.
  return PerChannel(c1, c2, [&](int a, int b) { return a + (b - a) * step / steps; });
}

std::uint32_t MixColors(std::uint32_t c1, std::uint32_t c2, int weight) {
  // Weight 255 gives c1 and 0 gives c2; 200 and 100 at weight 51 give (10200 + 20400) / 255 = 120.
  return PerChannel(c1, c2, [&](int a, int b) { return (a * weight + b * (255 - weight)) / 255; });
}

bool KeyIsDown(int virtualKey) { return plat::IsKeyDown(virtualKey); }

std::string GetExeName() { return plat::ProgramPath(); }
std::string GetExePath() { return plat::ProgramDir(); }

std::string GetFileVersionText(std::string_view file) {
  return plat::SlashPath(file) == plat::SlashPath(GetExeName()) ? kProgramVersion : "";
}

bool LoadRecordList(std::vector<std::string>& list, int recordSize, std::string_view file) {
  if (recordSize <= 0) return false;
  auto bytes = plat::ReadFileBytes(plat::MapPath(file));
  // Tested before anything is added, so a bad file leaves the list as it was. Good records are
  // appended to what the list already holds, and an empty file succeeds with none.
  if (!bytes || bytes->size() % static_cast<std::size_t>(recordSize) != 0) return false;
  for (std::size_t at = 0; at < bytes->size(); at += static_cast<std::size_t>(recordSize))
    list.push_back(bytes->substr(at, static_cast<std::size_t>(recordSize)));
  return true;
}

bool SaveRecordList(const std::vector<std::string>& list, int recordSize, std::string_view file) {
  if (recordSize <= 0) return false;
  std::string name(file);
  if (auto bar = name.find('|'); bar != std::string::npos) name.erase(bar, 1);
  std::string out;
  for (const std::string& item : list) {
    // Empty items take no record, so positions can shift on reloading. With size 4, "abcdef" is
    // stored as "abcd" and "ab" gains two zero bytes, which come back as part of the item.
    if (item.empty()) continue;
    std::string record = item.substr(0, static_cast<std::size_t>(recordSize));
    record.resize(static_cast<std::size_t>(recordSize), '\0');
    out += record;
  }
  return plat::WriteFileAtomic(plat::MapPath(name), out);
}

namespace {

// The older stored form: hexadecimal digits only, long enough for the length and one block.
bool LooksLikeOldCipher(std::string_view t) {
  if (t.size() < 48 || t.size() % 2 != 0) return false;
  for (char c : t)
    if (HexDigitValue(c) < 0) return false;
  return true;
}

}  // namespace

// The form of the text alone decides the direction: prefixed text is unprotected, old-form text is
// decrypted and the rest is protected. Calling it on a fresh result therefore reverses it, so a
// caller must know which of the two it holds.
std::string CryptSavedPassword(std::string_view text, std::string_view keyText) {
  std::string t = TrimText(text);
  if (t.rfind(kProtectedPrefix, 0) == 0) {
    auto plain = plat::Unprotect(std::string_view(t).substr(sizeof kProtectedPrefix - 1));
    // A failed unprotect gives an empty password and never falls through, which would protect the
    // stored value a second time.
    return plain ? TrimText(*plain) : std::string();
  }
  if (LooksLikeOldCipher(t)) {
    try {
      return TrimText(DecryptString(t, keyText, plat::AesKeySize::Aes128));
    } catch (const std::exception&) {
      // Not a value of the older form after all: a password that happens to be hexadecimal.
    }
  }
  auto stored = plat::Protect(t);
  return stored ? kProtectedPrefix + *stored : std::string();
}

bool KillOtherInstances(std::string_view programFile, std::string_view question, AskFn ask, void* data) {
  std::vector<int> others = plat::ListProcessesOfProgram(TrimText(programFile));
  if (others.empty()) return true;
  if (ask && !ask(data, question)) return false;
  bool all = true;
  // EndProcess stands before && so that the remaining processes are still tried after one could
  // not be ended.
  for (int pid : others) all = plat::EndProcess(pid, 3000) && all;
  return all;
}

namespace {

std::mutex dateMutex;
int dateOffsetDays = 0;

std::optional<std::int64_t> DayNumberOf(std::string_view text) {
  int y = 0, m = 0, d = 0;
  char tail = 0;
  std::string t = TrimText(text);
  // The extra %c catches trailing text: "2026-03-05x" fills four fields and is refused, while
  // "2026-3-5" fills three and passes.
  if (std::sscanf(t.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3) return std::nullopt;
  if (y < 1900 || m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
  plat::DateTime dt;
  dt.year = y;
  dt.month = m;
  dt.day = d;
  std::int64_t secs = plat::UnixFromUtc(dt);
  if (plat::UtcFromUnix(secs).day != d) return std::nullopt;   // 2026-02-30 and the like
  return secs / 86400;
}

// The local calendar day is converted as if it were UTC midnight, which puts it on the same scale
// as DayNumberOf. Time zone and hour drop out, so the difference is in whole days.
std::int64_t TodayNumber() {
  plat::DateTime now = plat::LocalNow();
  plat::DateTime day;
  day.year = now.year;
  day.month = now.month;
  day.day = now.day;
  return plat::UnixFromUtc(day) / 86400;
}

}  // namespace

bool SetLocalDate(std::string_view dateText) {
  auto day = DayNumberOf(dateText);
  if (!day) return false;
  std::lock_guard lock(dateMutex);
  dateOffsetDays = static_cast<int>(*day - TodayNumber());
  return true;
}

int LocalDateOffsetDays() {
  std::lock_guard lock(dateMutex);
  return dateOffsetDays;
}

std::string ProgramDateText() {
  // The offset is added to the current day at each call, so the program's date moves on at the
  // machine's midnight. LocalDateOffsetDays takes dateMutex itself, so this must not be called
  // with that mutex held.
  plat::DateTime d = plat::UtcFromUnix((TodayNumber() + LocalDateOffsetDays()) * 86400);
  char b[16];
  std::snprintf(b, sizeof b, "%04d-%02d-%02d", d.year, d.month, d.day);
  return b;
}

// The caller gets no sign of a failure, so it must not count on finding the value in the map.
void SafeMapAdd(TStr2PtrMap& map, std::string_view key, void* value) {
  try {
    map.Put(key, value);
  } catch (...) {
    // The caller goes on without the entry, as it expects.
  }
}

std::string UrlEncode(std::string_view text) {
  std::string out;
  // Unsigned, so bytes from 0x80 up print as two digits instead of a sign-extended number; a blank
  // becomes "%20".
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      char b[4];
      std::snprintf(b, sizeof b, "%%%02X", c);
      out += b;
    }
  }
  return out;
}

std::string FormatCfmmcUrl(std::string_view format, std::string_view companyId, std::string_view keyId,
                           std::string_view user, std::string_view password) {
  const std::string_view values[] = {companyId, keyId, user, password};
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    // %S and %D are interchangeable and only their order counts: "id=%S&k=%D" with "0001" and "7"
    // gives "id=0001&k=7". Placeholders after the fourth are copied as they stand, and inserted
    // values are not scanned again.
    if (format[i] == '%' && i + 1 < format.size() && (format[i + 1] == 'S' || format[i + 1] == 'D') && next < 4) {
      out += UrlEncode(values[next++]);
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

namespace {

std::mutex adapterMutex;
// Tells a list not yet read from one whose reading failed. After a failure MacOfIP keeps throwing
// without a new attempt until LoadAdapterList succeeds.
bool adaptersRead = false;
std::optional<std::vector<plat::AdapterInfo>> adapters;

}  // namespace

void LoadAdapterList() {
  std::lock_guard lock(adapterMutex);
  adapters = plat::ListAdapters();
  adaptersRead = true;
}

std::string MacOfIP(std::string_view ipv4, const std::vector<plat::AdapterInfo>& list) {
  if (!IsValidIPv4(ipv4)) return {};
  for (const plat::AdapterInfo& a : list) {
    std::string joined;
    for (const std::string& ip : a.ipv4) joined += (joined.empty() ? "" : ",") + ip;
    if (joined != ipv4) continue;
    std::string out;
    char b[3];
    // Bytes 00, 1A and 2B become "001A2B". A length of zero gives an empty text, the same answer
    // as no match.
    for (int i = 0; i < a.macLength; ++i) {
      std::snprintf(b, sizeof b, "%02X", a.mac[static_cast<std::size_t>(i)]);
      out += b;
    }
    return out;
  }
  return {};
}

std::string MacOfIP(std::string_view ipv4) {
  std::vector<plat::AdapterInfo> list;
  {
    std::lock_guard lock(adapterMutex);
    if (!adaptersRead) {
      adapters = plat::ListAdapters();
      adaptersRead = true;
    }
    if (!adapters) throw std::runtime_error("网卡列表读取失败");
    // Copied under the lock so that the search runs without it while another thread may reload the
    // list.
    list = *adapters;
  }
  return MacOfIP(ipv4, list);
}

}  // namespace corvord
