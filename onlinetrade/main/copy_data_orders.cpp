/*
 * Serves order, holdings and handle requests that another process sends as fixed-size records, one
 * at a time in order of arrival. Receive checks and queues a request, and starts it when nothing
 * is running; Poll has to be called repeatedly to carry the current one on through Step and then
 * start the next. current_ holds the running request, and inStep_ blocks a second entry while the
 * host is working. Holdings and handle requests are answered through Reply, orders are not.
 */
#include "onlinetrade/main/copy_data_orders.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "onlinetrade/protocol/answers_system_base.h"
#include "onlinetrade/protocol/new_function.h"

namespace deltrex {
namespace {

// Writes the low byte first whatever the machine's own order: 0x01020304 becomes 04 03 02 01. The
// caller must leave four bytes at that position.
void PutInt(std::string& out, std::size_t at, std::int32_t v) {
  auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

std::int32_t GetInt(std::string_view in, std::size_t at) {
  std::uint32_t u = 0;
  // Without the cast to unsigned char, a byte from 0x80 up could be sign-extended and set all the
  // higher bits.
  for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
  return static_cast<std::int32_t>(u);
}

void Wipe(std::string& s) {
  std::fill(s.begin(), s.end(), '\0');
  s.clear();
}

}  // namespace

std::string CopyDataRecord::Encode() const {
  // The zero fill also supplies the NUL after the text, since at most kCopyDataTextSize - 1 bytes
  // are copied over it.
  std::string out(kCopyDataRecordSize, '\0');
  PutInt(out, 0, Date);
  PutInt(out, 4, Time);
  PutInt(out, 8, RequestNo);
  PutInt(out, 12, Status);
  PutInt(out, 16, RowCount);
  // A longer text is cut bytewise, as the peer reads up to the NUL.
  std::size_t n = std::min(Text.size(), kCopyDataTextSize - 1);
  std::memcpy(out.data() + 20, Text.data(), n);
  return out;
}

std::optional<CopyDataRecord> CopyDataRecord::Decode(std::string_view block) {
  // The exact size is required because the reads below use fixed offsets without checks of their
  // own.
  if (block.size() != kCopyDataRecordSize) return std::nullopt;
  CopyDataRecord r;
  r.Date = GetInt(block, 0);
  r.Time = GetInt(block, 4);
  r.RequestNo = GetInt(block, 8);
  r.Status = GetInt(block, 12);
  r.RowCount = GetInt(block, 16);
  std::string_view text = block.substr(20);
  r.Text = std::string(text.substr(0, text.find('\0')));
  return r;
}

void CopyDataOrderFields::Forget() { Wipe(Password); }

CopyDataOrderFields ParseOrderRequest(std::string_view text) {
  std::vector<std::string> f;
  for (std::string_view field : SplitFields(text)) f.push_back(TrimText(field));
  // Missing fields become empty instead of being read past the end. "c|||1|1|70000" leaves the
  // password empty, so Step fills the ticket but does not submit it. Fields 1 and 2 are not used.
  f.resize(std::max<std::size_t>(f.size(), 10));
  CopyDataOrderFields o;
  o.Code = f[0];
  o.OpenClose = f[3];
  o.Side = f[4];
  o.Price = f[5];
  o.Amount = f[6];
  o.Hedge = f[7];
  o.Password = std::move(f[8]);
  o.Submit = f[9];
  return o;
}

std::string HandleLine(std::uintptr_t amountEdit, std::uintptr_t priceEdit) {
  return std::to_string(amountEdit) + "|" + std::to_string(priceEdit);
}

// Counts line ends: "a\r\nb\r\n" gives 2, "a" without a line end gives 1, and an empty text gives
// 0.
int ReplyRowCount(std::string_view text) {
  int n = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string_view::npos; at = text.find("\r\n", at + 2)) ++n;
  return n == 0 && !text.empty() ? 1 : n;
}

CopyDataOrders::~CopyDataOrders() {
  if (current_) current_->Order.Forget();
  for (Request& r : queue_) r.Order.Forget();
}

bool CopyDataOrders::Receive(std::uintptr_t kind, std::string_view block, plat::DWORD senderPid) {
  if (kind != kCopyDataOrder && kind != kCopyDataHoldings && kind != kCopyDataHandles) return false;
  if (queue_.size() >= kMaxWaitingCopyDataRequests) return false;
  std::optional<CopyDataRecord> record = CopyDataRecord::Decode(block);
  if (!record) return false;
  Request r;
  r.Kind = static_cast<int>(kind);
  r.RequestNo = record->RequestNo;
  r.SenderPid = senderPid;
  if (r.Kind == kCopyDataOrder) r.Order = ParseOrderRequest(record->Text);
  std::fill(record->Text.begin(), record->Text.end(), '\0');   // it held the trading password
  queue_.push_back(std::move(r));
  // A request arriving while the host shows a box inside a step is only queued; Poll starts it
  // later.
  if (!current_ && !inStep_) StartNext();
  return true;
}

void CopyDataOrders::StartNext() {
  // Loops because a request may finish inside Start, which empties current_ again; the next one
  // then need not wait for a poll.
  while (!current_ && !queue_.empty()) {
    current_ = std::move(queue_.front());
    queue_.pop_front();
    Start(*current_);
  }
}

void CopyDataOrders::Start(Request& r) {
  inStep_ = true;
  r.Started = host_.TickCount();
  bool done = false;
  if (r.Kind == kCopyDataOrder) {
    host_.FillOrderTicket(r.Order);
  } else if (r.Kind == kCopyDataHoldings) {
    host_.QueryHoldings();
    // The holdings may be there already, so they are tried at once; an order has to wait for its
    // fill time and is left to Poll.
    done = Step(r);
  } else {
    Reply(r, host_.TicketHandleLine());
    done = true;
  }
  inStep_ = false;
  if (done) {
    // r refers to the object in current_, so it must not be used after this.
    current_.reset();
  }
}

void CopyDataOrders::Poll() {
  // The boxes a step shows run the message loop, and with it this poll again.
  if (inStep_) return;
  if (current_) {
    inStep_ = true;
    bool done = Step(*current_);
    inStep_ = false;
    if (!done) return;
    current_->Order.Forget();
    current_.reset();
  }
  StartNext();
}

bool CopyDataOrders::Step(Request& r) {
  // Unsigned subtraction keeps the elapsed time right when the tick count wraps.
  std::uint32_t elapsed = host_.TickCount() - r.Started;
  if (r.Kind == kCopyDataOrder) {
    if (elapsed < kOrderFillWaitMs) return false;
    host_.FinishOrderTicket(r.Order);
    // The order of the tests matters: the user is asked only for a requested submission with a
    // matching password, and only when external orders are not already allowed. The request is
    // finished either way.
    if (r.Order.SubmitAsked() && !r.Order.Password.empty() && host_.TradePasswordMatches(r.Order.Password) &&
        (host_.ExternalOrdersAllowed() || host_.ConfirmExternalOrder()))
      host_.SubmitOrderTicket();
    return true;
  }
  // The answer is looked for before the time limit is tested, so one found on the last poll is
  // still sent.
  if (std::optional<std::string> text = host_.HoldingsReply()) {
    Reply(r, *text);
    return true;
  }
  return elapsed >= kReplyWaitMs;   // no holdings for us in time: no reply
}

// The request number is returned unchanged so that the sender can match the reply, and Status
// carries the kind of request.
void CopyDataOrders::Reply(const Request& r, const std::string& text) {
  CopyDataRecord reply;
  reply.Date = host_.Today();
  reply.Time = host_.TimeNow();
  reply.RequestNo = r.RequestNo;
  reply.Status = r.Kind;
  reply.RowCount = ReplyRowCount(text);
  reply.Text = text;
  if (!host_.SendReply(r.Kind, reply.Encode(), r.SenderPid)) host_.ReplyWindowMissing();
}

}  // namespace deltrex
