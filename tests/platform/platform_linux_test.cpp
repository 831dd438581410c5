// The Linux stand-ins for window-less timers, GDI+ and the shell.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "display_list_lines.h"
#include "wb_clock.h"
#include "wb_gdiplus.h"
#include "wb_platform_linux.h"
#include "wb_rand.h"
#include "wb_windows.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;
namespace timers = platform::timers;
namespace gdi = platform::gdiplus;

namespace {

// Tests share one process-wide timer list: each kills what it started.
class TimerTest : public ::testing::Test {
 protected:
  // Empties the shared call history so that indexes such as calls()[2] count only this test's
  // calls.
  void SetUp() override { timers::clearCalls(); }
  void TearDown() override {
    // Kills any timer a test left running, so the next test's active() count starts from zero.
    for (const auto& t : timers::active())
      KillTimer(nullptr, t.id);
  }

  // Shared timer procedure. It checks what the scheduler passes in: no window, WM_TIMER, and the
  // virtual time truncated to a DWORD. It then records which id fired.
  static void CALLBACK count(HWND window, UINT message, UINT_PTR id, DWORD time) {
    EXPECT_EQ(nullptr, window);
    EXPECT_EQ(static_cast<UINT>(WM_TIMER), message);
    EXPECT_EQ(static_cast<DWORD>(timers::now()), time);
    fired.push_back(id);
  }
  // Inline static, so it needs no separate definition; each test that reads it clears it first.
  static inline std::vector<UINT_PTR> fired;
};

TEST_F(TimerTest, PeriodsAreKeptInTheSystemsRange) {
  struct Row {
    UINT asked;
    UINT kept;
  };
  // Periods under 10 ms are raised to 10, and anything above 0x7FFFFFFF is lowered to it. For
  // example, 0 becomes 10 and 0x80000000 becomes 0x7FFFFFFF.
  const Row rows[] = {{0, 10}, {9, 10}, {10, 10}, {50, 50}, {0x7FFFFFFF, 0x7FFFFFFF}, {0x80000000u, 0x7FFFFFFF}};
  for (const Row& row : rows) {
    UINT_PTR id = SetTimer(nullptr, 0, row.asked, count);
    ASSERT_NE(0u, id);
    auto active = timers::active();
    ASSERT_EQ(1u, active.size());
    EXPECT_EQ(row.kept, active[0].elapseMs) << "asked " << row.asked;
    // The due time is the current virtual time plus the kept period, not the requested one.
    EXPECT_EQ(timers::now() + row.kept, active[0].dueMs);
    EXPECT_TRUE(KillTimer(nullptr, id));
  }
}

TEST_F(TimerTest, IdsAndWindows) {
  UINT_PTR a = SetTimer(nullptr, 0, 50, count);
  UINT_PTR b = SetTimer(nullptr, 0, 50, count);
  EXPECT_NE(0u, a);
  EXPECT_NE(a, b);
  // Setting a running id again replaces its period and returns the same id, so two timers remain.
  EXPECT_EQ(a, SetTimer(nullptr, a, 80, count)) << "a running id is replaced, not doubled";
  EXPECT_EQ(2u, timers::active().size());
  UINT_PTR c = SetTimer(nullptr, 0xBEEF, 50, count);
  EXPECT_NE(0u, c) << "an id that is not running starts a new timer";
  EXPECT_EQ(3u, timers::active().size());
  // Any non-null window handle is refused with 0, since only window-less timers exist here.
  EXPECT_EQ(0u, SetTimer(reinterpret_cast<HWND>(uintptr_t{0x40}), 0, 50, count)) << "there are no windows here";
  EXPECT_FALSE(KillTimer(reinterpret_cast<HWND>(uintptr_t{0x40}), a));
  EXPECT_TRUE(KillTimer(nullptr, a));
  EXPECT_FALSE(KillTimer(nullptr, a)) << "already killed";
  EXPECT_FALSE(KillTimer(nullptr, 0));
  // The nine calls are five SetTimer calls (including the refused one with a window) and four
  // KillTimer calls. Both successful and failed calls are recorded. Index 2 is the call that
  // replaced a's period with 80 ms.
  ASSERT_EQ(9u, timers::calls().size());
  EXPECT_EQ(timers::Call::Kind::Set, timers::calls()[2].kind);
  EXPECT_EQ(80u, timers::calls()[2].elapseMs);
  EXPECT_EQ(a, timers::calls()[2].result);
}

TEST_F(TimerTest, AdvanceFiresAtEveryDueTime) {
  fired.clear();
  uint64_t start = timers::now();
  UINT_PTR fast = SetTimer(nullptr, 0, 50, count);
  UINT_PTR slow = SetTimer(nullptr, 0, 120, count);
  // Over 130 ms of virtual time, fast fires at 50 and 100 and slow fires at 120, in due-time
  // order. advance returns how many fired.
  EXPECT_EQ(3, timers::advance(130));  // 50, 100 (fast), 120 (slow)
  EXPECT_EQ((std::vector<UINT_PTR>{fast, fast, slow}), fired);
  EXPECT_EQ(start + 130, timers::now());
  // GetTickCount reads the same virtual clock, truncated to 32 bits.
  EXPECT_EQ(static_cast<DWORD>(start + 130), GetTickCount());
  // fireNext moves the clock straight to the next due time, which is 150, and fires only that
  // timer.
  EXPECT_TRUE(timers::fireNext());  // fast at 150
  EXPECT_EQ(start + 150, timers::now());
  EXPECT_EQ(fast, fired.back());
  // fireDue fires only timers already due and leaves the clock alone. Slow is next due at 240.
  EXPECT_EQ(0, timers::fireDue()) << "nothing else is due at 150";
}

TEST_F(TimerTest, ProceduresMaySetAndKillTimers) {
  // These are static so that captureless lambdas, which convert to plain timer-procedure pointers,
  // can reach them.
  static UINT_PTR self, other, started;
  static int selfRuns, otherRuns;
  selfRuns = otherRuns = 0;
  started = 0;
  auto killBoth = [](HWND, UINT, UINT_PTR, DWORD) {
    ++selfRuns;
    KillTimer(nullptr, self);
    KillTimer(nullptr, other);
    // This timer is started from inside a procedure, and it must survive as the only one left.
    started = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) {});
  };
  self = SetTimer(nullptr, 0, 20, killBoth);
  other = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) { ++otherRuns; });
  // Both timers are due at 20, and ties run in id order.
  ASSERT_LT(self, other);  // the first id runs first
  // Only self fires, because other is killed before its turn. The timer started at 20 with a 10 ms
  // period is due at 30, after the 25 reached here.
  EXPECT_EQ(1, timers::advance(25));
  EXPECT_EQ(1, selfRuns);
  EXPECT_EQ(0, otherRuns) << "killed before its turn in the same tick";
  ASSERT_EQ(1u, timers::active().size());
  EXPECT_EQ(started, timers::active()[0].id);
}

TEST_F(TimerTest, FireNextWithoutTimers) { EXPECT_FALSE(timers::fireNext()); }

class GdiplusTest : public ::testing::Test {
 protected:
  // Each test starts GDI+ and empties the display list, so record indexes count from this test's
  // first call.
  void SetUp() override {
    GdiplusStartupInput input;
    ASSERT_EQ(Ok, GdiplusStartup(&token_, &input, nullptr));
    gdi::clearDisplayList();
  }
  void TearDown() override { GdiplusShutdown(token_); }

  // Each recorded call is rendered as one line of text.
  static std::vector<std::string> lines() { return displayListLines(); }
  ULONG_PTR token_ = 0;
};

TEST_F(GdiplusTest, RecordsEveryCallInOrder) {
  gdi::RecordingDc dc(100, 50);
  GpGraphics* g = nullptr;
  // The RecordingDc supplies an HDC that the recorder accepts.
  ASSERT_EQ(Ok, GdipCreateFromHDC(dc.hdc(), &g));
  GdipSetSmoothingMode(g, SmoothingModeAntiAlias);
  GdipSetPixelOffsetMode(g, PixelOffsetModeHighQuality);
  GdipSetInterpolationMode(g, InterpolationModeHighQualityBicubic);
  GpPen* pen = nullptr;
  GdipCreatePen1(0xFF0080FF, 4.0f, UnitWorld, &pen);
  GdipDrawArc(g, pen, 4, 4, 192, 92, -90, 0.5f);
  const GpPointF triangle[] = {{20, 20}, {50, 100}, {60, 10}};
  GdipDrawPolygon(g, pen, triangle, 3);
  GdipDrawLineI(g, pen, 0, 1, 2, 3);
  const GpPoint curve[] = {{0, 5}, {1, 6}};
  GdipDrawCurve2I(g, pen, curve, 2, 0.0f);
  GpSolidFill* fill = nullptr;
  GdipCreateSolidFill(0x80FFFFFF, &fill);
  GdipFillRectangleI(g, fill, 1, 2, 3, 4);
  GpPoint from(0, 0), to(5, 7);
  GpLineGradient* gradient = nullptr;
  GdipCreateLineBrushI(&from, &to, 0xFF000000, 0xFFFFFFFF, WrapModeTile, &gradient);
  GdipSetLineWrapMode(gradient, WrapModeTileFlipX);
  GdipFillPolygonI(g, gradient, curve, 2, FillModeAlternate);
  GpFontFamily* family = nullptr;
  GdipCreateFontFamilyFromName(L"Arial", nullptr, &family);
  GpFont* font = nullptr;
  GdipCreateFont(family, 11.0f, FontStyleRegular, UnitPixel, &font);
  GpStringFormat* format = nullptr;
  GdipCreateStringFormat(0, 0, &format);
  GdipSetStringFormatAlign(format, StringAlignmentCenter);
  RectF layout(0, 0, 100, 0);
  GdipDrawString(g, L"Time:\"1\"", -1, font, &layout, format, fill);
  // A length of 2 records only "ab", while -1 above records the whole null-terminated string.
  GdipDrawString(g, L"abcdef", 2, font, &layout, nullptr, fill);
  for (GpBrush* b : {static_cast<GpBrush*>(fill), static_cast<GpBrush*>(gradient)})
    GdipDeleteBrush(b);
  GdipDeleteStringFormat(format);
  GdipDeleteFont(font);
  GdipDeleteFontFamily(family);
  GdipDeletePen(pen);
  GdipDeleteGraphics(g);

  // In the expected lines, handles print as their kind plus '#', enum arguments as numbers, floats
  // in shortest form and point arrays in brackets. Quotes inside drawn text are backslash-escaped.
  const std::vector<std::string> expected = {
      "GdipCreateFromHDC(dc#) -> graphics#",
      "GdipSetSmoothingMode(graphics#, 4)",
      "GdipSetPixelOffsetMode(graphics#, 2)",
      "GdipSetInterpolationMode(graphics#, 7)",
      "GdipCreatePen1(0xFF0080FF, 4, 0) -> pen#",
      "GdipDrawArc(graphics#, pen#, 4, 4, 192, 92, -90, 0.5)",
      "GdipDrawPolygon(graphics#, pen#, [(20, 20), (50, 100), (60, 10)])",
      "GdipDrawLineI(graphics#, pen#, 0, 1, 2, 3)",
      "GdipDrawCurve2I(graphics#, pen#, [(0, 5), (1, 6)], 0)",
      "GdipCreateSolidFill(0x80FFFFFF) -> solidfill#",
      "GdipFillRectangleI(graphics#, solidfill#, 1, 2, 3, 4)",
      "GdipCreateLineBrushI([(0, 0)], [(5, 7)], 0xFF000000, 0xFFFFFFFF, 0) -> linegradient#",
      "GdipSetLineWrapMode(linegradient#, 1)",
      "GdipFillPolygonI(graphics#, linegradient#, [(0, 5), (1, 6)], 0)",
      "GdipCreateFontFamilyFromName(\"Arial\") -> fontfamily#",
      "GdipCreateFont(fontfamily#, 11, 0, 2) -> font#",
      "GdipCreateStringFormat(0, 0) -> stringformat#",
      "GdipSetStringFormatAlign(stringformat#, 1)",
      "GdipDrawString(graphics#, \"Time:\\\"1\\\"\", font#, 0, 0, 100, 0, stringformat#, solidfill#)",
      "GdipDrawString(graphics#, \"ab\", font#, 0, 0, 100, 0, null, solidfill#)",
      "GdipDeleteBrush(solidfill#)",
      "GdipDeleteBrush(linegradient#)",
      "GdipDeleteStringFormat(stringformat#)",
      "GdipDeleteFont(font#)",
      "GdipDeleteFontFamily(fontfamily#)",
      "GdipDeletePen(pen#)",
      "GdipDeleteGraphics(graphics#)",
  };
  EXPECT_EQ(expected, lines());
  // Every created object was deleted, so none remains live.
  EXPECT_TRUE(gdi::liveObjects().empty());
  // Index 5 is the arc, after CreateFromHDC, the three mode calls and the pen. numbers() gives its
  // numeric arguments in call order.
  const gdi::Record& arc = gdi::displayList()[5];
  EXPECT_EQ((std::vector<double>{4, 4, 192, 92, -90, 0.5}), arc.numbers());
}

TEST_F(GdiplusTest, RefusesWhatGdiplusWouldRefuse) {
  gdi::RecordingDc dc(10, 10);
  GpGraphics* g = nullptr;
  GdipCreateFromHDC(dc.hdc(), &g);
  GpPen* pen = nullptr;
  GdipCreatePen1(0xFF000000, 1.0f, UnitWorld, &pen);
  GpSolidFill* fill = nullptr;
  GdipCreateSolidFill(0xFF000000, &fill);
  GpGraphics* none = nullptr;
  // An HDC that did not come from a RecordingDc is refused, and the out pointer stays null.
  EXPECT_EQ(InvalidParameter, GdipCreateFromHDC(reinterpret_cast<HDC>(uintptr_t{0x1234}), &none));
  EXPECT_EQ(nullptr, none);
  // Objects keep their kind, so a brush passed as a pen is refused.
  EXPECT_EQ(InvalidParameter, GdipDeletePen(reinterpret_cast<GpPen*>(fill))) << "a brush is not a pen";
  EXPECT_EQ(InvalidParameter, GdipDrawPolygon(g, pen, nullptr, 3));
  // 9 lies outside the accepted SmoothingMode values.
  EXPECT_EQ(InvalidParameter, GdipSetSmoothingMode(g, static_cast<SmoothingMode>(9)));
  EXPECT_EQ(Ok, GdipDeletePen(pen));
  EXPECT_EQ(InvalidParameter, GdipDeletePen(pen)) << "deleted twice";
  EXPECT_EQ(InvalidParameter, GdipDrawLineI(g, pen, 0, 0, 1, 1)) << "used after delete";
  // Refused calls are recorded too, with " = " and the returned status appended.
  EXPECT_EQ("GdipDrawLineI(graphics#, pen#, 0, 0, 1, 1) = InvalidParameter", lines().back());

  // The pen is gone. The graphics object and the brush remain, listed in creation order, so the
  // brush is at index 1.
  ASSERT_EQ(2u, gdi::liveObjects().size()) << "the graphics object and the brush are left";
  EXPECT_EQ("GdipCreateSolidFill", gdi::liveObjects()[1].createdBy);
  GdipDeleteBrush(fill);
  GdipDeleteGraphics(g);
  EXPECT_TRUE(gdi::liveObjects().empty());
}

// This test has no fixture, so GDI+ is not started and the start count must be zero.
TEST(GdiplusStartupTest, NothingRunsUntilStarted) {
  ASSERT_EQ(0, gdi::startedCount());
  gdi::RecordingDc dc(10, 10);
  GpGraphics* g = nullptr;
  EXPECT_EQ(GdiplusNotInitialized, GdipCreateFromHDC(dc.hdc(), &g));
  GdiplusStartupInput input;
  // Only version 1 is accepted.
  input.GdiplusVersion = 2;
  ULONG_PTR token = 0;
  EXPECT_EQ(UnsupportedGdiplusVersion, GdiplusStartup(&token, &input, nullptr));
  input.GdiplusVersion = 1;
  ASSERT_EQ(Ok, GdiplusStartup(&token, &input, nullptr));
  EXPECT_EQ(1, gdi::startedCount());
  ASSERT_EQ(Ok, GdipCreateFromHDC(dc.hdc(), &g));
  EXPECT_EQ(Ok, GdipDeleteGraphics(g));
  GdiplusShutdown(token);
  // Shutdown brings the count back to zero, and calls are refused again.
  EXPECT_EQ(0, gdi::startedCount());
  EXPECT_EQ(GdiplusNotInitialized, GdipCreateFromHDC(dc.hdc(), &g));
}

// Starts nothing while the test runs.
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saves the configured opener and sets an empty one, so ShellExecuteW only records calls.
    // TearDown puts the saved opener back.
    saved_ = platform::shell::opener();
    platform::shell::setOpener("");
    platform::shell::clearCalls();
  }
  void TearDown() override { platform::shell::setOpener(saved_); }

  // Passes empty parameters and directory, and returns the HINSTANCE as an integer status code.
  static uintptr_t open(const wchar_t* verb, const wchar_t* file) {
    return reinterpret_cast<uintptr_t>(ShellExecuteW(nullptr, verb, file, L"", L"", SW_SHOWMAXIMIZED));
  }

  std::string saved_;
};

TEST_F(ShellTest, RecordsWhatItWouldOpen) {
  HINSTANCE result = ShellExecuteW(nullptr, L"open", L"C:\\notes.txt", L"", nullptr, SW_SHOWMAXIMIZED);
  EXPECT_GT(reinterpret_cast<uintptr_t>(result), 32u) << "callers read above 32 as success";
  ASSERT_EQ(1u, platform::shell::calls().size());
  const auto& call = platform::shell::calls()[0];
  EXPECT_EQ(u"open", call.verb);
  EXPECT_EQ(u"C:\\notes.txt", call.file);
  EXPECT_EQ(u"", call.parameters);
  EXPECT_EQ(u"", call.directory);
  // SW_SHOWMAXIMIZED is 3, and the null directory is recorded as an empty string.
  EXPECT_EQ(3, call.show);
}

// The opener gets the path as one argument after "--": no character of it
// is read by a command interpreter, and a leading '-' is no option. Here
// touch stands in for the desktop opener, so the file it makes is the path
// the opener received.
TEST_F(ShellTest, StartsTheOpenerWithThePathAsItsOwnArgument) {
  // mkdtemp replaces the XXXXXX to make a new directory. The chdir makes touch's relative file
  // names land inside it.
  char pattern[] = "/tmp/wb_shell_XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(pattern));
  const std::string dir = pattern;
  ASSERT_EQ(0, chdir(dir.c_str()));
  platform::shell::setOpener("touch");
  // Each pair holds the wide name given to ShellExecuteW and the UTF-8 bytes expected on disk. The
  // third name contains a UTF-16 surrogate pair, which must become a single four-byte UTF-8
  // sequence.
  const std::vector<std::pair<std::wstring, std::string>> names = {
      {L"a b;touch pwned $(touch pwned2) `touch pwned3` 'q\"*.txt", "a b;touch pwned $(touch pwned2) `touch pwned3` 'q\"*.txt"},
      {L"-rf", "-rf"},
      {L"caf\u00e9 \xD83C\xDFB9.mid", "caf\xC3\xA9 \xF0\x9F\x8E\xB9.mid"},
  };
  for (const auto& [wide, utf8] : names) {
    SCOPED_TRACE(utf8);
    // 42 is the success result when the opener starts.
    EXPECT_EQ(42u, open(L"open", wide.c_str()));
    // The opener runs on its own; wait (boundedly) for what it made.
    struct stat info;
    // Polls up to 1000 times at 10 ms each, which bounds the wait at 10 s.
    for (int i = 0; i < 1000 && stat((dir + "/" + utf8).c_str(), &info) != 0; ++i)
      usleep(10000);
    EXPECT_EQ(0, stat((dir + "/" + utf8).c_str(), &info)) << "the opener did not get the path";
  }
  // A null verb is handled as "open".
  EXPECT_EQ(42u, open(nullptr, L"no verb is open"));
  struct stat info;
  for (int i = 0; i < 1000 && stat((dir + "/no verb is open").c_str(), &info) != 0; ++i)
    usleep(10000);
  // waitpid(-1) failing with ECHILD means every opener process has already been collected.
  EXPECT_EQ(-1, waitpid(-1, nullptr, WNOHANG)) << "a child was left to reap";
  EXPECT_EQ(ECHILD, errno);
  std::vector<std::string> made;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    made.push_back(entry.path().filename().string());
  std::sort(made.begin(), made.end());
  // Exactly four names exist, so none of the shell syntax inside the first name created the pwned
  // files.
  EXPECT_EQ((std::vector<std::string>{"-rf", "a b;touch pwned $(touch pwned2) `touch pwned3` 'q\"*.txt",
                                      "caf\xC3\xA9 \xF0\x9F\x8E\xB9.mid", "no verb is open"}),
            made);
  // Leaves the directory before removing it.
  ASSERT_EQ(0, chdir("/"));
  std::filesystem::remove_all(dir);
}

// A scratch opener on PATH records its arguments and where its standard
// streams go, then exits with the row's status: the status is the answer,
// the path is its only argument, and the opened program holds none of the
// host's streams. The record is there when the call returns: it waited.
TEST_F(ShellTest, TheOpenersExitStatusDecides) {
  char pattern[] = "/tmp/wb_opener_XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(pattern));
  const std::string dir = pattern;
  const std::string log = dir + "/log";
  const char* oldPath = std::getenv("PATH");
  const std::string savedPath = oldPath ? oldPath : "";
  // Puts the scratch directory first on PATH so that "wb-opener" resolves to the script; PATH is
  // restored at the end.
  setenv("PATH", (dir + ":" + savedPath).c_str(), 1);
  platform::shell::setOpener("wb-opener");
  // Names starting with '-', including "--", reach the opener with "./" in front, so they cannot
  // read as options. Exit status 0 gives 42, status 2 gives 2, and statuses 1 and 4 give 31.
  const struct {
    const wchar_t* file;
    int status;
    uintptr_t result;
    const char* argument;
  } rows[] = {
      {L"/tmp/a b.txt", 0, 42, "/tmp/a b.txt"},
      {L"-name", 0, 42, "./-name"},
      {L"--", 0, 42, "./--"},
      {L"notes.txt", 1, 31, "notes.txt"},  // e.g. an option it does not take
      {L"/tmp/gone.txt", 2, 2, "/tmp/gone.txt"},
      {L"notes.txt", 4, 31, "notes.txt"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.argument);
    std::filesystem::remove(log);
    // The script is rewritten for each row with that row's exit status. It logs each argument in
    // angle brackets, then where file descriptors 0 to 2 point.
    std::ofstream(dir + "/wb-opener") << "#!/bin/sh\n"
                                      << "streams=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2)\n"
                                      << "{ for a; do printf '<%s>\\n' \"$a\"; done; echo \"$streams\"; } >" << log
                                      << "\nexit " << row.status << "\n";
    // owner_all gives the owner execute permission, so the script can run.
    std::filesystem::permissions(dir + "/wb-opener", std::filesystem::perms::owner_all);
    EXPECT_EQ(row.result, open(L"open", row.file));
    std::ifstream in(log);
    const std::string got((std::istreambuf_iterator<char>(in)), {});
    // The opener gets exactly one argument, and all three of its streams are /dev/null.
    EXPECT_EQ("<" + std::string(row.argument) + ">\n/dev/null\n/dev/null\n/dev/null\n", got);
  }
  // One that keeps running (some openers wait for the program) has started
  // it; the call returns after a bounded wait, not when it ends.
  std::ofstream(dir + "/wb-opener") << "#!/bin/sh\nsleep 8\necho late >" << log << "\n";
  std::filesystem::remove(log);
  EXPECT_EQ(42u, open(L"open", L"notes.txt"));
  // The call returned before the sleep ended, so the log does not exist yet.
  EXPECT_FALSE(std::filesystem::exists(log));
  EXPECT_EQ(-1, waitpid(-1, nullptr, WNOHANG)) << "a child was left to reap";
  setenv("PATH", savedPath.c_str(), 1);
  std::filesystem::remove_all(dir);
}

// A verb other than open gives 31. A null or empty file name gives 2. A lone surrogate cannot be
// turned into UTF-8 and also gives 2.
TEST_F(ShellTest, RefusesWhatItCannotOpen) {
  platform::shell::setOpener("touch");
  const struct {
    const char* name;
    const wchar_t* verb;
    const wchar_t* file;
    uintptr_t result;
  } rows[] = {
      {"another verb", L"print", L"/tmp/wb_shell_never", 31},
      {"no file", L"open", nullptr, 2},
      {"an empty file name", L"open", L"", 2},
      {"a lone high surrogate", L"open", L"/tmp/wb_shell_\xD800x", 2},
      {"a lone low surrogate", L"open", L"/tmp/wb_shell_\xDC00", 2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.result, open(row.verb, row.file));
  }
  // All five refused calls are recorded.
  EXPECT_EQ(5u, platform::shell::calls().size()) << "refused calls are recorded too";
  platform::shell::setOpener("wb-no-such-opener");
  // An opener that is not on PATH, or an absolute path that does not exist, gives 31.
  EXPECT_EQ(31u, open(L"open", L"/tmp/wb_shell_never"));
  platform::shell::setOpener("/nonexistent/opener");
  EXPECT_EQ(31u, open(L"open", L"/tmp/wb_shell_never"));
  struct stat info;
  // None of these calls created the file.
  EXPECT_NE(0, stat("/tmp/wb_shell_never", &info));
}

// Queued draws come first; the generator stays where it was meanwhile.
TEST(DrawsTest, QueuedDrawsComeBeforeTheSequence) {
  // Runs on a new thread, whose generator is unseeded. After the queued draws it gives 41, the
  // first seed-1 value, so the queue did not advance it.
  std::thread([] {
    platform::draws::queue({999, 0});
    platform::draws::queue({32767});
    EXPECT_EQ(3u, platform::draws::queued());
    EXPECT_EQ(999, crt::rand());
    EXPECT_EQ(0, crt::rand());
    EXPECT_EQ(32767, crt::rand());
    EXPECT_EQ(41, crt::rand());
    platform::draws::queue({5});
    // clear drops the queued 5, so the next draw, 18467, is the second seed-1 value.
    platform::draws::clear();
    EXPECT_EQ(18467, crt::rand());
  }).join();
}

// Joins the two 32-bit halves into one count of 100 ns units.
uint64_t fileTime() {
  FILETIME t{};
  GetSystemTimeAsFileTime(&t);
  return (uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime;
}

TEST(SystemClockTest, RealClockInFileTimeUnits) {
  const uint64_t before = static_cast<uint64_t>(std::time(nullptr));
  const uint64_t units = fileTime();
  const uint64_t after = static_cast<uint64_t>(std::time(nullptr));
  // 1601 to 1970 is 11644473600 s.
  EXPECT_GE(units / 10000000, before + 11644473600u);
  // The file time is bracketed by time() before and after, and dividing by 10,000,000 turns 100 ns
  // units into seconds.
  EXPECT_LE(units / 10000000, after + 11644473600u);
}

TEST(SystemClockTest, FixedUntilReleased) {
  // Every value round-trips across the full 64-bit range, including 0 and all bits set, so neither
  // half is lost.
  for (uint64_t fixed : {uint64_t{0}, uint64_t{0x123456789ABCDEF0}, ~uint64_t{0}}) {
    platform::systemClock::fix(fixed);
    EXPECT_EQ(fixed, fileTime());
  }
  platform::systemClock::release();
  // 116444736000000000 is 11644473600 s expressed in 100 ns units.
  EXPECT_GT(fileTime(), uint64_t{116444736000000000}) << "after 1970 again";
}

}  // namespace
