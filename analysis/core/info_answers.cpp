// The information client's answers that feed the market store: server notices, name tables,
// static information, minutes, ticks, bars, dated trends and extended quotes.
#include "analysis/core/info_answers.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "analysis/core/data_agent.h"
#include "analysis/core/file_util.h"
#include "analysis/core/info_answer_util.h"
#include "analysis/core/info_files.h"
#include "analysis/core/info_queue.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/normal_client.h"
#include "analysis/core/quote_account.h"
#include "analysis/core/quote_feed.h"
#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"
#include "platform/files.h"
#include "platform/messages.h"

namespace zenterm {
namespace {

constexpr int kNoticeLevel = 20;
constexpr int kStaticRecord = 28;
constexpr int kBarEcho = 14;
constexpr int kBarSize = static_cast<int>(sizeof(BarRecord));

struct BarFile {
  const char* sub;
  const char* suffix;
};

// The order of the tests matters: 8 and 7 are singled out first, then 0 to 3 share the min1 file,
// and what remains (4 to 6, 9 and up) goes to min.
BarFile BarFileOf(int barKind) {
  if (barKind == 8) return {"day", ".day"};
  if (barKind == 7) return {"hour", ".hr"};
  if (barKind < 4) return {"min1", ".m1"};
  return {"min", ".min"};
}

// The bars of an answer merged into the file's newest maxRecords bars: a new bar replaces
// a held one of the same time. Nothing is written when a bar has no year; a failed write
// deletes the file, a failed read leaves it alone.
void MergeBars(const std::string& path, std::vector<BarRecord> bars, int barKind, std::size_t maxRecords,
               const QuoteFeed& feed) {
  // These kinds are compared by date alone, so two bars of one day count as the same bar whatever
  // time of day they carry.
  if (barKind >= 8 && barKind <= 12) {
    for (BarRecord& b : bars) b.time = PackedDateOf(b.time);
  }
  // One such bar discards the whole answer before the file is opened, so the held bars stay as
  // they are.
  if (std::any_of(bars.begin(), bars.end(), [](const BarRecord& b) { return (b.time >> 16) < 16; })) return;
  std::vector<BarRecord> fresh;
  // Keeps a strictly rising sequence, which the merge below relies on: times 10, 12, 12, 11, 13
  // leave 10, 12, 13. The first bar is taken unconditionally, so fresh is never empty as long as
  // the caller passes at least one bar.
  for (const BarRecord& b : bars) {
    if (fresh.empty() || b.time > fresh.back().time) fresh.push_back(b);
  }
  std::vector<BarRecord> held;
  if (plat::FileExists(path)) {
    std::optional<std::string> bytes = plat::ReadFileBytes(path);
    if (!bytes) return;
    // An incomplete record at the end of the file is left out by the division. With 1000 bars held
    // and a limit of 300, reading starts at bar 700. The limit applies to the held bars alone, so
    // 20 newer bars make a file of 320.
    const std::size_t count = bytes->size() / kBarSize;
    const std::size_t keep = std::min<std::size_t>(count, maxRecords);
    held.resize(keep);
    if (keep > 0) std::memcpy(held.data(), bytes->data() + (count - keep) * kBarSize, keep * kBarSize);
  }
  std::vector<BarRecord> merged;
  merged.reserve(held.size() + fresh.size());
  // The empty test must come first, since front() of an empty vector is undefined.
  if (held.empty() || fresh.back().time < held.front().time) {
    merged = fresh;
    merged.insert(merged.end(), held.begin(), held.end());
  } else if (fresh.front().time > held.back().time) {
    merged = held;
    merged.insert(merged.end(), fresh.begin(), fresh.end());
  } else {
    // Overlapping ranges are merged in time order: held 1, 3, 5 with fresh 3, 4 gives 1, 3, 4, 5,
    // where 3 is the fresh bar.
    std::size_t i = 0, j = 0;
    while (i < held.size() || j < fresh.size()) {
      if (j == fresh.size() || (i < held.size() && held[i].time < fresh[j].time)) {
        merged.push_back(held[i++]);
      } else {
        if (i < held.size() && held[i].time == fresh[j].time) ++i;   // replaced
        merged.push_back(fresh[j++]);
      }
    }
  }
  if (plat::WriteFileAtomic(path, std::string_view(reinterpret_cast<const char*>(merged.data()),
                                                   merged.size() * kBarSize))) {
    StampFile(path, feed);
  } else {
    plat::RemoveFile(path);
  }
}

}  // namespace

plat::HWND InfoAnswers::Frame() const { return account_.mainFrame; }

// Clears the state kept between frames on an answer's first part, hands the body to its handler,
// and on the last part lets the queue match the answer with the request in flight. The handlers
// may read body[0] unchecked because empty bodies return at once.
int InfoAnswers::Dispatch(const std::uint8_t* body, int length) {
  if (length <= 0) return 0;   // not even matched with the request in flight
  const FrameHeader header = Header();
  // Later parts of the same answer build on what earlier ones left here, so the reset has to come
  // before the handler runs.
  if (header.IsFirstPart()) answer_ = AnswerState{};
  switch (header.Code) {
    case 2: OnNotice(body, length); break;
    case 6: OnNameTable(body, length); break;
    case 9: OnStaticInfo(body, length); break;
    case 10: OnMinutes(body, length); break;
    case 11: OnTicks(body, length, true); break;
    case 12: OnBars(body, length); break;
    case 15: OnNews(body, length); break;
    case 16: OnNotes(body, length); break;
    case 18:
    case 21: OnAppendedFile(body, length); break;
    case 20: OnTicks(body, length, false); break;
    case 30:
      host_.SetNotice("用户密码修改成功，下次登录时请使用新密码。  ");
      plat::PostMessage(Frame(), WM_SERVER_NOTICE, 0, 0);
      break;
    case 31: OnTrendDay(body, length); break;
    case 33: OnAdvice(body, length); break;
    case 40: OnF10Index(body, length); break;
    case 41: OnF10Section(body, length); break;
    case 101: OnRanking(body, length); break;
    case 102: OnExtQuote(body, length); break;
    case 203:
    case 204: OnMessageText(body, length); break;
    default:
      // Returning here skips the match, so the request at the head of the queue stays in flight.
      QuoteTrace("未知的应答 (DispatchInfo)");
      return -1;
  }
  // The handler has already run, so the store and files are updated before the queue releases the
  // request and sends the next one. A result of 1 means the first page of the news list was
  // answered.
  if (header.IsLastPart() && queue_.Match(header, Frame()) == 1) host_.RequestLatestNews();
  return 0;
}

// The word parameter holds the detail in its low half and the answer code in its high half. A
// middle frame without records stays silent, while an empty last frame is still reported so that
// the window learns the answer has ended.
void InfoAnswers::PostProgress(std::uint16_t code, int records, std::uint16_t detail, std::uint32_t stock) {
  const FrameHeader& h = Header();
  if (records <= 0 && !h.IsLastPart()) return;
  plat::PostMessage(Frame(), WM_INFO_DATA, plat::MAKEWPARAM(detail, code), static_cast<plat::LPARAM>(stock));
}

void InfoAnswers::OnNotice(const std::uint8_t* body, int length) {
  // The third byte must reach kNoticeLevel for the user to be told. A lower one still goes on to
  // the queue's match in Dispatch.
  if (length < 3 || body[2] < kNoticeLevel) return;
  host_.SetNotice(RefusalText(body, length));
  plat::PostMessage(Frame(), WM_SERVER_NOTICE, 0, 0);
}

void InfoAnswers::OnNameTable(const std::uint8_t* body, int length) {
  TMarketData* store = markets_.GetMarket(body[0]);
  if (!store || !store->nameTable) return;
  // The count doubles as the write position over all frames of the answer, so restarting it makes
  // the new table replace the old one.
  if (Header().IsFirstPart()) store->instrumentCount = 0;
  const int records = (length - 1) / static_cast<int>(sizeof(NameTableEntry));
  // Entries beyond the table's capacity are dropped, as is an incomplete record at the end of a
  // frame.
  for (int i = 0; i < records && store->instrumentCount < static_cast<int>(store->capacity); ++i) {
    std::memcpy(&store->nameTable[store->instrumentCount++], body + 1 + i * sizeof(NameTableEntry),
                sizeof(NameTableEntry));
  }
  if (!Header().IsLastPart()) return;
  StoreNameTable(*store);
  // Sent rather than posted: the window has handled the new table before this call returns.
  plat::SendMessage(Frame(), WM_INFO_DATA, plat::MAKEWPARAM(0, 6), body[0]);
}

void InfoAnswers::OnStaticInfo(const std::uint8_t* body, int length) {
  for (int at = 0; at + kStaticRecord <= length; at += kStaticRecord) {
    const std::uint8_t* rec = body + at;
    TMarketData* store = markets_.GetMarket(rec[0]);
    // Low byte first: bytes 0x34, 0x12 give index 0x1234, or 4660.
    const int index = rec[1] | rec[2] << 8;
    // A record without a usable slot is skipped alone; the ones after it are still read.
    if (!store || !store->staticInfo || index >= store->instrumentCount) continue;
    StaticInfo& info = store->staticInfo[index];
    float incoming;
    std::memcpy(&incoming, rec + 24, 4);
    // An entry already loaded with the same open interest is taken as unchanged, which spares its
    // agents a refresh.
    if (info.loaded && incoming == info.previousOpenInterest) continue;
    auto* raw = reinterpret_cast<std::uint8_t*>(&info);
    // Written by byte offset, so this depends on the memory layout of StaticInfo: a 1, the
    // record's byte 3, then its bytes 4 to 27 at offsets 2 to 25. The float compared above lands
    // at offset 22.
    raw[0] = 1;
    raw[1] = rec[3];
    std::memcpy(raw + 2, rec + 4, 24);
    agents_.RefreshOf(STKPTR(rec[0], 0, static_cast<std::uint16_t>(index)));
  }
  if (Header().IsLastPart()) plat::PostMessage(Frame(), WM_INFO_DATA, plat::MAKEWPARAM(0, 9), 0);
}

// Writes minute records into the instrument's .trd file, a 16-byte header followed by 28-byte
// records. Only the first frame carries the header, after its 14-byte echo: 86 bytes there hold 2
// records, (86 - 30) / 28.
void InfoAnswers::OnMinutes(const std::uint8_t* body, int length) {
  constexpr int kEcho = 14, kHeader = 16, kRecord = 28;
  std::optional<EchoTarget> t = EchoTarget::Of(markets_, body[1], body + 2);
  if (!t || length < kEcho) return;
  const bool first = Header().IsFirstPart();
  const std::uint8_t* data = body + kEcho + (first ? kHeader : 0);
  const int records = (length - kEcho - (first ? kHeader : 0)) / kRecord;
  const std::string path = t->store->CodeFile("tick", t->code, ".trd");
  if (!path.empty() && (records > 0 || (first && length >= kEcho + kHeader))) {
    MakeDirs((t->store->MarketDir() + "tick").c_str());
    bool ok = true;
    // A missing file counts as size 0. Frames after the first therefore continue at the end the
    // previous one left.
    std::uint64_t at = plat::FileSizeOf(path).value_or(0);
    if (first) {
      ok = WriteAtOffset(path, 0, body + kEcho, kHeader);
      // In a new file the records must start behind the header just written, at 16. A file with
      // three records is 100 bytes long, so writing starts at 72 and replaces the third.
      at = std::max<std::uint64_t>(at, kHeader);
      if (at >= kHeader + kRecord) at -= kRecord;   // the last minute is sent again
    }
    if (ok && records > 0) ok = WriteAtOffset(path, at, data, static_cast<std::size_t>(records) * kRecord);
    if (ok) {
      StampFile(path, feed_);
    } else {
      // A partly written file would shift every later append, so it is removed whole.
      plat::RemoveFile(path);
    }
  }
  // The last record of the final frame is the latest minute; its price is at byte 0 and its volume
  // at byte 4.
  if (records > 0 && Header().IsLastPart()) {
    const std::uint8_t* last = data + (records - 1) * kRecord;
    t->UpdateQuote(last, 0, 4);
  }
  PostProgress(10, records, Progress(Header()), t->stock.Packed());
}

// Handles two answers with the same 20-byte records. The recent one has a 13-byte echo starting at
// the market byte and goes to .nnt; the other has one more byte in front and goes to .tik.
void InfoAnswers::OnTicks(const std::uint8_t* body, int length, bool recent) {
  constexpr int kRecord = 20;
  const int echo = recent ? 13 : 14;
  std::optional<EchoTarget> t = recent ? EchoTarget::Of(markets_, body[0], body + 1) : EchoTarget::Of(markets_, body[1], body + 2);
  if (!t || length < echo) return;
  const int records = (length - echo) / kRecord;
  const std::string path = t->store->CodeFile("tick", t->code, recent ? ".nnt" : ".tik");
  if (!path.empty()) {
    MakeDirs((t->store->MarketDir() + "tick").c_str());
    // The recent file is rebuilt by each answer, while the .tik file keeps growing.
    if (recent && Header().IsFirstPart()) plat::RemoveFile(path);
    if (records > 0) {
      // Stamped with the program's clock as every day file: the freshness check reads the stamp,
      // and a date of the machine's own would have it deleted at the next read.
      if (AppendToFile(path, body + echo, static_cast<std::size_t>(records) * kRecord)) {
        StampFile(path, feed_);
      } else {
        plat::RemoveFile(path);
      }
    }
  }
  if (records > 0) {
    // Kept across frames because the last frame may bring no records, and the quote is updated
    // only when that frame arrives.
    std::memcpy(answer_.lastRecord, body + echo + (records - 1) * kRecord, kRecord);
    answer_.haveRecord = true;
  }
  // In these records the price is at byte 4 and the volume at byte 8.
  if (Header().IsLastPart() && answer_.haveRecord) t->UpdateQuote(answer_.lastRecord, 4, 8);
  PostProgress(recent ? 11 : 20, records, Progress(Header()), t->stock.Packed());
}

void InfoAnswers::OnBars(const std::uint8_t* body, int length) {
  if (length < kBarEcho) return;
  const int barKind = body[0];
  std::optional<EchoTarget> t = EchoTarget::Of(markets_, body[1], body + 2);
  if (!t) return;
  const int records = (length - kBarEcho) / kBarSize;
  const BarFile file = BarFileOf(barKind);
  const std::string path = t->store->CodeFile(file.sub, t->code, file.suffix);
  // MergeBars needs at least one bar, which this test guarantees.
  if (records > 0 && !path.empty()) {
    MakeDirs((t->store->MarketDir() + file.sub).c_str());
    std::vector<BarRecord> bars(static_cast<std::size_t>(records));
    std::memcpy(bars.data(), body + kBarEcho, bars.size() * kBarSize);
    MergeBars(path, std::move(bars), barKind, settings_.maxDataRecords, feed_);
  }
  // The detail packs two values: percent in the high byte, bar kind in the low one. Kind 8 at 50
  // percent gives 50 * 256 + 8 = 12808.
  PostProgress(12, records, static_cast<std::uint16_t>(Progress(Header()) << 8 | (barKind & 0xFF)), t->stock.Packed());
}

// Collects the frames of one past day in a .trn file, then merges the day and deletes the file on
// the last frame.
void InfoAnswers::OnTrendDay(const std::uint8_t* body, int length) {
  constexpr int kEcho = 14;
  if (length < kEcho) return;
  std::optional<EchoTarget> t = EchoTarget::Of(markets_, body[1], body + 2);
  if (!t) return;
  std::uint32_t date;
  std::memcpy(&date, body + 10, 4);
  // The reduced date names the file and also goes to the merge and the notice, so all three agree
  // on the day.
  date = PackedDateOf(date);
  const std::string path = t->store->CodeFile("trend", t->code, std::to_string(date) + ".trn");
  if (path.empty()) return;
  // A frame needs at least 12 bytes after the echo to count as data.
  if (length - kEcho > 11) {
    MakeDirs((t->store->MarketDir() + "trend").c_str());
    // Remains of an earlier, unfinished answer would otherwise be appended to.
    if (Header().IsFirstPart()) plat::RemoveFile(path);
    if (AppendToFile(path, body + kEcho, static_cast<std::size_t>(length - kEcho))) answer_.dataCame = true;
  }
  if (!Header().IsLastPart()) return;
  // Without any data the merge is skipped, yet the notice below still goes out.
  if (answer_.dataCame) {
    markets_.MergeTrendDay(t->stock, date);
    plat::RemoveFile(path);
  }
  struct {
    STKPTR stock;
    std::uint32_t date;
  } record{t->stock, date};
  // The record lives on this stack frame, so the message must be sent, not posted; a posted
  // pointer would dangle by the time it is read.
  plat::SendMessage(Frame(), WM_INFO_DATA, plat::MAKEWPARAM(0, 31), reinterpret_cast<plat::LPARAM>(&record));
}

void InfoAnswers::OnExtQuote(const std::uint8_t* body, int length) {
  std::optional<EchoTarget> t = EchoTarget::Of(markets_, body[0], body + 1);
  if (!t) return;
  // A short body or a store without extended quotes skips the copy only; the notice still follows.
  if (length >= 9 + static_cast<int>(sizeof(ExtQuote)) && t->store->extQuotes) {
    std::memcpy(&t->store->extQuotes[t->index], body + 9, sizeof(ExtQuote));
  }
  if (Header().IsLastPart()) {
    plat::PostMessage(Frame(), WM_INFO_DATA, plat::MAKEWPARAM(0, 102),
                      static_cast<plat::LPARAM>(t->stock.Packed()));
  }
}

}  // namespace zenterm
