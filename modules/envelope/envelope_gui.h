// MultiStageEnvelope's GUI object: the stage editor. It keeps its own copy of
// the stage data, shows it on the host's panel and writes it to pin 0 as the
// stage text at the paint after each edit, where the DSP object reads it.
// Level and time edits also reach running DSP objects at once (notifyAudio).
//
// Levels and times are stored values: the editor's pins carry ten times them.
#pragma once

#include <cstdint>
#include <string>

#include "WBGUI_base.h"
#include "envelope_pins.h"
#include "shape_store.h"
#include "stage_model.h"
#include "wb_menu.h"

namespace envelope {

// What pin 38 points a reader in the host's process to: the stage data.
// The arrays are the editor's own (live); the rest is as at the last publish.
struct ShapeInfoRecord {
  int32_t slotCount;  // 32
  float startLevel;
  float* levels;
  float* times;
  uint16_t* shapes;
  int32_t sustainStage;
  int32_t repeatStage;
  float spare;  // 0.0
};

// The editor's own view of its data: sustain and repeat follow every change
// the pin handlers and the menu make, and paint takes them from here.
struct ShapeViewRecord {
  int32_t slotCount;
  float* startLevel;
  float* levels;
  float* times;
  uint16_t* shapes;
  int32_t sustainStage;
  int32_t repeatStage;
  float spare;
};

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(ShapeInfoRecord) == 32 && sizeof(ShapeViewRecord) == 32);
#endif

// A drawn element's colour: the channels as the pins gave them and the two
// words built from them.
struct ElementColour {
  int red = 0, green = 0, blue = 0, alpha = 0;
  uint32_t gdi = 0;           // 0x00BBGGRR; kNoColour: not drawn
  uint32_t argb = 0xFF000000;  // 0 with no colour
};
constexpr uint32_t kNoColour = 0xFFFFFFFF;

// The panel's sizes.
namespace editor {
constexpr int kMaxWidth = 800;    // columns drawn and pointed at
constexpr int kZoomBarRows = 11;  // the zoom bar's, at the top in ON:Zoom
}  // namespace editor

// The drag step of the High and Ultra edit resolutions, and of Shift.
constexpr float kFineStep = 0.05f;

enum Element : int { kBackground, kBand, kEnvelopeColour, kBoxes, kMarker, kText, kShading, kElementCount };

struct PaintScene;  // what one paint draws (envelope_paint.cpp)

class MultiStageEnvelopeGui : public WBGUI_base {
 public:
  MultiStageEnvelopeGui(WBHostCallback callback, int32_t hostValue);
  ~MultiStageEnvelopeGui() override;

  void initialize(bool loadedFromFile) override;
  void paint(WBDeviceContext dc, WBGUIContext* context) override;
  // The mouse (envelope_mouse.cpp): a press picks a box to drag, works the
  // zoom bar or acts on the stage under it; moves drag while the editor
  // holds the capture; the release ends the drag.
  void onLButtonDown(WBGUIContext* context, int keyFlags, WBPoint point) override;
  void onLButtonUp(WBGUIContext* context, int keyFlags, WBPoint point) override;
  void onMouseMove(WBGUIContext* context, int keyFlags, WBPoint point) override;
  void onOpcode6(int value, int index, void* pointer) override;
  void onGuiPinValueChange(WBGUIPin* pin) override;

  // WB_GUIHOST_NOTIFY_DSP: the DSP object gets them as its GUI notification.
  void notifyAudio(int value, int index, void* pointer);
  // One redraw request however many edits come before the next paint.
  void queueRedraw();
  // The next paint writes the stage text.
  void markEdited() { m_storePending = 2; }

  // The stage text: writer, reader, and pin 0 itself.
  void encodeShapeStore();
  void loadShapeStore();
  std::string readStoreText();
  void writeStoreText(const std::string& text);

  // The text shown while a box is dragged: the selected box's stage (box
  // 1 and up) or the start level (box 0), and the total, as the pins show
  // them. Formatted within a fixed buffer; empty when it does not fit.
  static std::string infoText(int screenInfo, int selectedBox, float time, float level, float startLevel,
                              float shownTotal);

  // Fills a popup submenu from a comma list: ids count up from `firstId`,
  // the item whose id is `checkedId` is checked, and after every
  // `perColumn` items the next one opens a new column.
  static void appendListSubmenu(HMENU menu, int firstId, int checkedId, const char* list, int perColumn);

 protected:
  // Sets a flag for a scope and puts back what it found.
  class Guard {
   public:
    explicit Guard(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
    ~Guard() { flag_ = was_; }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

   private:
    bool& flag_;
    bool was_;
  };

  // initialize's parts: colour, level-limit (with a new module's defaults)
  // and stage pins.
  void readColourPins();
  void readLevelLimits();
  void readStagePins();
  // The view and info records onto the stage data.
  void initRecords();
  // Pin access by description index.
  int pinInt(int pin);
  float pinFloat(int pin);
  void writeInt(int pin, int value);
  void writeFloat(int pin, float value);

  // The view record follows the stage numbers.
  void syncView() {
    m_view.sustainStage = m_stages.sustainStage;
    m_view.repeatStage = m_stages.repeatStage;
  }
  // A colour channel or a plain setting from its pin's value; false for
  // another pin.
  bool storeChannel(int pin, int value);
  bool storeSetting(int pin, int value);
  void rebuildColour(Element element);
  // The pin handlers' corrections, each written back to its pin.
  void setLevelLimit(bool maximum, float value);
  // A sustain or repeat stage from its pin or the menu. A corrected value is
  // written back; the menu's choice always reaches the pin.
  void setSustainFrom(int stage, bool fromMenu);
  void setRepeatFrom(int stage, bool fromMenu);
  void setActiveStages(int count);
  // Pins 28 and 29 for the stage numbers a rule changed (under the guard).
  void writeChangedNumbers(stages::Changed changed);
  void setSelectedLevel(float value);
  void setSelectedTime(float value);
  void setTotalTime(float value);
  void setMinAmpTime(float value);
  void publishInfo();
  void defaultEnvelope();

  // The mouse side's parts.
  // Width (at most 800) and height of the context into m_width and
  // m_height; false when it has no area to point at.
  bool takeContext(const WBGUIContext* context);
  int boxAt(WBPoint point) const;  // the highest box under the point, -1 none
  int stageAt(int x) const;        // the first stage ending right of x, -1 none
  void showBoxOnPins(int box);     // pins 30 to 32, under the guard
  void zoomBarClick(WBGUIContext* context, int64_t x);  // x from the bar's left end
  void setScroll(double scroll);   // kept within 0 to 1 - 1/zoom
  void dragSelectedBox(WBPoint point, int keyFlags, int height);
  void insertStage(int stage);
  void deleteStage(int stage);
  void writeStageCount();  // pins 33, 28 and 29, for the pin handlers to check
  void stageCountChanged();  // after an insert or delete
  void openPopup(WBGUIContext* context, WBPoint point, int stage);
  HWND findOwnerWindow(int32_t* context);
  void runMenuCommand(int id, int stage);
  void zoomFromMenu(int index);  // "Zoom": 0 OFF, else the zoom table's index

  // Paint's parts: the data and geometry it always brings up to date, and
  // what it draws.
  void computeTimesAndRange();
  void buildScene(PaintScene& scene, int width, int height, bool gdi) const;
  void sceneCurve(PaintScene& scene) const;
  void sceneSpans(PaintScene& scene) const;  // bands, markers, stage fills, slider
  void sceneBoxes(PaintScene& scene) const;
  float levelCopy(int i) const;  // L[i]: the start level, then the stage levels
  int columnOf(float time) const;  // the column of a time
  // m_cumTimes[stage], 0 before the first stage. Wide, as a stage number
  // from a pin may be any int.
  float cumTime(int64_t stage) const;

  // The stage data as the stage text holds it (its AMP mode byte is written
  // from m_modes), and the modes the edit rules follow.
  ShapeStore m_stages;
  stages::Modes m_modes;

  // Settings from pins.
  int m_displayMode = 0;
  int m_lineWidth = 0;  // 0: filled
  int m_leftClickMode = 0;
  int m_editResolution = 0;
  float m_resolutionStep = 1.0f;
  int m_screenInfo = 0;
  int m_boxSize = 0;
  int m_boxPixels = 4;
  int m_displayActive = 0;
  int m_fxMode = 0;
  int m_shadingX = 0;
  int m_shadingY = 0;
  ElementColour m_colours[kElementCount];

  // Where a drawn paint put the levels and the boxes, from the stage data,
  // the view and the context's size; the paint draws with it and keeps it,
  // and the mouse maps it onto the context of each call.
  struct BoxPos {
    float x, y;  // fractions of width and height
  };
  struct Layout {
    float levelRange = 1.0f;  // the level range shown; the drag steps use it
    double scale = 1.0;       // rows per level unit
    double y0 = 0.0;          // the row of level 0
    BoxPos boxes[kSlotCount + 1] = {};
  };
  Layout layout(int width, int height) const;

  // View state, and the geometry of the last paint that the mouse works
  // with: p = m_width x m_zoom / m_totalTime pixels per time unit and
  // o = m_width x m_zoom x m_scroll pixels of scroll put the end of stage j
  // at x = m_cumTimes[j] x p - o and box k at (boxes[k].x x m_width - o,
  // boxes[k].y x m_height) of m_layout.
  double pixelsPerTime() const { return static_cast<double>(m_width) * m_zoom / m_totalTime; }
  double scrollPixels() const { return static_cast<double>(m_width) * m_zoom * m_scroll; }
  double boxX(int box) const { return static_cast<double>(m_layout.boxes[box].x) * m_width - scrollPixels(); }
  double boxY(int box) const { return static_cast<double>(m_layout.boxes[box].y) * m_height; }
  int m_width = 0;   // at most 800
  int m_height = 0;
  int m_zoomIndex = 0;
  float m_zoom = 1.0f;
  float m_scroll = 0.0f;  // 0 to 1 - 1/zoom
  bool m_sliderDrag = false;
  int m_selectedBox = -1;
  int m_dragBox = -1;
  WBPoint m_lastMouse{0, 0};
  float m_totalTime = 1.0f;     // 1.0 when the times add up to 0
  float m_shownTotal = -1.0f;   // last written to pin 37; -1 before the first paint
  float m_cumTimes[kSlotCount] = {};
  float m_displayMin = 0.0f;
  float m_displayMax = 1.0f;
  Layout m_layout;  // of the last drawn paint

  // Flags.
  bool m_pinWriteGuard = false;   // set: pin notifications are the editor's own echo
  bool m_storeEchoGuard = false;  // set while the editor writes pin 0
  int m_storePending = 0;         // 2: the next paint writes the store
  int m_redrawRequests = 0;       // since the last paint
  uint32_t m_infoCounter = 0;

  ShapeViewRecord m_view{};
  ShapeInfoRecord m_info{};

  uintptr_t m_gdiplusToken = 0;
  bool m_gdiplusStarted = false;
};

}  // namespace envelope
