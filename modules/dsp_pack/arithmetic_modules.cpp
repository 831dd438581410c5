/*
 * Constructors and per-block routines for seven arithmetic and logic modules. Each constructor
 * binds its pin members to fixed indices. Each onPinsChanged passes pinsChangedStep a streaming
 * flag, the routine to run, Order::OutputsFirst, a sleep choice and the output pin. Each routine
 * passes mapSamples an element-wise function, the output buffer and then the input buffers in a
 * fixed order. Values on FloatInPin pins, such as the clamp bounds and rescale ranges, are read
 * once per call rather than per sample.
 */
#include "arithmetic_modules.h"

#include "pack_math.h"

namespace ostrand {

// ---- JyDspClamp

JyDspClamp::JyDspClamp(IMpUnknown* host) : MpBase(host) {
  // The index given to each member decides which pin feeds it, so swapping two indices swaps the
  // connections the module reads.
  initializePin(0, x_);
  initializePin(1, upper_);
  initializePin(2, lower_);
  initializePin(3, output_);
}

void JyDspClamp::onPinsChanged() {
  // Only x_ counts toward streaming. The bounds are FloatInPin values read once per block, so a
  // change to a bound alone does not set the flag.
  pinsChangedStep<JyDspClamp>(*this, x_.isStreaming(), &JyDspClamp::subProcessClamp, Order::OutputsFirst,
                              SleepStep::Take, output_);
}

void JyDspClamp::subProcessClamp(int bufferOffset, int sampleFrames) {
  // The bounds are captured by value, so a change takes effect from the first sample of the next
  // call. clampSample gets them in the order hi, then lo.
  const float hi = upper_.getValue();
  const float lo = lower_.getValue();
  mapSamples(bufferOffset, sampleFrames, [hi, lo](float x) { return clampSample(x, hi, lo); }, output_.getBuffer(),
             x_.getBuffer());
}

// ---- JyGateSwitchLogic

JyGateSwitchLogic::JyGateSwitchLogic(IMpUnknown* host) : MpBase(host) {
  initializePin(0, gate1_);
  initializePin(1, gate2_);
  initializePin(2, output_);
}

void JyGateSwitchLogic::onPinsChanged() {
  // Passes true whatever the gates carry, so this module always counts as streaming and, unlike
  // most of the others here, uses SleepStep::Skip.
  pinsChangedStep<JyGateSwitchLogic>(*this, true, &JyGateSwitchLogic::subProcessOr, Order::OutputsFirst,
                                     SleepStep::Skip, output_);
}

void JyGateSwitchLogic::subProcessOr(int bufferOffset, int sampleFrames) {
  // gateOr receives the gate1 sample, then the gate2 sample, at the same index.
  mapSamples(bufferOffset, sampleFrames, gateOr, output_.getBuffer(), gate1_.getBuffer(), gate2_.getBuffer());
}

// ---- JyKeyzone

JyKeyzone::JyKeyzone(IMpUnknown* host) : MpBase(host) {
  initializePin(0, x_);
  initializePin(1, low_);
  initializePin(2, high_);
  initializePin(3, value_);
  initializePin(4, output_);
}

void JyKeyzone::onPinsChanged() {
  // The zone test moves the output as much as the value does.
  const bool streaming = value_.isStreaming() || x_.isStreaming() || low_.isStreaming() || high_.isStreaming();
  // All four inputs feed the streaming flag, so a stream on any one of them counts.
  pinsChangedStep<JyKeyzone>(*this, streaming, &JyKeyzone::subProcessZone, Order::OutputsFirst, SleepStep::Take,
                             output_);
}

void JyKeyzone::subProcessZone(int bufferOffset, int sampleFrames) {
  // The keyzone argument order is x, low, high, value, which is not the order of the pin indices,
  // where value comes after high.
  mapSamples(bufferOffset, sampleFrames, keyzone, output_.getBuffer(), x_.getBuffer(), low_.getBuffer(),
             high_.getBuffer(), value_.getBuffer());
}

// ---- KvoMax

KvoMax::KvoMax(IMpUnknown* host) : MpBase(host) {
  // Unlike the other modules, the output takes index 0 and the inputs follow it.
  initializePin(0, output_);
  initializePin(1, a_);
  initializePin(2, b_);
}

void KvoMax::onPinsChanged() {
  // Streaming if either input streams. When both are static, SleepStep::Take is passed.
  pinsChangedStep<KvoMax>(*this, a_.isStreaming() || b_.isStreaming(), &KvoMax::subProcessMax, Order::OutputsFirst,
                          SleepStep::Take, output_);
}

void KvoMax::subProcessMax(int bufferOffset, int sampleFrames) {
  mapSamples(bufferOffset, sampleFrames, maxSample, output_.getBuffer(), a_.getBuffer(), b_.getBuffer());
}

// ---- KvoMultiply

KvoMultiply::KvoMultiply(IMpUnknown* host) : MpBase(host) {
  initializePin(0, a_);
  initializePin(1, b_);
  initializePin(2, output_);
}

void KvoMultiply::onPinsChanged() {
  // Like JyGateSwitchLogic, this module always reports streaming and uses SleepStep::Skip.
  pinsChangedStep<KvoMultiply>(*this, true, &KvoMultiply::subProcessProduct, Order::OutputsFirst, SleepStep::Skip,
                               output_);
}

void KvoMultiply::subProcessProduct(int bufferOffset, int sampleFrames) {
  // Multiplies sample by sample at the same index. For example, a = 0.5 and b = 4 give 2.
  mapSamples(bufferOffset, sampleFrames, [](float a, float b) { return b * a; }, output_.getBuffer(), a_.getBuffer(),
             b_.getBuffer());
}

// ---- KvoNormalize

KvoNormalize::KvoNormalize(IMpUnknown* host) : MpBase(host) {
  initializePin(0, x_);
  initializePin(1, y_);
  initializePin(2, output_);
}

void KvoNormalize::onPinsChanged() {
  // Both operands feed the streaming flag, since each one changes the quotient-like result that
  // normalize produces.
  pinsChangedStep<KvoNormalize>(*this, x_.isStreaming() || y_.isStreaming(), &KvoNormalize::subProcessScale,
                                Order::OutputsFirst, SleepStep::Take, output_);
}

void KvoNormalize::subProcessScale(int bufferOffset, int sampleFrames) {
  mapSamples(bufferOffset, sampleFrames, normalize, output_.getBuffer(), x_.getBuffer(), y_.getBuffer());
}

// ---- KvoKutoptimus

KvoKutoptimus::KvoKutoptimus(IMpUnknown* host) : MpBase(host) {
  initializePin(0, mode_);
  initializePin(1, output_);
  initializePin(2, factor1_);
  initializePin(3, factor2_);
  initializePin(4, addend_);
}

void KvoKutoptimus::onPinsChanged() {
  // The mode selects between the two routines, with subProcessCopy given first and
  // subProcessMulAdd second.
  const Routine<KvoKutoptimus> chosen =
      routineForMode<KvoKutoptimus>(mode_, &KvoKutoptimus::subProcessCopy, &KvoKutoptimus::subProcessMulAdd);
  // The copy follows the addend alone; the product follows the factors too.
  const bool multiplies = routineInForce(*this, chosen, &KvoKutoptimus::subProcessMulAdd);
  const bool streaming = addend_.isStreaming() || (multiplies && (factor1_.isStreaming() || factor2_.isStreaming()));
  // The routine chosen here, not a fixed one, goes to pinsChangedStep, so a mode change switches
  // the routine.
  pinsChangedStep(*this, streaming, chosen, Order::OutputsFirst, SleepStep::Take, output_);
}

void KvoKutoptimus::subProcessMulAdd(int bufferOffset, int sampleFrames) {
  // mulAdd gets factor1, factor2 and addend at each index.
  mapSamples(bufferOffset, sampleFrames, mulAdd, output_.getBuffer(), factor1_.getBuffer(), factor2_.getBuffer(),
             addend_.getBuffer());
}

void KvoKutoptimus::subProcessCopy(int bufferOffset, int sampleFrames) {
  // Unlike mapSamples, copySamples takes the source buffer first and the output buffer second.
  copySamples(addend_.getBuffer(), output_.getBuffer(), bufferOffset, sampleFrames);
}

// ---- KvoRescaler

KvoRescaler::KvoRescaler(IMpUnknown* host) : MpBase(host) {
  initializePin(0, x_);
  initializePin(1, output_);
  initializePin(2, inputLow_);
  initializePin(3, inputHigh_);
  initializePin(4, outputLow_);
  initializePin(5, outputHigh_);
}

void KvoRescaler::onPinsChanged() {
  pinsChangedStep<KvoRescaler>(*this, x_.isStreaming(), &KvoRescaler::subProcessRescale, Order::OutputsFirst,
                               SleepStep::Take, output_);
}

void KvoRescaler::subProcessRescale(int bufferOffset, int sampleFrames) {
  // The Rescale is built once per call from the four range values, so the mapping holds for every
  // sample of the block.
  const Rescale rescale =
      Rescale::from(inputLow_.getValue(), inputHigh_.getValue(), outputLow_.getValue(), outputHigh_.getValue());
  mapSamples(bufferOffset, sampleFrames, rescale, output_.getBuffer(), x_.getBuffer());
}

}  // namespace ostrand
