// wbhost gui: drives one newest-generation GUI module step by step and
// prints every call it makes on the host, one per line.
#include <cstdio>
#include <map>

#include "cli_gui.h"
#include "newest_library.h"
#include "newest_gui_host.h"
#include "paint_surface.h"

namespace host::cli {
namespace {

using K = GuiStep::Kind;

// The newest generation's pins are numbers and its values typed.
bool readPins(std::vector<GuiStep>& steps, std::vector<std::pair<int32_t, PinValue>>* pins, std::string* error) {
  // One pair is pushed for every step, whatever its kind, so pins[i] always belongs to steps[i];
  // NewestGui::run depends on this and reads the pairs by position.
  for (const GuiStep& step : steps) {
    std::pair<int32_t, PinValue> pin;
    if (step.kind == K::Set) {
      // The ID must be a plain number, e.g. "set:2=f:0.5" gives pin 2 and the value "f:0.5".
      if (!parseInt(step.pin, &pin.first))
        return badStep(step.text, "set:ID=VALUE with ID a number, e.g. set:2=f:0.5", error);
      std::string value = step.value;
      // For a "t:" value, the part after the prefix goes through readText, and the result is put
      // back behind "t:". PinValue::parse then sees the text readText produced rather than the
      // text as written.
      if (value.compare(0, 2, "t:") == 0) {
        std::string text;
        if (!readText(value.substr(2), &text, error)) {
          *error = "step '" + step.text + "': " + *error;
          return false;
        }
        value = "t:" + text;
      }
      // PinValue::parse's message is passed on as it stands, without the step text in front of it.
      if (!PinValue::parse(value, &pin.second, error))
        return false;
    } else if (step.kind == K::Notify && !parseInt(step.pin, &pin.first)) {
      return badStep(step.text, "notify:ID with ID a number", error);
    }
    // Steps other than set and notify push a default pair here only to keep the positions aligned.
    pins->push_back(std::move(pin));
  }
  return true;
}

// Runs each step on the module and prints the host calls each step caused. It reads pins and host
// calls but owns neither.
class NewestGui : public GuiStepRunner {
 public:
  NewestGui(GuiModule& module, GuiHost& host, const std::vector<std::pair<int32_t, PinValue>>& pins)
      : module_(module), host_(host), pins_(pins) {}

  std::string run(const GuiStep& step, int* problems) override {
    // index_ advances once per call, for every kind. run must therefore be called once per step,
    // in order, over the same steps readPins was given.
    const auto& [pin, value] = pins_[index_++];
    switch (step.kind) {
      case K::Init: return std::to_string(module_.initializeGui());
      case K::Set:
        // The pin's value type is remembered here so that showCalls can read what the module later
        // sends on that pin.
        pinTypes_[pin] = value.type;
        return std::to_string(module_.setPin(pin, value));
      case K::Notify: return std::to_string(module_.notifyPinChanged(pin));
      case K::Activate: return std::to_string(module_.activate());
      case K::Deactivate: return std::to_string(module_.deactivate());
      case K::Tick: return pumpTimerTick(2000) ? "ticked" : "no timer running";
      case K::Measure: {
        int32_t w = 0, h = 0;
        // The step's W,H are passed in, and the status is shown with the size the module chose, as
        // "STATUS (W,H)".
        int32_t status = module_.measure(step.numbers[0], step.numbers[1], &w, &h);
        return std::to_string(status) + " (" + std::to_string(w) + "," + std::to_string(h) + ")";
      }
      case K::Arrange:
        return std::to_string(module_.arrange(step.numbers[0], step.numbers[1], step.numbers[2], step.numbers[3]));
      case K::Paint:
        *problems += paintStep(step, [&](HDC dc) { return module_.paint(dc); }, stdout);
        return {};
      default: return {};
    }
  }
  void showCalls() override {
    // shown_ counts the host calls already printed. Each call therefore appears once, under the
    // step that caused it.
    for (; shown_ < host_.calls().size(); ++shown_) {
      const GuiCall& call = host_.calls()[shown_];
      auto type = pinTypes_.find(call.pinId);
      // A pin no set step has named is described with type 0.
      std::printf("%s\n", call.describe(type == pinTypes_.end() ? 0 : type->second).c_str());
    }
  }

 private:
  GuiModule& module_;
  GuiHost& host_;
  // This refers to the vector that gui() owns, which must outlive this object.
  const std::vector<std::pair<int32_t, PinValue>>& pins_;  // by step
  size_t index_ = 0;
  std::map<int32_t, char> pinTypes_;  // learnt from set steps, to read the module's sends
  size_t shown_ = 0;
};

// Order: parse and check all steps, claim the output files, open the library, create the module,
// run the steps, release the module, then check the host's references.
int gui(const Args& args) {
  if (args.size() < 2)
    return fail("gui needs LIBRARY MODULE_ID [STEP...] (see wbhost --help)", kExitUsage);
  std::vector<GuiStep> steps;
  std::vector<std::pair<int32_t, PinValue>> pins;
  std::string error;
  if (!parseGuiSteps(args, 2,
                     {K::Init, K::Set, K::Notify, K::Activate, K::Deactivate, K::Tick, K::Measure, K::Arrange,
                      K::Paint},
                     &steps, &error) ||
      !readPins(steps, &pins, &error))
    return fail(error, kExitUsage);
  // Files are claimed before the library is opened, so a clash is a usage error before anything is
  // loaded.
  if (std::string why = claimStepFiles(args[0], steps); !why.empty())
    return fail(why, kExitUsage);

  NewestLibrary library;
  if (!library.open(args[0], &error))
    return fail(error);
  // The GDI+ session is declared before host and module, so it is destroyed after them and lasts
  // through every paint step.
  GdiplusSession gdiplus;
  GuiHost host;
  GuiModule module;
  int32_t created = module.create(library, toUtf16(args[1]), host);
  if (created != kResultOk)
    return fail("cannot create GUI module '" + args[1] + "' of " + args[0] + " (status " +
                std::to_string(created) + ")");
  // For a module that is not drawn, only init, set, notify and tick are allowed. A step of any
  // other kind stops the verb before any step runs.
  if (!module.drawn())
    for (const GuiStep& step : steps)
      if (step.kind != K::Init && step.kind != K::Set && step.kind != K::Notify && step.kind != K::Tick)
        return fail("step '" + step.text + "' needs a drawn module; '" + args[1] + "' is not one", kExitUsage);

  NewestGui gui(module, host, pins);
  int problems = runGuiSteps(steps, gui, stdout);
  module.release();
  // The release has to come first; a count still above zero afterwards is counted as one more
  // problem.
  if (host.refCount() != 0) {
    std::fprintf(stderr, "wbhost: the module kept %d references to the host\n", host.refCount());
    ++problems;
  }
  return problems ? kExitFailure : kExitOk;
}

const Registrar guiVerb("gui", Generation::Newest, gui,
                        "wbhost gui LIBRARY MODULE_ID STEP...\n"
                        "                                  newest generation GUI module; STEP is init,\n"
                        "                                  set:ID=b:1|i:4|f:0.5|t:TEXT, notify:ID, activate,\n"
                        "                                  deactivate, tick, measure:W,H, arrange:L,T,R,B or\n"
                        "                                  paint:W,H[:FILE.png]; prints each call on the host");

}  // namespace
}  // namespace host::cli
