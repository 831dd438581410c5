// The envelope's pin numbers (description indexes), one table for the DSP
// object, the stage editor and their tests. Pins 0 to 10 are the DSP
// object's; 11 to 60 pass only between the host and the editor.
#pragma once

namespace envelope::pin {

enum : int {
  kStore = 0, kGate = 1, kTimeScaler = 2, kLevelScaler = 3, kOut = 4, kTimeMode = 5, kRetrigger = 6,
  kRepeatMode = 7, kGateMode = 8, kFastGate = 9, kActive = 10,
  kBackgroundRed = 11, kBackgroundGreen = 12, kBackgroundBlue = 13, kBandRed = 14, kBandGreen = 15,
  kBandBlue = 16, kEnvelopeRed = 17, kEnvelopeGreen = 18, kEnvelopeBlue = 19, kBoxesRed = 20,
  kBoxesGreen = 21, kBoxesBlue = 22, kDisplayMode = 23, kLockMode = 24, kAmpMode = 25, kMinLevel = 26,
  kMaxLevel = 27, kSustain = 28, kRepeat = 29, kShape = 30, kLevel = 31, kTime = 32, kActiveStages = 33,
  kLeftClick = 34, kResolution = 35, kScreenInfo = 36, kTotalTime = 37, kInfo = 38, kMarkerRed = 39,
  kMarkerGreen = 40, kMarkerBlue = 41, kTextRed = 42, kTextGreen = 43, kTextBlue = 44, kBoxSize = 45,
  kDisplayActive = 46, kMinAmpTime = 47, kFxMode = 48, kBackgroundAlpha = 49, kBandAlpha = 50,
  kEnvelopeAlpha = 51, kBoxesAlpha = 52, kMarkerAlpha = 53, kTextAlpha = 54, kShadingRed = 55,
  kShadingGreen = 56, kShadingBlue = 57, kShadingAlpha = 58, kShadingX = 59, kShadingY = 60,
  kCount = 61,
};

}  // namespace envelope::pin
