// The engine's own chained hash maps from text keys to untyped values: the order, fill, position,
// contract and commodity tables and the automatic-order registries. Keys are compared byte for
// byte (GBK as stored, case-sensitive); new items go to the head of their bucket's chain, so the
// newest of equal keys comes first. Not thread-safe: the owner locks. Values stay the caller's.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace corvord {

struct TStr2PtrItem {
  std::unique_ptr<TStr2PtrItem> next;
  std::string key;
  void* value = nullptr;
};

class TCustomStr2PtrMap {
 public:
  // fn(key, value, continue): set continue to false to stop the walk.
  using ItemFn = std::function<void(std::string_view key, void* value, bool& goOn)>;

  explicit TCustomStr2PtrMap(int bucketCount);
  virtual ~TCustomStr2PtrMap();
  TCustomStr2PtrMap(const TCustomStr2PtrMap&) = delete;
  TCustomStr2PtrMap& operator=(const TCustomStr2PtrMap&) = delete;

  // Replaces the value of the first item with the key and returns the old value; otherwise
  // inserts a new item at the head of the key's chain and returns nullptr.
  void* Put(std::string_view key, void* value);
  virtual void Remove(std::string_view key) = 0;
  // Frees every item; the values are untouched.
  void Clear();
  // Every item, bucket by bucket from bucket 0, each chain from its head; false when fn stopped.
  bool ForEach(const ItemFn& fn) const;
  // Appends every value in the order of ForEach.
  void GetValues(std::vector<void*>& list) const;

  int BucketCount() const { return static_cast<int>(buckets_.size()); }
  // The bucket of a key: h = (h rotated left by 2) XOR byte over the key's bytes, modulo the count.
  static std::uint32_t HashOf(std::string_view key);
  int BucketOf(std::string_view key) const { return static_cast<int>(HashOf(key) % buckets_.size()); }
  // Items in the map.
  int Count() const { return count_; }
  // The keys of one bucket's chain from its head: what a caller's order relies on.
  std::vector<std::string> ChainKeys(int bucket) const;

 protected:
  std::unique_ptr<TStr2PtrItem>& Head(std::string_view key) { return buckets_[static_cast<std::size_t>(BucketOf(key))]; }
  const TStr2PtrItem* HeadOf(std::string_view key) const { return buckets_[static_cast<std::size_t>(BucketOf(key))].get(); }
  void InsertAtHead(std::string_view key, void* value);
  // Unlinks every item of the key's chain that the predicate picks (all when many is true,
  // else the first); how many went.
  int RemoveWhere(std::string_view key, const std::function<bool(const TStr2PtrItem&)>& pick, bool many);

 private:
  std::vector<std::unique_ptr<TStr2PtrItem>> buckets_;
  int count_ = 0;
};

// One value per key (as long as the owner stores through Put).
class TStr2PtrMap : public TCustomStr2PtrMap {
 public:
  using TCustomStr2PtrMap::TCustomStr2PtrMap;
  // The value of the key, nullptr when absent.
  void* Get(std::string_view key) const;
  // Frees the first item with the key.
  void Remove(std::string_view key) override;
};

// Several values under one key, newest first.
class TMultStr2PtrMap : public TCustomStr2PtrMap {
 public:
  using ValueFn = std::function<void(void* value, bool& goOn)>;
  using TCustomStr2PtrMap::TCustomStr2PtrMap;

  // 1 when added at the head of the chain, 0 when that very pair is present already.
  int Add(std::string_view key, void* value);
  // Frees every item with the key.
  void Remove(std::string_view key) override;
  // Frees the one item with the key and the value.
  void RemoveValue(std::string_view key, void* value);
  // Each value under the key, newest first, until fn clears continue; false when it did.
  bool ForEachOf(std::string_view key, const ValueFn& fn) const;
  // The oldest value under the key (nullptr when none); count gets how many there are.
  void* CountOf(std::string_view key, int& count) const;
};

}  // namespace corvord
