// wbhost gui for older-generation libraries: drives the library's GUI
// object step by step and prints every call that changes something, one a
// line.
#include "cli_older_gui.h"

#include <cstdio>

#if !defined(_WIN32)
#include "wb_platform_linux_ui.h"
#endif

namespace host::cli {

namespace {

using K = GuiStep::Kind;

// The panel is drawing context 1, inside context 0. On Linux context 0 has
// the window a popup menu needs (the stand-in menus take any handle that is
// not null). On Windows no context has one: a real popup menu would wait for
// a person, so the GUI finds no owner and shows none.
constexpr int32_t kPanelContext = 1;
constexpr int32_t kOuterContext = 0;
#if !defined(_WIN32)
constexpr intptr_t kStandInWindow = 0x5742;
#endif

// Texts longer than this show their start and their length.
constexpr size_t kShownText = 64;

// Gives "pin 3 (NAME)", or "pin 3 (no such pin)" when the index is outside the library's list.
std::string pinName(const OlderLibrary& library, int index) {
  const auto& pins = library.pins();
  return "pin " + std::to_string(index) +
         (index >= 0 && index < static_cast<int>(pins.size()) ? " (" + pins[index].name + ")" : " (no such pin)");
}

int32_t mouseOpcode(K kind) {
  using namespace older::guiDispatch;
  // Any kind other than Down or Up maps to a mouse move.
  return kind == K::Down ? LButtonDown : kind == K::Up ? LButtonUp : MouseMove;
}

}  // namespace

// The set is built once and shared. It leaves out activate, deactivate, tick, measure and arrange.
const std::set<GuiStep::Kind>& olderGuiStepKinds() {
  static const std::set<K> kinds = {K::Init, K::Set, K::Notify, K::Paint, K::Down,
                                    K::Move, K::Up, K::Choose, K::Save};
  return kinds;
}

// A text is shown quoted and escaped, and a float or sample pin through its 32-bit word. Any other
// pin is shown as the whole number of its word.
std::string describeHeldPin(const OlderGui::HeldPin& pin) {
  char buffer[32];
  if (pin.datatype == kDtText) {
    std::string shown = "\"";
    for (size_t i = 0; i < pin.text.size() && i < kShownText; ++i) {
      const auto c = static_cast<unsigned char>(pin.text[i]);
      // Control bytes, bytes above 0x7E, quotes and backslashes are written as \xHH, e.g. a
      // newline as \x0A, so each value stays on one line and reads back without doubt.
      if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') {
        std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
        shown += buffer;
      } else {
        shown += static_cast<char>(c);
      }
    }
    shown += '"';
    // A 100-character text shows its first 64 characters, then "... (100 characters)".
    if (pin.text.size() > kShownText)
      shown += "... (" + std::to_string(pin.text.size()) + " characters)";
    return shown;
  }
  if (pin.datatype == kDtFloat || pin.datatype == kDtSample) {
    // Nine significant digits are enough to tell any two floats apart.
    std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(older::floatOf(pin.word)));
    return buffer;
  }
  return std::to_string(pin.word);
}

// The constructor echoes writes back to the GUI and keeps no calls, then sets up the outer context
// and the panel inside it. Popup menus already recorded are counted as seen, so they are never
// reported.
OlderGuiDriver::OlderGuiDriver(OlderLibrary& library, std::FILE* out) : OlderGui(library), out_(out) {
  setEcho(true);
  keepCalls(false);
  Context outer{kOuterContext, 0, 0, 0};
#if !defined(_WIN32)
  outer.window = kStandInWindow;
  popupsSeen_ = platform::menus::showings().size();
#endif
  setContext(kOuterContext, outer);
  setContext(kPanelContext, {kOuterContext, 0, 0, 0});
}

void OlderGuiDriver::making() {
  OlderGui::making();
  // Each starting value is applied as the GUI object is made: as text when the pin is a text pin,
  // otherwise as a word.
  for (const Prepared& p : starting_) {
    if (pin(p.pin) && pin(p.pin)->datatype == kDtText)
      setPinText(p.pin, p.text);
    else
      setPinWord(p.pin, p.word);
  }
}

// prepare makes one Prepared entry per step, even for steps that need nothing, because run takes
// them by position. Every pin name and value is checked here, before the GUI exists.
bool OlderGuiDriver::prepare(const std::vector<GuiStep>& steps, std::string* error) {
  const auto& pins = library().pins();
  for (const GuiStep& step : steps) {
    Prepared p;
    if (step.kind == K::Set || step.kind == K::Notify || step.kind == K::Save) {
      p.pin = library().findPin(step.pin);
      if (p.pin < 0) {
        *error = "step '" + step.text + "': no pin '" + step.pin + "' (see wbhost info)";
        return false;
      }
    }
    // A save step needs a text pin.
    if (step.kind == K::Save && pins[p.pin].datatype != kDtText) {
      *error = "step '" + step.text + "': " + pinName(library(), p.pin) + " holds no text";
      return false;
    }
    if (step.kind == K::Set) {
      const OlderPin& pin = pins[p.pin];
      if (pin.datatype == kDtText) {
        if (!readText(step.value, &p.text, error)) {
          *error = "step '" + step.text + "': " + *error;
          return false;
        }
      } else if (!older::readWord(pin, step.value, &p.word)) {
        // The message names what the pin's datatype accepts.
        const char* takes = pin.datatype == kDtEnum ? "a whole number or an item of its list"
                            : pin.datatype == kDtFloat || pin.datatype == kDtSample ? "a number"
                            : pin.datatype == kDtInt || pin.datatype == kDtBool   ? "a whole number"
                                                                                    : "no value from wbhost";
        *error = "step '" + step.text + "': " + pinName(library(), p.pin) + " takes " + takes;
        return false;
      }
    }
#if defined(_WIN32)
    // On Windows a choose step is refused at this point, before any step runs.
    if (step.kind == K::Choose) {
      *error = "step '" + step.text + "': popup menu choices need the Linux build; here a popup menu would " +
               "wait for a person, so the GUI is given no window to show one in";
      return false;
    }
#endif
    prepared_.push_back(std::move(p));
  }
  return true;
}

older::GuiContext OlderGuiDriver::panel() const {
  // The size last painted, else the size the GUI asked for.
  return {paintedWidth_ >= 0 ? paintedWidth_ : width(), paintedHeight_ >= 0 ? paintedHeight_ : height(),
          kPanelContext};
}

std::string OlderGuiDriver::run(const GuiStep& step, int* problems) {
  // at() throws if there are more steps than prepare was given, so the same steps must go to both.
  const Prepared& p = prepared_.at(next_++);
  switch (step.kind) {
    case K::Init: return std::to_string(initialize(false));
    case K::Set:
      if (pin(p.pin)->datatype == kDtText)
        setPinText(p.pin, p.text);
      else
        setPinWord(p.pin, p.word);
      // The result is the value the GUI holds after the write.
      return describeHeldPin(*pin(p.pin));
    case K::Notify: return std::to_string(pinChanged(p.pin));
    case K::Paint:
      // The size is stored before painting, so every later panel(), including the one used by
      // mouse steps, uses the painted size.
      paintedWidth_ = step.numbers[0];
      paintedHeight_ = step.numbers[1];
      *problems += paintStep(
          step,
          [&](HDC dc) {
            older::GuiContext context = panel();
            return static_cast<int32_t>(paint(&context, dc));
          },
          out_);
      return {};
    case K::Down:
    case K::Move:
    case K::Up: {
      older::GuiContext context = panel();
      // The flags come from the third number, then the X and Y.
      return std::to_string(mouse(mouseOpcode(step.kind), &context, step.numbers[2], step.numbers[0], step.numbers[1]));
    }
    case K::Save: {
      // The bytes as held, so that @FILE gives them back unchanged.
      const std::string& text = pin(p.pin)->text;
      NewFile file;
      std::string error;
      if (!file.open(step.file, &error) || std::fwrite(text.data(), 1, text.size(), file.stream()) != text.size() ||
          !file.close(&error)) {
        // A failed save counts as a problem but does not stop the remaining steps.
        fail("step '" + step.text + "': " + (error.empty() ? "cannot write " + step.file : error));
        ++*problems;
        return "not saved";
      }
      // Only a file written in full is kept when the run is done.
      keepWhenDone(std::move(file));
      return "saved " + std::to_string(text.size()) + " characters";
    }
    case K::Choose:
#if !defined(_WIN32)
      platform::menus::queueChoice(static_cast<UINT_PTR>(step.numbers[0]));
      // The choice stays pending until a shown menu takes it; finish reports any left.
      ++choicesPending_;
#endif
      return "queued";
    default: return {};
  }
}

// Lines wait here until showCalls prints them, so each one appears under the step that caused it.
void OlderGuiDriver::say(const std::string& line) { lines_.push_back(line); }

void OlderGuiDriver::notePopups() {
#if !defined(_WIN32)
  const auto& shown = platform::menus::showings();
  // popupsSeen_ moves forward over the menus shown since the last call, so each menu is reported
  // once.
  for (; popupsSeen_ < shown.size(); ++popupsSeen_) {
    const platform::menus::Showing& s = shown[popupsSeen_];
    std::string line = "popup menu at " + std::to_string(s.x) + "," + std::to_string(s.y);
    // A menu that was not shown takes no queued choice.
    if (s.menu.name.empty()) {
      say(line + ": not shown (no menu or no owner window)");
      continue;
    }
    // A shown menu takes the next queued choice.
    if (choicesPending_ > 0)
      --choicesPending_;
    line += ", checked";
    for (UINT_PTR id : s.menu.checkedIds())
      line.append(1, ' ').append(std::to_string(id));
    // A non-zero result that is one of the menu's items is reported as the choice. A queued ID
    // that matches no item leaves the menu dismissed.
    const platform::menus::Item* chosen = s.result ? s.menu.find(static_cast<UINT_PTR>(s.result)) : nullptr;
    if (chosen)
      line += ": chose " + std::to_string(chosen->id) + " \"" + chosen->text + "\"";
    else if (s.queued)
      line += ": dismissed (" + std::to_string(s.queued) + " is no command of the menu)";
    else
      line += ": dismissed";
    say(line);
  }
#endif
}

void OlderGuiDriver::showCalls() {
  notePopups();
  if (out_)
    for (const std::string& line : lines_)
      std::fprintf(out_, "%s\n", line.c_str());
  // Lines are dropped even when there is no output stream, so they do not pile up.
  lines_.clear();
}

// Problems found at the end: choices that no menu took, and an echo the base class cut off.
int OlderGuiDriver::finish() {
  showCalls();
  int problems = 0;
  if (choicesPending_ > 0) {
    fail(std::to_string(choicesPending_) + " popup menu choice(s) queued but no menu was shown to take them");
    ++problems;
  }
  if (echoCut()) {
    fail("the GUI kept writing the pins the host told it of; the host stopped telling it");
    ++problems;
  }
  return problems;
}

intptr_t OlderGuiDriver::answer(void* record, int32_t opcode, int32_t index, int32_t value, void* pointer,
                               older::Word opt) {
  // Popups seen so far are noted first, so they print before the line for this call.
  notePopups();
  // Described before the host acts: an echo's calls follow the write.
  using namespace older::guiCallback;
  const OlderGui::HeldPin* held = pin(index);
  switch (opcode) {
    case Redraw: say("redraw"); break;
    case NotifyDsp:
      say("notify dsp index " + std::to_string(index) + " value " + std::to_string(value) + " pointer " +
          std::to_string(reinterpret_cast<intptr_t>(pointer)));
      break;
    case Resize: say("resize " + std::to_string(index) + "," + std::to_string(value)); break;
    case WritePinText:
    case WritePinValue: {
      HeldPin v;
      if (held) {
        v.datatype = held->datatype;
        if (opcode == WritePinText)
          v.text = pointer ? static_cast<const char*>(pointer) : "";
        else
          v.word = v.datatype == kDtFloat || v.datatype == kDtSample ? opt : value;
      }
      std::string line = "write " + pinName(library(), index);
      if (held)
        line.append(1, ' ').append(describeHeldPin(v));
      say(line);
      break;
    }
    case Capture: say("capture"); break;
    case ReleaseCapture: say("release capture"); break;
    // Reads change nothing.
    case ReadPinText:
    case ReadPinValue:
    case HasCapture:
    case GetWindowHandle:
    case GetParentContext:
    case GetContextOffset: break;
    // Calls with no known meaning are printed with their raw arguments.
    default:
      say("opcode " + std::to_string(opcode) + " index " + std::to_string(index) + " value " +
          std::to_string(value) + " opt " + std::to_string(opt));
      break;
  }
  return OlderGui::answer(record, opcode, index, value, pointer, opt);
}

namespace {

// The steps are parsed and prepared before the GUI object is created, so a bad step is a usage
// error and nothing has run.
int gui(const Args& args) {
  std::vector<GuiStep> steps;
  std::string error;
  if (!parseGuiSteps(args, 1, olderGuiStepKinds(), &steps, &error))
    return fail(error, kExitUsage);
  if (std::string why = claimStepFiles(args[0], steps); !why.empty())
    return fail(why, kExitUsage);
  OlderLibrary library;
  if (!library.open(args[0], &error))
    return fail(error);
  // The host's own GDI+, for the PNG files.
  GdiplusSession gdiplus;
  OlderGuiDriver gui(library, stdout);
  if (!gui.prepare(steps, &error))
    return fail(error, kExitUsage);
  if (!gui.create(&error))
    return fail(args[0] + ": " + error);
  gui.showCalls();  // what its constructor asked
  // The problems from the steps are added to those finish reports.
  const int problems = runGuiSteps(steps, gui, stdout) + gui.finish();
  return problems ? kExitFailure : kExitOk;
}

const Registrar guiVerb("gui", Generation::Older, gui,
                        "wbhost gui LIBRARY STEP...\n"
                        "                                  older generation GUI object; STEP is init,\n"
                        "                                  set:PIN=VALUE, notify:PIN, paint:W,H[:FILE.png],\n"
                        "                                  down:X,Y[:FLAGS], move:X,Y[:FLAGS], up:X,Y[:FLAGS]\n"
                        "                                  (FLAGS: 4 Shift, 8 Ctrl or their sum) or choose:ID\n"
                        "                                  (the next popup menu's command, Linux build only)\n"
                        "                                  or save:PIN=FILE (the text the pin holds);\n"
                        "                                  prints each call on the host that changes something");

}  // namespace
}  // namespace host::cli
