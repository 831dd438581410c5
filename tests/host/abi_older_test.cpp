// The host's view of the older generation against the kit's declarations.
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <type_traits>

#include "abi_check.h"
#include "older_abi.h"
#include "wb_library.h"
#include "wb_sdk2.h"

namespace {

using namespace host::older;

// Each record is checked whole by size and then member by member. Host members are camelCase while
// the kit's are often snake_case or carry other names, so every line states both names explicitly,
// with the host type first.
TEST(OlderAbi, RecordsAreTheKits) {
  EXPECT_EQ(sizeof(WBModuleProperties), sizeof(ModuleProperties));
  EXPECT_SAME_FIELD(ModuleProperties, name, WBModuleProperties, name);
  EXPECT_SAME_FIELD(ModuleProperties, identifier, WBModuleProperties, identifier);
  EXPECT_SAME_FIELD(ModuleProperties, about, WBModuleProperties, about);
  EXPECT_SAME_FIELD(ModuleProperties, moduleFlags, WBModuleProperties, module_flags);
  EXPECT_SAME_FIELD(ModuleProperties, moduleFlags2, WBModuleProperties, module_flags2);
  EXPECT_SAME_FIELD(ModuleProperties, kitVersion, WBModuleProperties, kit_version);

  EXPECT_EQ(sizeof(WBModuleRecord), sizeof(ModuleRecord));
  EXPECT_SAME_FIELD(ModuleRecord, magic, WBModuleRecord, magic);
  EXPECT_SAME_FIELD(ModuleRecord, version, WBModuleRecord, version);
  EXPECT_SAME_FIELD(ModuleRecord, hostValue, WBModuleRecord, host_value);
  EXPECT_SAME_FIELD(ModuleRecord, object, WBModuleRecord, object);
  // The kit's function-pointer members carry an _fn suffix that the host's lack. These lines cover
  // dispatcher, process and event by name; their function types are checked separately in
  // EntryTypesAreTheKits.
  EXPECT_SAME_FIELD(ModuleRecord, dispatcher, WBModuleRecord, dispatcher_fn);
  EXPECT_SAME_FIELD(ModuleRecord, process, WBModuleRecord, process_fn);
  EXPECT_SAME_FIELD(ModuleRecord, event, WBModuleRecord, event_fn);

  // GuiRecord shares several member names with ModuleRecord but is a separate type. Each of its
  // members is therefore checked against WBGUIRecord on its own.
  EXPECT_EQ(sizeof(WBGUIRecord), sizeof(GuiRecord));
  EXPECT_SAME_FIELD(GuiRecord, magic, WBGUIRecord, magic);
  EXPECT_SAME_FIELD(GuiRecord, dispatcher, WBGUIRecord, dispatcher_fn);
  EXPECT_SAME_FIELD(GuiRecord, hostValue, WBGUIRecord, host_value);
  EXPECT_SAME_FIELD(GuiRecord, object, WBGUIRecord, object);

  // This generation's pin record includes listOrRange and flags, which are mapped to list_or_range
  // and flags alongside the members the oldest generation also has.
  EXPECT_EQ(sizeof(WBPinProperties), sizeof(PinProperties));
  EXPECT_SAME_FIELD(PinProperties, variable, WBPinProperties, variable);
  EXPECT_SAME_FIELD(PinProperties, direction, WBPinProperties, direction);
  EXPECT_SAME_FIELD(PinProperties, datatype, WBPinProperties, datatype);
  EXPECT_SAME_FIELD(PinProperties, name, WBPinProperties, name);
  EXPECT_SAME_FIELD(PinProperties, defaultText, WBPinProperties, default_text);
  EXPECT_SAME_FIELD(PinProperties, listOrRange, WBPinProperties, list_or_range);
  EXPECT_SAME_FIELD(PinProperties, flags, WBPinProperties, flags);

  EXPECT_EQ(sizeof(WBEvent), sizeof(Event));
  EXPECT_SAME_FIELD(Event, timeStamp, WBEvent, time_stamp);
  EXPECT_SAME_FIELD(Event, type, WBEvent, type);
  EXPECT_SAME_FIELD(Event, param1, WBEvent, param1);
  EXPECT_SAME_FIELD(Event, param2, WBEvent, param2);
  EXPECT_SAME_FIELD(Event, param3, WBEvent, param3);

  // GuiContext and ProcessPointerBlock are compared by size alone here, with no member lines,
  // while PluginHostCall and TimeInfo also get per-member checks.
  EXPECT_EQ(sizeof(WBGUIContext), sizeof(GuiContext));
  EXPECT_EQ(sizeof(WBProcessPointerBlock), sizeof(ProcessPointerBlock));
  EXPECT_EQ(sizeof(WBPluginHostCall), sizeof(PluginHostCall));
  EXPECT_SAME_FIELD(PluginHostCall, pointer, WBPluginHostCall, pointer);
  EXPECT_SAME_FIELD(PluginHostCall, opt, WBPluginHostCall, opt);
  EXPECT_EQ(sizeof(WBTimeInfo), sizeof(TimeInfo));
  EXPECT_SAME_FIELD(TimeInfo, songPosition, WBTimeInfo, songPosition);
  EXPECT_SAME_FIELD(TimeInfo, tempo, WBTimeInfo, tempo);
  EXPECT_SAME_FIELD(TimeInfo, numerator, WBTimeInfo, numerator);
  EXPECT_SAME_FIELD(TimeInfo, denominator, WBTimeInfo, denominator);
  EXPECT_SAME_FIELD(TimeInfo, flags, WBTimeInfo, flags);
}

// A call through a pointer of another function type is undefined, however
// alike the layouts: the host's entry types are the kit's, to the record
// types named.
TEST(OlderAbi, EntryTypesAreTheKits) {
  // The doubled parentheses keep the comma inside is_same_v from splitting the macro's arguments.
  // decltype(&getModuleProperties) is the pointer type of the kit's function, so the host's
  // typedef must name exactly that signature.
  EXPECT_TRUE((std::is_same_v<GetModuleProperties, decltype(&getModuleProperties)>));
  EXPECT_TRUE((std::is_same_v<MakeModule, decltype(&makeModule)>));
  EXPECT_TRUE((std::is_same_v<Callback, WBHostCallback>));
  EXPECT_TRUE((std::is_same_v<decltype(ModuleRecord::dispatcher), WBDispatcherFn>));
  // Comparing with decltype(&WBModule_base::dispatcherEntry) ties the record's member type to the
  // base class's entry as well. That decltype is a plain function pointer type only because
  // dispatcherEntry is static; a non-static member would yield a pointer-to-member type and fail.
  EXPECT_TRUE((std::is_same_v<decltype(ModuleRecord::dispatcher), decltype(&WBModule_base::dispatcherEntry)>));
  EXPECT_TRUE((std::is_same_v<decltype(ModuleRecord::process), WBProcessEntry>));
  EXPECT_TRUE((std::is_same_v<decltype(ModuleRecord::event), WBEventEntry>));
  EXPECT_TRUE((std::is_same_v<decltype(ModuleRecord::event), decltype(&WBModule_base::eventEntry)>));
  // These are the GUI-side counterparts of the module entry checks above: the record member, the
  // kit's typedef and the static entry of WBGUI_base must all be one type.
  EXPECT_TRUE((std::is_same_v<decltype(GuiRecord::dispatcher), WBGUIDispatcherFn>));
  EXPECT_TRUE((std::is_same_v<decltype(GuiRecord::dispatcher), decltype(&WBGUI_base::dispatcherEntry)>));
}

// The rows cover magic words, kit version, kinds, data types, directions, pin statuses, flag bits,
// event types, module and GUI dispatch opcodes, host and GUI-host callback opcodes, and two
// plugin-host and time values. Constants shared across generations come from host::, and the rest
// from host::older.
TEST(OlderAbi, CodesAreTheKits) {
  const std::pair<int32_t, int32_t> codes[] = {
      {kMagicDsp, WB_MAGIC_DSP}, {kMagicGui, WB_MAGIC_GUI}, {kKitVersion, WB_SDK2_KIT_VERSION},
      {kKindDsp, WB_KIND_DSP}, {kKindGui, WB_KIND_GUI},
      {host::kDtEnum, DT_ENUM}, {host::kDtText, DT_TEXT}, {host::kDtMidi, DT_MIDI}, {host::kDtBool, DT_BOOL},
      {host::kDtSample, DT_FSAMPLE}, {host::kDtFloat, DT_FLOAT}, {host::kDtInt, DT_INT},
      {host::kDirIn, DR_IN}, {host::kDirOut, DR_OUT},
      {host::kStatusStatic, PIN_STATUS_STATIC}, {host::kStatusChanged, PIN_STATUS_CHANGED},
      {host::kStatusStreaming, PIN_STATUS_STREAMING},
      {kExpandable, IO_EXPANDABLE}, {kPrivate, IO_PRIVATE}, {kUiCommunication, IO_UI_COMMUNICATION},
      {kDspVisible, IO_DSP_VISIBLE}, {kPatchStore, IO_PATCH_STORE},
      {kEventPinStatus, WB_EVENT_PIN_STATUS}, {kEventData, WB_EVENT_DATA}, {kEventReset, WB_EVENT_RESET},
      {kEventDelayedCall, WB_EVENT_DELAYED_CALL},
      {dispatch::Open, WB_MOD_OPEN}, {dispatch::Close, WB_MOD_CLOSE}, {dispatch::SampleRate, WB_MOD_SAMPLE_RATE},
      {dispatch::BlockSize, WB_MOD_BLOCK_SIZE}, {dispatch::GetPinProperties, WB_MOD_GET_PIN_PROPERTIES},
      {dispatch::Resume, WB_MOD_RESUME}, {dispatch::GuiNotify, WB_MOD_GUI_NOTIFY},
      {dispatch::GetProcessPointer, WB_MOD_GET_PROCESS_POINTER},
      {callback::PinStatus, WB_HOST_PIN_STATUS}, {callback::IsPinConnected, WB_HOST_IS_PIN_CONNECTED},
      {callback::GetSampleClock, WB_HOST_GET_SAMPLE_CLOCK}, {callback::GetPinBuffer, WB_HOST_GET_PIN_BUFFER},
      {callback::GetBlockStartClock, WB_HOST_GET_BLOCK_START_CLOCK}, {callback::GetTimeInfo, WB_HOST_GET_TIME_INFO},
      {callback::Sleep, WB_HOST_SLEEP}, {callback::GetFirstClone, WB_HOST_GET_FIRST_CLONE},
      {callback::GetNextClone, WB_HOST_GET_NEXT_CLONE}, {callback::GetPinCount, WB_HOST_GET_PIN_COUNT},
      {callback::CallPluginHost, WB_HOST_CALL_PLUGIN_HOST},
      {callback::ProcessFunctionChanged, WB_HOST_PROCESS_FUNCTION_CHANGED},
      {guiDispatch::Initialize, WB_GUI_INITIALIZE}, {guiDispatch::Close, WB_GUI_CLOSE},
      {guiDispatch::Paint, WB_GUI_PAINT}, {guiDispatch::LButtonDown, WB_GUI_LBUTTON_DOWN},
      {guiDispatch::LButtonUp, WB_GUI_LBUTTON_UP}, {guiDispatch::MouseMove, WB_GUI_MOUSE_MOVE},
      {guiDispatch::PinValueChange, WB_GUI_PIN_VALUE_CHANGE},
      {guiCallback::Redraw, WB_GUIHOST_REDRAW}, {guiCallback::NotifyDsp, WB_GUIHOST_NOTIFY_DSP},
      {guiCallback::Resize, WB_GUIHOST_RESIZE}, {guiCallback::Opcode4, WB_GUIHOST_OPCODE4},
      {guiCallback::WritePinText, WB_GUIHOST_WRITE_PIN_TEXT}, {guiCallback::ReadPinText, WB_GUIHOST_READ_PIN_TEXT},
      {guiCallback::GetWindowHandle, WB_GUIHOST_GET_WINDOW_HANDLE},
      {guiCallback::ReadPinValue, WB_GUIHOST_READ_PIN_VALUE}, {guiCallback::WritePinValue, WB_GUIHOST_WRITE_PIN_VALUE},
      {guiCallback::Capture, WB_GUIHOST_CAPTURE}, {guiCallback::ReleaseCapture, WB_GUIHOST_RELEASE_CAPTURE},
      {guiCallback::HasCapture, WB_GUIHOST_HAS_CAPTURE},
      {guiCallback::GetParentContext, WB_GUIHOST_GET_PARENT_CONTEXT},
      {guiCallback::GetContextOffset, WB_GUIHOST_GET_CONTEXT_OFFSET},
      {kPluginHostGetLatency, WB_PLUGIN_HOST_GET_LATENCY}, {kTimePlaying, WB_TIME_PLAYING},
  };
  // The streamed row index identifies the failing pair, since both sides are bare int32_t values.
  for (size_t i = 0; i < std::size(codes); ++i)
    EXPECT_EQ(codes[i].second, codes[i].first) << "row " << i;
  // The magic words as they lie in memory.
  EXPECT_EQ(0, std::memcmp(&kMagicDsp, "{PBW", 4));
  // std::memcmp reads the first four bytes of each constant as they are stored. These lines
  // therefore check the constants' layout in memory, which the integer comparison above cannot
  // see, and they still fail if host and kit change together.
  EXPECT_EQ(0, std::memcmp(&kMagicGui, "MPBW", 4));
}

}  // namespace
