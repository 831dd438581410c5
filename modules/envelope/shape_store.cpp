/*
 * Turns a ShapeStore into the fixed-length text kept in the patch and reads it back. Each value is
 * split into 7-bit groups, lowest first, and each group is written as group + 1. The encoder
 * writes the fields in one fixed order, and both decoders read them back through a Reader in that
 * same order. decodeStageData reads only the stage fields and rejects out-of-range values.
 * decodeShapeStoreText reads every field and only repairs the active count.
 */
#include "shape_store.h"

#include <bit>
#include <cstring>

namespace envelope {
namespace {

// Five characters: four groups carry bits 0 to 27 and the last carries the top 4 bits. For
// example, -1 (all bits set) becomes four characters 0x80 and then 0x10.
void putWord(std::string& text, uint32_t w) {
  for (int k = 0; k < 4; ++k)
    text.push_back(static_cast<char>(((w >> (7 * k)) & 0x7F) + 1));
  text.push_back(static_cast<char>((w >> 28) + 1));
}

// Three characters; the last carries bits 14 and 15, so it is at most 4.
void putShort(std::string& text, uint16_t v) {
  text.push_back(static_cast<char>((v & 0x7F) + 1));
  text.push_back(static_cast<char>(((v >> 7) & 0x7F) + 1));
  text.push_back(static_cast<char>((v >> 14) + 1));
}

// Keeps only the low 7 bits, so any value above 127 loses its top bit.
void putByte(std::string& text, uint8_t v) { text.push_back(static_cast<char>((v & 0x7F) + 1)); }

// Reads `count` groups back into their bit positions.
class Reader {
 public:
  explicit Reader(const char* text) : p_(reinterpret_cast<const unsigned char*>(text)) {}
  // Each call advances the pointer, so calls must follow the order the encoder wrote.
  uint32_t groups(int count) {
    uint32_t v = 0;
    for (int k = 0; k < count; ++k)
      v |= static_cast<uint32_t>(static_cast<uint8_t>(*p_++ - 1)) << (7 * k);
    return v;
  }
  int32_t word() { return static_cast<int32_t>(groups(5)); }
  float real() { return std::bit_cast<float>(groups(5)); }

 private:
  const unsigned char* p_;
};

}  // namespace

std::string encodeShapeStore(const ShapeStore& s) {
  std::string text;
  text.reserve(kStoreLength + 1);
  // The field order fixes the layout. The three header words take 15 characters, levels and times
  // 160 each, and shapes 96, so the active count ends at character 432. The AMP mode and both
  // limits bring the total to 443.
  putWord(text, static_cast<uint32_t>(s.sustainStage));
  putWord(text, static_cast<uint32_t>(s.repeatStage));
  putWord(text, std::bit_cast<uint32_t>(s.startLevel));
  for (float level : s.levels)
    putWord(text, std::bit_cast<uint32_t>(level));
  for (float time : s.times)
    putWord(text, std::bit_cast<uint32_t>(time));
  for (uint16_t shape : s.shapes)
    putShort(text, shape);
  putByte(text, s.activeStages);
  putByte(text, s.ampMode);
  putWord(text, std::bit_cast<uint32_t>(s.minLevel));
  putWord(text, std::bit_cast<uint32_t>(s.maxLevel));
  return text;
}

namespace {

// The fields up to the active count; the reader is left at the AMP mode.
void readStageData(Reader& r, ShapeStore& s) {
  s.sustainStage = r.word();
  s.repeatStage = r.word();
  s.startLevel = r.real();
  for (float& level : s.levels)
    level = r.real();
  for (float& time : s.times)
    time = r.real();
  for (uint16_t& shape : s.shapes)
    shape = static_cast<uint16_t>(r.groups(3));
  s.activeStages = static_cast<uint8_t>(r.groups(1));
}

bool atLeast(const char* text, int length) {
  return text && std::strlen(text) >= static_cast<size_t>(length);
}

}  // namespace

bool decodeStageData(const char* text, ShapeStore* out) {
  if (!atLeast(text, kStoreStageDataLength))
    return false;
  // Works on a copy, so a failed check leaves *out unchanged; minLevel, maxLevel and ampMode keep
  // their old values.
  ShapeStore s = *out;
  Reader r(text);
  readStageData(r, s);
  for (uint16_t shape : s.shapes)
    if (shape >= kShapeCount)
      return false;
  if (s.sustainStage != -1 && (s.sustainStage < 1 || s.sustainStage > 31))
    return false;
  if (s.repeatStage < -1 || s.repeatStage > 30)
    return false;
  if (s.activeStages < 1 || s.activeStages > kSlotCount)
    return false;
  *out = s;
  return true;
}

bool decodeShapeStoreText(const char* text, ShapeStore* out) {
  if (!atLeast(text, kStoreLength))
    return false;
  Reader r(text);
  readStageData(r, *out);
  // Clamped rather than rejected, so the editor still gets a usable stage count.
  if (out->activeStages < 1 || out->activeStages > kSlotCount)
    out->activeStages = kSlotCount;
  out->ampMode = static_cast<uint8_t>(r.groups(1));
  out->minLevel = r.real();
  out->maxLevel = r.real();
  return true;
}

}  // namespace envelope
