// The older generation's GUI object as wbhost drives it, for `wbhost gui`
// and for GUI steps taken before a run: the host's side telling the GUI of
// its own pin writes, one panel in one drawing context, and every call that
// changes something described as it is made.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "cli_gui.h"
#include "older.h"

namespace host::cli {

// The steps an older-generation GUI takes.
const std::set<GuiStep::Kind>& olderGuiStepKinds();

// A held pin's value for people: "3", "0.5", "\"text\"" (bytes outside
// printable ASCII escaped, a long text cut short with its length).
std::string describeHeldPin(const OlderGui::HeldPin& pin);

class OlderGuiDriver : public OlderGui, public GuiStepRunner {
 public:
  // `out`: where results and calls go; null keeps them quiet (problems
  // still go to stderr).
  OlderGuiDriver(OlderLibrary& library, std::FILE* out);

  // Reads the pins and values the steps name, before any runs; false with
  // the message of the first that does not fit.
  bool prepare(const std::vector<GuiStep>& steps, std::string* error);
  std::string run(const GuiStep& step, int* problems) override;
  void showCalls() override;
  // A value the pin holds from the GUI object's making on, instead of its
  // default: what the host set on the module before the GUI opened.
  void startWith(int index, int32_t word) { starting_.push_back({index, word, {}}); }
  void startWith(int index, const std::string& text) { starting_.push_back({index, 0, text}); }
  // What is wrong once the steps are done (popup choices never asked for,
  // a GUI that kept echoing its writes), each on stderr; their number.
  int finish();

  intptr_t answer(void* record, int32_t opcode, int32_t index, int32_t value, void* pointer,
                  older::Word opt) override;

 protected:
  void making() override;

 private:
  struct Prepared {
    int pin = -1;
    int32_t word = 0;
    std::string text;
  };
  void say(const std::string& line);
  void notePopups();
  older::GuiContext panel() const;

  std::FILE* out_;
  std::vector<Prepared> prepared_;  // by step
  std::vector<Prepared> starting_;
  size_t next_ = 0;
  std::vector<std::string> lines_;  // calls not shown yet
  int32_t paintedWidth_ = -1, paintedHeight_ = -1;
  size_t popupsSeen_ = 0;
  int choicesPending_ = 0;
};

}  // namespace host::cli
