// The values around the data module's three links: what the login window hands over, what the
// accepted login reply sets, the link numberings and what the data module asks of the windows and
// of the other parts of the engine while it connects, logs in and sends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "orderclient/comm/field_package.h"

namespace corvord {

// StartConnect kinds.
enum : int { kConnectQuote = 0, kConnectTrade = 1, kConnectDepth = 2 };
// SendLogin kinds and the links of WM_LINKSTATE (255: a link that does not count).
enum : int { kLoginTrade = 0, kLoginQuote = 1, kLoginDepth = 2, kLinkStateNone = 255 };

// Sound events of the links.
enum : int {
  kSoundLoggedIn = 4,
  kSoundLoginFailed = 6,
  kSoundTradeUp = 7,
  kSoundQuoteUp = 8,
  kSoundTradeDown = 9,
  kSoundQuoteDown = 10,
};

// The protocol version this client speaks.
inline constexpr std::string_view kClientProtocolVersion = "2.2";

// Overwrites a secret's bytes before it is emptied.
void WipeText(std::string& text);

// Set by the login windows before the links start.
struct LoginInputs {
  std::string account;
  std::string password;       // in certificate mode the key's PIN, which never leaves the machine
  std::string newPassword;    // empty when none
  int mode = 0;               // 0 password, 1 certificate on the USB key
  char userType = '\0';
  std::string depthAccount;
  std::string depthPassword;
  void Wipe();
};

// What the accepted login reply set.
struct LoginValues {
  std::string exchangeDate;      // "YYYY-MM-DD"
  std::string fundDate;
  std::string settlementDate;
  std::string userName;
  std::string certIdentity;
  std::string echoedPassword;    // FID 13 as the server echoed it; never logged
  int depositMode = 0;
  bool showCustomerInfo = false;
  bool depthThroughTrade = false;
  int mustChangePassword = 0;
  std::int64_t cfmmcKeyId = 0;
  std::string cfmmcPassword;     // FID 126; never logged
  std::string cfmmcCompany;
  std::string cfmmcAddress;      // holds the site password when a company id came
  std::string queryAccount;
  void Wipe();
};

// What the links need from the windows and from the engine's other parts. Every call is made on
// the main thread except LogSentPackage, SendQuote and AddReturnMsg of the data module host,
// which follow the send.
class LinkEvents {
 public:
  virtual ~LinkEvents() = default;
  virtual bool MainWindowExists() = 0;
  // The main window's state line.
  virtual void ShowStateInfo(const std::string& text) = 0;
  // After a re-login: everything again (new trading day), or on from the stream numbers.
  virtual void RefreshData(bool all) = 0;
  virtual void ContinueTradingData() = 0;
  // The package logs on or off, with their header lines.
  virtual void SetPackageLog(bool on) = 0;
  // A package that went out on the trade link (the sent-package log).
  virtual void LogSentPackage(const TISO8583Package& pkg) = 0;
  virtual void StartAutoEngines() = 0;
  // The quote link is back: every watched contract and combination again.
  virtual void RefreshAllWatchedQuotes() = 0;
  // The exchange of a contract and its type; false when the contract table does not know it.
  virtual bool ContractExchange(const std::string& code, char& exchange, char& type) = 0;
  // The account was disabled and the user told so: end the program.
  virtual void EndProgram(const std::string& text) = 0;
};

// Before the program sets its events, and after it takes them back.
LinkEvents& NoLinkEvents();

// A salted digest of a password, kept for the lock and password checks instead of the text.
class PasswordDigest {
 public:
  PasswordDigest();
  void Set(std::string_view password);
  bool Matches(std::string_view password) const;
  bool Empty() const { return digest_.empty(); }
  void Wipe();

 private:
  std::string salt_;
  std::string digest_;
};

}  // namespace corvord
