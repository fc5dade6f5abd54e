// The stop-loss and take-profit files of an account: the input is one position's ".sto" file
// (first byte even) or the older stopordr.ini (odd). Loading writes every file again in the
// current form, and a second load of what it wrote must give every position the same items.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "analysis/trading/stop_store.h"
#include "fuzz/fuzz_support.h"
#include "platform/files.h"

using namespace zenterm;

namespace {

InvestorPosition_Lite Position(const char* code, char direction, std::int32_t volume, std::uint8_t dateKind,
                               char hedge) {
  InvestorPosition_Lite p{};
  std::strncpy(p.ContractCode, code, 7);
  p.PosiDirection = direction;
  p.HedgeFlag = hedge;
  p.DateKind = dateKind;
  p.Volume = volume;
  p.stock.market = 255;
  p.stock.index = STKPTR::kNone;
  return p;
}

std::vector<int> ItemCounts(const EArray<InvestorPosition_Lite>& positions) {
  std::vector<int> counts;
  for (int i = 0; i < positions.GetCount(); ++i) counts.push_back(CountStopItems(positions.GetData()[i]));
  return counts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  fuzz::ClearPrivateFolder();
  const std::string account = fuzz::PrivateFolder();
  plat::MakeDirs(account + "stoporder");
  const std::string_view bytes = fuzz::AsText(data + 1, size - 1);
  fuzz::WriteFile(account + (data[0] % 2 == 0 ? "stoporder/CF160121.sto" : "stopordr.ini"), bytes);
  EArray<InvestorPosition_Lite> positions;
  // Today's and an earlier record of one position share a store.
  positions.Add(Position("CF1601", '2', 10, 2, '1'));
  positions.Add(Position("CF1601", '2', 7, 1, '1'));
  positions.Add(Position("SR1601", '3', 4, 0, '3'));
  LoadStopStores(positions, account, 20120305, nullptr);
  const std::vector<int> first = ItemCounts(positions);
  LoadStopStores(positions, account, 20120305, nullptr);
  if (ItemCounts(positions) != first) std::abort();
  FreeStopStores(positions);
  return 0;
}
