/*
 * Tests the factory's lifetime and MpByteBlock in one binary, with the global nothrow operator new
 * replaced so a test can make a chosen number of allocations fail. Each factory test first calls
 * deleteFactoryAtExit, so the next MP_GetFactory has to build a new factory, and that factory's
 * registry starts empty.
 */
#include <gtest/gtest.h>

#include <new>

#include "mp_sdk_common.h"

using namespace wbmi;

// Lets a test make the factory's allocation fail.
static int failingNews = 0;
// Replaces the nothrow form for the whole program, kit included: while failingNews is above zero
// each call uses one up and returns null; otherwise it forwards to the throwing form and turns its
// exception into null.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (failingNews > 0) {
    --failingNews;
    return nullptr;
  }
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}

namespace {

IMpUnknown* neverCalled(IMpUnknown*) { return nullptr; }

TEST(Factory, AllocationFailureIsReportedNotThrown) {
  deleteFactoryAtExit();
  failingNews = 2;  // the first attempt and its retry
  // Non-null preset, so the check below shows that the failing call writes null.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(MP_RESULT_FAIL, MP_GetFactory(&object));
  EXPECT_EQ(nullptr, object);
  EXPECT_EQ(0, registerDspCreator(u"Lost", neverCalled)) << "a registration without a factory is dropped";

  failingNews = 1;  // the retry succeeds
  EXPECT_EQ(MP_RESULT_OK, MP_GetFactory(&object));
  EXPECT_NE(nullptr, object);
}

TEST(Factory, NothingRefersToTheFactoryAfterItsDeletion) {
  registerDspCreator(u"Before", neverCalled);
  deleteFactoryAtExit();
  void* object = nullptr;
  ASSERT_EQ(MP_RESULT_OK, MP_GetFactory(&object));
  // The void pointer holds an IMpUnknown pointer, so it is restored to that type before the
  // down-cast.
  auto* factory = static_cast<IMpFactory*>(static_cast<IMpUnknown*>(object));
  void* created = reinterpret_cast<void*>(1);
  EXPECT_EQ(MP_RESULT_UNSUPPORTED, factory->createInstance(u"Before", MP_SUB_TYPE_DSP, nullptr, &created))
      << "a fresh, empty registry";
  EXPECT_EQ(nullptr, created);
}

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
  a.assign(a.getSize(), a.getData());
  EXPECT_TRUE(a.equals("wxyz", 4));
}

}  // namespace
