// What both clock libraries share on the kit: the GUI object (the modules
// have no panel, so it is the kit's GUI base as it stands), reporting an
// output's new constant value and filling a run of an output buffer.
#pragma once

#include <cstdint>

#include "WBGUI_base.h"
#include "WBModule_base.h"

namespace clocks {

class GuiModule : public WBGUI_base {
 public:
  using WBGUI_base::WBGUI_base;
  ~GuiModule() override = default;
};

// The output carries a new constant value from `clock` on.
inline void reportChange(WBPin* pin, uint32_t clock) {
  if (pin)
    pin->transmitStatus(clock, PIN_STATUS_CHANGED);
}

inline void fill(float* buffer, int offset, int n, float value) {
  if (buffer)
    for (int i = 0; i < n; ++i)
      buffer[offset + i] = value;
}

}  // namespace clocks
