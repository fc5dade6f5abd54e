// The bodies of the queued information requests, byte by byte.
#include <cstring>

#include "analysis/core/app_context.h"
#include "analysis/core/info_queue.h"
#include "analysis/core/normal_client.h"
#include "analysis/core/quote_account.h"
#include "analysis/core/secret_wipe.h"

namespace zenterm {
namespace {

// Turns a queued request into the bytes sent to the server. BuildRequestBody picks the layout by
// Kind and appends its fields in wire order through a writer over the caller's buffer, so the
// order of the chained calls is the format itself. A field that does not fit marks the writer as
// failed, and the length then comes back as -1 instead of a shortened body. SendRequest supplies
// the buffer and the account, and passes a body to SendFrame only when its length is not negative.
class BodyWriter {
 public:
  BodyWriter(std::uint8_t* body, int capacity) : body_(body), capacity_(capacity) {}
  // Keeps only the low bytes of v, relying on a little-endian machine: U8(300) writes 44.
  BodyWriter& U8(std::uint32_t v) { return Put(&v, 1); }
  BodyWriter& U16(std::uint32_t v) { return Put(&v, 2); }
  BodyWriter& U32(std::uint32_t v) { return Put(&v, 4); }
  // A text field of n bytes, zero-padded (the last byte of a full field stays as given).
  BodyWriter& Field(const char* text, int n) {
    if (!Room(n)) return *this;
    // Zeroing first pads short text and keeps old buffer bytes out of the body: "ab" in a field of
    // 8 is two letters and six zeros.
    std::memset(body_ + length_, 0, static_cast<std::size_t>(n));
    std::memcpy(body_ + length_, text, strnlen(text, static_cast<std::size_t>(n)));
    length_ += n;
    return *this;
  }
  // The size depends on slots, not on the list: 256 slots take 768 bytes, with unused ones zero.
  // An instrument is its market byte, then the index low byte first, so index 0x1234 is written as
  // 34 12.
  BodyWriter& Stocks(const std::vector<STKMS>& list, int slots) {
    if (!Room(slots * 3)) return *this;
    std::memset(body_ + length_, 0, static_cast<std::size_t>(slots) * 3);
    for (int i = 0; i < slots && i < static_cast<int>(list.size()); ++i) {
      body_[length_ + i * 3] = list[i].market;
      body_[length_ + i * 3 + 1] = static_cast<std::uint8_t>(list[i].index);
      body_[length_ + i * 3 + 2] = static_cast<std::uint8_t>(list[i].index >> 8);
    }
    length_ += slots * 3;
    return *this;
  }
  int Length() const { return failed_ ? -1 : length_; }

 private:
  // Failure sticks: once a field has not fitted, later ones are refused even if they would fit, so
  // a body never has a hole in the middle.
  bool Room(int n) {
    if (length_ + n > capacity_) failed_ = true;
    return !failed_;
  }
  BodyWriter& Put(const std::uint32_t* v, int n) {
    if (!Room(n)) return *this;
    std::memcpy(body_ + length_, v, static_cast<std::size_t>(n));   // little-endian
    length_ += n;
    return *this;
  }

  std::uint8_t* body_;
  int capacity_;
  int length_ = 0;
  bool failed_ = false;
};

constexpr int kCodeField = 8;
constexpr int kListSlots = 256;

// False for a column the server cannot sort by.
bool WriteRanking(BodyWriter& w, const InfoRequest& r, int listCount) {
  const int column = SortColumnCode(r.Param);
  if (column < 0) return false;
  // Bytes 5-6: the number of listed instruments, or the block's id when none are listed.
  const bool block = r.List.empty();
  // 1 + 4 + 2 header bytes come before the list, which is sent as 768 zero bytes when a block is
  // ranked.
  w.U8(static_cast<std::uint32_t>(column)).U32(block ? 1 : 0).U16(block ? r.Arg1 : static_cast<std::uint32_t>(listCount));
  w.Stocks(r.List, kListSlots);
  return true;
}

// Text holds the new password; user and current password come from the logged-in account.
void WritePassword(BodyWriter& w, const InfoRequest& r, const QuoteUserInfo& user) {
  // The copies stop one byte short of the zeroed arrays, so the three strings stay terminated.
  char name[16] = {}, current[12] = {}, fresh[12] = {};
  std::memcpy(name, user.userName, 15);
  std::memcpy(current, user.password, 11);
  std::memcpy(fresh, r.Text, 11);
  w.Field(name, 16).Field(current, 12).Field(fresh, 12);
  // Wipes the stack copies only; the body still holds both passwords until SendRequest wipes it.
  WipeSecret(current, sizeof current);
  WipeSecret(fresh, sizeof fresh);
}

}  // namespace

int BuildRequestBody(const InfoRequest& r, const QuoteUserInfo& user, std::uint8_t* body, int capacity,
                     std::uint8_t& code) {
  BodyWriter w(body, capacity);
  code = AnswerCodeOf(r.Kind);
  const std::uint32_t market = r.Market;
  // Capped like the slots Stocks writes, so the count sent never exceeds the instruments sent: 300
  // listed give 256.
  const int listCount = std::min<int>(static_cast<int>(r.List.size()), kListSlots);
  switch (r.Kind) {
    case kReqNameTable:
      w.U8(market);
      break;
    case kReqMinuteBars:
    case kReqDayBars:
      w.U8(static_cast<std::uint32_t>(r.Param)).U8(market).Field(r.Code, kCodeField).U32(0).U32(r.Arg1).U32(r.Arg2);
      break;
    case kReqNews:
      // Param 2 asks for one item by id and has no direction field; the list form puts the
      // direction (Arg2) before the id (Arg1).
      if (r.Param == 2) {
        w.U8(2).U8(market).U32(r.Arg1);
      } else {
        w.U8(static_cast<std::uint32_t>(r.Param)).U8(market).U32(r.Arg2).U32(r.Arg1);
      }
      break;
    case kReqMinutes:
    case kReqTicks:
      w.U8(static_cast<std::uint32_t>(r.Param)).U8(market).Field(r.Code, kCodeField).U32(r.Arg1);
      break;
    case kReqRecentTicks:
      w.U8(market).Field(r.Code, kCodeField).U32(r.Arg1);
      break;
    case kReqWeights:
      w.U8(market).U32(r.Arg1).Field(r.Code, kCodeField);
      break;
    case kReqExtQuote:
      w.U8(market).Field(r.Code, kCodeField);
      break;
    case kReqSysMessages:
      w.U32(0);
      break;
    case kReqInstantMessage:
      w.U32(r.Arg1);
      break;
    case kReqRanking:
      if (!WriteRanking(w, r, listCount)) return -1;
      break;
    case kReqNotesList:
      w.U8(0).U8(market).U32(r.Arg1).U32(r.Arg2);
      break;
    case kReqNoteText:
      w.U8(1).U8(market).U16(static_cast<std::uint32_t>(r.Param)).Field(r.Text, 16);
      break;
    case kReqStaticInfo:
      // Here the count follows the list, while a ranking puts it in front.
      w.Stocks(r.List, kListSlots).U16(static_cast<std::uint32_t>(listCount));
      break;
    case kReqPassword:
      WritePassword(w, r, user);
      break;
    case kReqTrend:
      w.U8(1).U8(market).Field(r.Code, kCodeField).U32(r.Arg1);
      break;
    case kReqF10Index:
      w.U8(market).Field(r.Code, kCodeField).U8(r.Arg1).U32(r.Arg2);
      break;
    case kReqF10Text:
      w.U8(market).Field(r.Code, kCodeField).U8(static_cast<std::uint32_t>(r.Param)).Field(r.Text, 80).U32(r.Arg1).U32(
          r.Arg2);
      break;
    default:
      return -1;
  }
  return w.Length();
}

int TNormalClnt::SendRequest(const InfoRequest& request) {
  std::uint8_t body[kMaxRequestFrame - kFrameHeaderSize];
  std::uint8_t code = 0;
  const int length = BuildRequestBody(request, context_.Account().user, body, sizeof body, code);
  int sent = length < 0 ? -1 : SendFrame(code, body, length);
  // Runs whether or not the body was built or sent, because a failed attempt can leave passwords
  // in the buffer too.
  if (request.Kind == kReqPassword) WipeSecret(body, sizeof body);
  return sent;
}

}  // namespace zenterm
