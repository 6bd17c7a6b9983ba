#include "host/report/stdout_print.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/report/stderr_report.h"

namespace host {

int print_to_stdout(const std::string& text) {
  errno = 0;
  bool ok = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  ok = std::fflush(stdout) == 0 && ok;
  if (ok) return 0;
  std::string why = "cannot write to standard output";
  if (errno != 0) why += std::string(": ") + std::strerror(errno);
  report_to_stderr(why.c_str());
  return 1;
}

}  // namespace host
