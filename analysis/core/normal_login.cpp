// The information client's connection, login exchange and socket handlers.
#include <cstdio>
#include <cstring>
#include <optional>

#include "analysis/core/app_context.h"
#include "analysis/core/info_queue.h"
#include "analysis/core/link_connect.h"
#include "analysis/core/normal_client.h"
#include "analysis/core/quote_feed.h"
#include "analysis/core/quote_account.h"
#include "analysis/core/secret_wipe.h"
#include "analysis/core/stored_password.h"
#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"
#include "platform/dynlib.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace zenterm {
namespace {

constexpr long kLinkEvents = plat::FD_READ | plat::FD_WRITE | plat::FD_CLOSE;
constexpr std::uint8_t kHeartbeatCode = 1;
constexpr std::uint8_t kRefusalCode = 2;
constexpr std::uint8_t kLoginCode = 3;
constexpr std::uint8_t kSecondLoginCode = 207;
constexpr char kDsInfoFile[] = "..\\cfg\\dsinfo.dat";
constexpr char kInitFailed[] = "网络初始化失败。";
constexpr char kNetworkError[] = "网络连接发生错误。";
constexpr char kUnknownError[] = "未知错误。";

std::string ServerIni() { return ProgramFile(".\\server.ini"); }

std::string Cut(std::string text, std::size_t n) {
  if (text.size() > n) text.resize(n);
  return text;
}

// Both helpers copy in host byte order through memcpy, so p may have any alignment.
void PutU16(std::uint8_t* p, std::uint16_t v) { std::memcpy(p, &v, 2); }
void PutU32(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }

// User name and password as the login bodies carry them (GBK, at most 15 and 11 bytes).
struct Credentials {
  std::string user;
  std::string password;
};

// The user's quote account; while the outside account library is loaded it verifies the user
// itself and the login goes with the installation's service account ([ServiceAccount] of the
// program folder's server.ini, the password in protected form like the others).
Credentials QuoteCredentials(AppContext& context) {
  const UtilSettings& settings = context.Settings();
  const UnsavedQuoteAccount& unsaved = context.UnsavedAccount();
  // One flag picks file, section and reader for both values, so a service name is not paired with
  // the user's own password.
  const bool service = plat::GetModuleHandle("VXAccountDll.dll") != nullptr;
  const std::string ini = service ? ServerIni() : UserFile(settings, "SERVER.INI");
  const char* section = service ? "ServiceAccount" : "Server";
  const std::string password = service ? ReadStoredPassword(ini, section, "Password") : unsaved.ReadPassword(settings);
  const std::string user = service ? plat::IniGetString(ini, section, "UserName", "") : unsaved.ReadUserName(settings);
  // The limits count GBK bytes, so the cut follows the conversion. With 15 and 11 bytes, the
  // copies at offsets 0 and 16 of a login body each leave a zero byte before the next field.
  return {plat::GbkTruncate(plat::Utf8ToGbk(user), 15),
          plat::GbkTruncate(plat::Utf8ToGbk(password), 11)};
}

void SendProgress(plat::HWND dialog, plat::UINT msg) {
  if (dialog) plat::SendMessage(dialog, msg, 0, 0);
}

}  // namespace

// The text starts at byte 3 and runs to the first NUL or the end of the body; three bytes or fewer
// give an empty string. A 10-byte body thus holds at most 7 bytes of text. The 255-byte cut comes
// before the conversion, so the UTF-8 result can be longer.
std::string RefusalText(const std::uint8_t* body, int length) {
  if (length <= 3) return {};
  std::string gbk(reinterpret_cast<const char*>(body + 3), static_cast<std::size_t>(length - 3));
  gbk = gbk.substr(0, gbk.find('\0'));
  return plat::GbkToUtf8(plat::GbkTruncate(gbk, 255));
}

TNormalClnt::TNormalClnt(AppContext& context, ICoreNotices* notices)
    : ESock(context.Sockets(), notices),
      context_(context),
      answers_(*this, context.Account(), context.Settings(), context.InfoRequests(), context.Agents(), context.Feed(), context.News(),
               context.PaneServiceSlot(), context.Markets()),
      framer_(QuoteLink::Information, *this, context.RealtimeCodec()) {}

// OnClose returns early when the socket is already closed, so the send buffer is wiped separately.
TNormalClnt::~TNormalClnt() {
  OnClose(0);
  DropWaitingBytes();
}

// The framer is reset first so that a half-received frame of an earlier connection is not joined
// to the new stream.
int TNormalClnt::Connect(const std::string& host, std::uint16_t port) {
  framer_.Reset();
  return LinkConnect(*this, context_.Settings(), host, port, NoticeText);
}

int TNormalClnt::ConnectProxy(const std::string& host, std::uint16_t port, int kind) {
  return ProxyConnect(*this, host, port, kind, ReadProxySettings(context_.Settings()), NoticeText);
}

// With a dispatcher, the first exchange yields an account block that holds the information
// server's address, and a second connection logs in there. A saved block replaces the first
// exchange. Without a dispatcher a single exchange on the information port is enough, and
// useSavedAccount has no effect.
int TNormalClnt::Login(plat::HWND dialog, bool useSavedAccount) {
  if (!Create()) {
    NoticeText = kInitFailed;
    Close();
    return kLoginNetworkFailure;
  }
  const std::string serverIni = ServerIni();
  // NOJH absent or 0 selects the dispatcher and its Port; another value goes straight to Port1.
  UseDispatcher = plat::IniGetInt(serverIni, "Server", "NOJH", 0) == 0;
  const std::string address = Cut(plat::IniGetString(serverIni, "Server", "Address", ""), 63);
  const auto infoPort = static_cast<std::uint16_t>(plat::IniGetInt(serverIni, "Server", "Port1", kDefaultInfoPort));
  const auto port = UseDispatcher ? static_cast<std::uint16_t>(plat::IniGetInt(serverIni, "Server", "Port", 0)) : infoPort;
  SendProgress(dialog, LOGIN_PROGRESS_SEARCHING);

  if (!(UseDispatcher && useSavedAccount)) {
    const int r = Connect(address, port);
    if (r != kLinkConnected) {
      Close();
      return r == kLinkRefused ? kLoginNoDispatcher : kLoginNetworkFailure;
    }
  }
  context_.InfoRequests().Reset();

  if (UseDispatcher) {
    std::uint8_t account[kAccountInfoSize] = {};
    if (useSavedAccount) {
      // One byte more than expected is asked for, so that a longer file fails the size test
      // instead of passing as a cut-off block.
      std::optional<std::string> saved = plat::ReadFileBytes(ProgramFile(kDsInfoFile), kAccountInfoSize + 1);
      if (!saved || saved->size() != kAccountInfoSize) return kLoginNoDispatcher;
      std::memcpy(account, saved->data(), kAccountInfoSize);
      // No first exchange runs on this path, so the rights are taken from the saved block here;
      // otherwise LoginExchange sets them.
      context_.Account().SetRights(account);
    } else {
      const int r = LoginExchange(true, account);
      if (r != 0) {
        Close();
        return r == 1 ? kLoginNetworkFailure : kLoginRefused;
      }
      // Kept for a later login with useSavedAccount, which then does without the dispatcher.
      plat::WriteFileAtomic(ProgramFile(kDsInfoFile),
                            std::string_view(reinterpret_cast<const char*>(account), kAccountInfoSize));
    }
    // Bytes 114 to 117 of the block are the server's IPv4 address in printing order. The longest
    // form has 15 characters, which with the NUL fills the buffer exactly.
    char server[16];
    std::snprintf(server, sizeof server, "%u.%u.%u.%u", account[114], account[115], account[116], account[117]);
    plat::IniWriteString(serverIni, "Server", "dsAddr", server);
    // The second stage needs a socket of its own: the dispatcher's connection ends here, and on
    // the saved path the socket was never connected.
    Close();
    if (!Create()) {
      NoticeText = kInitFailed;
      Close();
      return kLoginNetworkFailure;
    }
    SendProgress(dialog, LOGIN_PROGRESS_CONNECTING);
    const int r = Connect(server, infoPort);
    if (r != kLinkConnected) {
      Close();
      return r == kLinkRefused ? kLoginNoServer : kLoginNetworkFailure;
    }
    context_.InfoRequests().Reset();
    const int exchanged = LoginExchange(false, account);
    if (exchanged != 0) {
      Close();
      return exchanged == 1 ? kLoginNetworkFailure : kLoginRefused;
    }
  } else {
    const int r = LoginExchange(true, nullptr);
    if (r != 0) {
      Close();
      return r == 1 ? kLoginNetworkFailure : kLoginRefused;
    }
    plat::IniWriteString(serverIni, "Server", "dsAddr", address);
  }

  // The feed's clock is read after the exchanges. A PackedTime has no seconds, so the last element
  // is set to 0.
  const PackedTime clock = context_.Feed().clock;
  LoginTime[0] = static_cast<std::int16_t>(PackedYear(clock));
  LoginTime[1] = static_cast<std::int16_t>(PackedMonth(clock));
  LoginTime[2] = static_cast<std::int16_t>(PackedDay(clock));
  LoginTime[3] = static_cast<std::int16_t>(PackedHour(clock));
  LoginTime[4] = static_cast<std::int16_t>(PackedMinute(clock));
  LoginTime[5] = 0;
  return kLoginOk;
}

// Sends one login frame and waits for its answer on the blocking link. Returns 0 for success, 1
// for a broken link or frame and 2 for a refusal or unknown answer. NoticeText starts as the
// network error, so a return of 1 needs no text of its own.
int TNormalClnt::LoginExchange(bool firstPhase, std::uint8_t* account) {
  NoticeText = kNetworkError;
  Credentials who = QuoteCredentials(context_);
  std::uint8_t body[160] = {};
  std::memcpy(body, who.user.data(), who.user.size());
  std::memcpy(body + 16, who.password.data(), who.password.size());
  int sent = 0;
  if (firstPhase || !UseDispatcher || !account) {
    const int network = plat::IniGetInt(ServerIni(), "Server", "Network", 1);
    PutU16(body + 28, static_cast<std::uint16_t>(network));
    PutU32(body + 60, UseDispatcher ? 0 : 2);
    sent = SendFrame(kLoginCode, body, 64);
  } else {
    PutU16(body + 28, 2);
    // The block is copied around bytes 114 to 117, the address already used to connect: 2-97 go to
    // 30, 98-113 to 126, 118-121 to 142, 122-123 to 146 and 124-127 to 148. Body bytes 152-159
    // stay 0.
    std::memcpy(body + 30, account + 2, 96);
    std::memcpy(body + 126, account + 98, 16);
    std::memcpy(body + 142, account + 118, 4);
    std::memcpy(body + 146, account + 122, 2);
    std::memcpy(body + 148, account + 124, 4);
    sent = SendFrame(kSecondLoginCode, body, 160);
  }
  // The body held the password: it does not outlive the call, nor does a frame not sent whole.
  WipeSecret(body, sizeof body);
  WipeSecret(who.password);
  if (sent <= 0) DropWaitingBytes();
  if (sent <= 0 || !ReadHeaderSync() || ReadBodySync() < 0) return 1;

  switch (Header().Code) {
    case kRefusalCode:
      NoticeText = RefusalText(body_, bodyLength_);
      return 2;
    case kLoginCode:
      if (bodyLength_ < kAccountInfoSize) return 1;   // a short answer is a broken frame
      NoticeText.clear();
      if (UseDispatcher && firstPhase && account) std::memcpy(account, body_, kAccountInfoSize);
      // In the dispatcher's second phase the rights set from the account block stay; this answer
      // does not replace them.
      if (!UseDispatcher || firstPhase) context_.Account().SetRights(body_);
      return 0;
    case kSecondLoginCode:
      NoticeText.clear();
      return 0;
    default:
      NoticeText = kUnknownError;
      return 2;
  }
}

bool TNormalClnt::ReadHeaderSync() {
  FrameHeader header{};
  if (!ReceiveExactly(*this, &header, sizeof header)) return false;
  framer_.SetHeader(header);
  return framer_.CheckHeader(header);
}

// Returns the decoded length, or -1 on failure. The next call resizes syncBody_ and sets body_
// anew, so callers must use or copy the bytes before reading again. An empty body skips the
// receive but still passes through DecodeBody.
int TNormalClnt::ReadBodySync() {
  const FrameHeader& header = framer_.Header();
  syncBody_.resize(header.BodyLength);
  if (header.BodyLength > 0 && !ReceiveExactly(*this, syncBody_.data(), header.BodyLength)) return -1;
  const std::uint8_t* body = nullptr;
  int length = 0;
  if (!framer_.DecodeBody(header, syncBody_.data(), body, length)) return -1;
  body_ = body;
  bodyLength_ = length;
  return length;
}

int TNormalClnt::StartAsync() {
  if (!AsyncSelect(kLinkEvents)) {
    OnClose(GetLastError());
    return 0;
  }
  AsyncMode = true;
  return 1;
}

// Appends the frame behind bytes still waiting, then sends as much as the link takes. The result
// counts all bytes that left, older ones included: with 10 waiting and a 30-byte frame, sending 25
// returns 25 and leaves 15. Zero means everything still waits; -1 means the frame did not fit or
// the link failed.
int TNormalClnt::SendFrame(std::uint8_t code, const void* body, int length) {
  const int frameLength = kFrameHeaderSize + length;
  if (length < 0 || frameLength > kMaxRequestFrame || frameLength > kSendBufferSize - sendFill_) return -1;
  const FrameHeader header = MakeRequestHeader(code, static_cast<std::uint16_t>(length));
  std::memcpy(sendBuffer_ + sendFill_, &header, sizeof header);
  if (length > 0) std::memcpy(sendBuffer_ + sendFill_ + kFrameHeaderSize, body, static_cast<std::size_t>(length));
  sendFill_ += frameLength;
  const int waiting = sendFill_;
  if (!Flush()) return -1;
  const int sent = waiting - sendFill_;
  if (AsyncMode) StartAsync();
  return sent;
}

// True does not mean the buffer is empty: a link that would block also counts as success, and the
// rest waits for OnSend. Another error, or a send of 0 bytes, gives false.
bool TNormalClnt::Flush() {
  while (sendFill_ > 0) {
    const int n = Send(sendBuffer_, sendFill_);
    if (n <= 0) return n < 0 && GetLastError() == plat::WSAEWOULDBLOCK;
    // With 100 bytes waiting and 40 sent, bytes 40-99 move to 0-59, the old tail 60-99 is wiped
    // and 60 remain.
    std::memmove(sendBuffer_, sendBuffer_ + n, static_cast<std::size_t>(sendFill_ - n));
    // What was sent leaves no copy behind (login and password bodies pass through here).
    WipeSecret(sendBuffer_ + sendFill_ - n, static_cast<std::size_t>(n));
    sendFill_ -= n;
  }
  return true;
}

// A heartbeat is a bare header. If not even that fits behind the waiting bytes, the link is
// closed; a heartbeat that merely waits in the buffer still returns 1.
int TNormalClnt::SendHeartbeat() {
  if (kSendBufferSize - sendFill_ < kFrameHeaderSize) {
    OnClose(0);
    return 0;
  }
  if (SendFrame(kHeartbeatCode, nullptr, 0) < 0) {
    OnClose(GetLastError());
    return 0;
  }
  return 1;
}

void TNormalClnt::OnReceive(int) {
  if (ReceiveFrames(*this, framer_)) {
    StartAsync();
  } else {
    OnClose(0);
  }
}

void TNormalClnt::OnSend(int) {
  if (sendFill_ > 0 && !Flush()) {
    OnClose(GetLastError());
    return;
  }
  if (AsyncMode && IsOpen()) StartAsync();
}

// The IsOpen test makes repeated calls harmless, so one lost connection posts one message. The
// message is posted, not sent, so its handler does not run inside this call. Login closes with
// Close instead and reports failure by its return value.
void TNormalClnt::OnClose(int) {
  if (!IsOpen()) return;
  Close();
  framer_.Reset();
  DropWaitingBytes();
  body_ = nullptr;
  bodyLength_ = 0;
  plat::PostMessage(Frame(), WM_QUOTE_LINK_EVENT, 0, 0);
}

void TNormalClnt::DropWaitingBytes() {
  WipeSecret(sendBuffer_, sizeof sendBuffer_);
  sendFill_ = 0;
}

int TNormalClnt::OnFrameBody(const std::uint8_t* body, int length) { return answers_.Dispatch(body, length); }

plat::HWND TNormalClnt::Frame() const { return context_.Account().mainFrame; }

// Gives null when client is null or of another type.
TNormalClnt* AsNormalClient(IInfoRequests* client) { return dynamic_cast<TNormalClnt*>(client); }

}  // namespace zenterm
