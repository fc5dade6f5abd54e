// The login's own side of the trade link: the client-login request 5100, the framing of its
// answer out of the receive buffer, and what the answer writes into the session record.
#pragma once

#include <string>
#include <string_view>

#include "onlinetrade/protocol/packet_cipher.h"
#include "onlinetrade/protocol/trade_defs.h"

namespace deltrex {

// The program's own version text, sent with the login and compared with the back end's.
inline constexpr std::string_view kDeltrexFileVersion = "6.1.3.0042";
std::string GetFileVersion();

// "0||<client>|||<password>|<version>|<kind>|1|0|" (client number and password as typed, GBK).
std::string LoginRequestBody(std::string_view clientNo, std::string_view password, std::string_view version,
                             int passwordKind);

enum class LoginFrame { NeedMore, Answer, BadCipher };
struct LoginPacket {
  TPacketHeader header{};
  std::string body;   // deciphered and inflated
};
// Takes the next 5100 packet off the front of the buffer. Bytes before a start byte and packets
// of other functions are dropped on the way, so a foreign packet never blocks the buffer; a
// length that is no number drops its start byte. A packet under an unknown cipher is removed and
// reported as BadCipher. Throws std::runtime_error for a body that does not inflate.
LoginFrame TakeLoginPacket(std::string& buffer, LoginPacket& out,
                           const PacketCipherSettings& cipher = DeploymentCipherSettings());

// What the login answer says beyond the session record.
struct LoginAnswerResult {
  int clientNo = 0;                       // field 1
  bool certificateLoginRequired = false;  // CertificateLoginRequired
  std::string versionNotice;              // UTF-8; empty: versions agree
  bool configNotice = false;              // the back end's settings file is newer than ours
  std::string serverDate;                 // YYYYMMDD from field 9; kept, never set as the clock
};

// The back end's date as YYYYMMDD from its day number (days since 1899-12-30); empty when the
// field is no number.
std::string DayNumberToDate(std::string_view dayNumber);

// Fills the login-answer fields of the session record from a successful answer body (GBK) and
// reports the rest. The program version and the settings file's date decide the notices.
LoginAnswerResult ApplyLoginAnswer(TROperator& op, std::string_view body, std::string_view programVersion,
                                   std::string_view iniVersionDate);

}  // namespace deltrex
