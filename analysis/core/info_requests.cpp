#include "analysis/core/info_requests.h"

#include "analysis/core/app_context.h"

namespace zenterm {
namespace {

std::unique_ptr<IInfoRequests>& Slot() { return CurrentAppContext().InfoClientSlot(); }

}  // namespace

IInfoRequests* InfoClient() { return Slot().get(); }

IInfoFileRequests* InfoFileClient() { return dynamic_cast<IInfoFileRequests*>(Slot().get()); }

void DestroyInfoClient(std::unique_ptr<IInfoRequests>& slot) {
  // Cleared before the client goes, so nothing it calls while dying finds it.
  std::unique_ptr<IInfoRequests> dying = std::move(slot);
}

}  // namespace zenterm
