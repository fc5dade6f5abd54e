// The averages of a position row after the library answered a single-position query.
#include <cstring>
#include <string>

#include "analysis/trading/contract_table.h"
#include "analysis/trading/fill_processing.h"
#include "analysis/trading/trade_list_draw.h"
#include "analysis/trading/trade_list_views.h"
#include "platform/text.h"

namespace zenterm {
namespace {

// The length is bounded by the array size, so a field filled to its last byte with no terminator
// is still read within its own array.
std::string FieldText(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

// The average of the lots left when `part` lots at `partAverage` leave `volume` at `average`.
double Without(int volume, double average, int part, double partAverage) {
  // The divisor is what remains, so part must differ from volume; the call sites check that first.
  // For example, 5 lots at 100 less 2 lots at 103 leave (500 - 206) / 3 = 98 for the other 3.
  return (double(volume) * average - double(part) * partAverage) / double(volume - part);
}

// Searches just the rows PositionSide gathered and takes the first of the kind in table order; -1
// means the side has no such record.
int RowOfKind(const EArray<InvestorPosition_Lite>& positions, const std::vector<int>& side, int kind) {
  for (int i : side)
    if (positions.GetData()[i].DateKind == kind) return i;
  return -1;
}

}  // namespace

std::vector<int> PositionSide(const EArray<InvestorPosition_Lite>& positions, const CZentrikPositionField& answer,
                              std::int64_t& held) {
  std::vector<int> side;
  held = 0;
  const std::string code = FieldText(answer.ContractCode, sizeof answer.ContractCode);
  for (int i = 0; i < positions.GetCount(); ++i) {
    const InvestorPosition_Lite& p = positions.GetData()[i];
    // Direction and hedge must match exactly, the contract code without regard to case; records of
    // every DateKind count towards held.
    if (p.PosiDirection != answer.PosiDirection || p.HedgeFlag != answer.HedgeFlag ||
        !plat::Utf8EqualNoCase(FieldText(p.ContractCode, sizeof p.ContractCode), code))
      continue;
    side.push_back(i);
    held += p.Volume;
  }
  return side;
}

int UpdatePositionAverages(EArray<InvestorPosition_Lite>& positions, const EArray<Trade_Lite>& trades,
                           const CZentrikPositionField& answer, const CContractInfo* contract, bool closeToday) {
  const std::string code = FieldText(answer.ContractCode, sizeof answer.ContractCode);
  std::int64_t held = 0;
  const std::vector<int> side = PositionSide(positions, answer, held);
  // Rows out of step with the answer wait for the next one.
  if (held != answer.Volume || answer.Volume <= 0 || !contract) return -1;
  const int V = answer.Volume;
  // A contract without a volume multiple gives no money figures to divide.
  const double lots = double(V) * double(contract->VolumeMultiple);
  if (lots <= 0 && (answer.PriceMode == 1 || answer.PriceMode == 2)) return -1;
  // Outside modes 1 and 2 both figures are taken as prices as they stand. Mode 1 divides both by
  // lots: 3 lots with a multiple of 10 and an amount of 90000 give 3000.
  double open = answer.OpenAvgPrice, holding = answer.PositionProfit;
  if (answer.PriceMode == 1) {
    open = answer.OpenAvgPrice / lots;
    holding = answer.PositionProfit / lots;
  } else if (answer.PriceMode == 2) {
    // Mode 2 works the holding price back from the profit. With a reference of 3010, 3 lots of
    // multiple 10 and a profit of 300, perUnit is 10, so direction '2' gives 3000 and another
    // direction 3020.
    const double perUnit = answer.PositionProfit / lots;
    holding = answer.PosiDirection == '2' ? answer.ReferencePrice - perUnit : answer.ReferencePrice + perUnit;
  }
  // The side is answered: no further query for it, whatever row takes the figures.
  for (int i : side) positions.GetData()[i].RefreshWanted = 0;

  const bool sided = answer.PosiDirection == '2' || answer.PosiDirection == '3';
  if (sided && closeToday) {
    const OpenPart today = TodayOpenAverage(trades, code, answer.PosiDirection, answer.HedgeFlag, true, V);
    // When today's opening fills cover the whole volume there is no remainder, and Without would
    // divide by zero. The refresh flags stay cleared all the same.
    if (V - today.volume <= 0) return -1;
    const int row = RowOfKind(positions, side, 1);
    if (row < 0) return -1;
    InvestorPosition_Lite& p = positions.GetData()[row];
    p.OpenAvgPrice = p.OpenAvgPrice2 = Without(V, open, today.volume, today.average);
    p.PositionAvgPrice = p.PositionAvgPrice2 = Without(V, holding, today.volume, today.average);
    return row;
  }
  const OpenPart today = TodayOpenAverage(trades, code, answer.PosiDirection, answer.HedgeFlag, false, V);
  const int row = RowOfKind(positions, side, 0);
  if (row < 0) return -1;
  InvestorPosition_Lite& p = positions.GetData()[row];
  p.OpenAvgPrice = open;
  p.PositionAvgPrice = holding;
  // With no opening fills today, or with fills for the whole volume, nothing can be split off, so
  // the second pair of averages repeats the first.
  const bool part = today.volume > 0 && today.volume < V;
  p.OpenAvgPrice2 = part ? Without(V, open, today.volume, today.average) : open;
  p.PositionAvgPrice2 = part ? Without(V, holding, today.volume, today.average) : holding;
  return row;
}

}  // namespace zenterm
