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
constexpr ColourPins kColourPins[kElementCount] = {
    {11, 12, 13, 49, true, false},   // background
    {14, 15, 16, 50, true, false},   // repeat/release band
    {17, 18, 19, 51, false, true},   // envelope
    {20, 21, 22, 52, false, false},  // boxes
    {39, 40, 41, 53, true, false},   // marker/selection
    {42, 43, 44, 54, true, false},   // text
    {55, 56, 57, 58, false, true},   // shading
};

// What a new module (both level limits 0) gets on its pins.
struct PinDefault {
  int pin, value;
};
constexpr PinDefault kFirstUse[] = {
    {17, 255}, {21, 255}, {16, 255}, {39, 128}, {42, 255}, {43, 255}, {44, 255},    // colours
    {54, 255}, {50, 255}, {51, 255}, {53, 255}, {52, 255}, {49, 255},               // alphas
    {kPinDisplayActive, 1}, {kPinScreenInfo, 1}, {kPinLockMode, 3}, {kPinBoxSize, 3},
    {kPinFxMode, 1}, {kPinLeftClick, 4},
};

constexpr int kBoxSizeMax = 11;  // the last item of the Box Size list

}  // namespace

// ---- Construction -------------------------------------------------------------

MultiStageEnvelopeGui::MultiStageEnvelopeGui(WBHostCallback callback, int32_t hostValue)
    : WBGUI_base(callback, hostValue) {
  m_view = {kSlotCount, &m_startLevel, m_levels, m_times, m_shapes, m_sustainStage, m_repeatStage, 0.0f};
  m_info = {kSlotCount, m_startLevel, m_levels, m_times, m_shapes, m_sustainStage, m_repeatStage, 0.0f};
  callHost(WB_GUIHOST_RESIZE, 200, 100);
  callHost(WB_GUIHOST_OPCODE4, 1, 0);
  Gdiplus::GdiplusStartupInput input;  // version 1, no callback, no thread or codec suppression
  ULONG_PTR token = 0;
  m_gdiplusStarted = Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
  m_gdiplusToken = token;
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
std::string MultiStageEnvelopeGui::readStoreText() { return getPin(kPinStore)->getValueText(); }
void MultiStageEnvelopeGui::writeStoreText(const std::string& text) { getPin(kPinStore)->setValueText(text); }

void MultiStageEnvelopeGui::notifyAudio(int value, int index, void* pointer) {
  callHost(WB_GUIHOST_NOTIFY_DSP, index, value, pointer);
}

void MultiStageEnvelopeGui::queueRedraw() {
  if (m_redrawRequests == 0)
    callHost(WB_GUIHOST_REDRAW);
  if (m_redrawRequests < INT_MAX)
    ++m_redrawRequests;
}

void MultiStageEnvelopeGui::setSustain(int stage) { m_sustainStage = m_view.sustainStage = stage; }
void MultiStageEnvelopeGui::setRepeat(int stage) { m_repeatStage = m_view.repeatStage = stage; }

void MultiStageEnvelopeGui::rebuildColour(Element element) {
  ElementColour& c = m_colours[element];
  const bool none = kColourPins[element].canBeNone && (c.red == -1 || c.green == -1 || c.blue == -1);
  const uint32_t r = c.red & 0xFF, g = c.green & 0xFF, b = c.blue & 0xFF, a = c.alpha & 0xFF;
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
  return false;
}

bool MultiStageEnvelopeGui::storeSetting(int pin, int value) {
  switch (pin) {
    case kPinDisplayMode:
      m_displayMode = value;
      m_lineWidth = value & 3;
      return true;
    case kPinLockMode: m_lockMode = value; return true;
    case kPinLeftClick: m_leftClickMode = value; return true;
    case kPinResolution:
      m_editResolution = value;
      m_resolutionStep = value == 0 ? 1.0f : kFineStep;
      return true;
    case kPinScreenInfo: m_screenInfo = value; return true;
    case kPinBoxSize:
      m_boxSize = value;
      // A size beyond the list's ends draws as the nearest end.
      m_boxPixels = 2 * std::clamp(value, 0, kBoxSizeMax) + 4;
      return true;
    case kPinDisplayActive: m_displayActive = value; return true;
    case kPinFxMode: m_fxMode = value; return true;
    case kPinShadingX: m_shadingX = value; return true;
    case kPinShadingY: m_shadingY = value; return true;
    default: return storeChannel(pin, value);
  }
}

// ---- initialize -------------------------------------------------------------------

void MultiStageEnvelopeGui::initialize(bool loadedFromFile) {
  WBGUI_base::initialize(loadedFromFile);
  {
    Guard guard(m_pinWriteGuard);
    m_zoom = 1.0f;
    m_scroll = 0.0f;
    m_sliderDrag = false;
    m_zoomIndex = 0;
    for (int pin : {kPinLeftClick, kPinLockMode, kPinScreenInfo, kPinBoxSize, kPinDisplayActive})
      storeSetting(pin, pinInt(pin));
    if (m_displayActive == 2)
      m_zoomIndex = 1;
    m_minAmpTime = pinFloat(kPinMinAmpTime) / 10.0f;
    if (!(m_minAmpTime >= 0.0f)) {
      m_minAmpTime = 0.0f;
      writeFloat(kPinMinAmpTime, 0.0f);
    }
    for (const ColourPins& p : kColourPins)
      for (int pin : {p.red, p.green, p.blue, p.alpha})
        storeChannel(pin, pinInt(pin));
    storeSetting(kPinFxMode, pinInt(kPinFxMode));
    storeSetting(kPinShadingX, pinInt(kPinShadingX));
    storeSetting(kPinShadingY, pinInt(kPinShadingY));
    if (m_shadingX == 0 && m_shadingY == 0) {
      for (int pin : {kPinShadingX, kPinShadingY}) {
        storeSetting(pin, 100);
        writeInt(pin, 100);
      }
    }
    m_minLevel = pinFloat(kPinMinLevel) / 10.0f;
    m_maxLevel = pinFloat(kPinMaxLevel) / 10.0f;
    if (m_minLevel == 0.0f && m_maxLevel == 0.0f) {  // a new module
      m_maxLevel = 1.0f;
      writeFloat(kPinMinLevel, 0.0f);
      writeFloat(kPinMaxLevel, 10.0f);
      for (const PinDefault& d : kFirstUse) {
        storeSetting(d.pin, d.value);
        writeInt(d.pin, d.value);
      }
    }
    for (int e = 0; e < kElementCount; ++e)
      rebuildColour(static_cast<Element>(e));
    if (m_colours[kBackground].red >= 256) {
      m_displayActive = 2;
      writeInt(kPinDisplayActive, 2);
    }
    storeSetting(kPinDisplayMode, pinInt(kPinDisplayMode));
    m_ampMode = pinInt(kPinAmpMode);
    int count = pinInt(kPinActiveStages);
    if (count < 1 || count > kSlotCount) {
      count = kSlotCount;
      writeInt(kPinActiveStages, count);
    }
    m_activeStages = count;
    storeSetting(kPinResolution, pinInt(kPinResolution));
    setSustain(pinInt(kPinSustain));
    setRepeat(pinInt(kPinRepeat));
    if (static_cast<unsigned>(m_repeatStage) >= static_cast<unsigned>(m_sustainStage)) {
      setRepeat(-1);
      writeInt(kPinRepeat, -1);
    }
    m_view = {kSlotCount, &m_startLevel, m_levels, m_times, m_shapes, m_sustainStage, m_repeatStage, 0.0f};
    m_info = {kSlotCount, m_startLevel, m_levels, m_times, m_shapes, m_sustainStage, m_repeatStage, 0.0f};
  }
  loadShapeStore();
  m_storePending = 2;  // the first paint writes the store
}

// ---- Pin changes -----------------------------------------------------------------

void MultiStageEnvelopeGui::onGuiPinValueChange(WBGUIPin* pin) {
  if (m_pinWriteGuard || !pin)
    return;
  const int index = pin->index;
  switch (index) {
    case kPinStore: loadShapeStore(); return;
    case kPinAmpMode:
      m_ampMode = pinInt(kPinAmpMode);
      if (m_ampMode != kAmpOff) {
        m_levels[kSlotCount - 1] = 0.0f;
        if (m_ampMode == kAmpFull) {
          m_startLevel = 0.0f;
          m_times[0] = std::max(m_times[0], m_minAmpTime);
        }
      }
      markEdited();
      break;
    case kPinMinLevel:
    case kPinMaxLevel: setLevelLimit(index == kPinMaxLevel, pinFloat(index) / 10.0f); break;
    case kPinSustain: setSustainFrom(pinInt(kPinSustain), false); break;
    case kPinRepeat: setRepeatFrom(pinInt(kPinRepeat), false); break;
    case kPinShape:
      if (m_selectedBox > 0 && m_selectedBox <= kSlotCount) {
        m_shapes[m_selectedBox - 1] = static_cast<uint16_t>(pinInt(kPinShape));
        markEdited();
      }
      break;
    case kPinLevel:
      if (m_selectedBox < 0 || m_selectedBox > kSlotCount)
        return;
      setSelectedLevel(pinFloat(kPinLevel) / 10.0f);
      break;
    case kPinTime:
      if (m_selectedBox < 1 || m_selectedBox > kSlotCount)
        return;
      setSelectedTime(pinFloat(kPinTime) / 10.0f);
      break;
    case kPinActiveStages: {
      Guard guard(m_pinWriteGuard);
      int count = pinInt(kPinActiveStages);
      if (count < 1 || count > kSlotCount) {
        count = kSlotCount;
        writeInt(kPinActiveStages, count);
      }
      setActiveStages(count);
      markEdited();
      break;
    }
    case kPinTotalTime: setTotalTime(pinFloat(kPinTotalTime)); break;
    case kPinMinAmpTime: setMinAmpTime(pinFloat(kPinMinAmpTime) / 10.0f); break;
    case kPinDisplayActive:
      storeSetting(index, pinInt(index));
      if (m_displayActive < 2) {  // zoom off
        m_scroll = 0.0f;
        m_zoomIndex = 0;
        m_zoom = 1.0f;
      }
      break;
    default:
      // Colours and plain settings; pins 1 to 10, 38 and unknown ones do nothing.
      if (index < 11 || index == kPinInfo || !storeSetting(index, pinInt(index)))
        return;
      break;
  }
  queueRedraw();
}

void MultiStageEnvelopeGui::setLevelLimit(bool maximum, float value) {
  float& limit = maximum ? m_maxLevel : m_minLevel;
  // The limits may not cross (nor take a NaN): the old one stays, on the pin too.
  const bool ok = maximum ? value > m_minLevel : value < m_maxLevel;
  if (ok) {
    limit = value;
  } else {
    Guard guard(m_pinWriteGuard);
    writeFloat(maximum ? kPinMaxLevel : kPinMinLevel, limit * 10.0f);
  }
  markEdited();
}

void MultiStageEnvelopeGui::setSustainFrom(int stage, bool fromMenu) {
  Guard guard(m_pinWriteGuard);
  const int old = m_sustainStage;
  setSustain(stage);
  if (stage >= m_activeStages) {
    const int last = m_activeStages - 1;
    setSustain(last == 0 ? -1 : last);
  }
  if (m_repeatStage > 0 && static_cast<unsigned>(m_repeatStage) >= static_cast<unsigned>(m_sustainStage))
    setSustain(old);  // the repeat stage must come before the hold point
  if (fromMenu || m_sustainStage != stage)
    writeInt(kPinSustain, m_sustainStage);
  markEdited();
}

void MultiStageEnvelopeGui::setRepeatFrom(int stage, bool fromMenu) {
  Guard guard(m_pinWriteGuard);
  const int old = m_repeatStage;
  setRepeat(stage);
  if (stage > 0 && (static_cast<unsigned>(stage) >= static_cast<unsigned>(m_sustainStage) ||
                    stage >= m_activeStages))
    setRepeat(old);
  if (fromMenu || m_repeatStage != stage)
    writeInt(kPinRepeat, m_repeatStage);
  markEdited();
}

void MultiStageEnvelopeGui::fitStageNumbers(ShapeStore& s) {
  int sustain = s.sustainStage, repeat = s.repeatStage;
  if (sustain < 1)
    sustain = -1;
  else if (sustain >= s.activeStages)
    sustain = s.activeStages - 1 == 0 ? -1 : s.activeStages - 1;
  if (repeat < -1 || static_cast<unsigned>(repeat) >= static_cast<unsigned>(sustain) || repeat >= s.activeStages)
    repeat = -1;
  s.sustainStage = sustain;
  s.repeatStage = repeat;
}

void MultiStageEnvelopeGui::fitSustainAndRepeat(int count) {
  if (m_sustainStage != -1 && m_sustainStage >= count)
    setSustain(count - 1 == 0 ? -1 : count - 1);
  if (m_repeatStage != -1 &&
      (static_cast<unsigned>(m_repeatStage) >= static_cast<unsigned>(m_sustainStage) || m_repeatStage >= count))
    setRepeat(-1);
}

void MultiStageEnvelopeGui::setActiveStages(int count) {
  const int old = m_activeStages;
  const int sustain = m_sustainStage, repeat = m_repeatStage;
  fitSustainAndRepeat(count);
  if (m_sustainStage != sustain)
    writeInt(kPinSustain, m_sustainStage);
  if (m_repeatStage != repeat)
    writeInt(kPinRepeat, m_repeatStage);
  for (int k = old; k < count; ++k)
    m_times[k] = m_times[old - 1];  // new stages take the last active stage's time
  m_activeStages = count;
}

void MultiStageEnvelopeGui::setSelectedLevel(float value) {
  const int box = m_selectedBox;
  {
    Guard guard(m_pinWriteGuard);
    float v = value;
    if ((m_ampMode != kAmpOff && box == m_activeStages) || (m_ampMode == kAmpFull && box == 0)) {
      v = 0.0f;
      writeFloat(kPinLevel, 0.0f);
    }
    if (const float limited = clampLevel(v); !(limited == v)) {
      v = limited;
      writeFloat(kPinLevel, v * 10.0f);
    }
    (box == 0 ? m_startLevel : m_levels[box - 1]) = v;
    markEdited();
  }
  notifyAudio(box - 1, 0, nullptr);
}

float MultiStageEnvelopeGui::clampLevel(float level) const {
  if (!(level >= m_minLevel))
    return m_minLevel;
  return level > m_maxLevel ? m_maxLevel : level;
}

void MultiStageEnvelopeGui::setSelectedTime(float value) {
  const int box = m_selectedBox;
  {
    Guard guard(m_pinWriteGuard);
    float t = value;
    if (m_ampMode == kAmpFull && box == 1 && t < m_minAmpTime) {
      t = m_minAmpTime;
      writeFloat(kPinTime, t * 10.0f);
    }
    if (!(t >= 0.0f)) {  // a NaN is no time either
      t = 0.0f;
      writeFloat(kPinTime, 0.0f);
    }
    m_times[box - 1] = t;
    markEdited();
  }
  notifyAudio(box - 1, 0, nullptr);
}

void MultiStageEnvelopeGui::setTotalTime(float value) {
  if (m_shownTotal < 0.0f) {  // before the first paint
    float total = 0.0f;
    for (float t : m_times)
      total += t;
    m_totalTime = total == 0.0f ? 1.0f : total;
    m_shownTotal = m_totalTime * 10.0f;
  }
  if (!(value >= 0.0001f)) {  // refused: the total stays, on the pin too
    Guard guard(m_pinWriteGuard);
    writeFloat(kPinTotalTime, m_shownTotal);
    return;
  }
  if (value == m_shownTotal || std::fabs(value - m_shownTotal) < 1e-6f)
    return;
  const float ratio = value / m_shownTotal;
  for (int k = 0; k < m_activeStages; ++k)
    m_times[k] *= ratio;
  markEdited();  // the paint writes the new total
}

void MultiStageEnvelopeGui::setMinAmpTime(float value) {
  m_minAmpTime = value;
  if (!(m_minAmpTime >= 0.0f)) {
    m_minAmpTime = 0.0f;
    Guard guard(m_pinWriteGuard);
    writeFloat(kPinMinAmpTime, 0.0f);
  }
  if (m_ampMode == kAmpFull && m_times[0] < m_minAmpTime) {
    m_times[0] = m_minAmpTime;
    markEdited();
  }
}

// ---- The stage text ----------------------------------------------------------------

void MultiStageEnvelopeGui::publishInfo() {
  m_info.startLevel = m_startLevel;
  m_info.sustainStage = m_sustainStage;
  m_info.repeatStage = m_repeatStage;
  m_info.spare = 0.0f;
  ++m_infoCounter;
  // The low two bits count, so every publish changes the pin. A 64-bit
  // process keeps only the address's low 32 bits here: the pin has no more.
  const uintptr_t word = reinterpret_cast<uintptr_t>(&m_info) + (m_infoCounter & 3);
  writeInt(kPinInfo, static_cast<int>(static_cast<uint32_t>(word)));
}

void MultiStageEnvelopeGui::encodeShapeStore() {
  publishInfo();
  ShapeStore s;
  s.sustainStage = m_sustainStage;
  s.repeatStage = m_repeatStage;
  s.startLevel = m_startLevel;
  std::copy(std::begin(m_levels), std::end(m_levels), s.levels);
  std::copy(std::begin(m_times), std::end(m_times), s.times);
  std::copy(std::begin(m_shapes), std::end(m_shapes), s.shapes);
  s.activeStages = static_cast<uint8_t>(m_activeStages);
  s.ampMode = static_cast<uint8_t>(m_ampMode);
  s.minLevel = m_minLevel;
  s.maxLevel = m_maxLevel;
  const std::string text = envelope::encodeShapeStore(s);
  // The host's notifications of this write are the editor's own echo.
  Guard echo(m_storeEchoGuard);
  Guard write(m_pinWriteGuard);
  writeStoreText(text);
}

void MultiStageEnvelopeGui::loadShapeStore() {
  const std::string text = readStoreText();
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
  fitStageNumbers(s);
  m_startLevel = s.startLevel;
  std::copy(std::begin(s.levels), std::end(s.levels), m_levels);
  std::copy(std::begin(s.times), std::end(s.times), m_times);
  std::copy(std::begin(s.shapes), std::end(s.shapes), m_shapes);
  m_activeStages = s.activeStages;
  m_ampMode = s.ampMode;
  m_minLevel = s.minLevel;
  m_maxLevel = s.maxLevel;
  {
    Guard guard(m_pinWriteGuard);
    writeFloat(kPinMinLevel, m_minLevel * 10.0f);
    writeFloat(kPinMaxLevel, m_maxLevel * 10.0f);
    writeInt(kPinAmpMode, m_ampMode);
    writeInt(kPinActiveStages, m_activeStages);
    writeInt(kPinSustain, s.sustainStage);
    writeInt(kPinRepeat, s.repeatStage);
  }
  setSustain(s.sustainStage);
  setRepeat(s.repeatStage);
  m_selectedBox = m_dragBox = -1;
  publishInfo();
  m_storePending = 0;
  queueRedraw();
}

void MultiStageEnvelopeGui::defaultEnvelope() {
  m_startLevel = 0.0f;
  m_activeStages = kSlotCount;
  for (int k = 0; k < kSlotCount; ++k) {
    m_levels[k] = static_cast<float>(k + 1) / 32.0f;
    m_times[k] = 1.0f / 32.0f;
    m_shapes[k] = 0;
  }
  if (m_ampMode != kAmpOff)
    m_levels[kSlotCount - 1] = 0.0f;
  // Into the view record too, or the first paint would take back the
  // sustain and repeat stages the pins had before.
  setSustain(31);
  setRepeat(-1);
  {
    Guard guard(m_pinWriteGuard);
    writeInt(kPinActiveStages, kSlotCount);
    writeInt(kPinSustain, 31);
    writeInt(kPinRepeat, -1);
  }
  m_selectedBox = m_dragBox = -1;
  encodeShapeStore();
  queueRedraw();
}

std::string MultiStageEnvelopeGui::infoText(int screenInfo, int selectedBox, float time, float level,
                                            float startLevel, float shownTotal) {
  char text[256];
  int n;
  if (screenInfo == 2)
    n = crt::sprintf_s(text, sizeof text, "Total Time:%3.4f", static_cast<double>(shownTotal));
  else if (selectedBox >= 1)
    n = crt::sprintf_s(text, sizeof text, "Time:%3.4f, Level:%3.4f, Total Time:%3.4f", time * 10.0,
                       level * 10.0, static_cast<double>(shownTotal));
  else
    n = crt::sprintf_s(text, sizeof text, "Time:%3.4f, Level:%3.4f, Total Time:%3.4f", 0.0,
                       startLevel * 10.0, static_cast<double>(shownTotal));
  return n < 0 ? std::string() : std::string(text, static_cast<size_t>(n));
}

}  // namespace envelope
