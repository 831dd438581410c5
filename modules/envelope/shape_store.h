// The envelope's stage data as the patch keeps it: one 443-character text in
// pin 0, written by the stage editor and read by the editor and the DSP
// object. Every value is cut into 7-bit groups, lowest first, each written as
// group + 1, so no character is NUL and the text survives any 8-bit host.
#pragma once

#include <cstdint>
#include <string>

namespace envelope {

constexpr int kSlotCount = 32;
constexpr int kShapeCount = 14;  // Linear ... Step
constexpr int kStoreLength = 443;
// Characters up to and including the active stage count: all the DSP
// object reads.
constexpr int kStoreStageDataLength = 432;

struct ShapeStore {
  int32_t sustainStage = -1;  // -1 OFF, 1 to 31
  int32_t repeatStage = -1;   // -1 OFF, 0 the start, 1 to 30
  float startLevel = 0.0f;
  float levels[kSlotCount] = {};
  float times[kSlotCount] = {};
  uint16_t shapes[kSlotCount] = {};
  uint8_t activeStages = 32;  // 1 to 32
  uint8_t ampMode = 0;        // 0 to 2
  float minLevel = 0.0f;
  float maxLevel = 1.0f;
};

// The text of exactly kStoreLength characters (the NUL follows in c_str()).
std::string encodeShapeStore(const ShapeStore& store);

// Reads the stage fields (sustain, repeat, start level, levels, times, shapes,
// active count) of a text of at least kStoreStageDataLength characters.
// False, leaving *out untouched, for a shorter text or one whose fields lie
// outside the ranges above: such a text did not come from the editor, and its
// stage numbers would index past the stage arrays.
bool decodeStageData(const char* text, ShapeStore* out);

// Every field of a text of at least kStoreLength characters, as the stage
// editor reads it: an active count outside 1 to 32 becomes 32 and no other
// field is checked. False, leaving *out untouched, for a shorter text.
bool decodeShapeStoreText(const char* text, ShapeStore* out);

}  // namespace envelope
