// What the host delivers to a module at samples of a run, kept in time order
// once, as it is added, and walked with a cursor: a block takes only what
// falls in it, never rescanning or sorting the rest.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace host {

template <class Item>
class Schedule {
 public:
  struct Entry {
    int64_t at;
    Item item;
  };

  // After every entry of the same or an earlier time, so entries of one time
  // keep the order they were added in. A time already passed is due next.
  void add(int64_t at, Item item) {
    compact();
    auto pos = std::upper_bound(entries_.begin() + static_cast<std::ptrdiff_t>(next_), entries_.end(), at,
                                [](int64_t t, const Entry& e) { return t < e.at; });
    entries_.insert(pos, Entry{at, std::move(item)});
  }

  // The next entry due before `end`, taken off; false when there is none.
  bool pop(int64_t end, Entry* out) {
    if (next_ >= entries_.size() || entries_[next_].at >= end)
      return false;
    *out = std::move(entries_[next_++]);
    return true;
  }

  bool dueBefore(int64_t end) const { return next_ < entries_.size() && entries_[next_].at < end; }
  int64_t nextAt() const { return next_ < entries_.size() ? entries_[next_].at : INT64_MAX; }
  bool empty() const { return next_ >= entries_.size(); }
  size_t size() const { return entries_.size() - next_; }
  void clear() {
    entries_.clear();
    next_ = 0;
  }

 private:
  // Entries already taken are dropped now and then, not on every take.
  void compact() {
    if (next_ > 64 && next_ * 2 > entries_.size()) {
      entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(next_));
      next_ = 0;
    }
  }

  std::vector<Entry> entries_;
  size_t next_ = 0;
};

}  // namespace host
