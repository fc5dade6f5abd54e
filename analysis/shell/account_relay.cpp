/*
 * Obtains an account request as one line of text over a loopback connection and passes it on to
 * the account server. RelayAccountExchange sets the order: start the listener, wait for its port,
 * hand that port to the library call, wait for the line, then connect, send and parse the answer.
 * The listener runs on a detached thread and shares one State block with its owner, guarded by the
 * block's mutex and held by both through a shared pointer. Because the line carries a password,
 * the buffers and strings that hold it here are wiped when they go out of use.
 */
#include "analysis/shell/account_relay.h"

#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "analysis/core/esock.h"
#include "analysis/core/link_connect.h"
#include "analysis/core/secret_wipe.h"
#include "platform/socket.h"
#include "platform/text.h"

namespace zenterm {
namespace {

// The most bytes a request may have, its line end included; a longer one is cut off before its LF
// and so fails as BadRequest.
constexpr int kRequestSize = 127;
// Atomic because the listener thread and the waiting owner both read it.
std::atomic<int> relayTimeoutMs{kAccountRelayTimeoutMs};

// The relay's own blocking connection to the account server, through the proxy settings as the
// quote clients connect; it carries no quote frames and hears no notices.
class RelayLink : public ESock {
 public:
  RelayLink(SocketRegistry& sockets, const UtilSettings& settings) : ESock(sockets), settings_(settings) {}
  int Connect(const std::string& host, std::uint16_t port) { return LinkConnect(*this, settings_, host, port, notice_); }
  void OnReceive(int) override {}
  void OnSend(int) override {}
  void OnOutOfBandData(int) override {}
  void OnAccept(int) override {}
  void OnConnect(int) override {}
  void OnClose(int) override {}

 private:
  // Held by reference, so the caller's settings must outlive the link.
  const UtilSettings& settings_;
  std::string notice_;
};

// With no module the two function pointers are not looked up. The casts are unchecked, so the
// function types must match the library's exports exactly.
AccountLibrary Bind(plat::HMODULE module) {
  AccountLibrary lib;
  lib.module = module;
  if (module) {
    lib.verify = reinterpret_cast<VXVerifyAccountFn>(plat::GetProcAddress(module, "VXVerifyAccount"));
    lib.modify = reinterpret_cast<VXModifyAccountPWFn>(plat::GetProcAddress(module, "VXModifyAccountPW"));
  }
  return lib;
}

// One line of text: printable bytes (GBK included), an optional CR, then the LF that ends it.
bool IsRequestLine(std::string_view line) {
  if (line.size() < 2 || line.back() != '\n') return false;
  line.remove_suffix(1);
  if (line.back() == '\r') line.remove_suffix(1);
  // Read as unsigned, since GBK bytes from 0x80 up would be negative in a signed char and fail the
  // control character test.
  for (unsigned char c : line) {
    if (c < 0x20 || c == 0x7F) return false;
  }
  // Catches a line of just CR LF, which passes the length test above but has no content.
  return !line.empty();
}

}  // namespace

AccountLibrary TakeAccountLibrary() {
  // An already loaded module is used as it is; LoadLibrary would add one more reference to it.
  plat::HMODULE module = plat::GetModuleHandle(kAccountLibraryName);
  if (!module) module = plat::LoadLibrary(kAccountLibraryName);
  return Bind(module);
}

AccountLibrary LoadedAccountLibrary() { return Bind(plat::GetModuleHandle(kAccountLibraryName)); }

// The length is bounded by the array, so a message that fills it without a terminating zero is
// still read correctly.
std::string AccountMessageText(const char (&message)[kAccountMessageSize]) {
  return plat::GbkToUtf8(std::string_view(message, strnlen(message, kAccountMessageSize)));
}

// Copies the field before the next '|' without its outer spaces and returns the start of the
// following one: " 12 |ok" stores "12" and returns "ok". At the end of the text it returns the
// terminating zero, so further calls give empty fields. The cut to size - 1 comes before the
// trimming: with size 4, "  abc" yields "a".
const char* ExtractBarField(const char* text, char* buffer, int size) {
  const char* end = text;
  while (*end && *end != '|') ++end;
  int n = static_cast<int>(end - text);
  if (n > size - 1) n = size - 1;
  if (n < 0) n = 0;
  const char* from = text;
  const char* to = text + n;
  while (from < to && *from == ' ') ++from;
  while (to > from && to[-1] == ' ') --to;
  if (size > 0) {
    std::memcpy(buffer, from, static_cast<std::size_t>(to - from));
    buffer[to - from] = '\0';
  }
  return *end == '|' ? end + 1 : end;
}

// Reads "x|-3|text" as result -3 and message "text". On false, reply is left untouched.
bool ParseAccountReply(std::string_view gbkLine, AccountReply& reply) {
  std::string text(gbkLine.substr(0, gbkLine.find('\0')));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  char field[kAccountMessageSize];
  const char* p = ExtractBarField(text.c_str(), field, sizeof field);
  // The first field is read just to step past it; the second, the result, overwrites it.
  p = ExtractBarField(p, field, sizeof field);
  // The result is an optional sign and digits, nothing else: an empty or garbled field must
  // never read as success.
  const char* digits = field[0] == '-' || field[0] == '+' ? field + 1 : field;
  // Nine digits at most, so the value, up to 999999999, fits a 32-bit integer and strtol cannot
  // overflow.
  if (*digits == '\0' || std::strlen(digits) > 9) return false;
  for (const char* d = digits; *d; ++d) {
    if (!std::isdigit(static_cast<unsigned char>(*d))) return false;
  }
  reply.result = std::strtol(field, nullptr, 10);
  ExtractBarField(p, field, sizeof field);
  reply.message = plat::GbkToUtf8(field);
  return true;
}

std::string RelayFailureText(RelayFailure failure, std::string_view purpose) {
  const std::string tail = "无法" + std::string(purpose) + "。  ";
  // The numbers shown to the user are assigned case by case and not taken from the enum, so
  // reordering the enum leaves the texts unchanged.
  auto init = [&](int n) { return "网络初始化失败(" + std::to_string(n) + ")，" + tail; };
  switch (failure) {
    case RelayFailure::None: return {};
    case RelayFailure::NoNetwork: return init(1);
    case RelayFailure::NoSocket: return init(2);
    case RelayFailure::NoPort: return "网络错误，没有可用的端口。" + tail;
    case RelayFailure::ListenFailed: return init(3);
    case RelayFailure::AcceptFailed: return init(4);
    case RelayFailure::BadRequest: return init(5);
    case RelayFailure::RelayNoSocket: return init(6);
    case RelayFailure::RelayNotConnected: return init(7);
    case RelayFailure::RelayNotSent: return init(8);
    case RelayFailure::RelayNoReply: return init(9);
    case RelayFailure::RelayBadReply: return "服务器的应答不正确，" + tail;
  }
  return {};
}

// The exchange block of the listener and its owner: the port or the error is set first, the
// done flag after the text.
struct AccountRequestListener::State {
  // Guards the four fields below; cv is signalled whenever the port, the text or an error has been
  // set.
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  std::string text;
  std::uint16_t port = 0;
  RelayFailure error = RelayFailure::None;

  // The request line carries the account's password.
  ~State() { WipeSecret(text); }

  // Ends whichever wait the owner is in, since Wait also stops on an error.
  void Fail(RelayFailure e) {
    std::lock_guard lock(m);
    error = e;
    cv.notify_all();
  }
  template <typename Pred>
  void Wait(Pred pred) {
    // The listener's own waits are bounded; this one only guards against a thread that
    // never reports.
    std::unique_lock lock(m);
    // A timeout of 5000 ms gives a limit of 16000 ms. Wait does not tell its caller why it
    // returned, so the fields must be looked at again afterwards.
    cv.wait_for(lock, std::chrono::milliseconds(3 * relayTimeoutMs.load() + 1000),
                [&] { return pred() || error != RelayFailure::None; });
  }
};

namespace {

// Serves a single connection and then ends. Each early return goes through Fail, so the owner is
// woken with a reason and does not have to sit out its time limit.
void ListenOnce(const std::shared_ptr<AccountRequestListener::State>& state) {
  const int timeoutMs = relayTimeoutMs.load();
  const plat::SOCKET listener = plat::SocketOpen(plat::SocketKind::Stream);
  if (listener == plat::INVALID_SOCKET) return state->Fail(RelayFailure::NoSocket);
  // Closes the socket on whichever path the function leaves; the accepted connection, declared
  // later, is closed before the listener.
  struct Closer {
    plat::SOCKET s;
    ~Closer() { plat::SocketClose(s); }
  } closeListener{listener};
  std::uint16_t port = 0;
  if (plat::SocketBindFirstFree(listener, plat::kLoopbackAddress, kListenerFirstPort, 65535, &port) != 0) {
    return state->Fail(RelayFailure::NoPort);
  }
  if (plat::SocketListen(listener, 5) != 0) return state->Fail(RelayFailure::ListenFailed);
  {
    // The port is published only after listening has begun, so a connection made as soon as the
    // owner sees it is queued and not refused.
    std::lock_guard lock(state->m);
    state->port = port;
    state->cv.notify_all();
  }
  if (plat::SocketWait(listener, false, timeoutMs) != 1) return state->Fail(RelayFailure::AcceptFailed);
  std::uint32_t peer = 0;
  const plat::SOCKET conn = plat::SocketAccept(listener, &peer);
  if (conn == plat::INVALID_SOCKET) return state->Fail(RelayFailure::AcceptFailed);
  Closer closeConn{conn};
  // The accepted peer must have the loopback address too; anything else ends the exchange.
  if (peer != plat::kLoopbackAddress) return state->Fail(RelayFailure::AcceptFailed);
  plat::SocketSetTimeouts(conn, timeoutMs, timeoutMs);
  char buffer[kRequestSize];
  struct Wiper {
    char* bytes;
    ~Wiper() { WipeSecret(bytes, kRequestSize); }
  } wipeBuffer{buffer};
  int got = 0;
  // The line may arrive in pieces, so reading goes on until the last byte is LF, the buffer is
  // full, or the peer closes, fails or times out. An LF in the middle does not end it, and
  // IsRequestLine then rejects the whole.
  while (got < kRequestSize) {
    const int n = plat::SocketRecv(conn, buffer + got, kRequestSize - got);
    if (n <= 0) break;
    got += n;
    if (buffer[got - 1] == '\n') break;
  }
  const std::string_view line(buffer, static_cast<std::size_t>(got));
  if (!IsRequestLine(line)) return state->Fail(RelayFailure::BadRequest);
  std::lock_guard lock(state->m);
  // The text is copied because buffer is wiped on return. It is set under the same lock as done,
  // so whoever sees done sees the complete line.
  state->text.assign(line);
  state->done = true;
  state->cv.notify_all();
}

}  // namespace

AccountRequestListener::AccountRequestListener() : state_(std::make_shared<State>()) {}

AccountRequestListener::~AccountRequestListener() = default;

void AccountRequestListener::Start() {
  // The thread gets its own reference to the state and not this, so the listener object may be
  // destroyed while the thread still runs; the last holder's release wipes the text.
  std::thread([state = state_] { ListenOnce(state); }).detach();
}

bool AccountRequestListener::WaitPort() {
  state_->Wait([&] { return state_->port != 0; });
  return Port() != 0;
}

bool AccountRequestListener::WaitRequest() {
  state_->Wait([&] { return state_->done; });
  std::lock_guard lock(state_->m);
  // When the wait ran out with nothing reported, a reason is recorded here, so that Error() does
  // not answer None after a false result.
  if (!state_->done && state_->error == RelayFailure::None) state_->error = RelayFailure::AcceptFailed;
  return state_->done;
}

std::uint16_t AccountRequestListener::Port() const {
  std::lock_guard lock(state_->m);
  // An error hides the port, even one that had already been opened.
  return state_->error == RelayFailure::None ? state_->port : 0;
}

RelayFailure AccountRequestListener::Error() const {
  std::lock_guard lock(state_->m);
  return state_->error;
}

// Returns a copy with the password in it, which the caller must wipe itself.
std::string AccountRequestListener::Request() const {
  std::lock_guard lock(state_->m);
  return state_->text;
}

// Blocks the calling thread through both waits and the whole server exchange. Nothing is sent back
// over the loopback connection; the server's answer is delivered through reply alone, and reply is
// filled just when the result is None.
RelayFailure RelayAccountExchange(SocketRegistry& sockets, const UtilSettings& settings,
                                  const std::function<void(const char* host, int port)>& callLibrary,
                                  const std::string& host, std::uint16_t port, AccountReply& reply) {
  AccountRequestListener listener;
  listener.Start();
  if (!listener.WaitPort()) return listener.Error();
  callLibrary("127.0.0.1", listener.Port());
  if (!listener.WaitRequest()) return listener.Error();

  RelayLink link(sockets, settings);
  if (!link.Create()) return RelayFailure::RelayNoSocket;
  if (link.Connect(host, port) != 0) {
    link.Close();
    return RelayFailure::RelayNotConnected;
  }
  std::string request = listener.Request();
  // Declared after the string it wipes, so it runs while the string still exists, on the failure
  // returns as well.
  struct Wiper {
    std::string& text;
    ~Wiper() { WipeSecret(text); }
  } wipeRequest{request};
  // A partly sent request counts as a failure; the remainder is not retried.
  if (link.Send(request.data(), static_cast<int>(request.size())) != static_cast<int>(request.size())) {
    link.Close();
    return RelayFailure::RelayNotSent;
  }
  char answer[kAccountMessageSize];
  int got = 0;
  // Collects the answer until an LF ends a piece, the array is full, or the server closes or
  // fails. An answer without that LF is treated below as no reply, so a cut-off line is never
  // parsed.
  while (got < kAccountMessageSize) {
    const int n = link.Receive(answer + got, kAccountMessageSize - got);
    if (n <= 0) break;
    got += n;
    if (answer[got - 1] == '\n') break;
  }
  link.Close();
  if (got == 0 || answer[got - 1] != '\n') return RelayFailure::RelayNoReply;
  return ParseAccountReply(std::string_view(answer, static_cast<std::size_t>(got)), reply) ? RelayFailure::None
                                                                                           : RelayFailure::RelayBadReply;
}

// Zero or a negative value brings back the default timeout.
void SetAccountRelayTimeoutForTests(int ms) { relayTimeoutMs = ms > 0 ? ms : kAccountRelayTimeoutMs; }

}  // namespace zenterm
