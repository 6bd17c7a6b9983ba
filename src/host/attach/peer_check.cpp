#include "host/attach/peer_check.h"

#include <errno.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/attach/folder_check.h"
#include "host/attach/user_text.h"

namespace host {

bool peer_of(int fd, Peer& peer, std::string& reason) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) {
    reason = strerror(errno);
    return false;
  }
  peer.pid = cred.pid;
  peer.uid = cred.uid;
  return true;
}

NodeTrust node_trust(uid_t self, uid_t peer, uid_t socket_owner, uid_t folder_owner) {
  if (peer == self) return NodeTrust::trusted;
  if (self != 0) return NodeTrust::other_user;
  if (socket_owner != peer) return NodeTrust::socket_not_theirs;
  if (folder_owner != peer) return NodeTrust::folder_not_theirs;
  return NodeTrust::trusted;
}

bool node_trusted(int fd, const std::string& path, std::string& refusal) {
  std::string refused = "will not attach to " + path + ": ";
  Peer peer;
  std::string reason;
  if (!peer_of(fd, peer, reason)) {
    refusal = refused + "cannot tell who serves it: " + reason;
    return false;
  }
  uid_t self = geteuid();
  if (peer.uid == self) return true;
  std::string served =
      "it is served by " + user_text(peer.uid) + ", process " + std::to_string(peer.pid);
  std::string folder = folder_of(path);
  struct stat file {
  }, dir{};
  // connect() follows a symbolic link: only a socket standing at the path itself is looked at.
  if (self == 0 && (lstat(path.c_str(), &file) != 0 || !S_ISSOCK(file.st_mode))) {
    refusal = refused + served + ", and " + path + " is not the socket itself";
    return false;
  }
  if (self == 0 && stat(folder.c_str(), &dir) != 0) {
    refusal = refused + served + ", and its folder " + folder +
              " cannot be looked at: " + strerror(errno);
    return false;
  }
  switch (node_trust(self, peer.uid, file.st_uid, dir.st_uid)) {
    case NodeTrust::trusted:
      return true;
    case NodeTrust::other_user:
      refusal = refused + served + ", not by you (" + user_text(self) + ")";
      break;
    case NodeTrust::socket_not_theirs:
      refusal = refused + served + ", but the socket file belongs to " + user_text(file.st_uid);
      break;
    case NodeTrust::folder_not_theirs:
      refusal = refused + served + ", but its folder " + folder + " belongs to " +
                user_text(dir.st_uid) + ", so another user may have put the socket there";
      break;
  }
  return false;
}

bool console_trusted(int fd) {
  Peer peer;
  std::string reason;
  return peer_of(fd, peer, reason) && (peer.uid == geteuid() || peer.uid == 0);
}

}  // namespace host
