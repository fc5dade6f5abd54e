/*
 * Writes the decoded trade traffic to a set of text logs and records application exceptions.
 * SetPackageLog opens the files and switches them together, WriteLogHeaders adds the caption rows
 * once they are open, and LogPackage picks a log from a package's group and protocol, decodes and
 * formats it, and hands the line to Write. The log table is guarded by mu_, which Write and
 * IsPackageLogOn take themselves, so neither is called with it held. The data module's exception
 * functions use the receive path's log instead.
 */
#include "orderclient/engine/package_logs.h"

#include <cstdio>
#include <random>

#include "orderclient/comm/daily_log.h"
#include "orderclient/comm/refresh_threads.h"
#include "orderclient/engine/data_module.h"
#include "orderclient/engine/receive_path.h"
#include "orderclient/share/package_decoders.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/text.h"

namespace corvord {
namespace {

enum : int { kFidErrorCode = 2, kFidErrorText = 3, kFidChain = 4 };

// Indexed by Kind in LogName, so the order has to follow that enum.
const char* const kNames[] = {"DownSend.log", "DownRecv.log", "Hold.log", "Contract.log", "Money.log", "Message.log"};

// Captions left-aligned in their widths, counted in GBK bytes as the files hold them; the last
// one unpadded.
struct Column {
  const char* caption;
  int width;
};

// Pads by GBK length: "协议号" is 6 bytes in GBK, so width 8 adds two spaces, while its 9 UTF-8 bytes
// would get none. Captions before index from are left out.
template <std::size_t N>
std::string HeaderLine(const Column (&cols)[N], std::size_t from = 0) {
  std::string gbk;
  for (std::size_t i = from; i < N; ++i) {
    const std::string c = plat::Utf8ToGbk(cols[i].caption);
    gbk += c;
    // The comparison guards the unsigned subtraction, which would wrap for a caption longer than
    // its width; such a caption gets no padding. Width 0 therefore means unpadded.
    if (static_cast<int>(c.size()) < cols[i].width) gbk.append(static_cast<std::size_t>(cols[i].width) - c.size(), ' ');
  }
  return plat::GbkToUtf8(gbk);
}

// Also serves the DownRecv log, which skips the first column. That column's width of 8 matches the
// four hex digits and four spaces LogPackage puts before a sent order.
constexpr Column kDownSendColumns[] = {
    {"协议号", 8},   {"接收时间", 13}, {"订单号", 9},   {"流水号", 11},  {"本地号", 18},   {"系统号", 18},
    {"委托日期", 11}, {"委托时间", 10}, {"合约1", 10},   {"状态", 5},     {"买卖", 5},      {"开平", 5},
    {"资金帐号", 10}, {"委价", 10},     {"委量", 6},     {"成量", 6},     {"合约2", 10},    {"触发模式", 9},
    {"条件", 5},     {"触发价", 10},   {"止损价", 10},  {"止赢价", 10},  {"成交类型", 9},  {"组合类型", 9},
    {"订单类型", 9},  {"提交模式", 9},  {"提交时间", 9}, {"有效日期", 11}, {"撤单时间", 9},  {"下单人", 9},
    {"撤单人", 9},   {"席位号", 9},    {"会员号", 9},   {"反馈信息", 0}};
constexpr Column kMoneyColumns[] = {
    {"接收时间", 13}, {"资金帐号", 9}, {"今入金", 13},   {"今出金", 13},   {"手续费", 13},   {"冻结保金", 13},
    {"持仓保金", 13}, {"平总盈亏", 13}, {"浮总盈亏", 13}, {"平今盈亏", 13}, {"浮今盈亏", 13}, {"结算盈亏", 13},
    {"昨结存", 13},  {"昨权益", 13},   {"今结存", 0}};
constexpr Column kHoldColumns[] = {
    {"接收时间", 13}, {"资金帐号", 9}, {"成交号", 18},   {"组合号", 18},   {"合约1", 10},    {"买卖", 5},
    {"均价", 10},    {"持量", 6},     {"投保", 5},      {"持仓日期", 11}, {"成交日期", 11}, {"组合类型", 9},
    {"合约类型", 9},  {"交易号", 9},   {"交易所", 9},    {"本地号", 18},   {"系统号", 18},   {"关键字", 0}};
constexpr Column kContractColumns[] = {
    {"接收时间", 13}, {"流水号", 11}, {"成交号", 18},   {"本地号", 18},   {"系统号", 18},   {"资金帐号", 9},
    {"合约1", 10},   {"买卖", 5},     {"开平", 5},      {"成量", 6},      {"成价", 10},     {"投保", 5},
    {"成交时间", 11}, {"订单类型", 9}, {"手续费", 10},   {"会员号", 9},    {"交易所", 9},    {"席位号", 10},
    {"组合类型", 10}, {"关键字", 0}};

std::string Hex4(std::uint16_t protocol) {
  char b[8];
  std::snprintf(b, sizeof b, "%04X", protocol);
  return b;
}

bool OneOf(std::uint16_t v, std::initializer_list<std::uint16_t> set) {
  for (std::uint16_t x : set)
    if (x == v) return true;
  return false;
}

}  // namespace

std::uint32_t NewRunId() {
  std::random_device device;
  std::uint32_t id = device();
  // Zero is replaced by 1, so a run id is never 0.
  return id ? id : 1;
}

TPackageLogs::TPackageLogs(std::string folder, std::string versionText, std::uint32_t runId)
    : folder_(std::move(folder)), version_(std::move(versionText)), runId_(runId) {}

std::string TPackageLogs::LogName(const std::string& folder, const std::string& account, const std::string& version,
                                  std::uint32_t runId, const std::string& date, Kind kind) {
  char id[16];
  std::snprintf(id, sizeof id, "%08X", runId);
  // The folder is joined as it stands and needs its own trailing separator. The id is padded to
  // eight hex digits: 0x1A2B becomes "00001A2B".
  return folder + account + " " + version + " " + id + " " + date + " " + kNames[kind];
}

bool TPackageLogs::IsPackageLogOn() const {
  std::lock_guard hold(mu_);
  // One log answers for the whole set, since SetPackageLog switches them together.
  return logs_[kDownRecv] && logs_[kDownRecv]->Enabled();
}

void TPackageLogs::SetPackageLog(bool on, const std::string& account) {
  // Asked before the lock below, because IsPackageLogOn takes mu_ itself.
  if (on == IsPackageLogOn()) return;
  std::lock_guard hold(mu_);
  if (on) {
    const plat::DateTime now = plat::LocalNow();
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", now.year, now.month, now.day);
    // A log already open is kept, so switching off and on again continues the same files even if
    // the date or account has changed. Only missing ones are opened.
    for (int k = 0; k < kKinds; ++k)
      if (!logs_[k]) logs_[k] = OpenLogFile(LogName(folder_, account, version_, runId_, date, static_cast<Kind>(k)));
  }
  // All or nothing: if a single log is missing, none is switched. The opened ones stay, and the
  // next attempt tries just the rest.
  for (const auto& log : logs_)
    if (!log) return;
  for (const auto& log : logs_) log->SetEnabled(on);
}

void TPackageLogs::Write(Kind kind, const std::string& line) {
  std::lock_guard hold(mu_);
  // A line for a log that was not opened is dropped silently.
  if (kind >= 0 && kind < kKinds && logs_[kind]) logs_[kind]->WriteLine(line);
}

void TPackageLogs::WriteLogHeaders() {
  {
    // The inner block releases mu_ before the writes below, as Write locks it again.
    std::lock_guard hold(mu_);
    if (!logs_[kDownSend]) return;
  }
  Write(kDownSend, HeaderLine(kDownSendColumns));
  Write(kDownRecv, HeaderLine(kDownSendColumns, 1));
  Write(kMoney, HeaderLine(kMoneyColumns));
  Write(kHold, HeaderLine(kHoldColumns));
  Write(kContract, HeaderLine(kContractColumns));
}

std::string TPackageLogs::PackageLogSuffix(const TISO8583Package& pkg) {
  // The leading space parts the suffix from the formatted record, giving for instance " 9021
  // Chain:L; ErrorID:0; ErrorText:".
  std::string s = " " + Hex4(pkg.protocol) + " Chain:";
  s += pkg.FChar(kFidChain);   // NUL when the field is absent
  s += "; ErrorID:" + std::to_string(pkg.FInt64(kFidErrorCode)) + "; ErrorText:" + pkg.FStr(kFidErrorText);
  return s;
}

bool TPackageLogs::IsOrderRequest(std::uint16_t p) {
  return (p >= 0x2001 && p <= 0x2009) || p == 0x2010 || p == 0x2018 || p == 0x2019;
}

void TPackageLogs::LogPackage(const TISO8583Package& pkg, bool personalUser) {
  // Tested first so that no package is decoded while logging is off.
  if (!IsPackageLogOn()) return;
  const std::uint16_t p = pkg.protocol;
  if (pkg.group == 1) {
    // Money lines are written for personal users only; the rest of group 1 leaves no line.
    if (OneOf(p, {0x1021, 0x9021}) && personalUser) {
      TMoney money;
      DecodeMoney(pkg, money);
      Write(kMoney, FormatMoneyLogLine(money) + PackageLogSuffix(pkg));
    }
    return;
  }
  if (pkg.group != 2) return;
  TOrderRec rec;
  // The tests run in order and the first match wins, so a package lands in at most one log.
  if (IsOrderReplyProtocol(p)) {
    DecodeOrderRec(pkg, rec);
    Write(kDownRecv, FormatOrderLogLine(rec) + PackageLogSuffix(pkg));
  } else if (OneOf(p, {0x1020, 0x9020})) {
    DecodeOrderRec(pkg, rec);
    Write(kContract, FormatMatchLogLine(rec) + PackageLogSuffix(pkg));
  } else if (OneOf(p, {0x1023, 0x1024, 0x9023, 0x9024})) {
    DecodeOrderRec(pkg, rec);
    Write(kHold, FormatHoldLogLine(rec) + PackageLogSuffix(pkg));
  } else if (IsOrderRequest(p)) {
    DecodeOrderRec(pkg, rec);
    Write(kDownSend, Hex4(p) + "    " + FormatOrderLogLine(rec) + PackageLogSuffix(pkg));
  }
}

// ---- the exception log

void TDM::WriteExceptLine(const std::string& line) {
  TLogFile* log = receive_->ExceptLog();
  // The daily log takes the line when there is no exception log or the write to it fails.
  if (!log || !log->WriteLine(line)) WriteDailyLog(line);
}

void TDM::OnAppException(const std::string& senderClass, const std::exception& e) {
  const plat::DateTime t = plat::LocalNow();
  char time[16];
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  // The log line is written before the picture is attempted, so it does not depend on the picture
  // succeeding.
  if (TLogFile* log = receive_->ExceptLog()) log->WriteLine(std::string(time) + "  [" + account_ + "]  " + senderClass + "  " + e.what());
  // Only the program's own windows: whatever else the screen shows stays private.
  plat::HWND shown = 0;
  // Takes the first window that exists, in the order main, init, login; with no main window but
  // the other two open, init is pictured.
  for (plat::HWND h : {windows_.Main, windows_.Init, windows_.Login})
    if (!shown && h) shown = h;
  if (shown) {
    const std::string png = ui_.WindowPicture(shown);
    char name[64];
    // The time uses dots because Windows file names cannot contain colons. Two exceptions within
    // one second get the same name.
    std::snprintf(name, sizeof name, "AppExcept%04d-%02d-%02d %02d.%02d.%02d.png", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    if (!png.empty()) plat::WriteFileAtomic(logFolder_ + name, png);
  }
  // Shown last, so the picture is taken before the error message appears.
  ui_.ShowError(senderClass + " " + e.what());
}

}  // namespace corvord
