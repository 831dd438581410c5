// Texts given to wbhost: as written, empty, or read from a file, which can
// carry the bytes a command line cannot (the envelope's stage text runs
// from 0x01 to 0x80).
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "library.h"
#include "run_wbhost.h"

namespace {

const std::string kEnvelope = host::besideExecutable("MultiStageEnvelope.dll");
const std::string kVontrel = host::besideExecutable("Vontrel.dll");

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stage text's characters: 7-bit groups, lowest first, each plus 1.
void word(std::string* out, uint32_t w) {
  for (int k = 0; k < 4; ++k)
    out->push_back(static_cast<char>(((w >> (7 * k)) & 0x7F) + 1));
  out->push_back(static_cast<char>((w >> 28) + 1));
}
void real(std::string* out, float v) { word(out, std::bit_cast<uint32_t>(v)); }

// Sustain and repeat OFF, start level 0; stage 0 rises to 1.75 (Linear) in
// a time of 4 samples, stage 1 falls to 0.023 (Exp) in 6; 2 stages active.
// The times' characters hold 0x1A 0x0D 0x0A, the levels' and the stages'
// 0x80: all lost or changed on the way through a command line or a file
// read as text.
std::string twoStageText() {
  std::string t;
  word(&t, 0xFFFFFFFFu);  // sustain -1
  word(&t, 0xFFFFFFFFu);  // repeat -1
  real(&t, 0.0f);         // start level
  for (int k = 0; k < 32; ++k)
    real(&t, k == 0 ? 1.75f : 0.023f);
  for (int k = 0; k < 32; ++k)
    word(&t, k == 0 ? 0x37224619u : k == 1 ? 0x37624619u : 0u);
  for (int k = 0; k < 32; ++k) {
    const int shape = k == 1 ? 1 : 0;
    t += {static_cast<char>(shape + 1), 1, 1};
  }
  t.push_back(2 + 1);  // active stages
  t.push_back(0 + 1);  // AMP Mode
  real(&t, 0.0f);
  real(&t, 1.75f);
  return t;
}

// From stage_text_expected.py.
const std::vector<std::string> kTwoStageSamples = {
    "0",        "0.4375",     "0.875",       "1.3125",      "1.75",  "1.7020278",
    "1.55811107", "1.31824994", "0.982444406", "0.550694346", "0.023", "0.023"};

std::vector<std::string> runEnvelope(const std::vector<std::string>& more, std::string* err = nullptr) {
  std::vector<std::string> args = {"run",  kEnvelope,      "--samples",    "12", "--int", "Active=ON", "--in",
                                   "Gate/Trigger=1", "--print", "Env.Out"};
  args.insert(args.end(), more.begin(), more.end());
  CliResult r = wbhost(args);
  EXPECT_EQ(0, r.code) << r.err;
  if (err)
    *err = r.err;
  return linesOf(r.out);
}

TEST(TextValue, StageTextFromAFileReachesTheEnvelopeUnchanged) {
  const std::string text = twoStageText();
  ASSERT_EQ(443u, text.size());
  ASSERT_NE(std::string::npos, text.find("\x1A\x0D\x0A"));
  writeFile("two_stages.txt", text);
  EXPECT_EQ(kTwoStageSamples, runEnvelope({"--text", "Env_Shape_Store=@two_stages.txt"}));
  // The editor reads it too, to its last field: the limits (shown x 10)
  // and the stage count.
  CliResult r = wbhost({"gui", kEnvelope, "init", "set:0=@two_stages.txt", "notify:0"});
  ASSERT_EQ(0, r.code) << r.err;
  const std::string loaded = r.out.substr(r.out.find("> notify:0"));
  EXPECT_NE(std::string::npos, loaded.find("write pin 26 (Minimum Level) 0\n")) << loaded;
  EXPECT_NE(std::string::npos, loaded.find("write pin 27 (Maximum Level) 17.5\n")) << loaded;
  EXPECT_NE(std::string::npos, loaded.find("write pin 33 (Active Stages) 2\n")) << loaded;
}

TEST(TextValue, StageTextFromStandardInput) {
  writeFile("two_stages_stdin.txt", twoStageText());
  ASSERT_NE(nullptr, std::freopen("two_stages_stdin.txt", "rb", stdin));
  EXPECT_EQ(kTwoStageSamples, runEnvelope({"--text", "Env_Shape_Store=@-"}));
}

// The editor's text saved after a drag gives the run the same envelope as
// the drag made before the run.
TEST(TextValue, EditorTextSavedAndRun) {
  const std::vector<std::string> drag = {"init", "paint:200,100", "down:6,97", "move:6,47", "up:6,47",
                                         "paint:200,100"};
  std::vector<std::string> gui = {"gui", kEnvelope};
  gui.insert(gui.end(), drag.begin(), drag.end());
  gui.push_back("save:Env_Shape_Store=dragged.txt");
  CliResult saved = wbhost(gui);
  ASSERT_EQ(0, saved.code) << saved.err;
  EXPECT_NE(std::string::npos, saved.out.find("> save:Env_Shape_Store=dragged.txt = saved 443 characters"))
      << saved.out;
  const std::string text = readFile("dragged.txt");
  ASSERT_EQ(443u, text.size());
  EXPECT_EQ(std::string("\x20\x01\x01\x01\x01\x80\x80\x80\x80\x10", 10), text.substr(0, 10))
      << "sustain 31, repeat OFF";

  std::vector<std::string> steps;
  for (const std::string& step : drag)
    steps.insert(steps.end(), {"--gui", step});
  const std::vector<std::string> edited = runEnvelope(steps);
  ASSERT_EQ(12u, edited.size());
  EXPECT_NE("0.5", edited[1]) << "the drag was heard";
  EXPECT_EQ(edited, runEnvelope({"--text", "Env_Shape_Store=@dragged.txt"}));
}

// '@' starts a file name; "@@" is a text that begins with '@'.
TEST(TextValue, DoubledAtIsALiteralAt) {
  CliResult r = wbhost({"gui", kEnvelope, "set:Env_Shape_Store=@@home", "set:Env_Shape_Store=a@b"});
  EXPECT_EQ(0, r.code) << r.err;
  EXPECT_NE(std::string::npos,
            r.out.find("> set:Env_Shape_Store=@@home = \"@home\"\n> set:Env_Shape_Store=a@b = \"a@b\"\n"))
      << r.out;
}

// The newest generation's text values: the file's UTF-8 as the pin's UTF-16.
TEST(TextValue, NewestGenerationTextFromAFile) {
  writeFile("plain.txt", "caf\xC3\xA9 @");
  CliResult r = wbhost({"gui", kVontrel, "KVO Preset Manager", "set:2=t:@plain.txt", "notify:2"});
  ASSERT_EQ(0, r.code) << r.err;
  EXPECT_NE(std::string::npos, r.out.find("setPinValue 7 t:\"caf\xC3\xA9 @\"")) << r.out;
}

TEST(TextValue, AFileThatCannotBeReadIsAUsageError) {
  std::filesystem::create_directories("a_folder");
  const struct {
    std::vector<std::string> args;
    std::string message;
  } rows[] = {
      {{"run", kEnvelope, "--text", "Env_Shape_Store=@no_such_file.txt"},
       "wbhost: --text 0=@no_such_file.txt: cannot read no_such_file.txt: "},
      {{"run", kEnvelope, "--text", "Env_Shape_Store=@a_folder"}, "wbhost: --text 0=@a_folder: cannot read a_folder: "},
      {{"run", kEnvelope, "--gui", "set:Env_Shape_Store=@no_such_file.txt"},
       "wbhost: step 'set:Env_Shape_Store=@no_such_file.txt': cannot read no_such_file.txt: "},
      {{"gui", kEnvelope, "init", "set:0=@no_such_file.txt"},
       "wbhost: step 'set:0=@no_such_file.txt': cannot read no_such_file.txt: "},
      {{"gui", kVontrel, "KVO Preset Manager", "set:2=t:@no_such_file.txt"},
       "wbhost: step 'set:2=t:@no_such_file.txt': cannot read no_such_file.txt: "},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.args.back());
    CliResult r = wbhost(row.args);
    EXPECT_EQ(2, r.code);
    EXPECT_EQ("", r.out);
    EXPECT_EQ(0u, r.err.rfind(row.message, 0)) << r.err;
    EXPECT_EQ(1, std::count(r.err.begin(), r.err.end(), '\n')) << r.err;
  }
}

// A text read from a file stops at a bound far above any real text (the
// stage text is 443 characters): a file past it, or a device without an
// end, is refused with one line, its memory held to the bound.
TEST(TextValue, AFileLongerThanATextMayBeIsAUsageError) {
  writeFile("too_long.txt", std::string(host::cli::kMaxTextBytes + 1, 'a'));
  const std::string tooLong = "too_long.txt is longer than the 4194304 bytes (4 MiB) a text may hold\n";
  std::vector<std::pair<std::vector<std::string>, std::string>> rows = {
      {{"run", kEnvelope, "--samples", "3", "--text", "Env_Shape_Store=@too_long.txt"},
       "wbhost: --text 0=@too_long.txt: " + tooLong},
      {{"gui", kEnvelope, "init", "set:0=@too_long.txt"}, "wbhost: step 'set:0=@too_long.txt': " + tooLong},
      {{"gui", kVontrel, "KVO Preset Manager", "set:2=t:@too_long.txt"},
       "wbhost: step 'set:2=t:@too_long.txt': " + tooLong},
  };
#if !defined(_WIN32)
  rows.push_back({{"run", kEnvelope, "--samples", "3", "--print", "Env.Out", "--text", "Env_Shape_Store=@/dev/zero"},
                  "wbhost: --text 0=@/dev/zero: /dev/zero is longer than the 4194304 bytes (4 MiB) a text may hold\n"});
#endif
  for (const auto& [args, message] : rows) {
    SCOPED_TRACE(args.back());
    CliResult r = wbhost(args);
    EXPECT_EQ(2, r.code);
    EXPECT_EQ("", r.out);
    EXPECT_EQ(message, r.err);
  }
}

TEST(TextValue, ATextAsLongAsTheBoundIsReadWhole) {
  const std::string longest(host::cli::kMaxTextBytes, '\x01');
  writeFile("longest.txt", longest);
  std::string text, error;
  ASSERT_TRUE(host::cli::readText("@longest.txt", &text, &error)) << error;
  EXPECT_EQ(longest, text);
}

TEST(TextValue, SaveTakesATextPinAndAFileItCanWrite) {
  CliResult r = wbhost({"gui", kEnvelope, "save:Active Stages=x.txt"});
  EXPECT_EQ(2, r.code);
  EXPECT_EQ("wbhost: step 'save:Active Stages=x.txt': pin 33 (Active Stages) holds no text\n", r.err);
  r = wbhost({"gui", kEnvelope, "save:0="});
  EXPECT_EQ(2, r.code);
  EXPECT_EQ("wbhost: bad step 'save:0=': write save:PIN=FILE\n", r.err);
  r = wbhost({"gui", kEnvelope, "init", "save:0=no_such_folder/x.txt"});
  EXPECT_EQ(1, r.code);
  // With the system's reason (its words differ between systems).
  const std::string head = "wbhost: step 'save:0=no_such_folder/x.txt': cannot write no_such_folder/x.txt: ";
  EXPECT_EQ(0u, r.err.find(head)) << r.err;
  EXPECT_GT(r.err.size(), head.size() + 1) << r.err;
  EXPECT_EQ(1, std::count(r.err.begin(), r.err.end(), '\n')) << r.err;
}

}  // namespace
