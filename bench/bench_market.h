// A program folder in the temporary folder with a market of the given size, for benchmarks of
// the market store and the data series: <tmp>/bin is the program folder, <tmp> the data root.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "analysis/core/market_data.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/text.h"

namespace zenbench {

class BenchRoot {
 public:
  explicit BenchRoot(const std::string& name) {
    root_ = plat::TempDir() + "zen_bench_" + name + "_" + std::to_string(::getpid()) + "/";
    plat::MakeDirs(root_ + "bin");
    plat::MakeDirs(root_ + "cfg");
    plat::SetProgramDirOverride(root_ + "bin");
  }
  ~BenchRoot() {
    plat::SetProgramDirOverride("");
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  BenchRoot(const BenchRoot&) = delete;
  BenchRoot& operator=(const BenchRoot&) = delete;

  // The clock the stores start on: Monday 2012-03-05 10:00 at UTC+8, inside the trading day.
  static constexpr zenterm::PackedTime Clock() { return zenterm::MakePackedTime(2012, 3, 5, 2, 0); }

  const std::string& Root() const { return root_; }
  template <typename T>
  void Write(const std::string& relative, const std::vector<T>& records, const std::string& head = "") const {
    std::string path = root_ + relative;
    plat::MakeDirs(path.substr(0, path.rfind('/')));
    plat::WriteFileAtomic(path, head + std::string(reinterpret_cast<const char*>(records.data()), records.size() * sizeof(T)));
  }

 private:
  std::string root_;
};

// Seconds since 1970 of a UTC date and time.
inline std::int64_t UnixOf(int year, int month, int day, int hour, int minute) {
  return plat::UnixFromUtc({year, month, day, hour, minute});
}

// A futures market in folder SHFE with one group trading 09:00-10:15, 10:30-11:30, 13:30-15:00.
inline zenterm::MarketInfoRecord FuturesMarket(int instruments) {
  zenterm::MarketInfoRecord info{};
  info.marketType = 2;
  plat::CopyToField(info.folder, sizeof info.folder, "SHFE");
  plat::CopyToField(info.extension, sizeof info.extension, "shf");
  info.hourOffset = 8;
  info.instrumentCount = static_cast<std::uint16_t>(instruments);
  info.groupCount = 1;
  zenterm::MarketGroupRecord& g = info.groups[0];
  g.sessionCount = 3;
  const std::uint16_t starts[] = {540, 630, 810}, ends[] = {615, 690, 900};
  for (int i = 0; i < 3; ++i) {
    g.sessionStart[i] = starts[i];
    g.sessionEnd[i] = ends[i];
  }
  g.openMinute = 540;
  g.closeMinute = 915;
  return info;
}

}  // namespace zenbench
