// The library's two objects and its description.
#include "envelope_gui.h"
#include "envelope_module.h"
#include "wb_library.h"

void wbDescribeModule(WBModuleProperties* properties) {
  envelope::MultiStageEnvelopeModule::fillModuleProperties(properties);
}

WB_SDK2_LIBRARY(envelope::MultiStageEnvelopeModule, envelope::MultiStageEnvelopeGui)
