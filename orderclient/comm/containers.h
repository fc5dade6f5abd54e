// Stands in for the outside container library the engine used (a string-keyed hash map, a hash
// set of pointers and a double-ended queue of pointers), over the standard containers.
// None of them locks: the owner locks around them. None owns what it holds.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace corvord {

// Hashes text keys so that lookups by std::string_view need no copy of the key.
struct TextKeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Text key (GBK bytes, case-sensitive) to object.
class YStrHashMap {
 public:
  // Stores the object under the key; an existing key keeps its first object, as the library did.
  void Put(std::string_view key, void* object) { map_.try_emplace(std::string(key), object); }
  // True with the object when the key is present; false and nullptr otherwise.
  bool Locate(std::string_view key, void*& object) const {
    auto it = map_.find(key);
    object = it == map_.end() ? nullptr : it->second;
    return it != map_.end();
  }
  void Reserve(std::size_t n) { map_.reserve(n); }
  std::size_t Count() const { return map_.size(); }

 private:
  std::unordered_map<std::string, void*, TextKeyHash, std::equal_to<>> map_;
};

// A set of pointers.
class YPtrIntHashSet {
 public:
  void Add(void* p) { set_.insert(p); }
  bool Contains(void* p) const { return set_.count(p) != 0; }
  void Remove(void* p) { set_.erase(p); }
  int Count() const { return static_cast<int>(set_.size()); }
  // Some member, nullptr when the set is empty.
  void* First() const { return set_.empty() ? nullptr : *set_.begin(); }
  void Reserve(std::size_t n) { set_.reserve(n); }

 private:
  std::unordered_set<void*> set_;
};

// A double-ended queue of pointers to T.
template <class T>
class YList {
 public:
  bool IsEmpty() const { return items_.empty(); }
  void PushBack(T* p) { items_.push_back(p); }
  // The front (back) item, removed; nullptr when empty.
  T* PopFront() {
    if (items_.empty()) return nullptr;
    T* p = items_.front();
    items_.pop_front();
    return p;
  }
  T* PopBack() {
    if (items_.empty()) return nullptr;
    T* p = items_.back();
    items_.pop_back();
    return p;
  }
  void Clear() { items_.clear(); }
  std::size_t Size() const { return items_.size(); }

 private:
  std::deque<T*> items_;
};

}  // namespace corvord
