/*
 * Appends trading log lines to a plain text file and, when the key is usable, to an enciphered
 * twin beside it. TradeLogWrite gathers the account folder, trade date and key and converts the
 * text to GBK; AppendTradeLogLine then builds the file name and writes both. Files are opened and
 * closed for each line, so no handle is held between calls, and a file that cannot be opened is
 * skipped silently.
 */
#include "analysis/trading/trade_log_writer.h"

#include <cstdarg>
#include <cstdio>

#include "analysis/core/des_enc.h"
#include "analysis/core/user_settings.h"
#include "analysis/trading/trade_library.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace zenterm {

namespace {

void AppendBytes(const std::string& path, const std::string& bytes) {
  if (std::FILE* f = std::fopen(path.c_str(), "ab")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

// A record is the plain length in four bytes, lowest first, then the cipher text padded with zeros
// to blocks of 8. Ten bytes give length 10, padded size (10 + 7) / 8 * 8 = 16 and a record of 20
// bytes; the length tells a reader where the padding starts.
std::string CipherPiece(std::string_view piece, const CDesEnc& des) {
  if (!des.HasKey()) return {};
  const std::uint32_t length = std::uint32_t(piece.size());
  const std::size_t padded = (piece.size() + 7) / 8 * 8;
  std::string record(4 + padded, '\0');
  for (int i = 0; i < 4; ++i) record[i] = char((length >> (8 * i)) & 0xFF);
  std::string block(padded, '\0');
  block.replace(0, piece.size(), piece);
  des.Encrypt(record.data() + 4, block.data(), padded);
  return record;
}

}  // namespace

std::string TradeFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  // The first vsnprintf only measures and uses up args, so the second pass needs its own copy.
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(n > 0 ? std::size_t(n) : 0, '\0');
  if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return text;
}

std::string TradeLogStamp(const plat::DateTime& t) {
  char text[64];
  std::snprintf(text, sizeof text, "<%u-%02u-%02u %02u:%02u:%02u.%03u> ", unsigned(t.year), unsigned(t.month),
                unsigned(t.day), unsigned(t.hour), unsigned(t.minute), unsigned(t.second), unsigned(t.millisecond));
  return text;
}

std::string TradeLogCipherPiece(std::string_view piece, const char* keyText) {
  return CipherPiece(piece, CDesEnc(keyText));
}

void AppendTradeLogLine(const TradeLogTarget& target, char kind, std::string_view gbkText, bool stamp) {
  if (target.accountDir.empty() || target.date.empty()) return;
  // The date leads the file name because PurgeTradeLogs reads a log's age from the digits before
  // "TRADE".
  const std::string base = target.accountDir + "tradelog/" + target.date + "tradere" + kind;
  // The folder is the trading library's to make; without it nothing is written.
  std::string line = stamp ? TradeLogStamp(target.now()) : std::string();
  line.append(gbkText).append("\r\n");
  AppendBytes(base + ".txt", line);

  // A key setting the cipher refuses would leave records without their bytes: no twin then.
  const CDesEnc des(target.keyText.c_str());
  if (!des.HasKey()) return;
  std::FILE* f = std::fopen((base + ".dat").c_str(), "ab");
  if (!f) return;
  std::string records;
  // The clock is read again here, so the two files' stamps for one line may differ slightly.
  // Stamp, text and line end are separate records, each with its own length.
  if (stamp) records += CipherPiece(TradeLogStamp(target.now()), des);
  records += CipherPiece(gbkText, des);
  records += CipherPiece("\r\n", des);
  std::fwrite(records.data(), 1, records.size(), f);
  std::fclose(f);
}

std::string TradeLogKeyText() {
  return plat::IniGetString(ProgramFile("..\\CFG\\Consign.ini"), "qx", "TradeLogKey", kTradeLogKeyText);
}

void TradeLogWrite(const TradeLibrary& library, char kind, std::string_view text, bool stamp) {
  const std::string dir = library.AccountDir();
  if (dir.empty()) return;
  const std::string date = library.TradeDate();
  if (date.empty()) return;
  AppendTradeLogLine({dir, date, TradeLogKeyText()}, kind, plat::Utf8ToGbk(text), stamp);
}

}  // namespace zenterm
