// The ways a byte-stream decoder's test feeds one input: whole, split in two at every byte, and
// one byte at a time. A decoder must give the same result for each.
#pragma once
#include <string>
#include <vector>

namespace testing_pc {

inline std::vector<std::vector<std::string>> byte_splits(const std::string& in) {
  std::vector<std::vector<std::string>> ways{{in}};
  for (size_t i = 0; i <= in.size(); ++i) ways.push_back({in.substr(0, i), in.substr(i)});
  std::vector<std::string> bytes;
  for (char ch : in) bytes.emplace_back(1, ch);
  ways.push_back(bytes);
  return ways;
}

}  // namespace testing_pc
