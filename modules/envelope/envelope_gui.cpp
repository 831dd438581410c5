// The stage editor's model: construction, the pins it reads at initialize,
// the first-use defaults, every editor pin, the colour words, the redraw
// request and the stage text it reads and writes. Painting is in
// envelope_paint.cpp.
#include "envelope_gui.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "wb_crt.h"
#include "wb_gdiplus.h"

namespace envelope {
using namespace editor;
namespace {


// The pins of each element's channels. An element that can have no colour
// has none while any of its channels is -1; some keep only their channels'
// low 8 bits (alphas always do).
struct ColourPins {
  int red, green, blue, alpha;
  bool canBeNone;
  bool keepsLowBits;
};
// Indexed by Element, so the order must follow the element enumeration; storeChannel searches
// these rows in order and the first matching pin wins.
constexpr ColourPins kColourPins[kElementCount] = {
    {pin::kBackgroundRed, pin::kBackgroundGreen, pin::kBackgroundBlue, pin::kBackgroundAlpha, true, false},
    {pin::kBandRed, pin::kBandGreen, pin::kBandBlue, pin::kBandAlpha, true, false},
    {pin::kEnvelopeRed, pin::kEnvelopeGreen, pin::kEnvelopeBlue, pin::kEnvelopeAlpha, false, true},
    {pin::kBoxesRed, pin::kBoxesGreen, pin::kBoxesBlue, pin::kBoxesAlpha, false, false},
    {pin::kMarkerRed, pin::kMarkerGreen, pin::kMarkerBlue, pin::kMarkerAlpha, true, false},
    {pin::kTextRed, pin::kTextGreen, pin::kTextBlue, pin::kTextAlpha, true, false},
    {pin::kShadingRed, pin::kShadingGreen, pin::kShadingBlue, pin::kShadingAlpha, false, true},
};

// What a new module (both level limits 0) gets on its pins.
struct PinDefault {
  int pin, value;
};
// Each entry is both stored through storeSetting and written to its pin, so the member copies and
// the pins agree; pins not listed keep what they hold.
constexpr PinDefault kFirstUse[] = {
    {pin::kEnvelopeRed, 255}, {pin::kBoxesGreen, 255}, {pin::kBandBlue, 255}, {pin::kMarkerRed, 128},
    {pin::kTextRed, 255}, {pin::kTextGreen, 255}, {pin::kTextBlue, 255},
    {pin::kTextAlpha, 255}, {pin::kBandAlpha, 255}, {pin::kEnvelopeAlpha, 255}, {pin::kMarkerAlpha, 255},
    {pin::kBoxesAlpha, 255}, {pin::kBackgroundAlpha, 255},
    {pin::kDisplayActive, 1}, {pin::kScreenInfo, 1}, {pin::kLockMode, 3}, {pin::kBoxSize, 3},
    {pin::kFxMode, 1}, {pin::kLeftClick, 4},
};

constexpr int kBoxSizeMax = 11;  // the last item of the Box Size list

}  // namespace

// ---- Construction -------------------------------------------------------------

MultiStageEnvelopeGui::MultiStageEnvelopeGui(WBHostCallback callback, int32_t hostValue)
    : WBGUI_base(callback, hostValue) {
  m_stages.maxLevel = 0.0f;  // pin 27 gives it at initialize
  // m_view points into m_stages, so the records are set up once the store exists.
  initRecords();
  callHost(WB_GUIHOST_RESIZE, 200, 100);
  callHost(WB_GUIHOST_OPCODE4, 1, 0);
  Gdiplus::GdiplusStartupInput input;  // version 1, no callback, no thread or codec suppression
  ULONG_PTR token = 0;
  // The result is kept so the destructor shuts down only a session that actually started.
  m_gdiplusStarted = Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
  m_gdiplusToken = token;
}

void MultiStageEnvelopeGui::initRecords() {
  ShapeStore& s = m_stages;
  // m_view takes the start level by address, m_info by value, so m_info's scalar fields need
  // refreshing (publishInfo does it) before they are read.
  m_view = {kSlotCount, &s.startLevel, s.levels, s.times, s.shapes, s.sustainStage, s.repeatStage, 0.0f};
  m_info = {kSlotCount, s.startLevel, s.levels, s.times, s.shapes, s.sustainStage, s.repeatStage, 0.0f};
}

MultiStageEnvelopeGui::~MultiStageEnvelopeGui() {
  if (m_gdiplusStarted)
    Gdiplus::GdiplusShutdown(static_cast<ULONG_PTR>(m_gdiplusToken));
}

void MultiStageEnvelopeGui::onOpcode6(int, int, void*) {}

// ---- Pins -----------------------------------------------------------------------

int MultiStageEnvelopeGui::pinInt(int pin) { return getPin(pin)->getValueInt(); }
float MultiStageEnvelopeGui::pinFloat(int pin) { return getPin(pin)->getValueFloat(); }
void MultiStageEnvelopeGui::writeInt(int pin, int value) { getPin(pin)->setValueInt(value); }
void MultiStageEnvelopeGui::writeFloat(int pin, float value) { getPin(pin)->setValueFloat(value); }
std::string MultiStageEnvelopeGui::readStoreText() { return getPin(pin::kStore)->getValueText(); }
void MultiStageEnvelopeGui::writeStoreText(const std::string& text) { getPin(pin::kStore)->setValueText(text); }

void MultiStageEnvelopeGui::notifyAudio(int value, int index, void* pointer) {
  callHost(WB_GUIHOST_NOTIFY_DSP, index, value, pointer);
}

void MultiStageEnvelopeGui::queueRedraw() {
  // Only the first request since m_redrawRequests was last zero calls the host; later ones only
  // count, and the count stops at INT_MAX instead of overflowing.
  if (m_redrawRequests == 0)
    callHost(WB_GUIHOST_REDRAW);
  if (m_redrawRequests < INT_MAX)
    ++m_redrawRequests;
}


void MultiStageEnvelopeGui::rebuildColour(Element element) {
  ElementColour& c = m_colours[element];
  // Any single channel at -1 makes an element that can have no colour show none; other elements
  // just use the low 8 bits.
  const bool none = kColourPins[element].canBeNone && (c.red == -1 || c.green == -1 || c.blue == -1);
  const uint32_t r = c.red & 0xFF, g = c.green & 0xFF, b = c.blue & 0xFF, a = c.alpha & 0xFF;
  // gdi packs 0x00BBGGRR and argb 0xAARRGGBB. Example: red 255, green 0, blue 0, alpha 255 gives
  // gdi 0x0000FF and argb 0xFFFF0000; alpha never reaches gdi.
  c.gdi = none ? kNoColour : r | g << 8 | b << 16;
  c.argb = none ? 0 : a << 24 | r << 16 | g << 8 | b;
}

bool MultiStageEnvelopeGui::storeChannel(int pin, int value) {
  for (int e = 0; e < kElementCount; ++e) {
    const ColourPins& p = kColourPins[e];
    int* channel = pin == p.red ? &m_colours[e].red
                   : pin == p.green ? &m_colours[e].green
                   : pin == p.blue ? &m_colours[e].blue
                   : pin == p.alpha ? &m_colours[e].alpha
                                    : nullptr;
    if (channel) {
      *channel = p.keepsLowBits || pin == p.alpha ? value & 0xFF : value;
      rebuildColour(static_cast<Element>(e));
      return true;
    }
  }
  // A pin that is no colour channel gives false, and the pin-change handler then returns without a
  // redraw.
  return false;
}

bool MultiStageEnvelopeGui::storeSetting(int pin, int value) {
  switch (pin) {
    case pin::kDisplayMode:
      m_displayMode = value;
      // The line width is the display mode's low two bits: 6 gives width 2.
      m_lineWidth = value & 3;
      return true;
    case pin::kLockMode: m_modes.lock = value; return true;
    case pin::kLeftClick: m_leftClickMode = value; return true;
    case pin::kResolution:
      m_editResolution = value;
      // Resolution 0 edits in whole steps; any other value uses kFineStep.
      m_resolutionStep = value == 0 ? 1.0f : kFineStep;
      return true;
    case pin::kScreenInfo: m_screenInfo = value; return true;
    case pin::kBoxSize:
      m_boxSize = value;
      // A size beyond the list's ends draws as the nearest end.
      m_boxPixels = 2 * std::clamp(value, 0, kBoxSizeMax) + 4;
      return true;
    case pin::kDisplayActive: m_displayActive = value; return true;
    case pin::kFxMode: m_fxMode = value; return true;
    case pin::kShadingX: m_shadingX = value; return true;
    case pin::kShadingY: m_shadingY = value; return true;
    default: return storeChannel(pin, value);
  }
}

// ---- initialize -------------------------------------------------------------------

void MultiStageEnvelopeGui::initialize(bool loadedFromFile) {
  WBGUI_base::initialize(loadedFromFile);
  {
    // While the guard is held, onGuiPinValueChange ignores the pin writes made here.
    Guard guard(m_pinWriteGuard);
    m_zoom = 1.0f;
    m_scroll = 0.0f;
    m_sliderDrag = false;
    m_zoomIndex = 0;
    for (int index : {pin::kLeftClick, pin::kLockMode, pin::kScreenInfo, pin::kBoxSize, pin::kDisplayActive})
      storeSetting(index, pinInt(index));
    // Display-active 2 means zoom on, so the zoom starts at its first step.
    if (m_displayActive == 2)
      m_zoomIndex = 1;
    m_modes.minAmpTime = pinFloat(pin::kMinAmpTime) / 10.0f;
    // The negated test also catches NaN, which a plain less-than check would let through.
    if (!(m_modes.minAmpTime >= 0.0f)) {
      m_modes.minAmpTime = 0.0f;
      writeFloat(pin::kMinAmpTime, 0.0f);
    }
    // Colours are read before the level limits, because a new module's first-use defaults then
    // overwrite what was read.
    readColourPins();
    readLevelLimits();
    for (int e = 0; e < kElementCount; ++e)
      rebuildColour(static_cast<Element>(e));
    // Background red is kept whole, so a value of 256 or more survives here and switches the
    // display to mode 2 on the pin too.
    if (m_colours[kBackground].red >= 256) {
      m_displayActive = 2;
      writeInt(pin::kDisplayActive, 2);
    }
    readStagePins();
    // m_info copies the sustain and repeat stages by value, so the records are rebuilt after
    // readStagePins.
    initRecords();
  }
  // Outside the guard: loadShapeStore takes the guard itself for its own writes, and an empty text
  // sets up the default envelope.
  loadShapeStore();
  m_storePending = 2;  // the first paint writes the store
}

void MultiStageEnvelopeGui::readColourPins() {
  for (const ColourPins& p : kColourPins)
    for (int index : {p.red, p.green, p.blue, p.alpha})
      storeChannel(index, pinInt(index));
  storeSetting(pin::kFxMode, pinInt(pin::kFxMode));
  storeSetting(pin::kShadingX, pinInt(pin::kShadingX));
  storeSetting(pin::kShadingY, pinInt(pin::kShadingY));
  // Both shading amounts at 0 become 100 each, on the pins as well.
  if (m_shadingX == 0 && m_shadingY == 0) {
    for (int index : {pin::kShadingX, pin::kShadingY}) {
      storeSetting(index, 100);
      writeInt(index, 100);
    }
  }
}

void MultiStageEnvelopeGui::readLevelLimits() {
  m_stages.minLevel = pinFloat(pin::kMinLevel) / 10.0f;
  m_stages.maxLevel = pinFloat(pin::kMaxLevel) / 10.0f;
  if (m_stages.minLevel == 0.0f && m_stages.maxLevel == 0.0f) {  // a new module
    // Pins hold ten times the level, so the pin's 10 is a maximum of 1.0.
    m_stages.maxLevel = 1.0f;
    writeFloat(pin::kMinLevel, 0.0f);
    writeFloat(pin::kMaxLevel, 10.0f);
    for (const PinDefault& d : kFirstUse) {
      storeSetting(d.pin, d.value);
      writeInt(d.pin, d.value);
    }
  }
}

void MultiStageEnvelopeGui::readStagePins() {
  storeSetting(pin::kDisplayMode, pinInt(pin::kDisplayMode));
  m_modes.amp = pinInt(pin::kAmpMode);
  int count = pinInt(pin::kActiveStages);
  // A count outside 1 to kSlotCount becomes the full count, written back so the pin agrees.
  if (count < 1 || count > kSlotCount) {
    count = kSlotCount;
    writeInt(pin::kActiveStages, count);
  }
  m_stages.activeStages = static_cast<uint8_t>(count);
  storeSetting(pin::kResolution, pinInt(pin::kResolution));
  m_stages.sustainStage = pinInt(pin::kSustain);
  m_stages.repeatStage = pinInt(pin::kRepeat);
  // Compared unsigned, so -1 counts as the largest value. Example: sustain 5 with repeat 7 clears
  // repeat, repeat 2 stays, and a repeat of -1 is always rewritten as -1.
  if (static_cast<unsigned>(m_stages.repeatStage) >= static_cast<unsigned>(m_stages.sustainStage)) {
    m_stages.repeatStage = -1;
    writeInt(pin::kRepeat, -1);
  }
}

// ---- Pin changes -----------------------------------------------------------------

void MultiStageEnvelopeGui::onGuiPinValueChange(WBGUIPin* changed) {
  // Pins the editor writes under the guard come back here and are ignored, so no handler re-enters
  // itself.
  if (m_pinWriteGuard || !changed)
    return;
  const int index = changed->index;
  switch (index) {
    // No redraw here; loadShapeStore asks for its own when it changes anything.
    case pin::kStore: loadShapeStore(); return;
    case pin::kAmpMode:
      m_modes.amp = pinInt(pin::kAmpMode);
      stages::applyAmpMode(m_stages, m_modes);
      markEdited();
      break;
    case pin::kMinLevel:
    case pin::kMaxLevel: setLevelLimit(index == pin::kMaxLevel, pinFloat(index) / 10.0f); break;
    case pin::kSustain: setSustainFrom(pinInt(pin::kSustain), false); break;
    case pin::kRepeat: setRepeatFrom(pinInt(pin::kRepeat), false); break;
    case pin::kShape:
      // Box 0 is the start level, which has no shape or time; stage boxes run 1 to kSlotCount and
      // use index box - 1.
      if (m_selectedBox > 0 && m_selectedBox <= kSlotCount) {
        m_stages.shapes[m_selectedBox - 1] = static_cast<uint16_t>(pinInt(pin::kShape));
        markEdited();
      }
      break;
    case pin::kLevel:
      // Box 0 is allowed here: the start level has a level.
      if (m_selectedBox < 0 || m_selectedBox > kSlotCount)
        return;
      setSelectedLevel(pinFloat(pin::kLevel) / 10.0f);
      break;
    case pin::kTime:
      if (m_selectedBox < 1 || m_selectedBox > kSlotCount)
        return;
      setSelectedTime(pinFloat(pin::kTime) / 10.0f);
      break;
    case pin::kActiveStages: {
      // The corrected count is written under the guard, so that write does not come back into this
      // case.
      Guard guard(m_pinWriteGuard);
      int count = pinInt(pin::kActiveStages);
      if (count < 1 || count > kSlotCount) {
        count = kSlotCount;
        writeInt(pin::kActiveStages, count);
      }
      setActiveStages(count);
      markEdited();
      break;
    }
    case pin::kTotalTime: setTotalTime(pinFloat(pin::kTotalTime)); break;
    case pin::kMinAmpTime: setMinAmpTime(pinFloat(pin::kMinAmpTime) / 10.0f); break;
    case pin::kDisplayActive:
      storeSetting(index, pinInt(index));
      if (m_displayActive < 2) {  // zoom off
        m_scroll = 0.0f;
        m_zoomIndex = 0;
        m_zoom = 1.0f;
      }
      break;
    default:
      // Colours and plain settings; pins 1 to 10, 38 and unknown ones do nothing.
      if (index < pin::kBackgroundRed || index == pin::kInfo || !storeSetting(index, pinInt(index)))
        return;
      break;
  }
  // Every case that breaks, rather than returns, ends in a single redraw request.
  queueRedraw();
}

void MultiStageEnvelopeGui::setLevelLimit(bool maximum, float value) {
  float& limit = maximum ? m_stages.maxLevel : m_stages.minLevel;
  // The limits may not cross (nor take a NaN): the old one stays, on the pin too.
  const bool ok = maximum ? value > m_stages.minLevel : value < m_stages.maxLevel;
  if (ok) {
    limit = value;
  } else {
    Guard guard(m_pinWriteGuard);
    writeFloat(maximum ? pin::kMaxLevel : pin::kMinLevel, limit * 10.0f);
  }
  markEdited();
}

void MultiStageEnvelopeGui::setSustainFrom(int stage, bool fromMenu) {
  Guard guard(m_pinWriteGuard);
  stages::setSustain(m_stages, stage);
  syncView();
  // From a pin, the pin is rewritten only when stages::setSustain changed the number; from the
  // menu it is always written.
  if (fromMenu || m_stages.sustainStage != stage)
    writeInt(pin::kSustain, m_stages.sustainStage);
  markEdited();
}

void MultiStageEnvelopeGui::setRepeatFrom(int stage, bool fromMenu) {
  Guard guard(m_pinWriteGuard);
  stages::setRepeat(m_stages, stage);
  syncView();
  if (fromMenu || m_stages.repeatStage != stage)
    writeInt(pin::kRepeat, m_stages.repeatStage);
  markEdited();
}

// Only the numbers the stage change reports as changed go to their pins; the caller holds the
// write guard.
void MultiStageEnvelopeGui::writeChangedNumbers(stages::Changed changed) {
  syncView();
  if (changed.sustain)
    writeInt(pin::kSustain, m_stages.sustainStage);
  if (changed.repeat)
    writeInt(pin::kRepeat, m_stages.repeatStage);
}

void MultiStageEnvelopeGui::setActiveStages(int count) {
  writeChangedNumbers(stages::setActiveStages(m_stages, count));
}

void MultiStageEnvelopeGui::setSelectedLevel(float value) {
  const int box = m_selectedBox;
  {
    Guard guard(m_pinWriteGuard);
    const stages::LevelEdit edit = stages::setBoxLevel(m_stages, box, value, m_modes.amp);
    // Both writes can happen; the limited level is written last and stays on the pin.
    if (edit.zeroed)
      writeFloat(pin::kLevel, 0.0f);
    if (edit.limited)
      writeFloat(pin::kLevel, edit.level * 10.0f);
    markEdited();
  }
  // The stage index goes as the notification's value, so box 0 sends -1.
  notifyAudio(box - 1, 0, nullptr);
}

void MultiStageEnvelopeGui::setSelectedTime(float value) {
  const int box = m_selectedBox;
  {
    Guard guard(m_pinWriteGuard);
    if (stages::setBoxTime(m_stages, box, value, m_modes))
      writeFloat(pin::kTime, m_stages.times[box - 1] * 10.0f);
    markEdited();
  }
  notifyAudio(box - 1, 0, nullptr);
}

void MultiStageEnvelopeGui::setTotalTime(float value) {
  // A negative shown total means nothing has been painted yet, so it is computed here in pin units
  // (ten times the time).
  if (m_shownTotal < 0.0f) {  // before the first paint
    float cum[kSlotCount];
    m_totalTime = stages::cumulativeTimes(m_stages, cum);
    m_shownTotal = m_totalTime * 10.0f;
  }
  // NaN and anything below 0.0001 are refused this way.
  if (!(value >= 0.0001f)) {  // refused: the total stays, on the pin too
    Guard guard(m_pinWriteGuard);
    writeFloat(pin::kTotalTime, m_shownTotal);
    return;
  }
  if (value == m_shownTotal || std::fabs(value - m_shownTotal) < 1e-6f)
    return;
  // Example: a shown total of 20 and a new value of 40 give the factor 2, doubling each active
  // stage time.
  stages::scaleActiveTimes(m_stages, value / m_shownTotal);
  markEdited();  // the paint writes the new total
}

void MultiStageEnvelopeGui::setMinAmpTime(float value) {
  m_modes.minAmpTime = value;
  // A NaN or negative time becomes 0, written back to the pin.
  if (!(m_modes.minAmpTime >= 0.0f)) {
    m_modes.minAmpTime = 0.0f;
    Guard guard(m_pinWriteGuard);
    writeFloat(pin::kMinAmpTime, 0.0f);
  }
  // The stages count as edited only when the first time was actually raised.
  if (stages::raiseFirstTime(m_stages, m_modes))
    markEdited();
}

// ---- The stage text ----------------------------------------------------------------

void MultiStageEnvelopeGui::publishInfo() {
  m_info.startLevel = m_stages.startLevel;
  m_info.sustainStage = m_stages.sustainStage;
  m_info.repeatStage = m_stages.repeatStage;
  m_info.spare = 0.0f;
  ++m_infoCounter;
  // The low two bits count, so every publish changes the pin. A 64-bit
  // process keeps only the address's low 32 bits here: the pin has no more.
  const uintptr_t word = reinterpret_cast<uintptr_t>(&m_info) + (m_infoCounter & 3);
  // Example: with the counter at 5, 1 is added to the record's address.
  writeInt(pin::kInfo, static_cast<int>(static_cast<uint32_t>(word)));
}

void MultiStageEnvelopeGui::encodeShapeStore() {
  publishInfo();
  // The current amp mode goes into the stages so the text carries it.
  m_stages.ampMode = static_cast<uint8_t>(m_modes.amp);
  const std::string text = envelope::encodeShapeStore(m_stages);
  // The host's notifications of this write are the editor's own echo.
  Guard echo(m_storeEchoGuard);
  Guard write(m_pinWriteGuard);
  writeStoreText(text);
}

void MultiStageEnvelopeGui::loadShapeStore() {
  const std::string text = readStoreText();
  // An empty text gets the defaults, which write a new store, so this check comes before the echo
  // check.
  if (text.empty()) {
    defaultEnvelope();
    return;
  }
  if (m_storeEchoGuard)
    return;  // the editor's own write
  ShapeStore s;
  if (!decodeShapeStoreText(text.c_str(), &s))
    return;  // cut short: not a text the editor wrote; what it shows stays
  // A text the editor did not write may name stages it does not hold. The
  // pin handlers' corrections apply, or the DSP object would refuse this
  // text and every one written after it.
  stages::fitStageNumbers(s);
  m_stages = s;
  m_modes.amp = s.ampMode;
  syncView();
  {
    Guard guard(m_pinWriteGuard);
    // Pins hold ten times the level.
    writeFloat(pin::kMinLevel, s.minLevel * 10.0f);
    writeFloat(pin::kMaxLevel, s.maxLevel * 10.0f);
    writeInt(pin::kAmpMode, m_modes.amp);
    writeInt(pin::kActiveStages, s.activeStages);
    writeInt(pin::kSustain, s.sustainStage);
    writeInt(pin::kRepeat, s.repeatStage);
  }
  // The stage set was replaced, so any selection or drag is dropped.
  m_selectedBox = m_dragBox = -1;
  publishInfo();
  // Nothing waits to be written: the stages came from the store text itself.
  m_storePending = 0;
  queueRedraw();
}

void MultiStageEnvelopeGui::defaultEnvelope() {
  // Into the view record too, or the first paint would take back the
  // sustain and repeat stages the pins had before.
  stages::defaultStages(m_stages, m_modes.amp);
  syncView();
  {
    Guard guard(m_pinWriteGuard);
    writeInt(pin::kActiveStages, kSlotCount);
    writeInt(pin::kSustain, 31);
    writeInt(pin::kRepeat, -1);
  }
  m_selectedBox = m_dragBox = -1;
  // Writes the default stages into the store and publishes the info record.
  encodeShapeStore();
  queueRedraw();
}

std::string MultiStageEnvelopeGui::infoText(int screenInfo, int selectedBox, float time, float level,
                                            float startLevel, float shownTotal) {
  char text[256];
  int n;
  // Screen info 2 shows only the total; a selected stage shows its time and level; otherwise the
  // start level shows with time 0. All are shown at ten times their values.
  if (screenInfo == 2)
    n = crt::sprintf_s(text, sizeof text, "Total Time:%3.4f", static_cast<double>(shownTotal));
  else if (selectedBox >= 1)
    n = crt::sprintf_s(text, sizeof text, "Time:%3.4f, Level:%3.4f, Total Time:%3.4f", time * 10.0,
                       level * 10.0, static_cast<double>(shownTotal));
  else
    n = crt::sprintf_s(text, sizeof text, "Time:%3.4f, Level:%3.4f, Total Time:%3.4f", 0.0,
                       startLevel * 10.0, static_cast<double>(shownTotal));
  // A negative count from sprintf_s gives an empty string; otherwise exactly the written
  // characters are kept.
  return n < 0 ? std::string() : std::string(text, static_cast<size_t>(n));
}

}  // namespace envelope
