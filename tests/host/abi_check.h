// Helpers of the tests that hold the host's own declarations of each
// interface generation against the kit's: field offsets, and the slot a
// virtual operation takes (a pointer to a virtual member holds 1 + its
// offset in the table, in the ABI both builds use).
#pragma once

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>

namespace abi_check {

template <class F>
int slotOf(F member) {
  uintptr_t word = 0;
  std::memcpy(&word, &member, sizeof word);
  return static_cast<int>((word - 1) / sizeof(void*));
}

// The 16 bytes of an identifier written as {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
// in the platform's layout: the first three groups are little-endian
// numbers, the last two are bytes in the order written.
inline std::string bytesOf(const char* text) {
  std::string hex;
  for (const char* p = text; *p; ++p)
    if (std::isxdigit(static_cast<unsigned char>(*p)))
      hex += *p;
  auto byte = [&](size_t at) { return static_cast<char>(std::stoi(hex.substr(at, 2), nullptr, 16)); };
  std::string out;
  for (int i = 3; i >= 0; --i)
    out += byte(static_cast<size_t>(i) * 2);
  for (int group : {8, 12})
    out += byte(group + 2), out += byte(group);
  for (size_t at = 16; at < 32; at += 2)
    out += byte(at);
  return out;
}

template <class G>
std::string bytesOf(const G& guid) {
  static_assert(sizeof(G) == 16);
  return std::string(reinterpret_cast<const char*>(&guid), 16);
}

}  // namespace abi_check

#define EXPECT_SAME_FIELD(Host, hostField, Kit, kitField)                  \
  EXPECT_EQ(offsetof(Host, hostField), offsetof(Kit, kitField)) << #kitField; \
  EXPECT_EQ(sizeof(Host::hostField), sizeof(Kit::kitField)) << #kitField
