/*
 * Manages each function's list of cached nodes and the chain of lists that ClearAll empties.
 * NewNode returns an unlinked block, Append links it and registers its list, and Discard unlinks
 * and frees it.
 */
#include "analysis/formula/call_site_cache.h"

namespace zenterm {
namespace {

// Every list that ever held a node, so that the pools can be emptied before they go.
CallSiteCache* registeredLists = nullptr;

}  // namespace

void CallSiteCache::Register() {
  // Linking the first list again would point nextList_ at itself, and ClearAll would loop forever.
  if (registered_) return;
  registered_ = true;
  nextList_ = registeredLists;
  registeredLists = this;
}

void CallSiteCache::Unregister() {
  if (!registered_) return;
  for (CallSiteCache** link = &registeredLists; *link; link = &(*link)->nextList_) {
    if (*link == this) {
      *link = nextList_;
      break;
    }
  }
  registered_ = false;
  nextList_ = nullptr;
}

CallSiteCache::~CallSiteCache() {
  Clear();
  Unregister();
}

void CallSiteCache::ClearAll() {
  for (CallSiteCache* list = registeredLists; list; list = list->nextList_) list->Clear();
}

void CallSiteCache::Discard(CallSiteCacheNode* node) {
  if (!node) return;
  for (CallSiteCacheNode** link = &head_; *link; link = &(*link)->Next) {
    if (*link == node) {
      *link = node->Next;
      break;
    }
  }
  // Runs before Free because the callback reads the node; a node never appended gets here too.
  if (release_) release_(node);
  if (EBufferPool* pool = pool_()) pool->Free(node);
}

CallSiteCacheNode* CallSiteCache::NewNode(const IndexCalcContext& context, const CZkIndexFunctionParam* key,
                                          std::size_t size) {
  EBufferPool* pool = pool_();
  if (!pool || pool->BlockSize < size) return nullptr;
  auto* node = static_cast<CallSiteCacheNode*>(pool->Alloc());
  if (!node) return nullptr;
  // Same cast as in Purge, so a negative serial still compares equal.
  node->PassSerial = static_cast<std::uint32_t>(context.PassSerial);
  node->Next = nullptr;
  node->Key = key;
  node->LastBar = context.BarIndex;
  return node;
}

void CallSiteCache::Append(CallSiteCacheNode* node) {
  Register();
  node->Next = nullptr;
  // Adding at the tail keeps the oldest node at the head, the only one whose serial Purge checks.
  CallSiteCacheNode** link = &head_;
  while (*link) link = &(*link)->Next;
  *link = node;
}

// Ends because Discard moves head_ on; the list stays registered.
void CallSiteCache::Clear() {
  while (head_) Discard(head_);
}

int CallSiteCache::NodeCount() const {
  int n = 0;
  for (CallSiteCacheNode* node = head_; node; node = node->Next) ++n;
  return n;
}

}  // namespace zenterm
