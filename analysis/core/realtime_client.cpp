// The link side of the real-time client: connection and login, heartbeat, subscription,
// receiving and closing. The records are applied in realtime_quotes.cpp.
#include "analysis/core/realtime_client.h"

#include <cstring>

#include "analysis/core/app_context.h"
#include "analysis/core/info_requests.h"
#include "analysis/core/link_connect.h"
#include "analysis/core/mem_alloc.h"
#include "analysis/core/quote_account.h"
#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/profile.h"

namespace zenterm {
namespace {

constexpr long kLinkEvents = plat::FD_READ | plat::FD_WRITE | plat::FD_CLOSE;
constexpr std::uint8_t kLoginCode = 202;
constexpr std::uint8_t kHeartbeatCode = 1;
constexpr std::uint8_t kSubscribeCode = 100;
constexpr int kSubscribeBody = 774;
constexpr std::uint8_t kQuotesCode = 8;
constexpr std::uint8_t kPushedOutCode = 52;
constexpr int kPushedOutBlock = 148;
constexpr std::uint16_t kDefaultRealtimePort = 13153;

std::uint32_t Now() { return plat::TickCount(); }

void PutU16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

int TodayAsNumber() {
  const plat::DateTime t = plat::LocalNow();
  return t.year * 10000 + t.month * 100 + t.day;
}

}  // namespace

TRealDataClnt::TRealDataClnt(AppContext& context, ICoreNotices* notices)
    : ESock(context.Sockets(), notices), context_(context), framer_(QuoteLink::Realtime, *this, context.RealtimeCodec()) {
  LastActivity = Now();
}

// A client destroyed with its socket open posts the same link event as a lost link.
TRealDataClnt::~TRealDataClnt() { OnClose(0); }

plat::HWND TRealDataClnt::Frame() const { return context_.Account().mainFrame; }

int TRealDataClnt::ConnectAndLogin(const void* account) { return Login(account) && StartNotices() ? 1 : 0; }

int TRealDataClnt::Login(const void*) {
  if (!Create()) {
    Close();
    return 0;
  }
  const std::string serverIni = ProgramFile(".\\server.ini");
  std::string address = plat::IniGetString(serverIni, "Server", "dsAddr", "");
  // 15 characters hold the longest dotted IPv4 address, such as 255.255.255.255.
  if (address.size() > 15) address.resize(15);
  const auto port = static_cast<std::uint16_t>(plat::IniGetInt(serverIni, "Server", "Port2", kDefaultRealtimePort));
  if (Connect(address, port) != kLinkConnected) {
    Close();
    return 0;
  }
  const FrameHeader header = MakeRequestHeader(kLoginCode, 4);
  std::uint8_t login[14] = {};
  std::memcpy(login, &header, sizeof header);
  login[10] = 4;
  if (!SendAll(*this, login, sizeof login)) {
    Close();
    return 0;
  }
  LastActivity = Now();
  return 1;
}

int TRealDataClnt::StartNotices() {
  // The open test covers a socket closed between the two halves of the login.
  if (!IsOpen() || !AsyncSelect(kLinkEvents)) {
    Close();
    return 0;
  }
  return 1;
}

int TRealDataClnt::Connect(const std::string& host, std::uint16_t port) {
  SlowNetwork = 0;
  LastActivity = Now();
  // Half a frame or unsent bytes of an earlier link would otherwise be taken as part of the new
  // stream.
  framer_.Reset();
  sendFill_ = 0;
  return LinkConnect(*this, context_.Settings(), host, port, NoticeText);
}

int TRealDataClnt::ConnectProxy(const std::string& host, std::uint16_t port, int kind) {
  return ProxyConnect(*this, host, port, kind, ReadProxySettings(context_.Settings()), NoticeText);
}

bool TRealDataClnt::Append(const void* data, int length) {
  // All or nothing: a frame that does not fit leaves the bytes already waiting untouched.
  if (length > kSendBufferSize - sendFill_) return false;
  std::memcpy(sendBuffer_ + sendFill_, data, static_cast<std::size_t>(length));
  sendFill_ += length;
  return true;
}

bool TRealDataClnt::Flush() {
  if (sendFill_ == 0) return true;
  const int sent = Send(sendBuffer_, sendFill_);
  LastActivity = Now();
  if (sent > 0) {
    // A partial send keeps the rest in order at the front: of a 784-byte subscription with 500
    // bytes sent, 284 wait for OnSend or the next Flush.
    std::memmove(sendBuffer_, sendBuffer_ + sent, static_cast<std::size_t>(sendFill_ - sent));
    sendFill_ -= sent;
    return true;
  }
  // Would-block counts as success, since the bytes stay queued until the socket is writable.
  return GetLastError() == plat::WSAEWOULDBLOCK;
}

void TRealDataClnt::Rearm() {
  if (IsOpen()) AsyncSelect(kLinkEvents);
}

int TRealDataClnt::SendHeartbeat() {
  const FrameHeader header = MakeRequestHeader(kHeartbeatCode, 0);
  if (!Append(&header, sizeof header)) {
    OnClose(0);
    return 0;
  }
  if (!Flush()) {
    OnClose(GetLastError());
    return 0;
  }
  Rearm();
  return 1;
}

int TRealDataClnt::Subscribe(std::unique_ptr<EArray<STKMS>> list, int newCount, int flag) {
  // Tests for all 784 bytes beforehand, so the Append below cannot fail. A refused list is dropped
  // and the closed client keeps the previous subscription.
  if (kSendBufferSize - sendFill_ < kFrameHeaderSize + kSubscribeBody) {
    list.reset();
    OnClose(0);
    return -1;
  }
  std::uint8_t frame[kFrameHeaderSize + kSubscribeBody] = {};
  const FrameHeader header = MakeRequestHeader(kSubscribeCode, kSubscribeBody);
  std::memcpy(frame, &header, sizeof header);
  std::uint8_t* body = frame + kFrameHeaderSize;
  int count = list ? list->GetCount() : 0;
  if (count > kMaxSubscription) count = kMaxSubscription;
  // Unused entries stay zero. The three 16-bit values follow the 768-byte entry area at fixed
  // offsets, however short the list is.
  if (count > 0) std::memcpy(body, list->GetData(), static_cast<std::size_t>(count) * sizeof(STKMS));
  PutU16(body + 768, static_cast<std::uint16_t>(count));
  PutU16(body + 770, static_cast<std::uint16_t>(newCount));
  PutU16(body + 772, flag != 0 ? 1 : 0);
  // Stored before the send, so Subscription() gives this list even when Flush fails.
  subscription_ = std::move(list);
  Append(frame, sizeof frame);
  if (!Flush()) {
    OnClose(GetLastError());
    return -1;
  }
  Rearm();
  return 0;
}

bool TRealDataClnt::MakeFrame() { return framer_.Run(); }

int TRealDataClnt::MakeData(const std::uint8_t* p, int available) { return framer_.BodyStep(p, available); }

void TRealDataClnt::OnReceive(int) {
  if (ReceiveFrames(*this, framer_, &LastActivity)) {
    Rearm();
  } else {
    OnClose(0);
  }
}

void TRealDataClnt::OnSend(int) {
  // Leaving without Rearm matters: in Winsock, asking again for write notices on a writable socket
  // brings another at once, and the notices would not stop.
  if (sendFill_ == 0) return;
  if (!Flush()) {
    OnClose(GetLastError());
    return;
  }
  Rearm();
}

void TRealDataClnt::OnClose(int) {
  // A handler that closes the link mid-frame makes the framer report a bad stream, which can lead
  // here a second time; this test keeps the event from being posted twice.
  if (!IsOpen()) return;
  Close();
  framer_.Reset();
  sendFill_ = 0;
  plat::PostMessage(Frame(), WM_QUOTE_LINK_EVENT, 0, 1);
}

void TRealDataClnt::OnFrameTag(std::uint8_t tag) {
  if (tag != kSlowNoticeTag) {
    SlowNetwork = 0;
    return;
  }
  SlowNetwork = 1;
  std::uint32_t now = Now();
  // 0 stands for no notice yet, so a tick count of 0 is stored as 1.
  if (now == 0) now = 1;
  // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 gives 512
  // ms. The interval of 2700000 ms is 45 minutes.
  if (LastSlowNotice != 0 && now - LastSlowNotice < kQuoteBlockedNoticeMs) return;
  LastSlowNotice = now;
  const int shownOn = plat::IniGetInt(UserFile(context_.Settings(), "SETTING.INI"), "PARAMETER", "Networkblocked", 0);
  // The stored value is compared as a yyyymmdd number: 20240305 blocks the request on that day and
  // lets it through from the next; the default 0 does not block.
  if (IInfoRequests* client = context_.InfoClient(); client && shownOn < TodayAsNumber()) client->RequestInstantMessage(3);
}

int TRealDataClnt::OnFrameBody(const std::uint8_t* body, int length) { return DispatchQuote(body, length); }

int TRealDataClnt::DispatchQuote(const std::uint8_t* body, int length) {
  const std::uint8_t code = framer_.Header().Code;
  if (code == kPushedOutCode) {
    if (length < kPushedOutBlock) {
      QuoteTrace("同名登录通知过短 (MakeData)");
      return -1;
    }
    auto* block = static_cast<std::uint8_t*>(MemAlloc(kPushedOutBlock));
    if (block) std::memcpy(block, body, kPushedOutBlock);
    // The main frame frees the block (MemFree) after showing its text.
    if (!plat::PostMessage(Frame(), WM_QUOTE_LINK_EVENT, 2, reinterpret_cast<plat::LPARAM>(block))) {
      MemFree(block);
    }
    // Ends the stream on purpose: -1 makes the framer stop, and a close that follows posts its
    // link event behind the one posted above.
    return -1;
  }
  if (code != kQuotesCode) return 0;
  // Whole records only: 300 bytes give two records and the last 44 are ignored.
  const int records = length / static_cast<int>(sizeof(QuoteRecord));
  for (int i = 0; i < records; ++i) ApplyRecord(body + i * static_cast<int>(sizeof(QuoteRecord)));
  return length;
}

}  // namespace zenterm
