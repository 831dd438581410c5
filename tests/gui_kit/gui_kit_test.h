// The fixture of the GUI kit tests: the probe library, a recording host and
// one module created on it.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "newest_library.h"
#include "newest_gui_host.h"
#include "paint_surface.h"

using strings = std::vector<std::string>;

class GuiKitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(lib_.open(host::besideExecutable("wbtest_gui.dll"), &error)) << error;
  }
  void TearDown() override {
    module_.release();
    EXPECT_EQ(0, host_.refCount()) << "host references not given back";
  }

  // A fresh module in place of the last one, with no calls recorded yet.
  void create(const char16_t* id) {
    module_.release();
    ASSERT_EQ(host::kResultOk, module_.create(lib_, id, host_)) << host::toUtf8(id);
    host_.clearCalls();
  }

  // The sends since the last clear, each read as its pin's type; taken, so
  // the next call sees only newer ones.
  strings sentAs(const std::map<int32_t, char>& types) {
    strings out;
    for (const host::GuiCall& call : host_.sends()) {
      auto t = types.find(call.pinId);
      out.push_back(call.describe(t == types.end() ? 0 : t->second));
    }
    host_.clearCalls();
    return out;
  }

  host::NewestLibrary lib_;
  host::GuiHost host_;
  host::GuiModule module_;
};
