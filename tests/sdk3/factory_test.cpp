// The factory as the host sees it, through the probe libraries' exports.
#include <gtest/gtest.h>

#include "newest_com.h"
#include "newest_library.h"

using namespace host;

namespace {

// Non-null marker put into out-parameters, so a test can tell a call that wrote null from one that
// wrote nothing.
void* const kUntouched = reinterpret_cast<void*>(0x1234);

class FactoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(lib_.open(besideExecutable("wbtest_factory.dll"), &error)) << error;
  }
  // Calls the fourth vtable entry, the one after the three IMpUnknown methods, where each probe
  // object answers the kind number its create function gave it.
  int32_t kindOf(void* object) { return callSlot<int32_t>(object, 3); }

  // Opened anew by each SetUp; host_ counts the references that modules take on it.
  NewestLibrary lib_;
  HostObject host_;
};

TEST_F(FactoryTest, AnswersOnlyItsTwoInterfaces) {
  void* f = kUntouched;
  EXPECT_EQ(kResultOk, queryInterface(lib_.factory(), kIidFactory, &f));
  EXPECT_EQ(lib_.factory(), f);
  EXPECT_EQ(kResultOk, queryInterface(lib_.factory(), kIidUnknown, &f));
  EXPECT_EQ(lib_.factory(), f);
  f = kUntouched;
  // Any other interface id is refused, and the out-pointer is set to null.
  EXPECT_EQ(kResultUnsupported, queryInterface(lib_.factory(), kIidPlugin, &f));
  EXPECT_EQ(nullptr, f);
  EXPECT_EQ(kResultFail, queryInterface(lib_.factory(), kIidFactory, nullptr));
}

TEST_F(FactoryTest, ReferenceCountIsFixed) {
  for (int i = 0; i < 3; ++i) {
    // The answers stay at 16 and 1 round after round: the count does not follow the calls, and
    // release does not reach zero.
    EXPECT_EQ(16, addRef(lib_.factory()));
    EXPECT_EQ(1, release(lib_.factory()));
    EXPECT_EQ(1, release(lib_.factory()));
  }
}

struct CreateCase {
  const char16_t* id;
  int32_t subType;
  int32_t status;
  int32_t kind;  // which create function made the object
};

// Sub-type 0 asks for the DSP create function and 1 for the GUI one; kind is the number the probe
// library passed to make, so Probe Twice, registered with 5 and then 4, must answer 4.
const CreateCase kCreateCases[] = {
    {u"Probe Both", 0, kResultOk, 1},
    {u"Probe Both", 1, kResultOk, 2},
    {u"Probe Dsp", 0, kResultOk, 3},
    {u"Probe Dsp", 1, kResultUnsupported, 0},   // no GUI function
    {u"Probe Dsp", 2, kResultUnsupported, 0},   // no such sub-type
    {u"Probe Dsp", -1, kResultUnsupported, 0},
    {u"probe dsp", 0, kResultUnsupported, 0},   // identifiers are case-sensitive
    {u"Probe", 0, kResultUnsupported, 0},       // whole-string match only
    {u"", 0, kResultUnsupported, 0},
    {u"Probe Twice", 0, kResultOk, 4},          // the last registration wins
    {u"Probe Throws", 0, kResultFail, 0},
    {u"Probe Null", 0, kResultFail, 0},
    {u"Probe Other", 1, kResultOk, 6},          // registerCreator with sub-type 7 fills the GUI slot
    {u"Probe Other", 0, kResultUnsupported, 0},
    {u"Probe GuiFirst", 0, kResultOk, 7},       // either order fills both slots
    {u"Probe GuiFirst", 1, kResultOk, 8},
};

TEST_F(FactoryTest, CreateInstanceTable) {
  for (const CreateCase& c : kCreateCases) {
    SCOPED_TRACE(toUtf8(c.id) + " sub-type " + std::to_string(c.subType));
    void* object = kUntouched;
    // The host interface is handed in, so each module takes a reference on it, which the check
    // after the loop counts.
    ASSERT_EQ(c.status, lib_.createInstance(c.id, c.subType, host_.unknown(), &object));
    if (c.status != kResultOk) {
      EXPECT_EQ(nullptr, object);
      continue;
    }
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(c.kind, kindOf(object));
    EXPECT_EQ(0, release(object)) << "the host holds the only reference";
  }
  EXPECT_EQ(0, host_.refCount()) << "every module gave back the host interface";
}

TEST_F(FactoryTest, CreatedObjectLivesByItsCount) {
  void* object = nullptr;
  ASSERT_EQ(kResultOk, lib_.createInstance(u"Probe Both", 0, host_.unknown(), &object));
  // One live object holds one host reference; its own addRef and release leave that alone, and
  // only the last release, which frees the object, gives it back.
  EXPECT_EQ(1, host_.refCount());
  EXPECT_EQ(2, addRef(object));
  EXPECT_EQ(1, release(object));
  EXPECT_EQ(1, host_.refCount());
  EXPECT_EQ(0, release(object));
  EXPECT_EQ(0, host_.refCount());
}

TEST_F(FactoryTest, NullArgumentsFailWithoutWriting) {
  EXPECT_EQ(kResultFail, lib_.createInstance(u"Probe Both", 0, host_.unknown(), nullptr));
  void* object = kUntouched;
  // Calls the slot directly to pass a null identifier; the call fails and still clears the
  // out-pointer.
  EXPECT_EQ(kResultFail,
            callSlot<int32_t>(lib_.factory(), slot::CreateInstance, static_cast<const char16_t*>(nullptr),
                              0, host_.unknown(), &object));
  EXPECT_EQ(nullptr, object);
  using GetFactory = int32_t (*)(void**);
  auto getFactory = reinterpret_cast<GetFactory>(lib_.library().symbol("MP_GetFactory"));
  EXPECT_EQ(kResultFail, getFactory(nullptr));
  // Null version and text pointers are not an error: the call still succeeds.
  EXPECT_EQ(kResultOk, callSlot<int32_t>(lib_.factory(), slot::GetVersionInfo, static_cast<int32_t*>(nullptr),
                                         10, static_cast<char16_t*>(nullptr)));
}

TEST_F(FactoryTest, VersionInfoCutsTextToTheLimit) {
  int32_t version = 0;
  std::u16string full;
  ASSERT_EQ(kResultOk, lib_.versionInfo(&version, &full));
  EXPECT_EQ(30100, version);
  ASSERT_EQ(0u, full.rfind(u"GCC Compiler V", 0)) << toUtf8(full);
  ASSERT_GT(full.size(), 14u);

  struct Case {
    int32_t limit;
    std::u16string expected;  // what lands in the buffer, zero included
  };
  // Room for the whole text and its terminating zero; for example, a 20-unit text gives 21.
  const int32_t whole = static_cast<int32_t>(full.size()) + 1;
  // A limit counts char16_t units, zero included: 10 gives the first nine units and a zero, 1 only
  // the zero, zero or below nothing, and any limit from whole upward the full text with its zero.
  const Case cases[] = {
      {10, full.substr(0, 9) + u'\0'},
      {1, std::u16string(1, u'\0')},
      {0, u""},
      {-5, u""},
      {whole, full + u'\0'},
      {whole + 5, full + u'\0'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    // Prefilled with '#', so any unit written past the expected ones shows up in the second check.
    std::u16string buffer(64, u'#');
    version = 0;
    ASSERT_EQ(kResultOk, callSlot<int32_t>(lib_.factory(), slot::GetVersionInfo, &version, c.limit,
                                           buffer.data()));
    EXPECT_EQ(30100, version);
    EXPECT_EQ(c.expected, buffer.substr(0, c.expected.size()));
    EXPECT_EQ(std::u16string(64 - c.expected.size(), u'#'), buffer.substr(c.expected.size()))
        << "nothing written past the limit";
  }
}

TEST(EmptyLibrary, HasAFactoryAndNoModules) {
  NewestLibrary lib;
  std::string error;
  ASSERT_TRUE(lib.open(besideExecutable("wbtest_empty.dll"), &error)) << error;
  int32_t version = 0;
  lib.versionInfo(&version, nullptr);
  // The empty library reports its own version, not the factory probe's 30100.
  EXPECT_EQ(30400, version);
  HostObject h;
  void* object = kUntouched;
  EXPECT_EQ(kResultUnsupported, lib.createInstance(u"Probe Both", 0, h.unknown(), &object));
  EXPECT_EQ(nullptr, object);
}

TEST(LibraryLoading, ReportsGenerationAndFailures) {
  Library lib;
  std::string error;
  // A failed open has to name the file in its error text.
  EXPECT_FALSE(lib.open(besideExecutable("no_such_library.dll"), &error));
  EXPECT_NE(std::string::npos, error.find("no_such_library.dll")) << error;
  ASSERT_TRUE(lib.open(besideExecutable("wbtest_factory.dll"), &error)) << error;
  EXPECT_EQ(Generation::Newest, lib.generation());
  EXPECT_EQ(nullptr, lib.symbol("createInstance")) << "kit internals stay hidden";
  EXPECT_NE(nullptr, lib.symbol("DllMain"));
}

}  // namespace
