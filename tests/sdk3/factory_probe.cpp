// Probe modules for the factory tests. Each object answers slot 3 with its
// kind, so the host can tell which create function made it.
#include <stdexcept>

#include "mp_sdk_common.h"

using namespace wbmi;

namespace {

class Probe : public IMpUnknown {
 public:
  Probe(IMpUnknown* host, int32_t kind) : kind_(kind) {
    // Hold a host interface for the object's life, as real modules do.
    if (host)
      host->queryInterface(MP_IID_UNKNOWN, reinterpret_cast<void**>(&host_));
  }
  virtual int32_t MP_STDCALL kind() { return kind_; }
  int32_t MP_STDCALL queryInterface(const MpGuid& iid, void** object) override {
    if (!object)
      return MP_RESULT_FAIL;
    if (iid == MP_IID_UNKNOWN) {
      *object = this;
      addRef();
      return MP_RESULT_OK;
    }
    *object = nullptr;
    return MP_RESULT_UNSUPPORTED;
  }
  int32_t MP_STDCALL addRef() override { return ++refCount_; }
  int32_t MP_STDCALL release() override {
    if (--refCount_ == 0) {
      delete this;
      return 0;
    }
    return refCount_;
  }
  virtual ~Probe() {
    if (host_)
      host_->release();
  }

 private:
  int32_t kind_;
  int32_t refCount_ = 0;
  IMpUnknown* host_ = nullptr;
};

template <int32_t Kind>
IMpUnknown* make(IMpUnknown* host) {
  return new Probe(host, Kind);
}

IMpUnknown* makeThrowing(IMpUnknown*) { throw std::runtime_error("host Interfaces not supported"); }
IMpUnknown* makeNull(IMpUnknown*) { return nullptr; }

const int32_t r1 = registerDspCreator(u"Probe Both", make<1>);
const int32_t r2 = registerGuiCreator(u"Probe Both", make<2>);
const int32_t r3 = registerDspCreator(u"Probe Dsp", make<3>);
const int32_t r4 = registerDspCreator(u"Probe Twice", make<5>);
const int32_t r5 = registerDspCreator(u"Probe Twice", make<4>);
const int32_t r6 = registerDspCreator(u"Probe Throws", makeThrowing);
const int32_t r7 = registerDspCreator(u"Probe Null", makeNull);
const int32_t r8 = registerCreator(u"Probe Other", 7, make<6>);  // any sub-type but 0 is the GUI slot
const int32_t r9 = registerGuiCreator(u"Probe GuiFirst", make<8>);
const int32_t r10 = registerCreator(u"Probe GuiFirst", MP_SUB_TYPE_DSP, make<7>);

}  // namespace
