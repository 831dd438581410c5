#include "older_gui.h"

namespace host {

Gen2Gui::Gen2Gui(Gen2Library& library) : Gen2Object(library, gen2::kKindGui) {}

Gen2Gui::~Gen2Gui() { close(); }

// Pins first: a constructor may already read them.
void Gen2Gui::making() {
  pins_.clear();
  for (const Gen2Pin& p : library().pins()) {
    HeldPin v;
    v.datatype = p.datatype;
    if (p.datatype == kDtText)
      v.text = p.defaultText;
    else if (p.datatype == kDtSample)
      v.word = gen2::wordOf(gen2DefaultSample(p));
    else
      v.word = gen2DefaultWord(p);
    pins_.push_back(std::move(v));
  }
}

const Gen2Gui::HeldPin* Gen2Gui::pin(int index) const {
  return index >= 0 && index < static_cast<int>(pins_.size()) ? &pins_[index] : nullptr;
}

void Gen2Gui::setPinWord(int index, int32_t word) {
  if (index >= 0 && index < static_cast<int>(pins_.size()))
    pins_[index].word = word;
}

void Gen2Gui::setPinText(int index, const std::string& text) {
  if (index >= 0 && index < static_cast<int>(pins_.size()))
    pins_[index].text = text;
}

// A pin the GUI wrote that the DSP object shares reaches it as a change.
void Gen2Gui::relay(int index) {
  const auto& table = library().pins();
  if (!dsp_ || index < 0 || index >= static_cast<int>(table.size()) || table[index].dspIndex < 0)
    return;
  int dsp = table[index].dspIndex;
  const HeldPin& v = pins_[index];
  if (v.datatype == kDtText)
    dsp_->setText(dsp, v.text);
  else if (v.datatype != kDtSample)
    dsp_->setInt(dsp, v.word);
}

void Gen2Gui::echo(int index) {
  constexpr int kMaxEchoDepth = 8;
  if (!echo_)
    return;
  if (echoDepth_ >= kMaxEchoDepth) {
    echoCut_ = true;
    return;
  }
  ++echoDepth_;
  pinChanged(index);
  --echoDepth_;
}

intptr_t Gen2Gui::answer(void*, int32_t opcode, int32_t index, int32_t value, void* pointer, gen2::Word opt) {
  logCall(opcode, index, value, pointer, opt, 0);
  bool validPin = index >= 0 && index < static_cast<int>(pins_.size());
  auto context = [&]() -> const Context& {
    static const Context kNone;
    auto it = contexts_.find(index);
    return it == contexts_.end() ? kNone : it->second;
  };
  switch (opcode) {
    case gen2::guiCallback::Redraw: ++redraws_; return 0;
    case gen2::guiCallback::NotifyDsp:
      if (dsp_)
        dsp_->dispatch(gen2::dispatch::GuiNotify, index, value, pointer);
      return 0;
    case gen2::guiCallback::Resize:
      width_ = index;
      height_ = value;
      return 0;
    case gen2::guiCallback::WritePinText:
      if (validPin) {
        pins_[index].text = pointer ? static_cast<const char*>(pointer) : "";
        relay(index);
        echo(index);
      }
      return 0;
    case gen2::guiCallback::ReadPinText:
      return validPin ? reinterpret_cast<intptr_t>(pins_[index].text.c_str()) : 0;
    case gen2::guiCallback::ReadPinValue:
      if (validPin && pointer)
        *static_cast<int32_t*>(pointer) = pins_[index].word;
      return 0;
    case gen2::guiCallback::WritePinValue:
      if (validPin) {
        int32_t type = pins_[index].datatype;
        pins_[index].word = type == kDtFloat || type == kDtSample ? opt : value;
        relay(index);
        echo(index);
      }
      return 0;
    case gen2::guiCallback::Capture:
    case gen2::guiCallback::ReleaseCapture:
      capture_ = opcode == gen2::guiCallback::Capture;
      captureContext_ = capture_ && pointer ? static_cast<const gen2::GuiContext*>(pointer)->context : -1;
      return 0;
    case gen2::guiCallback::HasCapture: return capture_ ? 1 : 0;
    case gen2::guiCallback::GetWindowHandle: return context().window;
    case gen2::guiCallback::GetParentContext: return context().parent;
    case gen2::guiCallback::GetContextOffset:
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
