// The library's modules, registered at load in this order. None has a GUI
// object, so creating any of them as a GUI answers unsupported.
#include "curve_modules.h"

namespace ostrand {

using wbmi::registerDspCreator;

int32_t JyExp2::registration = registerDspCreator(u"My JY Exp2", createPackModule<JyExp2>);
int32_t JyFoldback2::registration = registerDspCreator(u"My Jy Foldback2", createPackModule<JyFoldback2>);
int32_t JyVolts2Hz::registration = registerDspCreator(u"My JY Volts2Hz", createPackModule<JyVolts2Hz>);
int32_t KvoLpFilter::registration = registerDspCreator(u"KVO LP Filter", createPackModule<KvoLpFilter>);
int32_t KvoMath::registration = registerDspCreator(u"My KVO Math", createPackModule<KvoMath>);

}  // namespace ostrand
