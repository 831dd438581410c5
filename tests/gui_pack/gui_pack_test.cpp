/*
 * Backs the shared test helpers: one library opened on first use, the table of each module's pins
 * by type, and the step runner. run splits a script into steps, creates the module on a fresh
 * recording GuiHost and drives each step through setPin, notifyPinChanged, setAndNotify or
 * initializeGui. It then turns every recorded host call into an "ID=VALUE" string, reading the
 * bytes as the destination pin's type from pinsOf. expectScripts compares that list with each
 * Script row. The module is destroyed before the host's reference count is checked, so any
 * reference the module kept shows up as a failure.
 */
#include "gui_pack_test.h"

#include <algorithm>
#include <charconv>
#include <sstream>

namespace gui_pack_test {

host::NewestLibrary& vontrel() {
  // A function-local static, opened once. While factory() is null the open is tried again on each
  // call, so a missing library fails every test that uses it.
  static host::NewestLibrary lib;
  if (!lib.factory()) {
    std::string error;
    EXPECT_TRUE(lib.open(host::besideExecutable("Vontrel.dll"), &error)) << error;
  }
  return lib;
}

namespace {

// Float pin 0, int pin 1, float pins 2 to last.
PinTypes floatAndIndexThenFloats(int32_t last) {
  // For last = 10 this gives pin 0 float, pin 1 int and pins 2 to 10 float: 11 pins.
  PinTypes pins = {{0, 'f'}, {1, 'i'}};
  for (int32_t id = 2; id <= last; ++id)
    pins[id] = 'f';
  return pins;
}

// Text pins 0 to n.
PinTypes texts(int32_t n) {
  PinTypes pins;
  for (int32_t id = 0; id <= n; ++id)
    pins[id] = 't';
  return pins;
}

// Text pin 0, then n pairs of a float and a text pin.
PinTypes triggeredTexts(int32_t n) {
  // For n = 8: pin 0 text, odd pins 1 to 15 float, even pins 2 to 16 text, 17 pins in all.
  PinTypes pins = texts(0);
  for (int32_t k = 1; k <= n; ++k) {
    pins[2 * k - 1] = 'f';
    pins[2 * k] = 't';
  }
  return pins;
}

// Shared by three modules; withRange takes its table by value, so adding pins 10 and 11 for one of
// them leaves this one unchanged.
const PinTypes kIntReset = {{0, 'b'}, {1, 'i'}, {2, 'f'}, {3, 'i'}, {4, 'b'}, {5, 'b'}, {6, 'i'}, {7, 'i'}};

PinTypes withRange(PinTypes pins) {
  pins[10] = pins[11] = 'i';
  return pins;
}

}  // namespace

const std::vector<PackModule>& packModules() {
  // Ids must match the library byte for byte, including the trailing blank of "My KVO Selectable
  // Int to Bool " and the lower-case "swap".
  static const std::vector<PackModule> modules = {
      {u"My KVO FloatHi", {{0, 'f'}, {1, 'i'}, {2, 't'}, {3, 'b'}}},
      {u"My JY Increment3", {{0, 'i'}, {1, 't'}, {2, 'b'}, {3, 'b'}, {4, 'b'}}},
      {u"KVO Preset Manager",
       {{0, 'i'}, {1, 't'}, {2, 't'}, {4, 'i'}, {5, 'i'}, {6, 't'}, {7, 't'}, {10, 'i'}, {11, 't'}, {12, 't'}}},
      {u"KVO PValInit", {{0, 'i'}, {1, 'f'}, {2, 'f'}}},
      {u"JY System Command", {{0, 'b'}, {3, 't'}}},
      {u"My JY Float Incr", {{0, 'f'}, {1, 'f'}, {2, 'b'}, {3, 'b'}, {4, 'f'}}},
      {u"My JY Load Float", {{0, 'f'}, {1, 'b'}, {2, 'f'}}},
      {u"My JY Mouse Down Value", {{0, 'f'}, {1, 'b'}}},
      {u"My JY Switch Menu 4x", {{0, 'i'}, {1, 'f'}, {2, 'f'}, {3, 'f'}, {4, 'f'}}},
      {u"WB Test Transparency", {{0, 'f'}, {1, 'f'}, {2, 'f'}, {100, 'f'}, {101, 'i'}, {102, 'i'}, {103, 'i'}}},
      {u"My KVO Bool Redirect", {{0, 'b'}, {1, 'b'}, {2, 'b'}, {3, 'b'}}},
      {u"My KVO Bool Redirect Lp1w", {{0, 'b'}, {1, 'b'}}},
      {u"My KVO Bool Split", {{0, 'b'}, {1, 'b'}, {2, 'b'}}},
      {u"My KVO Bool swap", {{0, 'b'}, {1, 'b'}}},
      {u"My KVO Control Reset", {{0, 'b'}, {1, 'f'}, {2, 'i'}, {3, 'f'}, {4, 'b'}, {5, 'b'}, {10, 'f'}, {20, 'i'}}},
      {u"My KVO FixedGUI", {{0, 'f'}, {1, 'f'}, {2, 'f'}, {20, 'i'}}},
      {u"My KVO Float Redirect1w", {{0, 'f'}, {1, 'f'}, {2, 'f'}, {3, 'f'}}},
      {u"My KVO Float Redirect", {{0, 'f'}, {1, 'f'}, {2, 'f'}, {3, 'f'}}},
      {u"My KVO FloatSplitter", {{0, 'f'}, {1, 'f'}, {2, 'f'}}},
      {u"My KVO Text Tools3", {{0, 'f'}, {1, 'f'}, {2, 'f'}}},
      {u"My KVO Int BPM3 CRR", kIntReset},
      {u"My KVO Int ZmArpOR CRR", kIntReset},
      {u"My KVO Int CRR", withRange(kIntReset)},
      {u"My KVO Int-R1way", {{0, 'i'}, {1, 'i'}}},
      {u"My KVO Int Scaller", {{0, 'i'}, {1, 'i'}, {2, 'i'}, {3, 'i'}}},
      {u"My KVO IntSplitter", {{0, 'i'}, {1, 'i'}, {2, 'i'}}},
      {u"My KVO Multistep CRR", {{0, 'b'}, {1, 't'}, {2, 'f'}, {3, 't'}, {4, 'b'}, {6, 't'}, {7, 'i'}}},
      {u"KVO Oct Ctrl", {{0, 'f'}, {1, 'i'}}},
      {u"My KVO Pan Ctrl", {{0, 'f'}, {1, 'i'}}},
      {u"My KVO RCtrl9", floatAndIndexThenFloats(10)},
      {u"My KVO RCtrl", floatAndIndexThenFloats(7)},
      {u"My KVO RCtrlSync", floatAndIndexThenFloats(12)},
      {u"My KVO Selectable Int to Bool ", {{0, 'i'}, {1, 'b'}, {2, 'i'}}},
      {u"My KVO Text Merge", texts(2)},
      {u"My KVO Text Redirect", texts(3)},
      {u"My KVO Text Tools24", texts(24)},
      {u"My KVO Text Tools", texts(8)},
      {u"My KVO Text Update24", triggeredTexts(24)},
      {u"My KVO Text Tools2", triggeredTexts(8)},
      {u"My JY Toss Anim", {{0, 'f'}, {1, 'f'}, {2, 'f'}, {100, 'f'}, {101, 'i'}, {102, 'i'}, {103, 'i'}}},
  };
  return modules;
}

const PinTypes& pinsOf(const std::u16string& id) {
  for (const PackModule& m : packModules())
    if (id == m.id)
      return m.pins;
  // An id with no row fails the test but returns an empty table, so run carries on and reports
  // every send as being under a pin the module does not have.
  ADD_FAILURE() << "no pin table for " << host::toUtf8(id);
  static const PinTypes none;
  return none;
}

namespace {

bool parseValue(const std::string& typed, host::PinValue* out, std::string* error) {
  // rfind at position 0 is a prefix test; only the "x:" form is handled here.
  if (typed.rfind("x:", 0) != 0)
    return host::PinValue::parse(typed, out, error);
  const std::string hex = typed.substr(2);
  std::vector<uint8_t> bytes;
  // Each byte needs exactly two hex digits. With an odd count the last chunk has one digit,
  // from_chars stops short of two, and the step is rejected: "x:0" fails while "x:02" gives the
  // byte 2. "x:" alone gives no bytes.
  for (size_t i = 0; i < hex.size(); i += 2) {
    uint8_t b = 0;
    const char* last = hex.data() + std::min(i + 2, hex.size());
    auto [end, ec] = std::from_chars(hex.data() + i, last, b, 16);
    if (ec != std::errc() || end != hex.data() + i + 2) {
      *error = "bad bytes '" + typed + "': two hex digits a byte";
      return false;
    }
    bytes.push_back(b);
  }
  *out = host::PinValue::raw(std::move(bytes));
  return true;
}

bool parseId(const std::string& text, int32_t* id) {
  // The whole text must be a decimal int32: "-3" passes, while "", "3a" and a number past int32
  // fail.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *id);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

strings run(const char16_t* moduleId, const std::string& steps) {
  std::istringstream in(steps);
  std::vector<std::string> split;
  // operator>> splits on any whitespace, so a text holding blanks needs the vector overload.
  for (std::string step; in >> step;)
    split.push_back(step);
  return run(moduleId, split);
}

strings run(const char16_t* moduleId, const std::vector<std::string>& steps) {
  const PinTypes& types = pinsOf(moduleId);
  host::GuiHost guiHost;
  strings sent;
  {
    host::GuiModule module;
    EXPECT_EQ(host::kResultOk, module.create(vontrel(), moduleId, guiHost)) << host::toUtf8(moduleId);
    // After a failed create there is nothing to drive, and the empty list goes back as the result.
    if (!module.object())
      return sent;
    for (const std::string& step : steps) {
      SCOPED_TRACE(step);
      std::string error;
      int32_t status = host::kResultFail;
      if (step == "init") {
        status = module.initializeGui();
      } else if (step.rfind("notify:", 0) == 0) {
        int32_t id = 0;
        EXPECT_TRUE(parseId(step.substr(7), &id)) << "bad step";
        status = module.notifyPinChanged(id);
      } else {
        const bool deliverOnly = step.rfind("set:", 0) == 0;
        const std::string assignment = deliverOnly ? step.substr(4) : step;
        const size_t equals = assignment.find('=');
        int32_t id = 0;
        host::PinValue value;
        // A malformed step is reported and skipped, and its status is not checked; the steps after
        // it still run.
        if (equals == std::string::npos || !parseId(assignment.substr(0, equals), &id) ||
            !parseValue(assignment.substr(equals + 1), &value, &error)) {
          ADD_FAILURE() << "bad step " << error;
          continue;
        }
        status = deliverOnly ? module.setPin(id, value) : module.setAndNotify(id, value);
      }
      EXPECT_EQ(host::kResultOk, status);
    }
    // Calls are read only after every step, so the list keeps the order in which the host recorded
    // them.
    for (const host::GuiCall& call : guiHost.calls()) {
      EXPECT_EQ(host::GuiCall::Kind::SetPinValue, call.kind) << call.describe();
      auto type = types.find(call.pinId);
      EXPECT_NE(types.end(), type) << "sent under a pin it does not have: " << call.describe();
      if (type == types.end())
        continue;
      // Text arrives as UTF-16, two bytes to a unit, so only an even size is required. Bools must
      // be 1 byte; ints and floats must be 4.
      if (type->second == 't')
        EXPECT_EQ(0, call.size % 2) << call.describe(type->second);
      else
        EXPECT_EQ(type->second == 'b' ? 1 : 4, call.size) << call.describe(type->second);
      // The call's fourth field must be 0 for every send.
      EXPECT_EQ(0, call.fourth);
      // The same bytes read differently by type, so each send is described with the destination
      // pin's letter.
      sent.push_back(std::to_string(call.pinId) + "=" + host::PinValue::describe(type->second, call.bytes));
    }
  }
  EXPECT_EQ(0, guiHost.refCount()) << "host references not given back";
  return sent;
}

void expectScripts(const char16_t* moduleId, const std::vector<Script>& scripts) {
  for (const Script& s : scripts) {
    // The trace names the row and its steps, so a failed comparison shows which script produced
    // it.
    SCOPED_TRACE(std::string(s.name) + ": " + s.steps);
    EXPECT_EQ(s.sent, run(moduleId, s.steps));
  }
}

}  // namespace gui_pack_test
