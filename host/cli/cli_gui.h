// The steps of `wbhost gui`, one parser and one skeleton for every
// generation: a generation's verb names the steps its GUI objects take and
// says what each one does.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "cli.h"
#include "paint_surface.h"

namespace host::cli {

struct GuiStep {
  enum class Kind { Init, Set, Notify, Activate, Deactivate, Tick, Measure, Arrange, Paint, Down, Move, Up, Choose, Save };
  Kind kind = Kind::Init;
  std::string text;          // as written
  std::string pin;           // set, notify, save: as written
  std::string value;         // set: what follows the '='
  std::vector<int> numbers;  // measure W,H; arrange L,T,R,B; paint W,H; down, move, up X,Y,FLAGS; choose ID
  std::string file;          // paint: the PNG to write, if any; save: the file
};

// "bad step 'TEXT': write FORM" in *error; false.
bool badStep(const std::string& text, const std::string& form, std::string* error);

// The steps args[from...] of the kinds a generation takes; the first bad
// or unknown one leaves its message in *error.
bool parseGuiSteps(const Args& args, size_t from, const std::set<GuiStep::Kind>& kinds, std::vector<GuiStep>* steps,
                   std::string* error);

// The files the steps write.
void addStepFiles(const std::vector<GuiStep>& steps, std::vector<NamedFile>* files);
// claimFiles() of the library and the files the steps write.
std::string claimStepFiles(const std::string& library, const std::vector<GuiStep>& steps);

// What a generation's verb does with each step.
class GuiStepRunner {
 public:
  virtual ~GuiStepRunner() = default;
  // Runs a step and gives its result ("" for none); a fault counts in
  // *problems.
  virtual std::string run(const GuiStep& step, int* problems) = 0;
  // The calls the GUI made on the host since the last time, one a line.
  virtual void showCalls() = 0;
};

// Each step in turn: "> STEP = RESULT" on `out`, then the calls it caused.
// The number of problems. A null `out` shows nothing but the problems.
int runGuiSteps(const std::vector<GuiStep>& steps, GuiStepRunner& gui, std::FILE* out);

// The paint step: `draw` paints into the device context of a surface of
// the step's size and gives a status; shows "> STEP = STATUS" on `out`, then on Windows the PNG written
// and the pixels painted, elsewhere the display list. Every object the
// paint did not give back is a problem (shown on stderr when `out` is
// null). The number of problems.
int paintStep(const GuiStep& step, const std::function<int32_t(HDC)>& draw, std::FILE* out);

// A demo's picture, painted: on Windows written to `path` with "wrote PATH:
// WHAT", elsewhere shown as "WHAT, as drawing calls:" and the display list.
// An object the paint did not give back is an error. False with the error
// given.
bool showPicture(const PaintSurface& surface, const std::string& path, const std::string& what);

}  // namespace host::cli
