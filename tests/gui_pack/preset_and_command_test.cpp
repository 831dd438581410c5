// The preset manager's send sequences and the system command's release
// rule, path checks and shell call, through the library's exports.
#include "gui_pack_test.h"
#include "system_record.h"

using namespace gui_pack_test;

namespace {

const char16_t* const kPresetManager = u"KVO Preset Manager";
// The menu opens with a comma, so item 0 is empty; the bare text is 56 units, as the next test
// asserts.
const std::string kMenuSent = "11=t:\",Copy Preset,Load Preset,Save Preset,Load Bank,Save Bank\"";

// A second start sends nothing because pin 11 already holds the menu. Pin 12 is copied to pin 11
// only when the two differ.
TEST(PresetManager, PublishesTheCommandMenuAtStart) {
  expectScripts(kPresetManager, {
      {"once", "init", {kMenuSent}},
      {"a second start sends nothing new", "init init", {kMenuSent}},
      {"pin 12 replaces the menu", "init 12=t:A,B", {kMenuSent, "11=t:\"A,B\""}},
      {"pin 12 before the start", "12=t:A,B init", {"11=t:\"A,B\"", kMenuSent}},
      {"pin 11 itself drives nothing", "11=t:z", {}},
      {"pin 12 equal to the menu held sends nothing", "12=t:z set:11=t:z notify:12", {"11=t:\"z\""}},
  });
}

TEST(PresetManager, MenuAlreadyHeldByTheHostIsNotSentAgain) {
  const std::u16string menu = u",Copy Preset,Load Preset,Save Preset,Load Bank,Save Bank";
  // Checks the literal's length, so a slip in the menu text fails here rather than as a puzzling
  // send.
  ASSERT_EQ(56u, menu.size());
  host::GuiHost guiHost;
  host::GuiModule module;
  ASSERT_EQ(host::kResultOk, module.create(vontrel(), kPresetManager, guiHost));
  // The menu is delivered without a notify, so at start the module finds pin 11 already equal to
  // its menu.
  ASSERT_EQ(host::kResultOk, module.setPin(11, host::PinValue::text(menu)));
  EXPECT_EQ(host::kResultOk, module.initializeGui());
  EXPECT_TRUE(guiHost.calls().empty()) << guiHost.calls().front().describe('t');
}

// A choice k > 0 goes out as k, then the menu back to 0, then the command
// back to 0; k <= 0 is copied and left.
TEST(PresetManager, MenuChoiceBecomesAOneShotCommand) {
  // The "a notification after the reset" row: after 10=i:2 the module has put pin 10 back to 0, so
  // the extra notify sees 0 and sends nothing. A pin 4 already holding k skips only the copy; the
  // two resets still go out.
  expectScripts(kPresetManager, {
      {"a command", "10=i:3", {"4=i:3", "10=i:0", "4=i:0"}},
      {"the same command again", "10=i:3 10=i:3", {"4=i:3", "10=i:0", "4=i:0", "4=i:3", "10=i:0", "4=i:0"}},
      {"the last item", "10=i:5", {"4=i:5", "10=i:0", "4=i:0"}},
      {"the empty item with the command at 0", "10=i:0", {}},
      {"below 0 stays", "10=i:-1", {"4=i:-1"}},
      {"then the empty item clears it", "10=i:-1 10=i:0", {"4=i:-1", "4=i:0"}},
      {"a command pin already holding k", "set:4=i:3 10=i:3", {"10=i:0", "4=i:0"}},
      {"a notification after the reset", "10=i:2 notify:10", {"4=i:2", "10=i:0", "4=i:0"}},
      {"the command pin drives nothing", "4=i:9", {}},
      {"delivered only", "set:10=i:3", {}},
  });
}

// Pins 0 and 5 mirror each other, as do 2 and 7; pin 1 goes to 6 but not back. A send is skipped
// when the target already holds the value, as the "0 holding what 5 sent" row shows.
TEST(PresetManager, RelaysPairsOfPins) {
  expectScripts(kPresetManager, {
      {"5 to 0", "5=i:7", {"0=i:7"}},
      {"0 to 5", "0=i:7", {"5=i:7"}},
      {"0 holding what 5 sent", "5=i:7 0=i:7", {"0=i:7"}},
      {"2 to 7", "2=t:abc", {"7=t:\"abc\""}},
      {"7 to 2", "7=t:abc", {"2=t:\"abc\""}},
      {"1 to 6", "1=t:p", {"6=t:\"p\""}},
      {"6 goes nowhere", "6=t:q", {}},
      {"an empty text equal to the held one", "1=t:", {}},
      {"then emptied", "1=t:p 1=t:", {"6=t:\"p\"", "6=t:\"\""}},
      {"pairs stay apart", "0=i:1 2=t:x 1=t:y", {"5=i:1", "7=t:\"x\"", "6=t:\"y\""}},
  });
}

// The system command on a recording host: every step the host's way
// (deliver, then notify), "b:1"/"b:0"/"x:02" on the trigger, "name=TEXT" on
// pin 3. Answers the expansions, and what the shell was asked to open.
class SystemCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    vontrel();
    ASSERT_EQ(host::kResultOk, module_.create(vontrel(), u"JY System Command", host_));
  }

  // Only the one raw value the rows use is built here; every other value goes through
  // PinValue::parse.
  void trigger(const std::string& value) {
    host::PinValue v;
    if (value == "x:02") {
      v = host::PinValue::raw({2});
    } else {
      std::string error;
      ASSERT_TRUE(host::PinValue::parse(value, &v, &error)) << error;
    }
    EXPECT_EQ(host::kResultOk, module_.setAndNotify(0, v));
  }
  void name(const std::u16string& text) { EXPECT_EQ(host::kResultOk, module_.setAndNotify(3, host::PinValue::text(text))); }

  // The names the module asked the host to expand, each with capacity 260.
  std::vector<std::u16string> expanded() {
    std::vector<std::u16string> out;
    for (const host::GuiCall& c : host_.calls()) {
      EXPECT_EQ(host::GuiCall::Kind::ExpandFileName, c.kind) << c.describe();
      EXPECT_EQ(260, c.capacity);
      out.push_back(c.fileName);
    }
    return out;
  }
  std::vector<std::u16string> openedFiles() {
    std::vector<std::u16string> out;
    for (const OpenCall& c : record_.opened())
      out.push_back(c.file);
    return out;
  }

  // Members are destroyed in reverse order, so the module goes first and the shell record last.
  SystemRecord record_;
  host::GuiHost host_;
  host::GuiModule module_;
};

TEST_F(SystemCommand, OpensOnReleaseOnly) {
  struct Row {
    const char* name;
    std::vector<std::string> trigger;
    size_t opens;
  };
  const Row rows[] = {
      {"press and release", {"b:1", "b:0"}, 1},
      {"a release with nothing pressed", {"b:0"}, 0},
      {"released twice", {"b:0", "b:0"}, 0},
      {"a press alone", {"b:1"}, 0},
      {"pressed twice, released", {"b:1", "b:1", "b:0"}, 1},
      {"a released trigger notified again", {"b:1", "b:0", "b:0"}, 1},
      {"two presses and releases", {"b:1", "b:0", "b:1", "b:0"}, 2},
      {"any nonzero byte presses", {"x:02", "b:0"}, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row re-creates the module on the same host. The calls and the record are cleared after
    // the name is set, so only the row's triggers count.
    ASSERT_EQ(host::kResultOk, module_.create(vontrel(), u"JY System Command", host_));
    name(u"notes.txt");
    host_.clearCalls();
    record_.clear();
    for (const std::string& t : row.trigger)
      trigger(t);
    // One expansion is expected for each opening, and both lists must agree in count and name.
    EXPECT_EQ(std::vector<std::u16string>(row.opens, u"notes.txt"), expanded());
    EXPECT_EQ(std::vector<std::u16string>(row.opens, u"notes.txt"), openedFiles());
    EXPECT_TRUE(host_.sends().empty()) << "the module writes no pin";
  }
}

// A press delivered without a notify is not a press, so the release that follows opens nothing.
// The second half shows the same for a release: it opens only when its notify arrives.
TEST_F(SystemCommand, APressOnlyDeliveredIsNoPress) {
  name(u"notes.txt");
  ASSERT_EQ(host::kResultOk, module_.setPin(0, host::PinValue::boolean(true)));
  trigger("b:0");
  EXPECT_TRUE(openedFiles().empty());

  trigger("b:1");
  ASSERT_EQ(host::kResultOk, module_.setPin(0, host::PinValue::boolean(false)));
  EXPECT_TRUE(openedFiles().empty()) << "a delivered release waits for its notification";
  ASSERT_EQ(host::kResultOk, module_.notifyPinChanged(0));
  EXPECT_EQ(std::vector<std::u16string>{u"notes.txt"}, openedFiles());
}

TEST_F(SystemCommand, OpensTheExpandedPathWithTheShell) {
  host::GuiHost::ExpandAnswer answer;
  // With useName false the host writes answer.path in place of the name, so the shell must get the
  // expanded path and not the name.
  answer.useName = false;
  answer.path = u"C:\\Users\\me\\My Music\\set list.txt";
  host_.answerExpandFileName(answer);
  name(u"set list.txt");
  trigger("b:1");
  trigger("b:0");
  EXPECT_EQ(std::vector<std::u16string>{u"set list.txt"}, expanded());
  const std::vector<OpenCall> opened = record_.opened();
  ASSERT_EQ(1u, opened.size());
  EXPECT_EQ(u"open", opened[0].verb);
  EXPECT_EQ(answer.path, opened[0].file);
  EXPECT_EQ(u"", opened[0].parameters);
  EXPECT_EQ(u"", opened[0].directory);
  EXPECT_EQ(3, opened[0].show) << "shown maximised";
}

TEST_F(SystemCommand, ReadsTheNameAtTheRelease) {
  name(u"first.txt");
  trigger("b:1");
  name(u"second.txt");
  // The name's own notify must run nothing; the name is read only when the release is notified.
  EXPECT_TRUE(host_.calls().empty()) << "a new name alone does nothing";
  trigger("b:0");
  EXPECT_EQ(std::vector<std::u16string>{u"second.txt"}, openedFiles());
}

// A path is opened only when the host expanded it, terminated it within
// the 260 units, and it is non-empty, well-formed UTF-16.
TEST_F(SystemCommand, OpensNothingForABadExpansion) {
  // 259 units plus the terminator exactly fill the 260 units; one more unit leaves no room for it.
  const std::u16string longest(259, u'a');
  struct Row {
    const char* name;
    int32_t status;
    bool write;
    std::u16string path;
    bool terminate;
    bool opens;
  };
  const Row rows[] = {
      {"the host reports failure, path written", host::kResultFail, true, u"C:\\notes.txt", true, false},
      {"the host reports failure, nothing written", host::kResultFail, false, u"", true, false},
      {"success without writing", host::kResultOk, false, u"", true, false},
      {"an empty path", host::kResultOk, true, u"", true, false},
      {"no terminator within 260 units", host::kResultOk, true, u"C:\\x", false, false},
      {"a lone high surrogate", host::kResultOk, true, u"C:\\a\xD800.txt", true, false},
      {"a lone low surrogate", host::kResultOk, true, u"C:\\a\xDC00", true, false},
      {"a high surrogate at the end", host::kResultOk, true, u"C:\\a\xD83D", true, false},
      {"a surrogate pair", host::kResultOk, true, u"C:\\\xD83C\xDFB9.mid", true, true},
      {"259 units and the terminator", host::kResultOk, true, longest, true, true},
      {"260 units leave no room", host::kResultOk, true, longest + u"b", true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row re-creates the module and sets a fresh expansion answer, then presses and releases,
    // so only the answer decides whether anything opens.
    ASSERT_EQ(host::kResultOk, module_.create(vontrel(), u"JY System Command", host_));
    host::GuiHost::ExpandAnswer answer;
    answer.status = row.status;
    answer.write = row.write;
    answer.useName = false;
    answer.path = row.path;
    answer.terminate = row.terminate;
    host_.answerExpandFileName(answer);
    name(u"x");
    // Cleared before the triggers, so only this row's opening is counted.
    record_.clear();
    trigger("b:1");
    trigger("b:0");
    EXPECT_EQ(row.opens ? std::vector<std::u16string>{row.path} : std::vector<std::u16string>{}, openedFiles());
  }
}

}  // namespace
