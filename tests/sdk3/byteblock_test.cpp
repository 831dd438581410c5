/*
 * Checks MpByteBlock as a value type: construction and copying keep a separate copy of the bytes,
 * two blocks are equal only with equal size and equal bytes, any size of zero or below gives an
 * empty block with null data, and assigning a block from itself keeps its bytes.
 */
#include <gtest/gtest.h>

#include "mp_sdk_common.h"

using wbmi::MpByteBlock;

namespace {

TEST(MpByteBlock, CopiesAndCompares) {
  const char abc[] = "abc";
  MpByteBlock a(3, abc);
  EXPECT_NE(static_cast<const void*>(abc), a.getData()) << "holds its own copy";
  MpByteBlock b(a);
  EXPECT_TRUE(a == b);
  EXPECT_NE(a.getData(), b.getData());
  b.assign(3, "abd");
  EXPECT_TRUE(a != b);
  b.assign(2, "ab");
  EXPECT_FALSE(a == b) << "sizes differ";
  EXPECT_TRUE(b.equals("ab", 2));
  b = a;
  EXPECT_TRUE(b.equals("abc", 3));
}

TEST(MpByteBlock, SizeZeroOrLessHoldsNoData) {
  const struct {
    int32_t size;
  } cases[] = {{0}, {-1}, {-100}};
  for (const auto& c : cases) {
    MpByteBlock block(c.size, "xyz");
    EXPECT_EQ(nullptr, block.getData());
    EXPECT_TRUE(block == MpByteBlock()) << "empty blocks are equal";
    EXPECT_TRUE(block.equals(nullptr, 0));
  }
}

TEST(MpByteBlock, SelfAssignmentKeepsTheBytes) {
  MpByteBlock a(4, "wxyz");
  MpByteBlock& alias = a;
  a = alias;
  EXPECT_TRUE(a.equals("wxyz", 4));
  // The source is the block's own buffer, so assign has to keep it readable until the copy is
  // made.
  a.assign(a.getSize(), a.getData());
  EXPECT_TRUE(a.equals("wxyz", 4));
}

}  // namespace
