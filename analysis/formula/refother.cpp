/*
 * Connects a formula's cross-instrument references to the bar series of the other instrument and
 * computes their values there. Bind looks up each code, subscribes to its series and keeps the
 * agent index, which Evaluate uses to fetch the bars and Detach to give the subscription back.
 * Evaluate finds the other series' bar for the current bar's time and runs the compiled code on
 * it. Without a successful Bind it yields 0.
 */
#include <cstring>
#include <string_view>

#include "analysis/core/data_agent.h"
#include "analysis/core/market_registry.h"
#include "analysis/formula/expression.h"

namespace zenterm {
namespace {

// The core keeps subscriber windows as 32-bit values.
std::uint32_t Subscriber(plat::HWND window) { return static_cast<std::uint32_t>(window); }

}  // namespace

CZkIndexRefother::~CZkIndexRefother() { Detach(); }

// OwnerWindow has to be the window that attached, as subscriptions are held per window. The index
// is reset to -1, so a second call does nothing.
void CZkIndexRefother::Detach() {
  if (AgentIndex >= 0 && Series) Series->Detach(AgentIndex, Subscriber(OwnerWindow), kSubscriberWindow);
  AgentIndex = -1;
}

// Handles the whole Next chain but returns the result of the first reference only. That result
// says whether it has a code, not whether the instrument was found or the subscription made.
bool CZkIndexRefother::Bind(DataAgentTable* series, const MarketRegistry* markets, plat::HWND owner,
                            std::uint8_t dataType,
                            std::int32_t multiplier) {
  bool bound = false;
  for (CZkIndexRefother* r = this; r; r = r->Next.get()) {
    const int oldIndex = r->AgentIndex;
    const plat::HWND oldOwner = r->OwnerWindow;
    DataAgentTable* oldSeries = r->Series;
    r->AgentIndex = -1;
    r->Series = series;
    r->Markets = markets;
    bool result = false;
    if (r->Code[0] != 0) {
      r->OwnerWindow = owner;
      const std::string_view code(r->Code, strnlen(r->Code, sizeof r->Code));
      NameTableEntry* entry = nullptr;
      std::uint32_t market = r->MarketKind;
      if (r->MarketKind == kAnyMarket) {
        market = 2;
        entry = markets ? markets->FindCodeFrom(code, market) : nullptr;
        // The market found is stored, so the next Bind searches that market directly.
        if (entry) r->MarketKind = static_cast<std::uint8_t>(market);
      } else {
        entry = markets ? markets->FindCodeInMarket(code, market) : nullptr;
      }
      if (entry) {
        r->Instrument = STKPTR(static_cast<std::uint8_t>(market), 0, entry->ownIndex);
        r->PriceDivisor = entry->priceDivisor;
        r->AgentIndex = series ? series->Attach(r->Instrument, dataType, static_cast<std::uint32_t>(multiplier),
                                                Subscriber(owner), kSubscriberWindow)
                               : -1;
      } else {
        r->Instrument = STKPTR();
      }
      result = true;
    }
    // The old subscription goes after the new one is made, so that binding again to the same
    // series never lets it go; it is cancelled for the window that made it.
    if (oldIndex >= 0 && oldSeries) oldSeries->Detach(oldIndex, Subscriber(oldOwner), kSubscriberWindow);
    if (r == this) bound = result;
  }
  return bound;
}

double CZkIndexRefother::Evaluate(const IndexCalcContext& context) {
  if (AgentIndex < 0 || !Series || !Impl || !context.Bars || context.BarIndex >= context.BarCount) return 0;
  // The entry is fetched anew: a handler of the series' notices may have moved things.
  const CDataAgent* agent = Series->At(AgentIndex);
  // The record size is checked before the items are cast to BarRecord; another layout yields 0.
  if (!agent || agent->recordSize != static_cast<std::int32_t>(sizeof(BarRecord))) return 0;
  const void* items = nullptr;
  int count = 0;
  Series->GetItems(AgentIndex, items, count);
  if (!items || count <= 0) return 0;
  const auto* bars = static_cast<const BarRecord*>(items);
  // Bars are matched by time, as the same position in two series may belong to different times.
  const int bar = FindBarAtTime(bars, static_cast<std::uint32_t>(count), context.Bars[context.BarIndex].time);
  if (bar < 0) return 0;
  IndexCalcContext other;
  other.DataType = context.DataType;
  other.Multiplier = context.Multiplier;
  std::memcpy(other.Code, Code, sizeof other.Code);
  other.NameEntry = Markets ? Markets->GetNameEntry(Instrument.Packed()) : nullptr;
  other.Bars = bars;
  other.BarCount = static_cast<std::uint32_t>(count);
  other.BarIndex = static_cast<std::uint32_t>(bar);
  other.PriceDivisor = PriceDivisor;
  other.Index = context.Index;
  other.Notices = context.Notices;
  // A pass serial of its own separates this calculation from the calling formula's pass.
  other.PassSerial = TakePassSerial();
  return Impl(other, nullptr);
}

}  // namespace zenterm
