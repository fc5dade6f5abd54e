// The rows of a list as the answers leave them, with a stamp that changes with every change: the
// window, which compares each list's rows with the lines it shows after every answer, can pass
// over a list whose rows and lines are both as they were at the last compare. Any access that
// can write counts as a change, taken when the access is made.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace deltrex {

class RowList {
 public:
  using Rows = std::vector<std::string>;
  using const_iterator = Rows::const_iterator;
  using iterator = Rows::iterator;

  RowList() = default;
  RowList(Rows rows) : rows_(std::move(rows)) {}   // implicit: a list is given its rows by `=`
  RowList(std::initializer_list<std::string> rows) : rows_(rows) {}
  RowList(const RowList& other) : rows_(other.rows_) {}
  RowList(RowList&& other) noexcept : rows_(std::move(other.rows_)) { other.Touch(); }
  RowList& operator=(const RowList& other) {
    rows_ = other.rows_;
    Touch();
    return *this;
  }
  RowList& operator=(RowList&& other) noexcept {
    rows_ = std::move(other.rows_);
    Touch();
    other.Touch();
    return *this;
  }
  RowList& operator=(Rows rows) {
    rows_ = std::move(rows);
    Touch();
    return *this;
  }
  RowList& operator=(std::initializer_list<std::string> rows) {
    rows_ = rows;
    Touch();
    return *this;
  }

  // Unique among all lists for the program's life; new with every change.
  std::uint64_t Stamp() const { return stamp_; }

  operator const Rows&() const { return rows_; }
  const Rows& All() const { return rows_; }
  std::size_t size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }
  const std::string& operator[](std::size_t i) const { return rows_[i]; }
  const std::string& at(std::size_t i) const { return rows_.at(i); }
  const std::string& front() const { return rows_.front(); }
  const std::string& back() const { return rows_.back(); }
  const_iterator begin() const { return rows_.begin(); }
  const_iterator end() const { return rows_.end(); }
  friend bool operator==(const RowList& a, const RowList& b) { return a.rows_ == b.rows_; }
  friend bool operator==(const RowList& a, const Rows& b) { return a.rows_ == b; }

  // The rows to change in place (sorted, spliced, handed to a function that fills them).
  Rows& Edit() {
    Touch();
    return rows_;
  }
  std::string& operator[](std::size_t i) {
    Touch();
    return rows_[i];
  }
  std::string& at(std::size_t i) {
    Touch();
    return rows_.at(i);
  }
  std::string& back() {
    Touch();
    return rows_.back();
  }
  iterator begin() {
    Touch();
    return rows_.begin();
  }
  iterator end() {
    Touch();
    return rows_.end();
  }
  void push_back(std::string row) {
    Touch();
    rows_.push_back(std::move(row));
  }
  void pop_back() {
    Touch();
    rows_.pop_back();
  }
  iterator insert(const_iterator at, std::string row) {
    Touch();
    return rows_.insert(at, std::move(row));
  }
  void clear() {
    Touch();
    rows_.clear();
  }
  iterator erase(const_iterator at) {
    Touch();
    return rows_.erase(at);
  }
  iterator erase(const_iterator first, const_iterator last) {
    Touch();
    return rows_.erase(first, last);
  }

 private:
  static std::uint64_t NextStamp() {
    static std::atomic<std::uint64_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed) + 1;
  }
  void Touch() { stamp_ = NextStamp(); }

  Rows rows_;
  std::uint64_t stamp_ = NextStamp();
};

}  // namespace deltrex
