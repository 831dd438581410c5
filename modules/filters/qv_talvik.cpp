// QV_Talvik: a 2-pole state-variable filter with six outputs.
#include "filter_module.h"
#include "state_variable_filter.h"

namespace {

class QV_Talvik final : public filters::FilterModule<filters::StateVariableFilter> {
 public:
  using FilterModule::FilterModule;
};

const int32_t registered = wbmi::registerDspCreator(u"QV_Talvik", wbmi::createModule<QV_Talvik>);

}  // namespace
