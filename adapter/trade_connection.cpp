/*
 * Brings up one link to the trade server and then moves framed, encrypted text over it. Connect
 * works on a local blocking socket through address or proxy, session key, server tag and login,
 * and publishes it in socket_ once all of that has succeeded. From then on Poll reads, cuts the
 * bytes into frames and passes their messages to the sink, while SendFrame carries requests and
 * keep-alives under sendMu_. Other threads change the link's fate through flags (sendFailed_,
 * abandoned_, givenUp_) that Poll turns into a close, and through Interrupt, which reaches a
 * socket still being connected.
 */
#define OPENSSL_SUPPRESS_DEPRECATED
#include "adapter/trade_connection.h"

#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstring>

#include "platform/clock.h"
#include "platform/text.h"

namespace kobaltrader {
namespace {

constexpr int kSocketTimeoutMs = 10000;
constexpr int kResolveTries = 3;

// One whole frame read with blocking reads, before the connection is up.
bool RecvFrameBlocking(plat::SOCKET s, std::vector<std::uint8_t>* frame) {
  frame->assign(2, 0);
  if (!plat::SocketRecvExact(s, frame->data(), 2)) return false;
  // The length is little-endian: bytes 34 12 give 0x1234, or 4660. It is checked against the limit
  // before it sizes the buffer.
  const std::size_t length = (*frame)[0] | (std::size_t((*frame)[1]) << 8);
  if (length > kMaxFrameLength) return false;
  frame->resize(kFrameHeaderSize + PaddedLength(length));
  return plat::SocketRecvExact(s, frame->data() + 2, frame->size() - 2);
}

std::string WrapSessionKey(const std::vector<std::uint8_t>& der, const std::string& key, const char** error) {
  // d2i_RSAPublicKey advances the pointer it is given, so it gets a copy.
  const unsigned char* p = der.data();
  RSA* rsa = d2i_RSAPublicKey(nullptr, &p, static_cast<long>(der.size()));
  if (!rsa) {
    *error = "RSA 初始化失败";
    return {};
  }
  std::string block(RSA_size(rsa), '\0');
  const int n = RSA_public_encrypt(static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(key.data()),
                                   reinterpret_cast<unsigned char*>(block.data()), rsa, RSA_PKCS1_PADDING);
  RSA_free(rsa);
  // On success the return value is the modulus size, on failure -1, so this one test also refuses
  // a key whose size differs from kWrappedKeySize.
  if (n != static_cast<int>(kWrappedKeySize)) {
    *error = "RSA 失败";
    return {};
  }
  block.resize(n);
  return block;
}

}  // namespace

TradeConnection::~TradeConnection() { Close(); }

// connecting_ is cleared before the close, so that Interrupt cannot shut down a handle the system
// has already given to another socket.
void TradeConnection::Release(plat::SOCKET s) {
  {
    std::lock_guard lock(connectMu_);
    connecting_ = plat::INVALID_SOCKET;
  }
  if (s != plat::INVALID_SOCKET) plat::SocketClose(s);
}

void TradeConnection::Interrupt() {
  std::lock_guard lock(connectMu_);
  interrupted_ = true;
  // Shut down, not closed: the connecting thread still owns the socket and closes it when its
  // blocked call fails.
  if (connecting_ != plat::INVALID_SOCKET) plat::SocketShutdown(connecting_);
}

void TradeConnection::Resume() {
  std::lock_guard lock(connectMu_);
  interrupted_ = false;
}

std::string TradeConnection::Fail(plat::SOCKET s, const char* text) {
  Release(s);
  std::lock_guard lock(errorMu_);
  error_ = text;
  return error_;
}

std::string TradeConnection::Connect(const ServerSettings& settings, std::string_view loginText,
                                     const std::atomic<bool>* stop, std::string* loginAnswer) {
  Close();
  // Bytes left from the previous link belong to its session key and would be misread under the new
  // one.
  buffer_.clear();
  sendFailed_ = false;
  givenUp_ = nullptr;
  abandoned_ = false;
  plat::SOCKET s = plat::SocketOpen(plat::SocketKind::Stream);
  if (s == plat::INVALID_SOCKET) return Fail(s, "网络初始化（socket）失败");
  {
    std::lock_guard lock(connectMu_);
    // The test and the store of connecting_ share one lock, so an Interrupt either came earlier
    // and is seen here, or comes later and finds the socket.
    if (interrupted_) {
      plat::SocketClose(s);
      std::lock_guard errorLock(errorMu_);
      return error_ = "连接服务器失败";
    }
    connecting_ = s;
  }
  // The limit applies to each blocking step of the handshake, not to the attempt as a whole.
  plat::SocketSetTimeouts(s, kSocketTimeoutMs, kSocketTimeoutMs);

  if (settings.proxy.useProxy == 0) {
    std::optional<std::uint32_t> ip = plat::ParseDottedAddress(settings.address);
    // Skipped for a dotted address. A name gets up to three lookups with 500 ms between them, so
    // at most two pauses; a stop leaves ip empty and ends in the failure below.
    for (int tryNo = 0; !ip && tryNo < kResolveTries; ++tryNo) {
      if (stop && *stop) break;
      ip = plat::ResolveHost(settings.address);
      if (!ip && tryNo + 1 < kResolveTries) plat::SleepMs(500);
    }
    if (!ip) return Fail(s, "解析服务器地址失败");
    if (plat::SocketConnect(s, *ip, settings.port, kSocketTimeoutMs) != 0) return Fail(s, "连接服务器失败");
  } else {
    // The proxy itself must be given as a dotted address; the server's address goes to the
    // handshake as text and is not looked up here.
    const auto proxyIp = plat::ParseDottedAddress(settings.proxy.address);
    if (!proxyIp || plat::SocketConnect(s, *proxyIp, settings.proxy.port, kSocketTimeoutMs) != 0)
      return Fail(s, "连接代理服务器失败");
    const std::string error = ProxyHandshake(s, settings.proxy, settings.address, settings.port);
    if (!error.empty()) {
      Release(s);
      std::lock_guard lock(errorMu_);
      return error_ = error;
    }
  }

  const std::string key = MakeSessionKey();
  if (key.empty() || !cipher_.SetSessionKey(key)) return Fail(s, "DES 初始化失败");
  const char* rsaError = nullptr;
  const std::string wrapped = WrapSessionKey(settings.publicKey, key, &rsaError);
  if (wrapped.empty()) return Fail(s, rsaError);
  if (!plat::SocketSendAll(s, std::string(kClientHelloTag, kClientHelloTagSize) + wrapped)) return Fail(s, "连接服务器（send）失败");

  std::vector<std::uint8_t> frame;
  if (!RecvFrameBlocking(s, &frame)) return Fail(s, "连接服务器（recv）失败");
  std::string text;
  std::size_t used = 0;
  const FrameStatus first = TakeFrame(cipher_, frame, kFirstFrameInflateLimit, &used, &text);
  if (first == FrameStatus::BadData) return Fail(s, "数据解压失败");
  // The size is tested first, so that memcmp does not read past the end of a short text.
  if (text.size() < kServerTagSize || std::memcmp(text.data(), settings.serverTag.data(), kServerTagSize) != 0)
    return Fail(s, "数据无法识别");

  const auto login = EncodeFrame(cipher_, loginText);
  if (!login || !plat::SocketSendAll(s, *login)) return Fail(s, "连接服务器（senddb）失败");
  if (!RecvFrameBlocking(s, &frame)) return Fail(s, "连接服务器（recvdb）失败");
  if (TakeFrame(cipher_, frame, kInflateLimit, &used, &text) != FrameStatus::Complete) text = "A|||N|0|数据解压失败|";
  // Handed over before the verdict is read, so the caller gets the text of a refusal too.
  if (loginAnswer) *loginAnswer = text;
  const std::vector<std::string_view> messages = SplitMessages(text);
  const std::string_view answer = messages.empty() ? std::string_view() : messages.front();
  // Fields count from 1: in "A|||N|0|text|" field 4 is N and field 6 the text. Anything but Y in
  // field 4 fails the login.
  if (MessageField(answer, 4, 2) != "Y") {
    Release(s);
    std::lock_guard lock(errorMu_);
    return error_ = plat::GbkToUtf8(MessageField(answer, 6, 256));
  }
  // Poll reads until the socket would block; on a blocking socket that loop would hang once the
  // data ran out.
  if (plat::SocketSetBlocking(s, false) != 0) return Fail(s, "连接服务器（ioctlsocket）失败");
  // A server gone without closing the link is found by the next keep-alive, not only by the
  // next request: what the server leaves unacknowledged this long breaks the link.
  plat::SocketSetUnackedLimit(s, kSocketTimeoutMs);
  lastKeepAlive_ = plat::TickCount();
  {
    std::lock_guard lock(errorMu_);
    error_.clear();
  }
  {
    std::lock_guard lock(connectMu_);
    connecting_ = plat::INVALID_SOCKET;
    // A stop that came while the link was made finds it here: it is not taken up.
    if (interrupted_) {
      plat::SocketClose(s);
      std::lock_guard errorLock(errorMu_);
      return error_ = "连接服务器失败";
    }
  }
  // Published last: until here Connected() is false, so a SendText from another thread cannot slip
  // a frame into the handshake.
  socket_ = s;
  return {};
}

bool TradeConnection::SendFrame(std::string_view text) {
  const auto frame = EncodeFrame(cipher_, text);
  if (!frame) return false;  // too long for the server: refused, the connection stays
  std::lock_guard lock(sendMu_);
  // Read under sendMu_, which Close takes as well, so the socket cannot be closed in the middle of
  // a send.
  const plat::SOCKET s = socket_;
  if (s == plat::INVALID_SOCKET || abandoned_) return false;
  if (plat::SocketSendAll(s, *frame)) return true;
  sendFailed_ = true;
  return false;
}

bool TradeConnection::SendText(std::string_view text) {
  if (!Connected()) {
    std::lock_guard lock(errorMu_);
    error_ = "未连通服务器";
    return false;
  }
  return SendFrame(text);
}

// True also when nothing was due; false means the send failed. The unsigned difference survives
// the tick counter's wrap: from 0xFFFFFF00 to 0x100 is 512 ms. Requests do not postpone the
// keep-alive, since SendText leaves lastKeepAlive_ alone.
bool TradeConnection::KeepAliveIfDue() {
  const std::uint32_t now = plat::TickCount();
  if (now - lastKeepAlive_ < kKeepAliveMs) return true;
  lastKeepAlive_ = now;
  return SendFrame({});
}

PollResult TradeConnection::Broken(const char* text) {
  Close();
  std::lock_guard lock(errorMu_);
  error_ = text;
  return PollResult::Broken;
}

// Needs a non-empty text, whose first character picks the kind. The message views point into it
// and it lives for one frame, so a sink that keeps a message must copy it.
PollResult TradeConnection::HandleFrame(const std::string& text, TradeWireSink& sink) {
  const std::vector<std::string_view> messages = SplitMessages(text);
  auto each = [&](char kind, auto&& f) {
    for (std::string_view m : messages)
      if (m.front() == kind) f(m);
  };
  switch (text.front()) {
    case 'A':
    case 'P': {
      // The frame's first letter does not decide this: messages starting P, P, A make a final
      // answer.
      const bool final = std::any_of(messages.begin(), messages.end(), [](std::string_view m) { return m.front() == 'A'; });
      sink.OnAnswer(messages, final);
      break;
    }
    case 'N': each('N', [&](std::string_view m) { sink.OnPush(m); }); break;
    case 'I': each('I', [&](std::string_view m) { sink.OnInformation(m); }); break;
    case 'K':
      Broken("被其他同名用户踢出");
      return PollResult::Kicked;
    case 'E': return Broken("接收的数据格式错误");
    // An unknown kind is ignored and the link stays up.
    default: break;
  }
  return PollResult::Read;
}

PollResult TradeConnection::Poll(int waitMs, TradeWireSink& sink) {
  const plat::SOCKET s = socket_;
  if (s == plat::INVALID_SOCKET) return PollResult::Broken;
  // Tested before the keep-alive: an abandoned link refuses to send, and a send failure would hide
  // the reason given to GiveUp.
  if (const char* reason = givenUp_.exchange(nullptr)) return Broken(reason);
  if (sendFailed_ || !KeepAliveIfDue()) return Broken("发送数据失败");
  const std::uint32_t sinceKeepAlive = plat::TickCount() - lastKeepAlive_;
  const int untilKeepAlive = sinceKeepAlive >= kKeepAliveMs ? 0 : int(kKeepAliveMs - sinceKeepAlive);
  // With 200 ms left to the keep-alive, a waitMs of 1000 waits 200. A negative waitMs counts as 0.
  const int ready = plat::SocketWait(s, false, std::max(0, std::min(waitMs, untilKeepAlive)));
  if (ready < 0) return Broken("网络传输错误");
  if (ready == 0) return KeepAliveIfDue() ? PollResult::Idle : Broken("发送数据失败");

  for (;;) {
    // New bytes go behind the incomplete frame kept from before: 300 kept and 100 read leave 400.
    // kReceiveBufferSize must hold the largest whole frame, or a partial one would leave no room
    // to read.
    const std::size_t have = buffer_.size();
    buffer_.resize(kReceiveBufferSize);
    const int got = plat::SocketRecv(s, buffer_.data() + have, static_cast<int>(kReceiveBufferSize - have));
    if (got < 0 && plat::WSAGetLastError() == plat::WSAEWOULDBLOCK) {
      // Takes back the growth, or the unread tail would be parsed as data.
      buffer_.resize(have);
      break;
    }
    // Zero means the peer closed its side, and ends the link like an error.
    if (got <= 0) return Broken("接收数据失败");
    buffer_.resize(have + got);

    std::size_t pos = 0;
    for (;;) {
      std::size_t used = 0;
      std::string text;
      const FrameStatus st =
          TakeFrame(cipher_, std::span(buffer_).subspan(pos), kInflateLimit, &used, &text);
      if (st == FrameStatus::NeedMore) break;
      if (st == FrameStatus::BadLength) return Broken("接收的数据长度错误");
      if (st == FrameStatus::BadData) return Broken("接收的数据格式错误");
      pos += used;
      // An empty text has no first character for HandleFrame to look at.
      if (text.empty()) continue;
      const PollResult r = HandleFrame(text, sink);
      // The socket is closed by now, so frames still in the buffer are dropped; the next Connect
      // clears them.
      if (r != PollResult::Read) return r;
    }
    buffer_.erase(buffer_.begin(), buffer_.begin() + pos);
    // A server that keeps sending still gets its keep-alive on time.
    if (!KeepAliveIfDue()) return Broken("发送数据失败");
  }
  return PollResult::Read;
}

void TradeConnection::Close() {
  // Waits for a send under way. The exchange makes a second call do nothing.
  std::lock_guard lock(sendMu_);
  const plat::SOCKET s = socket_.exchange(plat::INVALID_SOCKET);
  if (s != plat::INVALID_SOCKET) plat::SocketClose(s);
}

void TradeConnection::GiveUp(const char* reason) {
  // Sending stops first, then the reason is set for Poll. Just the pointer is stored, so the text
  // must outlive the link.
  abandoned_ = true;
  givenUp_ = reason;
}

std::string TradeConnection::ErrorText() const {
  std::lock_guard lock(errorMu_);
  return error_;
}

}  // namespace kobaltrader
