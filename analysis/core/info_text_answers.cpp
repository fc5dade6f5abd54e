// The information client's answers whose files the views read: news, notes, weights, F10
// index and texts, advice, rankings and the system and instant messages.
#include "analysis/core/info_answers.h"

#include <cstring>
#include <ctime>
#include <optional>
#include <random>
#include <string>

#include "analysis/core/advice_file.h"
#include "analysis/core/file_util.h"
#include "analysis/core/info_answer_util.h"
#include "analysis/core/info_files.h"
#include "analysis/core/info_queue.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/name_rules.h"
#include "analysis/core/news_index.h"
#include "analysis/core/normal_client.h"
#include "analysis/core/pane_services.h"
#include "analysis/core/quote_account.h"
#include "analysis/core/quote_feed.h"
#include "analysis/core/quote_integer.h"
#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/private_temp.h"

namespace zenterm {
namespace {

// Only bytes 1 to 88 of an item are read: a flag byte at 1, the id at 2, the time at 6 and 79
// headline bytes from 10.
constexpr int kNewsItem = 90;
// The size of a note both as received and as stored. The fields sit at different offsets in the
// two layouts, which is why NoteFileRecord rearranges an item and the bytes are not appended as
// they came.
constexpr int kNoteItem = 108;
constexpr int kF10Record = 256;
constexpr int kSectionEcho = 98;

// Copies byte by byte because the fields sit at unaligned offsets, such as item + 2; the value
// takes the machine's own byte order.
std::uint32_t LoadU32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

std::string NotesDir() { return DataRoot() + "data\\notes"; }

// A notes-list item as the views read it from the list file.
void NoteFileRecord(const std::uint8_t* item, std::uint8_t* out) {
  // Bytes no field covers, such as byte 7, go to the file as zeros instead of leftovers.
  std::memset(out, 0, kNoteItem);
  std::memcpy(out, item, 6);                   // flags, market, parameter, word 4
  out[6] = 1;                                  // set on arrival
  std::memcpy(out + 8, item + 6, 80);          // title
  std::memcpy(out + 88, item + 90, 16);        // key
  // The two top bits are dropped, so 0xC0000005 is stored as 5.
  const std::uint32_t fields = LoadU32(item + 86) & 0x3FFFFFFF;
  std::memcpy(out + 104, &fields, 4);
}

// Empty when there is no private temporary folder; OnRanking then drops the answer.
std::string SortFile() {
  const std::string dir = plat::PrivateTempDir();
  return dir.empty() ? std::string() : dir + "sortdata.tmp";
}

}  // namespace

// The first body byte selects the answer: 0 carries headlines for the index, 2 the text of one
// item. The text is matched to its item through the request queue, so the id found with the first
// part is kept in answer_ for the parts that follow.
void InfoAnswers::OnNews(const std::uint8_t* body, int length) {
  const bool first = Header().IsFirstPart();
  const bool last = Header().IsLastPart();
  if (body[0] == 0) {
    TNewsIndex& news = news_;
    // Two bytes precede the items and a broken tail is ignored: 200 bytes hold (200 - 2) / 90 = 2
    // items.
    const int items = (length - 2) / kNewsItem;
    if (items > 0) news.Reserve(static_cast<std::uint32_t>(items));
    for (int i = 0; i < items; ++i) {
      const std::uint8_t* item = body + 2 + i * kNewsItem;
      NewsEntry e{};
      // The flag byte moves up one bit, so bit 0 of the entry's flags starts clear: 3 becomes 6.
      e.flags = static_cast<std::uint32_t>(item[1]) * 2;
      e.id = LoadU32(item + 2);
      e.time = LoadU32(item + 6);
      std::memcpy(e.headline, item + 10, 79);
      news.Put(e, true);
    }
    // Views are told once, after the last part, and not while the index is marked as refreshing.
    if (last && !news.refreshing) plat::PostMessage(Frame(), WM_INFO_DATA, plat::MAKEWPARAM(0, 15), 0);
    return;
  }
  if (body[0] != 2) return;
  // Looked up with the first part only. If no text request is pending, this part and the later
  // ones are ignored until another first part arrives.
  if (first) answer_.haveNewsId = queue_.FindPendingNewsText(answer_.newsId);
  if (!answer_.haveNewsId) return;
  const std::string path = TNewsIndex::TextPath(answer_.newsId);
  if (first) {
    MakeDirs((DataRoot() + "data\\info").c_str());
    plat::WriteFileAtomic(path, "");
  } else if (length > 2) {
    AppendToFile(path, body + 2, static_cast<std::size_t>(length - 2));
  }
  if (last) {
    plat::PostMessage(Frame(), WM_INFO_DATA, plat::MAKEWPARAM(2, 15), static_cast<plat::LPARAM>(answer_.newsId));
    // Forgets the id after the last part, so a stray later part cannot be added to a finished
    // text.
    answer_.haveNewsId = false;
  }
}

// Handles two answers by the first body byte: 0 is a part of a notes list, rewritten into file
// records, and 1 is a part of one note's text, stored under the key of the pending request.
void InfoAnswers::OnNotes(const std::uint8_t* body, int length) {
  if (length < 2) return;
  const bool first = Header().IsFirstPart();
  const bool last = Header().IsLastPart();
  if (body[0] == 0) {
    const int list = body[1];
    // The list number is part of the name: list 3 goes to data\notes\notes3.ls2.
    const std::string path = NotesDir() + "\\notes" + std::to_string(list) + ".ls2";
    MakeDirs(NotesDir().c_str());
    if (first) plat::WriteFileAtomic(path, "");
    const int items = (length - 2) / kNoteItem;
    // The whole part is converted in memory first, so it reaches the file in one append.
    std::string records(static_cast<std::size_t>(items) * kNoteItem, '\0');
    for (int i = 0; i < items; ++i) {
      NoteFileRecord(body + 2 + i * kNoteItem, reinterpret_cast<std::uint8_t*>(records.data()) + i * kNoteItem);
    }
    if (!records.empty()) AppendToFile(path, records.data(), records.size());
    if (last) {
      // Stamped only after the last part, so a list that breaks off midway gets no new stamp, and
      // before the message, so views that react to it find the file complete.
      StampFile(path, feed_);
      plat::PostMessage(Frame(), WM_INFO_DATA, plat::MAKEWPARAM(0, 16), list);
    }
    return;
  }
  if (body[0] != 1) return;
  if (first) {
    char key[16] = {};
    answer_.haveNoteKey = queue_.FindPendingNoteKey(key);
    std::memcpy(answer_.noteKey, key, 16);
    // The key becomes a file name below, so it is checked before any path is built from it.
    // Clearing haveNoteKey here also makes the later parts of the same answer fall out.
    if (answer_.haveNoteKey && !IsSafeNoteKey(FieldText(answer_.noteKey, 16))) {
      QuoteTrace("注释名称无效 (DispatchInfo)");
      answer_.haveNoteKey = false;
    }
  }
  if (!answer_.haveNoteKey) return;
  const std::string path = NotesDir() + "\\" + std::string(FieldText(answer_.noteKey, 16));
  MakeDirs(NotesDir().c_str());
  if (first) plat::WriteFileAtomic(path, "");
  // The first part may carry text too: the file is emptied above, then every part's bytes after
  // the two leading ones are appended.
  if (length > 2) AppendToFile(path, body + 2, static_cast<std::size_t>(length - 2));
  if (last && panes_) panes_->ShowNoteAgain(answer_.noteKey);
}

// Serves two answers with the same 13-byte echo: code 18 brings weights, other codes an F10 text.
// The parts share answer_.fileOk and answer_.written, so one failed write stops the writing for
// the rest of the answer; neither is reset here.
void InfoAnswers::OnAppendedFile(const std::uint8_t* body, int length) {
  constexpr int kEcho = 13;
  const bool weights = Header().Code == 18;
  std::optional<EchoTarget> t = EchoTarget::Of(markets_, body[0], body + 5);
  if (!t || length < kEcho) return;
  const std::string sub = weights ? "weight" : "base";
  const std::string path = t->store->CodeFile(sub, t->code, weights ? ".wgt" : ".Txt");
  if (path.empty()) return;
  MakeDirs((t->store->MarketDir() + sub).c_str());
  const auto n = static_cast<std::size_t>(length - kEcho);
  if (n > 0 && answer_.fileOk) {
    // Weights are appended; an F10 text is written from the file's start over what was there.
    const bool ok = weights ? AppendToFile(path, body + kEcho, n) : WriteAtOffset(path, answer_.written, body + kEcho, n);
    // The offset for the next part of a text: with written at 0, parts of 1000 and 500 bytes land
    // at 0 and 1000.
    answer_.written += n;
    if (!ok) {
      // Removes the incomplete file and blocks later parts, which would otherwise start a new file
      // from the middle of the data.
      answer_.fileOk = false;
      plat::RemoveFile(path);
    }
  }
  if (!Header().IsLastPart()) return;
  // An answer without payload may have created no file, hence the existence test before stamping.
  if (answer_.fileOk && plat::FileExists(path)) StampFile(path, feed_);
  // Posted after a failed write as well, so the waiting view still learns that the answer has
  // ended.
  plat::PostMessage(Frame(), WM_INFO_DATA, plat::MAKEWPARAM(0, weights ? 18 : 21),
                    static_cast<plat::LPARAM>(t->stock.Packed()));
}

void InfoAnswers::OnAdvice(const std::uint8_t* body, int length) {
  constexpr int kEcho = 9;
  std::optional<EchoTarget> t = EchoTarget::Of(markets_, body[0], body + 1);
  if (!t || length < kEcho) return;
  // Counts whole records only; a shorter tail is not merged.
  const int records = (length - kEcho) / kAdviceRecordSize;
  const std::string path = t->store->CodeFile("advice", t->code, ".adv");
  // Records are merged into the advice file part by part, so no state is kept between parts.
  // Without a path nothing is stored, yet the last part still posts its message.
  if (records > 0 && !path.empty()) {
    MakeDirs((t->store->MarketDir() + "advice").c_str());
    MergeAdviceFile(path, body + kEcho, records);
  }
  if (Header().IsLastPart()) {
    plat::PostMessage(Frame(), WM_INFO_DATA, plat::MAKEWPARAM(0, 33), static_cast<plat::LPARAM>(t->stock.Packed()));
  }
}

void InfoAnswers::OnF10Index(const std::uint8_t* body, int length) {
  constexpr int kEcho = 14;
  if (length < kEcho) return;
  std::optional<EchoTarget> t = EchoTarget::Of(markets_, body[0], body + 1);
  if (!t) return;
  const int kind = body[9];
  // The kind goes in front of the extension, so kind 2 asks for the ending "2.idx" and each kind
  // of an instrument has its own index.
  const std::string path = t->store->CodeFile("base", t->code, std::to_string(kind) + ".idx");
  if (path.empty()) return;
  const int records = (length - kEcho) / kF10Record;   // whole records only
  if (records > 0 && answer_.fileOk) {
    MakeDirs((t->store->MarketDir() + "base").c_str());
    // Appending only multiples of 256 bytes keeps every record in the file on a record boundary,
    // even when a part ends in a fragment.
    if (!AppendToFile(path, body + kEcho, static_cast<std::size_t>(records) * kF10Record)) {
      answer_.fileOk = false;
      plat::RemoveFile(path);
    }
  }
  if (!Header().IsLastPart()) return;
  if (answer_.fileOk && plat::FileExists(path)) StampFile(path, feed_);
  plat::PostMessage(Frame(), WM_INFO_DATA, plat::MAKEWPARAM(static_cast<std::uint16_t>(kind), 40),
                    static_cast<plat::LPARAM>(t->stock.Packed()));
}

// Writes one section into the instrument's text file at the offset echoed in the answer, leaving
// the other sections in place. The file is therefore neither emptied by a first part nor removed
// after a failed write.
void InfoAnswers::OnF10Section(const std::uint8_t* body, int length) {
  if (length < kSectionEcho) return;
  std::optional<EchoTarget> t = EchoTarget::Of(markets_, body[0], body + 1);
  if (!t) return;
  const int kind = body[9];
  const std::int32_t rawOffset = static_cast<std::int32_t>(LoadU32(body + 90));
  // A negative offset counts as 0; cast directly to 64 bits it would become a huge position.
  const std::uint64_t offset = rawOffset < 0 ? 0 : static_cast<std::uint64_t>(rawOffset);
  const std::string path = t->store->CodeFile("base", t->code, std::to_string(kind) + ".txt");
  // A section far beyond any real text is not written: it would only fill the disk with zeros.
  if (!path.empty() && offset < kLargestAnswerFile && answer_.fileOk) {
    MakeDirs((t->store->MarketDir() + "base").c_str());
    const auto n = static_cast<std::size_t>(length - kSectionEcho);
    // Writing past the end leaves the gap before the section zero-filled.
    if (n > 0 && !WriteAtOffset(path, offset + answer_.written, body + kSectionEcho, n)) answer_.fileOk = false;
    // Later parts of the section follow on: at offset 4096 with 1000 bytes written, the next part
    // goes to 5096.
    answer_.written += n;
  }
  if (Header().IsLastPart()) {
    plat::PostMessage(Frame(), WM_INFO_DATA, plat::MAKEWPARAM(static_cast<std::uint16_t>(kind), 41),
                      static_cast<plat::LPARAM>(t->stock.Packed()));
  }
}

// Collects the parts in one temporary file, leaving out each part's first byte. After the last
// part the pending sort request decides its use: mode 0 hands the file to the pane that asked,
// mode 1 reads speed values from it into the quotes.
void InfoAnswers::OnRanking(const std::uint8_t* body, int length) {
  const std::string path = SortFile();
  if (path.empty()) return;
  if (Header().IsFirstPart()) plat::WriteFileAtomic(path, "");
  if (length > 1) AppendToFile(path, body + 1, static_cast<std::size_t>(length - 1));
  if (!Header().IsLastPart()) return;

  std::uint16_t mode = 0;
  std::uint32_t requester = 0, counter = 0;
  // With no request pending the collected file stays where it is; the next first part empties it.
  if (!queue_.FindPendingSort(mode, requester, counter)) return;
  if (mode == 0) {
    static std::mt19937 random(static_cast<unsigned>(std::time(nullptr)));
    std::string target;
    int n = 0;
    // The file is known by a number from 0 to 32767, which fits in the message the pane gets.
    // Names already in use are skipped, so a list another pane has yet to read is not replaced.
    do {
      n = static_cast<int>(random() % 32768);
      target = plat::PrivateTempDir() + std::to_string(n) + ".tmp";
    } while (plat::FileExists(target));
    plat::RenameFile(path, target);
    const plat::HWND pane = panes_ ? panes_->FindPaneWindow(requester) : 0;
    // Once the message is posted the renamed file is left for the pane; counter goes back to it
    // with the number.
    if (!pane || !plat::PostMessage(pane, WM_SORTED_LIST_READY, static_cast<plat::WPARAM>(n), counter)) {
      plat::RemoveFile(target);   // nobody will read it
    }
  } else if (mode == 1) {
    std::optional<std::string> bytes = plat::ReadFileBytes(path);
    // Each record takes 11 bytes: market, a two-byte index and two floats. A file that could not
    // be read ends the loop at once, and an incomplete last record is ignored.
    for (std::size_t at = 0; bytes && at + 11 <= bytes->size(); at += 11) {
      const auto* rec = reinterpret_cast<const std::uint8_t*>(bytes->data() + at);
      TMarketData* store = markets_.GetMarket(rec[0]);
      // Low byte first: bytes 2 and 1 give 2 + 256 = 258.
      const int index = rec[1] | rec[2] << 8;
      // A record for an unknown market, a store without quotes or an index out of range is
      // skipped, and the rest still count.
      if (!store || !store->quotes || index >= store->instrumentCount) continue;
      float a, b;
      std::memcpy(&a, rec + 3, 4);
      std::memcpy(&b, rec + 7, 4);
      // The change from b to a in percent: 10.5 against 10 gives 5. A base that QuoteInteger turns
      // into 0 gives 0 instead of a division.
      store->quotes[index].speed = QuoteInteger(b) == 0 ? 0.0f : (a - b) * 100 / b;
    }
    plat::RemoveFile(path);
    if (panes_) panes_->RepaintSpeedColumn(requester);
  }
}

void InfoAnswers::OnMessageText(const std::uint8_t* body, int length) {
  const bool instant = Header().Code == 204;
  const std::string path = ProgramFile(instant ? ".\\RTMSG.TXT" : ".\\SYSMSG.TXT");
  // Removed, not emptied, so a message without text leaves no old text behind.
  if (Header().IsFirstPart()) plat::RemoveFile(path);
  if (length > 4) AppendToFile(path, body + 4, static_cast<std::size_t>(length - 4));
  if (!Header().IsLastPart()) return;
  // Only an instant message passes a number on, taken from the first four bytes of the last part;
  // a system message sends 0.
  const std::uint32_t number = instant && length >= 4 ? LoadU32(body) : 0;
  plat::PostMessage(Frame(), WM_INFO_DATA, plat::MAKEWPARAM(0, instant ? 204 : 203),
                    static_cast<plat::LPARAM>(number));
}

}  // namespace zenterm
