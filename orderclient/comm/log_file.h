// An appending log file with a fixed line prefix: the data module's package, holding, contract,
// funds and message logs and the refresh threads' exception logs. One owner writes each file.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace corvord {

class TLogFile {
 public:
  ~TLogFile();
  TLogFile(const TLogFile&) = delete;
  TLogFile& operator=(const TLogFile&) = delete;

  void SetEnabled(bool flag) { enabled_ = flag; }
  bool Enabled() const { return enabled_; }

  // When enabled: prefix + text + CR LF (UTF-8 given, GBK written) to each output that is on.
  // False when the file write failed.
  bool WriteLine(std::string_view text);

  std::string prefix;            // put before every line; set by the owner
  bool fileOutput = true;
  bool debugOutput = false;      // standard error
  bool eventLogOutput = false;   // the platform's event log, event id 1000, information
  std::string eventSource = "Corvord";

 private:
  friend std::unique_ptr<TLogFile> OpenLogFile(std::string_view path, bool exclusive);
  explicit TLogFile(int handle) : handle_(handle) {}
  int handle_;
  bool enabled_ = true;
};

// Creates the file empty when missing and opens it for reading and writing at its end; nullptr
// when it cannot be opened. Files are always shared here: exclusive only says what the caller
// wanted, the platform has no share modes.
std::unique_ptr<TLogFile> OpenLogFile(std::string_view path, bool exclusive = false);

}  // namespace corvord
