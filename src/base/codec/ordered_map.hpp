// Maps of string keys to values kept in insertion order, as the manifest's maps are. Filled by
// a reader they hold the table's keys in ascending byte-wise order; an entry added later goes to
// the end. Small maps are searched in place; past a few entries a hash index beside the order
// finds keys, so filling a map stays linear however many keys a file holds.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace base::codec {

template <class V> class OrderedMap {
public:
  using value_type = std::pair<std::string, V>;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  OrderedMap() = default;
  OrderedMap(std::initializer_list<value_type> entries) {
    for (const auto& entry : entries)
      insert_or_assign(entry.first, entry.second);
  }

  // A key already present keeps its place and takes the new value.
  void insert_or_assign(std::string key, V value) {
    if (V* existing = find(key)) {
      *existing = std::move(value);
      return;
    }
    entries_.emplace_back(std::move(key), std::move(value));
    if (!index_.empty()) {
      index_.emplace(entries_.back().first, entries_.size() - 1);
    } else if (entries_.size() == kIndexedFrom) {
      for (std::size_t i = 0; i < entries_.size(); ++i)
        index_.emplace(entries_[i].first, i);
    }
  }

  V* find(std::string_view key) {
    if (!index_.empty()) {
      auto it = index_.find(key);
      return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    for (auto& entry : entries_) {
      if (entry.first == key)
        return &entry.second;
    }
    return nullptr;
  }
  const V* find(std::string_view key) const { return const_cast<OrderedMap*>(this)->find(key); }

  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }
  void clear() {
    entries_.clear();
    index_.clear();
  }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  const value_type& operator[](std::size_t i) const { return entries_[i]; }

  friend bool operator==(const OrderedMap& a, const OrderedMap& b) {
    return a.entries_ == b.entries_;
  }

private:
  // Below this many entries a scan is cheaper than hashing.
  static constexpr std::size_t kIndexedFrom = 16;

  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const noexcept {
      return std::hash<std::string_view>{}(key);
    }
  };

  std::vector<value_type> entries_;
  // Key to position in `entries_`; empty until the map reaches `kIndexedFrom` entries.
  std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>> index_;
};

} // namespace base::codec
