// A scratch folder of a test's own, the current directory while it lives, and small file helpers
// that work on names relative to it.
#pragma once
#include <string>

namespace testing_pc {

class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};

// Writes the bytes as the whole file, making its folders first.
void write_file(const std::string& name, const std::string& bytes);
std::string read_file(const std::string& name);
bool file_exists(const std::string& name);

}  // namespace testing_pc
