// A command run through the shell, as a sysop would type it: what it wrote to standard output and
// its exit status.
#pragma once
#include <string>

namespace e2e {

struct ShellOutput {
  std::string text;
  int status = -1;
};

ShellOutput shell(const std::string& command);

}  // namespace e2e
