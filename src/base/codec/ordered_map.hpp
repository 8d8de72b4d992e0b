// The manifest's maps: string keys to values, kept in insertion order. Filled by a reader they
// hold the table's keys in ascending byte-wise order; an entry added later goes to the end.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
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
  }

  V* find(std::string_view key) {
    for (auto& entry : entries_) {
      if (entry.first == key)
        return &entry.second;
    }
    return nullptr;
  }
  const V* find(std::string_view key) const { return const_cast<OrderedMap*>(this)->find(key); }

  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }
  void clear() { entries_.clear(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  const value_type& operator[](std::size_t i) const { return entries_[i]; }

  friend bool operator==(const OrderedMap&, const OrderedMap&) = default;

private:
  std::vector<value_type> entries_;
};

} // namespace base::codec
