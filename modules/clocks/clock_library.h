// What both clock libraries share on the kit: the GUI object (the modules
// have no panel, so it is the kit's GUI base as it stands) and the filling of
// a pin description.
#pragma once

#include "WBGUI_base.h"

namespace clocks {

class GuiModule : public WBGUI_base {
 public:
  using WBGUI_base::WBGUI_base;
  ~GuiModule() override = default;
};

// Fills a cleared description; no clock pin carries flags.
inline bool describePin(WBPinProperties* p, void* variable, int32_t direction, int32_t datatype, const char* name,
                        const char* defaultText = nullptr, const char* list = nullptr) {
  p->variable = variable;
  p->direction = direction;
  p->datatype = datatype;
  p->name = name;
  p->default_text = defaultText;
  p->list_or_range = list;
  return true;
}

}  // namespace clocks
