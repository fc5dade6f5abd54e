// EMap: the foundation's chained hash map for 32-bit-like keys (numbers, handles, pointers),
// and the chain of zero-filled blocks its nodes come from.
//
// Bucket of a key: (key as u32) >> 4, modulo the bucket count (17 unless set). Nodes come
// from blocks of blockSize nodes and go back to a free list; the blocks are freed only when
// the map empties. Not locked: one thread per instance.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "analysis/core/mem_alloc.h"

namespace zenterm {

// One block of a chain: a link to the block allocated before it, then the elements.
struct alignas(std::max_align_t) EChainBlock {
  EChainBlock* next;
  void* data() { return this + 1; }
};

// Allocates a zero-filled block of n elements of the given size, links it in front of
// the chain and returns it; null when memory is exhausted.
EChainBlock* EChainBlockAlloc(EChainBlock*& head, int n, std::size_t size);
// Frees every block of the chain and empties the head.
void EChainBlockFree(EChainBlock*& head);

template <typename K, typename V>
class EMap {
  static_assert(std::is_trivially_copyable_v<K> && std::is_trivially_copyable_v<V>,
                "EMap holds plain keys and values");

  struct Node {
    Node* next;
    std::uint32_t hash;   // the bucket index
    K key;
    V value;
  };

 public:
  explicit EMap(int blockSize = 10) : blockSize_(blockSize > 0 ? blockSize : 10) {}
  ~EMap() { RemoveAll(); }
  EMap(const EMap&) = delete;
  EMap& operator=(const EMap&) = delete;

  int GetCount() const { return count_; }
  int GetBucketCount() const { return bucketCount_; }
  bool HasHashTable() const { return buckets_ != nullptr; }
  std::uint32_t GetBucketOf(K key) const { return HashOf(key); }

  // Sets the bucket count and, when allocateNow, allocates the table. Entries already in
  // the map are spread over the new table.
  void InitHashTable(int buckets, bool allocateNow = true) {
    if (buckets <= 0) return;
    Node* all = nullptr;
    for (int b = 0; buckets_ && b < bucketCount_; ++b) {
      while (Node* n = buckets_[b]) {
        buckets_[b] = n->next;
        n->next = all;
        all = n;
      }
    }
    MemFree(buckets_);
    buckets_ = nullptr;
    bucketCount_ = buckets;
    if (allocateNow || all) AllocateTable();
    while (Node* n = all) {
      all = n->next;
      n->hash = HashOf(n->key);
      n->next = buckets_[n->hash];
      buckets_[n->hash] = n;
    }
  }

  bool Lookup(K key, V& value) const {
    if (const Node* n = Find(key)) {
      value = n->value;
      return true;
    }
    return false;
  }

  // The value slot of key; a missing key is inserted with a zero value first.
  // Throws std::bad_alloc when no memory is left for the table or a node block.
  V& operator[](K key) {
    if (Node* n = Find(key)) return n->value;
    if (!buckets_) AllocateTable();
    Node* n = TakeNode();
    n->hash = HashOf(key);
    n->key = key;
    n->next = buckets_[n->hash];
    buckets_[n->hash] = n;
    ++count_;
    return n->value;
  }

  bool RemoveKey(K key) {
    if (!buckets_) return false;
    std::uint32_t h = HashOf(key);
    for (Node** link = &buckets_[h]; *link; link = &(*link)->next) {
      Node* n = *link;
      if (n->key == key) {
        *link = n->next;
        n->next = free_;
        free_ = n;
        if (--count_ == 0) RemoveAll();
        return true;
      }
    }
    return false;
  }

  void RemoveAll() {
    MemFree(buckets_);
    buckets_ = nullptr;
    EChainBlockFree(blocks_);
    free_ = nullptr;
    count_ = 0;
  }

 private:
  static std::uint32_t KeyBits(K key) {
    if constexpr (std::is_pointer_v<K>) {
      return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(key));
    } else {
      return static_cast<std::uint32_t>(key);
    }
  }
  std::uint32_t HashOf(K key) const {
    return (KeyBits(key) >> 4) % static_cast<std::uint32_t>(bucketCount_);
  }

  Node* Find(K key) const {
    if (!buckets_) return nullptr;
    for (Node* n = buckets_[HashOf(key)]; n; n = n->next) {
      if (n->key == key) return n;
    }
    return nullptr;
  }

  void AllocateTable() {
    buckets_ = static_cast<Node**>(MemAlloc(sizeof(Node*) * static_cast<std::size_t>(bucketCount_)));
    if (!buckets_) throw std::bad_alloc();
  }

  Node* TakeNode() {
    if (!free_) {
      EChainBlock* block = EChainBlockAlloc(blocks_, blockSize_, sizeof(Node));
      if (!block) throw std::bad_alloc();
      // Pushed from the last to the first, so the block's first node is handed out first.
      Node* nodes = static_cast<Node*>(block->data());
      for (int i = blockSize_ - 1; i >= 0; --i) {
        nodes[i].next = free_;
        free_ = &nodes[i];
      }
    }
    Node* n = free_;
    free_ = n->next;
    n->key = K{};
    n->value = V{};
    return n;
  }

  Node** buckets_ = nullptr;
  int bucketCount_ = 17;
  int count_ = 0;
  Node* free_ = nullptr;
  EChainBlock* blocks_ = nullptr;
  int blockSize_;
};

}  // namespace zenterm
