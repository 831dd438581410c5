#include "steppers.h"

#include "mp_sdk_gui_enum.h"

namespace vontrel {

namespace {

// A button steps when the host notifies it released; a press does nothing.
bool released(const MpGuiPin<bool>& button) { return button.value_ == 0; }

// What a step from the current value can reach.
struct Neighbours {
  int32_t first, last;
  int32_t next;  // after the last item equal to the current value
  int32_t prev;  // before the first item equal to it
};

// Every item in list order; items may repeat values. A current value that
// no item has leaves next at the first item and prev at the last.
Neighbours walk(wbmi::EnumListIterator& items, int32_t current) {
  const int32_t first = items.value();
  Neighbours n{first, first, first, first};
  bool found = false;
  for (; items.index() != -1; items.next()) {
    const int32_t v = items.value();
    if (v == current) {
      found = true;
      n.next = v;
    } else if (found && n.next == current) {
      n.next = v;
    }
    if (!found)
      n.prev = v;
    n.last = v;
  }
  return n;
}

// The same for the range low..high (low <= high) without visiting its up to
// 2^32 items; current < high and current > low keep the sums in range.
Neighbours span(int32_t low, int32_t high, int32_t current) {
  if (current < low || current > high)
    return {low, high, low, high};
  return {low, high, current < high ? current + 1 : current, current > low ? current - 1 : current};
}

}  // namespace

JYIncrement3Gui::JYIncrement3Gui(IMpUnknown* host) : MpGuiBase(host) {
  current_.initialize(this, 0, nullptr);
  list_.initialize(this, 1, nullptr);
  up_.initialize(this, 2, &JYIncrement3Gui::onUpButton);
  down_.initialize(this, 3, &JYIncrement3Gui::onDownButton);
  wrap_.initialize(this, 4, nullptr);
}

void JYIncrement3Gui::onUpButton() {
  if (released(up_))
    step(+1);
}

void JYIncrement3Gui::onDownButton() {
  if (released(down_))
    step(-1);
}

void JYIncrement3Gui::step(int direction) {
  wbmi::EnumListIterator items(list_.value_);
  items.first();
  if (items.index() == -1)
    return;  // no items: an empty list or a range with low above high
  const int32_t current = current_.value_;
  const Neighbours n =
      items.isRange() ? span(items.lowBound(), items.highBound(), current) : walk(items, current);
  const bool wrap = wrap_.getValue();
  if (direction > 0)
    current_.setValue(wrap && current == n.last ? n.first : n.next);
  else
    current_.setValue(wrap && current == n.first ? n.last : n.prev);
}

JyFloatIncrGui::JyFloatIncrGui(IMpUnknown* host) : MpGuiBase(host) {
  current_.initialize(this, 0, nullptr);
  limit_.initialize(this, 1, nullptr);
  up_.initialize(this, 2, &JyFloatIncrGui::onUpButton);
  down_.initialize(this, 3, &JyFloatIncrGui::onDownButton);
  stepSize_.initialize(this, 4, nullptr);
}

void JyFloatIncrGui::onUpButton() {
  if (released(up_))
    step(+1);
}

void JyFloatIncrGui::onDownButton() {
  if (released(down_))
    step(-1);
}

// Only an exact hit stops; a NaN anywhere never does.
void JyFloatIncrGui::step(int direction) {
  const float v = current_.value_;
  if (direction > 0) {
    if (limit_.value_ != v)
      current_.setValue(v + stepSize_.value_);
  } else {
    if (-limit_.value_ != v)
      current_.setValue(v - stepSize_.value_);
  }
}

}  // namespace vontrel
