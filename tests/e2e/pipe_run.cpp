#include "pipe_run.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "pty_harness.h"

namespace e2e {

namespace {

namespace fs = std::filesystem;

// A copy of the binary that every user can reach and run: the build folder may lie where only
// its owner may enter (a checkout under /root, a folder of mode 0700). Made once, in a scratch
// folder of mode 0755 that is removed when the test program ends; empty when it cannot be made.
const std::string& binary_any_user_reaches() {
  static const std::string copy = [] {
    std::string folder = (fs::temp_directory_path() / "zidivozo-binary-XXXXXX").string();
    if (!mkdtemp(folder.data())) return std::string();
    static std::string remove_at_exit;
    remove_at_exit = folder;
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(remove_at_exit, ec);
    });
    std::error_code ec;
    fs::path binary = fs::path(folder) / "zidivozo";
    fs::copy_file(ZIDIVOZO_BINARY, binary, ec);
    if (ec || chmod(folder.c_str(), 0755) != 0 || chmod(binary.c_str(), 0755) != 0)
      return std::string();
    return binary.string();
  }();
  return copy;
}

// The binary as headless_start starts it, as the user uid (below 0: as this process's user).
pid_t start_as(int uid, const std::vector<std::string>& args, const std::string& dir,
               const std::vector<std::string>& env, int out_fd, int err_fd) {
  ChildCommand command;
  if (uid >= 0 && geteuid() == 0) {
    std::vector<std::string> command_line{binary_any_user_reaches()};
    command_line.insert(command_line.end(), args.begin(), args.end());
    child_program(command, command_line, env);
  } else {
    child_command(command, args, env);
  }
  pid_t pid = fork();
  if (pid == 0) {
    // A session of its own: no controlling terminal, as under a BBS that captures the output.
    setsid();
    int null = open("/dev/null", O_RDONLY);
    if (null < 0 || dup2(null, 0) < 0 || dup2(out_fd, 1) < 0 || dup2(err_fd, 2) < 0) _exit(126);
    if (uid >= 0 && geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(uid)) != 0 ||
         setuid(static_cast<uid_t>(uid)) != 0))
      _exit(126);
    if (chdir(dir.c_str()) != 0) _exit(126);
    execve(command.argv[0], command.argv.data(), command.envp.data());
    _exit(127);
  }
  return pid;
}

}  // namespace

pid_t headless_start(const std::vector<std::string>& args, const std::string& dir,
                     const std::vector<std::string>& env, int out_fd, int err_fd) {
  return start_as(-1, args, dir, env, out_fd, err_fd);
}

bool headless_wait(pid_t pid, int timeout_ms, int& exit_code) {
  int64_t end = now_ms() + timeout_ms;
  int status = 0;
  for (;;) {
    pid_t w = waitpid(pid, &status, WNOHANG);
    if (w == pid) break;
    if (w < 0 || now_ms() >= end) return false;
    poll(nullptr, 0, 20);
  }
  exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return true;
}

namespace {

bool run_piped(PipeRun& run, int uid, const std::vector<std::string>& args, const std::string& dir,
               const std::vector<std::string>& env, int timeout_ms) {
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0) return false;
  if (pipe2(err, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return false;
  }
  pid_t pid = start_as(uid, args, dir, env, out[1], err[1]);
  close(out[1]);
  close(err[1]);
  if (pid < 0) {
    close(out[0]);
    close(err[0]);
    return false;
  }

  int64_t end = now_ms() + timeout_ms;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* into[2] = {&run.out, &run.err};
  int open_pipes = 2;
  while (open_pipes > 0) {
    int64_t left = end - now_ms();
    if (left <= 0) break;
    if (poll(fds, 2, static_cast<int>(left)) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[4096];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        into[i]->append(buf, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_pipes;
      }
    }
  }
  for (pollfd& p : fds)
    if (p.fd >= 0) close(p.fd);

  int status = 0;
  if (open_pipes > 0) kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  run.exited = open_pipes == 0;
  if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.exit_signal = WTERMSIG(status);
  return run.exited;
}

}  // namespace

bool pipe_run(PipeRun& run, const std::vector<std::string>& args, const std::string& dir,
              const std::vector<std::string>& env, int timeout_ms) {
  return run_piped(run, -1, args, dir, env, timeout_ms);
}

bool pipe_run_as(PipeRun& run, uid_t uid, const std::vector<std::string>& args,
                 const std::string& dir, const std::vector<std::string>& env, int timeout_ms) {
  return run_piped(run, static_cast<int>(uid), args, dir, env, timeout_ms);
}

}  // namespace e2e
