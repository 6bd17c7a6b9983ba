// What a door waiting for a key costs: the share of one core used while door_wait_key waits
// about 10 seconds on the real clock with no local display, until a timer hook of our own types
// a key. Fails when the wait costs 0.5% of a core or more.
#include <sys/resource.h>

#include <cstdio>
#include <string>

#include "host/host_wiring.h"
#include "host/clock/real_clock.h"
#include "pc/cpu.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "term/keys.h"
#include "term/upcalls.h"

namespace {

constexpr int64_t kWaitUs = 10'000'000;
constexpr uint8_t kScan = 0x1E, kChar = 'a';

pc::Vector saved_timer = nullptr;
int64_t key_at_us = 0;
bool typed = false;

void bench_timer(pc::Regs& regs) {
  if (!typed && pc::now_us() >= key_at_us) typed = pc::keyboard_push(kScan, kChar);
  saved_timer(regs);
}

double cpu_seconds() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
         static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main() {
  host::MachineConfig config;
  config.display = host::DisplayKind::none;
  host::HostWiring wiring(config);
  std::string error;
  if (!wiring.start(error)) {
    std::fprintf(stderr, "idle_wait: %s\n", error.c_str());
    return 1;
  }
  pc::power_on(wiring);
  term_attach();
  saved_timer = pc::get_vector(0x08);
  pc::set_vector(0x08, bench_timer);

  double cpu_start = cpu_seconds();
  int64_t wall_start = host::real_monotonic_us();
  key_at_us = pc::now_us() + kWaitUs;
  uint16_t key = door_wait_key();
  double cpu = cpu_seconds() - cpu_start;
  double wall = static_cast<double>(host::real_monotonic_us() - wall_start) / 1e6;
  pc::set_vector(0x08, saved_timer);

  double share = wall > 0 ? cpu / wall * 100.0 : 100.0;
  std::printf("idle_wait: door_wait_key waited %.2f s, used %.4f s of CPU: %.3f%% of one core\n",
              wall, cpu, share);
  if (key != kChar) {
    std::printf("idle_wait: the typed key did not come back (got %u)\n", key);
    return 1;
  }
  if (share >= 0.5) {
    std::printf("idle_wait: too costly (limit 0.5%%)\n");
    return 1;
  }
  return 0;
}
