#include "support/score_file.h"

namespace testing_pc {

std::string score_file_row(const std::string& name, int minutes, int seconds, int bombs) {
  std::string row(43, '\0');
  row.replace(0, name.size(), name);
  auto word = [&](int at, int v) {
    row[at] = static_cast<char>(v & 0xFF);
    row[at + 1] = static_cast<char>((v >> 8) & 0xFF);
  };
  word(37, minutes);
  word(39, seconds);
  word(41, bombs);
  return row;
}

std::string empty_score_file() {
  std::string t;
  for (int k = 1; k <= 8; ++k) t += score_file_row("NONE", 0, 0, 0);
  return t;
}

}  // namespace testing_pc
