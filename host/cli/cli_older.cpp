// wbhost commands for older-generation libraries (one module per library).
#include <cstdio>

#include "cli_older_gui.h"
#include "cli_run.h"
#include "older.h"

namespace host::cli {
namespace {

// Opens the library and prints its module description, then one tab-separated row for each pin the
// library lists.
int info(const Args& args) {
  OlderLibrary lib;
  std::string error;
  if (!lib.open(args[0], &error))
    return fail(error);
  const OlderModuleInfo& m = lib.info();
  // The flag words are printed in hex.
  std::printf("library: %s\ngeneration: older\nname: %s\nidentifier: %s\nkit version: %d\n"
              "module flags: 0x%X\nmodule flags2: 0x%X\nabout:\n",
              args[0].c_str(), m.name.c_str(), m.identifier.c_str(), static_cast<int>(m.kitVersion),
              static_cast<unsigned>(m.moduleFlags), static_cast<unsigned>(m.moduleFlags2));
  printIndented(m.about);
  // Tab-separated so scripts can cut columns; "-" where there is none.
  std::printf("pins:\nindex\tdsp\tdir\ttype\tname\tdefault\tlist\tflags\n");
  for (const OlderPin& p : lib.pins())
    std::printf("%d\t%s\t%s\t%s\t%s\t%s\t%s\t0x%X\n", p.index,
                p.dspIndex < 0 ? "-" : std::to_string(p.dspIndex).c_str(), p.direction == kDirOut ? "out" : "in",
                datatypeName(p.datatype), p.name.c_str(), p.hasDefault ? p.defaultText.c_str() : "-",
                p.hasList ? p.listOrRange.c_str() : "-", static_cast<unsigned>(p.flags));
  return kExitOk;
}

// A RunSession for the single module of an older-generation library. It adds transport, latency
// and GUI-step options, and it checks each value option against the DSP pin's direction and
// datatype.
class OlderSession : public RunSession {
 public:
  // No module ID is needed, so used and code are left alone.
  bool load(const Args& args, size_t*, std::string* error, int*) override {
    if (!lib_.open(args[0], error))
      return false;
    if (!dsp_.create(error)) {
      *error = args[0] + ": " + *error;
      return false;
    }
    dsp_.runner().keepOutputs(false);
    return true;
  }
  // The return value is true when the option is recognised, even if its value is bad and *error is
  // set. False hands the argument back to the caller as unknown.
  bool takeOption(const Args& args, size_t* i, std::string* error) override {
    std::string v;
    double d = 0;
    if (takeOption2(args, i, "--tempo", &v)) {
      if (!parseNumber(v, &d) || d < 0)
        *error = "--tempo takes beats per minute";
      transport_.tempo = d;
    } else if (takeOption2(args, i, "--position", &v)) {
      if (!parseNumber(v, &transport_.position))
        *error = "--position takes a song position in quarter notes";
    } else if (takeOption2(args, i, "--signature", &v)) {
      // The value is split at the first slash, so "6/8" gives a numerator of 6 and a denominator
      // of 8.
      size_t slash = v.find('/');
      if (slash == std::string::npos || !parseInt(v.substr(0, slash), &transport_.numerator) ||
          !parseInt(v.substr(slash + 1), &transport_.denominator))
        *error = "--signature takes N/D, e.g. 6/8";
    } else if (takeOption2(args, i, "--latency", &v)) {
      // latency_ stays -1 unless given, and run passes it on only when it is 0 or more.
      if (!parseInt(v, &latency_) || latency_ < 0)
        *error = "--latency takes a whole number of samples";
    } else if (takeOption2(args, i, "--gui", &v)) {
      // Parsed now, so a bad step is a usage error like any option's.
      std::vector<GuiStep> steps;
      // Each --gui option holds one step. prepare adds that step's prepared data to gui_ in the
      // same order as guiSteps_, so repeated --gui options stay aligned.
      if (parseGuiSteps({v}, 0, olderGuiStepKinds(), &steps, error) && gui_.prepare(steps, error))
        guiSteps_.insert(guiSteps_.end(), steps.begin(), steps.end());
    } else if (args[*i] == "--play") {
      transport_.playing = true;
    } else if (args[*i] == "--no-transport") {
      transport_.available = false;
    } else {
      return false;
    }
    return true;
  }
  // Only the GUI steps write files of their own.
  void addFiles(std::vector<NamedFile>* files) const override { addStepFiles(guiSteps_, files); }
  std::vector<std::pair<const char*, const char*>> valueOptions() const override {
    return {{"--int", "PIN=N|ITEM"}, {"--float", "PIN=X"}, {"--text", "PIN=TEXT|@FILE"}};
  }
  int32_t pin(const std::string& text, std::string* error) const override {
    // A pin must be a DSP pin. When it is not, the library's full list tells apart a name that
    // does not exist from a pin only the GUI has.
    int pin = dsp_.findDspPin(text);
    if (pin < 0)
      *error = lib_.findPin(text) < 0 ? "no pin '" + text + "' (see wbhost info)"
                                      : "pin '" + text + "' belongs to the GUI only";
    return pin;
  }
  // Only pins of the sample datatype count as audio.
  bool isAudio(int32_t pin, int32_t direction) const override { return is(pin, direction, {kDtSample}); }
  void setInput(int32_t pin, const Signal& signal) override { dsp_.setInput(pin, signal); }
  void declareOutput(int32_t pin) override { dsp_.setConnected(pin, true); }
  std::string setValue(const std::string& option, int32_t pin, const std::string& value,
                       const RunSettings&) override {
    const std::string spec = std::to_string(pin) + "=" + value;
    if (option == "--int") {
      // An enum, int or bool input is accepted. readWord takes a number or an item of the pin's
      // list, e.g. a list item's name for an enum.
      if (!is(pin, kDirIn, {kDtEnum, kDtInt, kDtBool}))
        return "--int needs an enum, int or bool input, not pin " + std::to_string(pin);
      int32_t word = 0;
      if (!older::readWord(*dsp_.dspPin(pin), value, &word))
        return "--int " + spec + ": not a whole number or an item of the pin's list";
      dsp_.setInt(pin, word);
      // The GUI is given the same starting value under the pin's table index, so both objects
      // begin from it.
      gui_.startWith(dsp_.dspPin(pin)->index, word);
    } else if (option == "--float") {
      int32_t word = 0;
      if (!is(pin, kDirIn, {kDtFloat}) || !older::readWord(*dsp_.dspPin(pin), value, &word))
        return "--float needs a float input and a number, not '" + spec + "'";
      // A float travels as its 32-bit word, which is why setInt is used here too.
      dsp_.setInt(pin, word);
      gui_.startWith(dsp_.dspPin(pin)->index, word);
    } else {
      if (!is(pin, kDirIn, {kDtText}))
        return "--text needs a text input, not pin " + std::to_string(pin);
      std::string text, error;
      if (!readText(value, &text, &error))
        return "--text " + spec + ": " + error;
      // The resolved text is what both the DSP and the GUI receive.
      dsp_.setText(pin, text);
      gui_.startWith(dsp_.dspPin(pin)->index, text);
    }
    return {};
  }
  Runner& runner() override { return dsp_.runner(); }
  // Settings, transport and latency go in before open. The GUI steps run after open, so the DSP
  // object can hear the edits relayed from them, and the first block runs only after the steps.
  bool run(const RunSettings& settings, bool, std::string* error) override {
    dsp_.setSampleRate(static_cast<float>(settings.rate));
    dsp_.setBlockSize(settings.block);
    dsp_.keepCalls(settings.calls);
    dsp_.setTransport(transport_);
    if (latency_ >= 0)
      dsp_.setPluginHostLatency(latency_);
    dsp_.open();
    return runGui(error) && dsp_.run(settings.samples, error);
  }
  void printCalls() override {
    for (const OlderCall& c : dsp_.calls())
      std::printf("%s\n", c.describe().c_str());
  }

 private:
  // The GUI steps, before the first block: the GUI object's writes to pins
  // it shares with the DSP object, and its notifications, reach the DSP
  // object as the host relays them.
  bool runGui(std::string* error) {
    // Without GUI steps, no GUI object is created.
    if (guiSteps_.empty())
      return true;
    GdiplusSession gdiplus;  // the host's own, for PNG files
    if (!gui_.create(error))
      return false;
    // Linking makes the GUI's writes and notifications reach dsp_.
    gui_.link(&dsp_);
    // With a null out, only problems are printed; finish adds the problems found after the last
    // step.
    if (runGuiSteps(guiSteps_, gui_, nullptr) + gui_.finish() > 0) {
      *error = "the GUI steps went wrong (see above)";
      return false;
    }
    return true;
  }
  static bool takeOption2(const Args& args, size_t* i, const char* name, std::string* value) {
    // Inside the class, an unqualified takeOption would name the member function, so the free
    // function is called by its qualified name.
    return cli::takeOption(args, i, name, value);
  }
  bool is(int32_t pin, int32_t direction, std::initializer_list<int32_t> types) const {
    // The pin must exist among the DSP pins, have the given direction, and have one of the listed
    // datatypes.
    const OlderPin* p = dsp_.dspPin(pin);
    if (!p || p->direction != direction)
      return false;
    for (int32_t t : types)
      if (p->datatype == t)
        return true;
    return false;
  }

  OlderLibrary lib_;
  // dsp_ and gui_ refer to lib_ and are declared after it, so lib_ is constructed first. gui_ gets
  // no output stream, so it prints only problems.
  OlderRunner dsp_{lib_};
  OlderGuiDriver gui_{lib_, nullptr};
  std::vector<GuiStep> guiSteps_;
  OlderTransport transport_;
  int latency_ = -1;
};

const Registrar infoVerb("info", Generation::Older, info, "wbhost info LIBRARY");
const Registrar runVerb("run", Generation::Older, runWith<OlderSession>,
                        "wbhost run LIBRARY [--rate HZ] [--block N] [--samples N] [--in PIN=SIGNAL]...\n"
                        "              [--int PIN=N|ITEM]... [--float PIN=X]... [--text PIN=TEXT|@FILE]...\n"
                        "              [--out PIN]... [--print PIN] [--wav PIN=FILE]... [--calls] [--tempo BPM]\n"
                        "              [--position PPQ] [--play] [--signature N/D] [--no-transport] [--latency N]\n"
                        "              [--gui STEP]...\n"
                        "                                  older generation: PIN is a table index or a name;\n"
                        "                                  GUI steps (as wbhost gui takes them) run on the GUI\n"
                        "                                  object before the first block; the DSP object hears\n"
                        "                                  its edits");

}  // namespace
}  // namespace host::cli
