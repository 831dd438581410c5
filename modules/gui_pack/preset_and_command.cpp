#include "preset_and_command.h"

#include "wb_windows.h"

namespace vontrel {

PatchManagerGui::PatchManagerGui(IMpUnknown* host) : MpGuiBase(host) {
  pin0_.initialize(this, 0, &PatchManagerGui::onPin0Changed);
  pin1_.initialize(this, 1, &PatchManagerGui::onPin1Changed);
  pin2_.initialize(this, 2, &PatchManagerGui::onPin2Changed);
  pin4_.initialize(this, 4, nullptr);
  pin5_.initialize(this, 5, &PatchManagerGui::onPin5Changed);
  pin6_.initialize(this, 6, nullptr);
  pin7_.initialize(this, 7, &PatchManagerGui::onPin7Changed);
  pin10_.initialize(this, 10, &PatchManagerGui::onMenuSelection);
  pin11_.initialize(this, 11, nullptr);
  pin12_.initialize(this, 12, &PatchManagerGui::onPin12Changed);
}

int32_t PatchManagerGui::initializeGui() {
  pin11_.setValue(kCommandMenu);
  return wbmi::MP_RESULT_OK;
}

void PatchManagerGui::onPin0Changed() { copyPin(*this, pin5_, pin0_); }
void PatchManagerGui::onPin5Changed() { copyPin(*this, pin0_, pin5_); }
void PatchManagerGui::onPin2Changed() { copyPin(*this, pin7_, pin2_); }
void PatchManagerGui::onPin7Changed() { copyPin(*this, pin2_, pin7_); }
void PatchManagerGui::onPin1Changed() { copyPin(*this, pin6_, pin1_); }
void PatchManagerGui::onPin12Changed() { copyPin(*this, pin11_, pin12_); }

// A chosen command goes out once: its number, then the menu back on the
// empty item and the command pin back to 0, so choosing it again is news.
void PatchManagerGui::onMenuSelection() {
  const int32_t k = pin10_.value_;
  pin4_.setValue(k);
  if (k > 0) {
    pin10_.setValue(0);
    pin4_.setValue(0);
  }
}

JYSystemCommandGui::JYSystemCommandGui(IMpUnknown* host) : MpGuiBase(host) {
  pin0_.initialize(this, 0, &JYSystemCommandGui::onTrigger);
  pin3_.initialize(this, 3, nullptr);
}

void JYSystemCommandGui::onTrigger() {
  const bool pressed = pin0_.value_ != 0;
  if (!pressed && previousTrigger_)
    open();
  previousTrigger_ = pressed;
}

namespace {

// No lone surrogate: the shell gets a name it can represent.
bool isValidUtf16(const wchar_t* units) {
  for (size_t i = 0; units[i]; ++i) {
    const uint32_t c = static_cast<uint32_t>(units[i]);
    if (c >= 0xDC00 && c < 0xE000)
      return false;
    if (c >= 0xD800 && c < 0xDC00) {
      const uint32_t next = static_cast<uint32_t>(units[i + 1]);
      if (next < 0xDC00 || next >= 0xE000)
        return false;
      ++i;
    }
  }
  return true;
}

}  // namespace

// Only a path the host expanded, terminated within the buffer, non-empty
// and well-formed is opened: a failed or garbled expansion opens nothing.
void JYSystemCommandGui::open() {
  wchar_t path[kPathCapacity] = {};
  const std::wstring name = pin3_.getValue();
  if (expandFileName(name, kPathCapacity, path) != wbmi::MP_RESULT_OK || path[0] == 0 || !isValidUtf16(path))
    return;
  ShellExecuteW(nullptr, L"open", path, L"", L"", SW_SHOWMAXIMIZED);
}

}  // namespace vontrel
