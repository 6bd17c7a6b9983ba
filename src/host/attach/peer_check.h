// Who is at the other end of a console socket, asked of the kernel. The sysop's keys are the
// most trusted input of a BBS (a shell runs from them), so a console shows and sends nothing
// until it knows the node is one of the right user's, and a node paints its screen only for its
// own user and root.
#pragma once
#include <sys/types.h>

#include <string>

namespace host {

struct Peer {
  pid_t pid = 0;
  uid_t uid = 0;
};

// The process and user at the other end of a connected Unix socket; false with the reason.
bool peer_of(int fd, Peer& peer, std::string& reason);

enum class NodeTrust { trusted, other_user, socket_not_theirs, folder_not_theirs };
// Whether a console run by `self` trusts a node served by `peer`: one of its own user's, or, for
// root, one whose user owns both the socket file and its folder, so that nobody else can have
// put the socket at that path.
NodeTrust node_trust(uid_t self, uid_t peer, uid_t socket_owner, uid_t folder_owner);

// For the console: whether the node serving path on the connected fd is trusted; if not, the
// refusal, naming who serves it and why.
bool node_trusted(int fd, const std::string& path, std::string& refusal);

// For the node: whether the console on fd runs as the node's user or root.
bool console_trusted(int fd);

}  // namespace host
