// A node's folder, FOLDER/nodeK (mode 0700): what the server writes there for each caller, for
// the door run it starts there, and its record of who holds the node.
//
//   game.cfg      the game's name, DOOR32.SYS, the caller's board's name as the BBS's name (so
//                 the caller sees their own board on the door's screens), the sysop's name
//   DOOR32.SYS    the caller's socket as comm handle 3, the name, the board's security level,
//                 the server's minutes per call and the node
//   roravoro.scr  a link to the one table in FOLDER, which every node's door writes through
//   node.who      who holds the node: the door's process, the caller, the board, the address
//                 and since when; there only while the door runs
#pragma once
#include <sys/types.h>

#include <ctime>
#include <string>

#include "server/listener_kind.h"
#include "server/server_config.h"
#include "setting/score_files.h"

namespace server {

// The descriptor the door finds its caller's socket on.
constexpr int kDoorSocketFd = 3;


struct NodeCaller {
  int node = 0;
  std::string name;  // "name [TAG]"
  std::string tag;
  std::string board_name;
  int security = 10;
  std::string address;
  CallerLine line = CallerLine::raw;
  bool utf8 = false;
  pid_t pid = 0;
  time_t since = 0;
};

std::string game_cfg_text(const NodeCaller& c);
std::string door32_sys_text(const NodeCaller& c, int minutes);

// The node's folder made ready for the caller: made (or set to 0700), game.cfg and DOOR32.SYS
// written fresh, the table's link in place. False with the reason.
bool node_prepare(const ServerConfig& config, const NodeCaller& c, std::string& error);

bool node_record_write(const ServerConfig& config, const NodeCaller& c, std::string& error);
// False when the node has no record (or an unreadable one).
bool node_record_read(const ServerConfig& config, int node, NodeCaller& c);
void node_record_remove(const ServerConfig& config, int node);

}  // namespace server
