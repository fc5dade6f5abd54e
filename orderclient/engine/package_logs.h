// The package logs of a run: what crossed the trade link as fixed-width text lines, one file per
// kind (sent order requests, received orders, positions, fills, funds, returned messages) named
// with the account, the program's version, the run's id and the date. Created at the first
// switch-on of the run; switching off only silences them. The group 1 fields that carry
// passwords or the certificate are never written: the lines show decoded records only.
//
// Threads: LogPackage runs on the trade link's socket thread and on senders' threads; every
// call here takes the logs' own lock, so lines never interleave.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "orderclient/comm/field_package.h"
#include "orderclient/comm/log_file.h"

namespace corvord {

class TPackageLogs {
 public:
  enum Kind : int { kDownSend = 0, kDownRecv, kHold, kContract, kMoney, kMessage, kKinds };

  // folder ends in '/'; runId stands for the application window's handle in the names.
  TPackageLogs(std::string folder, std::string versionText, std::uint32_t runId);

  // Nothing when on equals IsPackageLogOn; the names are fixed by the first switch-on.
  void SetPackageLog(bool on, const std::string& account);
  bool IsPackageLogOn() const;
  // One column header line each into DownSend, DownRecv, Money, Hold and Contract.
  void WriteLogHeaders();
  // A received or sent trade package to the log of its kind; funds only when personal.
  void LogPackage(const TISO8583Package& pkg, bool personalUser);
  // A line (UTF-8) to a log; dropped while the logs are off or missing.
  void Write(Kind kind, const std::string& line);

  // "<folder><account> <version> <run id> <YYYY-MM-DD> <kind>".
  static std::string LogName(const std::string& folder, const std::string& account, const std::string& version,
                             std::uint32_t runId, const std::string& date, Kind kind);
  // " <protocol> Chain:<chain>; ErrorID:<error>; ErrorText:<text>".
  static std::string PackageLogSuffix(const TISO8583Package& pkg);
  // The sent order requests that go to DownSend.
  static bool IsOrderRequest(std::uint16_t protocol);

 private:
  std::string folder_, version_;
  std::uint32_t runId_;
  mutable std::mutex mu_;
  std::unique_ptr<TLogFile> logs_[kKinds];
};

// The run's id in the log names and the exception log's prefix: 8 hexadecimal digits, new at
// every start.
std::uint32_t NewRunId();

}  // namespace corvord
