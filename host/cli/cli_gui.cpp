/*
 * Parses and runs the steps that drive a library's GUI objects from the command line.
 * parseGuiSteps turns each argument into a GuiStep through parseStep and stops with a message at
 * the first step that does not parse or whose kind the caller does not allow. addStepFiles and
 * claimStepFiles pass the files the steps will write to claimFiles before anything runs.
 * runGuiSteps then hands each step to a GuiStepRunner and totals its problems, while paintStep and
 * showPicture render through a PaintSurface, writing PNG files on Windows and printing display
 * lists elsewhere.
 */
#include "cli_gui.h"

#include <cstdio>
#include <map>

namespace host::cli {

namespace {

using K = GuiStep::Kind;

// Splits at the first colon into verb and rest; step->text keeps the whole argument for messages.
// A plain verb must have no colon at all, so "tick:" is refused. "set:3=0.5" gives pin "3" and
// value "0.5", and an empty value is allowed, while save needs both a pin and a file.
bool parseStep(const std::string& text, GuiStep* step, std::string* error) {
  step->text = text;
  const size_t colon = text.find(':');
  const std::string verb = text.substr(0, colon);
  std::string rest = colon == std::string::npos ? "" : text.substr(colon + 1);
  static const std::map<std::string, K> kPlain = {
      {"init", K::Init}, {"activate", K::Activate}, {"deactivate", K::Deactivate}, {"tick", K::Tick}};
  if (auto it = kPlain.find(verb); it != kPlain.end()) {
    step->kind = it->second;
    return colon == std::string::npos || badStep(text, verb, error);
  }
  if (verb == "set") {
    step->kind = K::Set;
    const size_t equals = rest.find('=');
    if (equals == std::string::npos || equals == 0)
      return badStep(text, "set:ID=VALUE", error);
    step->pin = rest.substr(0, equals);
    step->value = rest.substr(equals + 1);
    return true;
  }
  if (verb == "save") {
    step->kind = K::Save;
    const size_t equals = rest.find('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == rest.size())
      return badStep(text, "save:PIN=FILE", error);
    step->pin = rest.substr(0, equals);
    step->file = rest.substr(equals + 1);
    return true;
  }
  if (verb == "notify") {
    step->kind = K::Notify;
    step->pin = rest;
    return !rest.empty() || badStep(text, "notify:ID", error);
  }
  if (verb == "measure") {
    step->kind = K::Measure;
    return parseInts(rest, 2, &step->numbers) || badStep(text, "measure:W,H", error);
  }
  if (verb == "arrange") {
    step->kind = K::Arrange;
    return parseInts(rest, 4, &step->numbers) || badStep(text, "arrange:L,T,R,B", error);
  }
  if (verb == "paint") {
    step->kind = K::Paint;
    // The file starts after the first colon following the size, so it may contain colons itself:
    // "paint:200,100:C:\x.png" takes the file "C:\x.png", while "paint:200,100:" is refused
    // because its file is empty.
    const size_t fileColon = rest.find(':');
    if (fileColon != std::string::npos) {
      step->file = rest.substr(fileColon + 1);
      rest.resize(fileColon);
    }
    const char* form = "paint:W,H[:FILE.png] with W and H from 1 to 4096";
    if (!parseInts(rest, 2, &step->numbers) || (fileColon != std::string::npos && step->file.empty()))
      return badStep(text, form, error);
    for (int n : step->numbers)
      if (n < 1 || n > 4096)
        return badStep(text, form, error);
    return true;
  }
  static const std::map<std::string, K> kMouse = {{"down", K::Down}, {"move", K::Move}, {"up", K::Up}};
  if (auto it = kMouse.find(verb); it != kMouse.end()) {
    step->kind = it->second;
    // X,Y and the key flags, 0 unless given.
    const size_t flagsColon = rest.find(':');
    std::vector<int> flags{0};
    if (!parseInts(rest.substr(0, flagsColon), 2, &step->numbers) ||
        (flagsColon != std::string::npos && !parseInts(rest.substr(flagsColon + 1), 1, &flags)))
      return badStep(text, verb + ":X,Y[:FLAGS]", error);
    // Every mouse step ends up with X, Y, then the flags: "down:10,20" gives 10, 20, 0 and
    // "up:5,6:2" gives 5, 6, 2.
    step->numbers.push_back(flags[0]);
    return true;
  }
  if (verb == "choose") {
    step->kind = K::Choose;
    return (parseInts(rest, 1, &step->numbers) && step->numbers[0] >= 0) ||
           badStep(text, "choose:ID with ID 0 or more", error);
  }
  *error = "unknown step '" + text + "' (see wbhost --help)";
  return false;
}

}  // namespace

// Always false, so a parser can write ok || badStep(...) and return the result.
bool badStep(const std::string& text, const std::string& form, std::string* error) {
  *error = "bad step '" + text + "': write " + form;
  return false;
}

// Stops at the first bad argument, leaving in *steps the steps accepted before it.
bool parseGuiSteps(const Args& args, size_t from, const std::set<GuiStep::Kind>& kinds, std::vector<GuiStep>* steps,
                   std::string* error) {
  steps->clear();
  for (size_t i = from; i < args.size(); ++i) {
    GuiStep step;
    if (!parseStep(args[i], &step, error))
      return false;
    // A step of another generation's GUI objects is none of this one's.
    if (!kinds.count(step.kind)) {
      *error = "unknown step '" + args[i] + "' (see wbhost --help)";
      return false;
    }
    steps->push_back(std::move(step));
  }
  return true;
}

void addStepFiles(const std::vector<GuiStep>& steps, std::vector<NamedFile>* files) {
  for (const GuiStep& step : steps)
#if defined(_WIN32)
    if (step.kind == K::Save || (step.kind == K::Paint && !step.file.empty()))
#else
    // Here a paint shows its drawing calls and writes no file.
    if (step.kind == K::Save)
#endif
      files->push_back({"step '" + step.text + "'", step.file, true});
}

// The library is listed as read, so a step that would save over the library itself is refused.
std::string claimStepFiles(const std::string& library, const std::vector<GuiStep>& steps) {
  std::vector<NamedFile> files = {{"the library " + library, library, false}};
  addStepFiles(steps, &files);
  return claimFiles(files);
}

// Every step runs even after earlier problems. A result line is printed only when out is given and
// the runner returned text, and the runner's calls are shown after each step.
int runGuiSteps(const std::vector<GuiStep>& steps, GuiStepRunner& gui, std::FILE* out) {
  int problems = 0;
  for (const GuiStep& step : steps) {
    const std::string result = gui.run(step, &problems);
    if (out && !result.empty())
      std::fprintf(out, "> %s = %s\n", step.text.c_str(), result.c_str());
    gui.showCalls();
  }
  return problems;
}

// numbers[0] and numbers[1] are the width and height that parseStep held to 1 to 4096. A PNG is
// only queued, so it takes its place only if the whole command succeeds; each leak the surface
// reports counts as one problem, and without an out stream it goes to stderr through fail.
int paintStep(const GuiStep& step, const std::function<int32_t(HDC)>& draw, std::FILE* out) {
  PaintSurface surface(step.numbers[0], step.numbers[1]);
  if (!surface.ok()) {
    fail("step '" + step.text + "': no device context to paint into");
    return 1;
  }
  int problems = 0;
  const int32_t status = surface.paint(draw);
  if (out)
    std::fprintf(out, "> %s = %d\n", step.text.c_str(), static_cast<int>(status));
#if defined(_WIN32)
  if (!step.file.empty()) {
    std::string error;
    NewFile file;
    if (!surface.savePng(step.file, &file, &error)) {
      fail(error);
      ++problems;
    } else {
      keepWhenDone(std::move(file), out ? "wrote " + step.file : std::string());
    }
  }
  if (out)
    std::fprintf(out, "%d of %d pixels painted\n", surface.countPixelsNot(0xFFFFFF),
                 surface.width() * surface.height());
#else
  if (out) {
    if (!step.file.empty())
      std::fprintf(stderr, "wbhost: PNG files need the Windows build; here the display list is shown\n");
    std::fprintf(out, "%s", surface.displayList().c_str());
  }
#endif
  for (const std::string& leak : surface.leaks()) {
    if (out)
      std::fprintf(out, "leak: %s\n", leak.c_str());
    else
      fail("step '" + step.text + "': " + leak);
    ++problems;
  }
  return problems;
}

// Stops at the first leak it reports. Unlike paintStep, it puts the PNG in place at once with
// file.keep instead of queueing it for main.
bool showPicture(const PaintSurface& surface, const std::string& path, const std::string& what) {
  for (const std::string& leak : surface.leaks()) {
    fail(what + ": " + leak);
    return false;
  }
#if defined(_WIN32)
  std::string error;
  NewFile file;
  if (!surface.savePng(path, &file, &error) || !file.keep(&error)) {
    fail(error);
    return false;
  }
  std::printf("wrote %s: %s\n", path.c_str(), what.c_str());
#else
  (void)path;
  std::printf("%s, as drawing calls:\n", what.c_str());
  printIndented(surface.displayList());
#endif
  return true;
}

}  // namespace host::cli
