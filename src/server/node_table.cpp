/*
 * Hands nodes to callers, starts a door for each, and takes the nodes back when their doors end. A
 * node is free exactly while its caller.pid is 0, which is what free_node looks for and node_freed
 * restores. Doors started here are children, reaped by children_ended; doors found running by
 * adopt_running_doors are not, and are held by a pidfd instead. The record on disk lets a later
 * server process find them again.
 */
#include "server/node_table.h"

#include <errno.h>
#include <signal.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "server/admission.h"
#include "server/caller_name.h"
#include "server/door_line.h"
#include "server/door_process.h"

namespace server {

namespace {

// Gives the lowest free node, counted from 1, so that 0 can mean none; node k sits at s.nodes[k -
// 1].
int free_node(const Server& s) {
  for (size_t i = 0; i < s.nodes.size(); ++i)
    if (s.nodes[i].caller.pid == 0) return static_cast<int>(i) + 1;
  return 0;
}

int pidfd_open(pid_t pid) {
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

}  // namespace

// Ends with the connection dropped or its line given to a door. The table's entry is filled only
// once the door runs, so no failure on the way needs to free a node.
void give_node(Server& s, Connection& c, const std::string& name, const Board* board) {
  const int k = free_node(s);
  // A node is free, but not for a caller without a board past anonymous_nodes.
  if (k != 0 && !board && !anonymous_node_room(s)) {
    tell(s, c,
         refusal_text(c, "All " + std::to_string(anonymous_nodes_most(s.config)) +
                             " nodes for callers without a board are busy, please call "
                             "again later."));
    say("refused " + who(c) + " (" + caller_name_shown(name) +
        "): all nodes for callers without a board are busy");
    drop(s, c);
    return;
  }
  if (k == 0) {
    tell(s, c,
         refusal_text(c, "All " + std::to_string(s.config.nodes) +
                             " nodes are busy, please call again later."));
    say("refused " + who(c) + " (" + caller_name_shown(name) + "): all nodes are busy");
    drop(s, c);
    return;
  }
  NodeCaller caller;
  caller.node = k;
  caller.name = name;
  caller.tag = board ? board->tag : s.config.local_tag;
  caller.board_name = board ? board->name : s.config.name;
  caller.security = board ? board->security : 10;
  caller.address = who(c);
  caller.line = c.kind->line;
  caller.utf8 = caller_takes_utf8(s, c, board);
  caller.since = time(nullptr);
  const std::string node_text = "node " + std::to_string(k);
  std::string error;
  if (!node_prepare(s.config, caller, error)) {
    say(node_text + " cannot be given: " + error);
    // The line is the caller's already: the line is said as the door would say it.
    tell(s, c, "The door cannot start, please call again later.\r\n");
    drop(s, c);
    return;
  }
  // From here on the line is the caller's.
  if (!c.kind->caller_in.empty()) tell(s, c, std::string(c.kind->caller_in));
  const int line = door_line_open(s, c, error);
  if (line < 0) {
    say(node_text + " cannot be given: " + error);
    drop(s, c);
    return;
  }
  const DoorCommand command{s.binary, node_folder(s.config, k), s.config.log};
  caller.pid = door_start(command, caller, line, error);
  // Copied before door_line_given gets the connection, so the node keeps the count as it stood and
  // node_freed knows whether to undo it.
  const bool counted = c.counted;
  door_line_given(s, c, line, caller.pid > 0);
  if (caller.pid < 0) {
    say(node_text + " cannot be given: " + error);
    // The line is the caller's already: the line is said as the door would say it.
    tell(s, c, "The door cannot start, please call again later.\r\n");
    drop(s, c);
    return;
  }
  // A failed write is only logged: the door already runs, but without a record adopt_running_doors
  // would not find it.
  if (!node_record_write(s.config, caller, error)) say(node_text + ": " + error);
  s.nodes[static_cast<size_t>(k - 1)] = Node{caller, c.peer, true, -1, counted, board == nullptr};
  say(node_text + " given to " + caller_name_shown(name) + " from " + who(c) + ", door pid " +
      std::to_string(caller.pid));
}

// The record, the address count and the pidfd are all released from the node's fields, so the
// reset that frees it must come last.
void node_freed(Server& s, Node& node, const std::string& how) {
  say("node " + std::to_string(node.caller.node) +
      " freed: " + caller_name_shown(node.caller.name) + ", " + how);
  node_record_remove(s.config, node.caller.node);
  if (node.counted) count_out(s, node.peer);
  if (node.pidfd >= 0) close(node.pidfd);
  node = Node{};
}

// Loops because one SIGCHLD may stand for several ended children; WNOHANG ends the loop when no
// more are waiting.
void children_ended(Server& s) {
  int status = 0;
  for (pid_t pid; (pid = waitpid(-1, &status, WNOHANG)) > 0;) {
    // An adopted door is skipped by its child flag: waitpid does not report it, and its old pid
    // could by now match an unrelated child.
    for (Node& n : s.nodes)
      if (n.child && n.caller.pid == pid)
        node_freed(s, n, "the door ended, " + door_end_text(status));
  }
}

int doors_running(const Server& s) {
  int n = 0;
  for (const Node& node : s.nodes) n += node.caller.pid != 0;
  return n;
}

void signal_doors(Server& s, int sig) {
  for (const Node& n : s.nodes)
    if (n.caller.pid > 0) kill(n.caller.pid, sig);
}

// Needs s.nodes sized to config.nodes already, as node k is written at k - 1.
void adopt_running_doors(Server& s) {
  for (int k = 1; k <= s.config.nodes; ++k) {
    NodeCaller c;
    if (!node_record_read(s.config, k, c)) continue;
    char cwd[4096];
    const std::string link = "/proc/" + std::to_string(c.pid) + "/cwd";
    const ssize_t n = readlink(link.c_str(), cwd, sizeof cwd - 1);
    // The pid in an old record may belong to another process by now, so it counts as the door only
    // if it runs in this node's folder. readlink adds no terminating zero, hence the explicit
    // length.
    const bool ours = n > 0 && std::string(cwd, static_cast<size_t>(n)) == node_folder(s.config, k);
    const int fd = ours ? pidfd_open(c.pid) : -1;
    // Also reached when the process has ended; the stale record goes and the node stays free.
    if (fd < 0) {
      node_record_remove(s.config, k);
      continue;
    }
    Node& node = s.nodes[static_cast<size_t>(k - 1)];
    node.caller = c;
    node.child = false;
    // The record does not say whether there was a board, so the local tag stands for a caller
    // without one.
    node.anonymous = c.tag == s.config.local_tag;
    node.pidfd = fd;
    address_parse(c.address, node.peer);
    ++s.per_address[node.peer];
    say("node " + std::to_string(k) + " stays taken: its door (pid " + std::to_string(c.pid) +
        ", " + caller_name_shown(c.name) + ") still runs");
  }
}

}  // namespace server
