#include "analysis/core/sort_requests.h"

#include "analysis/core/normal_client.h"

namespace zenterm {
namespace {

class NormalClientSorts final : public ISortRequests {
 public:
  void RequestSortData(std::uint32_t requestId, int column, int blockOrCount, const STKMS* list, std::uint32_t paneId,
                       int mode) override {
    // The server takes a block by the ranking flag alone; only a list carries a count.
    if (TNormalClnt* client = NormalClient()) {
      client->RequestSortData(requestId, column, list, list ? blockOrCount : 0, paneId, mode);
    }
  }
};

}  // namespace

ISortRequests* NormalSortRequests() {
  static NormalClientSorts sorts;
  return NormalClient() ? &sorts : nullptr;
}

}  // namespace zenterm
