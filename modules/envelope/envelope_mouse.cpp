// The stage editor's mouse: picking and dragging boxes, the zoom bar, the
// Left Click Mode actions and the popup menu with its stage commands. It
// works on the geometry of the last paint (m_cumTimes, m_layout) mapped onto
// the context of each call. Every edit ends with markEdited and a redraw
// request, so the next paint shows it and writes the stage text.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include "curve_shapes.h"
#include "envelope_gui.h"
#include "wb_gdi.h"

namespace envelope {
using namespace editor;
namespace {

// Left Click Mode values as stored; 3 has no constant here, so 3 or any other value reaches the
// switch's default and leaves without marking an edit.
enum : int { kClickShape = 0, kClickAdd = 1, kClickDelete = 2, kClickPopup = 4 };
// Bits of the key flags that dragSelectedBox tests: Shift picks kFineStep as the step factor, and
// Ctrl forces the fixed 1e-5 steps, the same as kUltra resolution.
enum : int { kKeyShift = 4, kKeyCtrl = 8 };
constexpr int kUltra = 2;  // edit resolution

constexpr int kMaxZoomIndex = 10;
// Index 0 and 1 both zoom by 1; index 0 is the menu's OFF, which zoomFromMenu turns into a hidden
// zoom bar. The bar's minus button stops at 1, so only the menu reaches 0.
constexpr float kZoomTable[kMaxZoomIndex + 1] = {1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
// Shape clicks cycle from kLastShape back to 0, and the start box, which has no stage, shows this
// shape on the pin.
constexpr int kLastShape = kStep;
// Contexts nest a few deep at most; a longer chain is a host's loop.
constexpr int kMaxContextDepth = 64;

// Popup command ids.
enum : int { kIdShape = 100, kIdSustain = 200, kIdRepeat = 300, kIdActive = 400, kIdBoxSize = 500, kIdZoom = 600,
             // Each list's ids run up from its base, with at most 32 items per list, so no range
             // reaches the next base and runMenuCommand can tell them apart by range alone.
             kIdAdjust = 700, kIdInsert = 1000, kIdDelete = 2000 };
// Indexed by id - kIdAdjust, in the order of the menu's "10%,...,1000%" items.
constexpr double kAdjustFactors[] = {0.1, 0.25, 0.5, 0.75, 0.9, 1.1, 1.25, 1.5, 2.0, 10.0};

// The id of a list's item at `offset`; -1, no item, where a value from a pin
// lies beyond int.
int itemId(int first, int64_t offset) {
  // Example: itemId(kIdRepeat + 1, -1) gives 300, the OFF item; a sum outside int gives -1, which
  // checks no item.
  const int64_t id = first + offset;
  return id < INT32_MIN || id > INT32_MAX ? -1 : static_cast<int>(id);
}

}  // namespace

// ---- Geometry ---------------------------------------------------------------------

bool MultiStageEnvelopeGui::takeContext(const WBGUIContext* context) {
  if (!context)
    return false;
  // Width is capped at kMaxWidth, the size the per-column geometry allows; height has no cap here.
  m_width = std::clamp(context->width, 0, kMaxWidth);
  m_height = std::max(context->height, 0);
  return m_width > 0 && m_height > 0;
}

int MultiStageEnvelopeGui::boxAt(WBPoint point) const {
  // Boxes are tested from the last down to box 0, so where boxes overlap the later one is picked.
  // Each rectangle covers 2*half+1 columns and 2*half+2 rows around the centre: with m_boxPixels
  // 6, columns x-3 to x+3.
  const int half = m_boxPixels / 2;
  const POINT p{point.x, point.y};
  for (int box = std::min<int>(m_stages.activeStages, kSlotCount); box >= 0; --box) {
    const double x = boxX(box), y = boxY(box);
    const RECT r{truncateToInt(x - half), truncateToInt(y - half), truncateToInt(x + half + 1),
                 truncateToInt(y + half + 2)};
    if (PtInRect(&r, p))
      return box;
  }
  return -1;
}

int MultiStageEnvelopeGui::stageAt(int x) const {
  const double p = pixelsPerTime(), o = scrollPixels();
  // A stage owns the columns left of its end column, so the first end right of x names it; x
  // beyond the last end gives -1.
  for (int j = 0; j < std::min<int>(m_stages.activeStages, kSlotCount); ++j)
    if (x < m_cumTimes[j] * p - o)
      return j;
  return -1;
}

void MultiStageEnvelopeGui::showBoxOnPins(int box) {
  Guard guard(m_pinWriteGuard);
  // Box k ends stage k - 1 (zero-based); pins show level and time times 10.
  if (box >= 1) {
    writeInt(pin::kShape, m_stages.shapes[box - 1]);
    writeFloat(pin::kLevel, m_stages.levels[box - 1] * 10.0f);
    writeFloat(pin::kTime, m_stages.times[box - 1] * 10.0f);
  } else {
    writeInt(pin::kShape, kLastShape);
    writeFloat(pin::kLevel, m_stages.startLevel * 10.0f);
    writeFloat(pin::kTime, 0.0f);
  }
}

void MultiStageEnvelopeGui::setScroll(double scroll) {
  // The view's left edge as a fraction of the zoomed width, kept within 1 - 1/zoom so the view
  // never runs past the end: zoom 4 allows up to 0.75, and zoom 1 allows only 0.
  const double last = 1.0 - 1.0 / m_zoom;
  m_scroll = static_cast<float>(std::clamp(scroll, 0.0, last));
}

// ---- Button down and up ----------------------------------------------------------------

void MultiStageEnvelopeGui::onLButtonDown(WBGUIContext* context, int, WBPoint point) {
  if (!takeContext(context) || m_displayActive == 0)
    return;
  // A press anywhere ends an earlier drag; only a hit on a box starts a new one.
  m_dragBox = -1;
  if (const int box = boxAt(point); box >= 0) {
    float& level = stages::boxLevel(m_stages, box);
    // A picked level that lies outside the limits is pulled inside before the drag moves it.
    level = stages::clampLevel(m_stages, level);
    m_selectedBox = m_dragBox = box;
    m_lastMouse = point;
    setCapture(context);
    showBoxOnPins(box);
    markEdited();
    queueRedraw();
    return;
  }
  // Display mode 2 shows the zoom bar in the top rows. Its controls take the last 69 columns, and
  // a click on those rows left of them opens the stage's popup whatever the click mode.
  if (m_displayActive == 2 && point.y < kZoomBarRows) {
    const int x0 = m_width - 69;
    if (point.x >= x0) {
      zoomBarClick(context, int64_t{point.x} - x0);
    } else if (const int stage = stageAt(point.x); stage >= 0) {
      openPopup(context, point, stage);
    }
    return;
  }
  if (point.x >= m_width)
    return;
  const int stage = stageAt(point.x);
  if (stage < 0)
    return;
  switch (m_leftClickMode) {
    case kClickShape:
      // The first click selects the stage's end box; a second click on the same stage steps its
      // shape.
      if (m_selectedBox != stage + 1) {
        m_selectedBox = stage + 1;
        showBoxOnPins(m_selectedBox);
      } else {
        uint16_t& shape = m_stages.shapes[stage];
        shape = shape >= kLastShape ? 0 : shape + 1;
        Guard guard(m_pinWriteGuard);
        writeInt(pin::kShape, shape);
      }
      break;
    case kClickAdd: insertStage(stage); break;
    case kClickDelete: deleteStage(stage); break;
    case kClickPopup: openPopup(context, point, stage); break;
    default: return;  // None
  }
  markEdited();
  queueRedraw();
}

// x is measured from the bar's left edge: 59 and up is the plus button, 49 to 58 the minus button,
// and 0 to 48 the slider track.
void MultiStageEnvelopeGui::zoomBarClick(WBGUIContext* context, int64_t x) {
  if (x > 58) {
    m_zoomIndex = std::min(m_zoomIndex + 1, kMaxZoomIndex);
  } else if (x > 48) {
    m_zoomIndex = std::max(m_zoomIndex - 1, 1);
  } else {
    // The thumb's middle goes under the mouse.
    setScroll((static_cast<double>(x) - 24.0 / m_zoom) / 48.0);
    // The thumb is 48/zoom wide; subtracting half of that centres it: at zoom 2, x 30 gives (30 -
    // 12) / 48 = 0.375. Capture keeps later moves scrolling.
    m_sliderDrag = true;
    setCapture(context);
  }
  // A lower zoom shrinks the scroll limit, so the scroll is clamped again: going from zoom 4 to 3
  // at 0.75 leaves 0.667.
  m_zoom = kZoomTable[m_zoomIndex];
  setScroll(m_scroll);
  queueRedraw();
}

void MultiStageEnvelopeGui::onLButtonUp(WBGUIContext* context, int, WBPoint) {
  // Only a press that took capture, a box or slider drag, has anything to end.
  if (!getCapture(context))
    return;
  releaseCapture(context);
  m_sliderDrag = false;
  m_dragBox = -1;  // the selection stays
}

// ---- Drag -----------------------------------------------------------------------------

void MultiStageEnvelopeGui::onMouseMove(WBGUIContext* context, int keyFlags, WBPoint point) {
  // getCapture is asked before takeContext, so a move without capture leaves the stored size
  // untouched.
  if (!context || !getCapture(context) || !takeContext(context))
    return;
  if (m_sliderDrag) {
    const int64_t x = int64_t{point.x} - (m_width - 69);
    if (point.y >= kZoomBarRows || x < 0)
      return;
    // Past the track the scroll stays put, but it is still clamped and redrawn.
    if (x <= 48)
      setScroll((static_cast<double>(x) - 24.0 / m_zoom) / 48.0);
    setScroll(m_scroll);
    queueRedraw();
    return;
  }
  // The zoom bar's rows hold no levels.
  const int height = m_displayActive == 2 ? m_height - 10 : m_height;
  if (height > 0)
    dragSelectedBox(point, keyFlags, height);
}

void MultiStageEnvelopeGui::dragSelectedBox(WBPoint point, int keyFlags, int height) {
  const int box = m_dragBox;
  // The box may have been dropped since the press, for example by a stage count set from a pin.
  if (box < 0 || box > m_stages.activeStages || box > kSlotCount)
    return;
  const bool ultra = (keyFlags & kKeyCtrl) || m_editResolution == kUltra;
  const double factor = keyFlags & kKeyShift ? kFineStep : m_resolutionStep;
  stages::DragSteps steps{1e-5, 1e-5};
  if (!ultra) {
    // One pixel moves the time by the total time per zoomed column times the factor: a total of 2
    // over 200 columns at zoom 1 gives 0.01.
    steps.time = m_totalTime / (static_cast<double>(m_width) * m_zoom) * factor;
    const float range = m_layout.levelRange;
    // A flat level range would divide by zero; one level unit per row is used instead.
    steps.level = range == 0.0f ? 1.0 : range / static_cast<double>(height) * factor;
  }
  steps.level = stages::roundTo5Decimals(steps.level);
  {
    Guard guard(m_pinWriteGuard);
    // The deltas are taken from the last handled move, which is updated below, so each move
    // applies only its own distance.
    const int64_t dx = int64_t{point.x} - m_lastMouse.x, dy = int64_t{point.y} - m_lastMouse.y;
    // A negative result means the start box moved, which has only a level pin and no stage to
    // notify.
    const int stage = stages::dragBox(m_stages, box, dx, dy, steps, m_modes);
    if (stage < 0) {
      writeFloat(pin::kLevel, m_stages.startLevel * 10.0f);
    } else {
      writeFloat(pin::kLevel, m_stages.levels[stage] * 10.0f);
      writeFloat(pin::kTime, m_stages.times[stage] * 10.0f);
      notifyAudio(stage, 0, nullptr);
    }
    m_lastMouse = point;
  }
  markEdited();
  queueRedraw();
}

// ---- Insert and delete ------------------------------------------------------------------

void MultiStageEnvelopeGui::writeStageCount() {
  // Unguarded: the editor's own pin handlers see them, and find them valid.
  writeInt(pin::kActiveStages, m_stages.activeStages);
  writeInt(pin::kSustain, m_stages.sustainStage);
  writeInt(pin::kRepeat, m_stages.repeatStage);
}

void MultiStageEnvelopeGui::insertStage(int j) {
  // When stages::insertStage declines, the panel is only redrawn; the stage count and the
  // selection stay as they were.
  if (!stages::insertStage(m_stages, j, m_modes.lock)) {
    callHost(WB_GUIHOST_REDRAW);
    return;
  }
  stageCountChanged();
}

void MultiStageEnvelopeGui::deleteStage(int j) {
  if (!stages::deleteStage(m_stages, j, m_modes.lock)) {
    callHost(WB_GUIHOST_REDRAW);
    return;
  }
  stageCountChanged();
}

// Box numbers shift after an insert or delete, so the selection and the drag are dropped rather
// than left pointing at another box.
void MultiStageEnvelopeGui::stageCountChanged() {
  syncView();
  writeStageCount();
  m_selectedBox = m_dragBox = -1;
  markEdited();
  queueRedraw();
}

// ---- Popup menu ---------------------------------------------------------------------------

void MultiStageEnvelopeGui::appendListSubmenu(HMENU menu, int firstId, int checkedId, const char* list,
                                              int perColumn) {
  if (!list)
    return;
  // Items are comma-separated and take consecutive ids: "OFF,1,2" from 200 gives 200, 201 and 202.
  int id = firstId;
  for (const char* item = list;; ++id) {
    const char* end = item;
    while (*end && *end != ',')
      ++end;
    const int index = id - firstId;
    const bool last = *end == '\0';
    UINT flags = MF_STRING;
    if (id == checkedId)
      flags |= MF_CHECKED;
    // A new column starts every perColumn items, but never at the last item: with 11 per column,
    // the 32 sustain items fill three columns.
    if (perColumn > 0 && index > 0 && index % perColumn == 0 && !last)
      flags |= MF_MENUBARBREAK;
    while (item < end && static_cast<unsigned char>(*item) < '!')
      ++item;
    AppendMenuA(menu, flags, static_cast<UINT_PTR>(id), std::string(item, end).c_str());
    if (last)
      return;
    item = end + 1;
  }
}

HWND MultiStageEnvelopeGui::findOwnerWindow(int32_t* context) {
  // Up the parent contexts to the first with a window of its own. A context
  // the host does not know (negative, or its own parent) ends the walk, and
  // so does a chain deeper than any panel nests.
  for (int depth = 0; depth < kMaxContextDepth; ++depth) {
    const auto parent = static_cast<int32_t>(callHost(WB_GUIHOST_GET_PARENT_CONTEXT, *context));
    if (parent < 0)
      return nullptr;
    // Whether the parent is the context itself is noted before the window lookup, so a
    // self-parented context that has a window is still used.
    const bool same = parent == *context;
    *context = parent;
    if (const intptr_t window = callHost(WB_GUIHOST_GET_WINDOW_HANDLE, *context))
      return reinterpret_cast<HWND>(window);
    if (same)
      return nullptr;
  }
  return nullptr;
}

void MultiStageEnvelopeGui::openPopup(WBGUIContext* context, WBPoint point, int stage) {
  // The stage's end box is selected and a redraw requested before the menu blocks. An id of 0 (no
  // window, no menu, dismissed or Close) still reaches runMenuCommand.
  m_selectedBox = m_dragBox = stage + 1;
  callHost(WB_GUIHOST_REDRAW);
  int32_t owner = context->context;
  int id = 0;  // dismissed
  if (HWND window = findOwnerWindow(&owner)) {
    int32_t offset[2] = {0, 0};
    // The owner context's offset moves the click point into the coordinates TrackPopupMenuEx is
    // given; each sum is clamped to int.
    callHost(WB_GUIHOST_GET_CONTEXT_OFFSET, owner, 0, offset);
    struct List {
      const char* title;
      int firstId, checkedId;
      const char* items;
      int perColumn;
    };
    // Checked ids follow the item layouts: sustain -1 checks OFF and n checks "n"; repeat -1
    // checks OFF, 0 "Start" and n "n"; an active count c checks item c.
    const List lists[] = {
        {"Shapes", kIdShape, kIdShape + m_stages.shapes[stage],
         "LINEAR,EXP,INV_EXP,EXP2,INV_EXP2,ROOT,INV_ROOT,EXP_ROOT,INV_EXP_ROOT,S_CRV1,INV_S_CRV1,S_CRV2,"
         "INV_S_CRV2,STEP",
         32},
        {"Sustain Stage", kIdSustain, m_stages.sustainStage == -1 ? kIdSustain : itemId(kIdSustain, m_stages.sustainStage),
         "OFF,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31", 11},
        {"Repeat Stage", kIdRepeat, itemId(kIdRepeat + 1, m_stages.repeatStage),
         "OFF,Start,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30", 11},
        {"Active Stages", kIdActive, itemId(kIdActive - 1, m_stages.activeStages),
         "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32", 16},
        {"Box Size", kIdBoxSize, itemId(kIdBoxSize, m_boxSize), "A,B,C,D,E,F,G,H,I,J,K,L", 32},
        {"Zoom", kIdZoom, itemId(kIdZoom, m_zoomIndex), "OFF,100%,200%,300%,400%,500%,600%,700%,800%,900%,1000%", 32},
        {"Adjust Total Time", kIdAdjust, -1, "10%,25%,50%,75%,90%,110%,125%,150%,200%,1000%", 32},
    };
    HMENU main = CreatePopupMenu();
    auto submenu = [&](const List& list) {
      HMENU sub = CreatePopupMenu();
      if (!sub)
        return;
      appendListSubmenu(sub, list.firstId, list.checkedId, list.items, list.perColumn);
      // Once appended, the submenu belongs to the main menu and is freed with it.
      if (!AppendMenuA(main, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), list.title))
        DestroyMenu(sub);  // not the main menu's to destroy
    };
    if (main) {
      for (int i = 0; i < 5; ++i)
        submenu(lists[i]);
      AppendMenuA(main, MF_SEPARATOR, 0, nullptr);
      submenu(lists[5]);
      AppendMenuA(main, MF_SEPARATOR, 0, nullptr);
      AppendMenuA(main, MF_STRING, kIdInsert, "Insert Stage");
      AppendMenuA(main, MF_STRING, kIdDelete, "Delete Stage");
      submenu(lists[6]);
      AppendMenuA(main, MF_SEPARATOR, 0, nullptr);
      AppendMenuA(main, MF_STRING, 0, "Close");
      const auto at = [](int32_t a, int32_t b) {
        return static_cast<int>(std::clamp<int64_t>(int64_t{a} + b, INT32_MIN, INT32_MAX));
      };
      // TPM_RETURNCMD returns the chosen id instead of posting it, so the command runs in this
      // call.
      id = TrackPopupMenuEx(main, TPM_RETURNCMD | TPM_NONOTIFY, at(point.x, offset[0]), at(point.y, offset[1]),
                            window, nullptr);
      DestroyMenu(main);
    }
  }
  // The popup's selection is cleared; only the adjust and shape commands select the box again.
  m_selectedBox = m_dragBox = -1;
  runMenuCommand(id, stage);
}

void MultiStageEnvelopeGui::zoomFromMenu(int index) {
  Guard guard(m_pinWriteGuard);
  m_zoomIndex = index;
  if (m_zoomIndex > 0) {
    m_displayActive = 2;
  } else if (m_leftClickMode == kClickPopup) {
    m_displayActive = 1;
    m_scroll = 0.0f;
  } else {
    // The zoom bar is the way to the menu here: it stays, at 100%.
    m_displayActive = 2;
    m_zoomIndex = 1;
  }
  // The scroll was zeroed when the bar was hidden; otherwise the new zoom's limit is applied to
  // it.
  m_zoom = kZoomTable[m_zoomIndex];
  writeInt(pin::kDisplayActive, m_displayActive);
  setScroll(m_scroll);
}

void MultiStageEnvelopeGui::runMenuCommand(int id, int j) {
  auto reselect = [&] { m_selectedBox = m_dragBox = j + 1; };
  if (id == kIdInsert) {
    insertStage(j);
  } else if (id == kIdDelete) {
    deleteStage(j);
  } else if (id >= kIdAdjust && id < kIdAdjust + 10) {
    const double f = kAdjustFactors[id - kIdAdjust];
    // A factor that would leave the total below 0.0001 changes nothing, though the panel is still
    // redrawn.
    if (m_shownTotal * f >= 0.0001) {
      {
        Guard guard(m_pinWriteGuard);
        m_shownTotal = static_cast<float>(m_shownTotal * f);
        stages::scaleActiveTimes(m_stages, f);
        writeFloat(pin::kTotalTime, m_shownTotal);
      }
      reselect();
      markEdited();
    }
    queueRedraw();
  } else if (id >= kIdZoom && id <= kIdZoom + kMaxZoomIndex) {
    zoomFromMenu(id - kIdZoom);
    queueRedraw();
  } else if (id >= kIdBoxSize && id < kIdBoxSize + 12) {
    {
      Guard guard(m_pinWriteGuard);
      storeSetting(pin::kBoxSize, id - kIdBoxSize);
      writeInt(pin::kBoxSize, m_boxSize);
    }
    queueRedraw();
  } else if (id >= kIdActive && id < kIdActive + kSlotCount) {
    {
      Guard guard(m_pinWriteGuard);
      // Ids start one above the count: 400 means 1 stage.
      const int count = id - (kIdActive - 1);
      writeInt(pin::kActiveStages, count);
      setActiveStages(count);
    }
    markEdited();
    queueRedraw();
  } else if (id >= kIdRepeat && id < kIdRepeat + kSlotCount) {
    // 300 (OFF) gives -1, 301 (Start) 0, and 302 stage 1.
    setRepeatFrom(id - (kIdRepeat + 1), true);
    queueRedraw();
  } else if (id >= kIdSustain && id < kIdSustain + kSlotCount) {
    // 200 is OFF (-1); 200 + n sets stage n.
    setSustainFrom(id == kIdSustain ? -1 : id - kIdSustain, true);
    queueRedraw();
  } else if (id >= kIdShape && id <= kIdShape + kLastShape) {
    {
      Guard guard(m_pinWriteGuard);
      // j is the stage the popup was opened for; the pin write is guarded so its echo is not taken
      // as an edit.
      m_stages.shapes[j] = static_cast<uint16_t>(id - kIdShape);
      writeInt(pin::kShape, m_stages.shapes[j]);
    }
    reselect();
    markEdited();
    queueRedraw();
  } else {
    // "Close", or the menu was dismissed.
    markEdited();
    queueRedraw();
  }
}

}  // namespace envelope
