// The older kit's GUI side through the probe library's exports, with the
// host's GUI side answering it.
#include "older_gui.h"
#include "probe_fixture.h"

using namespace host;
using namespace probe_test;

namespace {

// Opens the probe library and creates one GUI object on it for each test; lib_ is declared before
// gui_, so it is constructed first, gui_ receives the library, and lib_ outlives gui_ on teardown.
class GuiFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(lib_.open(libraryPath(), &error)) << error;
    ASSERT_TRUE(gui_.create(&error)) << error;
  }
  // Dispatcher opcode 6, which the probe also takes as a command.
  void command(int32_t cmd, int32_t index = 0, intptr_t pointer = 0) {
    // The command goes in the value slot of dispatch(opcode, index, value, pointer); a value of 0
    // carries no command and is reported as plain opcode 6, as
    // PlainOpcodesAreForwardedWithTheirArguments checks.
    gui_.dispatch(6, index, cmd, reinterpret_cast<void*>(pointer));
  }
  std::vector<OlderCall> probes(int32_t opcode) const { return gui_.callsOf(opcode); }
  // The one probe report of a call, or a failure.
  OlderCall only(int32_t opcode) const {
    auto calls = probes(opcode);
    EXPECT_EQ(1u, calls.size()) << "reports " << opcode;
    // Returning an empty default record when there are no reports lets callers read fields after
    // the count expectation has already failed.
    return calls.empty() ? OlderCall{} : calls.back();
  }

  OlderLibrary lib_;
  OlderGui gui_{lib_};
};

TEST_F(GuiFixture, InitializePassesTrueOnlyForIndexOne) {
  // Pairs of the index passed and the flag the probe should see: only index 1 becomes 1, while 0,
  // 2 and -1 all become 0.
  const std::pair<int32_t, int32_t> cases[] = {{1, 1}, {0, 0}, {2, 0}, {-1, 0}};
  for (const auto& [index, flag] : cases) {
    gui_.clearCalls();
    EXPECT_EQ(0, gui_.dispatch(older::guiDispatch::Initialize, index));
    EXPECT_EQ(flag, only(probe::kGuiInit).index) << "index " << index;
  }
}

TEST_F(GuiFixture, PaintGetsTheDeviceContextAndTheContextRecord) {
  older::GuiContext context{100, 50, 3};
  // 0x1234 is an arbitrary device-context word, checked to arrive unchanged as the report's index.
  EXPECT_EQ(0, gui_.paint(&context, 0x1234));
  OlderCall c = only(probe::kGuiPaint);
  EXPECT_EQ(0x1234, c.index);
  // The context's first two fields arrive as value and opt.
  EXPECT_EQ(100, c.value);
  EXPECT_EQ(50, c.opt);
  EXPECT_EQ(reinterpret_cast<intptr_t>(&context), c.pointer);
}

TEST_F(GuiFixture, MouseOpcodesGetThePointAndTheKeyFlags) {
  older::GuiContext context{200, 100, 1};
  struct Case {
    int32_t opcode, report, x, y, flags;
  };
  // Negative and edge coordinates (-3, -1, and 199 in a context 200 wide) check that the point
  // passes through as signed integers without clipping.
  const Case cases[] = {{older::guiDispatch::LButtonDown, probe::kGuiDown, 40, 15, 1},
                        {older::guiDispatch::LButtonUp, probe::kGuiUp, -3, 7, 0x8},
                        {older::guiDispatch::MouseMove, probe::kGuiMove, 199, -1, 0x5}};
  for (const Case& c : cases) {
    gui_.clearCalls();
    EXPECT_EQ(0, gui_.mouse(c.opcode, &context, c.flags, c.x, c.y));
    OlderCall seen = only(c.report);
    EXPECT_EQ(c.x, seen.index);
    EXPECT_EQ(c.y, seen.value);
    EXPECT_EQ(c.flags, seen.opt);  // an integer word, not a float
    EXPECT_EQ(reinterpret_cast<intptr_t>(&context), seen.pointer);
  }
}

TEST_F(GuiFixture, PinValueChangeGetsItsOwnHandle) {
  EXPECT_EQ(0, gui_.pinChanged(38));
  OlderCall c = only(probe::kGuiPinChange);
  EXPECT_EQ(38, c.index);
  EXPECT_EQ(1, c.value);  // the handle's gui is the called object
}

TEST_F(GuiFixture, PlainOpcodesAreForwardedWithTheirArguments) {
  int word = 0;
  struct Case {
    int32_t opcode, report, index;
    bool pointer;
  };
  // Opcodes 8 and 9 are sent with a pointer and 11 and 12 without; 12 also carries index 21, so
  // each field is seen to pass through.
  const Case cases[] = {{8, probe::kGuiOp8, 0, true},
                        {9, probe::kGuiOp9, 0, true},
                        {11, probe::kGuiOp11, 0, false},
                        {12, probe::kGuiOp12, 21, false}};
  for (const Case& c : cases) {
    gui_.clearCalls();
    EXPECT_EQ(0, gui_.dispatch(c.opcode, c.index, 0, c.pointer ? &word : nullptr));
    OlderCall seen = only(c.report);
    EXPECT_EQ(c.index, seen.index);
    EXPECT_EQ(c.pointer ? reinterpret_cast<intptr_t>(&word) : 0, seen.pointer);
  }
  gui_.clearCalls();
  // With value 0 there is no probe command, so opcode 6 is reported like the other plain opcodes.
  gui_.dispatch(6, 4, 0, &word);
  OlderCall op6 = only(probe::kGuiOp6);
  EXPECT_EQ(4, op6.index);
  EXPECT_EQ(0, op6.value);
  EXPECT_EQ(reinterpret_cast<intptr_t>(&word), op6.pointer);
  gui_.clearCalls();
  // Unknown opcodes, including negative ones, answer 0 and produce no report at all.
  for (int32_t opcode : {13, 14, 99, -1})
    EXPECT_EQ(0, gui_.dispatch(opcode, 1, 1, &word));
  EXPECT_TRUE(gui_.calls().empty());
}

TEST_F(GuiFixture, Opcode10AnswersExactlyZeroOrOne) {
  // The answer starts false; opcode 11 with a nonzero index turns it true and index 0 turns it
  // false again, and the exact value 1 is checked, not just any nonzero value.
  EXPECT_EQ(0, gui_.dispatch(10));
  gui_.dispatch(11, 5);  // the probe answers true from now on
  EXPECT_EQ(1, gui_.dispatch(10));
  gui_.dispatch(11, 0);
  EXPECT_EQ(0, gui_.dispatch(10));
}

TEST_F(GuiFixture, TwoGetPinCallsShareOneHandle) {
  command(probe::kGuiCmdTwoPins, 3);
  // Both words reading 4 shows the first handle was changed by the second call rather than kept
  // separate.
  OlderCall c = only(probe::kGuiTwoPins);
  EXPECT_EQ(4, c.index);  // the first caller's handle now shows the second pin
  EXPECT_EQ(4, c.value);
  EXPECT_EQ(1, c.opt);
}

TEST_F(GuiFixture, CaptureFollowsTheGui) {
  older::GuiContext context{10, 10, 7};
  gui_.mouse(older::guiDispatch::LButtonDown, &context, 0, 1, 1);  // the probe keeps this context
  // Each step is a command and the capture answer the probe should report; -1 marks a step with no
  // report to check.
  const std::pair<int32_t, int32_t> steps[] = {{probe::kGuiCmdHasCapture, 0}, {probe::kGuiCmdCapture, -1},
                                               {probe::kGuiCmdHasCapture, 1}, {probe::kGuiCmdRelease, -1},
                                               {probe::kGuiCmdHasCapture, 0}};
  for (const auto& [cmd, answer] : steps) {
    gui_.clearCalls();
    command(cmd);
    if (answer >= 0) {
      EXPECT_EQ(answer, only(probe::kGuiCapture).value);
    }
    if (cmd == probe::kGuiCmdCapture) {
      EXPECT_TRUE(gui_.hasCapture());
      // 7 is the third field of the context passed at mouse-down, so the host captures for the
      // context the probe kept.
      EXPECT_EQ(7, gui_.captureContext());
    }
  }
  // After the release step the host holds no capture.
  EXPECT_FALSE(gui_.hasCapture());
}

TEST_F(GuiFixture, PinAccessorsReadAndWriteTheHostsPins) {
  // Pins start from the table's default texts: Mode 1, Gain 0.5, Shared Text "hello".
  struct Read {
    int pin;
    int32_t asInt;
    float asFloat;
    const char* text;
  };
  // Reading Gain as an int gives 0x3F000000, the bit pattern of 0.5f, and reading Mode as a float
  // gives the float whose bits are 1, so both accessors read the same 32-bit word without
  // converting it.
  const Read reads[] = {{1, 1, older::floatOf(1), ""}, {4, 0x3F000000, 0.5f, ""}, {3, 0, 0.0f, "hello"},
                        {99, 0, 0.0f, ""}};  // no such pin: the words stay 0, no text
  for (const Read& r : reads) {
    gui_.clearCalls();
    command(probe::kGuiCmdRead, r.pin);
    EXPECT_EQ(r.asInt, only(probe::kGuiInt).value) << "pin " << r.pin;
    EXPECT_EQ(r.asFloat, only(probe::kGuiFloat).optFloat()) << "pin " << r.pin;
    // EXPECT_STREQ treats a null pointer as different from "", so even the missing pin 99 must
    // report a real empty string.
    EXPECT_STREQ(r.text, reinterpret_cast<const char*>(only(probe::kGuiText).pointer)) << "pin " << r.pin;
  }
  command(probe::kGuiCmdWriteInt, 5, -12);
  EXPECT_EQ(-12, gui_.pin(5)->word);
  command(probe::kGuiCmdWriteFloat, 4, 6);  // 6 / 4
  EXPECT_EQ(older::wordOf(1.5f), gui_.pin(4)->word);
  command(probe::kGuiCmdWriteText, 2, reinterpret_cast<intptr_t>("written"));
  EXPECT_EQ("written", gui_.pin(2)->text);
  // Three writes were made but only the int and float ones went through WritePinValue, so the text
  // write reaches the host by another route.
  auto writes = gui_.callsOf(older::guiCallback::WritePinValue);
  ASSERT_EQ(2u, writes.size());
  EXPECT_EQ(0, writes[0].opt);    // an int goes in value, opt 0
  EXPECT_EQ(0, writes[1].value);  // a float goes in opt, value 0
}

TEST_F(GuiFixture, NotificationsReachTheDspObjectAsValueIndexPointer) {
  // A DSP object on the same library, linked so the GUI's notifications and shared-pin writes have
  // somewhere to go.
  OlderRunner dsp(lib_);
  std::string error;
  ASSERT_TRUE(dsp.create(&error)) << error;
  gui_.link(&dsp);
  int word = 0;
  command(probe::kGuiCmdNotify, 3, reinterpret_cast<intptr_t>(&word));
  auto seen = dsp.callsOf(probe::kNotify);
  ASSERT_EQ(1u, seen.size());
  EXPECT_EQ(3, seen[0].index);
  // The value is a fixed probe constant; only the index and pointer come from the command.
  EXPECT_EQ(probe::kNotifyValue, seen[0].value);
  EXPECT_EQ(reinterpret_cast<intptr_t>(&word), seen[0].pointer);
}

TEST_F(GuiFixture, SharedPinWritesReachTheDspObjectAsAChange) {
  OlderRunner dsp(lib_);
  std::string error;
  ASSERT_TRUE(dsp.create(&error)) << error;
  gui_.link(&dsp);
  dsp.open();
  // Running 16 samples moves the DSP clock to 16, where the later event is queued.
  dsp.run(16);
  dsp.clearCalls();
  command(probe::kGuiCmdWriteText, 3, reinterpret_cast<intptr_t>("from the editor"));  // DSP pin 2
  command(probe::kGuiCmdWriteText, 2, reinterpret_cast<intptr_t>("editor only"));      // no DSP pin
  // The variables command makes the probe report changed pins and the current text; a single hook
  // at index 2 shows that only the write to GUI pin 3 crossed over.
  dsp.queueEvent(16, older::kEventData, probe::kCmdVariables);
  dsp.run(1);
  auto hooks = dsp.callsOf(probe::kHook);
  ASSERT_EQ(1u, hooks.size());
  EXPECT_EQ(2, hooks[0].index);
  EXPECT_EQ(16u, hooks[0].clock);
  auto text = dsp.callsOf(probe::kText);
  ASSERT_EQ(1u, text.size());
  EXPECT_STREQ("from the editor", reinterpret_cast<const char*>(text[0].pointer));
}

TEST_F(GuiFixture, WindowOfAContextIsFoundThroughItsParents) {
  // Context 5 holds 3 in its first field and context 3 holds 0xABC in its second; asking from 5
  // reports context 3 and 0xABC, so the search moves up through context 3.
  gui_.setContext(5, {3, 0, 0, 0});
  gui_.setContext(3, {1, 0xABC, 0, 0});
  command(probe::kGuiCmdWindow, 5);
  OlderCall c = only(probe::kGuiWindow);
  EXPECT_EQ(3, c.index);
  EXPECT_EQ(0xABC, c.value);
  // A context's offset is written to the two ints the GUI gives.
  gui_.setContext(3, {1, 0xABC, 25, -8});
  int32_t xy[2] = {-1, -1};
  // Asks the host callback directly, without going through the probe.
  EXPECT_EQ(0, older::hostCallback(gui_.record(), older::guiCallback::GetContextOffset, 3, 0, xy, 0));
  EXPECT_EQ(25, xy[0]);
  EXPECT_EQ(-8, xy[1]);
}

TEST_F(GuiFixture, RedrawsAndSizeAreRecorded) {
  EXPECT_EQ(probe::kPanelWidth, gui_.width());  // asked for by the constructor
  EXPECT_EQ(probe::kPanelHeight, gui_.height());
  // Two redraw commands are counted separately, not merged.
  command(probe::kGuiCmdRedraw);
  command(probe::kGuiCmdRedraw);
  command(probe::kGuiCmdResize, 200, 120);
  EXPECT_EQ(2, gui_.redraws());
  EXPECT_EQ(200, gui_.width());
  EXPECT_EQ(120, gui_.height());
}

TEST_F(GuiFixture, CloseDeletesTheObjectAndAnswersOne) {
  gui_.clearCalls();
  // Close answers 1, the probe reports being closed and then destroyed, and the host clears its
  // record afterwards.
  EXPECT_EQ(1, gui_.close());
  std::vector<int32_t> seen;
  for (const OlderCall& c : gui_.calls())
    seen.push_back(c.opcode);
  EXPECT_EQ((std::vector<int32_t>{probe::kGuiClosed, probe::kGuiDestroyed}), seen);
  EXPECT_EQ(nullptr, gui_.record());
}

TEST(Sdk2Gui, WithoutACallbackCallsAreReportedAndAnswerZero) {
  OlderLibrary lib;
  std::string error;
  ASSERT_TRUE(lib.open(libraryPath(), &error)) << error;
  // A GUI object made with a null callback, so there is no host side to answer it.
  auto* r = static_cast<older::GuiRecord*>(lib.makeModule(0, older::kKindGui, nullptr, 0));
  ASSERT_NE(nullptr, r);
  // Opcode 6 with no command reports once through callHost.
  EXPECT_EQ(report("wbaudioMaster", "WBGUI_base", 134),
            stderrOf([&] { EXPECT_EQ(0, r->dispatcher(older::named(r), 6, 0, 0, nullptr, 0)); }));
  // Close still answers 1 without a callback.
  EXPECT_EQ(1, r->dispatcher(older::named(r), older::guiDispatch::Close, 0, 0, nullptr, 0));
}

}  // namespace
