// Steps that the series functions (moving windows, recursions, whole series) take on top of
// their call-site caches. GUI thread only, as the caches.
#pragma once

#include <cstdint>

#include "analysis/formula/call_site_cache.h"

namespace zenterm {

// The pass ends at this bar: a node made now would be discarded at once.
inline bool IsLastBarOfPass(const IndexCalcContext& context) { return context.BarIndex + 1 >= context.BarCount; }

// The node of the call site when it served an earlier bar of this pass, so that it can be
// carried forward over the bars in between; a node that served this bar or a later one is
// discarded. Null when there is none.
template <typename Node>
Node* FindEarlier(CallSiteCache& cache, const IndexCalcContext& context, const CZkIndexFunctionParam* key) {
  Node* node = cache.Find<Node>(key);
  if (node && node->LastBar >= context.BarIndex) {
    cache.Discard(node);
    return nullptr;
  }
  return node;
}

}  // namespace zenterm
