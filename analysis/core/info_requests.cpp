#include "analysis/core/info_requests.h"

#include <utility>

namespace zenterm {

void DestroyInfoClient(std::unique_ptr<IInfoRequests>& slot) {
  // Cleared before the client goes, so nothing it calls while dying finds it.
  std::unique_ptr<IInfoRequests> dying = std::move(slot);
}

}  // namespace zenterm
