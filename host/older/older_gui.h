// The host side of an older-generation GUI object: its dispatcher calls,
// the pins it reads and writes (kept by description index), mouse capture,
// drawing contexts, redraws, and the relay of its notifications and pin
// writes to the module's DSP object.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "older_runner.h"
#include "older_object.h"
#include "wb_windows.h"

namespace host {

class OlderGui : public OlderObject {
 public:
  // A drawing context as the host describes it to the GUI.
  struct Context {
    int32_t parent = 0;
    intptr_t window = 0;  // 0: no window of its own
    int32_t x = 0, y = 0; // offset answered by WB_GUIHOST_GET_CONTEXT_OFFSET
  };
  // A pin's value as the host holds it: a 32-bit word in the pin's datatype
  // (float bit-cast) or a text.
  struct HeldPin {
    int32_t datatype = kDtEnum;
    int32_t word = 0;
    std::string text;
  };

  // makeModule kind 2 (create); pins start from the table's default texts.
  explicit OlderGui(OlderLibrary& library);
  virtual ~OlderGui();
  older::GuiRecord* record() const { return static_cast<older::GuiRecord*>(rawRecord()); }

  // The DSP object that receives WB_GUIHOST_NOTIFY_DSP and the GUI's writes
  // to pins it shares.
  void link(OlderRunner* dsp) { dsp_ = dsp; }

  intptr_t initialize(bool loadedFromFile) { return dispatch(older::guiDispatch::Initialize, loadedFromFile ? 1 : 0); }
  intptr_t paint(older::GuiContext* context, int32_t deviceContext = 0) {
    return dispatch(older::guiDispatch::Paint, deviceContext, 0, context);
  }
  // The protocol passes the device context in a 32-bit word; GDI handles
  // fit one on every build.
  intptr_t paint(older::GuiContext* context, HDC dc) {
    return paint(context, static_cast<int32_t>(reinterpret_cast<intptr_t>(dc)));
  }
  intptr_t mouse(int32_t opcode, older::GuiContext* context, int32_t keyFlags, int32_t x, int32_t y) {
    return dispatch(opcode, x, y, context, keyFlags);
  }
  // The host changes a pin, then tells the GUI.
  void setPinWord(int index, int32_t word);
  void setPinText(int index, const std::string& text);
  intptr_t pinChanged(int index) { return dispatch(older::guiDispatch::PinValueChange, index); }

  const HeldPin* pin(int index) const;
  void setContext(int32_t index, const Context& context) { contexts_[index] = context; }

  // With echo on, the host tells the GUI of each pin the GUI writes, at once
  // and from inside the write, as the editor's own host does. A GUI that
  // answers every echo with another write is cut off after a few rounds.
  void setEcho(bool on) { echo_ = on; }
  bool echoCut() const { return echoCut_; }

  // What the GUI did.
  int redraws() const { return redraws_; }
  bool hasCapture() const { return capture_; }
  int32_t captureContext() const { return captureContext_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }

  intptr_t answer(void* record, int32_t opcode, int32_t index, int32_t value, void* pointer,
                  older::Word opt) override;

 protected:
  void making() override;

 private:
  void closing() override { capture_ = false; }
  void relay(int index);
  void echo(int index);

  OlderRunner* dsp_ = nullptr;
  std::vector<HeldPin> pins_;
  std::map<int32_t, Context> contexts_;
  int redraws_ = 0;
  bool capture_ = false;
  int32_t captureContext_ = -1;
  int32_t width_ = 0, height_ = 0;
  bool echo_ = false;
  int echoDepth_ = 0;
  bool echoCut_ = false;
};

}  // namespace host
