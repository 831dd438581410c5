// Window classes, windows and messages: what a GUI object's own window relies
// on, the same on Windows and on the Linux stand-ins.
#include <gtest/gtest.h>

#include <vector>

#include "wb_window.h"

namespace {

// On Windows this is the executable's module handle; elsewhere it is the address of a
// function-local static, which is non-null and stays the same for the whole process.
HINSTANCE instance() {
#if defined(_WIN32)
  return GetModuleHandleW(nullptr);
#else
  static int anchor;
  return reinterpret_cast<HINSTANCE>(&anchor);
#endif
}

// SetUp registers this class before each test and TearDown unregisters it afterwards.
const wchar_t* const kClass = L"WbPlatformTestClass";

// What the procedure saw, and what it answers, for the messages the stand-ins
// promise; Windows sends more, which pass to DefWindowProcW unrecorded.
struct Seen {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  void* createParam;  // WM_NCCREATE and WM_CREATE
};
// These globals are shared between recordingProc and the tests, and SetUp resets all three so no
// test sees another's records or answers.
std::vector<Seen> seen;
LRESULT answerToNcCreate = TRUE;
LRESULT answerToCreate = 0;

// For the two create messages this returns the configured answers; for WM_APP + 1 it returns the
// sum of its parameters, so 7 and 9 give 16.
LRESULT CALLBACK recordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE:
    case WM_CREATE: {
      // For WM_NCCREATE and WM_CREATE, lParam points to a CREATESTRUCTW, so only its
      // lpCreateParams is kept and the recorded lParam is 0.
      void* param = reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams;
      seen.push_back({message, wParam, 0, param});
      return message == WM_NCCREATE ? answerToNcCreate : answerToCreate;
    }
    case WM_DESTROY:
    case WM_NCDESTROY:
    case WM_APP + 1:
      seen.push_back({message, wParam, lParam, nullptr});
      return message == WM_APP + 1 ? static_cast<LRESULT>(wParam + lParam) : 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

// Only the message ids are kept here, so tests can compare the order of messages in one vector.
std::vector<UINT> messages() {
  std::vector<UINT> out;
  for (const Seen& s : seen)
    out.push_back(s.message);
  return out;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    seen.clear();
    answerToNcCreate = TRUE;
    answerToCreate = 0;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = recordingProc;
    windowClass.hInstance = instance();
    windowClass.lpszClassName = kClass;
    // The ASSERT stops the test when registration fails, for example when an earlier test left the
    // class registered.
    ASSERT_NE(0, RegisterClassW(&windowClass));
  }
  void TearDown() override { EXPECT_TRUE(UnregisterClassW(kClass, instance())); }

  HWND create(void* param) {
    // Using HWND_MESSAGE as the parent makes a message-only window, which is never shown.
    return CreateWindowExW(0, kClass, L"", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, instance(), param);
  }
};

TEST_F(WindowTest, AWindowsLifeReachesItsClassProcedure) {
  int param = 0;
  HWND window = create(&param);
  ASSERT_NE(nullptr, window);
  EXPECT_TRUE(IsWindow(window));
  ASSERT_EQ((std::vector<UINT>{WM_NCCREATE, WM_CREATE}), messages());
  EXPECT_EQ(&param, seen[0].createParam);
  EXPECT_EQ(&param, seen[1].createParam);

  seen.clear();
  EXPECT_EQ(16, SendMessageW(window, WM_APP + 1, 7, 9));
  ASSERT_EQ(1u, seen.size());
  EXPECT_EQ(7u, seen[0].wParam);
  EXPECT_EQ(9, seen[0].lParam);

  seen.clear();
  EXPECT_TRUE(DestroyWindow(window));
  EXPECT_EQ((std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}), messages());
  EXPECT_FALSE(IsWindow(window));
  seen.clear();
  // After DestroyWindow, SendMessageW to the dead handle returns 0 and a second DestroyWindow
  // fails.
  EXPECT_EQ(0, SendMessageW(window, WM_APP + 1, 7, 9));
  EXPECT_FALSE(DestroyWindow(window));
  EXPECT_TRUE(seen.empty()) << "a destroyed window takes no message";
}

TEST_F(WindowTest, AProcedureCanRefuseTheWindow) {
  struct Row {
    const char* name;
    LRESULT ncCreate, create;
    std::vector<UINT> messages;
  };
  // A refusal at WM_NCCREATE skips WM_CREATE, while a refusal at WM_CREATE still gets
  // WM_NCDESTROY; in neither row does WM_DESTROY arrive.
  const Row rows[] = {
      {"WM_NCCREATE answers 0", FALSE, 0, {WM_NCCREATE, WM_NCDESTROY}},
      {"WM_CREATE answers -1", TRUE, -1, {WM_NCCREATE, WM_CREATE, WM_NCDESTROY}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    seen.clear();
    answerToNcCreate = row.ncCreate;
    answerToCreate = row.create;
    EXPECT_EQ(nullptr, create(nullptr));
    EXPECT_EQ(row.messages, messages());
  }
}

TEST_F(WindowTest, AClassIsKnownByInstanceAndNameAndGoesOnlyWithoutWindows) {
  WNDCLASSW again{};
  again.lpfnWndProc = DefWindowProcW;
  again.hInstance = instance();
  again.lpszClassName = kClass;
  EXPECT_EQ(0, RegisterClassW(&again)) << "the pair is taken";

  WNDCLASSW found{};
  ASSERT_TRUE(GetClassInfoW(instance(), kClass, &found));
  EXPECT_EQ(&recordingProc, found.lpfnWndProc);
  EXPECT_FALSE(GetClassInfoW(instance(), L"WbPlatformTestNoClass", &found));

  HWND window = create(nullptr);
  ASSERT_NE(nullptr, window);
  EXPECT_FALSE(UnregisterClassW(kClass, instance())) << "a window of the class is alive";
  DestroyWindow(window);
  EXPECT_TRUE(UnregisterClassW(kClass, instance()));
  EXPECT_FALSE(GetClassInfoW(instance(), kClass, &found));
  EXPECT_EQ(nullptr, create(nullptr)) << "no class, no window";
  // The test has unregistered the class itself, so it registers it again here to let TearDown's
  // unregistration succeed.
  SetUp();  // for TearDown
}

TEST_F(WindowTest, UserDataHandsBackWhatItReplaces) {
  HWND window = create(nullptr);
  ASSERT_NE(nullptr, window);
  EXPECT_EQ(0, GetWindowLongPtrW(window, GWLP_USERDATA));
  // SetWindowLongPtrW returns the value it replaces, and a new window's user data starts at 0.
  EXPECT_EQ(0, SetWindowLongPtrW(window, GWLP_USERDATA, 1234));
  EXPECT_EQ(1234, SetWindowLongPtrW(window, GWLP_USERDATA, 5678));
  EXPECT_EQ(5678, GetWindowLongPtrW(window, GWLP_USERDATA));
  DestroyWindow(window);
}

}  // namespace
