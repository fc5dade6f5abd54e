/*
 * Builds the login request text, cuts the server's answer out of the received bytes and turns that
 * answer into session settings. TakeLoginPacket works on the caller's growing buffer and hands
 * over a decrypted, unpacked body; ApplyLoginAnswer then reads the first line of that body into
 * the TROperator and the lines below it into its exchange accounts. What the caller must act on
 * itself, such as notices and the client number, comes back in LoginAnswerResult. Field 18 of the
 * first line decides which of two field layouts applies, so it is examined before the fields that
 * move.
 */
#include "onlinetrade/main/login_answer.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "onlinetrade/protocol/new_function.h"
#include "onlinetrade/protocol/packet_header.h"
#include "platform/checked_number.h"
#include "platform/text.h"

namespace deltrex {
namespace {

// The login answer is a few hundred bytes; anything far larger is no login answer.
constexpr std::size_t kMaxLoginAnswer = 1 << 20;

// Unpacks in 8 KB chunks, going on only while a chunk comes back full. Truncated input leaves a
// chunk partly empty with no end of stream, so the loop stops instead of spinning and the check
// after it throws. A body that passes the size limit before its stream ends throws in the same
// way.
std::string InflateLoginBody(std::string_view data) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) throw std::runtime_error("zlib");
  // zlib declares its input pointer non-const but inflate only reads through it, so the cast does
  // not expose the caller's data to change.
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  std::string out;
  int rc = Z_OK;
  do {
    char chunk[8192];
    zs.next_out = reinterpret_cast<Bytef*>(chunk);
    zs.avail_out = sizeof chunk;
    rc = inflate(&zs, Z_NO_FLUSH);
    out.append(chunk, sizeof chunk - zs.avail_out);
  } while (rc == Z_OK && zs.avail_out == 0 && out.size() <= kMaxLoginAnswer);
  // Must come before the throw below, or the state held by zlib would leak on damaged data.
  inflateEnd(&zs);
  if (rc != Z_STREAM_END) throw std::runtime_error("压缩数据不完整或已损坏");
  return out;
}

// Digits only, at least one.
bool AllDigits(std::string_view s) {
  return !s.empty() && std::ranges::all_of(s, [](char c) { return c >= '0' && c <= '9'; });
}

// Removes these digits wherever they stand and keeps the order of the rest: "12354" becomes "15".
std::string WithoutDigits234(std::string_view rights) {
  std::string out;
  for (char c : rights)
    if (c != '2' && c != '3' && c != '4') out += c;
  return out;
}

}  // namespace

std::string GetFileVersion() { return std::string(kDeltrexFileVersion); }

// The empty fields hold their places: client 1001, password pw, version 1.0 and kind 0 give
// "0||1001|||pw|1.0|0|1|0|".
std::string LoginRequestBody(std::string_view clientNo, std::string_view password, std::string_view version,
                             int passwordKind) {
  std::string body = "0||";
  body.append(clientNo).append("|||").append(password).append("|").append(version).append("|");
  body += std::to_string(passwordKind) + "|1|0|";
  return body;
}

// Call again with more bytes appended after NeedMore: an incomplete packet stays at the front of
// the buffer. out.header may already be overwritten by then, so out counts only when Answer is
// returned. Throws when a compressed body cannot be unpacked.
LoginFrame TakeLoginPacket(std::string& buffer, LoginPacket& out, const PacketCipherSettings& cipher) {
  for (;;) {
    // Resynchronise on the next start byte: bytes of no packet are dropped, never waited on.
    if (!buffer.empty() && buffer[0] != '\x01') {
      std::size_t next = buffer.find('\x01');
      buffer.erase(0, next == std::string::npos ? buffer.size() : next);
    }
    if (buffer.size() < static_cast<std::size_t>(kPacketHeaderSize)) return LoginFrame::NeedMore;
    std::memcpy(out.header.data(), buffer.data(), kPacketHeaderSize);
    const std::string lengthText = HeaderField(out.header, hdr::BodyLength, 5);
    if (!lengthText.empty() && !AllDigits(lengthText)) {
      // A start byte with a non-numeric length was a chance match. Dropping just that byte lets
      // the search find a real packet that begins inside the supposed header.
      buffer.erase(0, 1);
      continue;
    }
    const std::size_t length = lengthText.empty() ? 0 : std::stoul(lengthText);
    const std::size_t size = kPacketHeaderSize + length;
    if (buffer.size() < size) return LoginFrame::NeedMore;
    const std::string raw = buffer.substr(kPacketHeaderSize, length);
    // Removed before the packet is judged, so one that is skipped, refused or fails to unpack is
    // not met again on the next call.
    buffer.erase(0, size);
    if (HeaderFunction(out.header) != 5100) continue;
    const char flag = out.header[hdr::CipherFlag];
    if (flag != '1' && flag != '2') return LoginFrame::BadCipher;
    out.body = flag == '1' ? DesCipherText(raw, cipher.key, 0) : TableDesCipherText(raw, 0, cipher);
    // Decryption comes first because the compressed stream lies inside the encrypted body.
    if (out.header[hdr::CompressFlag] == '1') out.body = InflateLoginBody(out.body);
    return LoginFrame::Answer;
  }
}

// Counts days from 30 December 1899 and ignores a fraction: "45292.75" gives "20240101". Empty or
// non-numeric text gives an empty string. Seven digits at most keep the year within what
// std::chrono can represent.
std::string DayNumberToDate(std::string_view dayNumber) {
  std::string digits(dayNumber.substr(0, dayNumber.find('.')));
  if (!AllDigits(digits) || digits.size() > 7) return {};
  using namespace std::chrono;
  const sys_days day = sys_days(year{1899} / December / 30) + days(std::stol(digits));
  const year_month_day ymd(day);
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02u%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()));
  return text;
}

namespace {

// The login answer's first line: its fields whole, and without its last character for the
// notice and the flags at its end. Every field is read from the first line: a short line never
// lends a field of the exchange rows below it.
struct LoginLine {
  // Views into the answer body, which must outlive this object.
  std::string_view line, cut;
  std::string f(int n) const { return GetField(line, n); }
  std::string c(int n) const { return GetField(cut, n); }
};

// Versions are compared as numbers, and a difference in either direction asks for an upgrade. The
// server's own notice, sent in GBK, is used only when the server's version is the lower one; an
// empty server version leaves the flag off.
void CheckVersion(TROperator& op, const LoginLine& l, bool newer, std::string_view programVersion,
                  LoginAnswerResult& r) {
  op.UpgradeNeeded = false;
  const std::string serverVersion = l.f(0);
  const std::string notice = l.c(newer ? 29 : 22);
  if (serverVersion.empty()) return;
  const int s = VersionToNumber(serverVersion), own = VersionToNumber(programVersion);
  const std::string fixed = "客户端版本同服务端版本不一致，请在非交易时间到『系统设置->在线升级』下载！";
  if (s < own) {
    op.UpgradeNeeded = true;
    r.versionNotice = notice.empty() ? fixed : plat::GbkToUtf8(notice);
  } else if (own < s) {
    op.UpgradeNeeded = true;
    r.versionNotice = fixed;
  }
}

// Fields whose place depends on the back end's layout. The older layout puts the margin centre's
// address in field 21 and the fund-fare flag in field 23; the back-end name and the service page
// exist on "2006" back ends only.
void ReadLayoutFields(TROperator& op, const LoginLine& l, bool newer) {
  op.PasswordChangeTail = newer ? l.f(19) : "0";
  op.CertificateRequired = newer && l.f(20) == "1";
  op.BillParam2 = newer ? l.f(26) : l.f(19);
  if (!newer && op.BillParam2.empty()) op.BillParam2 = "1";
  op.BillParam1 = newer ? l.f(24) : "0";
  op.BillMode = newer ? l.f(25) : l.f(20);
  op.MarginCentreAddress = newer ? l.f(27) : l.f(21);
  if (newer) op.BillParam6 = l.f(28);
  op.BillParam5 = l.c(newer ? 30 : 24);
  op.BillParam3 = newer ? l.c(31) : l.f(23);
  if (newer && op.BillParam3.empty()) op.BillParam3 = "1";
  if (newer) op.BillParam4 = l.c(32);
  // An empty field keeps the kind already set. The level chosen below depends on this value, so it
  // has to be settled first.
  if (newer && !l.f(21).empty()) op.ProductKind = l.f(21);
  if (newer) op.LoginField23 = l.f(23);
  // The field is kept in the server's GBK bytes, hence the literal is converted before comparing.
  op.BackEndLevel = op.ProductKind == plat::Utf8ToGbk("期货25") ? "2.5" : "2006";
}

void ReadSessionFields(TROperator& op, const LoginLine& l) {
  op.ClientName = l.f(2);
  op.ClientKindText = WithoutDigits234(l.f(3));
  op.ShowQuotes = l.f(4) == "1";
  op.LoginFlag5 = l.f(5) == "1";
  op.BillConfirmFlag = l.f(7);
  op.ServerClientVersion = l.f(0);
  op.SystemInfoFlag = l.f(10) == "1";
  // Only ever switched off here; an answer without the flag leaves the earlier setting alone.
  if (op.SystemInfoFlag) op.UpgradeAllowed = false;
  op.LastTradeDate = l.f(11);
  op.CurrentTradeDate = l.f(12);
  op.LastLoginIp = l.f(13);
  op.LoginField14 = l.f(14);
  op.LoginField15 = l.f(15);
  op.LastLoginDate = l.f(16);
  op.LastLoginTime = l.f(17);
  op.ServerVersion = l.f(18);
}

// Exchange rows: "n||trading code|" for n = 1..4; a last line without CR LF is not whole.
void ReadExchangeRows(TROperator& op, std::string_view body, std::size_t pos) {
  while (pos < body.size()) {
    const std::size_t end = body.find("\r\n", pos);
    if (end == std::string_view::npos) break;
    const std::string_view row = body.substr(pos, end - pos);
    const std::string exchange = GetField(row, 0);
    // The digit picks the slot: "2||0123|" stores "0123" at index 1. Repeated rows overwrite each
    // other, and an exchange without a row keeps its former account.
    if (exchange.size() == 1 && exchange[0] >= '1' && exchange[0] <= '4')
      op.ExchangeAccount[exchange[0] - '1'] = GetField(row, 2);
    pos = end + 2;
  }
}

}  // namespace

// Changes op in place, so fields the answer's layout does not carry may keep values from before
// the call.
LoginAnswerResult ApplyLoginAnswer(TROperator& op, std::string_view body, std::string_view programVersion,
                                   std::string_view iniVersionDate) {
  LoginAnswerResult r;
  const std::size_t lineEnd = body.find("\r\n");
  const std::string_view line = body.substr(0, lineEnd);
  const LoginLine l{line, line.empty() ? line : line.substr(0, line.size() - 1)};
  r.clientNo = plat::FloatToIntegerClamped<int>(TextToFloat(l.f(1), 0));
  const bool newer = l.f(18) == "2006";
  CheckVersion(op, l, newer, programVersion, r);
  ReadLayoutFields(op, l, newer);
  r.certificateLoginRequired = op.CertificateRequired;
  // Configuration check: only when the versions agree or the back end names none.
  const std::string serverVersion = l.f(0);
  // Compared as text here, unlike the numeric comparison in CheckVersion.
  if (serverVersion.empty() || serverVersion == programVersion) {
    // In the older layout field 18 holds this date; in the newer one it holds the "2006" marker,
    // so the date sits in field 22.
    const std::string configDate = newer ? l.f(22) : l.f(18);
    r.configNotice = TextToFloat(configDate, 0) > TextToFloat(iniVersionDate, 0);
  }
  ReadSessionFields(op, l);
  r.serverDate = DayNumberToDate(l.f(9));
  // Without a CR LF the whole body is the first line, and starting at its end means no rows are
  // read.
  ReadExchangeRows(op, body, lineEnd == std::string_view::npos ? body.size() : lineEnd + 2);
  return r;
}

}  // namespace deltrex
