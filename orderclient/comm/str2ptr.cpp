/*
 * Chained hash table whose buckets own their items through unique_ptr links, while the stored void
 * pointers are merely carried. A key hashes to one bucket, and lookups, inserts and removals work
 * on that chain alone; ForEach, GetValues and Clear go through all buckets. Insertion runs through
 * InsertAtHead and keyed removal through RemoveWhere, so count_ stays in step, and the two derived
 * maps differ in how they treat a repeated key.
 */
#include "orderclient/comm/str2ptr.h"

namespace corvord {

// At least one bucket is kept, since BucketOf divides by the bucket count.
TCustomStr2PtrMap::TCustomStr2PtrMap(int bucketCount) : buckets_(static_cast<std::size_t>(bucketCount < 1 ? 1 : bucketCount)) {}

TCustomStr2PtrMap::~TCustomStr2PtrMap() { Clear(); }

std::uint32_t TCustomStr2PtrMap::HashOf(std::string_view key) {
  std::uint32_t h = 0;
  // The cast keeps bytes above 0x7F from sign-extending into the upper bits. For "ab" h is 0x61,
  // then 0x184 ^ 0x62 = 0x1E6.
  for (char c : key) h = ((h << 2) | (h >> 30)) ^ static_cast<std::uint8_t>(c);
  return h;
}

void* TCustomStr2PtrMap::Put(std::string_view key, void* value) {
  for (TStr2PtrItem* it = Head(key).get(); it; it = it->next.get())
    if (it->key == key) {
      void* old = it->value;
      it->value = value;
      return old;
    }
  InsertAtHead(key, value);
  return nullptr;
}

void TCustomStr2PtrMap::InsertAtHead(std::string_view key, void* value) {
  auto item = std::make_unique<TStr2PtrItem>();
  item->key = std::string(key);
  item->value = value;
  std::unique_ptr<TStr2PtrItem>& head = Head(key);
  // The old chain moves into the new item first; assigning head before that would free the chain.
  item->next = std::move(head);
  head = std::move(item);
  ++count_;
}

int TCustomStr2PtrMap::RemoveWhere(std::string_view key, const std::function<bool(const TStr2PtrItem&)>& pick,
                                    bool many) {
  int removed = 0;
  // link addresses the pointer that owns the current item, so a head and an inner item unlink
  // alike.
  std::unique_ptr<TStr2PtrItem>* link = &Head(key);
  while (*link) {
    if ((*link)->key == key && pick(**link)) {
      // gone keeps the item alive while its next is moved out; link stays put, so the successor is
      // tested next.
      std::unique_ptr<TStr2PtrItem> gone = std::move(*link);
      *link = std::move(gone->next);
      ++removed;
      --count_;
      if (!many) break;
    } else {
      link = &(*link)->next;
    }
  }
  return removed;
}

void TCustomStr2PtrMap::Clear() {
  // Unlinked one by one: a long chain must not free itself recursively.
  for (auto& head : buckets_)
    while (head) head = std::move(head->next);
  count_ = 0;
}

bool TCustomStr2PtrMap::ForEach(const ItemFn& fn) const {
  bool goOn = true;
  for (const auto& head : buckets_)
    for (const TStr2PtrItem* it = head.get(); it; it = it->next.get()) {
      // fn must not free the item it is given, because the walk reads its next pointer afterwards.
      fn(it->key, it->value, goOn);
      if (!goOn) return false;
    }
  return true;
}

void TCustomStr2PtrMap::GetValues(std::vector<void*>& list) const {
  for (const auto& head : buckets_)
    for (const TStr2PtrItem* it = head.get(); it; it = it->next.get()) list.push_back(it->value);
}

std::vector<std::string> TCustomStr2PtrMap::ChainKeys(int bucket) const {
  std::vector<std::string> keys;
  if (bucket < 0 || bucket >= BucketCount()) return keys;
  for (const TStr2PtrItem* it = buckets_[static_cast<std::size_t>(bucket)].get(); it; it = it->next.get())
    keys.push_back(it->key);
  return keys;
}

void* TStr2PtrMap::Get(std::string_view key) const {
  for (const TStr2PtrItem* it = HeadOf(key); it; it = it->next.get())
    if (it->key == key) return it->value;
  // A stored nullptr gives the same answer as an absent key.
  return nullptr;
}

void TStr2PtrMap::Remove(std::string_view key) {
  RemoveWhere(key, [](const TStr2PtrItem&) { return true; }, false);
}

int TMultStr2PtrMap::Add(std::string_view key, void* value) {
  for (const TStr2PtrItem* it = HeadOf(key); it; it = it->next.get())
    if (it->key == key && it->value == value) return 0;
  InsertAtHead(key, value);
  return 1;
}

void TMultStr2PtrMap::Remove(std::string_view key) {
  RemoveWhere(key, [](const TStr2PtrItem&) { return true; }, true);
}

void TMultStr2PtrMap::RemoveValue(std::string_view key, void* value) {
  // One match is enough for pairs stored through Add, which refuses a repeated pair.
  RemoveWhere(key, [value](const TStr2PtrItem& it) { return it.value == value; }, false);
}

bool TMultStr2PtrMap::ForEachOf(std::string_view key, const ValueFn& fn) const {
  bool goOn = true;
  for (const TStr2PtrItem* it = HeadOf(key); it; it = it->next.get())
    if (it->key == key) {
      fn(it->value, goOn);
      if (!goOn) return false;
    }
  return true;
}

void* TMultStr2PtrMap::CountOf(std::string_view key, int& count) const {
  void* last = nullptr;
  count = 0;
  for (const TStr2PtrItem* it = HeadOf(key); it; it = it->next.get())
    if (it->key == key) {
      // Matches come newest first, so the final overwrite leaves the oldest.
      last = it->value;
      ++count;
    }
  return last;
}

}  // namespace corvord
