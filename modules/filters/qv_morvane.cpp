// QV_Morvane: a 4-stage ladder filter with 27 output mixes.
#include "filter_module.h"
#include "ladder.h"

namespace {

class QV_Morvane final : public filters::FilterModule<filters::FourPoleLadder> {
 public:
  using FilterModule::FilterModule;
};

const int32_t registered = wbmi::registerDspCreator(u"QV_Morvane", wbmi::createModule<QV_Morvane>);

}  // namespace
