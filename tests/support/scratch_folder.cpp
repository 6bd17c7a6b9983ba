#include "support/scratch_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace testing_pc {

ScratchFolder::ScratchFolder() {
  std::error_code ec;
  previous_ = std::filesystem::current_path(ec).string();
  std::string pattern = (std::filesystem::temp_directory_path() / "zidivozo-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    ADD_FAILURE() << "no scratch folder";
    return;
  }
  path_ = pattern;
  if (chdir(path_.c_str()) != 0) ADD_FAILURE() << "cannot enter " << path_;
}

ScratchFolder::~ScratchFolder() {
  if (!previous_.empty() && chdir(previous_.c_str()) != 0) ADD_FAILURE();
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

void write_file(const std::string& name, const std::string& bytes) {
  std::filesystem::path p(name);
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
}

std::string read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool file_exists(const std::string& name) {
  return std::filesystem::exists(name);
}

void copy_example(const std::string& name, const std::string& target) {
  std::filesystem::copy_file(std::filesystem::path(ZIDIVOZO_SOURCE_DIR) / "examples" / name, target,
                             std::filesystem::copy_options::overwrite_existing);
}

FullDisk::FullDisk(size_t limit) {
  previous_handler_ = signal(SIGXFSZ, SIG_IGN);
  getrlimit(RLIMIT_FSIZE, &previous_);
  rlimit full = previous_;
  full.rlim_cur = static_cast<rlim_t>(limit);
  if (setrlimit(RLIMIT_FSIZE, &full) != 0) ADD_FAILURE() << "no file-size limit";
}

FullDisk::~FullDisk() {
  setrlimit(RLIMIT_FSIZE, &previous_);
  signal(SIGXFSZ, previous_handler_);
}

FifoWatch::FifoWatch(const std::string& fifo)
    : thread_([this, fifo] {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!done_cv_.wait_for(lock, std::chrono::seconds(1), [this] { return done_; })) {
          fired_ = true;
          int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
          if (fd >= 0) ::close(fd);
        }
      }) {}

FifoWatch::~FifoWatch() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
  }
  done_cv_.notify_all();
  thread_.join();
}

bool FifoWatch::fired() {
  std::lock_guard<std::mutex> lock(mutex_);
  return fired_;
}

}  // namespace testing_pc
