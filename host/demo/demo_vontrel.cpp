// `wbhost demo` section for Vontrel.dll: the float display "My KVO FloatHi"
// choosing its decimals from the magnitude, holding the highest value while
// its live pin is off, and taking a typed number back. What it shows is
// printed and written to a text file.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "demo.h"
#include "newest_library.h"
#include "newest_gui_host.h"

namespace host::cli {
namespace {

enum : int32_t { kValuePin = 0, kDecimalsPin = 1, kTextPin = 2, kLivePin = 3 };

// One display on a host that keeps what the module sends.
class Display {
 public:
  bool create(NewestLibrary& lib, std::string* error) {
    const int32_t status = module_.create(lib, u"My KVO FloatHi", host_);
    if (status != kResultOk)
      *error = "cannot create My KVO FloatHi (status " + std::to_string(status) + ")";
    return status == kResultOk;
  }

  // Delivers and notifies a pin; notes what the module sent in answer.
  void step(int32_t pin, const PinValue& value) {
    host_.clearCalls();
    module_.setAndNotify(pin, value);
    sentValue_.clear();
    for (const GuiCall& call : host_.sends()) {
      if (call.pinId == kTextPin) {
        std::u16string units(call.bytes.size() / 2, u'\0');
        if (!units.empty())
          std::memcpy(units.data(), call.bytes.data(), units.size() * 2);
        text_ = toUtf8(units);
      } else if (call.pinId == kValuePin) {
        sentValue_ = PinValue::describe('f', call.bytes).substr(2);
      }
    }
  }
  // What the text pin shows now, in quotes.
  std::string text() const {
    std::string q(1, '"');
    q += text_;
    q += '"';
    return q;
  }
  // The value the last step sent ("nothing" when none).
  std::string sentValue() const { return sentValue_.empty() ? "nothing" : sentValue_; }

 private:
  GuiHost host_;
  GuiModule module_;
  std::string text_;
  std::string sentValue_;
};

std::string row(const std::string& value, const std::string& shown) {
  char line[96];
  std::snprintf(line, sizeof line, "  %-10s shows %s", value.c_str(), shown.c_str());
  return line;
}

bool show(NewestLibrary& lib, std::vector<std::string>* lines, std::string* error) {
  Display automatic;
  if (!automatic.create(lib, error))
    return false;
  automatic.step(kDecimalsPin, PinValue::integer(-1));
  automatic.step(kLivePin, PinValue::boolean(true));
  lines->push_back("Automatic decimals (decimals pin -1, live on): one at 0, four below 0.1, two");
  lines->push_back("from 0.1 to 10, one to 100, none above; correctly rounded, ties to even.");
  for (float v : {0.0f, 0.0375f, -0.05f, 0.1f, 3.14159f, 10.0f, 12.25f, 99.99f, 100.0f, 250.6f}) {
    automatic.step(kValuePin, PinValue::real(v));
    lines->push_back(row(PinValue::describe('f', PinValue::real(v).bytes).substr(2), automatic.text()));
  }

  Display peak;
  if (!peak.create(lib, error))
    return false;
  peak.step(kDecimalsPin, PinValue::integer(-1));
  lines->push_back("Peak hold (live off): a value shows only when it beats the number shown.");
  for (float v : {3.0f, 7.5f, 2.0f, 12.3f, 0.5f}) {
    peak.step(kValuePin, PinValue::real(v));
    lines->push_back(row(PinValue::describe('f', PinValue::real(v).bytes).substr(2), peak.text()));
  }
  lines->push_back("Typed text goes to the value pin once; the next value reformats it.");
  peak.step(kTextPin, PinValue::text(u"42.125 Hz"));
  lines->push_back("  typed \"42.125 Hz\" sends " + peak.sentValue());
  peak.step(kTextPin, PinValue::text(u"42.125 Hz"));
  lines->push_back("  the same text again sends " + peak.sentValue());
  peak.step(kValuePin, PinValue::real(1.0f));
  lines->push_back("  then value 1 shows " + peak.text());
  return true;
}

int vontrelSection(const std::string& outDir) {
  NewestLibrary lib;
  if (!openBeside(lib, "Vontrel.dll"))
    return kExitFailure;
  std::vector<std::string> lines;
  std::string error;
  if (!show(lib, &lines, &error))
    return fail("Vontrel: " + error);
  if (!makeFolder(outDir))
    return kExitFailure;
  const std::string path = outDir + "/vontrel-float-display.txt";
  NewFile file;
  if (!file.open(path, &error))
    return fail(error);
  // A text file as the platform writes one.
#if defined(_WIN32)
  constexpr const char* kLineEnd = "\r\n";
#else
  constexpr const char* kLineEnd = "\n";
#endif
  for (const std::string& line : lines) {
    std::printf("%s\n", line.c_str());
    std::fprintf(file.stream(), "%s%s", line.c_str(), kLineEnd);
  }
  if (!file.keep(&error))
    return fail(error);
  printWrote(path, "what My KVO FloatHi shows, as above");
  return kExitOk;
}

const Registrar vontrelDemo("vontrel", vontrelSection);

}  // namespace
}  // namespace host::cli
