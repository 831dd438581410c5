// `wbhost gui` steps as a command line gives them: one step per line.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "cli_gui.h"

using host::cli::GuiStep;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  host::cli::Args args;
  std::string arg;
  // Splits on '\n' only; a trailing newline adds a final empty argument, and an empty input gives
  // one empty argument, so args is never empty.
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      args.push_back(arg);
      arg.clear();
    } else {
      arg.push_back(static_cast<char>(data[i]));
    }
  }
  args.push_back(arg);
  using K = GuiStep::Kind;
  static const std::set<K> all = {K::Init, K::Set,   K::Notify, K::Activate, K::Deactivate, K::Tick, K::Measure,
                                  K::Arrange, K::Paint, K::Down, K::Move, K::Up, K::Choose};
  std::vector<GuiStep> steps;
  std::string error;
  // Every step kind is allowed; on success each argument must have become exactly one step, e.g.
  // three lines give three steps.
  if (host::cli::parseGuiSteps(args, 0, all, &steps, &error)) {
    if (steps.size() != args.size())
      std::abort();
  } else if (error.empty()) {
    std::abort();  // a refusal always says why
  }
  return 0;
}
