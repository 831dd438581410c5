/*
 * Hosts one GUI object from an older-generation library and answers the calls it makes back to the
 * host. create builds a pin table from the library's pin declarations, filled with defaults, and
 * then asks the library's maker for a GUI record whose magic it checks. dispatch forwards host
 * opcodes to that record's dispatcher. answer logs every incoming call and keeps pin values,
 * window size, redraw count and capture state, relaying pin writes the DSP object shares. The
 * record lives from a successful create until close, which the destructor also runs.
 */
#include "gen2_gui.h"

namespace host {

Gen2Gui::Gen2Gui(Gen2Library& library) : library_(library) {}

Gen2Gui::~Gen2Gui() { close(); }

bool Gen2Gui::create(std::string* error, int32_t hostValue) {
  // Closing first means a second create never leaves the earlier record open; capture is reset
  // too.
  close();
  // Pins first: a constructor may already read them.
  pins_.clear();
  for (const Gen2Pin& p : library_.pins()) {
    PinValue v;
    v.datatype = p.datatype;
    // Text pins keep their default text, sample pins store their default sample converted by
    // wordOf, and every other type stores its default word.
    if (p.datatype == gen2::kText)
      v.text = p.defaultText;
    else if (p.datatype == gen2::kSample)
      v.word = gen2::wordOf(gen2DefaultSample(p));
    else
      v.word = gen2DefaultWord(p);
    pins_.push_back(std::move(v));
  }
  // The pins are filled even when no library is loaded, so pin reads still answer after this
  // failure.
  if (!library_.maker()) {
    if (error)
      *error = "no library loaded";
    return false;
  }
  record_ = static_cast<gen2::GuiRecord*>(gen2::makeFor(this, library_.maker(), gen2::kKindGui, hostValue));
  // A record without the GUI magic is rejected, and if one was made it is unregistered before
  // being dropped.
  if (!record_ || record_->magic != gen2::kMagicGui) {
    if (record_)
      gen2::unregisterPeer(record_);
    record_ = nullptr;
    if (error)
      *error = "makeModule made no GUI object";
    return false;
  }
  return true;
}

intptr_t Gen2Gui::close() {
  if (!record_)
    return 0;
  gen2::GuiRecord* record = record_;
  // record_ is cleared before the Close call, so a dispatch or close reached from inside that call
  // finds no record and returns 0.
  record_ = nullptr;
  intptr_t result = record->dispatcher(record, gen2::gui::Close, 0, 0, nullptr, 0);
  gen2::unregisterPeer(record);
  capture_ = false;
  return result;
}

intptr_t Gen2Gui::dispatch(int32_t opcode, int32_t index, int32_t value, void* pointer, gen2::Word opt) {
  if (!record_)
    return 0;
  // Close goes through close so the record is also unregistered and capture reset.
  if (opcode == gen2::gui::Close)
    return close();
  return record_->dispatcher(record_, opcode, index, value, pointer, opt);
}

const Gen2Gui::PinValue* Gen2Gui::pin(int index) const {
  // Out-of-range indexes give null here and are ignored by the two setters below.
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

std::vector<Gen2Call> Gen2Gui::callsOf(int32_t opcode) const {
  std::vector<Gen2Call> out;
  for (const Gen2Call& c : calls_)
    if (c.opcode == opcode)
      out.push_back(c);
  return out;
}

// A pin the GUI wrote that the DSP object shares reaches it as a change.
void Gen2Gui::relay(int index) {
  const auto& table = library_.pins();
  // Nothing is relayed without a DSP object, or for a pin whose table entry has a negative
  // dspIndex.
  if (!dsp_ || index < 0 || index >= static_cast<int>(table.size()) || table[index].dspIndex < 0)
    return;
  int dsp = table[index].dspIndex;
  const PinValue& v = pins_[index];
  // Sample pins are never relayed.
  if (v.datatype == gen2::kText)
    dsp_->setText(dsp, v.text);
  else if (v.datatype != gen2::kSample)
    dsp_->setInt(dsp, v.word);
}

intptr_t Gen2Gui::answer(void*, int32_t opcode, int32_t index, int32_t value, void* pointer, gen2::Word opt) {
  // Every call is logged before it is handled, unknown opcodes included.
  calls_.push_back({opcode, index, value, reinterpret_cast<intptr_t>(pointer), opt, 0});
  bool validPin = index >= 0 && index < static_cast<int>(pins_.size());
  // A context index with no registered entry reads as a default-constructed Context.
  auto context = [&]() -> const Context& {
    static const Context kNone;
    auto it = contexts_.find(index);
    return it == contexts_.end() ? kNone : it->second;
  };
  switch (opcode) {
    case gen2::guiop::Redraw: ++redraws_; return 0;
    case gen2::guiop::NotifyDsp:
      if (dsp_)
        dsp_->dispatch(gen2::mod::GuiNotify, index, value, pointer);
      return 0;
    case gen2::guiop::Resize:
      // The size arrives in index (width) and value (height).
      width_ = index;
      height_ = value;
      return 0;
    case gen2::guiop::WritePinText:
      if (validPin) {
        // A null pointer stores empty text.
        pins_[index].text = pointer ? static_cast<const char*>(pointer) : "";
        relay(index);
      }
      return 0;
    case gen2::guiop::ReadPinText:
      // The returned pointer is into the stored string and stays valid only until that pin's text
      // changes.
      return validPin ? reinterpret_cast<intptr_t>(pins_[index].text.c_str()) : 0;
    case gen2::guiop::ReadPinValue:
      if (validPin && pointer)
        *static_cast<int32_t*>(pointer) = pins_[index].word;
      return 0;
    case gen2::guiop::WritePinValue:
      if (validPin) {
        int32_t type = pins_[index].datatype;
        // Float and sample pins take their word from opt, every other type from value.
        pins_[index].word = type == gen2::kFloat || type == gen2::kSample ? opt : value;
        relay(index);
      }
      return 0;
    case gen2::guiop::Capture:
    case gen2::guiop::ReleaseCapture:
      capture_ = opcode == gen2::guiop::Capture;
      // Only a Capture with a context pointer records its context; a release, or a Capture without
      // one, stores -1.
      captureContext_ = capture_ && pointer ? static_cast<const gen2::GuiContext*>(pointer)->context : -1;
      return 0;
    case gen2::guiop::HasCapture: return capture_ ? 1 : 0;
    case gen2::guiop::GetWindowHandle: return context().window;
    case gen2::guiop::GetParentContext: return context().parent;
    case gen2::guiop::GetContextOffset:
      if (pointer) {
        // The pointer receives two int32 values: x, then y.
        auto* xy = static_cast<int32_t*>(pointer);
        xy[0] = context().x;
        xy[1] = context().y;
      }
      return 0;
    default: return 0;
  }
}

}  // namespace host
