// The Vontrel section of `wbhost demo`: what the float display shows, printed
// and written to a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "run_wbhost.h"

namespace {

TEST(VontrelDemo, ShowsTheFloatDisplaysTexts) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "wbhost_vontrel_demo";
  std::filesystem::remove_all(dir);
  CliResult r = wbhost({"demo", dir.string()});
  ASSERT_EQ(0, r.code) << r.err;
  // A few rows that each teach a rule: the decimals by magnitude, a tie,
  // the peak held, the typed value.
  for (const char* row : {"  0.0375     shows \"0.0375\"\n", "  12.25      shows \"12.2\"\n",
                          "  250.6      shows \"251\"\n", "  2          shows \"7.50\"\n",
                          "  typed \"42.125 Hz\" sends 42.125\n", "  the same text again sends nothing\n",
                          "  then value 1 shows \"42.1\"\n"})
    EXPECT_NE(std::string::npos, r.out.find(row)) << row << "in\n" << r.out;
  // The demo names its file as OUTDIR/NAME.
  const std::string path = dir.string() + "/vontrel-float-display.txt";
  EXPECT_NE(std::string::npos, r.out.find("wrote " + path + ": "));
  std::stringstream written;
  {
    std::ifstream file(path);
    written << file.rdbuf();
  }
  EXPECT_NE(std::string::npos, r.out.find(written.str())) << "the file holds what was printed";
  EXPECT_LT(200u, written.str().size());
  std::filesystem::remove_all(dir);
}

}  // namespace
