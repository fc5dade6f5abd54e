// Sends the daily log into a temporary folder for one test and reads back what was written.
#pragma once

#include <string>

#include "orderclient/comm/daily_log.h"
#include "platform/files.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"

namespace corvord::testing {

class DailyLogCapture {
 public:
  DailyLogCapture() : before_(testhooks::SetDailyLogFolder(dir_.path())) {}
  ~DailyLogCapture() { testhooks::SetDailyLogFolder(before_); }
  const std::string& folder() const { return dir_.path(); }
  // Today's log as UTF-8, "" when nothing was written.
  std::string Text() const {
    std::string name = DailyLogFileName(plat::LocalNow(), CurrentProcessId()).substr(2);
    return plat::GbkToUtf8(plat::ReadFileBytes(dir_ / name).value_or(""));
  }
  bool Contains(const std::string& s) const { return Text().find(s) != std::string::npos; }

 private:
  plat::testing::TempDir dir_;
  std::string before_;
};

}  // namespace corvord::testing
