#include "host/attach/user_text.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace host {

std::string user_text(uid_t uid) {
  std::string number = "uid " + std::to_string(uid);
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd pw{};
  passwd* found = nullptr;
  if (getpwuid_r(uid, &pw, buf.data(), buf.size(), &found) != 0 || found == nullptr) return number;
  return std::string("user ") + found->pw_name + " (" + number + ")";
}

}  // namespace host
