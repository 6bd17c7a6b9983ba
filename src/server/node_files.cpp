/*
 * Prepares a node's folder for a door run and keeps the record of who holds the node. node_prepare
 * makes the folder sound first, since the files and the table's link go into it, and stops at the
 * first failure. The files are replaced by rename, so a reader sees the old text or the new one,
 * not a half. The record is written and read by position, so node_record_write and
 * node_record_read must change together.
 */
#include "server/node_files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace server {

namespace {

constexpr const char* kGameName = "ZIDIVOZO! The bomb deduction game";
constexpr const char* kRecord = "node.who";

std::string line(const std::string& text) {
  return text + "\r\n";
}

// A file of the node's written whole, never through a link someone left in its place.
bool write_file(const std::string& path, const std::string& text, std::string& error) {
  // The temporary file lies in the same folder because rename cannot cross file systems.
  const std::string temp = path + ".new";
  // Clears what an interrupted run left, as O_EXCL refuses a name that exists.
  unlink(temp.c_str());
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = "cannot create " + temp + ": " + std::strerror(errno);
    return false;
  }
  // A short write counts as a failure, so a truncated file is not renamed into place.
  const bool wrote = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  const bool closed = close(fd) == 0;
  if (!wrote || !closed || rename(temp.c_str(), path.c_str()) != 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    unlink(temp.c_str());
    return false;
  }
  return true;
}

// An existing folder is accepted, but only as a real directory owned by the effective user; lstat
// keeps a link to a directory from passing for one.
bool folder_ready(const std::string& folder, std::string& error) {
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    error = "cannot make the folder " + folder + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
    error = "the node folder " + folder + " is not a folder of this user's own";
    return false;
  }
  // The mask takes in the setuid, setgid and sticky bits too, so any mode other than exactly 0700
  // is set again.
  if ((st.st_mode & 07777) != 0700 && chmod(folder.c_str(), 0700) != 0) {
    error = "cannot set the mode of " + folder + " to 0700: " + std::strerror(errno);
    return false;
  }
  return true;
}

// The node's table is the server's: a link there, made when missing. A file of its own that a
// sysop left there is kept (it may hold records), and said.
bool table_linked(const std::string& folder, std::string& error) {
  const std::string path = folder + "/" + kScoreFile;
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0) {
    // Any link is accepted; where it points is not looked at.
    if (S_ISLNK(st.st_mode)) return true;
    error = path + " is a table of the node's own, not a link to the shared one";
    return false;
  }
  // The target is relative to the folder that holds the link: from FOLDER/node2 it leads to the
  // file in FOLDER.
  if (symlink((std::string("../") + kScoreFile).c_str(), path.c_str()) != 0) {
    error = "cannot link " + path + " to the shared table: " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

std::string game_cfg_text(const NodeCaller& c) {
  return line(kGameName) + line("DOOR32.SYS") + line(c.board_name) + line("Sysop");
}

// The eleven lines are told apart by position alone, so none may be left out, even when its value
// is fixed. The caller's name fills two of them.
std::string door32_sys_text(const NodeCaller& c, int minutes) {
  return line("2") + line(std::to_string(kDoorSocketFd)) + line("38400") +
         line("ZIDIVOZO! door server") + line("0") + line(c.name) + line(c.name) +
         line(std::to_string(c.security)) + line(std::to_string(minutes)) + line("1") +
         line(std::to_string(c.node));
}

bool node_prepare(const ServerConfig& config, const NodeCaller& c, std::string& error) {
  const std::string folder = node_folder(config, c.node);
  if (!folder_ready(folder, error)) return false;
  if (!write_file(folder + "/game.cfg", game_cfg_text(c), error)) return false;
  if (!write_file(folder + "/DOOR32.SYS", door32_sys_text(c, config.minutes), error)) return false;
  return table_linked(folder, error);
}

bool node_record_write(const ServerConfig& config, const NodeCaller& c, std::string& error) {
  std::ostringstream text;
  text << c.pid << '\n'
       << c.name << '\n'
       << c.tag << '\n'
       << c.address << '\n'
       << static_cast<long long>(c.since) << '\n';
  return write_file(node_folder(config, c.node) + "/" + kRecord, text.str(), error);
}

bool node_record_read(const ServerConfig& config, int node, NodeCaller& c) {
  std::ifstream in(node_folder(config, node) + "/" + kRecord);
  long long pid = 0, since = 0;
  // Extraction stops before the newline; without the ignore below, the first getline would read an
  // empty name and shift every later field.
  if (!(in >> pid)) return false;
  in.ignore(1);
  // A pid of 0 marks a free node in the node table, so a record without a positive pid is turned
  // down. On failure c may already be partly filled.
  if (!std::getline(in, c.name) || !std::getline(in, c.tag) || !std::getline(in, c.address) ||
      !(in >> since) || pid <= 0)
    return false;
  c.node = node;
  c.pid = static_cast<pid_t>(pid);
  c.since = static_cast<time_t>(since);
  return true;
}

void node_record_remove(const ServerConfig& config, int node) {
  unlink((node_folder(config, node) + "/" + kRecord).c_str());
}

}  // namespace server
