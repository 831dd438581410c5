// `wbhost demo` section for Vontrel.dll's drawn modules: each painted once
// with its pins set, as a PNG file on Windows and as its GDI+ display list
// elsewhere, then one tick of the shared timer at the module's frame rate.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "cli_gui.h"
#include "demo.h"
#include "newest_library.h"
#include "newest_gui_host.h"
#include "paint_surface.h"

namespace host::cli {
namespace {

struct Picture {
  const char16_t* moduleId;
  const char* file;  // in the demo folder, on Windows
  const char* what;
  int width, height;
  int layout[4];  // as arrange passes them: top, bottom, left, right
  std::vector<std::pair<int32_t, PinValue>> pins;
};

bool paintPicture(NewestLibrary& lib, const Picture& p, const std::string& dir) {
  const std::string name = toUtf8(p.moduleId);
  GuiHost guiHost;
  GuiModule module;
  if (int32_t status = module.create(lib, p.moduleId, guiHost); status != kResultOk) {
    fail("cannot create GUI module '" + name + "' (status " + std::to_string(status) + ")");
    return false;
  }
  for (const auto& [pin, value] : p.pins)
    module.setAndNotify(pin, value);
  module.arrange(p.layout[0], p.layout[1], p.layout[2], p.layout[3]);
  PaintSurface surface(p.width, p.height);
  if (!surface.ok() || surface.paint(module) != kResultOk) {
    fail(name + ": the paint failed");
    return false;
  }
  if (!showPicture(surface, dir + "/" + p.file, "\"" + name + "\", " + p.what))
    return false;

  // Pin 0 sets the shared timer's rate; every tick asks the host to redraw.
  module.setAndNotify(0, PinValue::real(25.0f));
  module.activate();
  guiHost.clearCalls();
  const bool ticked = pumpTimerTick(2000);
  module.deactivate();
  std::printf("  at 25 frames a second, one tick of the shared timer: %s\n",
              !ticked                    ? "none came"
              : guiHost.calls().empty() ? "nothing asked"
                                        : guiHost.calls().front().describe().c_str());
  return ticked && !guiHost.calls().empty();
}

int drawnSection(const std::string& outDir) {
  NewestLibrary lib;
  if (!openBeside(lib, "Vontrel.dll") || !makeFolder(outDir))
    return kExitFailure;
  GdiplusSession gdiplus;
  if (!gdiplus.ok())
    return fail("GDI+ does not start");

  const Picture pictures[] = {
      {u"WB Test Transparency", "vontrel-test-transparency.png",
       "an orange arc 6 wide, start 0.25 and sweep 0.9 (its end held at 280 degrees)", 120, 120,
       {0, 120, 0, 120},
       {{100, PinValue::real(6.0f)}, {101, PinValue::integer(255)}, {102, PinValue::integer(128)},
        {103, PinValue::integer(0)}, {1, PinValue::real(0.25f)}, {2, PinValue::real(0.9f)}}},
      {u"My JY Toss Anim", "vontrel-toss-anim.png", "its fixed triangle in blue, 3 wide", 80, 110,
       {0, 110, 0, 80},
       {{100, PinValue::real(3.0f)}, {101, PinValue::integer(32)}, {102, PinValue::integer(64)},
        {103, PinValue::integer(224)}}},
  };
  return renderEach(pictures, [&](const Picture& p) { return paintPicture(lib, p, outDir); });
}

const Registrar demoSection("drawn", drawnSection);

}  // namespace
}  // namespace host::cli
