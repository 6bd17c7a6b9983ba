// The CPU a whole door costs while it waits for the caller at the start prompt: the built binary
// runs a local game with no local screen; once it sits at "PRESS ANY KEY TO START" (after the
// presents and title screens), its processor time is read over a stretch of real time. It must
// stay below half a percent of one core.
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

constexpr double kLimitPercent = 0.5;
constexpr int kSettleSeconds = 20;  // presents 5 s, title 10 s, board and start prompt
constexpr int kMeasureSeconds = 20;

// User plus system time of a process, in clock ticks.
long cpu_ticks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) {
      stime = std::stol(field);
      break;
    }
  }
  return utime + stime;
}

void copy_file(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary);
  out << in.rdbuf();
}

}  // namespace

int main() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zidivozo-bench-XXXXXX").string();
  char* folder = mkdtemp(pattern.data());
  if (!folder) return 2;
  std::string examples = std::string(ZIDIVOZO_SOURCE_DIR) + "/examples/";
  copy_file(examples + "game.cfg", std::string(folder) + "/game.cfg");
  copy_file(examples + "DOOR.SYS", std::string(folder) + "/DOOR.SYS");

  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder) != 0) _exit(2);
    setenv("ZIDIVOZO_DISPLAY", "none", 1);
    freopen("/dev/null", "r", stdin);
    freopen("/dev/null", "w", stdout);
    execl(ZIDIVOZO_BINARY, "zidivozo", "game.cfg", static_cast<char*>(nullptr));
    _exit(127);
  }
  std::this_thread::sleep_for(std::chrono::seconds(kSettleSeconds));
  long before = cpu_ticks(pid);
  auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(kMeasureSeconds));
  long after = cpu_ticks(pid);
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);

  double cpu = static_cast<double>(after - before) / static_cast<double>(sysconf(_SC_CLK_TCK));
  double percent = 100.0 * cpu / wall;
  std::printf("door waiting at the start prompt: %.3f%% of one core (%.2f s CPU in %.1f s)\n",
              percent, cpu, wall);
  std::printf("ended by SIGTERM with exit code %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  return percent < kLimitPercent ? 0 : 1;
}
