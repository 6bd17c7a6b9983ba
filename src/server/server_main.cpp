#include "server/server_main.h"

#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <sstream>
#include <string>

#include "host/report/log_text.h"
#include "host/report/run_log.h"
#include "server/caller_name.h"
#include "server/node_files.h"
#include "server/server_config.h"
#include "server/server_loop.h"

namespace server {

namespace {

bool read_config(int argc, char** argv, const char* command, ServerConfig& config) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: zidivozo %s SERVER.CONF\n", command);
    return false;
  }
  std::string error;
  if (!server_config_read(argv[2], config, error)) {
    std::istringstream faults(error);
    for (std::string fault; std::getline(faults, fault);)
      std::fprintf(stderr, "zidivozo: %s\n", fault.c_str());
    return false;
  }
  return true;
}

int serve(int argc, char** argv) {
  ServerConfig config;
  if (!read_config(argc, argv, "--serve", config)) return 1;
  if (std::string reason; !config.log.empty() && !host::run_log_open(config.log.c_str(), reason)) {
    std::fprintf(stderr, "zidivozo: cannot open the run log %s: %s\n", config.log.c_str(),
                 reason.c_str());
    return 1;
  }
  host::run_log_set_node("server");
  return server_run(config);
}

bool alive(pid_t pid) {
  return kill(pid, 0) == 0 || errno == EPERM;
}

int who(int argc, char** argv) {
  ServerConfig config;
  if (!read_config(argc, argv, "--who", config)) return 1;
  std::printf("%-5s %-25s %-8s %-39s %s\n", "node", "caller", "board", "address", "since");
  for (int k = 1; k <= config.nodes; ++k) {
    NodeCaller c;
    if (!node_record_read(config, k, c) || !alive(c.pid)) {
      std::printf("%-5d %s\n", k, "-");
      continue;
    }
    char since[32] = "";
    std::tm local{};
    localtime_r(&c.since, &local);
    std::strftime(since, sizeof since, "%Y-%m-%d %H:%M:%S", &local);
    // The name's UTF-8 is padded by its characters, so that the columns stay.
    const std::string name = caller_name_shown(c.name);
    const size_t pad = c.name.size() < 25 ? 25 - c.name.size() : 0;
    std::printf("%-5d %s%*s %-8s %-39s %s\n", k, host::log_text(name).c_str(),
                static_cast<int>(pad), "", c.tag.c_str(), c.address.c_str(), since);
  }
  return 0;
}

}  // namespace

bool server_asked(int argc, char** argv, int& code) {
  if (argc < 2) return false;
  if (std::strcmp(argv[1], "--serve") == 0) {
    code = serve(argc, argv);
    return true;
  }
  if (std::strcmp(argv[1], "--who") == 0) {
    code = who(argc, argv);
    return true;
  }
  return false;
}

}  // namespace server
