// What wbhost does to the files a user points it at: a run that fails leaves
// them as they were, a file is replaced only whole, two names of one file
// are refused before anything is written, and each error says why.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#endif

#include "library.h"
#include "run_wbhost.h"
#include "signals.h"

namespace fs = std::filesystem;

namespace {

const std::string kProbe = host::besideExecutable("wbtest_kit.dll");
const std::string kEnvelope = host::besideExecutable("MultiStageEnvelope.dll");
const std::string kPrecious = "PRECIOUS\n";

// A run of the probe copying in0 to out1 (pin 3), out0 (pin 2) given too.
std::vector<std::string> probeRun(const std::vector<std::string>& more) {
  std::vector<std::string> args = {"run", kProbe, "Kit Probe", "--int", "4=1", "--in", "0=saw:110", "--out", "2"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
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
    dir_ = ::testing::TempDir() + "wbhost_files_" + info->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string at(const std::string& name) const { return dir_ + "/" + name; }
  // What the folder holds, sorted: a new file left behind shows here.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(dir_))
      out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  std::string dir_;
};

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

#if !defined(_WIN32)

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

  // A pipe takes the samples as they come; a WAV header cannot be gone back to.
  ASSERT_EQ(0, mkfifo(at("pipe").c_str(), 0600));
  std::string heard;
  std::thread reader([&] { heard = bytesOf(at("pipe")); });
  r = wbhost(probeRun({"--wav", "3=" + at("pipe"), "--samples", "4"}));
  reader.join();
  EXPECT_EQ(1, r.code);
  EXPECT_EQ("wbhost: cannot write " + at("pipe") + ": Illegal seek\n", r.err);
  EXPECT_EQ(44u + 4 * 4, heard.size());
  struct stat st;
  ASSERT_EQ(0, lstat(at("pipe").c_str(), &st));
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// wbhost stopped by Ctrl-C or a termination request: its new files go, the
// file that was there stays, and it ends as the signal ends a program.
TEST_F(Files, AStoppedRunLeavesTheFileThatWasThere) {
  const std::string wbhostPath = host::besideExecutable("wbhost");
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    put(at("keep.wav"), kPrecious);
    std::vector<std::string> args = probeRun({"--wav", "3=" + at("keep.wav"), "--samples", "1000000000"});
    args.insert(args.begin(), wbhostPath);
    std::vector<char*> argv;
    for (std::string& a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    // As a program started from a terminal: neither signal ignored.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, signal);
    posix_spawnattr_setsigdefault(&attributes, &stops);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    // What the module sends on its other pins is no matter here.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(0, posix_spawn(&pid, wbhostPath.c_str(), &quiet, &attributes, argv.data(), environ));
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&quiet);
    // Stopped once its new file is there, being written.
    bool writing = false;
    for (int i = 0; i < 3000 && !writing; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      writing = names().size() == 2;
    }
    EXPECT_TRUE(writing) << "no new file beside keep.wav";
    kill(pid, signal);
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
    EXPECT_EQ(kPrecious, bytesOf(at("keep.wav")));
    EXPECT_EQ(std::vector<std::string>{"keep.wav"}, names());
  }
}

#endif

}  // namespace
