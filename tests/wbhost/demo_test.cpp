// Every section of `wbhost demo` writes the files it names, and none of
// them is silent (a WAV file has a sample that is not 0; any other file is
// not empty).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli.h"
#include "signals.h"

namespace {

// The files a section said it wrote ("wrote PATH: what").
std::vector<std::string> filesNamedIn(const std::string& out) {
  std::vector<std::string> files;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("wrote ", 0) == 0)
      files.push_back(line.substr(6, line.find(": ") - 6));
  return files;
}

TEST(Demo, EverySectionWritesFilesThatAreNotSilent) {
  ASSERT_FALSE(host::cli::demoSections().empty());
  for (const auto& [name, section] : host::cli::demoSections()) {
    SCOPED_TRACE(name);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("wbhost_demo_" + name);
    std::filesystem::remove_all(dir);
    ::testing::internal::CaptureStdout();
    const int code = section(dir.string());
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(host::cli::kExitOk, code) << out;
    // A section that draws shows its drawing as text where the platform has
    // no image files to write.
    const std::vector<std::string> files = filesNamedIn(out);
    EXPECT_FALSE(files.empty() && out.empty()) << "the section shows nothing";
    for (const std::string& file : files) {
      SCOPED_TRACE(file);
      ASSERT_TRUE(std::filesystem::exists(file));
      if (std::filesystem::path(file).extension() != ".wav") {
        EXPECT_GT(std::filesystem::file_size(file), 0u);
        continue;
      }
      std::vector<float> samples;
      std::string error;
      ASSERT_TRUE(host::readWav(file, &samples, &error)) << error;
      EXPECT_FALSE(samples.empty());
      EXPECT_NE(samples.end(), std::find_if(samples.begin(), samples.end(), [](float v) { return v != 0.0f; }))
          << "silent";
    }
    std::filesystem::remove_all(dir);
  }
}

}  // namespace
