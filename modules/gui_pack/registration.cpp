// The library's GUI modules, registered at load in this order; modules still
// to come take their places between these, keeping it. Every one is a GUI
// object only, so creating any as a DSP object answers unsupported.
#include "bool_int_routing.h"
#include "drawn_modules.h"
#include "float_routing.h"
#include "preset_and_command.h"

namespace vontrel {
namespace {

using wbmi::registerGuiCreator;

// One translation unit, so the initialisers run in the order written.
const int32_t registrations[] = {
    registerGuiCreator(u"KVO Preset Manager", PatchManagerGui::create),
    registerGuiCreator(u"JY System Command", JYSystemCommandGui::create),
    registerGuiCreator(u"WB Test Transparency", TestTransparencyGui::create),
    registerGuiCreator(u"My KVO Bool Redirect", KvoBoolRedirectGui::create),
    registerGuiCreator(u"My KVO Bool Redirect Lp1w", KvoBoolRedirectLp1wGui::create),
    registerGuiCreator(u"My KVO Bool Split", KvoBoolSplitGui::create),
    registerGuiCreator(u"My KVO Bool swap", KvoBoolSwapGui::create),
    registerGuiCreator(u"My KVO FixedGUI", KvoFixedguiGui::create),
    registerGuiCreator(u"My KVO Float Redirect1w", KvoFloatRedirect1wGui::create),
    registerGuiCreator(u"My KVO Float Redirect", KvoFloatRedirectGui::create),
    registerGuiCreator(u"My KVO FloatSplitter", KvoFloatsplitterGui::create),
    // Known to hosts under this name, though it moves floats.
    registerGuiCreator(u"My KVO Text Tools3", KvoFloatUpdateGui::create),
    registerGuiCreator(u"My KVO Int-R1way", KvoIntr1wayGui::create),
    registerGuiCreator(u"My KVO Int Scaller", KvoIntScallerGui::create),
    registerGuiCreator(u"My KVO IntSplitter", KvoIntsplitterGui::create),
    // The trailing blank is part of the identifier.
    registerGuiCreator(u"My KVO Selectable Int to Bool ", KvoSelectableIntToBoolGui::create),
    registerGuiCreator(u"My JY Toss Anim", TossGui::create),
};

}  // namespace
}  // namespace vontrel
