/*
 * Queues the information client's requests and pairs them with answers in the order they were
 * sent. Add filters duplicates and appends, Pump sends while there is room, and Match releases the
 * oldest request in flight when its answer ends, then pumps again. One ring holds answered,
 * in-flight and waiting requests; a request moves between these regions by an index stepping past
 * it, not by copying. Answered entries stay as a history that keeps some requests from being
 * repeated too soon.
 */
#include "analysis/core/info_queue.h"

#include <algorithm>
#include <cstring>

#include "analysis/core/app_context.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/name_rules.h"
#include "analysis/core/news_index.h"
#include "analysis/core/normal_client.h"
#include "analysis/core/secret_wipe.h"
#include "analysis/core/zen_messages.h"
#include "platform/clock.h"
#include "platform/messages.h"

namespace zenterm {

// Entries from hist to head were answered, head to send are in flight, send to tail wait.
struct InfoQueueRing {
  // The 8-bit indexes wrap from 255 to 0 by themselves, with no modulo, so the array must have a
  // slot for each value they can take.
  InfoRequest entries[kInfoQueueSize];
  std::uint8_t tail = 0;
  std::uint8_t send = 0;
  std::uint8_t head = 0;
  std::uint8_t hist = 0;
  // Entries in flight or waiting; the answered ones are not counted.
  int count = 0;
};

namespace {

using Ring = InfoQueueRing;

constexpr std::uint8_t kRefusalCode = 2;
constexpr std::uint8_t kNewsCode = 15;

std::uint32_t Now() { return plat::TickCount(); }

bool SameTarget(const InfoRequest& a, const InfoRequest& b) {
  return a.Market == b.Market && a.CodeText() == b.CodeText();
}

// Scans a region from its newest entry back; fn returns true to stop. The entry stopped at.
template <typename Fn>
InfoRequest* Scan(Ring& q, std::uint8_t from, std::uint8_t to, Fn&& fn) {
  // The end index is one past the newest entry, so it is decremented before use, and 0 wraps to
  // 255. Entries of kind 0 are cleared or finished ones and are passed over.
  for (std::uint8_t i = to; i != from;) {
    --i;
    if (q.entries[i].Kind != 0 && fn(q.entries[i])) return &q.entries[i];
  }
  return nullptr;
}

template <typename Fn>
InfoRequest* ScanPending(Ring& q, Fn&& fn) {
  return Scan(q, q.send, q.tail, fn);
}
template <typename Fn>
InfoRequest* ScanInFlight(Ring& q, Fn&& fn) {
  return Scan(q, q.head, q.send, fn);
}
template <typename Fn>
InfoRequest* ScanHistory(Ring& q, Fn&& fn) {
  return Scan(q, q.hist, q.head, fn);
}

// Advances the head past finished entries and, when timeOut, past requests unanswered for
// 20,000 ms. Entries leaving this way are cleared so that the history never holds them.
void DropAtHead(Ring& q, bool timeOut) {
  const std::uint32_t now = Now();
  while (q.head != q.send) {
    InfoRequest& e = q.entries[q.head];
    // Only the head is examined: an unfinished request that has not timed out keeps those behind
    // it in place. The unsigned difference stays right when the tick counter wraps: 0x10 -
    // 0xFFFFFFF0 is 32 ms.
    if (e.Kind != 0 && !(timeOut && now - e.SentTick >= kInfoAnswerTimeoutMs)) break;
    e = InfoRequest{};
    ++q.head;
    --q.count;
  }
}

// Queue appends the new request, Drop discards it, and Replaced means it has moved into a waiting
// entry's slot and so keeps that entry's place in line.
enum class Verdict { Queue, Drop, Replaced };

// Replaces a pending entry with the new request (its list goes with the old entry).
Verdict Replace(InfoRequest* pending, InfoRequest& request) {
  *pending = std::move(request);
  return Verdict::Replaced;
}

// Kinds of which a requester has one pending at a time (those ofKind takes): its pending one
// is dropped for the same request or replaced by another; the same one pending or in flight
// for another requester drops the new one.
template <typename OfKind, typename Same>
Verdict OnePendingPerRequester(Ring& q, InfoRequest& r, OfKind ofKind, Same same) {
  // If a requester has instrument A waiting and asks for B, B takes A's slot. Waiting entries of
  // other requesters matter only when they ask for the same thing.
  Verdict v = Verdict::Queue;
  ScanPending(q, [&](InfoRequest& e) {
    if (!ofKind(e)) return false;
    if (e.RequesterId == r.RequesterId) {
      v = same(e) ? Verdict::Drop : Replace(&e, r);
      return true;
    }
    if (same(e)) {
      v = Verdict::Drop;
      return true;
    }
    return false;
  });
  if (v != Verdict::Queue) return v;
  // A request already sent cannot be replaced, so only an identical one counts here, whoever made
  // it.
  return ScanInFlight(q, same) ? Verdict::Drop : Verdict::Queue;
}

// The request replaces what its requester has pending of the kind.
Verdict ReplaceOwnPending(Ring& q, InfoRequest& r) {
  auto sameKindRequester = [&](const InfoRequest& e) { return e.Kind == r.Kind && e.RequesterId == r.RequesterId; };
  if (InfoRequest* e = ScanPending(q, sameKindRequester)) return Replace(e, r);
  return Verdict::Queue;
}

// The same request pending or in flight drops the new one; else it replaces its requester's.
template <typename Same>
Verdict DropOrReplace(Ring& q, InfoRequest& r, Same same) {
  // The comparison ignores the requester: one answer updates the store for all of them.
  if (ScanPending(q, same) || ScanInFlight(q, same)) return Verdict::Drop;
  return ReplaceOwnPending(q, r);
}

// Minutes, ticks and weights: answered for the instrument a moment ago (weights: at all).
bool AnsweredBefore(Ring& q, const InfoRequest& r) {
  auto sameKindTarget = [&](const InfoRequest& e) { return e.Kind == r.Kind && SameTarget(e, r); };
  // Weights are refused as long as their answered entry survives in the history, that is until its
  // slot is reused or the queue is reset.
  if (r.Kind == kReqWeights && ScanHistory(q, sameKindTarget)) return true;
  const std::uint32_t now = Now();
  // For history entries SentTick holds the time of the answer, because Match overwrites it; the
  // interval therefore runs from the answer, not from the sending.
  return (r.Kind == kReqMinutes || r.Kind == kReqTicks) &&
         ScanHistory(q, [&](const InfoRequest& e) { return sameKindTarget(e) && now - e.SentTick < kRecentAnswerMs; });
}

Verdict CheckDuplicates(Ring& q, InfoRequest& r) {
  switch (r.Kind) {
    case kReqMinuteBars:
    case kReqDayBars: {
      // Both bar kinds share one waiting slot per requester, so asking for day bars displaces that
      // requester's waiting minute bars.
      auto isBars = [](const InfoRequest& e) { return e.Kind == kReqMinuteBars || e.Kind == kReqDayBars; };
      return OnePendingPerRequester(q, r, isBars, [&](const InfoRequest& e) {
        return isBars(e) && e.Param == r.Param && SameTarget(e, r);
      });
    }
    case kReqTrend:
      return OnePendingPerRequester(q,
          r, [&](const InfoRequest& e) { return e.Kind == r.Kind; },
          [&](const InfoRequest& e) { return e.Kind == r.Kind && e.Arg1 == r.Arg1 && SameTarget(e, r); });
    case kReqMinutes:
    case kReqTicks:
    case kReqRecentTicks:
    case kReqWeights:
      // Recent ticks pass this check unhindered, as AnsweredBefore covers only the other three
      // kinds.
      if (AnsweredBefore(q, r)) return Verdict::Drop;
      return DropOrReplace(q, r, [&](const InfoRequest& e) { return e.Kind == r.Kind && SameTarget(e, r); });
    case kReqF10Index:
      return DropOrReplace(q, r, [&](const InfoRequest& e) {
        return e.Kind == r.Kind && e.Arg1 == r.Arg1 && SameTarget(e, r);
      });
    case kReqF10Text:
      return DropOrReplace(q, r, [&](const InfoRequest& e) {
        return e.Kind == r.Kind && e.Param == r.Param && e.Arg1 == r.Arg1 && e.Arg2 == r.Arg2 && SameTarget(e, r) &&
               std::strncmp(e.Text, r.Text, sizeof e.Text) == 0;
      });
    case kReqNews: {
      // Only Param 0 asks for the headline list; other news requests are queued without a
      // duplicate check.
      if (r.Param != 0) return Verdict::Queue;
      auto isList = [](const InfoRequest& e) { return e.Kind == kReqNews && e.Param == 0; };
      // The list is shared by all requesters, so any waiting list request is replaced, whoever
      // made it.
      if (InfoRequest* e = ScanPending(q, isList)) return Replace(e, r);
      return ScanInFlight(q, isList) ? Verdict::Drop : Verdict::Queue;
    }
    case kReqRanking:
      return ReplaceOwnPending(q, r);
    case kReqStaticInfo:
      // The callback returns false throughout so that the scan visits every waiting entry. A new
      // list A, B, C with B already waiting shrinks to A, C. If nothing is left, the request is
      // still queued and Pump retires it unsent.
      ScanPending(q, [&](const InfoRequest& e) {
        if (e.Kind != kReqStaticInfo) return false;
        for (const STKMS& held : e.List) std::erase(r.List, held);
        return false;
      });
      return Verdict::Queue;
    default:
      return Verdict::Queue;
  }
}

bool IsQueuedKind(std::uint8_t kind) {
  switch (kind) {
    case kReqNameTable: case kReqMinuteBars: case kReqDayBars: case kReqNews: case kReqMinutes:
    case kReqRecentTicks: case kReqWeights: case kReqTicks: case kReqExtQuote: case kReqSysMessages:
    case kReqInstantMessage: case kReqRanking: case kReqNotesList: case kReqNoteText: case kReqStaticInfo:
    case kReqPassword: case kReqTrend: case kReqF10Index: case kReqF10Text:
      return true;
    default:
      return false;
  }
}

// A password change carries the new password only until its frame is built.
void ForgetPassword(InfoRequest& e) {
  if (e.Kind == kReqPassword) WipeSecret(e.Text, sizeof e.Text);
}

// A static-information list loses the instruments whose static record is already loaded.
void DropLoadedStatics(const MarketRegistry& markets, InfoRequest& e) {
  // Instruments whose store or index cannot be found stay in the list; only a record known to be
  // loaded is removed.
  std::erase_if(e.List, [&markets](const STKMS& s) {
    const TMarketData* store = markets.GetMarket(s.market);
    return store && store->staticInfo && s.index < store->instrumentCount && store->staticInfo[s.index].loaded != 0;
  });
}

}  // namespace

InfoRequestQueue::InfoRequestQueue(AppContext& owner) : owner_(owner), ring_(std::make_unique<InfoQueueRing>()) {}

// Reset wipes the passwords of requests never sent before the ring's memory is released.
InfoRequestQueue::~InfoRequestQueue() { Reset(); }

std::string_view InfoRequest::CodeText() const { return FieldText(Code, sizeof Code); }

void InfoRequest::SetCode(std::string_view code) {
  std::memset(Code, 0, sizeof Code);
  // At most one byte less than the field is copied, so a zero always ends the code; a longer code
  // is cut.
  std::memcpy(Code, code.data(), std::min(code.size(), sizeof Code - 1));
}

// The 0 for other kinds marks that no answer is expected. Kinds may share a code, as both bar
// kinds do with 12.
std::uint8_t AnswerCodeOf(std::uint8_t kind) {
  switch (kind) {
    case kReqNameTable: return 6;
    case kReqMinuteBars: case kReqDayBars: return 12;
    case kReqNews: return 15;
    case kReqMinutes: return 10;
    case kReqRecentTicks: return 11;
    case kReqWeights: return 18;
    case kReqTicks: return 20;
    case kReqExtQuote: return 102;
    case kReqSysMessages: return 203;
    case kReqInstantMessage: return 204;
    case kReqRanking: return 101;
    case kReqNotesList: case kReqNoteText: return 16;
    case kReqStaticInfo: return 9;
    case kReqPassword: return 30;
    case kReqTrend: return 31;
    case kReqF10Index: return 40;
    case kReqF10Text: return 41;
    default: return 0;
  }
}

// Columns missing from the table, such as 9, give -1, and Add refuses a ranking by them. Column 10
// gives 14.
int SortColumnCode(std::int32_t param) {
  static constexpr struct { std::int32_t param; int code; } kColumns[] = {
      {2, 0},   {3, 1},   {4, 2},   {5, 3},   {6, 4},   {7, 5},   {8, 6},   {10, 14}, {11, 15},
      {12, 13}, {13, 16}, {14, 17}, {15, 19}, {16, 20}, {17, 21}, {18, 22}, {19, 23}, {20, 18},
      {21, 24}, {22, 25}, {23, 26}, {24, 7},  {25, 8},  {26, 9},  {27, 12}, {28, 10}, {29, 11}};
  for (const auto& c : kColumns) {
    if (c.param == param) return c.code;
  }
  return -1;
}

void InfoRequestQueue::Add(InfoRequest request) {
  Ring& q = *ring_;
  // This copy of the request goes when the call ends, whatever became of it.
  struct Forget {
    InfoRequest& r;
    ~Forget() { ForgetPassword(r); }
  } forget{request};
  if (!IsQueuedKind(request.Kind)) return;
  if (request.Kind == kReqRanking && SortColumnCode(request.Param) < 0) return;
  // Requests are timed out only when a new one is added. Doing so before the size check lets
  // expired entries make room for it.
  DropAtHead(q, true);
  if (q.count >= kInfoQueueSize) return;
  if (CheckDuplicates(q, request) != Verdict::Queue) {
    // Dropping timed-out entries may have opened room in flight, so waiting requests are sent even
    // when this one is not appended.
    Pump();
    return;
  }
  // The oldest answered entry gives up its slot.
  if (q.tail == q.hist && q.hist != q.head) q.entries[q.hist++] = InfoRequest{};
  q.entries[q.tail] = std::move(request);
  ++q.tail;
  ++q.count;
  Pump();
}

void InfoRequestQueue::Pump() {
  Ring& q = *ring_;
  // The cast undoes the index wrap: send 2 and head 254 give 4, where plain integers would give
  // -252.
  const int inFlight = static_cast<std::uint8_t>(q.send - q.head);
  int room = kMaxInFlight - inFlight;
  while (room > 0 && q.send != q.tail) {
    InfoRequest& e = q.entries[q.send];
    if (e.Kind == kReqStaticInfo) {
      // Filtered at the last moment, since records may have been loaded while the request waited.
      DropLoadedStatics(owner_.Markets(), e);
      if (e.List.empty()) {
        // Kind 0 lets DropAtHead remove the entry later without an answer. No room is used up, so
        // the loop goes on to the next request.
        e.Kind = 0;
        e.SentTick = Now();
        ++q.send;
        continue;
      }
    }
    // The answer timeout runs from this stamp.
    e.SentTick = Now();
    ++q.send;
    --room;
    // Without a client the entry counts as sent and times out later.
    if (TNormalClnt* client = AsNormalClient(owner_.InfoClient()); client && client->SendRequest(e) < 0) client->OnClose(0);
    ForgetPassword(e);
    // The list is not needed once the frame is built, as answers are matched by kind. Swapping
    // with an empty vector also frees its memory, which clear() would not.
    if (e.Kind == kReqStaticInfo || e.Kind == kReqRanking) std::vector<STKMS>().swap(e.List);
  }
}

// Answers carry no request id, so they are taken to arrive in sending order and only the head is
// compared. Returns 1 when the answered request was for the first page of headlines.
int InfoRequestQueue::Match(const FrameHeader& header, plat::HWND frame) {
  Ring& q = *ring_;
  // Finished entries must leave first, or one retired by Pump would stand at the head in place of
  // the request being answered.
  DropAtHead(q, false);
  int result = 0;
  if (q.head != q.send) {
    InfoRequest& e = q.entries[q.head];
    const bool isNewsList = e.Kind == kReqNews && e.Param == 0;
    if (header.Code == kRefusalCode && isNewsList && owner_.News().refreshing) {
      owner_.News().refreshing = false;
      plat::PostMessage(frame, WM_INFO_DATA, plat::MAKEWPARAM(0, 15), 0);
    }
    // A refused trend request gets the same notice as an answered day, so the window is not left
    // waiting for it.
    if (header.Code == kRefusalCode && e.Kind == kReqTrend) {
      std::uint16_t market = e.Market;
      const MarketRegistry& markets = owner_.Markets();
      if (markets.FindStockByCode(e.CodeText(), market, false)) {
        const TMarketData* store = markets.GetMarket(market);
        const int index = store ? store->FindCodeIndex(e.CodeText()) : -1;
        if (index >= 0) {
          struct {
            STKPTR stock;
            std::uint32_t date;
          } record{STKPTR(static_cast<std::uint8_t>(market), 0, static_cast<std::uint16_t>(index)), e.Arg1};
          // Sent, not posted, because the record is a local variable.
          plat::SendMessage(frame, WM_INFO_DATA, plat::MAKEWPARAM(0, 31),
                            reinterpret_cast<plat::LPARAM>(&record));
        }
      }
    }
    // A refusal ends whatever request is at the head. An answer with another code leaves the head
    // in flight.
    if (header.Code == kRefusalCode || header.Code == AnswerCodeOf(e.Kind)) {
      result = header.Code == kNewsCode && isNewsList && e.Market == 0 && e.Arg2 == 0 ? 1 : 0;
      // From here on the stamp is the time of the answer, which AnsweredBefore measures from. The
      // entry is not cleared, since stepping the head past it turns it into history.
      e.SentTick = Now();
      std::vector<STKMS>().swap(e.List);
      ++q.head;
      --q.count;
    }
  }
  // The released place in flight is filled at once.
  Pump();
  return result;
}

void InfoRequestQueue::Reset() {
  Ring& q = *ring_;
  for (InfoRequest& e : q.entries) {
    ForgetPassword(e);
    e = InfoRequest{};
  }
  q.tail = q.send = q.head = q.hist = 0;
  q.count = 0;
}

// Reads back the ranking request in flight, whose sort mode travels in its Market field. The
// outputs are untouched when there is none.
bool InfoRequestQueue::FindPendingSort(std::uint16_t& mode, std::uint32_t& requesterId, std::uint32_t& arg3) const {
  Ring& q = *ring_;
  const InfoRequest* e = ScanInFlight(q, [](const InfoRequest& r) { return r.Kind == kReqRanking; });
  if (!e) return false;
  mode = e->Market;
  requesterId = e->RequesterId;
  arg3 = e->Arg3;
  return true;
}

bool InfoRequestQueue::FindPendingNewsText(std::uint32_t& id) const {
  Ring& q = *ring_;
  // Param 2 marks a request for the text of one news item, with the item's id in Arg1.
  const InfoRequest* e = ScanInFlight(q, [](const InfoRequest& r) { return r.Kind == kReqNews && r.Param == 2; });
  if (!e) return false;
  id = e->Arg1;
  return true;
}

bool InfoRequestQueue::FindPendingNoteKey(char key[16]) const {
  Ring& q = *ring_;
  const InfoRequest* e = ScanInFlight(q, [](const InfoRequest& r) { return r.Kind == kReqNoteText; });
  if (!e) return false;
  // Copies exactly 16 bytes and adds no terminating zero; the caller has to allow for that.
  std::memcpy(key, e->Text, 16);
  return true;
}

bool InfoRequestQueue::AnyQueued(const std::function<bool(const InfoRequest&, QueueRegion)>& pred) const {
  Ring& q = *ring_;
  // Regions are searched from waiting to answered, newest entry first in each, and the search ends
  // at the first entry the predicate accepts.
  return ScanPending(q, [&](const InfoRequest& e) { return pred(e, QueueRegion::Pending); }) ||
         ScanInFlight(q, [&](const InfoRequest& e) { return pred(e, QueueRegion::InFlight); }) ||
         ScanHistory(q, [&](const InfoRequest& e) { return pred(e, QueueRegion::History); });
}

InfoQueueView InfoRequestQueue::Inspect() const {
  Ring& q = *ring_;
  InfoQueueView view;
  view.history = static_cast<std::uint8_t>(q.head - q.hist);
  view.inFlight = static_cast<std::uint8_t>(q.send - q.head);
  view.pending = static_cast<std::uint8_t>(q.tail - q.send);
  // Entries are copied oldest first, cleared ones included, so the three counts above can be used
  // to split the list into its regions.
  for (std::uint8_t i = q.hist; i != q.tail; ++i) view.entries.push_back(q.entries[i]);
  return view;
}

}  // namespace zenterm
