// The order interface other programs of the same user drive through copy-data blocks: 101 fills
// the normal ticket (and submits it when asked with the trading password), 102 asks for the
// holdings, 110 for the window handles of the ticket's amount and price edits. Every request and
// reply is one fixed-size record. Requests are handled one at a time in arrival order; the
// waits (1 s for the ticket's code check, at most 2 s for a reply) are polled, never nested
// loops, so a second request only queues. GUI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/wintypes.h"

namespace deltrex {

inline constexpr std::size_t kCopyDataRecordSize = 32928;
inline constexpr std::size_t kCopyDataTextSize = kCopyDataRecordSize - 20;
enum : int { kCopyDataOrder = 101, kCopyDataHoldings = 102, kCopyDataHandles = 110 };
inline constexpr const char* kReplyWindowClass = "TfrmTest";
inline constexpr const char* kReplyWindowTitle = "testFrame";
inline constexpr std::uint32_t kOrderFillWaitMs = 1000, kReplyWaitMs = 2000;
// Requests waiting behind the running one; any other program may send them, so more are dropped.
inline constexpr std::size_t kMaxWaitingCopyDataRequests = 16;

// The block both ways, little-endian: Date, Time, RequestNo, Status, RowCount (4 bytes each),
// then the NUL-ended GBK text.
struct CopyDataRecord {
  std::int32_t Date = 0, Time = 0, RequestNo = 0, Status = 0, RowCount = 0;
  std::string Text;   // GBK; cut to kCopyDataTextSize - 1 bytes when encoded

  std::string Encode() const;
  // Only a block of exactly kCopyDataRecordSize bytes is a record; the text ends at its first NUL.
  static std::optional<CopyDataRecord> Decode(std::string_view block);
};

// The fields of a 101 request ("|"-separated, each trimmed of blanks); GBK.
struct CopyDataOrderFields {
  std::string Code, OpenClose, Side, Price, Amount, Hedge, Password, Submit;
  // The first character of each code field decides.
  bool Buy() const { return !Side.empty() && Side[0] == '1'; }
  char OpenCloseCode() const { return OpenClose.empty() ? 0 : OpenClose[0]; }
  bool Hedged() const { return !Hedge.empty() && Hedge[0] == '2'; }
  bool SubmitAsked() const { return Submit == "1"; }
  // Overwrites the password so that it does not linger in freed memory.
  void Forget();
};
CopyDataOrderFields ParseOrderRequest(std::string_view textGbk);

// The 110 reply line: the amount edit's handle, "|" and the price edit's.
std::string HandleLine(std::uintptr_t amountEdit, std::uintptr_t priceEdit);
// Lines of a reply text: the CR LF pairs, or 1 for a text without any.
int ReplyRowCount(std::string_view text);

// What the interface does with the window.
class CopyDataOrdersHost {
 public:
  virtual ~CopyDataOrdersHost() = default;
  // Order page and normal ticket active; code (and its check), price and amount put in.
  virtual void FillOrderTicket(const CopyDataOrderFields& f) = 0;
  // Side, open/close and hedge set; the window brought forward.
  virtual void FinishOrderTicket(const CopyDataOrderFields& f) = 0;
  virtual bool TradePasswordMatches(std::string_view password) = 0;
  // The user's setting: orders from other programs go out without asking.
  virtual bool ExternalOrdersAllowed() = 0;
  // Asks the user whether the filled order goes out; true for yes.
  virtual bool ConfirmExternalOrder() = 0;
  // As the ticket's order button.
  virtual void SubmitOrderTicket() = 0;
  // Empties the holdings reply and runs the holdings query.
  virtual void QueryHoldings() = 0;
  // The holdings reply text once an answer completed it.
  virtual std::optional<std::string> HoldingsReply() = 0;
  virtual std::string TicketHandleLine() = 0;
  // The reply to the requester's window (kReplyWindowClass, kReplyWindowTitle) in the sending
  // process; false when there is none.
  virtual bool SendReply(int kind, const std::string& record, plat::DWORD senderPid) = 0;
  virtual void ReplyWindowMissing() = 0;
  virtual std::int32_t Today() = 0;          // YYYYMMDD
  virtual std::int32_t TimeNow() = 0;        // HHMMSS
  virtual std::uint32_t TickCount() = 0;     // ms; may wrap
};

class CopyDataOrders {
 public:
  explicit CopyDataOrders(CopyDataOrdersHost& host) : host_(host) {}
  ~CopyDataOrders();

  // WM_COPYDATA: false (and nothing read) unless the kind is 101, 102 or 110 and the block is one
  // record long, or when kMaxWaitingCopyDataRequests already wait. A taken request starts at once
  // when none is running.
  bool Receive(std::uintptr_t kind, std::string_view block, plat::DWORD senderPid);
  // Moves the running request on when its wait is over; the window's timer calls it.
  void Poll();
  bool Busy() const { return current_.has_value(); }
  std::size_t Queued() const { return queue_.size(); }

 private:
  struct Request {
    int Kind = 0;
    std::int32_t RequestNo = 0;
    plat::DWORD SenderPid = 0;
    CopyDataOrderFields Order;
    std::uint32_t Started = 0;
  };
  void StartNext();
  void Start(Request& r);
  // True when the request is done.
  bool Step(Request& r);
  void Reply(const Request& r, const std::string& text);

  CopyDataOrdersHost& host_;
  std::deque<Request> queue_;
  std::optional<Request> current_;
  bool inStep_ = false;
};

}  // namespace deltrex
