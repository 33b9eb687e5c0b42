#pragma once
// Collections that own their items, with the capacity limit of 16 380
// items, and sorted collections with binary search.

#include <algorithm>
#include <memory>
#include <vector>

#include "toolkit/Memory.h"

namespace toolkit {

inline constexpr int kMaxCollectionSize = 16380;

enum class TCollStatus { ok, overflow, lowMemory, indexError, duplicate };

template <class T>
class TCollection {
 public:
  TCollection() = default;
  virtual ~TCollection() = default;
  TCollection(const TCollection&) = delete;
  TCollection& operator=(const TCollection&) = delete;

  int Count() const { return static_cast<int>(items_.size()); }
  bool IsFull() const { return Count() >= kMaxCollectionSize; }
  T* At(int i) const { return (i >= 0 && i < Count()) ? items_[static_cast<std::size_t>(i)].get() : nullptr; }

  // Appends; refuses when full or when memory is low (the item is then
  // disposed).
  TCollStatus Insert(std::unique_ptr<T> item) { return AtInsert(Count(), std::move(item)); }
  TCollStatus AtInsert(int index, std::unique_ptr<T> item) {
    if (index < 0 || index > Count()) return TCollStatus::indexError;
    if (IsFull()) return TCollStatus::overflow;
    if (LowMemory()) return TCollStatus::lowMemory;
    items_.insert(items_.begin() + index, std::move(item));
    return TCollStatus::ok;
  }
  std::unique_ptr<T> AtRemove(int index) {
    if (index < 0 || index >= Count()) return nullptr;
    std::unique_ptr<T> out = std::move(items_[static_cast<std::size_t>(index)]);
    items_.erase(items_.begin() + index);
    return out;
  }
  void AtFree(int index) { AtRemove(index); }
  void FreeAll() { items_.clear(); }
  int IndexOf(const T* item) const {
    for (int i = 0; i < Count(); ++i) {
      if (items_[static_cast<std::size_t>(i)].get() == item) return i;
    }
    return -1;
  }
  template <class F>
  T* FirstThat(F pred) const {
    for (const auto& p : items_) {
      if (pred(*p)) return p.get();
    }
    return nullptr;
  }
  template <class F>
  void ForEach(F fn) const {
    for (const auto& p : items_) fn(*p);
  }

 protected:
  std::vector<std::unique_ptr<T>> items_;
};

template <class T>
class TSortedCollection : public TCollection<T> {
 public:
  // Negative, zero or positive as a sorts before, with or after b.
  virtual int Compare(const T& a, const T& b) const = 0;
  bool duplicates = false;

  // True when an item equal to key exists; index is where it is or where it
  // would go (after existing equal items when duplicates are allowed).
  bool Search(const T& key, int& index) const {
    int lo = 0;
    int hi = this->Count() - 1;
    bool found = false;
    while (lo <= hi) {
      int mid = (lo + hi) / 2;
      int c = Compare(*this->items_[static_cast<std::size_t>(mid)], key);
      if (c < 0) {
        lo = mid + 1;
      } else {
        hi = mid - 1;
        if (c == 0) {
          found = true;
          if (!duplicates) lo = mid;
        }
      }
    }
    index = lo;
    return found;
  }

  TCollStatus Insert(std::unique_ptr<T> item) {
    int index = 0;
    if (Search(*item, index)) {
      if (!duplicates) return TCollStatus::duplicate;
      // Equal items keep the order they came in.
      while (index < this->Count() && Compare(*this->items_[static_cast<std::size_t>(index)], *item) == 0) ++index;
    }
    return this->AtInsert(index, std::move(item));
  }
};

}  // namespace toolkit
