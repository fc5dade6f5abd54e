// The chart's line files: linerec.dat (first byte even) or RefLine.dat (odd). Records that parse
// are written and must parse again as many; the file is then read and rewritten through the
// store, whose removal must leave none of the instrument's records.
#include <cstdlib>

#include "analysis/charts/line_store.h"
#include "fuzz/fuzz_support.h"

using namespace zenterm;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  fuzz::ClearPrivateFolder();
  const std::string_view bytes = fuzz::AsText(data + 1, size - 1);
  const StoreKey key{"shfe", "cu2001"};
  if (data[0] % 2 == 0) {
    if (const auto lines = ParseLineFile(bytes)) {
      const auto again = ParseLineFile(BuildLineFile(*lines));
      if (!again || again->size() != lines->size()) std::abort();
    }
    const std::string path = fuzz::PrivateFolder() + "linerec.dat";
    fuzz::WriteFile(path, bytes);
    const std::int32_t cycle = data[0] / 2 % 12;
    LoadStoredLines(path, key, cycle);
    if (ReplaceStoredLines(path, key, cycle, {}) && !LoadStoredLines(path, key, cycle).empty()) std::abort();
    return 0;
  }
  if (const auto refs = ParseRefLineFile(bytes)) {
    for (const RefLineRecord& r : *refs) RefLinesOf(r);
    const auto again = ParseRefLineFile(BuildRefLineFile(*refs));
    if (!again || again->size() != refs->size()) std::abort();
  }
  const std::string path = fuzz::PrivateFolder() + "RefLine.dat";
  fuzz::WriteFile(path, bytes);
  if (const auto first = LoadStoredRefLines(path, key)) RefLinesOf(*first);
  ReplaceStoredRefLines(path, key, MakeRefLineRecord(key, {{2, 3050.5}, {0, 1.0}}));
  LoadStoredRefLines(path, key);
  return 0;
}
