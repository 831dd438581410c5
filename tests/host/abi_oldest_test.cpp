// The host's view of the oldest generation against the kit's declarations.
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <type_traits>

#include "abi_check.h"
#include "oldest_abi.h"
#include "gen1_abi.h"
#include "gen1_module.h"

namespace {

using namespace host::oldest;

// The size check precedes the per-member checks, as in the other generations. constantOne is the
// host's name for the kit's constant_one.
TEST(OldestAbi, RecordsAreTheKits) {
  EXPECT_EQ(sizeof(Gen1ModuleRecord), sizeof(Record));
  EXPECT_SAME_FIELD(Record, magic, Gen1ModuleRecord, magic);
  EXPECT_SAME_FIELD(Record, dispatcher, Gen1ModuleRecord, dispatcher);
  EXPECT_SAME_FIELD(Record, object, Gen1ModuleRecord, object);
  EXPECT_SAME_FIELD(Record, constantOne, Gen1ModuleRecord, constant_one);
  EXPECT_SAME_FIELD(Record, process, Gen1ModuleRecord, process);

  // Only name, identifier and about are listed for this generation's module properties. The size
  // comparison still fails if either side has a further member.
  EXPECT_EQ(sizeof(Gen1ModuleProperties), sizeof(ModuleProperties));
  EXPECT_SAME_FIELD(ModuleProperties, name, Gen1ModuleProperties, name);
  EXPECT_SAME_FIELD(ModuleProperties, identifier, Gen1ModuleProperties, identifier);
  EXPECT_SAME_FIELD(ModuleProperties, about, Gen1ModuleProperties, about);

  // Unlike the older generation's pin record, this one is checked without listOrRange or flags
  // members.
  EXPECT_EQ(sizeof(Gen1PinProperties), sizeof(PinProperties));
  EXPECT_SAME_FIELD(PinProperties, variable, Gen1PinProperties, variable);
  EXPECT_SAME_FIELD(PinProperties, direction, Gen1PinProperties, direction);
  EXPECT_SAME_FIELD(PinProperties, datatype, Gen1PinProperties, datatype);
  EXPECT_SAME_FIELD(PinProperties, name, Gen1PinProperties, name);
  EXPECT_SAME_FIELD(PinProperties, defaultText, Gen1PinProperties, default_text);

  EXPECT_EQ(sizeof(Gen1Event), sizeof(Event));
  EXPECT_SAME_FIELD(Event, timeStamp, Gen1Event, time_stamp);
  EXPECT_SAME_FIELD(Event, type, Gen1Event, type);
  EXPECT_SAME_FIELD(Event, param1, Gen1Event, param1);
  EXPECT_SAME_FIELD(Event, param2, Gen1Event, param2);
  EXPECT_SAME_FIELD(Event, param3, Gen1Event, param3);
}

// A call through a pointer of another function type is undefined, however
// alike the layouts: the host's entry types are the kit's, to the record
// type named.
TEST(OldestAbi, EntryTypesAreTheKits) {
  // Main is compared with the pointer type of gen1CreateModule, so the host's typedef carries
  // exactly the kit's signature. The doubled parentheses keep is_same_v's comma out of the macro's
  // argument list.
  EXPECT_TRUE((std::is_same_v<Main, decltype(&gen1CreateModule)>));
  EXPECT_TRUE((std::is_same_v<HostCallback, Gen1HostCallback>));
  EXPECT_TRUE((std::is_same_v<decltype(Record::dispatcher), Gen1DispatcherFn>));
  // decltype of &Gen1Module_base::dispatcherEntry, and of processEntry two lines below, is a plain
  // function pointer only because those entries are static. The record's member types must match
  // them as well as the kit's typedefs.
  EXPECT_TRUE((std::is_same_v<decltype(Record::dispatcher), decltype(&Gen1Module_base::dispatcherEntry)>));
  EXPECT_TRUE((std::is_same_v<decltype(Record::process), Gen1ProcessFn>));
  EXPECT_TRUE((std::is_same_v<decltype(Record::process), decltype(&Gen1Module_base::processEntry)>));
}

// Pairs are host constant first and kit constant second. Pin statuses, data types and directions
// come from the shared host:: namespace, while the rest come from host::oldest.
TEST(OldestAbi, CodesAreTheKits) {
  const std::pair<int32_t, int32_t> codes[] = {
      {kMagic, GEN1_MAGIC},
      {dispatch::Open, GEN1_MOD_OPEN}, {dispatch::Close, GEN1_MOD_CLOSE},
      {dispatch::SampleRate, GEN1_MOD_SAMPLE_RATE}, {dispatch::BlockSize, GEN1_MOD_BLOCK_SIZE},
      {dispatch::GetPinProperties, GEN1_MOD_GET_PIN_PROPERTIES}, {dispatch::AddEvent, GEN1_MOD_ADD_EVENT},
      {dispatch::Resume, GEN1_MOD_RESUME}, {dispatch::GetModuleProperties, GEN1_MOD_GET_MODULE_PROPERTIES},
      {dispatch::NoEventsPending, GEN1_MOD_NO_EVENTS_PENDING},
      {callback::PinStatus, GEN1_HOST_PIN_STATUS}, {callback::IsPinConnected, GEN1_HOST_IS_PIN_CONNECTED},
      {callback::TextPinValue, GEN1_HOST_TEXT_PIN_VALUE}, {callback::GetSampleClock, GEN1_HOST_GET_SAMPLE_CLOCK},
      {callback::GetBlockStartClock, GEN1_HOST_GET_BLOCK_START_CLOCK}, {callback::Sleep, GEN1_HOST_SLEEP},
      {callback::GetPinCount, GEN1_HOST_GET_PIN_COUNT},
      {kEventPinValue, GEN1_EVENT_PIN_VALUE}, {kEventData, GEN1_EVENT_DATA}, {kEventDelayedCall, GEN1_EVENT_DELAYED_CALL},
      {host::kStatusStatic, PIN_STATUS_STATIC}, {host::kStatusChanged, PIN_STATUS_CHANGED},
      {host::kStatusStreaming, PIN_STATUS_STREAMING},
      {host::kDtEnum, DT_ENUM}, {host::kDtText, DT_TEXT}, {host::kDtMidi, DT_MIDI}, {host::kDtBool, DT_BOOL},
      {host::kDtSample, DT_FSAMPLE}, {host::kDtFloat, DT_FLOAT}, {host::kDirIn, DR_IN}, {host::kDirOut, DR_OUT},
  };
  // The row index identifies the failing pair. After the table, kMagic is also pinned to a literal
  // integer, so a change made on both sides at once still fails.
  for (size_t i = 0; i < std::size(codes); ++i)
    EXPECT_EQ(codes[i].second, codes[i].first) << "row " << i;
  // "WBP{" with its first character in the most significant byte.
  EXPECT_EQ(0x5742507B, kMagic);
}

}  // namespace
