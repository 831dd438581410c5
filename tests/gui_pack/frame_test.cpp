// What every module of Vontrel.dll shares: registration as a GUI object only,
// exact identifiers, the pin ids each one answers, and a quiet start.
#include "gui_pack_test.h"

using namespace gui_pack_test;

namespace {

TEST(VontrelLibrary, ReportsKitVersion30200) {
  int32_t version = 0;
  std::u16string text;
  // Only the number is checked; the returned text is not compared.
  EXPECT_EQ(host::kResultOk, vontrel().versionInfo(&version, &text));
  EXPECT_EQ(30200, version);
}

// Each module is created as a GUI object on its own host and released at once. A reference count
// of 0 on both sides shows that nothing is kept.
TEST(VontrelLibrary, EveryModuleIsGuiOnly) {
  for (const PackModule& m : packModules()) {
    SCOPED_TRACE(host::toUtf8(m.id));
    host::GuiHost guiHost;
    void* object = nullptr;
    ASSERT_EQ(host::kResultOk, vontrel().createInstance(m.id, host::kSubTypeGui, guiHost.unknown(), &object));
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(0, host::release(object)) << "the factory's reference is the only one";
    EXPECT_EQ(0, guiHost.refCount()) << "the module gave the host back";

    // The out pointer is set to non-null first, so the null check after a refused DSP request
    // proves the library cleared it.
    object = &guiHost;
    EXPECT_EQ(host::kResultUnsupported, vontrel().createInstance(m.id, host::kSubTypeDsp, guiHost.unknown(), &object));
    EXPECT_EQ(nullptr, object);
  }
}

// Each rejected name differs from a table entry by a trailing blank, by letter case or by one
// missing letter, and the out pointer must come back null.
TEST(VontrelLibrary, IdentifiersMatchExactly) {
  host::GuiHost guiHost;
  for (const char16_t* id : {u"My KVO Selectable Int to Bool", u"My KVO Selectable Int to Bool  ",
                             u"my kvo bool redirect", u"My KVO Bool Swap", u"My KVO Float Redirect ",
                             u"My KVO Bool Redirect Lp1"}) {
    void* object = &guiHost;
    EXPECT_EQ(host::kResultUnsupported, vontrel().createInstance(id, host::kSubTypeGui, guiHost.unknown(), &object))
        << host::toUtf8(id);
    EXPECT_EQ(nullptr, object);
  }
}

TEST(VontrelLibrary, HostWithoutGuiInterfaceFails) {
  host::GuiHost guiHost;
  // Once the host stops answering its GUI interface, every creation must fail and still give back
  // any host reference it took.
  guiHost.withdraw(host::kIidGuiHost);
  for (const PackModule& m : packModules()) {
    SCOPED_TRACE(host::toUtf8(m.id));
    void* object = &guiHost;
    EXPECT_EQ(host::kResultFail, vontrel().createInstance(m.id, host::kSubTypeGui, guiHost.unknown(), &object));
    EXPECT_EQ(nullptr, object);
  }
  EXPECT_EQ(0, guiHost.refCount());
}

// Gives a value of the pin's type; pins a module does not have are given an integer.
host::PinValue valueOf(char type) {
  switch (type) {
    case 'b': return host::PinValue::boolean(true);
    case 'i': return host::PinValue::integer(3);
    case 'f': return host::PinValue::real(0.75f);
    default: return host::PinValue::text(u"x");
  }
}

// Each module answers exactly the pin ids of its row: its own with 0, any
// other (below, between and above them) with -1, for values and for
// notifications.
TEST(VontrelLibrary, EachModuleAnswersItsOwnPinIds) {
  for (const PackModule& m : packModules()) {
    SCOPED_TRACE(host::toUtf8(m.id));
    host::GuiHost guiHost;
    host::GuiModule module;
    ASSERT_EQ(host::kResultOk, module.create(vontrel(), m.id, guiHost));
    // std::map keeps its keys sorted, so the last key is the highest id. Running from -2 to that
    // id plus 2 covers ids below, in the gaps, and above: for WB Test Transparency that is -2 to
    // 105, gap 3 to 99 included.
    const int32_t highest = m.pins.rbegin()->first;
    for (int32_t id = -2; id <= highest + 2; ++id) {
      SCOPED_TRACE(id);
      auto pin = m.pins.find(id);
      const int32_t expected = pin == m.pins.end() ? host::kResultFail : host::kResultOk;
      const host::PinValue value = valueOf(pin == m.pins.end() ? 'i' : pin->second);
      EXPECT_EQ(expected, module.setPin(id, value));
    }
    // The setPin calls above may have recorded sends, so these are cleared to test only
    // notifications of unknown pins.
    guiHost.clearCalls();
    for (int32_t id = -2; id <= highest + 2; ++id) {
      if (!m.pins.count(id)) {
        EXPECT_EQ(host::kResultFail, module.notifyPinChanged(id)) << id;
      }
    }
    EXPECT_TRUE(guiHost.calls().empty()) << "an unknown pin runs nothing";
  }
}

// Nothing reaches the host before a callback or the start-up runs, even
// with every pin delivered.
TEST(VontrelLibrary, CreatingAndDeliveringSendsNothing) {
  for (const PackModule& m : packModules()) {
    SCOPED_TRACE(host::toUtf8(m.id));
    host::GuiHost guiHost;
    host::GuiModule module;
    ASSERT_EQ(host::kResultOk, module.create(vontrel(), m.id, guiHost));
    for (const auto& [id, type] : m.pins)
      EXPECT_EQ(host::kResultOk, module.setPin(id, valueOf(type)));
    // Google Test builds the message only on failure, so front() is reached only when at least one
    // call was recorded.
    EXPECT_TRUE(guiHost.calls().empty()) << guiHost.calls().front().describe();
  }
}

}  // namespace
