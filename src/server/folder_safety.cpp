#include "server/folder_safety.h"

#include <errno.h>
#include <pwd.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "setting/score_files.h"

namespace server {

namespace {

std::string user_name(uid_t uid) {
  const passwd* p = getpwuid(uid);
  return p ? std::string(p->pw_name) : "user " + std::to_string(uid);
}

std::string mode_text(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// A folder of the server's user's own that no one else may write; false with why not.
bool folder_own(const std::string& folder, std::string& reason) {
  struct stat st {};
  if (lstat(folder.c_str(), &st) != 0) {
    reason = "the folder " + folder + " cannot be looked at: " + strerror(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    reason = folder + " is no folder" + (S_ISLNK(st.st_mode) ? " but a link" : "");
    return false;
  }
  if (st.st_uid != geteuid()) {
    reason = "the folder " + folder + " belongs to " + user_name(st.st_uid) +
             ", not to the server's user " + user_name(geteuid());
    return false;
  }
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    reason = "the folder " + folder + " may be written by " +
             ((st.st_mode & S_IWOTH) ? "all users" : "its group") + " (mode " +
             mode_text(st.st_mode) + "); make it the server's user's alone: chmod go-w " + folder;
    return false;
  }
  return true;
}

// A file a door opens there is no link another user made.
bool no_strangers_link(const std::string& path, std::string& reason) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode) || st.st_uid == geteuid()) return true;
  reason = path + " is a link " + user_name(st.st_uid) +
           " made; the server's doors write through no link another user made";
  return false;
}

}  // namespace

bool server_folder_safe(const ServerConfig& config, std::string& reason) {
  if (!folder_own(config.folder, reason)) return false;
  for (const char* name : {kScoreFile, kBulletinAnsi, kBulletinPlain})
    if (!no_strangers_link(config.folder + "/" + name, reason)) return false;
  for (int k = 1; k <= config.nodes; ++k) {
    const std::string node = node_folder(config, k);
    struct stat st {};
    if (lstat(node.c_str(), &st) != 0 && errno == ENOENT) continue;
    if (!folder_own(node, reason) || !no_strangers_link(node + "/" + kScoreFile, reason))
      return false;
  }
  return true;
}

}  // namespace server
