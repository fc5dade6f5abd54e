// Helpers of the information answers: the instrument an answer's echo names, and the progress
// value of its notices.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "analysis/core/market_data.h"
#include "analysis/core/market_records.h"
#include "analysis/core/quote_frame.h"

namespace zenterm {

class MarketRegistry;

struct EchoTarget {
  TMarketData* store = nullptr;
  int index = -1;
  std::string code;   // GBK, trimmed
  STKPTR stock;

  // The instrument of a market byte and an 8-byte code, when the registry has it.
  static std::optional<EchoTarget> Of(const MarketRegistry& markets, std::uint8_t market, const std::uint8_t* code);
  // A record's volume (f32 at volumeAt) above the live quote's brings its price (u32 at priceAt)
  // and volume into the quote.
  void UpdateQuote(const std::uint8_t* record, int priceAt, int volumeAt) const;
};

// Cuts the trailing blanks of every code and name of the store's name table and writes the
// table to "%sdata\%s\nametbl.%s"; the flush to disk waits for plat::FlushDeferredWrites (the
// main timer's tick or the close), since the login fetches the tables on the screen's thread.
void StoreNameTable(TMarketData& store);

// Percent of an answer received with this frame: (index * 100 + 100) / count.
std::uint16_t Progress(const FrameHeader& header);

}  // namespace zenterm
