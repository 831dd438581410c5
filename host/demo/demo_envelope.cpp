// `wbhost demo` sections for MultiStageEnvelope: a few envelope shapes driven
// by a gate, one WAV file each (the envelope itself, 1.0 = full scale), and
// pictures of its stage editor.
#include <cstdio>
#include <string>
#include <vector>

#include "shape_store.h"
#include "cli_gui.h"
#include "demo.h"
#include "older.h"
#include "signals.h"

namespace host::cli {
namespace {

constexpr int kRate = 44100;
constexpr int kBlock = 64;
enum : int { kStorePin = 0, kGatePin = 1, kOutPin = 4, kRepeatModePin = 7, kActivePin = 10 };

struct StageSpec {
  float level;
  float seconds;
  uint16_t shape;
};

struct Take {
  const char* name;
  const char* description;
  std::vector<StageSpec> stages;
  int sustain;  // -1 OFF
  int repeat;   // -1 OFF, 0 the start
  double gateSeconds;
  double totalSeconds;
};

// At the default time scaler (0.1) a stored time lasts ten times its value in
// seconds.
std::string stageText(const Take& take) {
  envelope::ShapeStore s;
  s.sustainStage = take.sustain;
  s.repeatStage = take.repeat;
  s.startLevel = 0.0f;
  const int count = static_cast<int>(take.stages.size());
  for (int k = 0; k < envelope::kSlotCount; ++k) {
    const StageSpec& st = take.stages[static_cast<size_t>(k < count ? k : count - 1)];
    s.levels[k] = st.level;
    s.times[k] = k < count ? st.seconds / 10.0f : 0.0f;
    s.shapes[k] = k < count ? st.shape : 0;
  }
  s.activeStages = static_cast<uint8_t>(count);
  return envelope::encodeShapeStore(s);
}

// The envelope of a stage text, gate high for `gateSeconds`, into a WAV file.
bool render(OlderLibrary& lib, const std::string& text, double gateSeconds, double totalSeconds,
            const std::string& path, std::string* error) {
  OlderRunner dsp(lib);
  if (!dsp.create(error))
    return false;
  dsp.keepCalls(false);
  dsp.runner().keepOutputs(false);
  return runIntoWav(dsp.runner(), kOutPin, path, kRate, [&] {
    dsp.setSampleRate(static_cast<float>(kRate));
    dsp.setBlockSize(kBlock);
    dsp.setInt(kActivePin, 1);
    dsp.setText(kStorePin, text);
    dsp.setInput(kGatePin, Signal::constant(1.0));
    dsp.open();
    if (!dsp.run(static_cast<int64_t>(gateSeconds * kRate), error))
      return false;
    dsp.setInput(kGatePin, Signal::constant(0.0));
    return dsp.run(static_cast<int64_t>(totalSeconds * kRate) - dsp.position(), error);
  }, error);
}

// Shapes: 0 Linear, 2 Inv.Exp, 5 Root, 9 S_Crv, 12 Inv.S_Crv2, 13 Step.
const Take kTakes[] = {
    {"adsr", "attack, decay, sustain at stage 2 for the 1 s gate, release",
     {{1.0f, 0.05f, 2}, {0.6f, 0.2f, 5}, {0.0f, 0.5f, 5}}, 2, -1, 1.0, 2.0},
    {"loop", "sustain OFF, repeat from the start while the 2 s gate is high",
     {{1.0f, 0.1f, 9}, {0.2f, 0.15f, 12}}, -1, 0, 2.0, 2.5},
    {"steps", "eight Step stages repeating from stage 1 while the 2 s gate is high, then release",
     {{0.25f, 0.125f, 13}, {0.5f, 0.125f, 13}, {0.75f, 0.125f, 13}, {1.0f, 0.125f, 13},
      {0.5f, 0.125f, 13}, {0.875f, 0.125f, 13}, {0.375f, 0.125f, 13}, {0.625f, 0.125f, 13},
      {0.0f, 0.3f, 0}},
     8, 1, 2.0, 2.5},
};

// The library beside wbhost, and the folder to write into; false with the
// message given.
bool prepare(OlderLibrary& lib, const std::string& outDir) {
  return openBeside(lib, "MultiStageEnvelope.dll") && makeFolder(outDir);
}

int envelopeSection(const std::string& outDir) {
  OlderLibrary lib;
  if (!prepare(lib, outDir))
    return kExitFailure;
  return renderEach(kTakes, [&](const Take& take) {
    std::string error;
    const std::string path = outDir + "/envelope-" + take.name + ".wav";
    if (!render(lib, stageText(take), take.gateSeconds, take.totalSeconds, path, &error)) {
      fail(std::string("envelope ") + take.name + ": " + error);
      return false;
    }
    std::printf("wrote %s: MultiStageEnvelope %s, %zu stages, %g s at %d Hz\n", path.c_str(), take.description,
                take.stages.size(), take.totalSeconds, kRate);
    return true;
  });
}

// The stage editor as the host shows it, on a panel of 400 x 200.
constexpr int kPanelWidth = 400, kPanelHeight = 200;
enum : int {
  kBackgroundRedPin = 11, kBackgroundGreenPin = 12, kBackgroundBluePin = 13, kBandRedPin = 14,
  kBandGreenPin = 15, kBandBluePin = 16, kDisplayModePin = 23,
  kSustainPin = 28, kTotalTimePin = 37, kFxModePin = 48,
};

// A paint of the whole panel, shown as a picture unless `path` is empty.
bool paintEditor(OlderGui& editor, const std::string& path = {}, const std::string& what = {}) {
  PaintSurface surface(kPanelWidth, kPanelHeight);
  if (!surface.ok()) {
    fail("no device context to paint into");
    return false;
  }
  older::GuiContext panel{kPanelWidth, kPanelHeight, 1};
  surface.paint([&](HDC dc) { return static_cast<int32_t>(editor.paint(&panel, dc)); });
  return path.empty() || showPicture(surface, path, what);
}

// A drag with the left button from one point to another.
void drag(OlderGui& editor, int x0, int y0, int x1, int y1) {
  using namespace older::guiDispatch;
  older::GuiContext panel{kPanelWidth, kPanelHeight, 1};
  editor.mouse(LButtonDown, &panel, 0, x0, y0);
  editor.mouse(MouseMove, &panel, 0, x1, y1);
  editor.mouse(LButtonUp, &panel, 0, x1, y1);
}

int editorSection(const std::string& outDir) {
  OlderLibrary lib;
  if (!prepare(lib, outDir))
    return kExitFailure;
  std::string error;
  GdiplusSession gdiplus;  // the host's own, for the PNG files

  // A new module: the editor gives it its first-use settings and the default
  // envelope.
  OlderGui fresh(lib);
  fresh.setEcho(true);
  if (!fresh.create(&error))
    return fail(error);
  fresh.initialize(false);
  bool ok = paintEditor(fresh, outDir + "/envelope-editor-default.png",
                        "MultiStageEnvelope's stage editor on a new module: the default 32 stages in the "
                        "first-use colours");

  // The "adsr" take as a patch would hold it, edited on the editor's pins:
  // sustain at stage 1 (the release band starts there), the total time
  // doubled (from 0.75 shown), drawn as a smoothed line on dark blue. Then
  // with the mouse: box 2, the end of the decay (x 400 x 0.05 / 0.15, level
  // 0.6 at y 80), dragged 40 rows up, 0.005 a row: level 0.8.
  OlderGui edited(lib);
  edited.setEcho(true);
  if (!edited.create(&error))
    return fail(error);
  edited.initialize(false);
  edited.setPinText(kStorePin, stageText(kTakes[0]));
  edited.pinChanged(kStorePin);
  const std::pair<int, int32_t> edits[] = {
      {kSustainPin, 1}, {kTotalTimePin, older::wordOf(1.5f)}, {kFxModePin, 2}, {kDisplayModePin, 1},
      {kBackgroundRedPin, 0}, {kBackgroundGreenPin, 0}, {kBackgroundBluePin, 64}, {kBandRedPin, 48},
      {kBandGreenPin, 48}, {kBandBluePin, 96}};
  for (const auto& [pin, word] : edits) {
    edited.setPinWord(pin, word);
    edited.pinChanged(pin);
  }
  ok = paintEditor(edited) && ok;  // where the boxes are
  drag(edited, 133, 80, 133, 40);
  ok = paintEditor(edited, outDir + "/envelope-editor-edited.png",
                   "the stage editor showing the \"adsr\" take edited: sustain moved to stage 1 (the release "
                   "band from there on), total time doubled, the end of the decay dragged up to 0.8, a "
                   "smoothed line on dark blue") &&
       ok;
  // The paint wrote the edited stage text to pin 0, for the DSP object.
  const std::string path = outDir + "/envelope-editor-edited.wav";
  if (!render(lib, edited.pin(kStorePin)->text, 1.0, 2.5, path, &error))
    return fail("envelope editor: " + error);
  std::printf("wrote %s: the edited take played, held at stage 1 through the 1 s gate, 2.5 s at %d Hz\n",
              path.c_str(), kRate);
  return ok ? kExitOk : kExitFailure;
}

const Registrar envelopeDemo("envelope", envelopeSection);
const Registrar editorDemo("envelope-editor", editorSection);

}  // namespace
}  // namespace host::cli
