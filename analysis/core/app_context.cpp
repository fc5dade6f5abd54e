#include "analysis/core/app_context.h"

#include "analysis/core/esock.h"
#include "analysis/core/mem_alloc.h"

namespace zenterm {

AppContext::AppContext() : sockets_(std::make_unique<SocketRegistry>()) {}

AppContext::~AppContext() { MemFree(settings_.barScratch); }

}  // namespace zenterm
