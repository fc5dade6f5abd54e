// The formula language: the text is compiled with three parameters and, when it compiles,
// calculated over a fixed run of day bars, in full and then for the last bar.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/core/market_records.h"
#include "analysis/core/user_settings.h"
#include "analysis/formula/indicator.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace zenterm;

struct Bars {
  Bars() {
    PackedTime day = MakePackedTime(2020, 1, 1);
    std::uint32_t close = 350000;
    for (int i = 0; i < 120; ++i, PackedTimeNextDay(&day)) {
      // A walk that also holds flat runs and a zero-range bar, where divisions meet zero.
      const std::uint32_t open = close;
      close = i % 17 < 3 ? close : close + static_cast<std::uint32_t>((i * 7919) % 601) - 300;
      const std::uint32_t high = std::max(open, close) + (i % 5 == 0 ? 0 : 40);
      const std::uint32_t low = std::min(open, close) - (i % 5 == 0 ? 0 : 35);
      bars.push_back(BarRecord{day, close, open, high, low, static_cast<float>(i % 9 == 0 ? 0 : 1000 + i),
                               static_cast<float>(2000 + 3 * i), 0});
    }
    entry = NameTableEntry{};
    entry.priceDivisor = 100;
    std::snprintf(entry.code, sizeof entry.code, "cu2001");
  }
  std::vector<BarRecord> bars;
  NameTableEntry entry;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Bars b;
  static const UtilSettings theme;
  if (size > 4000) return 0;   // the editor's texts are short; longer ones only slow the search
  const std::string text(fuzz::AsText(data, size));
  CZkIndex index;
  const char* names[] = {"N", "M1", "M2"};
  const double values[] = {9, 3, 26};
  for (int i = 0; i < 3; ++i) {
    CZkIndexParam p;
    std::snprintf(p.Name, sizeof p.Name, "%s", names[i]);
    p.MinValue = 1;
    p.MaxValue = 200;
    p.DefaultValue = p.Value = values[i];
    index.AddParam(p);
  }
  if (!index.Compile(text.c_str(), nullptr, theme)) return 0;
  const auto n = static_cast<std::uint32_t>(b.bars.size());
  index.Calculate(nullptr, nullptr, 0, b.entry.code, 7, 1, &b.entry, b.bars.data(), n, false, false, nullptr);
  index.Calculate(nullptr, nullptr, 0, b.entry.code, 7, 1, &b.entry, b.bars.data(), n, false, true, nullptr);
  // Fewer bars than the windows of the text ask for.
  index.Calculate(nullptr, nullptr, 0, b.entry.code, 7, 1, &b.entry, b.bars.data(), 2, false, false, nullptr);
  return 0;
}
