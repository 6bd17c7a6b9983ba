/*
 * Reads a shell command's standard output to its end, then asks pclose for the exit status, which
 * stays -1 if none came.
 */
#include "shell_run.h"

#include <sys/wait.h>

#include <cstdio>

namespace e2e {

ShellOutput shell(const std::string& command) {
  ShellOutput o;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return o;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) o.text.append(buf, n);
  int status = pclose(p);
  o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return o;
}

}  // namespace e2e
