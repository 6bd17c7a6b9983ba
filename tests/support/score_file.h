// Score tables as the score file holds them, for tests of the table and of what shows it.
#pragma once
#include <string>

namespace testing_pc {

// A 43-byte row: the name with zeros after it, minutes, seconds and bombs little-endian.
std::string score_file_row(const std::string& name, int minutes, int seconds, int bombs);
// Eight rows of "NONE", as a new table.
std::string empty_score_file();

}  // namespace testing_pc
