// The library's sixteen modules, registered at load in this order. None has
// a GUI object, so creating any of them as a GUI answers unsupported.
#include "arithmetic_modules.h"
#include "curve_modules.h"
#include "router_modules.h"

namespace ostrand {

using wbmi::registerDspCreator;

int32_t JyBpSeq::registration = registerDspCreator(u"My Jy BpSeq", createPackModule<JyBpSeq>);
int32_t JyDspClamp::registration = registerDspCreator(u"My JY DSP", createPackModule<JyDspClamp>);
int32_t JyExp2::registration = registerDspCreator(u"My JY Exp2", createPackModule<JyExp2>);
int32_t JyFoldback2::registration = registerDspCreator(u"My Jy Foldback2", createPackModule<JyFoldback2>);
int32_t JyGateSwitchLogic::registration =
    registerDspCreator(u"My JY GateSwitch Logic", createPackModule<JyGateSwitchLogic>);
int32_t JyIntToIndex::registration = registerDspCreator(u"My JY Int to Index", createPackModule<JyIntToIndex>);
int32_t JyKeyzone::registration = registerDspCreator(u"My JY Keyzone", createPackModule<JyKeyzone>);
int32_t JyMidiTranspose::registration =
    registerDspCreator(u"My JY MIDI Transpose", createPackModule<JyMidiTranspose>);
int32_t JyVolts2Hz::registration = registerDspCreator(u"My JY Volts2Hz", createPackModule<JyVolts2Hz>);
int32_t KvoLpFilter::registration = registerDspCreator(u"KVO LP Filter", createPackModule<KvoLpFilter>);
int32_t KvoMath::registration = registerDspCreator(u"My KVO Math", createPackModule<KvoMath>);
// Two blanks after "My": hosts know the module by this exact text.
int32_t KvoMax::registration = registerDspCreator(u"My  KVO Max", createPackModule<KvoMax>);
int32_t KvoMultiply::registration = registerDspCreator(u"My KVO Multiply", createPackModule<KvoMultiply>);
int32_t KvoNormalize::registration = registerDspCreator(u"My KVO - Normalize", createPackModule<KvoNormalize>);
int32_t KvoKutoptimus::registration = registerDspCreator(u"My KVO Kutoptimus", createPackModule<KvoKutoptimus>);
int32_t KvoRescaler::registration = registerDspCreator(u"My KVO Rescaler", createPackModule<KvoRescaler>);

}  // namespace ostrand
