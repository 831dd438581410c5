// What wbhost does to the files a user points it at: a run that fails or is
// ended leaves them as they were, a file is replaced only whole and stays the
// file it was, two names of one file are refused before anything is written,
// standard output holds a WAV alone, and each error says why.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#include <io.h>
#else
#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <grp.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#endif

#include <chrono>
#include <thread>

#include "library.h"
#include "run_wbhost.h"
#include "signals.h"

namespace fs = std::filesystem;

namespace {

const std::string kProbe = host::besideExecutable("wbtest_kit.dll");
const std::string kEnvelope = host::besideExecutable("MultiStageEnvelope.dll");
const std::string kTalvik = host::besideExecutable("QV_Talvik.wbm");
// Eight clocks that print nothing as they run: what a command prints is its
// "wrote" lines, or the samples it is asked to print.
const std::string kClock = host::besideExecutable("HostMultiClock.dll");
#if defined(_WIN32)
const std::string kWbhost = host::besideExecutable("wbhost.exe");
#else
const std::string kWbhost = host::besideExecutable("wbhost");
#endif
const std::string kPrecious = "PRECIOUS\n";

// A run of the probe copying in0 to out1 (pin 3), out0 (pin 2) given too.
std::vector<std::string> probeRun(const std::vector<std::string>& more) {
  std::vector<std::string> args = {"run", kProbe, "Kit Probe", "--int", "4=1", "--in", "0=saw:110", "--out", "2"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// The same with in0 a dc level of 0.25: every sample of pin 3 is 0.25, so
// the file is known byte by byte (quarterWav).
std::vector<std::string> quarterRun(const std::vector<std::string>& more) {
  std::vector<std::string> args = {"run", kProbe, "Kit Probe", "--int", "4=1", "--in", "0=dc:0.25", "--out", "2"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// A mono 32-bit float WAV at 44100 Hz of `n` samples of 0.25 (0x3E800000).
std::string quarterWav(uint32_t n) {
  std::string w;
  auto put = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
      w += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  w += "RIFF";
  put(36 + 4 * n, 4);
  w += "WAVEfmt ";
  put(16, 4);
  put(3, 2);  // IEEE float
  put(1, 2);
  put(44100, 4);
  put(44100 * 4, 4);
  put(4, 2);
  put(32, 2);
  w += "data";
  put(4 * n, 4);
  for (uint32_t i = 0; i < n; ++i)
    put(0x3E800000, 4);
  return w;
}

std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void put(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A folder of its own for each test, empty at the start.
class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info->name();
    std::replace(name.begin(), name.end(), '/', '_');
    dir_ = ::testing::TempDir() + "wbhost_files_" + name;
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string at(const std::string& name) const { return dir_ + "/" + name; }
  // What the folder holds, sorted: a new file left behind shows here.
  std::vector<std::string> names(const std::string& folder = {}) const {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder.empty() ? dir_ : folder))
      out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  std::string dir_;
};


// wbhost() with the command's standard output sent to `out` (and its
// standard input taken from `in`, when given), as a shell's redirection
// would; what it printed to standard error is kept.
CliResult wbhostWith(const std::vector<std::string>& args, std::FILE* out, std::FILE* in = nullptr) {
  std::fflush(stdout);
  const int savedOut = dup(1);
  const int savedIn = in ? dup(0) : -1;
  dup2(fileno(out), 1);
  if (in)
    dup2(fileno(in), 0);
  ::testing::internal::CaptureStderr();
  const int code = host::cli::main(args);
  std::fflush(stdout);
  std::fflush(stderr);
  std::string err = ::testing::internal::GetCapturedStderr();
  dup2(savedOut, 1);
  close(savedOut);
  if (in) {
    dup2(savedIn, 0);
    close(savedIn);
  }
  return CliResult{code, "", err};
}

// How a wbhost of its own ended: its exit code, or the signal that ended it.
struct Ended {
  bool signalled = false;
  int code = -1;
};

#if defined(_WIN32)

// One argument as the C library's start-up code splits a command line.
std::string quoted(const std::string& arg) {
  std::string out = "\"";
  size_t slashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++slashes;
      continue;
    }
    out.append(c == '"' ? 2 * slashes + 1 : slashes, '\\');
    slashes = 0;
    out += c;
  }
  out.append(2 * slashes, '\\');
  return out + "\"";
}

// wbhost as a program of its own, its standard output discarded (or none
// at all) and its standard error written to `errPath`.
PROCESS_INFORMATION startWbhost(const std::vector<std::string>& args, const std::string& errPath, bool noOutput = false) {
  std::string line = quoted(kWbhost);
  for (const std::string& a : args)
    line += " " + quoted(a);
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE err = CreateFileA(errPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
  HANDLE none = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, 0, &inherit, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOA start = {};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = none;
  start.hStdOutput = noOutput ? INVALID_HANDLE_VALUE : none;
  start.hStdError = err;
  PROCESS_INFORMATION process = {};
  CreateProcessA(kWbhost.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &process);
  CloseHandle(err);
  CloseHandle(none);
  return process;
}

Ended waitFor(const PROCESS_INFORMATION& process) {
  Ended ended;
  if (!process.hProcess)
    return ended;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  ended.code = static_cast<int>(code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return ended;
}

Ended runWbhost(const std::vector<std::string>& args, const std::string& errPath) {
  return waitFor(startWbhost(args, errPath));
}

#else

// wbhost as a program of its own, started as from a terminal: every signal
// at its default and none blocked, no core file, its standard output
// discarded and its standard error written to `errPath`. `prepare` runs in
// it before wbhost starts (limits, another user).
pid_t startWbhost(const std::vector<std::string>& args, const std::string& errPath,
                  const std::function<void()>& prepare = {}, const std::string& program = kWbhost) {
  std::vector<std::string> all = args;
  all.insert(all.begin(), program);
  std::vector<char*> argv;
  for (std::string& a : all)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid != 0)
    return pid;
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int s = 1; s < NSIG; ++s)
    signal(s, SIG_DFL);
  const struct rlimit noCore = {0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  dup2(open("/dev/null", O_RDWR), 1);
  dup2(open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666), 2);
  if (prepare)
    prepare();
  execv(program.c_str(), argv.data());
  _exit(127);
}

Ended waitFor(pid_t pid) {
  int status = 0;
  Ended ended;
  if (waitpid(pid, &status, 0) == pid) {
    ended.signalled = WIFSIGNALED(status);
    ended.code = ended.signalled ? WTERMSIG(status) : WEXITSTATUS(status);
  }
  return ended;
}

Ended runWbhost(const std::vector<std::string>& args, const std::string& errPath,
                const std::function<void()>& prepare = {}, const std::string& program = kWbhost) {
  return waitFor(startWbhost(args, errPath, prepare, program));
}

#endif

// wbhost held still while a test changes what it works on, then let go on.
#if defined(_WIN32)
void hold(const PROCESS_INFORMATION& process) { SuspendThread(process.hThread); }
void letGo(const PROCESS_INFORMATION& process) { ResumeThread(process.hThread); }
#else
// False when it had ended already (and is gone).
bool hold(pid_t pid) {
  int status = 0;
  return kill(pid, SIGSTOP) == 0 && waitpid(pid, &status, WUNTRACED) == pid && WIFSTOPPED(status);
}
void letGo(pid_t pid) { kill(pid, SIGCONT); }
#endif

// Waits until `done` or a minute has gone by; whether it is done.
bool waitUntil(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!done() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return done();
}

using FailedRun = Files;

// Each run fails after its outputs were opened: the file already there keeps
// its bytes, and no new file is left beside it.
TEST_F(FailedRun, KeepsTheFileThatWasThere) {
  const std::string keep = "3=" + at("keep.wav");
  const struct {
    const char* name;
    std::vector<std::string> args;  // after the module
    const char* message;
  } rows[] = {
      {"another output cannot be made",
       {"--int", "4=1", "--in", "0=saw:110", "--out", "2", "--wav", keep, "--wav", "3=" + at("no-folder/x.wav"),
        "--samples", "4"},
       "cannot write "},
      {"nothing written", {"--int", "4=1", "--in", "0=saw:110", "--out", "2", "--wav", keep, "--samples", "0"},
       "the module wrote nothing to output 3"},
      {"the module breaks a rule", {"--int", "4=35", "--in", "0=0", "--out", "2", "--wav", keep},
       "process left the floating-point control changed"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    put(at("keep.wav"), kPrecious);
    std::vector<std::string> args = {"run", kProbe, "Kit Probe"};
    args.insert(args.end(), row.args.begin(), row.args.end());
    CliResult r = wbhost(args);
    EXPECT_EQ(1, r.code);
    EXPECT_NE(std::string::npos, r.err.find(row.message)) << r.err;
    EXPECT_EQ(1, std::count(r.err.begin(), r.err.end(), '\n')) << r.err;
    EXPECT_EQ(std::string::npos, r.out.find("wrote ")) << r.out;
    EXPECT_EQ(kPrecious, bytesOf(at("keep.wav")));
    EXPECT_EQ(std::vector<std::string>{"keep.wav"}, names());
  }
}

// A GUI step that fails after a save: the saved text does not replace the
// file. (Here a popup menu choice no menu takes, there a picture that
// cannot be written.)
TEST_F(FailedRun, OfAGuiKeepsWhatASaveWouldHaveReplaced) {
  put(at("stages.txt"), kPrecious);
#if defined(_WIN32)
  const std::string failing = "paint:20,10:" + at("no-folder/x.png");
#else
  const std::string failing = "choose:2000";
#endif
  CliResult r = wbhost({"gui", kEnvelope, "init", "save:0=" + at("stages.txt"), failing});
  EXPECT_EQ(1, r.code);
  EXPECT_NE(std::string::npos, r.out.find("saved ")) << r.out;
  EXPECT_EQ(kPrecious, bytesOf(at("stages.txt")));
  EXPECT_EQ(std::vector<std::string>{"stages.txt"}, names());
}

TEST_F(Files, ASuccessfulRunReplacesTheFileWhole) {
  put(at("out.wav"), kPrecious);
  CliResult r = wbhost(probeRun({"--wav", "3=" + at("out.wav"), "--wav", "2=" + at("new.wav"), "--samples", "5"}));
  ASSERT_EQ(0, r.code) << r.err;
  std::vector<float> samples;
  std::string error;
  ASSERT_TRUE(host::readWav(at("out.wav"), &samples, &error)) << error;
  EXPECT_EQ(5u, samples.size());
  EXPECT_EQ(44u + 5 * 4, bytesOf(at("new.wav")).size());
  EXPECT_EQ((std::vector<std::string>{"new.wav", "out.wav"}), names());
}

// A text read from a file may be saved back to it: it was read whole first.
TEST_F(Files, ATextMaySaveBackToTheFileItCameFrom) {
  put(at("text.txt"), "abc\n");
  CliResult r = wbhost({"gui", kEnvelope, "set:0=@" + at("text.txt"), "save:0=" + at("text.txt")});
  ASSERT_EQ(0, r.code) << r.err;
  EXPECT_EQ("abc\n", bytesOf(at("text.txt")));
}


// A file with another name as well (a hard link) is written into, not moved
// over: both names still name it and show the new contents.
TEST_F(Files, AFileWithOtherNamesStaysOneFile) {
  put(at("keep.wav"), kPrecious);
  fs::create_hard_link(at("keep.wav"), at("other.wav"));
  CliResult r = wbhost(quarterRun({"--wav", "3=" + at("keep.wav"), "--samples", "10"}));
  ASSERT_EQ(0, r.code) << r.err;
  EXPECT_NE(std::string::npos, r.out.find("wrote " + at("keep.wav") + " (10 samples)\n")) << r.out;
  EXPECT_EQ(quarterWav(10), bytesOf(at("keep.wav")));
  EXPECT_EQ(quarterWav(10), bytesOf(at("other.wav")));
  EXPECT_EQ((std::vector<std::string>{"keep.wav", "other.wav"}), names());
}

// The name of a file being copied into, taken from it during the run (the
// file removed, or another moved onto the name): the new file takes the
// name, as a move would put it there, and wbhost succeeds; the file's other
// name keeps the old contents. wbhost is held still while it renders and
// the name changes.
TEST_F(Files, ANameTakenFromItsFileDuringTheRunGetsTheNewFile) {
  // A run of some seconds under Wine, where the module's lines are slow to print.
  constexpr uint32_t kSamples = 200000;
  const std::string whole = quarterWav(kSamples);
  const struct {
    const char* name;
    bool twoNames;
    bool another;  // another file moved onto the name, else the file removed
  } rows[] = {
      {"one name, removed", false, false},
      {"two names, one removed", true, false},
      {"two names, another file moved onto one", true, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove(at("r2.wav"));
    put(at("r.wav"), kPrecious);
    if (row.twoNames)
      fs::create_hard_link(at("r.wav"), at("r2.wav"));
#if !defined(_WIN32)
    ASSERT_EQ(0, chmod(at("r.wav").c_str(), 0640));
#endif
    const size_t before = names().size();
    const auto process =
        startWbhost(quarterRun({"--wav", "3=" + at("r.wav"), "--samples", std::to_string(kSamples), "--block", "256"}),
                    dir_ + "-err.txt");
    // Its new file beside r.wav: the run has begun.
    EXPECT_TRUE(waitUntil([&] { return names().size() > before; })) << "no new file beside r.wav";
    hold(process);
    EXPECT_TRUE(bytesOf(at("r.wav")) == kPrecious) << "written before the name changed";
    std::error_code changed;  // wbhost is let go whatever happens here
    if (row.another) {
      put(at("x.wav"), "another\n");
      fs::rename(at("x.wav"), at("r.wav"), changed);
    } else {
      fs::remove(at("r.wav"), changed);
    }
    letGo(process);
    EXPECT_FALSE(changed) << changed.message();
    const Ended ended = waitFor(process);
    EXPECT_FALSE(ended.signalled);
    EXPECT_EQ(0, ended.code) << bytesOf(dir_ + "-err.txt");
    EXPECT_TRUE(bytesOf(at("r.wav")) == whole) << "r.wav holds " << bytesOf(at("r.wav")).size() << " bytes";
    if (row.twoNames) {
      EXPECT_TRUE(bytesOf(at("r2.wav")) == kPrecious) << "r2.wav holds " << bytesOf(at("r2.wav")).size() << " bytes";
    }
#if !defined(_WIN32)
    struct stat st;
    ASSERT_EQ(0, stat(at("r.wav").c_str(), &st));
    EXPECT_EQ(0640u, st.st_mode & 07777);
#endif
    const std::vector<std::string> left =
        row.twoNames ? std::vector<std::string>{"r.wav", "r2.wav"} : std::vector<std::string>{"r.wav"};
    EXPECT_EQ(left, names());
  }
  std::remove((dir_ + "-err.txt").c_str());
}

using StandardOutput = Files;

// Standard output that takes nothing (closed, a full device) fails the
// command before any file takes its place: exit 1 with the reason, and the
// file as it was, whether samples were printed or only "wrote" would be. No
// file the command opens takes a closed standard output's place, so no
// printed sample goes into a WAV.
TEST_F(StandardOutput, ThatTakesNothingFailsTheCommandBeforeAnyFileIsReplaced) {
  const struct {
    const char* name;
    std::vector<std::string> printed;
    const char* device;  // standard output; null: closed
    const char* why;
  } rows[] = {
      {"closed, samples printed", {"--print", "0"}, nullptr, "Bad file descriptor"},
      {"closed, nothing printed but \"wrote\"", {}, nullptr, "Bad file descriptor"},
#if !defined(_WIN32)
      {"a full device", {}, "/dev/full", "No space left on device"},
#endif
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    put(at("c.wav"), kPrecious);
    std::vector<std::string> args = {"run", kClock, "--play", "--tempo", "120", "--wav", "1=" + at("c.wav"),
                                     "--samples", "1000"};
    args.insert(args.end(), row.printed.begin(), row.printed.end());
#if defined(_WIN32)
    const Ended ended = waitFor(startWbhost(args, dir_ + "-err.txt", true));
#else
    const Ended ended = runWbhost(args, dir_ + "-err.txt", [&] {
      if (row.device)
        dup2(open(row.device, O_WRONLY), 1);
      else
        close(1);
    });
#endif
    const std::string err = bytesOf(dir_ + "-err.txt");
    EXPECT_FALSE(ended.signalled);
    EXPECT_EQ(1, ended.code) << err;
    EXPECT_EQ(std::vector<std::string>{"wbhost: cannot write to standard output: " + std::string(row.why)},
              linesOf(err));
    EXPECT_EQ(kPrecious, bytesOf(at("c.wav")));
    EXPECT_EQ(std::vector<std::string>{"c.wav"}, names());
  }
  std::remove((dir_ + "-err.txt").c_str());
}

// A WAV written to standard output is all it holds: the host's own lines
// (what the module sends, "wrote") go to standard error instead. Where
// standard output was opened to add to a file, what was there stays before
// the WAV.
TEST_F(StandardOutput, HoldsTheWavAlone) {
  const std::string so = at("so.wav");
  const struct {
    const char* name;
    std::string wav;  // how the command names the file
    const char* mode;
    std::string before;
  } rows[] = {
      {"its own name", so, "wb", ""},
      {"its own name, added to", so, "ab", kPrecious},
#if !defined(_WIN32)
      {"/dev/stdout", "/dev/stdout", "wb", ""},
      {"/dev/stdout, added to", "/dev/stdout", "ab", kPrecious},
#endif
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    put(so, row.before);
    std::FILE* out = std::fopen(so.c_str(), row.mode);
    ASSERT_NE(nullptr, out);
    CliResult r = wbhostWith(quarterRun({"--wav", "3=" + row.wav, "--samples", "100"}), out);
    std::fclose(out);
    EXPECT_EQ(0, r.code) << r.err;
    EXPECT_EQ(row.before + quarterWav(100), bytesOf(so));
    EXPECT_NE(std::string::npos, r.err.find("sample 0: pin 9 message ")) << r.err;
    EXPECT_NE(std::string::npos, r.err.find("wrote " + row.wav + " (100 samples)\n")) << r.err;
    EXPECT_EQ(std::vector<std::string>{"so.wav"}, names());
  }
}

// Printed samples are standard output's own: a WAV cannot share it.
TEST_F(StandardOutput, IsNotSharedWithPrintedSamples) {
  std::FILE* out = std::fopen(at("so.wav").c_str(), "wb");
  ASSERT_NE(nullptr, out);
  CliResult r = wbhostWith(quarterRun({"--print", "3", "--wav", "2=" + at("so.wav")}), out);
  std::fclose(out);
  EXPECT_EQ(2, r.code);
  EXPECT_EQ("wbhost: --print and --wav 2=" + at("so.wav") + " both write to standard output\n", r.err);
  EXPECT_EQ("", bytesOf(at("so.wav")));
}

using SameFile = Files;

// Refused before anything is rendered or written: one line naming both,
// exit 2, and every file as it was.
TEST_F(SameFile, IsRefusedUnderAnyOfItsNames) {
  fs::copy_file(kProbe, at("lib.dll"));
  const std::string library = bytesOf(at("lib.dll"));
  put(at("same.wav"), kPrecious);
  ASSERT_TRUE(host::writeWav(at("in.wav"), {0.5f, 0.25f}, 44100, nullptr));
  const std::string input = bytesOf(at("in.wav"));
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string message;
  } rows[] = {
      {"two outputs", probeRun({"--wav", "3=" + at("same.wav"), "--wav", "2=" + at("same.wav")}),
       "--wav 3=" + at("same.wav") + " and --wav 2=" + at("same.wav")},
      {"two spellings", probeRun({"--wav", "3=" + at("same.wav"), "--wav", "2=" + dir_ + "/./same.wav"}),
       "--wav 3=" + at("same.wav") + " and --wav 2=" + dir_ + "/./same.wav"},
      {"two spellings of a new file", probeRun({"--wav", "3=" + at("new.wav"), "--wav", "2=" + dir_ + "//new.wav"}),
       "--wav 3=" + at("new.wav") + " and --wav 2=" + dir_ + "//new.wav"},
      {"the library being run",
       {"run", at("lib.dll"), "Kit Probe", "--int", "4=1", "--in", "0=0.5", "--wav", "3=" + dir_ + "/../" +
                                                                                      fs::path(dir_).filename().string() + "/lib.dll"},
       "and the library " + at("lib.dll") + " are the same file"},
      {"a wav: input", probeRun({"--in", "1=wav:" + at("in.wav"), "--wav", "3=" + at("in.wav")}),
       "--wav 3=" + at("in.wav") + " and --in 1=wav:" + at("in.wav")},
      {"two saves", {"gui", kEnvelope, "save:0=" + at("same.wav"), "save:Env_Shape_Store=" + at("same.wav")},
       "step 'save:0=" + at("same.wav") + "' and step 'save:Env_Shape_Store=" + at("same.wav") + "'"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CliResult r = wbhost(row.args);
    EXPECT_EQ(2, r.code);
    EXPECT_EQ("", r.out);
    EXPECT_EQ(0u, r.err.find("wbhost: ")) << r.err;
    EXPECT_NE(std::string::npos, r.err.find(row.message)) << r.err;
    EXPECT_NE(std::string::npos, r.err.find(" are the same file")) << r.err;
    EXPECT_EQ(1, std::count(r.err.begin(), r.err.end(), '\n')) << r.err;
    EXPECT_EQ(library, bytesOf(at("lib.dll")));
    EXPECT_EQ(kPrecious, bytesOf(at("same.wav")));
    EXPECT_EQ(input, bytesOf(at("in.wav")));
    EXPECT_EQ((std::vector<std::string>{"in.wav", "lib.dll", "same.wav"}), names());
  }
}

// Each error that names a file says why.
TEST_F(Files, ErrorsSayWhy) {
  fs::create_directories(at("folder"));
  const struct {
    const char* name;
    std::vector<std::string> args;
    int code;
    std::string message;
  } rows[] = {
      {"a folder", probeRun({"--wav", "3=" + at("folder"), "--samples", "4"}), 1,
       "wbhost: cannot write " + at("folder") + ": Is a directory\n"},
      {"@ without a file", {"gui", kEnvelope, "set:0=@"}, 2,
       "wbhost: step 'set:0=@': a file name is missing after '@' (write @FILE, or @@ for a text that starts with @)\n"},
#if defined(_WIN32)
      // The system's text for the code; Wine's words are not Windows'.
      {"a library that is not there", {"info", at("nope.dll")}, 1, "wbhost: cannot load " + at("nope.dll") + ": "},
#endif
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CliResult r = wbhost(row.args);
    EXPECT_EQ(row.code, r.code);
    EXPECT_EQ(0u, r.err.find(row.message)) << r.err;
    EXPECT_EQ(1, std::count(r.err.begin(), r.err.end(), '\n')) << r.err;
  }
#if defined(_WIN32)
  CliResult r = wbhost({"info", at("nope.dll")});
  const std::string tail = " (error 126)";
  ASSERT_GT(r.err.size(), tail.size() + 1);
  EXPECT_EQ(tail + "\n", r.err.substr(r.err.size() - tail.size() - 1)) << r.err;
  EXPECT_EQ(std::string::npos, r.err.find(": (error")) << "no text for the code: " << r.err;
#endif
}

// A module's failed check aborts wbhost: its new files go first, and it ends
// as an abort ends a program (SIGABRT; exit code 3 on Windows).
TEST_F(Files, AnAbortLeavesTheFilesThatWereThere) {
  put(at("keep.wav"), kPrecious);
  // QV_Talvik checks that pin 4, a control pin, is given no buffer.
  const std::vector<std::string> args = {"run",  kTalvik, "QV_Talvik", "--in", "0=saw:110", "--in", "1=0.05",
                                         "--in", "2=0.5", "--wav", "3=" + at("keep.wav"), "--wav",
                                         "4=" + at("b.wav")};
  const Ended ended = runWbhost(args, dir_ + "-err.txt");
  const std::string err = bytesOf(dir_ + "-err.txt");
#if defined(_WIN32)
  EXPECT_EQ(3, ended.code) << err;
#else
  EXPECT_TRUE(ended.signalled && ended.code == SIGABRT) << ended.code << " " << err;
#endif
  EXPECT_EQ(0u, err.find("Assertion failed: ")) << err;
  EXPECT_EQ(kPrecious, bytesOf(at("keep.wav")));
  EXPECT_EQ(std::vector<std::string>{"keep.wav"}, names());
  std::remove((dir_ + "-err.txt").c_str());
}

#if defined(_WIN32)

// A pipe has one reader of one stream: two outputs into one are refused
// like two names of one file. Only a character device is shared.
TEST_F(SameFile, IsRefusedForTwoOutputsToOnePipe) {
  const std::string pipe = "\\\\.\\pipe\\wbhost-files-" + std::to_string(GetCurrentProcessId());
  // An instance for each time the name is looked at.
  std::vector<HANDLE> instances;
  for (int i = 0; i < 4; ++i)
    instances.push_back(CreateNamedPipeA(pipe.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE, PIPE_UNLIMITED_INSTANCES,
                                         0, 65536, 0, nullptr));
  ASSERT_NE(INVALID_HANDLE_VALUE, instances[0]);
  CliResult r = wbhost(quarterRun({"--wav", "3=" + pipe, "--wav", "2=" + pipe, "--samples", "10"}));
  EXPECT_EQ(2, r.code);
  EXPECT_EQ("wbhost: --wav 3=" + pipe + " and --wav 2=" + pipe + " are the same file\n", r.err);
  for (HANDLE h : instances) {
    DWORD waiting = 0;
    EXPECT_TRUE(!PeekNamedPipe(h, nullptr, 0, nullptr, &waiting, nullptr) || waiting == 0) << "written into";
    CloseHandle(h);
  }
  r = wbhost(quarterRun({"--wav", "3=NUL", "--wav", "2=NUL", "--samples", "10"}));
  EXPECT_EQ(0, r.code) << r.err;
}

#else

using Links = Files;

// The file a link leads to is replaced; the link stays a link, and the
// replaced file keeps its permissions.
TEST_F(Links, AreFollowedAndKept) {
  fs::create_directories(at("real"));
  put(at("real/target.wav"), kPrecious);
  ASSERT_EQ(0, chmod(at("real/target.wav").c_str(), 0640));
  fs::create_symlink("real/target.wav", at("link.wav"));
  CliResult r = wbhost(probeRun({"--wav", "3=" + at("link.wav"), "--samples", "3"}));
  ASSERT_EQ(0, r.code) << r.err;
  EXPECT_TRUE(fs::is_symlink(at("link.wav")));
  EXPECT_EQ(44u + 3 * 4, bytesOf(at("real/target.wav")).size());
  struct stat st;
  ASSERT_EQ(0, stat(at("real/target.wav").c_str(), &st));
  EXPECT_EQ(0640u, st.st_mode & 07777);
  EXPECT_EQ((std::vector<std::string>{"link.wav", "real"}), names());
  EXPECT_EQ(1, std::distance(fs::directory_iterator(at("real")), fs::directory_iterator()));

  // A link is one more name of the file it leads to.
  r = wbhost(probeRun({"--wav", "3=" + at("link.wav"), "--wav", "2=" + at("real/target.wav")}));
  EXPECT_EQ(2, r.code);
  EXPECT_EQ("wbhost: --wav 3=" + at("link.wav") + " and --wav 2=" + at("real/target.wav") + " are the same file\n",
            r.err);
}

using Devices = Files;

// A device or a pipe is written in place and stays what it was.
TEST_F(Devices, StayDevices) {
  std::vector<std::string> devices = {"/dev/null", "/dev/full"};
  // As root the host could replace a device node: try it on one of our own.
  if (geteuid() == 0 && mknod(at("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
    devices.push_back(at("null"));
  for (const std::string& device : devices) {
    SCOPED_TRACE(device);
    struct stat before, after;
    ASSERT_EQ(0, stat(device.c_str(), &before));
    CliResult r = wbhost(probeRun({"--wav", "3=" + device, "--samples", "4"}));
    if (device == "/dev/full") {
      EXPECT_EQ(1, r.code);
      EXPECT_EQ("wbhost: cannot write /dev/full: No space left on device\n", r.err);
    } else {
      EXPECT_EQ(0, r.code) << r.err;
    }
    ASSERT_EQ(0, stat(device.c_str(), &after));
    EXPECT_TRUE(S_ISCHR(after.st_mode));
    EXPECT_EQ(before.st_rdev, after.st_rdev);
    EXPECT_EQ(before.st_ino, after.st_ino);
  }
  // Two outputs into one device lose nothing.
  CliResult r = wbhost(probeRun({"--wav", "3=/dev/null", "--wav", "2=/dev/null", "--samples", "4"}));
  EXPECT_EQ(0, r.code) << r.err;

  // A pipe takes the samples as they come, under a header that states their
  // number from the start.
  ASSERT_EQ(0, mkfifo(at("pipe").c_str(), 0600));
  std::string heard;
  std::thread reader([&] { heard = bytesOf(at("pipe")); });
  r = wbhost(quarterRun({"--wav", "3=" + at("pipe"), "--samples", "4"}));
  reader.join();
  EXPECT_EQ(0, r.code) << r.err;
  EXPECT_EQ(quarterWav(4), heard);
  struct stat st;
  ASSERT_EQ(0, lstat(at("pipe").c_str(), &st));
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// Standard output into a pipe: a whole WAV, its header first.
TEST_F(StandardOutput, ThroughAPipeIsAWholeWav) {
  int ends[2];
  ASSERT_EQ(0, pipe(ends));
  std::FILE* out = fdopen(ends[1], "wb");
  // Read by descriptor: a stream would hold its lock while it waits, and
  // a flush of every stream would wait on it.
  std::string heard;
  std::thread reader([&] {
    char buffer[4096];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;)
      heard.append(buffer, static_cast<size_t>(n));
  });
  CliResult r = wbhostWith(quarterRun({"--wav", "3=/dev/stdout", "--samples", "3000"}), out);
  std::fclose(out);
  reader.join();
  close(ends[0]);
  EXPECT_EQ(0, r.code) << r.err;
  EXPECT_EQ(quarterWav(3000), heard);
  EXPECT_NE(std::string::npos, r.err.find("wrote /dev/stdout (3000 samples)\n")) << r.err;
}

// Standard output or input under its /dev name and a regular file under its
// own: one file, refused in either order, and the file as it was.
TEST_F(SameFile, IsRefusedWhicheverOfItsNamesIsWrittenInPlace) {
  ASSERT_TRUE(host::writeWav(at("in.wav"), {0.5f, 0.25f}, 44100, nullptr));
  const std::string input = bytesOf(at("in.wav"));
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string message;
    bool standardInput;
  } rows[] = {
      {"standard output named first", quarterRun({"--wav", "3=/dev/stdout", "--wav", "2=" + at("o.wav")}),
       "wbhost: --wav 3=/dev/stdout and --wav 2=" + at("o.wav") + " are the same file\n", false},
      {"standard output named second", quarterRun({"--wav", "2=" + at("o.wav"), "--wav", "3=/dev/stdout"}),
       "wbhost: --wav 2=" + at("o.wav") + " and --wav 3=/dev/stdout are the same file\n", false},
      {"an input from standard input", quarterRun({"--in", "1=wav:/dev/stdin", "--wav", "3=" + at("in.wav")}),
       "wbhost: --wav 3=" + at("in.wav") + " and --in 1=wav:/dev/stdin are the same file\n", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    put(at("o.wav"), kPrecious);
    std::FILE* out = std::fopen(at("o.wav").c_str(), "r+b");
    std::FILE* in = std::fopen(at("in.wav").c_str(), "rb");
    ASSERT_TRUE(out && in);
    CliResult r = wbhostWith(row.args, out, row.standardInput ? in : nullptr);
    std::fclose(out);
    std::fclose(in);
    EXPECT_EQ(2, r.code);
    EXPECT_EQ(row.message, r.err);
    EXPECT_EQ(kPrecious, bytesOf(at("o.wav")));
    EXPECT_EQ(input, bytesOf(at("in.wav")));
    EXPECT_EQ((std::vector<std::string>{"in.wav", "o.wav"}), names());
  }
}

// Links that go round lead nowhere: refused, and they stay links. A link to
// a file not there yet leads to where the file is made.
TEST_F(Links, AreNeverReplaced) {
  fs::create_symlink("b", at("a"));
  fs::create_symlink("a", at("b"));
  CliResult r = wbhost(quarterRun({"--wav", "3=" + at("a"), "--samples", "10"}));
  EXPECT_EQ(1, r.code);
  EXPECT_EQ("wbhost: cannot write " + at("a") + ": Too many levels of symbolic links\n", r.err);
  EXPECT_TRUE(fs::is_symlink(at("a")));
  EXPECT_TRUE(fs::is_symlink(at("b")));

  fs::create_directories(at("real"));
  fs::create_symlink("real/new.wav", at("new.wav"));
  r = wbhost(quarterRun({"--wav", "3=" + at("new.wav"), "--samples", "10"}));
  ASSERT_EQ(0, r.code) << r.err;
  EXPECT_TRUE(fs::is_symlink(at("new.wav")));
  EXPECT_EQ(quarterWav(10), bytesOf(at("real/new.wav")));
  EXPECT_EQ((std::vector<std::string>{"a", "b", "new.wav", "real"}), names());
}

// Two new files named through a folder and through a link to that folder
// are one file.
TEST_F(SameFile, IsRefusedThroughALinkToItsFolder) {
  fs::create_directories(at("d"));
  fs::create_directory_symlink("d", at("dl"));
  CliResult r = wbhost(quarterRun({"--wav", "3=" + at("d/n.wav"), "--wav", "2=" + at("dl/n.wav")}));
  EXPECT_EQ(2, r.code);
  EXPECT_EQ("wbhost: --wav 3=" + at("d/n.wav") + " and --wav 2=" + at("dl/n.wav") + " are the same file\n", r.err);
  EXPECT_TRUE(fs::is_empty(at("d")));
}

// Extended attributes (ACLs among them) would not come along with a move:
// the file is written into and keeps them.
TEST_F(Files, AFileWithAttributesKeepsThem) {
  put(at("keep.wav"), kPrecious);
  if (setxattr(at("keep.wav").c_str(), "user.wbhost", "kept", 4, 0) != 0)
    GTEST_SKIP() << "this file system takes no extended attributes: " << std::strerror(errno);
  struct stat before, after;
  ASSERT_EQ(0, stat(at("keep.wav").c_str(), &before));
  CliResult r = wbhost(quarterRun({"--wav", "3=" + at("keep.wav"), "--samples", "10"}));
  ASSERT_EQ(0, r.code) << r.err;
  EXPECT_EQ(quarterWav(10), bytesOf(at("keep.wav")));
  char value[16] = {};
  EXPECT_EQ(4, getxattr(at("keep.wav").c_str(), "user.wbhost", value, sizeof value));
  EXPECT_STREQ("kept", value);
  ASSERT_EQ(0, stat(at("keep.wav").c_str(), &after));
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(std::vector<std::string>{"keep.wav"}, names());
}

// A file the system keeps from being changed (append-only, immutable) can be
// neither moved over nor written: refused before the run, with the reason,
// and no other output is touched.
TEST_F(Files, AFileThatCannotBeChangedIsRefusedBeforeTheRun) {
  const struct {
    const char* name;
    int flag;
    const char* why;
  } rows[] = {
      {"append-only", FS_APPEND_FL, "Operation not permitted (the file is append-only)"},
      {"immutable", FS_IMMUTABLE_FL, "Operation not permitted (the file is immutable)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    put(at("other.wav"), kPrecious);
    put(at("locked.wav"), kPrecious);
    // Set here, cleared however the row ends, so that the folder can go.
    struct Locked {
      explicit Locked(const std::string& path) : fd(open(path.c_str(), O_RDONLY)) {}
      ~Locked() {
        int none = 0;
        ioctl(fd, FS_IOC_SETFLAGS, &none);
        close(fd);
      }
      int fd;
    } locked(at("locked.wav"));
    int flags = row.flag;
    if (ioctl(locked.fd, FS_IOC_SETFLAGS, &flags) != 0)
      GTEST_SKIP() << "cannot make a file " << row.name << " here: " << std::strerror(errno);
    CliResult r = wbhost(
        quarterRun({"--wav", "2=" + at("other.wav"), "--wav", "3=" + at("locked.wav"), "--samples", "10"}));
    EXPECT_EQ(1, r.code);
    EXPECT_EQ("wbhost: cannot write " + at("locked.wav") + ": " + row.why + "\n", r.err);
    EXPECT_EQ("", r.out) << "the module ran";
    EXPECT_EQ(kPrecious, bytesOf(at("other.wav")));
    EXPECT_EQ(kPrecious, bytesOf(at("locked.wav")));
    EXPECT_EQ((std::vector<std::string>{"locked.wav", "other.wav"}), names());
  }
}

// Another user's file, written by a user who may write it but not own it:
// in a shared folder with the sticky bit, or one all may write, it stays
// theirs, the same file with its mode. Where no new file can be made beside
// it, the folder is named. Run as root, wbhost becomes the user nobody.
TEST_F(Files, AnotherUsersFileStaysTheirs) {
  const struct passwd* nobody = getpwnam("nobody");
  if (geteuid() != 0 || !nobody)
    GTEST_SKIP() << "needs root and the user nobody, to run wbhost as someone else";
  // wbhost, its library and the probe where nobody may run them.
  const std::string bin = at("bin");
  fs::create_directories(bin);
  for (const char* name : {"wbhost", "libwb_platform.so", "wbtest_kit.dll"})
    fs::copy_file(host::besideExecutable(name), bin + "/" + name);
  fs::permissions(dir_, fs::perms::all & ~(fs::perms::group_write | fs::perms::others_write));
  const auto asNobody = [&] {
    setenv("LD_LIBRARY_PATH", bin.c_str(), 1);
    if (setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)
      _exit(126);
  };
  const struct {
    const char* name;
    fs::perms folder;
    int code;
    std::string message;  // "" for none
  } rows[] = {
      {"a shared folder with the sticky bit", fs::perms::all | fs::perms::sticky_bit, 0, ""},
      {"a folder all may write", fs::perms::all, 0, ""},
      {"a folder no one else may write", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                             fs::perms::others_read | fs::perms::others_exec,
       1, "wbhost: cannot write " + at("shared/f.wav") + ": cannot make a new file in " + at("shared") +
              ": Permission denied\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove_all(at("shared"));
    fs::create_directories(at("shared"));
    fs::permissions(at("shared"), row.folder);
    put(at("shared/f.wav"), kPrecious);
    fs::permissions(at("shared/f.wav"), fs::perms(0666));
    struct stat before, after;
    ASSERT_EQ(0, stat(at("shared/f.wav").c_str(), &before));
    const std::vector<std::string> args = {"run", bin + "/wbtest_kit.dll", "Kit Probe", "--int", "4=1", "--in",
                                           "0=dc:0.25", "--out", "2", "--wav", "3=" + at("shared/f.wav"),
                                           "--samples", "10"};
    const Ended ended = runWbhost(args, dir_ + "-err.txt", asNobody, bin + "/wbhost");
    const std::string err = bytesOf(dir_ + "-err.txt");
    EXPECT_FALSE(ended.signalled);
    EXPECT_EQ(row.code, ended.code) << err;
    if (!row.message.empty()) {
      EXPECT_EQ(row.message, err);
    }
    EXPECT_EQ(row.code == 0 ? quarterWav(10) : kPrecious, bytesOf(at("shared/f.wav")));
    ASSERT_EQ(0, stat(at("shared/f.wav").c_str(), &after));
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(0u, after.st_uid);
    EXPECT_EQ(0u, after.st_gid);
    EXPECT_EQ(0666u, after.st_mode & 07777);
    EXPECT_EQ(1, std::distance(fs::directory_iterator(at("shared")), fs::directory_iterator()));
  }
  std::remove((dir_ + "-err.txt").c_str());
}

using Ends = Files;

// Every signal that ends a program by default, sent while the run writes:
// the new file goes, the file that was there stays, and wbhost ends by the
// signal as a program would.
TEST_F(Ends, BySignalLeaveTheFileThatWasThere) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGXCPU, SIGRTMIN}) {
    SCOPED_TRACE(signal);
    put(at("keep.wav"), kPrecious);
    const pid_t pid = startWbhost(quarterRun({"--wav", "3=" + at("keep.wav"), "--samples", "1000000000"}),
                                  dir_ + "-err.txt");
    // Ended once its new file is there, being written.
    bool writing = false;
    for (int i = 0; i < 3000 && !writing; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      writing = names().size() == 2;
    }
    EXPECT_TRUE(writing) << "no new file beside keep.wav";
    kill(pid, signal);
    const Ended ended = waitFor(pid);
    EXPECT_TRUE(ended.signalled && ended.code == signal) << ended.code;
    EXPECT_EQ(kPrecious, bytesOf(at("keep.wav")));
    EXPECT_EQ(std::vector<std::string>{"keep.wav"}, names());
  }
  std::remove((dir_ + "-err.txt").c_str());
}

// A file-size limit is a write error with its reason: exit 1, nothing left.
TEST_F(Ends, AFileSizeLimitIsAWriteError) {
  put(at("keep.wav"), kPrecious);
  const Ended ended = runWbhost(quarterRun({"--wav", "3=" + at("keep.wav"), "--samples", "100000"}),
                                dir_ + "-err.txt", [] {
                                  const struct rlimit limit = {4096, 4096};
                                  setrlimit(RLIMIT_FSIZE, &limit);
                                });
  EXPECT_FALSE(ended.signalled);
  EXPECT_EQ(1, ended.code);
  EXPECT_EQ("wbhost: cannot write " + at("keep.wav") + ": File too large\n", bytesOf(dir_ + "-err.txt"));
  EXPECT_EQ(kPrecious, bytesOf(at("keep.wav")));
  EXPECT_EQ(std::vector<std::string>{"keep.wav"}, names());
  std::remove((dir_ + "-err.txt").c_str());
}

// A stop signal that comes while a file with two names is copied into
// waits for the copy: both names then hold the whole new WAV, and wbhost
// ends by the signal. wbhost is held still once the file starts with the
// new header and before its end is written, and the signal sent then.
TEST_F(Ends, BySignalDuringACopyWaitForTheWholeFile) {
  constexpr uint32_t kSamples = 5000000;
  const std::string whole = quarterWav(kSamples);
  const auto head = [&] {
    char riff[4] = {};
    std::ifstream(at("keep.wav"), std::ios::binary).read(riff, 4);
    return std::string(riff, 4);
  };
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    bool caught = false;
    for (int attempt = 0; attempt < 10 && !caught; ++attempt) {
      fs::remove(at("other.wav"));
      put(at("keep.wav"), kPrecious);
      fs::create_hard_link(at("keep.wav"), at("other.wav"));
      const pid_t pid = startWbhost(
          quarterRun({"--wav", "3=" + at("keep.wav"), "--samples", std::to_string(kSamples)}), dir_ + "-err.txt");
      const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
      while (head() != "RIFF" && std::chrono::steady_clock::now() < end) {
      }
      if (!hold(pid))
        continue;
      caught = fs::file_size(at("keep.wav")) < whole.size();
      kill(pid, signal);
      letGo(pid);
      const Ended ended = waitFor(pid);
      if (!caught)
        continue;
      EXPECT_TRUE(ended.signalled && ended.code == signal) << ended.code;
      EXPECT_TRUE(bytesOf(at("keep.wav")) == whole) << "keep.wav holds " << fs::file_size(at("keep.wav")) << " bytes";
      EXPECT_EQ(2u, fs::hard_link_count(at("keep.wav")));
      EXPECT_EQ((std::vector<std::string>{"keep.wav", "other.wav"}), names());
    }
    EXPECT_TRUE(caught) << "wbhost was never held during the copy";
  }
  std::remove((dir_ + "-err.txt").c_str());
}

// A pipe, a FIFO or a socket has one reader of one stream: two outputs into
// one are refused like two names of one file, before anything is written
// into it. (Only a character device is shared: Devices.StayDevices.)
TEST_F(SameFile, IsRefusedForTwoOutputsToOnePipe) {
  ASSERT_EQ(0, mkfifo(at("fifo").c_str(), 0600));
  enum Kind { kPipe, kSocket, kFifo };
  const struct {
    const char* name;
    Kind standardOutput;
    std::string first, second;
  } rows[] = {
      {"a pipe as standard output, twice", kPipe, "/dev/stdout", "/dev/stdout"},
      {"a socket as standard output, by two names", kSocket, "/dev/stdout", "/dev/fd/1"},
      {"a FIFO by its name and as standard output", kFifo, at("fifo"), "/dev/stdout"},
      {"a FIFO twice", kPipe, at("fifo"), at("fifo")},
  };
  // A reader of the FIFO, so that no open of it waits for one.
  const int fifo = open(at("fifo").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(fifo, 0);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    int ends[2] = {fifo, fifo};
    if (row.standardOutput == kPipe) {
      ASSERT_EQ(0, pipe2(ends, O_NONBLOCK));
    } else if (row.standardOutput == kSocket) {
      ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, ends));
    }
    std::FILE* out = fdopen(dup(ends[1]), "wb");
    CliResult r = wbhostWith(quarterRun({"--wav", "3=" + row.first, "--wav", "2=" + row.second, "--samples", "10"}),
                             out);
    std::fclose(out);
    EXPECT_EQ(2, r.code);
    EXPECT_EQ("wbhost: --wav 3=" + row.first + " and --wav 2=" + row.second + " are the same file\n", r.err);
    char byte;
    EXPECT_EQ(-1, read(ends[0], &byte, 1)) << "written into";
    EXPECT_EQ(-1, read(fifo, &byte, 1)) << "written into the FIFO";
    if (ends[0] != fifo) {
      close(ends[0]);
      close(ends[1]);
    }
  }
  close(fifo);
}

// A file system of its own, a few megabytes, mounted for the test as root:
// tmpfs keeps room past a file's end, ext2 keeps none, and ext4 keeps what
// a reserve it could not finish took.
class SmallDisk : public Files, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    Files::SetUp();
    if (geteuid() != 0)
      GTEST_SKIP() << "needs root to mount a file system of its own";
    fs::create_directories(mnt());
    const std::string kind = GetParam();
    const std::string made =
        kind == "tmpfs" ? "mount -t tmpfs -o size=16m tmpfs " + mnt()
                        : "truncate -s 16M " + image() + " && mkfs." + kind + " -q -m0 -F " + image() +
                              " && mount -o loop " + image() + " " + mnt();
    if (std::system((made + " >" + dir_ + "-mount.txt 2>&1").c_str()) != 0)
      GTEST_SKIP() << "cannot make a small " << kind << " here: " << bytesOf(dir_ + "-mount.txt");
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_)
      umount2(mnt().c_str(), MNT_DETACH);
    std::remove(image().c_str());
    std::remove((dir_ + "-mount.txt").c_str());
    Files::TearDown();
  }
  std::string mnt() const { return at("mnt"); }
  std::string image() const { return dir_ + "-image"; }
  bool mounted_ = false;
};

// A file with two names is copied into only once the room for the whole
// new contents is taken, and that before any output takes its place: on a
// disk too full for them the command fails with the reason, the file keeps
// its bytes and no room past its end, and the command's other output,
// named first, stays as it was too, with no "wrote" printed. Where the
// contents fit, both names hold them.
TEST_P(SmallDisk, ACopyTakesItsRoomBeforeAnyFileIsReplaced) {
  const std::string b = mnt() + "/b.wav";
  const struct {
    const char* name;
    uint32_t samples;  // 12 MB and more do not fit twice in 16
    bool fits;
  } rows[] = {{"fits", 100000, true}, {"too full", 3000000, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    put(at("a.wav"), kPrecious);
    fs::remove(mnt() + "/b2.wav");
    put(b, kPrecious);
    fs::create_hard_link(b, mnt() + "/b2.wav");
    struct stat before, after;
    ASSERT_EQ(0, stat(b.c_str(), &before));
    const std::vector<std::string> onDisk = names(mnt());
    CliResult r = wbhost(
        quarterRun({"--wav", "2=" + at("a.wav"), "--wav", "3=" + b, "--samples", std::to_string(row.samples)}));
    ASSERT_EQ(0, stat(b.c_str(), &after));
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(2u, after.st_nlink);
    EXPECT_EQ(onDisk, names(mnt()));
    EXPECT_EQ((std::vector<std::string>{"a.wav", "mnt"}), names());
    if (row.fits) {
      EXPECT_EQ(0, r.code) << r.err;
      EXPECT_TRUE(bytesOf(b) == quarterWav(row.samples)) << "b.wav holds " << after.st_size << " bytes";
      EXPECT_EQ(44u + 4 * row.samples, bytesOf(at("a.wav")).size());
    } else {
      EXPECT_EQ(1, r.code);
      EXPECT_EQ("wbhost: cannot write " + b + ": No space left on device\n", r.err);
      EXPECT_EQ(std::string::npos, r.out.find("wrote")) << r.out;
      EXPECT_TRUE(bytesOf(b) == kPrecious) << "b.wav holds " << after.st_size << " bytes";
      // ext4 may keep a block of its own bookkeeping (a deeper extent tree).
      EXPECT_LE(after.st_blocks, before.st_blocks + after.st_blksize / 512) << "room kept past the end";
      EXPECT_TRUE(bytesOf(at("a.wav")) == kPrecious) << "a.wav was replaced";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SmallDisk, ::testing::Values("tmpfs", "ext2", "ext4"),
                         [](const auto& info) { return std::string(info.param); });

#endif

}  // namespace
