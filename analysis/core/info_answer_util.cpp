/*
 * Resolves the instrument an answer's echo names and carries answer data into its market store.
 * Handlers call EchoTarget::Of first and give up on the answer when it finds nothing, so the store
 * pointer and index held by a target come from a successful lookup.
 */
#include "analysis/core/info_answer_util.h"

#include <cstring>

#include "analysis/core/file_util.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/name_rules.h"
#include "platform/files.h"

namespace zenterm {

std::optional<EchoTarget> EchoTarget::Of(const MarketRegistry& markets, std::uint8_t market, const std::uint8_t* code) {
  TMarketData* store = markets.GetMarket(market);
  if (!store || !store->nameTable) return std::nullopt;
  // The code field is padded; blanks left at its end would be part of the lookup text.
  std::string text(FieldText(reinterpret_cast<const char*>(code), 8));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  const int index = text.empty() ? -1 : store->FindCodeIndex(text);
  if (index < 0) return std::nullopt;
  return EchoTarget{store, index, text, STKPTR(market, 0, static_cast<std::uint16_t>(index))};
}

void EchoTarget::UpdateQuote(const std::uint8_t* record, int priceAt, int volumeAt) const {
  if (!store->quotes) return;
  std::uint32_t price;
  float volume;
  std::memcpy(&price, record + priceAt, 4);
  std::memcpy(&volume, record + volumeAt, 4);
  RealQuote& q = store->quotes[index];
  // Volume can only rise: a record of 500 against a quote of 800 changes neither field, so an
  // older answer cannot bring back an older price.
  if (q.volume < volume) {
    q.volume = volume;
    q.last = price;
  }
}

void StoreNameTable(TMarketData& store) {
  for (int i = 0; i < store.instrumentCount; ++i) store.nameTable[i].TrimFields();
  store.NameTableWritten();
  const std::string file = store.MarketFile("nametbl");
  if (file.empty()) return;
  MakeDirs(store.MarketDir().c_str());
  plat::WriteFileAtomicDeferred(file, std::string_view(reinterpret_cast<const char*>(store.nameTable),
                                                       static_cast<std::size_t>(store.instrumentCount) *
                                                           sizeof(NameTableEntry)));
}

std::uint16_t Progress(const FrameHeader& h) {
  // PartIndex counts from 0: part 0 of 4 gives 25 and part 3 gives 100.
  return h.PartCount == 0 ? 100 : static_cast<std::uint16_t>((h.PartIndex * 100 + 100) / h.PartCount);
}

}  // namespace zenterm
