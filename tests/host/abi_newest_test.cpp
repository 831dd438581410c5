// The host's view of the newest generation against the kit's declarations.
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>

#include "abi_check.h"
#include "newest_abi.h"
#include "mp_sdk_audio.h"
#include "pin_codes.h"
#include "mp_sdk_common.h"
#include "mp_sdk_gui.h"
#include "mp_sdk_gui_gfx.h"

namespace {

using abi_check::bytesOf;
using abi_check::slotOf;

// The size check comes first because member-by-member lines alone would still pass a host type
// that adds trailing members or padding the kit's record lacks. Each following line names the same
// member on both sides, with the host type first.
TEST(NewestAbi, EventRecordIsTheKits) {
  EXPECT_EQ(sizeof(wbmi::MpTimedEvent), sizeof(host::TimedEvent));
  EXPECT_SAME_FIELD(host::TimedEvent, timeDelta, wbmi::MpTimedEvent, timeDelta);
  EXPECT_SAME_FIELD(host::TimedEvent, eventType, wbmi::MpTimedEvent, eventType);
  EXPECT_SAME_FIELD(host::TimedEvent, pinId, wbmi::MpTimedEvent, pinId);
  EXPECT_SAME_FIELD(host::TimedEvent, dataSize, wbmi::MpTimedEvent, dataSize);
  EXPECT_SAME_FIELD(host::TimedEvent, inlineData, wbmi::MpTimedEvent, inlineData);
  EXPECT_SAME_FIELD(host::TimedEvent, externalData, wbmi::MpTimedEvent, externalData);
  EXPECT_SAME_FIELD(host::TimedEvent, next, wbmi::MpTimedEvent, next);
}

// Each pair holds the host's constant first and the kit's second. Both are stored as int32_t, so
// every kit enumerator is converted to that width before it is compared.
TEST(NewestAbi, CodesAreTheKits) {
  const std::pair<int32_t, int32_t> codes[] = {
      {host::kEventPinValue, wbmi::EVENT_PIN_VALUE}, {host::kEventStreamStart, wbmi::EVENT_STREAM_START},
      {host::kEventStreamStop, wbmi::EVENT_STREAM_STOP}, {host::kEventMidi, wbmi::EVENT_MIDI},
      {host::kEventStart, wbmi::EVENT_START},         {host::kResultOk, wbmi::MP_RESULT_OK},
      {host::kResultFail, wbmi::MP_RESULT_FAIL},      {host::kResultUnsupported, wbmi::MP_RESULT_UNSUPPORTED},
      {host::kSubTypeDsp, wbmi::MP_SUB_TYPE_DSP},     {host::kSubTypeGui, wbmi::MP_SUB_TYPE_GUI},
      {host::kDtEnum, wbmi::DT_ENUM}, {host::kDtText, wbmi::DT_TEXT}, {host::kDtMidi, wbmi::DT_MIDI},
      {host::kDtBool, wbmi::DT_BOOL}, {host::kDtSample, wbmi::DT_FSAMPLE}, {host::kDtFloat, wbmi::DT_FLOAT},
      {host::kDtInt, wbmi::DT_INT},   {host::kDirIn, wbmi::DR_IN},     {host::kDirOut, wbmi::DR_OUT},
  };
  // Structured bindings split each pair into the host's value and the kit's. A failure message
  // shows both expressions with their values.
  for (const auto& [mine, kit] : codes)
    EXPECT_EQ(kit, mine);
}

// The host's slot constants are compared with slotOf applied to the kit's member function
// pointers. Audio-side slots come from host::slot and GUI-side slots from host::guislot, and the
// rows run interface by interface.
TEST(NewestAbi, SlotsAreTheKits) {
  using namespace wbmi;
  // The using-directive just above lets the kit's interfaces be named here without the wbmi
  // prefix. Each row holds the host's number first and the kit's second, both as int.
  const std::pair<int, int> slots[] = {
      {host::slot::QueryInterface, slotOf(&IMpUnknown::queryInterface)},
      {host::slot::AddRef, slotOf(&IMpUnknown::addRef)},
      {host::slot::Release, slotOf(&IMpUnknown::release)},
      {host::slot::CreateInstance, slotOf(&IMpFactory::createInstance)},
      {host::slot::GetVersionInfo, slotOf(&IMpFactory::getVersionInfo)},
      {host::slot::Open, slotOf(&IMpPlugin::open)},
      {host::slot::SetBuffer, slotOf(&IMpPlugin::setBuffer)},
      {host::slot::Process, slotOf(&IMpPlugin::process)},
      {host::slot::ReceiveGuiMessage, slotOf(&IMpPlugin::receiveGuiMessage)},
      {host::slot::SetPinValue, slotOf(&IMpAudioHost::setPinValue)},
      {host::slot::SetPinStreamingState, slotOf(&IMpAudioHost::setPinStreamingState)},
      {host::slot::RequestSleep, slotOf(&IMpAudioHost::requestSleep)},
      {host::slot::GetBlockSize, slotOf(&IMpAudioHost::getBlockSize)},
      {host::slot::GetSampleRate, slotOf(&IMpAudioHost::getSampleRate)},
      {host::guislot::InitializeGui, slotOf(&IMpUserInterface::hostInitializeGui)},
      {host::guislot::SetPinFromHost, slotOf(&IMpUserInterface::setPinFromHost)},
      {host::guislot::NotifyPinChanged, slotOf(&IMpUserInterface::notifyPinChanged)},
      {host::guislot::ReceiveDspMessage, slotOf(&IMpUserInterface::receiveDspMessage)},
      {host::guislot::Paint, slotOf(&IWbGraphicsComposited::hostPaint)},
      {host::guislot::Measure, slotOf(&IWbGraphicsComposited::measure)},
      {host::guislot::Arrange, slotOf(&IWbGraphicsComposited::arrange)},
      {host::guislot::Activate, slotOf(&IWbGraphicsComposited::hostActivate)},
      {host::guislot::Deactivate, slotOf(&IWbGraphicsComposited::hostDeactivate)},
      {host::guislot::SetPinValue, slotOf(&IMpGuiHost::setPinValue)},
      {host::guislot::ExpandFileName, slotOf(&IMpGuiHost::expandFileName)},
      {host::guislot::RequestRedraw, slotOf(&ICompositedGfxHost::requestRedraw)},
  };
  // Every row is a pair of bare ints, so the streamed row index, counted from zero in table order,
  // is what identifies the pair that failed.
  for (size_t i = 0; i < std::size(slots); ++i)
    EXPECT_EQ(slots[i].second, slots[i].first) << "row " << i;
}

// Every identifier, byte for byte, against its text form and the kit's.
TEST(NewestAbi, IdentifiersMatchTheirTextForm) {
  // text keeps the written form of the identifier for the trace. host and kit hold bytesOf results
  // as std::string, so EXPECT_EQ compares whole byte sequences and prints them on failure.
  struct Row {
    const char* text;
    std::string host;
    std::string kit;
  };
  const Row rows[] = {
      {"{00000000-0000-C000-0000-000000000046}", bytesOf(host::kIidUnknown), bytesOf(wbmi::MP_IID_UNKNOWN)},
      {"{9A7904B7-7F7F-4D61-B558-C1A6695BB638}", bytesOf(host::kIidFactory), bytesOf(wbmi::MP_IID_FACTORY)},
      {"{2B0DFC7E-A539-49CD-B72D-32FF9DF0D9E4}", bytesOf(host::kIidPlugin), bytesOf(wbmi::MP_IID_PLUGIN)},
      {"{4F1B532F-3C46-4927-A498-614867425BE7}", bytesOf(host::kIidAudioHost), bytesOf(wbmi::MP_IID_AUDIO_HOST)},
      {"{CACB3203-4A57-4209-9E00-0C4B950457F6}", bytesOf(host::kIidUserInterface),
       bytesOf(wbmi::MP_IID_USER_INTERFACE)},
      {"{174F9DDC-1850-40DB-BAF0-E0B41D079645}", bytesOf(host::kIidGuiHost), bytesOf(wbmi::MP_IID_GUI_HOST)},
      {"{0157347B-3FD3-4CEE-947E-88F694349254}", bytesOf(host::kIidGraphicsComposited),
       bytesOf(wbmi::MP_IID_GRAPHICS_COMPOSITED)},
      {"{2A3F4D28-52C5-4A31-BF85-B79853265F65}", bytesOf(host::kIidCompositedGfxHost),
       bytesOf(wbmi::MP_IID_COMPOSITED_GFX_HOST)},
  };
  // Host and kit are each checked against the bytes of the text form rather than against each
  // other. A failure therefore shows which side departs from the written identifier, and
  // SCOPED_TRACE attaches that text to it.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(bytesOf(r.text), r.host);
    EXPECT_EQ(bytesOf(r.text), r.kit);
  }
  // The layout itself, on one identifier: 0x9A7904B7 is stored low byte first.
  EXPECT_EQ(std::string("\xB7\x04\x79\x9A\x7F\x7F\x61\x4D\xB5\x58", 10), bytesOf(host::kIidFactory).substr(0, 10));
}

}  // namespace
