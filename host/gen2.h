// The host side of the older generation: a loaded library, its module
// description and pin table, and the DSP object driver that answers every
// host opcode and runs the object block by block, delivering each event
// when the sample clock equals its time stamp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gen2_abi.h"
#include "library.h"
#include "signals.h"

namespace host {

class Gen2Dsp;

// One description of a module's pin table, as the host keeps it.
struct Gen2Pin {
  int index = 0;         // description index
  int dspIndex = -1;     // rank among the DSP pins; -1: only between host and GUI
  int32_t direction = gen2::kIn;
  int32_t datatype = gen2::kEnum;
  int32_t flags = 0;
  std::string name;
  bool hasDefault = false;
  std::string defaultText;
  bool hasList = false;
  std::string listOrRange;
  void* variable = nullptr;  // in the object the table was read from
};

struct Gen2ModuleInfo {
  std::string name, identifier, about;
  int32_t moduleFlags = 0, moduleFlags2 = 0, kitVersion = 0;
};

// One call a module object made to the host.
struct Gen2Call {
  int32_t opcode, index, value;
  intptr_t pointer;
  gen2::Word opt;
  uint32_t clock;  // the host's sample clock at the call (DSP side)
  float optFloat() const { return gen2::floatOf(opt); }
  std::string describe() const;  // one line for people
};

// Something that answers host calls for the records it registered.
class Gen2Peer {
 public:
  virtual intptr_t answer(void* record, int32_t opcode, int32_t index, int32_t value, void* pointer,
                          gen2::Word opt) = 0;

 protected:
  ~Gen2Peer() = default;
};

namespace gen2 {
// The callback the host hands to makeModule. Calls for a record not yet known
// (a constructor asking the host) go to the peer being created.
intptr_t hostCallback(void* record, int32_t opcode, int32_t index, int32_t value, void* pointer, Word opt);
void registerPeer(const void* record, Gen2Peer* peer);
void unregisterPeer(const void* record);
// makeModule through the peer that answers the new object's calls.
void* makeFor(Gen2Peer* peer, MakeModule make, int32_t kind, int32_t hostValue);
// The description table of a DSP object, read with WB_MOD_GET_PIN_PROPERTIES
// from index 0 until the module answers 0.
std::vector<Gen2Pin> readPinTable(ModuleRecord* record);
// An enumeration list's values by item ("A,B=5,C": 0, 5, 6); false when an
// item's value is not a number.
bool enumValue(const std::string& list, const std::string& item, int32_t* value);
}  // namespace gen2

class Gen2Library {
 public:
  Gen2Library() = default;
  Gen2Library(const Gen2Library&) = delete;
  Gen2Library& operator=(const Gen2Library&) = delete;

  // Loads the library, reads its description (index 0) and its pin table
  // (through a DSP object made and closed for the purpose).
  bool open(const std::string& path, std::string* error);
  void close();
  Library& library() { return library_; }

  int32_t getModuleProperties(int32_t index, void* properties) const;
  void* makeModule(int32_t index, int32_t kind, gen2::Callback callback, int32_t hostValue) const;
  gen2::MakeModule maker() const { return make_; }

  const Gen2ModuleInfo& info() const { return info_; }
  const std::vector<Gen2Pin>& pins() const { return pins_; }
  // Description index of a pin given by index or name; -1 when none.
  int findPin(const std::string& indexOrName) const;

  // The host's list of copies of this module: live DSP objects, oldest first.
  std::vector<Gen2Dsp*>& clones() { return clones_; }

 private:
  Library library_;
  gen2::GetModuleProperties properties_ = nullptr;
  gen2::MakeModule make_ = nullptr;
  Gen2ModuleInfo info_;
  std::vector<Gen2Pin> pins_;
  std::vector<Gen2Dsp*> clones_;
};

// The transport and tempo the host reports (WB_HOST_GET_TIME_INFO).
struct Gen2Transport {
  bool available = true;   // false: the host answers no record
  bool playing = false;
  double position = 0.0;   // quarter notes at the clock the transport was set at
  double tempo = 120.0;
  int32_t numerator = 4;
  int32_t denominator = 4;
};

// A pin status a module sent for one of its outputs.
struct Gen2StatusReport {
  int pin;           // DSP index
  int32_t status;
  uint32_t from;     // the sample clock from which it applies
  uint32_t at;       // the host's clock when it was sent
};

// One DSP object. Pins are named by DSP index, as the protocol names them.
class Gen2Dsp : public Gen2Peer {
 public:
  explicit Gen2Dsp(Gen2Library& library);
  Gen2Dsp(const Gen2Dsp&) = delete;
  Gen2Dsp& operator=(const Gen2Dsp&) = delete;
  virtual ~Gen2Dsp();

  // makeModule kind 1, then this object's own pin table.
  bool create(std::string* error, int32_t hostValue = 0);
  // WB_MOD_CLOSE (its answer); the object is gone afterwards.
  intptr_t close();
  bool isCreated() const { return record_ != nullptr; }
  gen2::ModuleRecord* record() const { return record_; }
  Gen2Library& library() { return library_; }
  const Gen2Library& library() const { return library_; }
  intptr_t dispatch(int32_t opcode, int32_t index = 0, int32_t value = 0, void* pointer = nullptr,
                    gen2::Word opt = 0);

  // --- set-up, before open ---
  void setSampleRate(float rate) { sampleRate_ = rate; }
  void setBlockSize(int size) { blockSize_ = size > 0 ? size : 1; }
  float sampleRate() const { return sampleRate_; }
  int blockSize() const { return blockSize_; }
  // Copies of an expandable last pin beyond the one the table describes.
  void setExpandedCopies(int copies);
  // What WB_HOST_GET_PIN_COUNT answers, instead of the table's DSP pins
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

  const std::vector<Gen2Pin>& pins() const { return pins_; }
  // The DSP pin count the host holds (after open: what it answered).
  int pinCount() const;
  // The description of a DSP pin; an expanded copy gets the last one's.
  const Gen2Pin* dspPin(int dsp) const;
  // DSP index of a pin given by description index or name; -1 when none.
  int findDspPin(const std::string& indexOrName) const;

  // --- pin values. Before open they are the starting values; afterwards a
  // change reaches the object as a pin status at the current clock, or at
  // `at` samples from the start when given (not before the current clock).
  void setInput(int dsp, const Signal& signal);
  void setInt(int dsp, int32_t value, int64_t at = -1);
  void setFloat(int dsp, float value, int64_t at = -1);
  void setText(int dsp, const std::string& text, int64_t at = -1);
  // Connected pins answer WB_HOST_IS_PIN_CONNECTED with 1; inputs given a
  // signal count as connected.
  void setConnected(int dsp, bool connected);

  // Sends sample rate and block size, writes every pin variable (buffers,
  // values, texts), sends WB_MOD_OPEN and reads the installed routine. Every
  // input then reports its status at the first sample.
  void open();

  // Runs `samples` samples from the current clock in blocks.
  void run(int64_t samples);
  // Queues an event for the object at `at` samples from the start.
  void queueEvent(int64_t at, int32_t type, int32_t param1, int32_t param2 = 0, intptr_t param3 = 0);
  // Delivers an event at once, with the clock at its time stamp.
  void deliver(gen2::Event event);
  // Calls the current routine on the current block's buffers.
  void process(int32_t offset, int32_t frames);

  // --- state ---
  int64_t position() const { return position_; }  // samples since the start
  uint32_t clock() const { return clock_; }
  bool sleeping() const { return sleeping_; }
  gen2::ProcessEntry routine() const { return routine_; }
  float* buffer(int dsp);
  // Every sample output's samples since open, as the host read them.
  const std::vector<float>& recorded(int dsp) const;

  // --- what the object did ---
  const std::vector<Gen2Call>& calls() const { return calls_; }
  std::vector<Gen2Call> callsOf(int32_t opcode) const;
  void clearCalls() { calls_.clear(); }
  const std::vector<Gen2StatusReport>& statusReports() const { return statusReports_; }
  const std::vector<uint32_t>& sleepRequests() const { return sleepRequests_; }
  // The routine the host read back on each WB_HOST_PROCESS_FUNCTION_CHANGED.
  const std::vector<gen2::ProcessEntry>& routineChanges() const { return routineChanges_; }
  const std::vector<uint32_t>& resumes() const { return resumes_; }
  const std::vector<gen2::PluginHostCall>& pluginHostCalls() const { return pluginHostCalls_; }

  // --- the outside world ---
  void setTransport(const Gen2Transport& transport);
  const Gen2Transport& transport() const { return transport_; }
  // The plug-in host the patch runs in; without one, every call answers -1.
  void setPluginHostLatency(int32_t samples) {
    pluginHost_ = true;
    latency_ = samples;
  }

  intptr_t answer(void* record, int32_t opcode, int32_t index, int32_t value, void* pointer,
                  gen2::Word opt) override;

 private:
  struct PinState {
    std::vector<float> buffer;    // sample pins
    Signal signal;
    bool hasSignal = false;
    int32_t word = 0;             // enum, bool, int; float bit-cast
    std::string text;
    bool connected = false;
    std::vector<float> recorded;
  };
  // Something the host delivers at a sample: a pin change (the new value
  // first, then its status) or an event as given.
  struct Pending {
    enum class Change { None, Word, Text, Signal };
    int64_t at = 0;
    uint64_t order = 0;
    bool isEvent = false;
    gen2::Event event{};
    int dsp = -1;
    int32_t status = gen2::kChanged;
    Change change = Change::None;
    int32_t word = 0;
    std::string text;
    Signal signal;
  };

  void resizeState();
  void writeVariable(int dsp);
  void renderInput(int dsp, int from);
  void change(Pending p);
  void schedule(Pending p);
  void scheduleSignal(int dsp, const Signal& signal, int64_t at);
  void apply(Pending& p);
  void deliverDue();
  int64_t nextDue() const;
  intptr_t nextClone(const void* record) const;
  uint32_t clockAt(int64_t position) const { return startClock_ + static_cast<uint32_t>(position); }
  const gen2::TimeInfo* timeInfo();

  Gen2Library& library_;
  gen2::ModuleRecord* record_ = nullptr;
  std::vector<Gen2Pin> pins_;
  std::vector<int> dspToDescription_;  // for the table's DSP pins
  std::vector<PinState> state_;
  float sampleRate_ = 44100.0f;
  int blockSize_ = 64;
  int copies_ = 0;
  int pinCountOverride_ = -1;
  bool opened_ = false;
  uint32_t startClock_ = 0;
  bool clearOutputs_ = false;
  bool reportInputsAtOpen_ = true;
  int64_t callLimit_ = 0;
  int64_t callsInProcess_ = -1;  // -1: not inside a process call

  gen2::ProcessEntry routine_ = nullptr;
  int64_t position_ = 0;
  int64_t blockStart_ = 0;
  uint32_t clock_ = 0;
  bool sleeping_ = false;
  std::vector<Pending> pending_;
  uint64_t order_ = 0;

  Gen2Transport transport_;
  uint32_t transportClock_ = 0;
  gen2::TimeInfo timeInfo_{};
  bool pluginHost_ = false;
  int32_t latency_ = 0;

  std::vector<Gen2Call> calls_;
  std::vector<Gen2StatusReport> statusReports_;
  std::vector<uint32_t> sleepRequests_;
  std::vector<gen2::ProcessEntry> routineChanges_;
  std::vector<uint32_t> resumes_;
  std::vector<gen2::PluginHostCall> pluginHostCalls_;
};

// Starting value of a pin from its default text: enum and int as integers
// (an enum default may also name an item), bool as a number or "true", float
// as is, sample inputs in volts (one tenth: "120" is 12.0).
int32_t gen2DefaultWord(const Gen2Pin& pin);
float gen2DefaultSample(const Gen2Pin& pin);

}  // namespace host
