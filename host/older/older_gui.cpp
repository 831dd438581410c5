/*
 * Holds the GUI object's pin values by description index, seeded from the library's pin table
 * before makeModule, and answers the GUI's host calls. A pin write from the GUI updates the held
 * value. It is relayed to a linked DSP object when the pin has a DSP index. With echo on, it also
 * comes back to the GUI as a pin-change dispatch, bounded in depth. Capture, contexts, size and
 * redraw counts are recorded for the host to read.
 */
#include "older_gui.h"

namespace host {

OlderGui::OlderGui(OlderLibrary& library) : OlderObject(library, older::kKindGui) {}

OlderGui::~OlderGui() { close(); }

// Pins first: a constructor may already read them.
void OlderGui::making() {
  // Cleared so that a second create does not append to the pins of the first.
  pins_.clear();
  for (const OlderPin& p : library().pins()) {
    HeldPin v;
    v.datatype = p.datatype;
    if (p.datatype == kDtText)
      v.text = p.defaultText;
    else if (p.datatype == kDtSample)
      v.word = older::wordOf(olderDefaultSample(p));
    else
      v.word = olderDefaultWord(p);
    pins_.push_back(std::move(v));
  }
}

const OlderGui::HeldPin* OlderGui::pin(int index) const {
  return index >= 0 && index < static_cast<int>(pins_.size()) ? &pins_[index] : nullptr;
}

void OlderGui::setPinWord(int index, int32_t word) {
  if (index >= 0 && index < static_cast<int>(pins_.size()))
    pins_[index].word = word;
}

void OlderGui::setPinText(int index, const std::string& text) {
  if (index >= 0 && index < static_cast<int>(pins_.size()))
    pins_[index].text = text;
}

// A pin the GUI wrote that the DSP object shares reaches it as a change.
void OlderGui::relay(int index) {
  const auto& table = library().pins();
  // Writes are dropped quietly when no DSP object is linked or the pin has no DSP counterpart
  // (dspIndex below 0).
  if (!dsp_ || index < 0 || index >= static_cast<int>(table.size()) || table[index].dspIndex < 0)
    return;
  int dsp = table[index].dspIndex;
  const HeldPin& v = pins_[index];
  if (v.datatype == kDtText)
    dsp_->setText(dsp, v.text);
  else if (v.datatype != kDtSample)
    dsp_->setInt(dsp, v.word);
}

void OlderGui::echo(int index) {
  constexpr int kMaxEchoDepth = 8;
  if (!echo_)
    return;
  // Past 8 nested echoes the write still stands but the GUI is not told of it; echoCut records
  // that this happened.
  if (echoDepth_ >= kMaxEchoDepth) {
    echoCut_ = true;
    return;
  }
  ++echoDepth_;
  pinChanged(index);
  --echoDepth_;
}

intptr_t OlderGui::answer(void*, int32_t opcode, int32_t index, int32_t value, void* pointer, older::Word opt) {
  logCall(opcode, index, value, pointer, opt, 0);
  bool validPin = index >= 0 && index < static_cast<int>(pins_.size());
  // An unknown context index answers a default Context, so parent, window and offset all read as
  // 0.
  auto context = [&]() -> const Context& {
    static const Context kNone;
    auto it = contexts_.find(index);
    return it == contexts_.end() ? kNone : it->second;
  };
  switch (opcode) {
    case older::guiCallback::Redraw: ++redraws_; return 0;
    case older::guiCallback::NotifyDsp:
      if (dsp_)
        dsp_->dispatch(older::dispatch::GuiNotify, index, value, pointer);
      return 0;
    case older::guiCallback::Resize:
      width_ = index;
      height_ = value;
      return 0;
    case older::guiCallback::WritePinText:
      if (validPin) {
        pins_[index].text = pointer ? static_cast<const char*>(pointer) : "";
        relay(index);
        echo(index);
      }
      return 0;
    case older::guiCallback::ReadPinText:
      return validPin ? reinterpret_cast<intptr_t>(pins_[index].text.c_str()) : 0;
    case older::guiCallback::ReadPinValue:
      if (validPin && pointer)
        *static_cast<int32_t*>(pointer) = pins_[index].word;
      return 0;
    case older::guiCallback::WritePinValue:
      if (validPin) {
        int32_t type = pins_[index].datatype;
        // Float and sample pins take their word from opt, where the float travels bit-cast; other
        // types take value.
        pins_[index].word = type == kDtFloat || type == kDtSample ? opt : value;
        relay(index);
        echo(index);
      }
      return 0;
    case older::guiCallback::Capture:
    case older::guiCallback::ReleaseCapture:
      capture_ = opcode == older::guiCallback::Capture;
      // Releasing, or capturing without a context pointer, leaves captureContext at -1.
      captureContext_ = capture_ && pointer ? static_cast<const older::GuiContext*>(pointer)->context : -1;
      return 0;
    case older::guiCallback::HasCapture: return capture_ ? 1 : 0;
    case older::guiCallback::GetWindowHandle: return context().window;
    case older::guiCallback::GetParentContext: return context().parent;
    case older::guiCallback::GetContextOffset:
      if (pointer) {
        auto* xy = static_cast<int32_t*>(pointer);
        xy[0] = context().x;
        xy[1] = context().y;
      }
      return 0;
    default: return 0;
  }
}

}  // namespace host
