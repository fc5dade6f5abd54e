// Page files (".ppg") of every version: header, split tree and the records of each pane.
#include <cstdlib>

#include "analysis/core/market_registry.h"
#include "analysis/core/user_settings.h"
#include "analysis/shell/page_file.h"
#include "fuzz/fuzz_support.h"

namespace {

// A leaf has no parts, any other node both, no deeper than the reader allows.
int Walk(const zenterm::PageFileNode* node, int depth) {
  if (!node) return 0;
  if (depth > 64) std::abort();
  if (node->leaf ? node->first || node->second : !node->first || !node->second) std::abort();
  return 1 + Walk(node->first.get(), depth + 1) + Walk(node->second.get(), depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (4u << 20)) return 0;
  const std::string path = fuzz::PrivateFolder() + "page.ppg";
  fuzz::WriteFile(path, fuzz::AsText(data, size));
  zenterm::PageFile page;
  const zenterm::UtilSettings noUser{};
  const zenterm::MarketRegistry noMarkets;
  if (zenterm::ReadPageFile(path, page, nullptr, noUser, noMarkets) == zenterm::PageReadResult::kOk) Walk(page.top.get(), 0);
  return 0;
}
