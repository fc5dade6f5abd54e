#include "analysis/core/sort_requests.h"

#include "analysis/core/app_context.h"
#include "analysis/core/normal_client.h"

namespace zenterm {

void NormalClientSorts::RequestSortData(std::uint32_t requestId, int column, int blockOrCount, const STKMS* list,
                                        std::uint32_t paneId, int mode) {
  // Without a list the server ranks the block of that id, not the market's first block.
  if (TNormalClnt* client = AsNormalClient(app_.InfoClient()))
    client->RequestSortData(requestId, column, list, blockOrCount, paneId, mode);
}

ISortRequests* NormalSortRequests(AppContext& app) {
  return AsNormalClient(app.InfoClient()) ? &app.Sorts() : nullptr;
}

}  // namespace zenterm
