// A door server of this build in a scratch folder, for the whole-program tests: its listeners
// bound here on loopback and passed to it as a service manager passes them (LISTEN_FDS), its
// configuration written from the [server] keys and boards a test gives.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

#include "caller.h"
#include "support/scratch_folder.h"

namespace e2e {

struct DoorServer {
  testing_pc::ScratchFolder scratch;
  std::string dir = scratch.path();
  std::string conf = dir + "/server.conf";
  std::string folder = dir + "/doors";
  std::string log_path = dir + "/server.log";
  int rlogin_port = 0, telnet_port = 0;
  int rlogin_fd = -1, telnet_fd = -1;
  std::string binary = ZIDIVOZO_BINARY;  // the program served, and the doors' (its own)
  pid_t pid = -1;
  int exit_code = -1;

  DoorServer();
  ~DoorServer();
  DoorServer(const DoorServer&) = delete;
  DoorServer& operator=(const DoorServer&) = delete;
};

// The configuration: these lines under [server] (folder and log are added), then the rest.
void server_configure(DoorServer& s, const std::string& server_keys, const std::string& boards);
// Starts `zidivozo --serve` on the listeners, with these NAME=VALUE settings added to the
// environment it and its doors get, and waits until it says it listens.
bool server_start(DoorServer& s, const std::vector<std::string>& env = {});
// SIGTERM, then waits for its end (exit_code); false when it did not end in time.
bool server_stop(DoorServer& s, int timeout_ms);
std::string server_log(const DoorServer& s);
// Waits until the run log holds the text (at least `count` times).
bool server_log_wait(const DoorServer& s, const std::string& text, int timeout_ms, int count = 1);
std::string node_file(const DoorServer& s, int node, const std::string& name);

// An rlogin handshake's bytes: the empty string, the client user, the server user, the terminal.
std::string rlogin_bytes(const std::string& client, const std::string& server_user,
                         const std::string& terminal);
// Connects to the rlogin port and sends the bytes.
bool rlogin_call(DoorServer& s, Caller& c, const std::string& bytes);
// From the title into a game, and out of it again with q: the door says goodbye on its own time.
bool start_and_quit(Caller& c, std::string& why);
// The same, then waits until the door has closed the line.
bool play_and_quit(Caller& c, std::string& why);
// Calls with the handshake and sets off a blast of eight marks, `hits` of them on bombs, the
// others on free squares: "yes" to the door's question. The door seeds its bombs with the second
// of the clock it draws the start prompt in, a moment before the prompt shows: the marks are
// chosen for the second the prompt came in, and a blast that finds them elsewhere (the prompt
// came early in its second, or late on a loaded machine) is played again. Ends at the result's
// line.
bool call_and_blast(DoorServer& s, Caller& c, const std::string& handshake, int hits,
                    std::string& why);

}  // namespace e2e
