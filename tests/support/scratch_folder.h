// A scratch folder of a test's own, the current directory while it lives, and small file helpers
// that work on names relative to it.
#pragma once
#include <sys/resource.h>

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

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
// Copies the project's sample file examples/name to target (a name relative to the current folder
// or a full path), over whatever is there.
void copy_example(const std::string& name, const std::string& target);

// While it lives, no file this process writes grows past limit bytes, as on a full disk: a write
// across the limit writes what fits, the next one fails (a file-size limit, its signal ignored).
class FullDisk {
 public:
  explicit FullDisk(size_t limit);
  ~FullDisk();
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

 private:
  rlimit previous_{};
  void (*previous_handler_)(int) = nullptr;
};

// Frees whoever waits in an open of this FIFO, every second while it lives, by opening both of
// its ends for a moment: a test of code that must not wait there then fails instead of hanging.
class FifoWatch {
 public:
  explicit FifoWatch(const std::string& fifo);
  ~FifoWatch();
  FifoWatch(const FifoWatch&) = delete;
  FifoWatch& operator=(const FifoWatch&) = delete;
  // A second went by while it lived.
  bool fired();

 private:
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  bool fired_ = false;
  std::thread thread_;
};

}  // namespace testing_pc
