// The library's GUI modules, registered at load in this order. Every one is
// a GUI object only, so creating any as a DSP object answers unsupported.
#include "bool_int_routing.h"
#include "control_reset.h"
#include "drawn_modules.h"
#include "float_display.h"
#include "float_routing.h"
#include "preset_and_command.h"
#include "selectors.h"
#include "steppers.h"
#include "text_tools.h"
#include "triggered_values.h"

namespace vontrel {
namespace {

using wbmi::registerGuiCreator;

// One translation unit, so the initialisers run in the order written.
const int32_t registrations[] = {
    registerGuiCreator(u"My KVO FloatHi", KvoFloathiGui::create),
    registerGuiCreator(u"My JY Increment3", JYIncrement3Gui::create),
    registerGuiCreator(u"KVO Preset Manager", PatchManagerGui::create),
    registerGuiCreator(u"KVO PValInit", PValInit::create),
    registerGuiCreator(u"JY System Command", JYSystemCommandGui::create),
    registerGuiCreator(u"My JY Float Incr", JyFloatIncrGui::create),
    registerGuiCreator(u"My JY Load Float", JyLoadFloatGui::create),
    registerGuiCreator(u"My JY Mouse Down Value", JyMouseDownValueGui::create),
    registerGuiCreator(u"My JY Switch Menu 4x", JySwitchMenu4xGui::create),
    registerGuiCreator(u"WB Test Transparency", TestTransparencyGui::create),
    registerGuiCreator(u"My KVO Bool Redirect", KvoBoolRedirectGui::create),
    registerGuiCreator(u"My KVO Bool Redirect Lp1w", KvoBoolRedirectLp1wGui::create),
    registerGuiCreator(u"My KVO Bool Split", KvoBoolSplitGui::create),
    registerGuiCreator(u"My KVO Bool swap", KvoBoolSwapGui::create),
    registerGuiCreator(u"My KVO Control Reset", KvoControlResetGui::create),
    registerGuiCreator(u"My KVO FixedGUI", KvoFixedguiGui::create),
    registerGuiCreator(u"My KVO Float Redirect1w", KvoFloatRedirect1wGui::create),
    registerGuiCreator(u"My KVO Float Redirect", KvoFloatRedirectGui::create),
    registerGuiCreator(u"My KVO FloatSplitter", KvoFloatsplitterGui::create),
    // Known to hosts under this name, though it moves floats.
    registerGuiCreator(u"My KVO Text Tools3", KvoFloatUpdateGui::create),
    registerGuiCreator(u"My KVO Int BPM3 CRR", KvoIntBpm3CrrGui::create),
    registerGuiCreator(u"My KVO Int ZmArpOR CRR", KvoIntZmArpORCrrGui::create),
    registerGuiCreator(u"My KVO Int CRR", KvoIntCrrGui::create),
    registerGuiCreator(u"My KVO Int-R1way", KvoIntr1wayGui::create),
    registerGuiCreator(u"My KVO Int Scaller", KvoIntScallerGui::create),
    registerGuiCreator(u"My KVO IntSplitter", KvoIntsplitterGui::create),
    registerGuiCreator(u"My KVO Multistep CRR", KvoMultistepCrrGui::create),
    registerGuiCreator(u"KVO Oct Ctrl", KvoOctCtrlGui::create),
    registerGuiCreator(u"My KVO Pan Ctrl", KvoPanCtrlGui::create),
    registerGuiCreator(u"My KVO RCtrl9", KvoRctrl9Gui::create),
    registerGuiCreator(u"My KVO RCtrl", KvoRctrlGui::create),
    registerGuiCreator(u"My KVO RCtrlSync", KvoRctrlSyncGui::create),
    // The trailing blank is part of the identifier.
    registerGuiCreator(u"My KVO Selectable Int to Bool ", KvoSelectableIntToBoolGui::create),
    registerGuiCreator(u"My KVO Text Merge", KvoTextMergeGui::create),
    registerGuiCreator(u"My KVO Text Redirect", KvoTextRedirectGui::create),
    registerGuiCreator(u"My KVO Text Tools24", KvoTextTools24Gui::create),
    registerGuiCreator(u"My KVO Text Tools", KvoTextToolsGui::create),
    registerGuiCreator(u"My KVO Text Update24", KvoTextUpdate24Gui::create),
    // Known to hosts under this name, though it is the 8-input text update.
    registerGuiCreator(u"My KVO Text Tools2", KvoTextUpdateGui::create),
    registerGuiCreator(u"My JY Toss Anim", TossGui::create),
};

}  // namespace
}  // namespace vontrel
