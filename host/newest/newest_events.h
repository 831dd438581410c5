// The newest generation's event list as the host hands it to process: the
// record, its types, and a builder for lists of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

// The event record process takes: host-owned, valid for one call.
struct TimedEvent {
  int32_t timeDelta;   // sample offset within the block
  int32_t eventType;   // kEvent*
  int32_t pinId;
  int32_t dataSize;
  uint8_t inlineData[8];
  const void* externalData;  // used instead of inlineData when not null
  TimedEvent* next;
};
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(TimedEvent) == 32);
#endif

enum : int32_t {
  kEventPinValue = 100,
  kEventStreamStart = 101,
  kEventStreamStop = 102,
  kEventMidi = 103,
  kEventStart = 104,
};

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
