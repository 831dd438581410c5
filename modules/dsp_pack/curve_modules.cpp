/*
 * Five audio modules, each binding its pins in the constructor and answering a pins-changed call
 * through pinsChangedStep. That call reports output streaming, installs the per-block routine and
 * lets the module sleep while its outputs stay static. The curve, shaper, pitch and square-root
 * routines apply a pack_math formula to each sample with mapSamples. The low-pass recomputes its
 * coefficients at the start of each block and runs a recursion whose history lives in members
 * between calls. When float coefficients would put a pole on or outside the unit circle, it
 * switches to a double recursion.
 */
#include "curve_modules.h"

#include <cmath>

#include "pack_math.h"

namespace ostrand {

// ---- JyExp2

JyExp2::JyExp2(IMpUnknown* host) : MpBase(host) {
  initializePin(0, x_);
  initializePin(1, output_);
}

void JyExp2::onPinsChanged() {
  // The output streams exactly while x does, so a static x lets the module sleep with a static
  // output.
  pinsChangedStep<JyExp2>(*this, x_.isStreaming(), &JyExp2::subProcessCurve, Order::OutputsFirst, SleepStep::Take,
                          output_);
}

void JyExp2::subProcessCurve(int bufferOffset, int sampleFrames) {
  // The factor 1/(1 - e^-3) is made once per block, so std::exp runs per block rather than per
  // sample.
  const Exp2Curve curve = Exp2Curve::make();
  mapSamples(bufferOffset, sampleFrames, curve, output_.getBuffer(), x_.getBuffer());
}

// ---- JyFoldback2

JyFoldback2::JyFoldback2(IMpUnknown* host) : MpBase(host) {
  initializePin(0, mode_);
  initializePin(1, x_);
  initializePin(2, drive_);
  initializePin(3, output_);
}

void JyFoldback2::onPinsChanged() {
  // Mode 0 is the plain shaper; every other value the doubled one.
  Routine<JyFoldback2> routine = nullptr;
  // With no mode value at this time stamp the routine stays null and the one already installed
  // keeps running; RoutineFirst installs a new one before the output reports.
  if (mode_.isUpdated())
    routine = mode_.getValue() == 0 ? &JyFoldback2::subProcessShape : &JyFoldback2::subProcessShapeDouble;
  // A mode change alone never makes the output stream; only x or drive can.
  pinsChangedStep(*this, x_.isStreaming() || drive_.isStreaming(), routine, Order::RoutineFirst, SleepStep::Take,
                  output_);
}

void JyFoldback2::subProcessShape(int bufferOffset, int sampleFrames) {
  mapSamples(bufferOffset, sampleFrames, foldback, output_.getBuffer(), x_.getBuffer(), drive_.getBuffer());
}

void JyFoldback2::subProcessShapeDouble(int bufferOffset, int sampleFrames) {
  mapSamples(bufferOffset, sampleFrames, foldbackDouble, output_.getBuffer(), x_.getBuffer(), drive_.getBuffer());
}

// ---- JyVolts2Hz

JyVolts2Hz::JyVolts2Hz(IMpUnknown* host) : MpBase(host) {
  initializePin(0, volts_);
  initializePin(1, frequency_);
  initializePin(2, unused_);
}

void JyVolts2Hz::onPinsChanged() {
  // Only volts decides streaming; the third pin takes no part.
  pinsChangedStep<JyVolts2Hz>(*this, volts_.isStreaming(), &JyVolts2Hz::subProcessPitch, Order::OutputsFirst,
                              SleepStep::Take, frequency_);
}

void JyVolts2Hz::subProcessPitch(int bufferOffset, int sampleFrames) {
  mapSamples(bufferOffset, sampleFrames, voltsToHz, frequency_.getBuffer(), volts_.getBuffer());
}

// ---- KvoLpFilter

KvoLpFilter::KvoLpFilter(IMpUnknown* host) : MpBase(host) {
  initializePin(0, signal_);
  initializePin(1, cutoff_);
  initializePin(2, resonance_);
  initializePin(3, output_);
}

void KvoLpFilter::onPinsChanged() {
  // A static signal at exactly zero (either sign) silences the output for
  // good, so the output holds. A cutoff or resonance at zero does not: they
  // stand for 2 Hz and the strongest damping, and the signal still passes.
  const bool anyStreams = signal_.isStreaming() || cutoff_.isStreaming() || resonance_.isStreaming();
  const bool silent = !signal_.isStreaming() && signal_.getValue() == 0.0f;
  // Example: signal static at 0 with cutoff streaming gives anyStreams true and silent true, so
  // the output reports static and the module may sleep.
  pinsChangedStep<KvoLpFilter>(*this, anyStreams && !silent, &KvoLpFilter::subProcessFilter, Order::OutputsFirst,
                               SleepStep::Take, output_);
}

void KvoLpFilter::subProcessFilter(int bufferOffset, int sampleFrames) {
  // Everything below is taken from the first sample of the block. Example: 48000 Hz gives nyquist
  // 24000, and cutoff 0.5 gives 0.5 * 24000 * 0.5 = 6000 Hz; later cutoff samples in the block are
  // not followed.
  sampleRate_ = getSampleRate();
  nyquist_ = sampleRate_ * 0.5f;
  cutoffHz_ = lpCutoffHz(cutoff_.getBuffer()[bufferOffset], nyquist_);
  damping_ = lpDamping(resonance_.getBuffer()[bufferOffset]);
  warp_ = lpWarp(cutoffHz_, sampleRate_);
  const LpCoefficients<float> k = LpCoefficients<float>::from(warp_, damping_);
  a0_ = k.a0;
  a1_ = k.a1;
  a2_ = k.a2;
  b1_ = k.b1;
  b2_ = k.b2;

  // One NaN or overflow would otherwise stay in the history forever.
  float in0 = in0_, in1 = in1_, in2 = in2_, out1 = out1_, out2 = out2_;
  if (!(std::isfinite(in0) && std::isfinite(in1) && std::isfinite(in2) && std::isfinite(out1) &&
        std::isfinite(out2))) {
    in0 = in1 = in2 = out1 = out2 = 0.0f;
    // The double history is cleared too, so a later double pass also restarts from zero.
    exactOut1_ = exactOut2_ = 0.0;
  }

  const float* in = signal_.getBuffer();
  float* out = output_.getBuffer();
  const int end = bufferOffset + sampleFrames;
  // The float recursion runs only when its rounded coefficients keep the poles inside by the
  // margin; otherwise the double path takes this block.
  if (k.keepsPolesInside()) {
    lpRecursion(k, in0, in1, in2, out1, out2, in, out, bufferOffset, end);
    // The double history takes the float outputs, so a switch to the double path next block
    // carries on from them.
    exactOut1_ = out1;
    exactOut2_ = out2;
  } else {
    // The same filter in double, from the unrounded warp; its outputs carry
    // on from their unrounded values.
    const LpCoefficients<double> exact =
        LpCoefficients<double>::from(2.0 / lpTan(cutoffHz_, sampleRate_), static_cast<double>(damping_));
    double x0 = in0, x1 = in1, x2 = in2;
    lpRecursion(exact, x0, x1, x2, exactOut1_, exactOut2_, in, out, bufferOffset, end);
    in0 = static_cast<float>(x0);  // inputs, exact in float
    in1 = static_cast<float>(x1);
    in2 = static_cast<float>(x2);
    out1 = static_cast<float>(exactOut1_);
    out2 = static_cast<float>(exactOut2_);
  }
  // Written back on both paths so the next block, even after sleep, continues this history.
  in0_ = in0;
  in1_ = in1;
  in2_ = in2;
  out1_ = out1;
  out2_ = out2;
}

// ---- KvoMath

KvoMath::KvoMath(IMpUnknown* host) : MpBase(host) {
  initializePin(0, x_);
  initializePin(1, output_);
}

void KvoMath::onPinsChanged() {
  pinsChangedStep<KvoMath>(*this, x_.isStreaming(), &KvoMath::subProcessSqrt, Order::OutputsFirst, SleepStep::Take,
                           output_);
}

void KvoMath::subProcessSqrt(int bufferOffset, int sampleFrames) {
  // sqrtApprox scales each sample by 0.1 before taking the root.
  mapSamples(bufferOffset, sampleFrames, sqrtApprox, output_.getBuffer(), x_.getBuffer());
}

}  // namespace ostrand
