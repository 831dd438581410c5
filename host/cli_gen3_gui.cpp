// wbhost gui: drives one newest-generation GUI module step by step and
// prints every call it makes on the host, one per line.
#include <cstdio>
#include <map>

#include "cli.h"
#include "gen3.h"
#include "gui_host.h"
#include "paint_surface.h"

namespace host::cli {
namespace {

// One parsed command-line step. text is kept for messages, pin and value serve set and notify,
// numbers holds the sizes for measure, arrange and paint, and file is paint's optional PNG.
struct Step {
  enum class Kind { Init, Set, Notify, Activate, Deactivate, Tick, Measure, Arrange, Paint };
  Kind kind;
  std::string text;
  int32_t pin = 0;
  PinValue value;
  std::vector<int> numbers;
  std::string file;
};

bool parseStep(const std::string& text, Step* step, std::string* error) {
  using K = Step::Kind;
  // The verb is the text before the first colon and rest is what follows it; with no colon, rest
  // is empty.
  step->text = text;
  size_t colon = text.find(':');
  std::string verb = text.substr(0, colon);
  std::string rest = colon == std::string::npos ? "" : text.substr(colon + 1);
  auto bad = [&](const char* form) {
    *error = "bad step '" + text + "': write " + form;
    return false;
  };
  // These verbs take no argument: "init" parses, while "init:x" is rejected, because bad sets
  // error and returns false.
  static const std::map<std::string, K> kPlain = {
      {"init", K::Init}, {"activate", K::Activate}, {"deactivate", K::Deactivate}, {"tick", K::Tick}};
  if (auto it = kPlain.find(verb); it != kPlain.end()) {
    step->kind = it->second;
    return colon == std::string::npos || bad(verb.c_str());
  }
  if (verb == "set") {
    step->kind = K::Set;
    // "set:2=f:0.5" gives pin 2, and "f:0.5" is left to PinValue::parse, which fills error itself.
    size_t equals = rest.find('=');
    if (equals == std::string::npos || !parseInt(rest.substr(0, equals), &step->pin))
      return bad("set:ID=VALUE, e.g. set:2=f:0.5");
    return PinValue::parse(rest.substr(equals + 1), &step->value, error);
  }
  if (verb == "notify") {
    step->kind = K::Notify;
    return parseInt(rest, &step->pin) || bad("notify:ID");
  }
  if (verb == "measure") {
    step->kind = K::Measure;
    return parseInts(rest, 2, &step->numbers) || bad("measure:W,H");
  }
  if (verb == "arrange") {
    step->kind = K::Arrange;
    return parseInts(rest, 4, &step->numbers) || bad("arrange:L,T,R,B");
  }
  if (verb == "paint") {
    step->kind = K::Paint;
    // "paint:200,100:out.png" gives numbers 200,100 and file out.png. "paint:200,100:" is rejected
    // because its file is empty.
    size_t fileColon = rest.find(':');
    if (fileColon != std::string::npos) {
      step->file = rest.substr(fileColon + 1);
      rest.resize(fileColon);
    }
    const char* form = "paint:W,H[:FILE.png] with W and H from 1 to 4096";
    if (!parseInts(rest, 2, &step->numbers) || (fileColon != std::string::npos && step->file.empty()))
      return bad(form);
    // Each dimension must lie from 1 to 4096.
    for (int n : step->numbers)
      if (n < 1 || n > 4096)
        return bad(form);
    return true;
  }
  *error = "unknown step '" + text + "' (see wbhost --help)";
  return false;
}

int gui(const Args& args) {
  if (args.size() < 2)
    return fail("gui needs LIBRARY MODULE_ID [STEP...] (see wbhost --help)", kExitUsage);
  // Every step is parsed before the library is opened, so a bad step fails with the usage code
  // without loading anything.
  std::vector<Step> steps(args.size() - 2);
  for (size_t i = 2; i < args.size(); ++i) {
    std::string error;
    if (!parseStep(args[i], &steps[i - 2], &error))
      return fail(error, kExitUsage);
  }

  Gen3Library library;
  std::string error;
  if (!library.open(args[0], &error))
    return fail(error);
  GdiplusSession gdiplus;
  GuiHost host;
  GuiModule module;
  // Any status other than kResultOk ends the command, and the status is shown in the message.
  int32_t created = module.create(library, toUtf16(args[1]), host);
  if (created != kResultOk)
    return fail("cannot create GUI module '" + args[1] + "' of " + args[0] + " (status " +
                std::to_string(created) + ")");

  // Remembers the type of the last value set on each pin, so describe can read what the module
  // sends on that pin. Pins never set get 0.
  std::map<int32_t, char> pinTypes;  // learnt from set steps, to read the module's sends
  // Counts the host calls already printed, so each step prints only the calls it caused.
  size_t shown = 0;
  auto showCalls = [&] {
    for (; shown < host.calls().size(); ++shown) {
      const GuiCall& call = host.calls()[shown];
      auto type = pinTypes.find(call.pinId);
      std::printf("%s\n", call.describe(type == pinTypes.end() ? 0 : type->second).c_str());
    }
  };
  int problems = 0;
  for (const Step& step : steps) {
    using K = Step::Kind;
    // These steps need a drawn module. The check runs per step, so steps before a failing one have
    // already run and printed; the module is released before the usage failure.
    bool drawnOnly = step.kind == K::Activate || step.kind == K::Deactivate || step.kind == K::Measure ||
                     step.kind == K::Arrange || step.kind == K::Paint;
    if (drawnOnly && !module.drawn()) {
      module.release();
      return fail("step '" + step.text + "' needs a drawn module; '" + args[1] + "' is not one", kExitUsage);
    }
    std::string result;
    switch (step.kind) {
      case K::Init: result = std::to_string(module.initializeGui()); break;
      case K::Set:
        pinTypes[step.pin] = step.value.type;
        result = std::to_string(module.setPin(step.pin, step.value));
        break;
      case K::Notify: result = std::to_string(module.notifyPinChanged(step.pin)); break;
      case K::Activate: result = std::to_string(module.activate()); break;
      case K::Deactivate: result = std::to_string(module.deactivate()); break;
      // The result is "ticked" or "no timer running", depending on what pumpTimerTick returns.
      case K::Tick: result = pumpTimerTick(2000) ? "ticked" : "no timer running"; break;
      case K::Measure: {
        int32_t w = 0, h = 0;
        // Passes the W,H of the step and prints the status with the size the module reported.
        int32_t status = module.measure(step.numbers[0], step.numbers[1], &w, &h);
        result = std::to_string(status) + " (" + std::to_string(w) + "," + std::to_string(h) + ")";
        break;
      }
      case K::Arrange:
        result = std::to_string(
            module.arrange(step.numbers[0], step.numbers[1], step.numbers[2], step.numbers[3]));
        break;
      case K::Paint: {
        PaintSurface surface(step.numbers[0], step.numbers[1]);
        if (!surface.ok()) {
          result = "no device context";
          ++problems;
          break;
        }
        // Paint's result is printed here and then cleared, so it appears before the file and pixel
        // lines, and the print after the switch is skipped.
        result = std::to_string(surface.paint(module));
        std::printf("> %s = %s\n", step.text.c_str(), result.c_str());
        result.clear();
#if defined(_WIN32)
        if (!step.file.empty()) {
          if (surface.savePng(step.file, &error)) {
            std::printf("wrote %s\n", step.file.c_str());
          } else {
            fail(error);
            ++problems;
          }
        }
        // Counts the pixels that differ from 0xFFFFFF out of width times height.
        std::printf("%d of %d pixels painted\n", surface.countPixelsNot(0xFFFFFF),
                    surface.width() * surface.height());
#else
        if (!step.file.empty())
          std::fprintf(stderr, "wbhost: PNG files need the Windows build; here the display list is shown\n");
        std::printf("%s", surface.displayList().c_str());
#endif
        // Each leak the surface reports is printed and counted as a problem.
        for (const std::string& leak : surface.leaks()) {
          std::printf("leak: %s\n", leak.c_str());
          ++problems;
        }
        break;
      }
    }
    // Only paint leaves result empty; every other step prints its result here.
    if (!result.empty())
      std::printf("> %s = %s\n", step.text.c_str(), result.c_str());
    showCalls();
  }
  // After release, any references the module still holds to the host count as a problem.
  module.release();
  if (host.refCount() != 0) {
    std::fprintf(stderr, "wbhost: the module kept %d references to the host\n", host.refCount());
    ++problems;
  }
  // Problems do not stop the remaining steps; they only make the exit status a failure.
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
