#include "analysis/core/sort_requests.h"

#include "analysis/core/normal_client.h"

namespace zenterm {
namespace {

class NormalClientSorts final : public ISortRequests {
 public:
  void RequestSortData(std::uint32_t requestId, int column, int blockOrCount, const STKMS* list, std::uint32_t paneId,
                       int mode) override {
    // Without a list the server ranks the block of that id, not the market's first block.
    if (TNormalClnt* client = NormalClient()) client->RequestSortData(requestId, column, list, blockOrCount, paneId, mode);
  }
};

}  // namespace

ISortRequests* NormalSortRequests() {
  static NormalClientSorts sorts;
  return NormalClient() ? &sorts : nullptr;
}

}  // namespace zenterm
