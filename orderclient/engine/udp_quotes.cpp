/*
 * Turns UDP datagrams into updates of quotes that already exist. StartListen copies the quote
 * module's handlers, reads the port and interface, notes which senders are accepted and installs
 * the read handler. A read event passes waiting datagrams to HandleDatagram, which checks sender
 * and length and picks the binary or text decoder. The decoders find the record, lock its
 * container, copy the old values and overwrite the fields. Single quotes then go through
 * ApplySingle to the quote handler and the derived-quote engine; combinations go straight to that
 * engine.
 */
#include "orderclient/engine/udp_quotes.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <vector>

#include "orderclient/comm/daily_log.h"
#include "platform/netinfo.h"
#include "platform/profile.h"
#include "platform/socket.h"
#include "platform/text.h"

namespace corvord {
namespace {

constexpr char kSection[] = "UdpListenSocket";
constexpr int kCodeOffset = 3;
constexpr int kCodeWidth = 33;
constexpr int kMaxDatagramsPerEvent = 256;   // the rest announce themselves again

std::int32_t Le32(const std::uint8_t* b, int at) {
  // Each byte is widened to unsigned 32 bits before its shift, so a top byte of 0x80 or more does
  // not overflow a signed int; the last cast restores the sign, and FF FF FF FF reads as -1.
  return static_cast<std::int32_t>(std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 |
                                   std::uint32_t{b[at + 2]} << 16 | std::uint32_t{b[at + 3]} << 24);
}

std::int32_t Be32(const std::uint8_t* b, int at) {
  return static_cast<std::int32_t>(std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 |
                                   std::uint32_t{b[at + 2]} << 8 | std::uint32_t{b[at + 3]});
}

std::int64_t Le64(const std::uint8_t* b, int at) {
  std::uint64_t v = 0;
  // Runs from the highest byte down, each pass moving the bytes already taken up by eight bits.
  for (int i = 7; i >= 0; --i) v = v << 8 | b[at + i];
  return static_cast<std::int64_t>(v);
}

// The first byte as the log shows it.
std::string VersionText(std::uint8_t first) {
  // Printable ASCII is shown as it is, anything else by number: 'a' gives "a", 10 gives "#10".
  if (first >= 32 && first < 127) return std::string(1, static_cast<char>(first));
  return "#" + std::to_string(first);
}

// One part of the binary record's code: its characters of code 32 or more, trimmed.
std::string CodePart(std::string_view raw) {
  std::string out;
  // The cast to unsigned keeps GBK bytes of 0x80 and above, which a signed char would compare as
  // negative and drop.
  for (char c : raw)
    if (static_cast<std::uint8_t>(c) >= 32) out += c;
  return TrimCode(plat::GbkToUtf8(out));
}

// A field of the text record: up to its width or its first NUL; beyond the datagram it is empty.
std::string_view TextField(const std::uint8_t* b, int length, int at, int width) {
  // The width is clipped to what the datagram holds, so a decoder may ask for any field of the
  // long layout without reading past a short record.
  if (at >= length) return {};
  const int n = std::min(width, length - at);
  std::string_view s(reinterpret_cast<const char*>(b + at), static_cast<std::size_t>(n));
  return s.substr(0, s.find('\0'));
}

std::string_view Blankless(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

double TextFloat(std::string_view field) {
  // Copied because strtod needs a terminating NUL, which a view into the datagram does not have.
  const std::string s(Blankless(field));
  if (s.empty()) return 0;
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  // The whole field must be one finite number: "12.5x" and "inf" give 0, not a partial or unusable
  // value.
  return end == s.c_str() + s.size() && std::isfinite(v) ? v : 0;
}

std::int32_t TextInt(std::string_view field) {
  const std::string s(Blankless(field));
  if (s.empty()) return 0;
  char* end = nullptr;
  // strtoll sets errno only on failure, so an error left by an earlier call would otherwise look
  // like an overflow.
  errno = 0;
  const long long v = std::strtoll(s.c_str(), &end, 10);
  // long long is wider than the result; "3000000000" gives 0 instead of wrapping to a negative
  // lot.
  if (errno != 0 || end != s.c_str() + s.size() || v < INT32_MIN || v > INT32_MAX) return 0;
  return static_cast<std::int32_t>(v);
}

// The address is in host byte order, so the top byte is the first number of the dotted form; all
// of 127.x.x.x counts.
bool IsLoopback(std::uint32_t address) { return (address >> 24) == 127; }

// This machine's own addresses: a relay here may send from any of them.
std::vector<std::uint32_t> OwnAddresses() {
  // If the adapters cannot be listed the result is empty, and loopback senders still pass.
  std::vector<std::uint32_t> out;
  if (const auto adapters = plat::ListAdapters())
    for (const plat::AdapterInfo& a : *adapters)
      for (const std::string& ip : a.ipv4)
        if (const auto v = plat::ParseDottedAddress(ip)) out.push_back(*v);
  return out;
}

}  // namespace

TUdpDM::TUdpDM(TQuoteModule& quotes, TQuoteFeed& feed, std::string configFile)
    : quotes_(quotes), feed_(feed), configFile_(std::move(configFile)) {}

TUdpDM::~TUdpDM() { StopListen(); }

// These are copies: a handler changed in the quote module later is not seen here until this runs
// again.
void TUdpDM::TakeQuoteHandlers() {
  singleProc_ = quotes_.QuoteCallback();
  singleData_ = quotes_.QuoteCallbackData();
  if (TCmbDeriveQuote* d = quotes_.DeriveEngine()) SetDeriveHandler(d->UpdateHandler(), d->UpdateHandlerData());
}

bool TUdpDM::StartListen(const std::string& quoteServer) {
  TakeQuoteHandlers();
  // The old socket goes before the settings are checked. This frees its port for binding again,
  // and it also means that a failed start leaves nothing listening.
  StopListen();

  const std::string iface = TrimCode(plat::IniGetString(configFile_, kSection, "Interface", ""));
  std::uint32_t bindAddress = plat::kAnyAddress;
  if (!iface.empty()) {
    const auto a = plat::ParseDottedAddress(iface);
    if (!a) {
      WriteDailyLog("TUdpDM.StartListen, UDP行情的接口地址无效：" + iface);
      return false;
    }
    bindAddress = *a;
  }
  const int port = plat::IniGetInt(configFile_, kSection, "Port", kUdpDefaultPort);
  // Cleared first, so that an empty quoteServer does not leave the previous server accepted.
  server_.reset();
  own_ = OwnAddresses();
  if (!TrimCode(quoteServer).empty()) server_ = plat::ResolveHost(TrimCode(quoteServer));

  auto socket = std::make_unique<plat::UdpSocket>();
  // The range is tested before the cast to 16 bits, which would turn 70000 into 4464.
  if (port < 0 || port > 65535 || !socket->Open(bindAddress, static_cast<std::uint16_t>(port))) {
    WriteDailyLog("TUdpDM.StartListen, 无法在端口" + std::to_string(port) + "接收UDP行情，错误" +
                  std::to_string(plat::WSAGetLastError()));
    return false;
  }
  // The member takes over only a socket that opened, so a failure above leaves socket_ empty.
  socket_ = std::move(socket);
  socket_->SetReadHandler([this] { UdpClientUDPRead(); });
  return true;
}

void TUdpDM::StopListen() {
  // Harmless when nothing is listening, so StartListen and the destructor call it without asking.
  if (!socket_) return;
  // The handler captures this, so it is removed before the socket closes.
  socket_->SetReadHandler({});
  socket_->Close();
  socket_.reset();
}

// False means either another source or a failed start; Listening() is false in both cases.
bool TUdpDM::ChooseQuoteSource(std::string_view source, const std::string& quoteServer) {
  if (source == kUdpQuoteSource) return StartListen(quoteServer);
  StopListen();
  return false;
}

bool TUdpDM::Listening() const { return socket_ && socket_->IsOpen(); }

std::uint16_t TUdpDM::Port() const { return socket_ ? socket_->Port() : 0; }

void TUdpDM::SetDeriveHandler(CmbQuoteProc proc, void* data) {
  deriveProc_ = proc;
  deriveData_ = data;
  if (TCmbDeriveQuote* d = quotes_.DeriveEngine()) d->SetUpdateHandler(proc, data);
}

void TUdpDM::UdpClientUDPRead() {
  std::uint8_t buffer[kUdpBufferSize];
  // The cap lets the event loop turn to other work during a burst. socket_ is tested on each pass
  // because a handler run by HandleDatagram may stop listening, which resets it.
  for (int i = 0; i < kMaxDatagramsPerEvent && socket_; ++i) {
    plat::Datagram info;
    if (!socket_->ReceiveFrom(buffer, kUdpBufferSize, &info)) return;
    HandleDatagram(buffer, info.length, info.fullLength, info.address);
  }
}

bool TUdpDM::SenderAllowed(std::uint32_t sender) const {
  if (IsLoopback(sender) || (server_ && *server_ == sender)) return true;
  // own_ dates from the last StartListen; an address this machine gains later is accepted only
  // after listening starts again.
  return std::find(own_.begin(), own_.end(), sender) != own_.end();
}

void TUdpDM::HandleDatagram(const std::uint8_t* bytes, int length, int fullLength, std::uint32_t sender) {
  if (!bytes || length <= 0 || length > kUdpBufferSize || !SenderAllowed(sender)) return;
  const std::uint8_t first = bytes[0];
  // An exception from one datagram is logged here, so the read loop goes on with the next.
  try {
    if (first == 'a') {
      // HandleBinary reads fixed offsets up to byte 191 with no bounds test of its own and relies
      // on this exact length. A wrong size is logged only for first byte 'a'; other unknown
      // lengths are dropped silently.
      if (length != kUdpBinaryRecordSize)
        WriteDailyLog("TUdpDM.UdpClientUDPRead, 收到非法的UDP数据：长度" + std::to_string(length) +
                      ", Version:" + VersionText(first));
      else
        HandleBinary(bytes);
    } else if (length == kUdpTextRecordSize || length == kUdpShortTextRecordSize) {
      HandleText(bytes, length);
    }
  } catch (const std::exception& e) {
    WriteDailyLog(e, "TUdpDM.UdpClientUDPRead Version:" + VersionText(first));
  }
  // A 1500-byte datagram cut to 1024 bytes fits no layout, so it has changed no quote; the log
  // line gives its real size.
  if (fullLength > kUdpBufferSize)
    WriteDailyLog("TUdpDM.UdpClientUDPRead, UDP缓冲长度" + std::to_string(kUdpBufferSize) + "小于需要接收的数据长度" +
                  std::to_string(fullLength) + ", Version:" + VersionText(first));
}

// The datagram's exchange first, then the contract table's; codes compare without letter case,
// since feeds may upper-case the exchange's own spelling.
RecSingleQuote* TUdpDM::FindSingle(char trade, std::string_view code) {
  if (code.empty()) return nullptr;
  for (char t : {trade, feed_.Lookups().GetExchangeOf(code)}) {
    // The first candidate is a raw datagram byte, so only '1' to '5' may go on to select a
    // container.
    if (t < '1' || t > '5') continue;
    TQuoteContainer* c = quotes_.GetQuoteContainer(t);
    plat::AutoLock hold(c->Lock());
    // The lock covers just the search; callers lock the container of the record's Trade before
    // they write.
    if (TSingleQuote* q = c->LocateSingleQuoteNoCase(code)) return &q->Rec;
  }
  return nullptr;
}

RecCmbQuote* TUdpDM::FindCmb(char trade, std::string_view leg1, std::string_view leg2) {
  if (leg1.empty()) return nullptr;
  // The fallback exchange is looked up by the first leg alone.
  for (char t : {trade, feed_.Lookups().GetExchangeOf(leg1)}) {
    if (t < '1' || t > '5') continue;
    TQuoteContainer* c = quotes_.GetQuoteContainer(t);
    plat::AutoLock hold(c->Lock());
    if (TCmbQuote* q = c->LocateCmbQuoteNoCase(leg1, leg2)) return &q->Rec;
  }
  return nullptr;
}

// Call it with the container locked and the new fields written; the handler and the derived-quote
// engine run under that lock.
void TUdpDM::ApplySingle(RecSingleQuote& rec, const RecSingleQuote& before, bool lastTradeLotGiven) {
  // An opening price under 0.001 counts as none, and the last price is then cleared before
  // completion and the handlers see it.
  if (rec.OpenPrice < 0.001) rec.LastPrice = 0;
  CompleteSingleQuote(rec, before, lastTradeLotGiven);
  if (singleProc_) singleProc_(singleData_, rec, before);
  if (TCmbDeriveQuote* d = quotes_.DeriveEngine()) d->OnSingleQuoteChanged(rec);
}

void TUdpDM::HandleBinary(const std::uint8_t* b) {
  const char trade = static_cast<char>(b[1]);
  // b[2] is the number of decimals: with 2 the scale is 100 and a stored 12345 becomes 123.45.
  const double scale = std::pow(10.0, b[2]);
  std::string_view raw(reinterpret_cast<const char*>(b + kCodeOffset), kCodeWidth);
  raw = raw.substr(0, raw.find('\0'));
  // The split can run on raw GBK, since '&' (0x26) lies below the range of a two-byte character's
  // second byte. Without '&' leg1 takes the whole code.
  const std::size_t amp = raw.find('&');
  const std::string leg1 = CodePart(raw.substr(0, amp));
  auto price = [&](int at) { return Le32(b, at) / scale; };

  if (amp == std::string_view::npos) {
    RecSingleQuote* rec = FindSingle(trade, leg1);
    if (!rec || !feed_.IsWatchedContract(rec->Commodity)) return;
    plat::AutoLock hold(quotes_.GetQuoteContainer(rec->Trade)->Lock());
    // Copied under the lock and before the first write, so that the handlers can compare old and
    // new.
    const RecSingleQuote before = *rec;
    RecSingleQuote& r = *rec;
    r.PreClose = price(36);
    r.PreSettle = price(40);
    r.PreOpenInterest = Le32(b, 44);
    r.OpenPrice = price(48);
    r.LastPrice = price(52);
    r.HighPrice = price(56);
    r.LowPrice = price(60);
    r.LifeHigh = price(64);
    r.LifeLow = price(68);
    r.LimitUp = price(72);
    r.LimitDown = price(76);
    r.TradeLot = Le32(b, 80);
    r.OpenInterest = Le32(b, 84);
    r.AveragePrice = price(88);
    r.ClosePrice = price(92);
    r.SettlePrice = r.ClearPrice = price(96);
    // High byte first, unlike the record's other integers. Zero counts as not given: the old lot
    // stays, and ApplySingle is told so.
    const std::int32_t lastLot = Be32(b, 100);
    if (lastLot != 0) r.LastTradeLot = lastLot;
    for (int n = 0; n < 5; ++n) {
      // Levels are 16 bytes each; the last, n = 4, starts at 168 and ends at 184, where the
      // turnover begins.
      const int at = n == 0 ? 104 : 120 + (n - 1) * 16;
      QuoteLevel& l = r.Levels[static_cast<std::size_t>(n)];
      l.BidPrice = price(at);
      l.BidLot = Le32(b, at + 4);
      l.AskPrice = price(at + 8);
      l.AskLot = Le32(b, at + 12);
    }
    r.TurnOver = static_cast<double>(Le64(b, 184)) / scale;
    ApplySingle(r, before, lastLot != 0);
    return;
  }

  const std::string leg2 = CodePart(raw.substr(amp + 1));
  RecCmbQuote* rec = FindCmb(trade, leg1, leg2);
  // The watch key uses the record's own spelling, because the search ignored letter case.
  if (!rec || !feed_.IsWatchedContract(rec->Commodity + "/" + rec->Commodity2)) return;
  plat::AutoLock hold(quotes_.GetQuoteContainer(rec->Trade)->Lock());
  const RecCmbQuote before = *rec;
  rec->SettlePrice = price(96);
  rec->BidPrice = price(104);
  rec->BidLot = Le32(b, 108);
  rec->AskPrice = price(112);
  rec->AskLot = Le32(b, 116);
  // Bytes 184 to 191 hold two lots here, where a single quote has its 64-bit turnover.
  rec->VolBidLot = Le32(b, 184);
  rec->VolAskLot = Le32(b, 188);
  if (TCmbDeriveQuote* d = quotes_.DeriveEngine()) d->OnCmbQuoteUpdated(*rec, before);
}

void TUdpDM::HandleText(const std::uint8_t* b, int length) {
  auto field = [&](int at, int width) { return TextField(b, length, at, width); };
  const std::string code = TrimCode(plat::GbkToUtf8(field(17, 7)));
  // Byte 6 is the exchange; the code takes up to 7 bytes from offset 17.
  RecSingleQuote* rec = FindSingle(static_cast<char>(b[6]), code);
  if (!rec || !feed_.IsWatchedContract(rec->Commodity)) return;
  plat::AutoLock hold(quotes_.GetQuoteContainer(rec->Trade)->Lock());
  const RecSingleQuote before = *rec;
  RecSingleQuote& r = *rec;
  // These prices are decimal text and need no scale; a blank or malformed field becomes 0.
  auto price = [&](int at) { return TextFloat(field(at, 7)); };
  r.PreSettle = price(24);
  r.Levels[0].BidPrice = price(31);
  r.Levels[0].BidLot = TextInt(field(38, 7));
  r.Levels[0].AskPrice = price(45);
  r.Levels[0].AskLot = TextInt(field(52, 7));
  r.OpenPrice = price(59);
  r.HighPrice = price(66);
  r.LowPrice = price(73);
  r.LastPrice = price(80);
  r.TradeLot = TextInt(field(94, 10));
  r.OpenInterest = TextInt(field(104, 10));
  r.AveragePrice = price(114);
  r.PreClose = price(121);
  r.ClosePrice = price(128);
  r.SettlePrice = r.ClearPrice = price(135);
  r.LifeHigh = price(142);
  r.LifeLow = price(149);
  r.LimitUp = price(156);
  r.LimitDown = price(163);
  const std::int32_t lastLot = TextInt(field(170, 7));
  if (lastLot != 0) r.LastTradeLot = lastLot;
  // Level n starts at 177 + (n - 1) * 28, so the last runs from 261 to 289, the end of the long
  // record. In the 177-byte record these fields are all empty, and levels two to five are set to
  // 0.
  for (int n = 1; n < 5; ++n) {
    const int at = 177 + (n - 1) * 28;
    QuoteLevel& l = r.Levels[static_cast<std::size_t>(n)];
    l.BidPrice = price(at);
    l.BidLot = TextInt(field(at + 7, 7));
    l.AskPrice = price(at + 14);
    l.AskLot = TextInt(field(at + 21, 7));
  }
  ApplySingle(r, before, lastLot != 0);
}

}  // namespace corvord
