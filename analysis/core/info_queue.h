// The queue of information requests of an application context: a ring of 256 entries that merges
// duplicates, keeps at most two requests in flight, matches every answer with the oldest
// request in flight, drops requests whose answer does not come within 20,000 ms, and keeps
// answered requests for the duplicate checks. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "analysis/core/market_records.h"
#include "analysis/core/quote_frame.h"
#include "platform/wintypes.h"

namespace zenterm {

struct QuoteUserInfo;

inline constexpr int kInfoQueueSize = 256;
inline constexpr int kMaxInFlight = 2;
// Instruments a ranking or static-information request can carry.
inline constexpr int kMaxListSlots = 256;
inline constexpr std::uint32_t kInfoAnswerTimeoutMs = 20000;
inline constexpr std::uint32_t kRecentAnswerMs = 1000;

// Request kinds of the queue.
enum : std::uint8_t {
  kReqNameTable = 3,
  kReqMinuteBars = 6,
  kReqDayBars = 7,
  kReqNews = 9,
  kReqMinutes = 10,
  kReqRecentTicks = 11,
  kReqWeights = 13,
  kReqTicks = 14,
  kReqExtQuote = 16,
  kReqSysMessages = 22,
  kReqInstantMessage = 23,
  kReqRanking = 25,
  kReqNotesList = 26,
  kReqNoteText = 27,
  kReqStaticInfo = 28,
  kReqPassword = 29,
  kReqTrend = 33,
  kReqF10Index = 35,
  kReqF10Text = 36,
};

// One queued request. The instrument list of kinds 25 and 28 is owned by the request and
// freed once it is sent or dropped.
struct InfoRequest {
  std::uint8_t Kind = 0;        // 0: finished
  std::int32_t Param = 0;       // bar kind, direction mode, sort column, F10 kind
  std::uint16_t Market = 0;     // also the news category (9), list number (26), result mode (25)
  char Code[12] = {};           // GBK, zero-terminated
  std::uint32_t Arg1 = 0;
  std::uint32_t Arg2 = 0;
  std::uint32_t Arg3 = 0;
  char Text[80] = {};           // F10 section name (36), 16-byte note key (27)
  std::uint32_t RequesterId = 0;
  std::uint32_t SentTick = 0;   // when sent; when answered, once answered
  std::vector<STKMS> List;

  std::string_view CodeText() const;
  void SetCode(std::string_view code);
};

// The answer code of a request kind; 0 for kinds the queue does not send.
std::uint8_t AnswerCodeOf(std::uint8_t kind);
// The wire code of a ranking's sort column (Param); -1 for a column that cannot be ranked.
int SortColumnCode(std::int32_t param);

// Builds the body of a request; the code to send goes to code. A password change names user and
// its current password. The body's length, or -1 when the kind has no body.
int BuildRequestBody(const InfoRequest& request, const QuoteUserInfo& user, std::uint8_t* body, int capacity,
                     std::uint8_t& code);

enum class QueueRegion { Pending, InFlight, History };

// For tests: visits the entries as pending (P), in flight (F) or answered (H).
struct InfoQueueView {
  int pending = 0;
  int inFlight = 0;
  int history = 0;
  std::vector<InfoRequest> entries;   // history, then in flight, then pending, oldest first
};

struct InfoQueueRing;

class AppContext;

class InfoRequestQueue {
 public:
  // owner: the context whose client sends and whose news index hears of refusals.
  explicit InfoRequestQueue(AppContext& owner);
  ~InfoRequestQueue();
  InfoRequestQueue(const InfoRequestQueue&) = delete;
  InfoRequestQueue& operator=(const InfoRequestQueue&) = delete;

  void Add(InfoRequest request);
  // Sends what waits, at most two in flight, through the installed information client.
  void Pump();
  // For the last frame of every answer: 1 when it completed a fresh news list of all
  // categories (the caller then asks for newer news), else 0. frame hears of a refused news list
  // or trend day.
  int Match(const FrameHeader& header, plat::HWND frame);
  // Empties the queue and frees the lists queued requests own.
  void Reset();

  // The in-flight requests answers need: false when none is in flight.
  bool FindPendingSort(std::uint16_t& mode, std::uint32_t& requesterId, std::uint32_t& arg3) const;
  bool FindPendingNewsText(std::uint32_t& id) const;
  bool FindPendingNoteKey(char key[16]) const;

  // True when some queued entry satisfies pred (entries scanned from the newest back).
  bool AnyQueued(const std::function<bool(const InfoRequest&, QueueRegion)>& pred) const;

  InfoQueueView Inspect() const;

 private:
  AppContext& owner_;
  std::unique_ptr<InfoQueueRing> ring_;
};

}  // namespace zenterm
