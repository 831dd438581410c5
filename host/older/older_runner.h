// An older-generation DSP object run by the host: it answers every host
// opcode and runs the object block by block on the shared runner, delivering
// each pin change and event when the sample clock equals its time stamp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "older_library.h"
#include "older_object.h"
#include "older_transport.h"
#include "runner.h"
#include "schedule.h"
#include "signals.h"

namespace host {

// A pin status a module sent for one of its outputs.
struct OlderStatusReport {
  int pin;           // DSP index
  int32_t status;
  uint32_t from;     // the sample clock from which it applies
  uint32_t at;       // the host's clock when it was sent
};

// Pins are named by DSP index, as the protocol names them.
class OlderRunner : public OlderObject, private Runner::Driver {
 public:
  explicit OlderRunner(OlderLibrary& library);
  virtual ~OlderRunner();

  older::ModuleRecord* record() const { return static_cast<older::ModuleRecord*>(rawRecord()); }
  Runner& runner() { return runner_; }

  // --- set-up, before open ---
  void setSampleRate(float rate) { sampleRate_ = rate; }
  void setBlockSize(int size) { runner_.setBlockSize(size > 0 ? size : 1); }
  float sampleRate() const { return sampleRate_; }
  int blockSize() const { return runner_.blockSize(); }
  // Copies of an expandable last pin beyond the one the table describes.
  void setExpandedCopies(int copies);
  // What the pin-count opcode answers, instead of the table's DSP pins
  // (plus copies).
  void setPinCount(int count);
  // Host habits a module must cope with. The sample clock starts at `clock`
  // instead of 0 (a host that has been running for hours).
  void setStartClock(uint32_t clock);
  // Output buffers are cleared to 0 at the start of every block, as a host
  // that lends one buffer to several modules does.
  void setClearOutputs(bool clear) { clearOutputs_ = clear; }
  // false: open reports no input; the caller reports each, in its own order.
  void setReportInputsAtOpen(bool report) { reportInputsAtOpen_ = report; }
  // A module that calls the host more than `calls` times within one process
  // call is taken as stuck in a loop: the host says so on stderr and ends the
  // program (0, the default: no limit).
  void setCallLimitPerProcess(int64_t calls) { callLimit_ = calls; }

  const std::vector<OlderPin>& pins() const { return pins_; }
  // The DSP pin count the host holds.
  int pinCount() const;
  // The description of a DSP pin; an expanded copy gets the last one's.
  const OlderPin* dspPin(int dsp) const;
  // DSP index of a pin given by description index or name; -1 when none.
  int findDspPin(const std::string& indexOrName) const;

  // --- pin values. Before open they are the starting values; afterwards a
  // change reaches the object as a pin status at the current clock, or at
  // `at` samples from the start when given (not before the current clock).
  void setInput(int dsp, const Signal& signal);
  void setInt(int dsp, int32_t value, int64_t at = -1);
  void setFloat(int dsp, float value, int64_t at = -1);
  void setText(int dsp, const std::string& text, int64_t at = -1);
  // Connected pins answer the is-connected opcode with 1; inputs given a
  // signal count as connected.
  void setConnected(int dsp, bool connected);

  // Sends sample rate and block size, writes every pin variable (buffers,
  // values, texts), sends the open opcode and reads the installed routine.
  // Every input then reports its status at the first sample.
  void open();

  // Runs `samples` samples from the current clock in blocks.
  bool run(int64_t samples, std::string* error = nullptr);
  // Queues an event for the object at `at` samples from the start.
  void queueEvent(int64_t at, int32_t type, int32_t param1, int32_t param2 = 0, intptr_t param3 = 0);
  // Delivers an event at once, with the clock at its time stamp.
  void deliver(older::Event event);
  // Calls the current routine on the current block's buffers.
  void process(int32_t offset, int32_t frames);

  // --- state ---
  int64_t position() const { return now_; }  // samples since the start
  uint32_t clock() const { return clock_; }
  bool sleeping() const { return sleeping_; }
  older::ProcessEntry routine() const { return routine_; }
  float* buffer(int dsp) { return runner_.buffer(dsp); }
  // A sample output's samples since open, as the host heard them.
  std::vector<float> recorded(int dsp) const { return runner_.held(dsp); }

  // --- what the object did (kept with the call log) ---
  const std::vector<OlderStatusReport>& statusReports() const { return statusReports_; }
  const std::vector<uint32_t>& sleepRequests() const { return sleepRequests_; }
  // The routine the host read back on each process-function change.
  const std::vector<older::ProcessEntry>& routineChanges() const { return routineChanges_; }
  const std::vector<uint32_t>& resumes() const { return resumes_; }
  const std::vector<older::PluginHostCall>& pluginHostCalls() const { return pluginHostCalls_; }

  // --- the outside world ---
  void setTransport(const OlderTransport& transport) { transport_.set(transport, clock_); }
  const OlderTransport& transport() const { return transport_.transport(); }
  // The plug-in host the patch runs in; without one, every call answers -1.
  void setPluginHostLatency(int32_t samples) {
    pluginHost_ = true;
    latency_ = samples;
  }

  intptr_t answer(void* record, int32_t opcode, int32_t index, int32_t value, void* pointer,
                  older::Word opt) override;

 private:
  struct PinState {
    int32_t word = 0;  // enum, bool, int; float bit-cast
    std::string text;
    bool connected = false;
  };
  // What the host delivers at a sample: a pin's status (after its new value,
  // when it brings one) or an event as given.
  struct Pending {
    enum class Change { None, Word, Text, Event };
    Change change = Change::None;
    int dsp = -1;
    int32_t status = kStatusChanged;
    int32_t word = 0;
    std::string text;
    older::Event event{};
    std::shared_ptr<const Signal> signal;  // an input's new signal, switched to at delivery
  };

  void created() override;
  void closing() override;
  bool attach(std::string* error) override;
  void edge(int64_t at, int32_t pin, bool streaming, const Signal* replacement) override;
  bool sleepsUntil(int64_t end) const override { return sleeping_ && !pending_.dueBefore(end); }
  void block(int64_t start, int count) override;
  int64_t steadyUntil() const override {
    return !sleeping_ && !clearOutputs_ && routine_ && isCreated() ? pending_.nextAt() : INT64_MIN;
  }
  bool steadyBlock(int64_t start, int count) override;
  // The routine over frames of the current block from offset, nothing marked.
  void call(int32_t offset, int32_t frames);

  void resizeState();
  void writeVariable(int dsp);
  void change(int64_t at, Pending p);
  void apply(const Pending& p);
  void deliverDue();
  bool validPin(int index) const { return index >= 0 && index < static_cast<int>(state_.size()); }
  uint32_t clockAt(int64_t position) const { return startClock_ + static_cast<uint32_t>(position); }

  Runner runner_;
  std::vector<OlderPin> pins_;
  std::vector<int> dspToDescription_;  // for the table's DSP pins
  std::vector<PinState> state_;
  float sampleRate_ = 44100.0f;
  int copies_ = 0;
  int pinCountOverride_ = -1;
  bool opened_ = false;
  uint32_t startClock_ = 0;
  bool clearOutputs_ = false;
  bool reportInputsAtOpen_ = true;
  int64_t callLimit_ = 0;
  int64_t callsInProcess_ = -1;  // -1: not inside a process call

  older::ProcessEntry routine_ = nullptr;
  int64_t now_ = 0;
  uint32_t clock_ = 0;
  bool sleeping_ = false;
  Schedule<Pending> pending_;

  OlderTransportClock transport_;
  bool pluginHost_ = false;
  int32_t latency_ = 0;

  std::vector<OlderStatusReport> statusReports_;
  std::vector<uint32_t> sleepRequests_;
  std::vector<older::ProcessEntry> routineChanges_;
  std::vector<uint32_t> resumes_;
  std::vector<older::PluginHostCall> pluginHostCalls_;
};

}  // namespace host
