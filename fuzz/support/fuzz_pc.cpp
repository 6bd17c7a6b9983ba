#include "support/fuzz_pc.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "game/entry.h"
#include "pc/machine.h"
#include "support/door_records.h"

namespace fuzz_pc {
namespace {

class FuzzWiring : public pc::Outside {
 public:
  int64_t monotonic_us() override { return now_; }
  pc::LocalTime local_time() override {
    pc::LocalTime t;
    t.year = 2026, t.month = 12, t.day = 22, t.hour = 10;
    t.unix_seconds = 1797933600 + now_ / 1000000;
    return t;
  }
  void idle_until(int64_t deadline_us) override {
    if (deadline_us > now_) now_ = deadline_us;
  }

 private:
  int64_t now_ = 0;
};

FuzzWiring wiring;
bool powered = false;

}  // namespace

void ensure_powered_on() {
  if (powered) return;
  std::string pattern = (std::filesystem::temp_directory_path() / "zidivozo-fuzz-XXXXXX").string();
  char* dir = mkdtemp(pattern.data());
  if (!dir || chdir(dir) != 0) std::abort();
  pc::power_on(wiring);
  powered = true;
}

void fresh_run() {
  ensure_powered_on();
  pc::power_on(wiring);
  testing_pc::reset_door_records();
  game_reset();
}

std::string write_file(const char* name, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(name, "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  return name;
}

}  // namespace fuzz_pc
