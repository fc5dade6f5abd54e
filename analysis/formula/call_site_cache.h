// The per-call-site caches of the series functions. Each such function keeps one list of
// nodes; a node remembers what the function computed for one call site (its first argument)
// up to a bar, so the next bar of the same pass costs one step instead of a whole window.
// Nodes are blocks of the function pools and live for one pass at most. GUI thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "analysis/formula/buffer_pool.h"
#include "analysis/formula/expression.h"

namespace zenterm {

// The header every node starts with.
struct CallSiteCacheNode {
  std::uint32_t PassSerial;           // pass that created the node
  CallSiteCacheNode* Next;
  const CZkIndexFunctionParam* Key;   // the call's first argument
  std::uint32_t LastBar;              // bar of the last evaluation served
};

inline constexpr int kRingSize = 1024;
inline constexpr int kStatRingSize = 8192;
inline constexpr int kPairRingSize = 512;

// SUM, COUNT, MA, WMA, HHV, LLV (WindowPool).
struct RingCacheNode : CallSiteCacheNode {
  std::uint32_t RingStart;
  std::uint32_t Length;   // the window N the ring was filled for (0: every bar); fills padding
  double Ring[kRingSize];
  double Running;
};

// CROSS, LONGCROSS (WindowPool).
struct PairRingCacheNode : CallSiteCacheNode {
  std::uint32_t RingStart;
  double RingA[kPairRingSize];
  double RingB[kPairRingSize];
};

// AVEDEV, DEVSQ, VAR, VARP (StatisticsPool).
struct StatRingCacheNode : CallSiteCacheNode {
  std::uint32_t RingStart;
  std::uint32_t Length;   // the window N the ring was filled for (0: every bar); fills padding
  double Ring[kStatRingSize];
};

// SMA, DMA, EMA, VALUEWHEN, BARSLAST, BARSSINCE (StatePool).
struct ValueCacheNode : CallSiteCacheNode {
  double Value;
};

// SAR, SAR_ZENTRIK (StatePool).
struct SarCacheNode : CallSiteCacheNode {
  std::int32_t State;   // 2 rising, -2 falling, 1 turning up, -1 turning down
  double Extreme;
  double Acceleration;
  double Stop;
};

// ZIG (StatePool); LastBar unused. Points: PointCount pairs {bar, integer price}, MemAlloc.
struct ZigCacheNode : CallSiteCacheNode {
  std::uint32_t PointCount;
  std::uint32_t* Points;
};

// BACKSET, FILTER (StatePool); LastBar unused. Mask: one bit per bar, MemAlloc.
struct MaskCacheNode : CallSiteCacheNode {
  std::uint8_t* Mask;
};

// One function's list of nodes with the steps every series function follows per call:
//   cache.Purge(ctx.PassSerial);                        // nodes of an earlier pass go
//   if (auto* n = cache.FindConsecutive<Node>(ctx, arg)) { step n; cache.FinishBar(n, ctx); }
//   else { compute in full; if (auto* n = cache.New<Node>(ctx, arg)) { store; cache.Append(n);
//          cache.FinishBar(n, ctx); } }
// The lists are process-wide objects of their function's file (constant-initialised).
// A list joins the set that FreeFunctionPools empties with its first node.
class CallSiteCache {
 public:
  using PoolFn = EBufferPool* (*)();
  // Frees what a node owns besides its block (the arrays of ZIG, BACKSET and FILTER).
  using ReleaseFn = void (*)(CallSiteCacheNode* node);

  constexpr CallSiteCache(PoolFn pool, ReleaseFn release = nullptr) : pool_(pool), release_(release) {}
  // Returns the nodes and leaves the lists that FreeFunctionPools empties.
  ~CallSiteCache();
  CallSiteCache(const CallSiteCache&) = delete;
  CallSiteCache& operator=(const CallSiteCache&) = delete;

  // When the first node belongs to another pass, every node is returned to the pool.
  // The steps a series function takes at every bar are inline.
  void Purge(std::int32_t passSerial) {
    if (head_ && head_->PassSerial != static_cast<std::uint32_t>(passSerial)) Clear();
  }
  // The node of the call site, or null.
  CallSiteCacheNode* Find(const CZkIndexFunctionParam* key) const {
    CallSiteCacheNode* n = head_;
    while (n && n->Key != key) n = n->Next;
    return n;
  }
  // The node of the call site when it served the bar just before this one; a node that did
  // not is discarded. Null when there is none to continue from.
  CallSiteCacheNode* FindConsecutive(const IndexCalcContext& context, const CZkIndexFunctionParam* key) {
    CallSiteCacheNode* n = Find(key);
    if (!n || context.BarIndex == n->LastBar + 1) return n;
    Discard(n);
    return nullptr;
  }
  // Unlinks the node and returns it (with what it owns) to the pool.
  void Discard(CallSiteCacheNode* node);
  // A block of the pool with the header set for this pass, call site and bar, not linked
  // yet; null when the pool has none or its blocks are smaller than size (the function then
  // computes without a cache).
  CallSiteCacheNode* NewNode(const IndexCalcContext& context, const CZkIndexFunctionParam* key, std::size_t size);
  // Links the node at the end of the list.
  void Append(CallSiteCacheNode* node);
  // Records the bar as served; at the last bar of the pass the node is discarded instead.
  void FinishBar(CallSiteCacheNode* node, const IndexCalcContext& context) {
    if (context.BarIndex + 1 >= context.BarCount) {
      Discard(node);
    } else {
      node->LastBar = context.BarIndex;
    }
  }
  // Returns every node.
  void Clear();
  bool Empty() const { return head_ == nullptr; }
  int NodeCount() const;

  template <typename Node>
  Node* FindConsecutive(const IndexCalcContext& context, const CZkIndexFunctionParam* key) {
    return static_cast<Node*>(FindConsecutive(context, key));
  }
  template <typename Node>
  Node* Find(const CZkIndexFunctionParam* key) const {
    return static_cast<Node*>(Find(key));
  }
  template <typename Node>
  Node* New(const IndexCalcContext& context, const CZkIndexFunctionParam* key) {
    return static_cast<Node*>(NewNode(context, key, sizeof(Node)));
  }

  // Empties every list that ever held a node (before the pools go).
  static void ClearAll();

 private:
  void Register();
  void Unregister();

  PoolFn pool_;
  ReleaseFn release_;
  CallSiteCacheNode* head_ = nullptr;
  CallSiteCache* nextList_ = nullptr;
  bool registered_ = false;
};

}  // namespace zenterm
