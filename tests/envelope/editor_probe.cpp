// The envelope library with two more GUI pins, so that tests can do what
// only the mouse does: pin 61 selects a box, pin 62 marks one as dragged.
#include "envelope_gui.h"
#include "envelope_module.h"
#include "wb_library.h"

namespace {

constexpr int kPinSelectBox = 61, kPinDragBox = 62;

class ProbeModule : public envelope::MultiStageEnvelopeModule {
 public:
  using MultiStageEnvelopeModule::MultiStageEnvelopeModule;
  bool getPinProperties(int index, WBPinProperties* p) override {
    if (index == kPinSelectBox)
      return describePin(p, nullptr, DR_IN, DT_INT, "Probe Selected Box", nullptr, nullptr, IO_UI_COMMUNICATION);
    if (index == kPinDragBox)
      return describePin(p, nullptr, DR_IN, DT_INT, "Probe Dragged Box", nullptr, nullptr, IO_UI_COMMUNICATION);
    return MultiStageEnvelopeModule::getPinProperties(index, p);
  }
};

class ProbeEditor : public envelope::MultiStageEnvelopeGui {
 public:
  using MultiStageEnvelopeGui::MultiStageEnvelopeGui;
  void onGuiPinValueChange(WBGUIPin* pin) override {
    if (pin && pin->index == kPinSelectBox)
      m_selectedBox = pinInt(kPinSelectBox);
    else if (pin && pin->index == kPinDragBox)
      m_dragBox = pinInt(kPinDragBox);
    else
      MultiStageEnvelopeGui::onGuiPinValueChange(pin);
  }
};

}  // namespace

void wbDescribeModule(WBModuleProperties* properties) {
  envelope::MultiStageEnvelopeModule::fillModuleProperties(properties);
}

WB_SDK2_LIBRARY(ProbeModule, ProbeEditor)
