#include "analysis/core/app_context.h"

#include "analysis/core/mem_alloc.h"

namespace zenterm {

AppContext::AppContext() = default;

AppContext::~AppContext() { MemFree(settings_.barScratch); }

}  // namespace zenterm
