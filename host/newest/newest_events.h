// A builder for the newest generation's event lists as the host hands
// them to process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "newest_abi.h"

namespace host {

// Builds the list process takes. Events keep the order they were added in;
// times are 64-bit so a runner can schedule at absolute samples.
class EventList {
 public:
  enum class Data { Inline, External };
  // One event with its own copy of any external data.
  struct Entry {
    int64_t time;
    TimedEvent event;
    std::vector<uint8_t> external;
    bool useExternal;
  };

  EventList& intValue(int64_t time, int32_t pinId, int32_t value, Data where = Data::Inline);
  EventList& floatValue(int64_t time, int32_t pinId, float value, Data where = Data::Inline);
  EventList& streamStart(int64_t time, int32_t pinId);
  EventList& streamStop(int64_t time, int32_t pinId);
  // Messages longer than 8 bytes are always external.
  EventList& midi(int64_t time, int32_t pinId, std::vector<uint8_t> bytes, Data where = Data::Inline);
  EventList& start(int64_t time);
  // Any record, as given (for hosts that break the contract); when external
  // is given, externalData points to a copy of it and dataSize is left as set.
  EventList& raw(int64_t time, const TimedEvent& event, const std::vector<uint8_t>* external = nullptr);
  EventList& add(Entry entry);

  bool empty() const { return entries_.empty(); }
  size_t size() const { return entries_.size(); }
  void clear() { entries_.clear(); }
  // The entries added so far, handed over; the list is empty afterwards.
  std::vector<Entry> take();
  // The linked records; valid until the list changes.
  TimedEvent* head();
  // The events in [from, to), times made relative to from, ordered by time
  // (events of one time keep their order).
  EventList slice(int64_t from, int64_t to) const;

 private:
  EventList& add(int64_t time, int32_t type, int32_t pinId, const void* data, int32_t size, Data where);

  std::vector<Entry> entries_;
  std::vector<TimedEvent> linked_;
};

}  // namespace host
