#include "host/attach/folder_check.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/attach/user_text.h"

namespace host {

bool socket_folder_safe(const std::string& path, std::string& reason) {
  std::string folder = folder_of(path);
  std::string refusal = "will not serve the screen on " + path + ": its folder " + folder + " ";
  struct stat st {};
  if (stat(folder.c_str(), &st) != 0) {
    reason = refusal + "cannot be looked at: " + strerror(errno);
    return false;
  }
  const char* advice = "; serve it from a folder of the node's user's own, or a sticky one";
  // The owner of a folder may remove anything in it, sticky or not.
  if (st.st_uid != geteuid() && st.st_uid != 0) {
    reason =
        refusal + "belongs to " + user_text(st.st_uid) + ", who may replace the socket" + advice;
    return false;
  }
  if (const std::string who = folder_changers(st); !who.empty()) {
    reason = refusal + "may be changed by other users (" + who +
             " may write it, and it has no sticky bit)" + advice;
    return false;
  }
  return true;
}

}  // namespace host
