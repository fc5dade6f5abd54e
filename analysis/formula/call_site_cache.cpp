#include "analysis/formula/call_site_cache.h"

namespace zenterm {
namespace {

// Every list that ever held a node, so that the pools can be emptied before they go.
CallSiteCache* registeredLists = nullptr;

}  // namespace

void CallSiteCache::Register() {
  if (registered_) return;
  registered_ = true;
  nextList_ = registeredLists;
  registeredLists = this;
}

void CallSiteCache::ClearAll() {
  for (CallSiteCache* list = registeredLists; list; list = list->nextList_) list->Clear();
}

void CallSiteCache::Purge(std::int32_t passSerial) {
  if (head_ && head_->PassSerial != static_cast<std::uint32_t>(passSerial)) Clear();
}

CallSiteCacheNode* CallSiteCache::Find(const CZkIndexFunctionParam* key) const {
  for (CallSiteCacheNode* n = head_; n; n = n->Next) {
    if (n->Key == key) return n;
  }
  return nullptr;
}

CallSiteCacheNode* CallSiteCache::FindConsecutive(const IndexCalcContext& context, const CZkIndexFunctionParam* key) {
  CallSiteCacheNode* n = Find(key);
  if (!n) return nullptr;
  if (context.BarIndex == n->LastBar + 1) return n;
  Discard(n);
  return nullptr;
}

void CallSiteCache::Discard(CallSiteCacheNode* node) {
  if (!node) return;
  for (CallSiteCacheNode** link = &head_; *link; link = &(*link)->Next) {
    if (*link == node) {
      *link = node->Next;
      break;
    }
  }
  if (release_) release_(node);
  if (EBufferPool* pool = pool_()) pool->Free(node);
}

CallSiteCacheNode* CallSiteCache::NewNode(const IndexCalcContext& context, const CZkIndexFunctionParam* key,
                                          std::size_t size) {
  EBufferPool* pool = pool_();
  if (!pool || pool->BlockSize < size) return nullptr;
  auto* node = static_cast<CallSiteCacheNode*>(pool->Alloc());
  if (!node) return nullptr;
  node->PassSerial = static_cast<std::uint32_t>(context.PassSerial);
  node->Next = nullptr;
  node->Key = key;
  node->LastBar = context.BarIndex;
  return node;
}

void CallSiteCache::Append(CallSiteCacheNode* node) {
  Register();
  node->Next = nullptr;
  CallSiteCacheNode** link = &head_;
  while (*link) link = &(*link)->Next;
  *link = node;
}

void CallSiteCache::FinishBar(CallSiteCacheNode* node, const IndexCalcContext& context) {
  if (context.BarIndex + 1 >= context.BarCount) {
    Discard(node);
  } else {
    node->LastBar = context.BarIndex;
  }
}

void CallSiteCache::Clear() {
  while (head_) Discard(head_);
}

int CallSiteCache::NodeCount() const {
  int n = 0;
  for (CallSiteCacheNode* node = head_; node; node = node->Next) ++n;
  return n;
}

}  // namespace zenterm
