// The optional outside account library "VXAccountDll.dll" of the program folder, which
// verifies the quote user and changes the quote password, and the relay that carries its
// request through the program's own connection (proxy or green channel): a listener on
// 127.0.0.1 captures the library's request line, the program sends it to the server and reads
// the reply "x|result|message" itself.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dynlib.h"

namespace zenterm {

struct UtilSettings;
class SocketRegistry;

inline constexpr char kAccountLibraryName[] = "VXAccountDll.dll";
// The library's last argument, always this value.
inline constexpr int kAccountLibraryMode = 8;
inline constexpr int kAccountMessageSize = 512;

// message: 512 bytes the library fills (GBK). Below 0 refused, 0 accepted, above 0 accepted
// with a notice in message.
using VXVerifyAccountFn = int (*)(char* message, const char* user, const char* password, const char* host, int port,
                                  int mode);
using VXModifyAccountPWFn = int (*)(char* message, const char* user, const char* password, const char* newPassword,
                                    const char* host, int port, int mode);

struct AccountLibrary {
  plat::HMODULE module = nullptr;          // null: no library
  VXVerifyAccountFn verify = nullptr;      // null when the library lacks it
  VXModifyAccountPWFn modify = nullptr;

  bool Present() const { return module != nullptr; }
};

// The library when it is loaded already, else loaded from the program folder (never unloaded).
AccountLibrary TakeAccountLibrary();
// The library only when it is loaded already.
AccountLibrary LoadedAccountLibrary();

// The library's message buffer as UTF-8 (always terminated).
std::string AccountMessageText(const char (&message)[kAccountMessageSize]);

// Copies the text up to the next '|' (or the end) into buffer, at most size - 1 characters,
// trims spaces on both sides and returns the position after the '|' (or of the terminating NUL).
const char* ExtractBarField(const char* text, char* buffer, int size);

// A reply line "x|result|message": the second field must be a decimal integer (blanks around
// it allowed); the message is the third field as UTF-8.
struct AccountReply {
  long result = 0;
  std::string message;
};
bool ParseAccountReply(std::string_view gbkLine, AccountReply& reply);

// What can go wrong on the relay; the numbers 1-6 are the listener's.
enum class RelayFailure {
  None = 0,
  NoNetwork = 1,        // the network layer cannot start
  NoSocket = 2,
  NoPort = 3,           // no free port on 127.0.0.1
  ListenFailed = 4,
  AcceptFailed = 5,     // no connection came (or it failed)
  BadRequest = 6,       // the request line did not come whole or is not one line of text
  RelayNoSocket = 7,
  RelayNotConnected = 8,
  RelayNotSent = 9,
  RelayNoReply = 10,    // the connection ended before a full reply
  RelayBadReply = 11,   // the reply has no numeric result
};

// The message of a failure; purpose is "登录服务器" or "修改密码".
std::string RelayFailureText(RelayFailure failure, std::string_view purpose);

// The listener thread: binds 127.0.0.1 on the first free port from 1024 up, accepts one
// connection and reads one request line (at most 127 bytes, ending with LF) within the
// relay time-out. The object may go before its thread: they share only their state.
class AccountRequestListener {
 public:
  AccountRequestListener();
  ~AccountRequestListener();
  AccountRequestListener(const AccountRequestListener&) = delete;
  AccountRequestListener& operator=(const AccountRequestListener&) = delete;

  void Start();
  // Waits until the port is published (true) or an error is set (false).
  bool WaitPort();
  // Waits until the request line came (true) or an error is set (false).
  bool WaitRequest();
  std::uint16_t Port() const;
  RelayFailure Error() const;
  std::string Request() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

// The whole relayed exchange: starts the listener, calls the library with "127.0.0.1" and the
// listener's port, then carries the captured line to host:port through the configured proxy
// and green channel and reads the reply. On success reply holds the parsed answer. The
// relay's socket registers with sockets.
RelayFailure RelayAccountExchange(SocketRegistry& sockets, const UtilSettings& settings,
                                  const std::function<void(const char* host, int port)>& callLibrary,
                                  const std::string& host, std::uint16_t port, AccountReply& reply);

// The first port the listener tries, and how long each wait of the relay may take.
inline constexpr std::uint16_t kListenerFirstPort = 1024;
inline constexpr int kAccountRelayTimeoutMs = 15000;
// Tests shorten the waits (0 restores the default).
void SetAccountRelayTimeoutForTests(int ms);

}  // namespace zenterm
