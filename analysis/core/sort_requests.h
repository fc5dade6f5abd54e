// The sorted-list and speed requests of the quote lists. The lists ask through this interface
// so that they work with whatever information client is connected, and tests record the asks.
#pragma once

#include <cstdint>

#include "analysis/core/market_records.h"

namespace zenterm {

class ISortRequests {
 public:
  virtual ~ISortRequests() = default;
  // Asks for the values of a quote-list column. requestId comes back with a mode-0 answer (the
  // sorted-list file posted to the pane); blockOrCount is the block id without a list, else
  // the number of keys in list (the request copies them). Mode 0: a sorted list for paneId;
  // mode 1: speeds stored in the live quotes, then paneId's speed column is repainted.
  virtual void RequestSortData(std::uint32_t requestId, int column, int blockOrCount, const STKMS* list,
                               std::uint32_t paneId, int mode) = 0;
};

class AppContext;

// The sort requests sent to the context's information client while it is a TNormalClnt.
class NormalClientSorts final : public ISortRequests {
 public:
  explicit NormalClientSorts(AppContext& app) : app_(app) {}
  void RequestSortData(std::uint32_t requestId, int column, int blockOrCount, const STKMS* list, std::uint32_t paneId,
                       int mode) override;

 private:
  AppContext& app_;
};

// The context's sort requests while its connected client is a TNormalClnt; null otherwise.
ISortRequests* NormalSortRequests(AppContext& app);

}  // namespace zenterm
