// The stand-ins' display list as text lines, object numbers dropped
// ("pen#3" reads "pen#"): tests share one process, so numbers depend on
// what ran before.
#pragma once

#include <cctype>
#include <string>
#include <vector>

#include "wb_platform_linux.h"

inline std::vector<std::string> displayListLines() {
  std::vector<std::string> out;
  for (const auto& r : platform::gdiplus::displayList()) {
    std::string line;
    for (char c : r.text())
      if (!(std::isdigit(static_cast<unsigned char>(c)) && !line.empty() && line.back() == '#'))
        line += c;
    out.push_back(line);
  }
  return out;
}
