// Callers that connect and drop at random points: mid-handshake, right after it, at the title,
// and at the start prompt of a game. Afterwards every node must be free, and no door process,
// zombie, descriptor or lock may be left.
//
//   bench_server_drops [CYCLES]     (1000 by default; 10000 for the full run)
#include <dirent.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>

#include "server_process.h"

namespace {

constexpr int kInFlight = 200;

enum class DropAt { handshake, after_handshake, title, game };

struct Cycle {
  std::unique_ptr<e2e::Caller> caller;
  DropAt at = DropAt::handshake;
  int64_t deadline_ms = 0;
};

int descriptors(pid_t pid) {
  int n = 0;
  for (const auto& e :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
    (void)e;
    ++n;
  }
  return n;
}

// Processes whose parent is the server: doors still running, or zombies never waited for.
int children_of(pid_t parent) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    const std::string name = e.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(e.path() / "stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(text.substr(close + 2));
    char state = 0;
    long ppid = 0;
    rest >> state >> ppid;
    if (ppid == parent) ++n;
  }
  return n;
}

int leftover(const bench::ServerRun& s, const char* file) {
  int n = 0;
  for (int k = 1; k <= s.nodes; ++k)
    n += std::filesystem::exists(s.dir + "/doors/node" + std::to_string(k) + "/" + file);
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  const int cycles = argc > 1 ? std::atoi(argv[1]) : 1000;
  bench::raise_descriptor_limit();
  bench::ServerRun s;
  if (!bench::server_start(s, 999)) {
    std::printf("the server did not start\n");
    return 2;
  }
  const int fds_before = descriptors(s.pid);
  std::mt19937 random(12345);
  std::vector<Cycle> flying;
  int started = 0, done = 0, counts[4] = {};
  const auto begin = std::chrono::steady_clock::now();
  const std::string handshake = bench::rlogin_handshake("Drop");
  while (done < cycles) {
    while (started < cycles && static_cast<int>(flying.size()) < kInFlight) {
      Cycle c;
      c.caller = std::make_unique<e2e::Caller>();
      c.at = static_cast<DropAt>(random() % 4);
      ++counts[static_cast<int>(c.at)];
      ++started;
      if (!e2e::caller_connect(*c.caller, s.port, 5000)) {
        ++done;
        continue;
      }
      if (c.at == DropAt::handshake) {
        e2e::caller_send(*c.caller, handshake.substr(0, random() % (handshake.size() - 1)));
        e2e::caller_hang_up(*c.caller);
        ++done;
        continue;
      }
      e2e::caller_send(*c.caller, handshake);
      if (c.at == DropAt::after_handshake) {
        e2e::caller_hang_up(*c.caller);
        ++done;
        continue;
      }
      c.deadline_ms = e2e::now_ms() + 90000;
      flying.push_back(std::move(c));
    }
    for (Cycle& c : flying) {
      if (c.caller->closed) continue;
      const bool at_title = c.at == DropAt::title && c.caller->received.size() >= 2;
      if (at_title || e2e::now_ms() > c.deadline_ms) {
        e2e::caller_hang_up(*c.caller);
        continue;
      }
      if (c.at == DropAt::game) {
        e2e::caller_wait_screen(*c.caller, "PRESS ANY KEY TO START", 0);
        if (e2e::caller_wait_screen(*c.caller, "PRESS ANY KEY TO START", 1))
          e2e::caller_hang_up(*c.caller);
      } else {
        e2e::caller_wait_bytes(*c.caller, 2, 1);
      }
    }
    const size_t before = flying.size();
    std::erase_if(flying, [](const Cycle& c) { return c.caller->closed; });
    done += static_cast<int>(before - flying.size());
  }
  // Every door notices its lost caller in its own time.
  const int64_t wait_until = e2e::now_ms() + 60000;
  while (!bench::server_doors(s).empty() && e2e::now_ms() < wait_until) usleep(100000);
  usleep(200000);
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  const int doors = static_cast<int>(bench::server_doors(s).size());
  const int children = children_of(s.pid);
  const int fds_after = descriptors(s.pid);
  const int locks = leftover(s, "doorbusy.fil"), records = leftover(s, "node.who"),
            sockets = leftover(s, "console.sock");
  std::printf(
      "%d connect-and-drop cycles in %.1f s (mid-handshake %d, after it %d, at the title "
      "%d, at the start prompt %d)\n",
      cycles, wall, counts[0], counts[1], counts[2], counts[3]);
  std::printf(
      "afterwards: %d doors running, %d children (zombies included), server descriptors "
      "%d before and %d after, %d busy locks, %d node records, %d console sockets left\n",
      doors, children, fds_before, fds_after, locks, records, sockets);
  const bool clean = doors == 0 && children == 0 && fds_after == fds_before && locks == 0 &&
                     records == 0 && sockets == 0;
  const int code = bench::server_stop(s);
  return clean && code == 0 ? 0 : 2;
}
