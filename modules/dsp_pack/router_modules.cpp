#include "router_modules.h"

#include <algorithm>

#include "pack_math.h"

namespace ostrand {

// ---- JyBpSeq

JyBpSeq::JyBpSeq(IMpUnknown* host) : MpBase(host) {
  initializePin(0, mode_);
  initializePin(1, gate_);
  initializePin(2, signalA_);
  initializePin(3, a1_);
  initializePin(4, a2_);
  initializePin(5, signalB_);
  initializePin(6, b1_);
  initializePin(7, b2_);
}

void JyBpSeq::onPinsChanged() {
  const Routine<JyBpSeq> chosen =
      routineForMode<JyBpSeq>(mode_, &JyBpSeq::subProcessThrough, &JyBpSeq::subProcessGated);
  // Each pair follows its own signal, and the gate while the gate routes.
  const bool gateMoves = gate_.isStreaming() && routineInForce(*this, chosen, &JyBpSeq::subProcessGated);
  const bool pairA = signalA_.isStreaming() || gateMoves;
  const bool pairB = signalB_.isStreaming() || gateMoves;
  a1_.setStreaming(pairA);
  a2_.setStreaming(pairA);
  b1_.setStreaming(pairB);
  b2_.setStreaming(pairB);
  // The outputs have reported; the routine and the sleep step follow.
  pinsChangedStep<JyBpSeq>(*this, pairA || pairB, chosen, Order::OutputsFirst, SleepStep::Take);
}

// An open gate sends each signal to its pair's second output, a closed (or
// NaN) gate to the first; the other output of the pair is 0.
void JyBpSeq::subProcessGated(int bufferOffset, int sampleFrames) {
  const float* gate = gate_.getBuffer();
  const float* a = signalA_.getBuffer();
  const float* b = signalB_.getBuffer();
  float* a1 = a1_.getBuffer();
  float* a2 = a2_.getBuffer();
  float* b1 = b1_.getBuffer();
  float* b2 = b2_.getBuffer();
  for (int i = bufferOffset; i < bufferOffset + sampleFrames; ++i) {
    if (gateOpen(gate[i])) {
      copySample(a, a2, i);
      copySample(b, b2, i);
      a1[i] = 0.0f;
      b1[i] = 0.0f;
    } else {
      copySample(a, a1, i);
      copySample(b, b1, i);
      a2[i] = 0.0f;
      b2[i] = 0.0f;
    }
  }
}

void JyBpSeq::subProcessThrough(int bufferOffset, int sampleFrames) {
  copySamples(signalA_.getBuffer(), a1_.getBuffer(), bufferOffset, sampleFrames);
  copySamples(signalB_.getBuffer(), b1_.getBuffer(), bufferOffset, sampleFrames);
  std::fill_n(a2_.getBuffer() + bufferOffset, sampleFrames, 0.0f);
  std::fill_n(b2_.getBuffer() + bufferOffset, sampleFrames, 0.0f);
}

// ---- JyIntToIndex

JyIntToIndex::JyIntToIndex(IMpUnknown* host) : MpBase(host) {
  initializePin(0, value_);
  initializePin(1, index_);
}

// No audio pin and no routine: the kit's pre-sleep routine stays current and
// asks for sleep at the end of every block the module runs.
void JyIntToIndex::onPinsChanged() {
  if (!value_.isUpdated())
    return;
  const int32_t n = truncateToIndex(value_.getValue());
  if (n == index_.getValue())
    return;
  index_.setValue(n);
}

// ---- JyMidiTranspose

JyMidiTranspose::JyMidiTranspose(IMpUnknown* host) : MpBase(host) {
  initializePin(0, midiIn_);
  initializePin(1, note_);
  initializePin(2, midiOut_);
  copy_.reserve(16);  // channel messages never allocate on the audio thread
}

// Every message goes on at its own time; a note-off goes with the note
// pin's number in place of its own.
void JyMidiTranspose::onMidiInput(int /*pinId*/, const unsigned char* message, int size) {
  if (!message || !isNoteOff(message, size)) {
    midiOut_.send(message, size);
    return;
  }
  copy_.assign(message, message + size);
  copy_[1] = noteNumber(note_.getValue());
  midiOut_.send(copy_.data(), size);
}

void JyMidiTranspose::onPinsChanged() { installSubProcess(&MpBase::subProcessNone); }

}  // namespace ostrand
