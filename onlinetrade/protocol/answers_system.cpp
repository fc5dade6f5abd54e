/*
 * Handles the system answers: exchange clock offsets, margin centre data, combination contracts
 * and their orders, the login information and the upgrade download. The download is a chain that
 * runs across several answers, with its position kept in the model's download.index. FileList
 * checks the offered names, RequestNextFile asks for one file, FileArrived stores it and asks for
 * the next, and FinishDownload checks signatures, unpacks and starts the upgrade program. An order
 * for a combination also ends in a line of the order log.
 */
#include "onlinetrade/protocol/answers_system.h"

#include <zlib.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "onlinetrade/protocol/main_timer.h"
#include "onlinetrade/protocol/session.h"
#include "onlinetrade/protocol/stored_text.h"
#include "platform/files.h"
#include "platform/http_get.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace deltrex {
namespace {

// The lowest long long marks text that is no number, so a bad field throws instead of passing for
// 0. In ExchangeTimes that ends the handling of the rows still to come.
long long StrictInt(std::string_view text) {
  constexpr long long kNone = std::numeric_limits<long long>::min();
  long long v = IntOr(text, kNone);
  if (v == kNone) throw EConvertError("'" + TrimText(text) + "' is not a valid integer value");
  return v;
}

std::string Inflated(const std::string& packed, std::size_t maxBytes) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) throw std::runtime_error("zlib");
  std::string out;
  char chunk[65536];
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  zs.avail_in = static_cast<uInt>(packed.size());
  int rc = Z_OK;
  // Each round yields at most one chunk, 65536 bytes. With a limit of 100000 the second full chunk
  // brings the total to 131072 and the loop stops, so the output outgrows the limit by no more
  // than one chunk. Only Z_STREAM_END counts as success, which is why going over the limit sets
  // another code even when the stream has just ended.
  while (rc == Z_OK) {
    zs.next_out = reinterpret_cast<Bytef*>(chunk);
    zs.avail_out = sizeof chunk;
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    out.append(chunk, sizeof chunk - zs.avail_out);
    if (out.size() > maxBytes) {
      rc = Z_MEM_ERROR;
      break;
    }
    // Input used up with room left in the chunk means the stream was cut short. A full chunk may
    // still have output waiting, so then another round is needed.
    if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) break;
  }
  inflateEnd(&zs);
  if (rc != Z_STREAM_END) throw std::runtime_error(out.size() > maxBytes ? "解压文件过大" : "压缩数据不完整或已损坏");
  return out;
}

bool EndsWith(std::string_view s, std::string_view tail) {
  // The length is compared first, because the subtraction would wrap round for a text shorter than
  // its tail.
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// Depth 0 is the download directory itself, and two levels below it are searched, which matches
// names of at most three parts. "a.exe.Zzip" is unpacked beside itself as "a.exe"; a file named
// just ".Zzip" is passed over, as its target would have no name. The first failure throws, and
// files unpacked before it stay.
int UnpackIn(const std::string& dir, int depth, std::size_t maxBytes) {
  int n = 0;
  for (const plat::DirEntry& e : plat::ListDir(dir)) {
    if (e.name == "." || e.name == "..") continue;
    const std::string path = dir + '/' + e.name;
    if (e.isDir) {
      if (depth < 2) n += UnpackIn(path, depth + 1, maxBytes);
    } else if (EndsWith(e.name, ".Zzip") && e.name.size() > 5) {
      auto packed = plat::ReadFileBytes(path, maxBytes);
      if (!packed) throw std::runtime_error(path);
      const std::string target = path.substr(0, path.size() - 5);
      if (!plat::WriteFileAtomic(target, Inflated(*packed, maxBytes))) throw std::runtime_error(target);
      ++n;
    }
  }
  return n;
}

}  // namespace

std::vector<std::string> DownloadNameParts(std::string_view name) {
  std::vector<std::string> parts;
  for (std::size_t start = 0;;) {
    // A '\' byte may be the second byte of a double-byte character: that is no separator.
    std::size_t end = FindSeparator(name, start, '\\');
    // A separator at the end yields a last empty part, and an empty name yields one empty part;
    // SafeDownloadName refuses both.
    parts.emplace_back(name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// Names are GBK bytes. The second byte of a GBK character starts at 0x40, so the byte tests for
// '/', ':' and control characters cannot hit half a character. The parts come from the same split
// that later builds the path: "a\b.dll" passes, "a\..\b.dll" does not.
bool SafeDownloadName(std::string_view name) {
  if (name.empty() || name.size() > 255) return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F || c == '/' || c == ':') return false;
  const std::vector<std::string> parts = DownloadNameParts(name);
  if (parts.size() > 3) return false;
  for (const std::string& part : parts)
    if (part.empty() || part == "." || part == "..") return false;
  return true;
}

std::optional<std::string> LoadUpgradePublicKey(std::string_view iniFile) {
  std::string hex = TrimText(plat::IniGetString(iniFile, "Upgrade", "PublicKey", ""));
  if (hex.size() != 64) return std::nullopt;
  std::string key;
  // Two hex digits make one byte, so 64 digits give a key of 32. The digit tests are needed
  // because sscanf alone would read "5g" as 5.
  for (std::size_t i = 0; i < 64; i += 2) {
    int v = 0;
    if (std::sscanf(hex.substr(i, 2).c_str(), "%2x", &v) != 1 || !std::isxdigit(static_cast<unsigned char>(hex[i])) ||
        !std::isxdigit(static_cast<unsigned char>(hex[i + 1])))
      return std::nullopt;
    key += static_cast<char>(v);
  }
  return key;
}

int UnpackDownloads(const std::string& dir, std::size_t maxBytes) { return UnpackIn(dir, 0, maxBytes); }

void SystemAnswers::Register(AnswerReception& reception) {
  reception.SetHandler(AnswerFamily::System, [this](TFunctionNumber fn) { Handle(fn); });
}

// 5508 and 5509 are passed on even when they failed, since their methods report the refusal
// themselves.
void SystemAnswers::Handle(TFunctionNumber fn) {
  TROperator& op = c_.op;
  SessionModel& m = c_.model;
  const bool failed = AnswerFailed(op);
  const StringList rows = AnswerRows(op.AnswerBody);
  switch (fn) {
    case 5506:
      if (!failed) ExchangeTimes(rows);
      return;
    case 5507: {
      MainTimerState& t = c_.state;
      t.MarginCentreMode = failed || op.AnswerBody.empty() ? "2" : "1";
      if (!failed && !op.AnswerBody.empty()) {
        const std::string first = op.AnswerBody.substr(0, op.AnswerBody.find("\r\n"));
        t.MarginCentreCompany = TrimText(GetField(first, 0));
        t.MarginCentreKeyId = TrimText(GetField(first, 1));
        t.MarginCentrePassword = TrimText(GetField(first, 2));
      }
      return;
    }
    case 5508:
      return CodeCheck(rows);
    case 5509:
      return CombineOrder(rows);
    case 5510:
      if (!failed) CombineCodes(rows);
      return;
    case 5998: {
      if (failed) return;
      std::string info = rows.empty() ? std::string() : GetField(rows[0], 2);
      // Without an information text the product kind is shown instead, with each '^' as a line
      // break: "A^B" becomes two lines.
      m.system.info.Text = TrimText(info).empty() ? ReplaceAllText(op.ProductKind, "^", "\r\n") : info;
      m.ActivePage = TradeView::Settings;
      m.ActiveConfigPage = TradeView::LoginInfo;
      pages_.ShowSettingsPage();
      op.UpgradeAllowed = true;
      return;
    }
    case 9001:
      if (failed) return;
      op.ServerClientVersion = TrimText(rows.empty() ? std::string() : GetField(rows[0], 0));
      m.system.offeredVersion.Text = op.ServerClientVersion;
      return;
    case 9002:
      if (failed) {
        m.pagesEnabled = true;
        return;
      }
      return FileList(rows);
    case 9003:
      if (failed) {
        // The download stops here: the pages are usable again.
        op.TimeoutArmed = true;
        m.pagesEnabled = true;
        return;
      }
      return FileArrived();
    default:
      return;
  }
}

void SystemAnswers::ExchangeTimes(const StringList& rows) {
  for (const std::string& r : rows) {
    const double now = c_.host.TimeOfDay();
    const long long local = std::llround(now * 86400000.0);
    const long long d = StrictInt(GetField(r, 1)), t = StrictInt(GetField(r, 2));
    // The time is written as digits HHMMSSmmm and becomes milliseconds since midnight. 93015250
    // gives 9 hours, 30 minutes and 15250 ms: 32400000 + 1800000 + 15250 = 34215250.
    const long long s = t / 10000000 * 3600000 + t % 10000000 / 100000 * 60000 + t % 100000;
    // The sign of d depends on the server version. With s 250 ms ahead of the local clock and d =
    // 20, "2006" gives 270 and any other version 230.
    const long long offset = c_.op.ServerVersion == "2006" ? d + s - local : s - local - d;
    const std::string code = GetField(r, 0);
    // F1 to F4 fill slots 0 to 3; rows with another code change nothing.
    if (code.size() == 2 && code[0] == 'F' && code[1] >= '1' && code[1] <= '4')
      c_.state.ExchangeTimeOffsets[code[1] - '1'] = static_cast<int>(offset);
  }
}

void SystemAnswers::CodeCheck(const StringList& rows) {
  GeneralFormAnswerState* d = pages_.GeneralOrderForm();
  if (!d) return;
  if (!AnswerFailed(c_.op)) {
    d->CodeCheckPassed = true;
    // An answer without rows empties all twelve fields, so none keeps a value from an earlier
    // check.
    for (int i = 0; i < 12; ++i) d->ArbitCodeFields[i] = rows.empty() ? "" : TrimText(GetField(rows[0], i));
  } else {
    d->CodeCheckPassed = false;
    d->StatxHint = "检查组合合约代码:" + plat::GbkToUtf8(d->CombineContractId) + "失败！";
    d->CodeCheckText = d->StatxHint;
  }
}

void SystemAnswers::CombineOrder(const StringList& rows) {
  SessionModel& m = c_.model;
  // Started before ShowStatus is called, so that it records the status text that stood when the
  // answer came.
  std::string record = LogTimeStamp(pages_.Today(), c_.host.TimeOfDay()) + '|' + GbkText(m.LastStatusText) + '|';
  GeneralFormAnswerState* d = pages_.GeneralOrderForm();
  if (d) d->CanConfirm = true;
  if (AnswerFailed(c_.op)) {
    const std::string message = AnswerMessage(c_.op);
    ShowStatus(m, {'1', FunctionName(5509) + "失败：" + message});
    if (d) {
      const std::size_t close = message.find(']');
      const std::string code = message.size() > 1 ? message.substr(1, close == std::string::npos ? close : close - 1) : "";
      // For "[251018]..." the code is 251018 and the focus stays where it is; other codes move it.
      // Servers other than "2006" move it only if the amount comes after the price in tab order.
      // The amount is tried first, the price only if the amount cannot take the focus.
      const bool move = c_.op.ServerVersion == "2006" ? code != "251018" : d->AmountTabOrder > d->PriceTabOrder;
      if (move && d->AmountCanFocus)
        d->Focused = GeneralFormFocus::Amount;
      else if (move && d->PriceCanFocus)
        d->Focused = GeneralFormFocus::Price;
    }
  } else {
    if (m.ActivePage == TradeView::OrderQuery) pages_.QueryEntrust();
    if (m.ActivePage == TradeView::Tickets && m.ActiveEntrustPage == TradeView::NormalTicket) pages_.QueryTodayEntrust();
    pages_.ScrollEntrustListToTop();
    const std::string text = "委托发送成功,委托号：" + plat::GbkToUtf8(rows.empty() ? "" : GetField(rows[0], 0));
    ShowStatus(m, {'2', text});
    record += GbkText(text);
    if (d && d->ExchtypeCanFocus) d->Focused = GeneralFormFocus::Exchange;
    if (m.ActivePage == TradeView::Tickets && pages_.HoldTabShown()) pages_.QueryHold();
  }
  WriteOrderLog(c_.state.ProgramDir, c_.op.ClientNo, TradingDay(c_.op, pages_.Today()), record,
                [this](const std::string& why) { c_.host.Log("order log: " + why); });
}

void SystemAnswers::CombineCodes(const StringList& rows) {
  SessionModel& m = c_.model;
  m.combineCodeChoices.Lines.clear();
  // Each exchange's cache is refilled, not grown, by an answer for it.
  std::array<bool, 4> cleared{};
  for (const std::string& r : rows) {
    const std::string code = GetField(r, 0);
    // Any code other than F1, F2 and F3 shares the last slot.
    const int i = code == "F1" ? 0 : code == "F2" ? 1 : code == "F3" ? 2 : 3;
    if (!cleared[i]) m.CombineCodeCache[i].clear(), cleared[i] = true;
    std::string line = GetField(r, 1) + '|' + QuoteExchangeName(code) + '|';
    // The cache takes a copy first, because the next line moves the text away.
    m.CombineCodeCache[i].push_back(line);
    m.combineCodeChoices.Lines.push_back(std::move(line));
  }
}

void SystemAnswers::FileList(const StringList& rows) {
  SessionModel& m = c_.model;
  ListRows& list = m.download.files;
  list.Lines.clear();
  // RequestNextFile steps forward before it reads, so -1 makes it begin with the first row.
  m.download.index = -1;
  for (const std::string& r : rows) {
    const std::string name = GetField(r, 0), size = GetField(r, 1);
    // Entries without a positive size are left out before their name is looked at, so they cannot
    // stop the download.
    if (IntOr(size, 0) <= 0) continue;
    if (!SafeDownloadName(name)) {
      // One bad name stops the whole download before anything is written.
      list.Lines.clear();
      ShowStatus(m, {'1', "升级文件名非法，下载已停止：" + plat::GbkToUtf8(name)});
      m.pagesEnabled = true;
      return;
    }
    list.Lines.push_back(name + '|' + GroupDigits(TrimText(size)) + '|' + GetField(r, 2) + '|');
  }
  m.download.fileCount = static_cast<int>(list.Lines.size());
  m.download.filesDone = 0;
  c_.op.ReadyToSend = true;
  if (list.Lines.empty()) {
    m.pagesEnabled = true;
    // --- upgrade page: an empty list says why nothing is downloaded ---
    ShowStatus(m, {'1', "服务端没有可下载的升级文件"});
    return;
  }
  RequestNextFile();
}

// The caller must make sure that a further row exists: FileList calls this only with a list that
// is not empty, FileArrived only while index + 1 is below the row count.
void SystemAnswers::RequestNextFile() {
  SessionModel& m = c_.model;
  ++m.download.index;
  const std::string& row = m.download.files.Lines[m.download.index];
  m.download.fileName = GetField(row, 0);
  m.download.fileSize = FormatGroupedInt(static_cast<double>(IntOr(RemoveCommas(GetField(row, 1)), 0)));
  m.download.fileBytes = IntOr(RemoveCommas(m.download.fileSize), 0);
  m.download.bytesDone = 0;
  SendFollowUp(c_, 9003, RequestPrefix(c_.op) + GetField(row, 0) + '|');
  m.download.startTime = c_.host.TimeOfDay();
  // Off while a file is under way; the 9003 answer arms it again, whether it brings the file or a
  // failure.
  c_.op.TimeoutArmed = false;
}

std::string SystemAnswers::DownloadDir() const {
  std::string dir = c_.state.ProgramDir;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir + "DownLoad";
}

void SystemAnswers::FileArrived() {
  SessionModel& m = c_.model;
  TROperator& op = c_.op;
  op.TimeoutArmed = true;
  const ListRows& list = m.download.files;
  // An answer that matches no listed file is dropped, since the file name comes from the list and
  // not from the answer.
  if (m.download.index < 0 || m.download.index >= static_cast<int>(list.Lines.size())) return;
  const std::string name = GetField(list.Lines[m.download.index], 0);
  if (!SafeDownloadName(name)) throw std::runtime_error("升级文件名非法：" + plat::GbkToUtf8(name));
  const std::string dir = DownloadDir();
  const std::vector<std::string> parts = DownloadNameParts(name);
  std::string path = dir;
  // The directory is made before each part is added, so the last part, the file itself, never
  // becomes one. For "a\b.dll" this makes DownLoad, then DownLoad/a, and leaves the path at
  // DownLoad/a/b.dll.
  for (const std::string& part : parts) {
    if (!plat::DirExists(path) && !plat::MakeDirs(path)) throw std::runtime_error(path);
    path += '/' + plat::GbkToUtf8(part);
  }
  if (!plat::WriteFileAtomic(path, op.AnswerBody)) throw std::runtime_error(path);
  ++m.download.filesDone;
  m.download.bytesDone = m.download.fileBytes;
  const double elapsed = (c_.host.TimeOfDay() - m.download.startTime) * 86400;
  // The earlier figure is kept when no time can be measured, for instance when the clock passed
  // midnight and elapsed is negative. Otherwise 204800 bytes in 2 seconds give "100.00".
  std::string number = m.download.speedText.substr(0, m.download.speedText.find(' '));
  if (elapsed > 0.000001) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", op.AnswerBody.size() / 1024.0 / elapsed);
    number = buf;
  }
  m.download.speedText = TextToFloat(number, 0) > 500 ? "500 kb/s" : number + " kb/s";
  op.ReadyToSend = true;
  if (m.download.index + 1 < static_cast<int>(list.Lines.size())) return RequestNextFile();
  FinishDownload();
}

void SystemAnswers::FinishDownload() {
  SessionModel& m = c_.model;
  m.pagesEnabled = true;
  ShowStatus(m, {'0', "系统升级文件下载成功！"});
  const std::string dir = DownloadDir();
  if (publicKey_.empty()) {
    c_.host.CenteredMessageBox("升级文件已下载到DownLoad目录；未配置升级校验公钥，不自动安装。", BoxType::Information,
                               kButtonsOk);
    return;
  }
  // Every file must come with its signature file, and each must check, before anything runs.
  const StringList& rows = m.download.files.Lines;
  // Must build the same path as FileArrived, or the stored files would not be found.
  auto local = [&](const std::string& nameGbk) {
    std::string p = dir;
    for (const std::string& part : DownloadNameParts(nameGbk)) p += '/' + plat::GbkToUtf8(part);
    return p;
  };
  for (const std::string& row : rows) {
    const std::string name = GetField(row, 0);
    // A signature file needs no signature of its own. "a.exe.Zzip" needs "a.exe.Zzip.sig", which
    // covers the file as downloaded, still packed.
    if (EndsWith(name, ".sig")) continue;
    auto data = plat::ReadFileBytes(local(name), kMaxUnpackedFile);
    auto sig = plat::ReadFileBytes(local(name + ".sig"), 1024);
    if (!data || !sig || !plat::VerifyEd25519(publicKey_, *data, *sig)) {
      const std::string text = "升级文件签名校验失败，不启动升级程序：" + plat::GbkToUtf8(name);
      ShowStatus(m, {'1', text});
      c_.host.CenteredMessageBox(text, BoxType::Warning, kButtonsOk);
      return;
    }
  }
  // Unpacking has to wait until the loop has passed every file. If it throws, the upgrade program
  // is not started.
  UnpackDownloads(dir, kMaxUnpackedFile);
  std::string error;
  if (!pages_.StartUpgradeProgram(c_.state.ProgramDir, error)) {
    c_.host.Log("upgrade program: " + error);
    ShowStatus(m, {'1', "升级程序启动失败"});
    return;
  }
  // Reached only once the upgrade program has started; after a failed start the window stays open
  // with the status text.
  pages_.CloseMainWindow();
}

}  // namespace deltrex
