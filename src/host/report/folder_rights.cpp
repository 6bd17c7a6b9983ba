#include "host/report/folder_rights.h"

namespace host {

std::string folder_of(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  size_t end = path.find_last_not_of('/', slash);
  return end == std::string::npos ? "/" : path.substr(0, end + 1);
}

std::string folder_changers(const struct stat& folder) {
  const bool group = (folder.st_mode & S_IWGRP) != 0, others = (folder.st_mode & S_IWOTH) != 0;
  if ((folder.st_mode & S_ISVTX) != 0 || (!group && !others)) return "";
  return group && others ? "its group and all users" : group ? "its group" : "all users";
}

}  // namespace host
