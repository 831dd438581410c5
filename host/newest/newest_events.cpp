/*
 * Builds event records for process, each entry owning its payload either inline in the record or
 * in an external byte vector. head copies every entry into a separate array and links the copies
 * in order, so those pointers hold only until the list changes or head runs again. take hands the
 * entries to a scheduler, and slice cuts out a time window and orders it by time.
 */
#include "newest_events.h"

#include <algorithm>
#include <cstring>

namespace host {

EventList& EventList::add(int64_t time, int32_t type, int32_t pinId, const void* data, int32_t size, Data where) {
  Entry e{time, TimedEvent{}, {}, false};
  e.event.eventType = type;
  e.event.pinId = pinId;
  e.event.dataSize = size;
  auto bytes = static_cast<const uint8_t*>(data);
  // A payload larger than the inline area goes external even when Inline was asked for, so no size
  // is ever cut short.
  if (where == Data::External || size > static_cast<int32_t>(sizeof e.event.inlineData)) {
    e.external.assign(bytes, bytes + size);
    e.useExternal = true;
  } else if (size > 0) {
    std::memcpy(e.event.inlineData, bytes, size);
  }
  return add(std::move(e));
}

EventList& EventList::add(Entry entry) {
  entries_.push_back(std::move(entry));
  return *this;
}

EventList& EventList::intValue(int64_t time, int32_t pinId, int32_t value, Data where) {
  return add(time, kEventPinValue, pinId, &value, sizeof value, where);
}

EventList& EventList::floatValue(int64_t time, int32_t pinId, float value, Data where) {
  return add(time, kEventPinValue, pinId, &value, sizeof value, where);
}

EventList& EventList::streamStart(int64_t time, int32_t pinId) {
  return add(time, kEventStreamStart, pinId, nullptr, 0, Data::Inline);
}

EventList& EventList::streamStop(int64_t time, int32_t pinId) {
  return add(time, kEventStreamStop, pinId, nullptr, 0, Data::Inline);
}

EventList& EventList::midi(int64_t time, int32_t pinId, std::vector<uint8_t> bytes, Data where) {
  return add(time, kEventMidi, pinId, bytes.data(), static_cast<int32_t>(bytes.size()), where);
}

EventList& EventList::start(int64_t time) { return add(time, kEventStart, 0, nullptr, 0, Data::Inline); }

EventList& EventList::raw(int64_t time, const TimedEvent& event, const std::vector<uint8_t>* external) {
  Entry e{time, event, {}, external != nullptr};
  if (external)
    e.external = *external;
  return add(std::move(e));
}

std::vector<EventList::Entry> EventList::take() {
  std::vector<Entry> out;
  out.swap(entries_);
  return out;
}

TimedEvent* EventList::head() {
  linked_.clear();
  linked_.reserve(entries_.size());
  for (Entry& e : entries_) {
    TimedEvent t = e.event;
    // The record carries only a 32-bit delta, so entry times must already be block-relative, as
    // takeDue and slice make them.
    t.timeDelta = static_cast<int32_t>(e.time);
    if (e.useExternal)
      t.externalData = e.external.data();
    t.next = nullptr;
    linked_.push_back(t);
  }
  // Links are set only after every push_back, because a push could reallocate and move earlier
  // records.
  for (size_t i = 0; i + 1 < linked_.size(); ++i)
    linked_[i].next = &linked_[i + 1];
  return linked_.empty() ? nullptr : linked_.data();
}

EventList EventList::slice(int64_t from, int64_t to) const {
  EventList out;
  for (const Entry& e : entries_)
    if (e.time >= from && e.time < to) {
      out.entries_.push_back(e);
      out.entries_.back().time -= from;
    }
  // Sorting happens after the copy, so out-of-order adds still come out ordered; e.g. entries at
  // 5, 2 and 5 sliced from 0 give 2, 5, 5, with the two 5s in the order they were added.
  std::stable_sort(out.entries_.begin(), out.entries_.end(),
                   [](const Entry& a, const Entry& b) { return a.time < b.time; });
  return out;
}

}  // namespace host
