// wbhost run for newest-generation libraries: one module, named after the
// library, driven block by block with signals on its audio inputs and
// control values and MIDI messages as events.
#include <cctype>
#include <cstdio>

#include "cli_run.h"
#include "newest_library.h"
#include "newest_runner.h"

namespace host::cli {
namespace {

// "HEXBYTES@SAMPLE", e.g. "903c64@100": one message and its sample.
bool parseMidi(const std::string& text, std::vector<uint8_t>* bytes, int64_t* sample) {
  // The hex part must be non-empty and an even number of characters long, and the sample must be a
  // non-negative whole number. For "903c64@100", at is 6, giving the bytes 0x90, 0x3c, 0x64 and
  // sample 100.
  size_t at = text.find('@');
  if (at == std::string::npos || at == 0 || at % 2 != 0 || !parseInt64(text.substr(at + 1), sample) || *sample < 0)
    return false;
  bytes->clear();
  for (size_t i = 0; i < at; i += 2) {
    // hex only maps characters that the check on the next line has accepted as hex digits.
    auto hex = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10; };
    if (!std::isxdigit(static_cast<unsigned char>(text[i])) || !std::isxdigit(static_cast<unsigned char>(text[i + 1])))
      return false;
    // For example, "3c" gives 3*16 + 12 = 60.
    bytes->push_back(static_cast<uint8_t>(hex(text[i]) * 16 + hex(text[i + 1])));
  }
  return true;
}

// A RunSession for one newest-generation module. The module ID is taken as an argument, because
// the library lists no modules, and every pin is addressed by number.
class NewestSession : public RunSession {
 public:
  bool load(const Args& args, size_t* used, std::string* error, int* code) override {
    // The argument after the library must be the module ID; anything starting with "--" is refused
    // as an option in that place.
    if (args.size() < 2 || args[1].compare(0, 2, "--") == 0) {
      *error = "run needs a MODULE_ID after the library (a newest-generation library does not list its modules "
               "or describe their pins)";
      *code = kExitUsage;
      return false;
    }
    *used = 1;
    moduleId_ = args[1];
    if (!lib_.open(args[0], error) || !runner_.create(lib_, toUtf16(moduleId_), error))
      return false;
    runner_.runner().keepOutputs(false);
    // At sample 0 the graph starts, then the controls take their values.
    runner_.events().start(0);
    return true;
  }
  std::vector<std::pair<const char*, const char*>> valueOptions() const override {
    return {{"--int", "ID=N"}, {"--float", "ID=X"}, {"--midi", "ID=HEXBYTES@SAMPLE"}};
  }
  int32_t pin(const std::string& text, std::string* error) const override {
    // Any non-negative whole number is accepted, because the pins cannot be checked here. Anything
    // else gives -1 with the error set.
    int pin = -1;
    if (!parseInt(text, &pin) || pin < 0)
      *error = "'" + text + "' is not a pin number (newest-generation libraries do not describe their pins)";
    return pin < 0 ? -1 : pin;
  }
  // Which pins are audio pins only the module knows: a wrong one fails when
  // the runner gives it its buffer.
  bool isAudio(int32_t, int32_t) const override { return true; }
  void setInput(int32_t pin, const Signal& signal) override { runner_.addInput(pin, signal); }
  void declareOutput(int32_t pin) override { runner_.addOutput(pin); }
  std::string setValue(const std::string& option, int32_t pin, const std::string& value,
                       const RunSettings& settings) override {
    // spec is used only in messages; for example, pin 3 with value "x" gives "3=x".
    const std::string spec = std::to_string(pin) + "=" + value;
    if (option == "--int") {
      int n = 0;
      if (!parseInt(value, &n))
        return "--int " + spec + ": not a whole number";
      // Integer and float values are both queued at sample 0.
      runner_.events().intValue(0, pin, n);
    } else if (option == "--float") {
      float x = 0;
      if (!parseFloat(value, &x))
        return "--float " + spec + ": not a number";
      runner_.events().floatValue(0, pin, x);
    } else {
      std::vector<uint8_t> bytes;
      int64_t sample = 0;
      if (!parseMidi(value, &bytes, &sample))
        return "--midi " + spec + ": use ID=HEXBYTES@SAMPLE, e.g. 0=803c00@100";
      // The message has to land inside the run. With --samples 48000, sample 47999 is accepted and
      // 48000 is refused.
      if (sample >= settings.samples)
        return "--midi " + spec + ": sample " + std::to_string(sample) + " is past the run's " +
               std::to_string(settings.samples) + " samples";
      runner_.events().midi(sample, pin, bytes);
    }
    return {};
  }
  Runner& runner() override { return runner_.runner(); }
  bool run(const RunSettings& settings, bool listSends, std::string* error) override {
    // The host's rate and block size and the runner's rate are all set before runner_.run.
    runner_.host().setSampleRate(static_cast<float>(settings.rate));
    runner_.host().setBlockSize(settings.block);
    runner_.runner().setSampleRate(settings.rate);
    runner_.keepCalls(settings.calls);
    // With listSends, each SetPinValue call is printed while the run goes on, not after it.
    if (listSends)
      runner_.host().watch([](const AudioHostCall& c) {
        if (c.kind == AudioHostCall::Kind::SetPinValue)
          std::printf("%s\n", c.describe().c_str());
      });
    if (runner_.run(settings.samples, error))
      return true;
    *error = moduleId_ + ": " + *error;
    return false;
  }
  void printCalls() override {
    for (const AudioHostCall& c : runner_.host().calls())
      std::printf("%s\n", c.describe().c_str());
  }

 private:
  std::string moduleId_;
  NewestLibrary lib_;
  NewestRunner runner_;
};

const Registrar runVerb("run", Generation::Newest, runWith<NewestSession>,
                        "wbhost run LIBRARY MODULE_ID [--rate HZ] [--block N] [--samples N]\n"
                        "              [--in ID=SIGNAL]... [--out ID]... [--int ID=N]... [--float ID=X]...\n"
                        "              [--midi ID=HEXBYTES@SAMPLE]... [--print ID] [--wav ID=FILE]... [--calls]\n"
                        "                                  newest generation: ID is a pin number (these libraries\n"
                        "                                  do not describe their pins); every audio pin needs\n"
                        "                                  --in or --out (--print, --wav declare it); --midi sends\n"
                        "                                  a message (hex) to a MIDI input; what MIDI and control\n"
                        "                                  outputs send is listed unless --print");

}  // namespace
}  // namespace host::cli
