// What the market store and the data series ask of the information client: the synchronous
// name-table download and the queued requests for bars, ticks, minutes and trend days.
// The information client implements it; the application context holds the connected client.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "analysis/core/packed_time.h"

namespace zenterm {

class IInfoRequests {
 public:
  virtual ~IInfoRequests() = default;

  // Downloads the market's name table (and for slot 3 its short names) into the store and
  // writes their files; the entry count, or a negative value when the link failed.
  virtual int LoadNameTable(int market) = 0;
  // Bars of a period (ChartCycle code) and multiplier; wantOlder asks for bars before those held.
  virtual void RequestHistory(int market, int index, int period, int multiplier, int wantOlder,
                              std::uint32_t requesterId) = 0;
  virtual void RequestTicks(int market, int index, std::uint32_t requesterId) = 0;
  virtual void RequestMinutes(int market, int index, std::uint32_t requesterId) = 0;
  // The last count trades.
  virtual void RequestRecentTicks(int market, int index, int count, std::uint32_t requesterId) = 0;
  virtual void RequestTrend(int market, int index, PackedTime date, std::uint32_t requesterId) = 0;
  // The waiting instant message (3 for the slow-network notice, -1 when the real-time server
  // announces one).
  virtual void RequestInstantMessage(int parameter) = 0;
};

// The company-information files of the information client that charts ask for beside the
// series requests; the connected client offers it beside IInfoRequests (dynamic_cast).
class IInfoFileRequests {
 public:
  virtual ~IInfoFileRequests() = default;
  // Queues the index file f10Kind of the instrument; false when the local file is current.
  virtual bool RequestF10Index(int market, int index, int f10Kind, std::uint32_t requesterId) = 0;
  // Queues the ex-rights file when the local one is missing or stale.
  virtual void RequestWeights(int market, int index, std::uint32_t requesterId) = 0;
  // Queues one section of the text file f10Kind: its key (GBK, at most 80 bytes) and byte range
  // as the index entry gives them.
  virtual void RequestF10Text(int /*market*/, int /*index*/, int /*f10Kind*/, std::string_view /*section*/,
                              std::uint32_t /*offset*/, std::uint32_t /*length*/, std::uint32_t /*requesterId*/) = 0;
  // News headlines of a category (0 all); older asks for those before the oldest held.
  virtual void RequestNews(bool /*older*/, int /*category*/) = 0;
  // One news item's text; flags: the index entry's first word.
  virtual void RequestNewsItem(std::uint32_t /*flags*/, std::uint32_t /*id*/) = 0;
  // A notes list when the local file is missing or stale, and one note's text.
  virtual void RequestNotes(int /*list*/) = 0;
  virtual void RequestNoteText(int /*market*/, const char /*key*/[16], int /*parameter*/) = 0;
};

// Destroys the client the slot holds; the program goes on offline.
void DestroyInfoClient(std::unique_ptr<IInfoRequests>& slot);

}  // namespace zenterm
