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

}  // namespace clocks
