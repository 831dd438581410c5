// Pin values of the newest generation's GUI objects as bytes, read from
// and written as the command line's typed text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// A pin value as bytes, typed by how it was made.
struct PinValue {
  char type = 0;  // 'b', 'i', 'f', 't', or 0 for raw bytes
  std::vector<uint8_t> bytes;

  static PinValue boolean(bool v);
  static PinValue integer(int32_t v);
  static PinValue real(float v);
  static PinValue text(const std::u16string& v);
  static PinValue raw(std::vector<uint8_t> bytes);
  // "b:1", "i:-4", "f:0.5", "t:any text" (UTF-8); false on a bad form.
  static bool parse(const std::string& typed, PinValue* out, std::string* error);
  // The bytes read as `type` ('b', 'i', 'f', 't'): "b:1", "i:4", "f:0.5",
  // "t:\"text\""; anything that does not fit the type shows as hex
  // ("x:0a00"). Type 0 guesses from the size: one byte a bool, four bytes
  // hex with both number readings, printable UTF-16 a text.
  static std::string describe(char type, const std::vector<uint8_t>& bytes);
};

}  // namespace host
